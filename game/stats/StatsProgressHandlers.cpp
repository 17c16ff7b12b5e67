// StatsManager's adventure progress handlers: the only way the player's
// progress changes. The campaign map, the thieves, the sun discs, the
// artifacts, the jar awards, the adventure campaign and the developer
// console fire these events; each handler reads its names from the bag
// (a descriptive name, or "Params" as the console's "Event" command passes
// it, in the order given per handler) and records them.

#include <cstdint>
#include <string>

#include "engine/core/NamedParams.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/stats/EventStat.h"
#include "game/stats/NameLists.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

// Adventure statistics a new adventure starts again from: the score, the
// current stage and level, bonus levels unlocked, crossing-the-Nile and
// onslaught levels beaten, and the completion flag. The highest stage and
// level reached and the play records are kept.
constexpr std::size_t kNewAdventureResets[] = {kAdventureScore,          kAdventureStage,     kAdventureLevel,
                                               kAdventureBonusLevels,    kAdventureNileLevels, kAdventureOnslaughtLevels,
                                               kAdventureComplete};

// Reached by a new visitor, every city of the adventure has been seen.
constexpr std::size_t kAllCitiesCount = 18;

// A text parameter: only a text value counts.
bool ReadText(const NamedParams& params, const char* name, std::string* out) {
  // Any other result of Get, such as a missing name or a value that is not text, counts as absent.
  return params.Get(name, out) == NamedParams::kFound;
}

// The first of two names that the bag holds as text.
bool ReadEither(const NamedParams& params, const char* first, const char* second, std::string* out) {
  // The second name is tried only when the first is not found as text, so the argument order
  // decides which one wins when a bag holds both. For example, ReadEither(params, "Params",
  // "MapId", &map) takes "Params" over "MapId".
  return ReadText(params, first, out) || ReadText(params, second, out);
}

// Gives an empty string when the name is missing or not text, so callers test empty() instead of a
// found flag. An empty text value and an absent one look the same here.
std::string TextOrEmpty(const NamedParams& params, const char* name) {
  std::string text;
  ReadText(params, name, &text);
  return text;
}

// Turns a direction into the text the thief records keep. Any value outside the four directions,
// NO_DIRECTION included, is stored as "NO_DIRECTION".
const char* DirectionText(std::int32_t direction) {
  switch (direction) {
    case NORTH: return "NORTH";
    case EAST: return "EAST";
    case SOUTH: return "SOUTH";
    case WEST: return "WEST";
    default: return "NO_DIRECTION";
  }
}

// Any state other than the two evade states is stored as "ROAM". StateFromText in the queries maps
// these texts back the same way, so an unknown state comes back as ROAM.
const char* StateText(std::int32_t state) {
  switch (state) {
    case EVADE_PLAYER: return "EVADE_PLAYER";
    case EVADE_SUN_DISC: return "EVADE_SUN_DISC";
    default: return "ROAM";
  }
}

}  // namespace

// An index beyond the adventure list is skipped, so a shorter statistics list is never indexed
// past its end. The Kashgar–Hotan path and the city of Hotan are hidden again only when a campaign
// data manager exists; the records below are emptied either way.
void StatsManager::OnStartNewAdventure(const NamedParams& params) {
  for (std::size_t index : kNewAdventureResets) {
    if (index < m_adventureStats.size()) m_adventureStats[index]->Reset();
  }
  if (CampaignDataManager* campaign = GetCampaignDataManager()) {
    campaign->HidePath("Kashgar_Hotan");
    campaign->HideCity("Hotan");
  }

  ReleaseStorage(m_givenArtifacts);
  ReleaseStorage(m_givenFragments);
  ReleaseStorage(m_foundFragments);
  ReleaseStorage(m_currentCity);
  ReleaseStorage(m_currentPathSection);
  ReleaseStorage(m_trappedThief);
  ReleaseStorage(m_destinationCity);
  ReleaseStorage(m_visitedCities);
  ReleaseStorage(m_reachedPathSections);
  ReleaseStorage(m_lastCompletedArtifact);
  ReleaseStorage(m_foundSunDisc);
  ReleaseStorage(m_storyName);
  ReleaseStorage(m_tutorialName);
  ReleaseStorage(m_canopicJars);
  ReleaseStorage(m_receivedCanopicJar);
  ReleaseStorage(m_wonBonusRegions);
  ReleaseStorage(m_playedMaps);
  ReleaseStorage(m_sunDiscs);
  ReleaseStorage(m_disabledSunDiscs);
  // The disc-to-city and thief-section maps are also emptied by the resets fired below. The other
  // per-thief maps and the given and captured thieves are left to OnResetThieves, which
  // "ResetThieves" reaches.
  m_sunDiscCities.clear();
  m_thiefPathSections.clear();
  // The play time and both level counters start again from zero with each new adventure.
  m_adventurePlayTime = 0.0;
  m_levelsPlayed = 0;
  m_levelsPlayedAtCliffhanger = 0;
  ReleaseStorage(m_mapHelpPlayed);
  ReleaseStorage(m_thiefSpawnPath);
  m_cliffhangerPlayed = false;
  m_hasSeenHiddenPathRevealed = false;
  m_viewedFinalCinematicPart1 = false;
  m_viewedFinalCinematicPart2 = false;

  // The thieves' and discs' records go with the map objects' own resets.
  Fire("ResetThieves");
  Fire("ResetSunDiscs");
  // The difficulty is taken only from "Params" as text. Unlike the story and tutorial names, it is
  // not cleared first.
  ReadText(params, "Params", &m_savedAdventureDifficulty);
}

