// The journey on the results of an adventure level: the pictures and names of
// the city the player set out from and of the destination
// ("UISetStartingCityName", "UISetEndingCityName"), one node per path section
// between them (complete, current, not yet played), and the minimap that
// shows the player's node and the node of a thief heading the same way on
// the same path. The screens hold one group of node widgets per path length;
// every event name carries the length n and a 1-based node number k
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

// The two ends of the journey, or false while the player is not between
// cities (or there is no campaign data).
bool JourneyEnds(const StatsManager* stats, const CampaignDataManager* data, std::string* from, std::string* to) {
  if (!stats || !data) return false;
  *from = stats->GetCurrentCity();
  *to = stats->GetDestinationCity();
  return !from->empty() && !to->empty();
}

}  // namespace

void EndOfLevelStatsManager::ShowAdventureProgress() {
  const StatsManager* stats = Stats();
  const CampaignDataManager* data = GetCampaignDataManager();
  std::string from, to;
  if (!JourneyEnds(stats, data, &from, &to)) return;

  const int count = data->GetPathSectionCount(from, to);
  if (count == 0) {
    LogSystem::Get().LogColored(Rgba::kRed, "There are no levels between cities '%s' and '%s'; the journey is not shown.\n",
                                from.c_str(), to.c_str());
    return;
  }
  // A section of another path would count from that path's end.
  const std::string section = stats->GetCurrentPathSection();
  const int index = data->GetPathSectionIndex(section);
  if (index >= 0 &&
      CompareNoCase(data->GetPathForPathSection(section).Name, data->GetPathBetweenCities(from, to).Name) != 0) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "The current level '%s' is not on the path between cities '%s' and '%s'; the journey "
                                "is not shown.\n",
                                section.c_str(), from.c_str(), to.c_str());
    return;
  }
  if (index < 0 || index >= count) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Invalid index of current level (%d) between cities '%s' and '%s' with %d number of "
                                "levels; the journey is not shown.\n",
                                index, from.c_str(), to.c_str(), count);
    return;
  }

  m_startingCityTexture = LoadPicture(data->GetCityInfo(from).TextureMinimap);
  m_endingCityTexture = LoadPicture(data->GetCityInfo(to).TextureMinimap);
  m_incompleteNodeTexture = LoadPicture("gfx/Campaign_Map/Level_incomplete");
  m_currentNodeTexture = LoadPicture("gfx/Campaign_Map/Level_current");
  m_completeNodeTexture = LoadPicture("gfx/Campaign_Map/Level_complete");

  NamedParams bag;
  FireTexture("UISetStartingCityTexture", bag, m_startingCityTexture);
  FireTexture("UISetEndingCityTexture", bag, m_endingCityTexture);
  // The cities' names under their pictures.
  for (const auto& [event, city] : {std::pair{"UISetStartingCityName", from}, std::pair{"UISetEndingCityName", to}}) {
    LocalizedString name;
    static_cast<UnicodeString&>(name) = ExpandLocalizedText(data->GetCityInfo(city).DisplayName);
    NamedParams text;
    text.Set("Text", name);
    EventSystem::Get().FireEvent(event, &text);
  }
  const std::string prefix = "UISetNodes" + std::to_string(count);
  for (int node = 1; node <= count; ++node) {
    Texture* texture = node <= index        ? m_completeNodeTexture
                       : node == index + 1 ? m_currentNodeTexture
                                           : m_incompleteNodeTexture;
    FireTexture(prefix + std::to_string(node) + "Texture", bag, texture);
  }
}

void EndOfLevelStatsManager::OnShowMinimap() {
  const StatsManager* stats = Stats();
  const CampaignDataManager* data = GetCampaignDataManager();
  std::string from, to;
  if (!JourneyEnds(stats, data, &from, &to)) return;
  const std::string count = std::to_string(data->GetPathSectionCount(from, to));
  const std::string section = stats->GetCurrentPathSection();
  const int index = data->GetPathSectionIndex(section);
  Fire("UIShowMinimap");
  Fire("UIShow" + count + "Nodes");
  Fire("UIShowCurrentLocation" + count + std::to_string(index + 1));

  // A thief is shown when it heads for the same city along the same path,
  // on another section than the player's.
  const std::string thiefName = data->GetFirstActiveThiefName();
  if (!thiefName.empty() && data->GetThief(thiefName)) {
    const ThiefSaveState thief = stats->GetThiefState(thiefName);
    if (CompareNoCase(thief.destinationCity, to) == 0 &&
        CompareNoCase(data->GetPathForPathSection(thief.pathSection).Name,
                      data->GetPathForPathSection(section).Name) == 0 &&
        CompareNoCase(thief.pathSection, section) != 0) {
      Fire("UIShowThiefLocation" + count + std::to_string(data->GetPathSectionIndex(thief.pathSection) + 1));
    }
  }

  NamedParams sound;
  sound.Set("Name", std::string("CollideSpheresShotHit"));
  EventSystem::Get().FireEvent("PlaySound", &sound);
}

void EndOfLevelStatsManager::OnHideMinimap() {
  const StatsManager* stats = Stats();
  const CampaignDataManager* data = GetCampaignDataManager();
  std::string from, to;
  if (!JourneyEnds(stats, data, &from, &to)) return;
  Fire("UIHideMinimap");
  Fire("UIHide" + std::to_string(data->GetPathSectionCount(from, to)) + "Nodes");
  Fire("UIHideCurrentLocation");
  Fire("UIHideThiefLocation");
}

}  // namespace tesk
