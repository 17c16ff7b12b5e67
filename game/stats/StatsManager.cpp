// StatsManager's life cycle: the subsystem "Stats system", construction and
// destruction, start-up (rank table, subscriptions, the catalogue's link),
// the profile's reset and the steps after a profile was read, the rank and
// the few displays those steps need, and the main-thread hand-over of the
// events raised while the profile is read on the start-up loading thread.

#include "game/stats/StatsManager.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NewestLiving.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/scenes/StatsLink.h"
#include "game/stats/EventStat.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsProfileChunk.h"
#include "game/stats/StatsSubscriptions.h"

namespace tesk {

namespace {

Subsystem<StatsManager> g_statsSubsystem(kStatsSubsystemName, 4, {.dependencies = {"UI System"}});
// Its profile chunk "Stats system" (and so its registration) comes with it.
const bool s_chunkRegistered = RegisterStatsProfileChunk();

std::uint32_t ValueAt(const StatsManager::StatList& list, std::size_t index) {
  return index < list.size() && list[index] ? list[index]->GetValue() : 0;
}

void ConnectAll(StatsManager::StatList& list) {
  for (auto& stat : list) {
    if (!stat->IsConnected()) stat->Connect();
  }
}

}  // namespace

struct StatsManager::PendingEvents {
  std::mutex lock;
  std::vector<std::pair<std::string, NamedParams>> events;
};

// The managers started that still exist.
static NewestLiving<StatsManager>& Started() { return NewestLiving<StatsManager>::Of(); }

StatsManager* GetStatsManager() {
  StatsManager* subsystem = g_statsSubsystem.Get();
  return subsystem ? subsystem : Started().Get();
}

StatsManager::StatsManager() : m_pendingEvents(std::make_unique<PendingEvents>()) {}

StatsManager::~StatsManager() {
  // The subscriptions end first: no handler may run on a half-deleted manager.
  m_subscriptions.reset();
  if (m_started) Started().Remove(this);
  if (m_rankTable) {  // installed by Startup
    AdventureProgressLink::Remove();
    StatsLink::Remove();
  }
  m_rankTable.reset();
  DeleteStats();
}

void StatsManager::Startup() {
  if (!m_started) {
    m_started = true;
    Started().Add(this);
  }
  if (!m_rankTable) m_rankTable = std::make_unique<RankTable>(this);
  m_rankTable->Load();
  // A level played before any player is chosen (one loaded from the command
  // line) counts from a fresh player's statistics, at a fresh player's rank;
  // a profile's replace them when it is read.
  if (m_levelStats.empty()) ResetStats();
  SubscribeEvents();
  AdventureProgressLink::Install(
      {.areAllFragmentsHeld = [this](const std::string& artifact) { return AreAllFragmentsHeld(artifact); },
       .hasAnyFragment = [this](const std::string& artifact) { return HasAnyFragment(artifact); },
       .isCityVisited = [this](const std::string& city) { return IsCityVisited(city); },
       .isArtifactGiven = [this](const std::string& artifact) { return IsArtifactGiven(artifact); },
       .hasSunDisc = [this](const std::string& disc) { return HasSunDisc(disc); },
       .isSunDiscDisabled = [this](const std::string& disc) { return IsSunDiscDisabled(disc); },
       .isThiefGiven = [this](const std::string& thief) { return IsThiefGiven(thief); },
       .isThiefCaptured = [this](const std::string& thief) { return IsThiefCaptured(thief); },
       .canopicJarCount = [this] { return GetCanopicJarCount(); },
       .currentCity = [this] { return GetCurrentCity(); },
       .hasPlayedMap = [this](const std::string& mapFolder) { return HasPlayedMap(mapFolder); },
       .isPathSectionReached = [this](const std::string& section) { return IsPathSectionReached(section); },
       .isSunDiscPlacedAtCity = [this](const std::string& city) { return IsSunDiscPlacedAtCity(city); },
       .sunDiscCity = [this](const std::string& disc) { return GetSunDiscCity(disc); },
       .thiefState = [this](const std::string& thief) { return GetThiefState(thief); },
       .isMapHelpPlayed = [this](const std::string& id) { return IsMapHelpPlayed(id); },
       .currentPathSection = [this] { return m_currentPathSection; },
       .destinationCity = [this] { return m_destinationCity; },
       .foundSunDisc = [this] { return m_foundSunDisc; },
       .trappedThief = [this] { return m_trappedThief; },
       .thiefSpawnPath = [this] { return m_thiefSpawnPath; },
       .adventureDifficulty = [this] { return m_savedAdventureDifficulty; }});
  // From now on the scenes and the level data read the player's statistics.
  StatsLink::Install({.levelsPlayedTier = [this] { return GetLevelsPlayedTier(); },
                      .campaignScore = [this](const std::string& campaign) {
                        return static_cast<int>(GetCampaignScore(campaign));
                      },
                      .matchStreak = [this] { return static_cast<int>(GetMatchStreak()); }});
}

void StatsManager::Preload() { RequestStartupProfileChunk(kStatsSubsystemName); }

void StatsManager::Update() {
  std::vector<std::pair<std::string, NamedParams>> events;
  {
    std::lock_guard<std::mutex> guard(m_pendingEvents->lock);
    events.swap(m_pendingEvents->events);
  }
  for (auto& [name, params] : events) EventSystem::Get().FireEvent(name, &params);
}

void StatsManager::Fire(const char* eventName, NamedParams* params) {
  EventSystem& events = EventSystem::Get();
  if (events.IsOnMainThread()) {
    events.FireEvent(eventName, params);
    return;
  }
  std::lock_guard<std::mutex> guard(m_pendingEvents->lock);
  m_pendingEvents->events.emplace_back(eventName, params ? *params : NamedParams());
}

void StatsManager::ResetStats() {
  DeleteStats();
  AddGlobalStats(m_globalStats);
  AddAchievements(m_achievements);
  AddLevelStats(m_levelStats);
  AddAdventureCampaignStats(m_adventureStats);
  AddPuzzleCampaignStats(m_puzzleStats);
  // The campaign lists wait for their campaign ("NewCampaign"), the map
  // records for a level of their map.
  ConnectAll(m_globalStats);
  ConnectAll(m_achievements);
  ConnectAll(m_levelStats);

  m_savedAdventureDifficulty.clear();
  m_givenArtifacts.clear();
  m_givenFragments.clear();
  m_foundFragments.clear();
  m_currentCity.clear();
  m_currentPathSection.clear();
  m_trappedThief.clear();
  m_destinationCity.clear();
  m_visitedCities.clear();
  m_reachedPathSections.clear();
  m_lastCompletedArtifact.clear();
  m_foundSunDisc.clear();
  m_storyName.clear();
  m_tutorialName.clear();
  m_canopicJars.clear();
  m_receivedCanopicJar.clear();
  m_wonBonusRegions.clear();
  m_playedMaps.clear();
  m_sunDiscs.clear();
  m_disabledSunDiscs.clear();
  m_sunDiscCities.clear();
  m_thiefPathSections.clear();
  m_adventurePlayTime = 0.0;
  m_levelsPlayed = 0;
  m_levelsPlayedAtCliffhanger = 0;
  m_mapHelpPlayed.clear();
  m_thiefSpawnPath.clear();
  m_cliffhangerPlayed = false;
  m_viewedFinalCinematicPart1 = false;
  m_viewedFinalCinematicPart2 = false;

  HideInsaneDifficultySelection();
  if (m_rankTable) m_rankTable->UpdateRank();
  DisplayAnkhCoinCount();
  PublishRankText();
  Fire("HideContinueGameButton");
}

void StatsManager::OnProfileLoaded() {
  DisplayAnkhCoinCount();
  CheckRankIncrease();  // only sets the rank of the loaded score
  PublishRankText();
  // Continue goes on with a saved adventure, also one played to its end
  // (its map), as the menus say whenever they come up.
  Fire(CanContinueGame() ? "ShowContinueGameButton" : "HideContinueGameButton");
  if (ValueAt(m_achievements, kAchievementAdventureComplete) != 0) ShowInsaneDifficultySelection();
  Fire("ResetProfileStats");
}

StatsManager::StatList& StatsManager::GetOrCreateMapStats(const std::string& recordsName) {
  auto it = m_mapStats.find(recordsName);
  if (it == m_mapStats.end()) {
    StatList records;
    AddMapStats(records);
    it = m_mapStats.emplace(recordsName, std::move(records)).first;
  }
  return it->second;
}

void StatsManager::DeleteStats() {
  for (StatList* list : {&m_globalStats, &m_achievements, &m_levelStats, &m_adventureStats, &m_puzzleStats}) {
    list->clear();
  }
  m_currentMapStats = nullptr;
  m_levelMode.clear();
  for (auto& [name, records] : m_mapStats) records.clear();
  m_mapStats.clear();
}

// --- rank and displays ---------------------------------------------------------

bool StatsManager::CheckRankIncrease(std::uint32_t pending) {
  return m_rankTable && m_rankTable->CheckRankIncrease(pending);
}

std::uint32_t StatsManager::GetNextRankPoints(std::uint32_t pending) const {
  return m_rankTable ? m_rankTable->GetNextRankPoints(pending) : 0;
}

std::uint32_t StatsManager::GetAnkhCoinCount() const {
  const std::uint64_t sum =
      std::uint64_t{ValueAt(m_globalStats, kGlobalAnkhCoins)} + ValueAt(m_levelStats, kLevelAnkhCoins);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
}

void StatsManager::DisplayAnkhCoinCount() {
  LocalizedString text;
  static_cast<UnicodeString&>(text) = FormatLocalizedUnsigned(GetAnkhCoinCount(), "%u");
  NamedParams params;
  params.Set("Text", text);
  Fire("UIDisplayAnkhCoinCount", &params);
}

void StatsManager::PublishRankText() {
  NamedParams params;
  params.Set("Text", m_rankTable ? m_rankTable->GetCurrentRankName() : std::string());
  Fire("SetRankText", &params);
}

void StatsManager::HideInsaneDifficultySelection() { Fire("UIHideInsaneDifficultySelection"); }

void StatsManager::ShowInsaneDifficultySelection() { Fire("UIShowInsaneDifficultySelection"); }

}  // namespace tesk