// Both statistic lists are disconnected first, so at most one of them counts during the new
// campaign. Every campaign zeroes the run score and sets m_levelJoinsCampaign. A name that is
// neither "adventure" nor "puzzle", or a missing name, leaves both lists disconnected but still
// fires the non-adventure UI event.
void StatsManager::OnNewCampaign(const NamedParams& params) {
  for (auto& stat : m_adventureStats) stat->DisconnectAll();
  for (auto& stat : m_puzzleStats) stat->DisconnectAll();
  const std::string campaign = TextOrEmpty(params, "CampaignName");
  m_campaignPlayed = campaign;
  m_campaignRunScore = 0;
  m_levelJoinsCampaign = true;
  if (SameName(campaign, "adventure")) {
    Fire("UIStartingAdventureCampaign");
    for (auto& stat : m_adventureStats) stat->Connect();
    return;
  }
  Fire("UIStartingNonAdventureCampaign");
  if (SameName(campaign, "puzzle")) {
    for (auto& stat : m_puzzleStats) stat->Connect();
  }
}

// Records nothing; it only offers the insane difficulty choice.
void StatsManager::OnAdventureCampaignComplete(const NamedParams&) { ShowInsaneDifficultySelection(); }

void StatsManager::OnDestinationSelected(const NamedParams& params) {
  // The destination is assigned only from text; OnCityReached clears it on arrival.
  ReadText(params, "DestinationCity", &m_destinationCity);
}

// A name the campaign data does not know (empty Name in the returned info) changes nothing. The
// stored name is the campaign's spelling, city.Name, while the visited test uses the sender's
// spelling.
void StatsManager::OnCityReached(const NamedParams& params) {
  const std::string name = TextOrEmpty(params, "CityName");
  const CampaignDataManager* campaign = GetCampaignDataManager();
  if (!name.empty() && campaign) {
    const CityInfo city = campaign->GetCityInfo(name);
    if (!city.Name.empty()) {
      if (!IsCityVisited(name)) m_visitedCities.push_back(city.Name);
      m_currentCity = city.Name;
      m_currentPathSection.clear();
      m_destinationCity.clear();
    }
  }
  // This is checked after every event, also after one with an unknown city. So once 18 or more
  // cities are recorded, every later "CityReached" fires "AllCitiesVisited" again.
  if (m_visitedCities.size() >= kAllCitiesCount) Fire("AllCitiesVisited");
}

void StatsManager::OnPathSectionReached(const NamedParams& params) {
  // m_currentPathSection is written directly by ReadEither. With neither name present as text,
  // nothing is added to the reached sections.
  if (!ReadEither(params, "Params", "PathSectionName", &m_currentPathSection)) return;
  AddName(m_reachedPathSections, m_currentPathSection);
}

void StatsManager::OnPlayedMap(const NamedParams& params) {
  std::string map;
  if (!ReadEither(params, "Params", "MapId", &map)) return;
  // Each map id enters the played list once, tested through HasPlayedMap.
  if (!HasPlayedMap(map)) m_playedMaps.push_back(map);
}

void StatsManager::OnSetStory(const NamedParams& params) {
  // Cleared first, so an event without either name ends the story record instead of keeping the
  // previous one; OnSetTutorial does the same for the tutorial.
  m_storyName.clear();
  ReadEither(params, "Params", "StoryName", &m_storyName);
}

void StatsManager::OnSetTutorial(const NamedParams& params) {
  m_tutorialName.clear();
  ReadEither(params, "Params", "TutorialName", &m_tutorialName);
}

