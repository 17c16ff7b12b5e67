// StatsManager's displays: the value formats, the accuracies and ratios, the
// map's wins and losses, and the three screens that ask for their figures
// when they open (the statistics screen "ShowScreenStats1", the treasure
// room "ShowScreenTreasureRoom" and the campaign map's bar of artifacts,
// sun discs and canopic jars "UISetupCampaignMap"). Every figure goes out as
// "Text" in a UI event; the screens' widgets listen for them.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/scenes/TimeText.h"
#include "game/stats/EventStat.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

std::uint32_t ValueAt(const StatsManager::StatList& list, std::size_t index) {
  return index < list.size() && list[index] ? list[index]->GetValue() : 0;
}

LocalizedString NumberText(std::uint32_t value, const char* suffix = "") {
  LocalizedString text;
  static_cast<UnicodeString&>(text) = FormatLocalizedUnsigned(value, "%u");
  text += Utf8ToUnicode(suffix);
  return text;
}

// Whole percent of hits among the shots; misses beyond the shots (a shot
// that missed twice, a miss reported with no shot) count as every shot
// missed, so the answer stays within 0..100.
std::int32_t AccuracyPercent(std::uint32_t misses, std::uint32_t shots) {
  const float x = static_cast<float>(shots);
  if (x == 0.0f) return 0;
  const float d = x - static_cast<float>(std::min(misses, shots));
  return static_cast<std::int32_t>(d / x * 100.0f);
}

// A texture path under the game data, without the leading slashes some
// data files write.
TeskPath GameDataTexture(const std::string& name) {
  const std::size_t start = name.find_first_not_of("/\\");
  return TeskPath("GameDataPath", start == std::string::npos ? std::string() : name.substr(start));
}

std::string SelectedProfileName() {
  ProfileSystem* profiles = GetProfileSystem();
  ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
  return list ? list->GetSelectedProfileName() : std::string();
}

}  // namespace

void StatsManager::DisplayStatValue(std::uint32_t value, const char* eventName, StatDisplayFormat format) {
  NamedParams params;
  switch (format) {
    case kDisplayTime:
      params.Set("Text", FormatMinutesSeconds(value));
      break;
    case kDisplayPercent:
      params.Set("Text", NumberText(value, "%"));
      break;
    case kDisplayNumber:
    default:
      params.Set("Text", NumberText(value));
      break;
  }
  Fire(eventName, &params);
}

void StatsManager::DisplayGlobalRatio(std::size_t numerator, std::size_t denominator, const char* eventName) {
  const float x = static_cast<float>(ValueAt(m_globalStats, denominator));
  const float y = static_cast<float>(ValueAt(m_globalStats, numerator));
  const float ratio = x == 0.0f ? 0.0f : std::min(y / x * 100.0f, 100.0f);
  DisplayStatValue(static_cast<std::uint32_t>(ratio), eventName, kDisplayPercent);
}

void StatsManager::DisplayGlobalAccuracy(std::size_t misses, std::size_t shots, const char* eventName) {
  const std::int32_t shown = AccuracyPercent(ValueAt(m_globalStats, misses), ValueAt(m_globalStats, shots));
  DisplayStatValue(static_cast<std::uint32_t>(shown), eventName, kDisplayPercent);
}

std::int32_t StatsManager::DisplayLevelAccuracy(std::size_t misses, std::size_t shots, const char* eventName) {
  const std::int32_t shown = AccuracyPercent(ValueAt(m_levelStats, misses), ValueAt(m_levelStats, shots));
  DisplayStatValue(static_cast<std::uint32_t>(shown), eventName, kDisplayPercent);
  return shown;
}

void StatsManager::DisplayLevelWinsAndLosses() {
  const std::uint32_t wins = m_currentMapStats ? ValueAt(*m_currentMapStats, kMapWins) : 0;
  const std::uint32_t losses = m_currentMapStats ? ValueAt(*m_currentMapStats, kMapLosses) : 0;
  DisplayStatValue(wins, "UIDisplayLevelWins", kDisplayNumber);
  DisplayStatValue(losses, "UIDisplayLevelLosses", kDisplayNumber);
}

