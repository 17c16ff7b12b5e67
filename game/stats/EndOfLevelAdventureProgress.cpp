// The journey on the results of an adventure level: the pictures and names of
// the city the player set out from and of the destination
// ("UISetStartingCityName", "UISetEndingCityName"), one node per level of the
// road between them (each path section's level, then the destination's own
// level), shown complete, current (the level just won) or not yet played,
// and the minimap that shows the player's node and the node of a thief
// heading the same way on the same path. The level that reaches the
// destination shows the whole road behind it, its own node current. The
// screens hold one group of node widgets per road length; every event name
// carries the number of nodes n and a 1-based node number k
// ("UISetNodes<n><k>Texture", "UIShow<n>Nodes", "UIShowCurrentLocation<n><k>",
// "UIShowThiefLocation<n><k>").

#include <string>
#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

Texture* LoadPicture(const std::string& name) {
  TextureManager* textures = TextureManager::Get();
  if (!textures) return nullptr;
  const std::size_t start = name.find_first_not_of('/');
  return textures->GetTexture(TeskPath("GameDataPath", start == std::string::npos ? std::string() : name.substr(start)));
}

void Fire(const std::string& event) { EventSystem::Get().FireEvent(event); }

void FireTexture(const std::string& event, NamedParams& bag, Texture* texture) {
  bag.Set("Texture", texture);
  EventSystem::Get().FireEvent(event, &bag);
}

// The journey the results show: its two cities, its nodes (one per level of
// the road) and the node of the level just won, 0 when the player's section
// is not one of the road's; `section` is the player's section on the road
// (empty once the destination is reached).
struct Journey {
  std::string from, to, section, road;
  int sections = 0;
  int sectionIndex = -1;
  int nodes = 0;
  int current = 0;
};

// The journey of the level: on the road between the city the player set
// out from and the destination, or, once the level reached the destination,
// the whole road it began on (roadFrom to roadTo). False while the player is
// at a city without a road behind this level.
bool FindJourney(const StatsManager* stats, const CampaignDataManager* data, const std::string& roadFrom,
                 const std::string& roadTo, Journey* journey) {
  if (!stats || !data) return false;
  const std::string& city = stats->GetCurrentCity();
  const std::string& destination = stats->GetDestinationCity();
  const bool arrived = destination.empty() && !roadTo.empty() && CompareNoCase(city, roadTo) == 0;
  if (!city.empty() && !destination.empty()) {
    journey->from = city;
    journey->to = destination;
  } else if (arrived && !roadFrom.empty()) {
    journey->from = roadFrom;
    journey->to = roadTo;
  } else {
    return false;
  }
  journey->road = data->GetPathBetweenCities(journey->from, journey->to).Name;
  journey->sections = data->GetPathSectionCount(journey->from, journey->to);
  journey->nodes = journey->sections + 1;
  if (arrived) {
    journey->current = journey->nodes;
    return true;
  }
  journey->section = stats->GetCurrentPathSection();
  journey->sectionIndex = data->GetPathSectionIndex(journey->section);
  // A section of another path would count from that path's end.
  const bool onRoad = !journey->road.empty() && journey->sectionIndex >= 0 &&
                      journey->sectionIndex < journey->sections &&
                      CompareNoCase(data->GetPathForPathSection(journey->section).Name, journey->road) == 0;
  journey->current = onRoad ? journey->sectionIndex + 1 : 0;
  return true;
}

// Whether the progress page can show the journey: a road the campaign data
// holds, with the level just won on it. Logged when not.
bool IsJourneyShown(const Journey& journey) {
  auto log = [](const std::string& text) { LogSystem::Get().LogColored(Rgba::kRed, "%s\n", text.c_str()); };
  if (journey.road.empty()) {
    log("There is no road between cities '" + journey.from + "' and '" + journey.to + "'; the journey is not shown.");
    return false;
  }
  if (journey.current != 0) return true;
  if (journey.sectionIndex >= 0) {
    log("The current level '" + journey.section + "' is not on the path between cities '" + journey.from + "' and '" +
        journey.to + "'; the journey is not shown.");
  } else {
    log("Invalid index of current level (" + std::to_string(journey.sectionIndex) + ") between cities '" +
        journey.from + "' and '" + journey.to + "' with " + std::to_string(journey.sections) +
        " number of levels; the journey is not shown.");
  }
  return false;
}

}  // namespace