void StatsManager::OnSetLevelsPlayed(const NamedParams& params) {
  std::int32_t levels = 0;
  // Only an integer found under "LevelsPlayed" changes the count; this handler reads no "Params"
  // name.
  if (params.Get("LevelsPlayed", &levels) == NamedParams::kFound) m_levelsPlayed = levels;
}

// Each catalogue fragment of the artifact is marked held and given, each list taking a name once,
// and then the artifact itself is marked given. An unknown artifact, or a missing
// ArtifactsManager, changes nothing. Unlike OnGiveFragment, this fires no "ArtifactCompleted" and
// leaves m_lastCompletedArtifact alone.
void StatsManager::OnGiveArtifact(const NamedParams& params) {
  std::string name;
  if (!ReadEither(params, "Name", "Params", &name)) return;
  ArtifactsManager* artifacts = GetArtifactsManager();
  const Artifact* artifact = artifacts ? artifacts->GetArtifact(name) : nullptr;
  if (!artifact) return;
  for (const ArtifactFragment* fragment : artifact->GetFragments()) {
    const std::string fragmentName = fragment->GetName();
    // HasFragment also counts given fragments, so a fragment already given is not put on the found
    // list.
    if (!HasFragment(fragmentName)) m_foundFragments.push_back(fragmentName);
    if (!IsFragmentGiven(fragmentName)) m_givenFragments.push_back(fragmentName);
  }
  if (!IsArtifactGiven(name)) m_givenArtifacts.push_back(name);
}

void StatsManager::OnFindFragment(const NamedParams& params) {
  std::string name;
  if (!ReadEither(params, "Name", "Params", &name)) return;
  // No catalogue check here: any name not yet held or given goes on the found list.
  if (!HasFragment(name)) m_foundFragments.push_back(name);
}

// The name must be a catalogue fragment. Giving it removes every matching entry from the found
// list and adds it to the given list once. m_lastGivenFragment changes only the first time.
void StatsManager::OnGiveFragment(const NamedParams& params) {
  std::string name;
  if (!ReadEither(params, "Name", "Params", &name)) return;
  ArtifactsManager* artifacts = GetArtifactsManager();
  const ArtifactFragment* fragment = artifacts ? artifacts->GetFragment(name) : nullptr;
  if (!fragment) return;
  std::erase_if(m_foundFragments, [&](const std::string& found) { return SameName(found, name); });
  if (!IsFragmentGiven(name)) {
    m_givenFragments.push_back(name);
    m_lastGivenFragment = name;
  }
  // Also when the fragment had been given before: the artifact is announced
  // again.
  const Artifact* artifact = fragment->GetArtifact();
  // Take an artifact of three fragments: with two given, nothing fires. Giving the third fires
  // "ArtifactCompleted" with the artifact's name, and giving any of the three again fires it
  // again.
  if (artifact && AreAllFragmentsGiven(artifact->GetName())) {
    m_lastCompletedArtifact = artifact->GetName();
    NamedParams completed;
    completed.Set("ArtifactName", m_lastCompletedArtifact);
    Fire("ArtifactCompleted", &completed);
  }
}

void StatsManager::OnFoundSunDisc(const NamedParams& params) {
  std::string name;
  // Records the disc waiting to be given; OnGiveSunDisc clears it.
  if (ReadEither(params, "SunDiscName", "Params", &name)) m_foundSunDisc = name;
}

void StatsManager::OnGiveSunDisc(const NamedParams& params) {
  std::string name;
  if (!ReadEither(params, "SunDiscName", "Params", &name)) return;
  AddName(m_sunDiscs, name);
  // The waiting disc is cleared whichever disc was given, even one that was not the waiting disc.
  m_foundSunDisc.clear();
}

void StatsManager::OnPlaceSunDisc(const NamedParams& params) {
  const std::string disc = TextOrEmpty(params, "SunDiscName");
  const std::string city = TextOrEmpty(params, "CityName");
  // Both names must be non-empty text. GetSunDiscAtCity searches these values, so when two discs
  // are placed at one city, which one it returns depends on the map's order.
  if (disc.empty() || city.empty()) return;
  m_sunDiscCities[NoCaseString(disc)] = city;  // one city per disc
}

void StatsManager::OnDisableSunDisc(const NamedParams& params) {
  AddName(m_disabledSunDiscs, TextOrEmpty(params, "SunDiscName"));
}

void StatsManager::OnGiveThief(const NamedParams& params) {
  std::string name;
  if (ReadEither(params, "ThiefName", "Params", &name)) AddName(m_givenThieves, name);
}

