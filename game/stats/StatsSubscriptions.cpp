// StatsManager's subscriptions: one handler per event, 48 registrations in
// all, held as scoped connections so that they end with the manager, before
// its statistics are deleted. Every handler runs on the main thread (an
// event fired by a loader thread, such as the map loader's "CityReached",
// is handed to the main thread), in the group given: the statistics count
// in groups 1 and 2, so the late handlers (3, 100, 10000) see the same
// event already counted.

#include "game/stats/StatsSubscriptions.h"

#include "engine/core/EventSystem.h"

namespace tesk {

void StatsManager::SubscribeEvents() {
  m_subscriptions = std::make_unique<Subscriptions>();
  EventSystem& events = EventSystem::Get();
  auto on = [&](const char* name, void (StatsManager::*handler)(const NamedParams&), int group = 0) {
    m_subscriptions->list.emplace_back(events.RegisterMainThreadHandlerWithPriority(
        name, group, [this, handler](const NamedParams& params) { (this->*handler)(params); }));
  };
  on("StartNewAdventure", &StatsManager::OnStartNewAdventure);
  on("NewCampaign", &StatsManager::OnNewCampaign);
  on("NewLevel", &StatsManager::OnNewLevel);
  on("OnCatchAnkhCoin", &StatsManager::OnCatchAnkhCoin, 10000);
  on("OnShotMatch", &StatsManager::OnShotMatch, 100);
  // Heard, and deliberately left alone: the jar's award records it.
  m_subscriptions->list.emplace_back(
      events.RegisterMainThreadHandler("OnShotCanopicJar", [](const NamedParams&) {}));
  on("LevelComplete", &StatsManager::OnLevelComplete, 10000);
  on("GameWonBeginFanfare", &StatsManager::OnLevelOver, 3);
  on("OnGameLostEnd", &StatsManager::OnLevelOver, 3);
  on("ShowScreenTreasureRoom", &StatsManager::OnShowScreenTreasureRoom);
  on("ShowScreenStats1", &StatsManager::OnShowScreenStats1);
  on("SkipLevel", &StatsManager::OnSkipLevel);
  on("AdventureCampaignComplete", &StatsManager::OnAdventureCampaignComplete);
  on("UISetupCampaignMap", &StatsManager::OnUISetupCampaignMap);
  on("PathCompleted", &StatsManager::OnPathCompleted);
  on("PathSectionReached", &StatsManager::OnPathSectionReached);
  on("DestinationSelected", &StatsManager::OnDestinationSelected);
  on("SetStory", &StatsManager::OnSetStory);
  on("SetTutorial", &StatsManager::OnSetTutorial);
  on("OnPlayedMap", &StatsManager::OnPlayedMap);
  on("CityReached", &StatsManager::OnCityReached);
  on("ResetCities", &StatsManager::OnResetCities);
  on("GiveArtifact", &StatsManager::OnGiveArtifact);
  on("ResetArtifacts", &StatsManager::OnResetArtifacts);
  on("FindFragment", &StatsManager::OnFindFragment);
  on("GiveFragment", &StatsManager::OnGiveFragment);
  on("ResetFragments", &StatsManager::OnResetFragments);
  on("FoundSunDisc", &StatsManager::OnFoundSunDisc);
  on("GiveSunDisc", &StatsManager::OnGiveSunDisc);
  on("PlaceSunDisc", &StatsManager::OnPlaceSunDisc);
  on("DisableSunDisc", &StatsManager::OnDisableSunDisc);
  on("ResetSunDiscs", &StatsManager::OnResetSunDiscs);
  on("CliffhangerPlayed", &StatsManager::OnCliffhangerPlayed);
  on("SetLevelsPlayed", &StatsManager::OnSetLevelsPlayed);
  on("GiveThief", &StatsManager::OnGiveThief);
  on("SetThiefPathSection", &StatsManager::OnSetThiefPathSection);
  on("TrapThief", &StatsManager::OnTrapThief);
  on("CaptureThief", &StatsManager::OnCaptureThief);
  on("ResetThieves", &StatsManager::OnResetThieves);
  on("SetThiefSpawnPath", &StatsManager::OnSetThiefSpawnPath);
  on("ReceiveCanopicJar", &StatsManager::OnReceiveCanopicJar);
  on("GiveCanopicJar", &StatsManager::OnGiveCanopicJar);
  on("BonusLevelWon", &StatsManager::OnBonusLevelWon);
  on("ResetCanopicJars", &StatsManager::OnResetCanopicJars);
  on("UpdateMapHelp", &StatsManager::OnUpdateMapHelp);
  on("HasSeenHiddenPathRevealed", &StatsManager::OnHasSeenHiddenPathRevealed);
  on("ViewedFinalCinematicPart1", &StatsManager::OnViewedFinalCinematicPart1);
  on("ViewedFinalCinematicPart2", &StatsManager::OnViewedFinalCinematicPart2);
}

}  // namespace tesk