void StatsManager::OnShowScreenStats1(const NamedParams&) {
  // The rank the shown total reaches, whatever the screen last heard: a rise
  // not yet announced (the total raised outside a level) is still announced
  // by the next results, once.
  {
    const RankInfo* reached = m_rankTable ? m_rankTable->FindRank() : nullptr;
    NamedParams rank;
    rank.Set("Text", reached ? reached->m_name : std::string());
    Fire("SetRankText", &rank);
  }
  DisplayStatValue(ValueAt(m_globalStats, kGlobalTotalScore), "UIDisplayGlobalScore", kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalSecondsInLevels), "UIDisplayPlayedTime", kDisplayTime);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalAdventuresEasy), "UIDisplayTimesAdventureCompleteEasy",
                   kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalAdventuresMedium), "UIDisplayTimesAdventureCompleteMedium",
                   kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalAdventuresHard), "UIDisplayTimesAdventureCompleteHard",
                   kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalAdventuresInsane), "UIDisplayTimesAdventureCompleteInsane",
                   kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalPuzzleCampaigns), "UIDisplayTimesPuzzleComplete", kDisplayNumber);
  DisplayGlobalAccuracy(kGlobalShotsMissed, kGlobalShots, "UIDisplayGlobalAccuracy");
  DisplayGlobalRatio(kGlobalCatchablesCaught, kGlobalCatchablesSpawned, "UIDisplayGlobalCaughtAccuracy");
  DisplayStatValue(ValueAt(m_globalStats, kGlobalShots), "UIDisplayTotalShots", kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalLongestMatchRun), "UIDisplayMaxMatchesInARow", kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalLongestChain), "UIDisplayMaxChainReaction", kDisplayNumber);
  DisplayStatValue(ValueAt(m_globalStats, kGlobalAnkhCoinsCaught), "UIDisplayTotalAnkhCoins", kDisplayNumber);
}

void StatsManager::OnShowScreenTreasureRoom(const NamedParams&) {
  Fire("UITreasureRoomReset");
  for (std::size_t i = 0; i < m_achievements.size() && i < kAchievementCount; ++i) {
    if (ValueAt(m_achievements, i) != 0) Fire(GetAchievementAcquiredEventName(i));
  }
}

void StatsManager::OnUISetupCampaignMap(const NamedParams&) {
  Fire("UIResetCampaignMapArtifactsBar");
  NamedParams name;
  name.Set("Text", Utf8ToUnicode(SelectedProfileName()));  // as written: a "#" in it is no text key
  Fire("UISetProfileNameText", &name);
  NamedParams rank;
  rank.Set("Text", LocalizedString(m_rankTable ? m_rankTable->GetCurrentRankName() : std::string()));
  Fire("UISetPlayerRankText", &rank);

  ArtifactsManager* catalogue = GetArtifactsManager();
  for (const std::string& fragmentName : m_givenFragments) {
    ArtifactFragment* fragment = catalogue ? catalogue->GetFragment(fragmentName) : nullptr;
    if (!fragment || !fragment->GetArtifact()) continue;
    NamedParams params;
    params.Set("TextureName", GameDataTexture(fragment->GetLayerTextureName()));
    Fire(("UIShowArtifactFragment" + fragment->GetName()).c_str(), &params);
  }
  const bool holdsHorusStatue = IsArtifactGiven("HorusStatue");
  const bool holdsScryer = IsArtifactGiven("Scryer");
  const bool incomplete = catalogue && catalogue->HasIncompleteArtifact();
  for (const std::string& artifactName : m_givenArtifacts) {
    Artifact* artifact = catalogue ? catalogue->GetArtifact(artifactName) : nullptr;
    if (!artifact) continue;
    NamedParams params;
    params.Set("TextureName", GameDataTexture(artifact->UsesHighlightTexture() ? artifact->GetTextureHighlightName()
                                                                               : artifact->GetTextureNormalName()));
    Fire(("UIShowArtifact" + artifact->GetName()).c_str(), &params);
    const NoCaseString name(artifact->GetName());
    const bool glows = (name == NoCaseString("HorusStatue") && holdsHorusStatue && incomplete) ||
                       (name == NoCaseString("Scryer") && holdsScryer && !holdsHorusStatue && incomplete) ||
                       name == NoCaseString("Chariot");
    if (glows) Fire(("UIArtifact" + artifact->GetName() + "GlowEffectOn").c_str());
  }
  // The held sun discs: a usable one with its normal picture (the highlight
  // while it is the selected artifact) and its glow, a used-up one with its
  // disabled picture. A disc the campaign map does not define is skipped.
  const CampaignDataManager* campaignData = GetCampaignDataManager();
  for (const std::string& discName : m_sunDiscs) {
    const SunDisc* disc = campaignData ? campaignData->GetSunDisc(discName) : nullptr;
    if (!disc) continue;
    NamedParams params;
    std::string texture;
    if (disc->IsActive()) {
      texture = disc->IsSelected() ? disc->GetTextureHighlight() : disc->GetTextureNormal();
      Fire("UIArtifactSunDiscOfAtenGlowEffectOn");
    } else {
      texture = disc->GetTextureDisabled();
    }
    params.Set("TextureName", GameDataTexture(texture));
    Fire(("UIShow" + disc->GetName()).c_str(), &params);
  }
  for (const std::string& jar : m_canopicJars) {
    NamedParams params;
    Fire(("UIShow" + jar).c_str(), &params);
  }
}

}  // namespace tesk