void StatsManager::OnTrapThief(const NamedParams& params) {
  // Here "Params" is tried before "ThiefName", unlike the other thief handlers. The trapped thief
  // stays set until OnCaptureThief clears it.
  ReadEither(params, "Params", "ThiefName", &m_trappedThief);
}

void StatsManager::OnCaptureThief(const NamedParams& params) {
  std::string name;
  if (!ReadEither(params, "ThiefName", "Params", &name)) return;
  AddName(m_capturedThieves, name);
  // The trapped thief is cleared whoever it was, even when another thief was captured.
  m_trappedThief.clear();
}

void StatsManager::OnSetThiefSpawnPath(const NamedParams& params) {
  std::string path;
  if (ReadEither(params, "PathName", "Params", &path)) m_thiefSpawnPath = path;
}

// All texts and both enums are read before the thief check; missing names store empty texts.
// Direction and state start as NO_DIRECTION and ROAM before Get. All five per-thief maps receive
// an entry, so GetThiefState finds every field for this thief.
void StatsManager::OnSetThiefPathSection(const NamedParams& params) {
  const std::string thief = TextOrEmpty(params, "ThiefName");
  const std::string section = TextOrEmpty(params, "PathSectionName");
  const std::string source = TextOrEmpty(params, "SourceCity");
  const std::string destination = TextOrEmpty(params, "DestinationCity");
  CardinalDirection direction = NO_DIRECTION;
  params.Get("CurrentDirection", &direction);
  ThiefState state = ROAM;
  params.Get("CurrentState", &state);
  if (thief.empty()) return;
  const NoCaseString key(thief);
  m_thiefPathSections[key] = section;
  m_thiefSourceCities[key] = source;
  m_thiefDestinationCities[key] = destination;
  m_thiefDirections[key] = DirectionText(direction);
  m_thiefStates[key] = StateText(state);
}

void StatsManager::OnReceiveCanopicJar(const NamedParams& params) {
  std::string jar;
  if (ReadEither(params, "JarName", "Params", &jar)) m_receivedCanopicJar = jar;
}

void StatsManager::OnGiveCanopicJar(const NamedParams& params) {
  std::string jar;
  if (!ReadEither(params, "JarName", "Params", &jar)) return;
  // The received jar handed over is no longer waiting, also when the
  // player held it already (a captured thief's jar is held at once).
  const bool handedOver = SameName(jar, m_receivedCanopicJar);
  if (AddName(m_canopicJars, jar) || handedOver) m_receivedCanopicJar.clear();
}

void StatsManager::OnBonusLevelWon(const NamedParams& params) {
  std::string region;
  // An empty region text is not recorded even when it is found.
  if (ReadEither(params, "RegionName", "Params", &region) && !region.empty()) AddName(m_wonBonusRegions, region);
}

void StatsManager::OnUpdateMapHelp(const NamedParams& params) {
  // A sender without "Played" records the help as not yet played.
  bool played = false;
  params.Get("Played", &played);
  m_mapHelpPlayed[NoCaseString(TextOrEmpty(params, "MapHelpId"))] = played;
}

void StatsManager::OnResetArtifacts(const NamedParams&) { ReleaseStorage(m_givenArtifacts); }

void StatsManager::OnResetFragments(const NamedParams&) {
  ReleaseStorage(m_givenFragments);
  ReleaseStorage(m_foundFragments);
}

void StatsManager::OnResetCanopicJars(const NamedParams&) {
  ReleaseStorage(m_receivedCanopicJar);
  ReleaseStorage(m_canopicJars);
}

// Resetting the cities also zeroes the completed-path count.
void StatsManager::OnResetCities(const NamedParams&) {
  ReleaseStorage(m_visitedCities);
  m_pathsCompleted = 0;
}

// The placed discs' cities go too; the found, waiting disc is left as it is.
void StatsManager::OnResetSunDiscs(const NamedParams&) {
  ReleaseStorage(m_sunDiscs);
  ReleaseStorage(m_disabledSunDiscs);
  ReleaseStorage(m_sunDiscCities);
}

// The trapped thief and the spawn path are not touched by this reset.
void StatsManager::OnResetThieves(const NamedParams&) {
  ReleaseStorage(m_givenThieves);
  ReleaseStorage(m_capturedThieves);
  ReleaseStorage(m_thiefPathSections);
  ReleaseStorage(m_thiefSourceCities);
  ReleaseStorage(m_thiefDestinationCities);
  ReleaseStorage(m_thiefDirections);
  ReleaseStorage(m_thiefStates);
}

}  // namespace tesk
