// How the adventure moves on: the step run on every "NextCampaignStep"
// (story, artifact, thief, the next level on the way, the region's bonus
// level, the map, or the final cinematics at "Hotan"), what a won level does
// to the player's place, when a sun disc is offered, and the cliffhanger
// after "CliffhangerTime" seconds of play.

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigns/AdventureCampaign.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

GameVarStreamableType<float> CliffhangerTime("CliffhangerTime", 1800.0f, false,
                                             "Time threshold to execute Cliffhanger");

namespace {

bool SameName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

void Fire(const char* name, NamedParams* params = nullptr) { EventSystem::Get().FireEvent(name, params); }

void FireWith(const char* name, const char* key, const std::string& value) {
  NamedParams params;
  params.Set(key, value);
  Fire(name, &params);
}

bool IsScreenUp(const char* name) {
  GameUI* ui = GetGameUI();
  UIScreen* screen = ui ? ui->FindScreen(name) : nullptr;
  return screen && ui->IsScreenActive(screen);
}

}  // namespace

void AdventureCampaign::NextCampaignStep() {
  StatsManager* stats = GetStatsManager();
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!stats || !data) return;

  m_stepTime = GetCampaignGameTime();
  stats->AddAdventurePlayTime(m_stepTime - m_lastStepTime);
  m_lastStepTime = m_stepTime;
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();

  const std::string destination = stats->GetDestinationCity();
  const bool finalApproach =
      SameName(destination, kFinalCity) && stats->IsPathSectionReached(kFinalApproachSection);

  const std::string& story = stats->GetStoryName();
  if (!story.empty() && m_stories.count(NoCaseString(story)) != 0) {
    RaiseEvent(kShowStory);
    return;
  }
  const std::string& artifact = stats->GetLastCompletedArtifact();
  if (!artifact.empty() && !stats->IsArtifactGiven(artifact)) {
    // An artifact the catalogue does not know can never be given: its
    // assembly would be asked for again at every step.
    const ArtifactsManager* artifacts = GetArtifactsManager();
    if (artifacts && artifacts->GetArtifact(artifact)) {
      RaiseEvent(kAssembleArtifact);
      return;
    }
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Warning: the completed artifact '%s' is unknown; it is not assembled.\n",
                                artifact.c_str());
  }
  if (!stats->GetTrappedThief().empty()) {
    RaiseEvent(kPlayThiefLevel);
    return;
  }
  GameUI* ui = GetGameUI();
  auto pushTransition = [&](Leave leave) {
    UIScreen* transition = ui ? ui->FindScreen("Transition") : nullptr;
    if (transition) {
      ui->PushDialogScreen(transition, LeaveCallback(leave));
    } else {
      RequestLeave(leave);
    }
  };
  if (!destination.empty()) {
    if (finalApproach) {
      RequestLeave(stats->HasViewedFinalCinematicPart1() ? Leave::kToLevel : Leave::kToFinalCinematic);
      return;
    }
    if (m_firstStep) {
      m_firstStep = false;
      pushTransition(Leave::kToLevel);
      return;
    }
    RequestLeave(Leave::kToLevel);
    return;
  }
  const bool atTheEnd = SameName(stats->GetCurrentCity(), kFinalCity);
  // A region's bonus level, once every city of it is visited: played until
  // it is won (the player's file keeps which were), and never between the
  // end of the way and its cinematic.
  if (!atTheEnd) {
    const auto region = data->GetRegionForCity(stats->GetCurrentCity());
    if (data->AreAllRegionCitiesVisited(region.Name) && data->HasRegionBonusLevel(region.Name) &&
        !stats->IsRegionBonusLevelWon(region.Name)) {
      RaiseEvent(kPlayBonusLevel);
      return;
    }
  }
  if (!atTheEnd) {
    if (m_firstStep) {
      m_firstStep = false;
      pushTransition(Leave::kToMap);
      return;
    }
    if (GetState() == kArtifactMinigame && !IsScreenUp("Transition")) {
      pushTransition(Leave::kToMap);
      return;
    }
    const int state = GetState();
    if ((state == kPlayingLevel || state == kPlayingBonusLevel || state == kPlayingThiefLevel) && ui) {
      ui->ClearScreenStackBelow("EndOfLevelAdventureClassic");
    }
    RaiseEvent(kShowMap);
    return;
  }
  if (stats->HasViewedFinalCinematicPart2()) {
    RaiseEvent(kShowMap);
  } else if (ui) {
    ui->GotoScreen("FinalCinematic02", "", {}, true);
  }
}

void AdventureCampaign::GameWonBeginFanfare() {
  const int state = GetState();
  if (state != kPlayingLevel && state != kPlayingBonusLevel) return;
  const StatsManager* stats = GetStatsManager();
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!stats || !data) return;
  if (state == kPlayingBonusLevel) {
    FireWith("BonusLevelWon", "RegionName", data->GetRegionForCity(stats->GetCurrentCity()).Name);
    return;
  }
  // Copies: the events below change the records they come from.
  const std::string destination = stats->GetDestinationCity();
  const std::string next =
      data->GetNextPathSection(stats->GetCurrentCity(), destination, stats->GetCurrentPathSection());
  std::string fragment;
  if (next.empty()) {
    fragment = data->GetCityInfo(destination).ArtifactFragment;
    FireWith("CityReached", "CityName", destination);
    Fire("PathCompleted");
  } else {
    fragment = data->GetPathSectionInfo(next).ArtifactFragment;
    FireWith("PathSectionReached", "PathSectionName", next);
    if (fragment.empty()) CheckSunDiscUnlock();
    if (m_campaignMap) m_campaignMap->ProcessThiefCheckForSinglePathSection(next);
    Fire("MoveThief");
    if (m_campaignMap) m_campaignMap->ProcessThiefCheckForSinglePathSection(next);
  }
  if (!fragment.empty()) FireWith("GiveFragment", "Name", fragment);
}

void AdventureCampaign::CheckSunDiscUnlock() {
  const StatsManager* stats = GetStatsManager();
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!stats || !data || !stats->IsCliffhangerPlayed()) return;
  const std::int32_t levels = stats->GetLevelsPlayedSinceCliffhanger();
  if (data->HasActiveSunDisc()) return;
  for (const auto& disc : data->GetSunDiscs()) {
    // A disc found and not yet handed over is not found again.
    const bool found = CompareNoCase(stats->GetFoundSunDisc(), disc->GetName()) == 0;
    if (levels >= disc->GetUnlockAfter() && !stats->HasSunDisc(disc->GetName()) && !found) {
      FireWith("FoundSunDisc", "SunDiscName", disc->GetName());
      return;
    }
  }
}

void AdventureCampaign::TestForCliffhanger() {
  const StatsManager* stats = GetStatsManager();
  if (!IsProfileSelected() || !stats || stats->IsCliffhangerPlayed()) {
    Fire("NextLevel");
    return;
  }
  const std::uint32_t played = stats->GetGlobalStat(kGlobalGameTime);
  const float limitSetting = CliffhangerTime;
  // A negative limit counts as 0.
  const std::uint32_t limit = limitSetting <= 0.0f ? 0u : static_cast<std::uint32_t>(limitSetting);
  if (played < limit) {
    Fire("NextLevel");
    return;
  }
  if (IsScreenUp("EndOfLevelAdventureClassic")) Fire("HideMinimap");
  Fire("PlayCliffhangerStory");
  Fire("CliffhangerPlayed");
}

}  // namespace tesk
