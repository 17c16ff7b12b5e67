// StatsManager's adventure progress queries: what the campaign map, the
// thieves, the sun discs, the artifact catalogue, the campaigns and the
// results screens read of the player's progress. None of them changes a
// record; an unknown or empty name answers false, an empty text or a thief
// that stands nowhere.

#include <string>

#include "engine/core/NamedParams.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/stats/NameLists.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

// The key is converted to NoCaseString before the lookup. The pointer returned points into the
// map.
const std::string* FindValue(const StatsManager::NameMap& map, const std::string& key) {
  auto it = map.find(NoCaseString(key));
  return it == map.end() ? nullptr : &it->second;
}

// The inverse of StateText in the handlers; any other text, empty included, gives ROAM.
ThiefState StateFromText(const std::string& text) {
  if (SameName(text, "EVADE_PLAYER")) return EVADE_PLAYER;
  if (SameName(text, "EVADE_SUN_DISC")) return EVADE_SUN_DISC;
  return ROAM;
}

// Null when there is no ArtifactsManager or the name is not in its catalogue.
const Artifact* FindArtifact(const std::string& name) {
  ArtifactsManager* artifacts = GetArtifactsManager();
  return artifacts ? artifacts->GetArtifact(name) : nullptr;
}

}  // namespace

bool StatsManager::IsCityVisited(std::string city) const { return ContainsName(m_visitedCities, city); }

bool StatsManager::IsPathSectionReached(std::string section) const {
  return ContainsName(m_reachedPathSections, section);
}

bool StatsManager::IsArtifactGiven(std::string artifact) const { return ContainsName(m_givenArtifacts, artifact); }

bool StatsManager::IsFragmentGiven(std::string fragment) const { return ContainsName(m_givenFragments, fragment); }

// Held means found or given. Giving moves a fragment off the found list, so a fragment stays held
// after it is given.
bool StatsManager::HasFragment(std::string fragment) const {
  return IsFragmentGiven(fragment) || ContainsName(m_foundFragments, fragment);
}

bool StatsManager::HasSunDisc(std::string sunDisc) const { return ContainsName(m_sunDiscs, sunDisc); }

bool StatsManager::IsSunDiscDisabled(std::string sunDisc) const {
  return ContainsName(m_disabledSunDiscs, sunDisc);
}

bool StatsManager::IsThiefGiven(std::string thief) const { return ContainsName(m_givenThieves, thief); }

bool StatsManager::IsThiefCaptured(std::string thief) const { return ContainsName(m_capturedThieves, thief); }

// OnPlaceSunDisc never stores an empty city, so an empty city name answers false.
bool StatsManager::IsSunDiscPlacedAtCity(std::string city) const { return !GetSunDiscAtCity(city).empty(); }

// A linear search over every placement that returns the first disc whose city matches, as the
// disc's key text.
std::string StatsManager::GetSunDiscAtCity(std::string city) const {
  for (const auto& [disc, discCity] : m_sunDiscCities) {
    if (SameName(discCity, city)) return disc.str();
  }
  return {};
}

std::string StatsManager::GetSunDiscCity(std::string sunDisc) const {
  const std::string* city = FindValue(m_sunDiscCities, sunDisc);
  return city ? *city : std::string();
}

// Starts from a default ThiefSaveState and fills each field only where the thief has an entry. An
// empty name returns the default at once.
ThiefSaveState StatsManager::GetThiefState(std::string thief) const {
  ThiefSaveState state;
  if (thief.empty()) return state;
  if (const std::string* section = FindValue(m_thiefPathSections, thief)) state.pathSection = *section;
  if (const std::string* source = FindValue(m_thiefSourceCities, thief)) state.sourceCity = *source;
  if (const std::string* destination = FindValue(m_thiefDestinationCities, thief)) {
    state.destinationCity = *destination;
  }
  if (const std::string* direction = FindValue(m_thiefDirections, thief)) {
    state.direction = DirectionFromText(*direction);
  }
  if (const std::string* behaviour = FindValue(m_thiefStates, thief)) state.state = StateFromText(*behaviour);
  return state;
}

bool StatsManager::IsMapHelpPlayed(std::string mapHelpId) const {
  auto it = m_mapHelpPlayed.find(NoCaseString(mapHelpId));
  // An id that was never recorded and one recorded as unplayed both answer false.
  return it != m_mapHelpPlayed.end() && it->second;
}

bool StatsManager::HasPlayedMap(std::string mapId) const { return ContainsName(m_playedMaps, mapId); }

bool StatsManager::IsRegionBonusLevelWon(std::string region) const { return ContainsName(m_wonBonusRegions, region); }

// An unknown artifact answers false. A known artifact without fragments answers true, since the
// loop finds nothing missing.
bool StatsManager::AreAllFragmentsGiven(std::string artifact) const {
  const Artifact* found = FindArtifact(artifact);
  if (!found) return false;
  for (const ArtifactFragment* fragment : found->GetFragments()) {
    if (!IsFragmentGiven(fragment->GetName())) return false;
  }
  return true;
}

// The same as AreAllFragmentsGiven, except that a fragment found but not yet given counts too.
bool StatsManager::AreAllFragmentsHeld(std::string artifact) const {
  const Artifact* found = FindArtifact(artifact);
  if (!found) return false;
  for (const ArtifactFragment* fragment : found->GetFragments()) {
    if (!HasFragment(fragment->GetName())) return false;
  }
  return true;
}

// For catalogue artifacts only given fragments count here, not merely found ones.
bool StatsManager::HasAnyFragment(std::string artifact) const {
  if (const Artifact* found = FindArtifact(artifact)) {
    for (const ArtifactFragment* fragment : found->GetFragments()) {
      if (IsFragmentGiven(fragment->GetName())) return true;
    }
    return false;
  }
  // The sun disc of Aten is no catalogue artifact: it is held through the
  // campaign's sun discs.
  if (!SameName(artifact, kArtifactSunDiscOfAten)) return false;
  const CampaignDataManager* campaign = GetCampaignDataManager();
  if (!campaign) return false;
  for (const auto& disc : campaign->GetSunDiscs()) {
    if (HasSunDisc(disc->GetName())) return true;
  }
  return false;
}

// "UIResetCanopicJars" fires even when showHeld is false. The held list is copied first, so a
// handler that changes m_canopicJars does not break the loop. A jar named X fires "UIShowX".
void StatsManager::ShowCanopicJars(bool showHeld) {
  Fire("UIResetCanopicJars");
  if (!showHeld) return;
  const NameList jars = m_canopicJars;
  for (const std::string& jar : jars) Fire(("UIShow" + jar).c_str());
}

}  // namespace tesk