void EndOfLevelStatsManager::OnNewLevel() {
  m_roadFrom.clear();
  m_roadTo.clear();
  if (const StatsManager* stats = Stats()) {
    m_roadFrom = stats->GetCurrentCity();
    m_roadTo = stats->GetDestinationCity();
  }
}

void EndOfLevelStatsManager::ShowAdventureProgress() {
  const CampaignDataManager* data = GetCampaignDataManager();
  Journey journey;
  if (!FindJourney(Stats(), data, m_roadFrom, m_roadTo, &journey) || !IsJourneyShown(journey)) return;

  m_startingCityTexture = LoadPicture(data->GetCityInfo(journey.from).TextureMinimap);
  m_endingCityTexture = LoadPicture(data->GetCityInfo(journey.to).TextureMinimap);
  m_incompleteNodeTexture = LoadPicture("gfx/Campaign_Map/Level_incomplete");
  m_currentNodeTexture = LoadPicture("gfx/Campaign_Map/Level_current");
  m_completeNodeTexture = LoadPicture("gfx/Campaign_Map/Level_complete");

  NamedParams bag;
  FireTexture("UISetStartingCityTexture", bag, m_startingCityTexture);
  FireTexture("UISetEndingCityTexture", bag, m_endingCityTexture);
  // The cities' names under their pictures.
  for (const auto& [event, city] :
       {std::pair{"UISetStartingCityName", journey.from}, std::pair{"UISetEndingCityName", journey.to}}) {
    LocalizedString name;
    static_cast<UnicodeString&>(name) = ExpandLocalizedText(data->GetCityInfo(city).DisplayName);
    NamedParams text;
    text.Set("Text", name);
    EventSystem::Get().FireEvent(event, &text);
  }
  const std::string prefix = "UISetNodes" + std::to_string(journey.nodes);
  for (int node = 1; node <= journey.nodes; ++node) {
    Texture* texture = node < journey.current    ? m_completeNodeTexture
                       : node == journey.current ? m_currentNodeTexture
                                                 : m_incompleteNodeTexture;
    FireTexture(prefix + std::to_string(node) + "Texture", bag, texture);
  }
}

void EndOfLevelStatsManager::OnShowMinimap() {
  const StatsManager* stats = Stats();
  const CampaignDataManager* data = GetCampaignDataManager();
  Journey journey;
  // The minimap shows the road whatever the player's section: one off the
  // road has no node of its own, and no marker.
  if (!FindJourney(stats, data, m_roadFrom, m_roadTo, &journey)) return;
  const std::string count = std::to_string(journey.nodes);
  Fire("UIShowMinimap");
  Fire("UIShow" + count + "Nodes");
  Fire("UIShowCurrentLocation" + count + std::to_string(journey.current));

  // A thief is shown when it heads for the same city along the same path,
  // on another section than the player's.
  const std::string thiefName = data->GetFirstActiveThiefName();
  if (!journey.section.empty() && !thiefName.empty() && data->GetThief(thiefName)) {
    const ThiefSaveState thief = stats->GetThiefState(thiefName);
    if (CompareNoCase(thief.destinationCity, journey.to) == 0 &&
        CompareNoCase(data->GetPathForPathSection(thief.pathSection).Name,
                      data->GetPathForPathSection(journey.section).Name) == 0 &&
        CompareNoCase(thief.pathSection, journey.section) != 0) {
      Fire("UIShowThiefLocation" + count + std::to_string(data->GetPathSectionIndex(thief.pathSection) + 1));
    }
  }

  NamedParams sound;
  sound.Set("Name", std::string("CollideSpheresShotHit"));
  EventSystem::Get().FireEvent("PlaySound", &sound);
}

void EndOfLevelStatsManager::OnHideMinimap() {
  Journey journey;
  if (!FindJourney(Stats(), GetCampaignDataManager(), m_roadFrom, m_roadTo, &journey)) return;
  Fire("UIHideMinimap");
  Fire("UIHide" + std::to_string(journey.nodes) + "Nodes");
  Fire("UIHideCurrentLocation");
  Fire("UIHideThiefLocation");
}

}  // namespace tesk
