#pragma once
// StatsManager: the subsystem "Stats system" (update priority 4, after "UI
// System"). It keeps everything the game counts about the current player:
// the event statistics (lifetime totals, the level being played, the
// adventure and puzzle campaigns, per-map records, the 13 achievements),
// the rank (RankTable, "Ranks.txt") and the player's whole adventure
// progress (cities, path sections, artifacts and fragments, sun discs,
// thieves, canopic jars, map helps, played maps). All of it changes through
// named events only; the rest of the game reads it through the queries
// below:
//
//   StatsManager* stats = GetStatsManager();          // null before start-up
//   stats->IsCityVisited("Memphis");
//   EventSystem::Get().FireEvent("GiveArtifact", &params);  // Name = Scarab
//
// The whole state is saved as the profile chunk "Stats system" (version 4,
// StatsProfileChunk.h). Lists of names and the keys of the maps compare
// names ignoring case and keep the spelling first stored; the per-map
// records (m_mapStats) are keyed byte for byte, by map and mode
// (MapRecordsName).
// Main thread; the profile chunk is reset and read on the start-up loading
// thread, whose events reach their handlers on the main thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "game/campaigndata/CampaignRecords.h"
#include "game/campaigndata/ThiefState.h"

namespace tesk {

class EventStat;
class NamedParams;
class RankTable;

inline constexpr char kStatsSubsystemName[] = "Stats system";

class StatsManager : public SubsystemImplementation {
 public:
  // A list of statistics, owned, in definition order.
  using StatList = std::vector<std::unique_ptr<EventStat>>;
  // A list of names: insertion order; membership ignores case.
  using NameList = std::vector<std::string>;
  // A map keyed by name ignoring case (upper-cased order, a prefix first).
  using NameMap = std::map<NoCaseString, std::string>;

  StatsManager();
  ~StatsManager() override;

  void Startup() override;
  // Asks for this subsystem's profile chunk ("OnSubsystemStartupProfileRequested").
  void Preload() override;
  void Shutdown() override {}
  // Fires the events that the manager raised off the main thread (the
  // profile read on the start-up loading thread), in the order raised.
  void Update() override;

  // The chunk's reset: every statistic rebuilt and the progress emptied.
  void ResetStats();
  // The last step of reading the chunk.
  void OnProfileLoaded();

  // --- Statistics by index (the lists of StatDefinitions.h) ---------------
  const StatList& GetGlobalStats() const { return m_globalStats; }
  const StatList& GetAchievements() const { return m_achievements; }
  const StatList& GetLevelStats() const { return m_levelStats; }
  const StatList& GetAdventureStats() const { return m_adventureStats; }
  const StatList& GetPuzzleStats() const { return m_puzzleStats; }
  // The records of AddMapStats kept under that name (a map and a mode,
  // MapRecordsName); created when missing.
  StatList& GetOrCreateMapStats(const std::string& recordsName);
  // Deletes every statistic of the five lists and of the map records.
  void DeleteStats();

  // --- Level statistics queries (read only) -------------------------------
  // The value at an index of a list; 0 for an index beyond it. The misses
  // (global 10, level 3) never exceed the shots of their list: a miss can
  // come without a shot (the lightning bolt's), and an accuracy must stay
  // within 0..100.
  std::uint32_t GetGlobalStat(std::size_t index) const;
  std::uint32_t GetLevelStat(std::size_t index) const;
  std::uint32_t GetAdventureCampaignStat(std::size_t index) const;
  std::uint32_t GetPuzzleCampaignStat(std::size_t index) const;
  // The current run of matching shots in the level.
  std::uint32_t GetMatchStreak() const;
  // The score of the campaign being played ("NewCampaign") before the level
  // being played, for the campaigns that keep one: the adventure's and the
  // puzzle campaign's for a level played with their rules (`rules`, the
  // level's behaviour, compared ignoring case), a linear campaign's (the
  // levels completed since it began) whatever its levels' rules. Nothing
  // for a level of no such campaign (free play, a level loaded alone).
  struct CampaignScore {
    std::uint32_t before = 0;
    // The level's score joins it when the level is completed: not for a
    // puzzle the player solved before, played again for itself.
    bool levelJoins = true;
  };
  std::optional<CampaignScore> GetRunningCampaignScore(const std::string& rules) const;
  // What the heads-up display shows: the level score, plus the adventure's
  // or the puzzle campaign's score before it when the level joins it (a
  // linear campaign's levels, like every other, count from 0).
  std::uint32_t GetCampaignScore(const std::string& campaignKind) const;
  // The campaign being played, as "NewCampaign" named it ("adventure",
  // "puzzle", "linear", ...; empty before the first).
  const std::string& GetCampaignPlayed() const { return m_campaignPlayed; }
  // The wins kept in the records of a map played in a mode (MapRecordsName);
  // 0 for a map never played so.
  std::uint32_t GetMapWins(const std::string& mapName, const std::string& mode) const;
  // True while an adventure is saved to be continued.
  bool CanContinueGame() const { return !m_savedAdventureDifficulty.empty(); }
  std::int32_t GetLevelsPlayedSinceCliffhanger() const { return m_levelsPlayed - m_levelsPlayedAtCliffhanger; }
  // The progression level reached by the levels played, from the campaign
  // data's progression list: 1 while no list is loaded, -1 when none fits.
  std::int32_t GetLevelsPlayedTier() const;
  // The same answer for a given list and count of levels played.
  static std::int32_t LevelsPlayedTier(const std::vector<std::uint32_t>& thresholds, std::uint32_t levelsPlayed);
  std::uint32_t GetFragmentsGivenCount() const { return static_cast<std::uint32_t>(m_givenFragments.size()); }
  // The thief captured last, or the empty text.
  std::string GetLastCapturedThief() const { return m_capturedThieves.empty() ? std::string() : m_capturedThieves.back(); }
  std::int32_t GetLevelsPlayed() const { return m_levelsPlayed; }

  // The adventure milestones, read by the adventure campaign and the map.
  bool HasViewedFinalCinematicPart1() const { return m_viewedFinalCinematicPart1; }
  bool HasViewedFinalCinematicPart2() const { return m_viewedFinalCinematicPart2; }
  bool HasSeenHiddenPathRevealed() const { return m_hasSeenHiddenPathRevealed; }
  bool IsCliffhangerPlayed() const { return m_cliffhangerPlayed; }
  std::int32_t GetPathsCompleted() const { return m_pathsCompleted; }

  // --- The adventure campaign's place and pending steps -------------------
  const std::string& GetDestinationCity() const { return m_destinationCity; }
  const std::string& GetCurrentPathSection() const { return m_currentPathSection; }
  const std::string& GetStoryName() const { return m_storyName; }
  const std::string& GetTutorialName() const { return m_tutorialName; }
  // The artifact whose fragments were all given and that is still to be
  // assembled ("" when none).
  const std::string& GetLastCompletedArtifact() const { return m_lastCompletedArtifact; }
  double GetAdventurePlayTime() const { return m_adventurePlayTime; }
  // The campaign counts the play time between two of its steps.
  void AddAdventurePlayTime(double seconds) { m_adventurePlayTime += seconds; }

  // --- Rank ---------------------------------------------------------------
  RankTable* GetRankTable() const { return m_rankTable.get(); }
  // `pending`: points about to be added to the total score (RankTable).
  bool CheckRankIncrease(std::uint32_t pending = 0);
  std::uint32_t GetNextRankPoints(std::uint32_t pending = 0) const;

  // --- Displays -----------------------------------------------------------
  // The manager draws nothing: it sends "Text" to the screens with UI
  // events (StatsDisplays.cpp). Numbers go as localized texts with the
  // thousands delimiter, times as 8-bit "MM:SS" texts.
  enum StatDisplayFormat : std::int32_t { kDisplayNumber = 0, kDisplayTime = 1, kDisplayPercent = 2 };
  void DisplayStatValue(std::uint32_t value, const char* eventName, StatDisplayFormat format);
  // Global numerator over denominator, in whole percent (0 while the
  // denominator is 0, at most 100).
  void DisplayGlobalRatio(std::size_t numerator, std::size_t denominator, const char* eventName);
  // Hits over shots in whole percent, the misses taken at most as the shots:
  // always 0..100. The level's answers the percentage shown.
  void DisplayGlobalAccuracy(std::size_t misses, std::size_t shots, const char* eventName);
  std::int32_t DisplayLevelAccuracy(std::size_t misses, std::size_t shots, const char* eventName);
  // The wins and losses on the current map ("UIDisplayLevelWins" and
  // "UIDisplayLevelLosses"), 0 and 0 while no map is current.
  void DisplayLevelWinsAndLosses();
  // The coins owned, with those caught in the level being played.
  std::uint32_t GetAnkhCoinCount() const;
  void DisplayAnkhCoinCount();
  void PublishRankText();
  void HideInsaneDifficultySelection();
  void ShowInsaneDifficultySelection();

  // --- Adventure progress queries ------------------------------------------
  bool IsCityVisited(std::string city) const;
  bool IsPathSectionReached(std::string section) const;
  bool IsArtifactGiven(std::string artifact) const;
  bool IsFragmentGiven(std::string fragment) const;
  bool HasFragment(std::string fragment) const;
  bool HasSunDisc(std::string sunDisc) const;
  bool IsSunDiscDisabled(std::string sunDisc) const;
  bool IsThiefGiven(std::string thief) const;
  bool IsThiefCaptured(std::string thief) const;
  bool IsSunDiscPlacedAtCity(std::string city) const;
  std::string GetSunDiscAtCity(std::string city) const;
  std::string GetSunDiscCity(std::string sunDisc) const;
  ThiefSaveState GetThiefState(std::string thief) const;
  bool IsMapHelpPlayed(std::string mapHelpId) const;
  bool HasPlayedMap(std::string mapId) const;
  // Whether the bonus level of that region was won ("BonusLevelWon").
  bool IsRegionBonusLevelWon(std::string region) const;
  bool AreAllFragmentsGiven(std::string artifact) const;
  bool AreAllFragmentsHeld(std::string artifact) const;
  bool HasAnyFragment(std::string artifact) const;
  NameList GetCanopicJars() const { return m_canopicJars; }
  std::uint32_t GetCanopicJarCount() const { return static_cast<std::uint32_t>(m_canopicJars.size()); }
  // What the level just played left for the results pages (empty: nothing).
  const std::string& GetLastGivenFragment() const { return m_lastGivenFragment; }
  const std::string& GetFoundSunDisc() const { return m_foundSunDisc; }
  const std::string& GetTrappedThief() const { return m_trappedThief; }
  // The jar a captured thief gave, until the map hands it over with its
  // box ("GiveCanopicJar"); kept in the profile, so that a game ended
  // before the map hands it over at the next start.
  const std::string& GetReceivedCanopicJar() const { return m_receivedCanopicJar; }
  // Fires "UIResetCanopicJars", then "UIShow<jar>" per held jar when asked.
  void ShowCanopicJars(bool showHeld);

  // The records, for the profile chunk and the tests.
  const NameList& GetVisitedCities() const { return m_visitedCities; }
  const NameList& GetGivenArtifacts() const { return m_givenArtifacts; }
  const NameList& GetGivenFragments() const { return m_givenFragments; }
  const NameList& GetFoundFragments() const { return m_foundFragments; }
  const NameList& GetSunDiscs() const { return m_sunDiscs; }
  const std::string& GetCurrentCity() const { return m_currentCity; }
  const std::string& GetSavedAdventureDifficulty() const { return m_savedAdventureDifficulty; }

 private:
  friend class StatsProfileChunk;
  friend class StatsManagerTestPeer;

  // Registers the subscriptions (scoped: they end with the manager).
  void SubscribeEvents();

  // Fires the event at once on the main thread; raised on another thread
  // (the profile read at start-up), it is kept for Update, so that screens
  // and map objects only ever see it on the main thread.
  void Fire(const char* eventName, NamedParams* params = nullptr);

  // Handlers of the level events (StatsLevelHandlers.cpp) and of the
  // display events (StatsDisplays.cpp).
  void OnNewLevel(const NamedParams& params);
  void OnCatchAnkhCoin(const NamedParams& params);
  void OnShotMatch(const NamedParams& params);
  void OnLevelComplete(const NamedParams& params);
  void OnLevelOver(const NamedParams& params);
  void OnShowScreenTreasureRoom(const NamedParams& params);
  void OnShowScreenStats1(const NamedParams& params);
  void OnSkipLevel(const NamedParams& params);
  void OnUISetupCampaignMap(const NamedParams& params);
  void OnPathCompleted(const NamedParams& params);
  void OnCliffhangerPlayed(const NamedParams& params);
  void OnHasSeenHiddenPathRevealed(const NamedParams& params);
  void OnViewedFinalCinematicPart1(const NamedParams& params);
  void OnViewedFinalCinematicPart2(const NamedParams& params);

  // Handlers of the adventure-progress events.
  void OnStartNewAdventure(const NamedParams& params);
  void OnNewCampaign(const NamedParams& params);
  void OnAdventureCampaignComplete(const NamedParams& params);
  void OnDestinationSelected(const NamedParams& params);
  void OnCityReached(const NamedParams& params);
  void OnPathSectionReached(const NamedParams& params);
  void OnPlayedMap(const NamedParams& params);
  void OnSetStory(const NamedParams& params);
  void OnSetTutorial(const NamedParams& params);
  void OnSetLevelsPlayed(const NamedParams& params);
  void OnGiveArtifact(const NamedParams& params);
  void OnFindFragment(const NamedParams& params);
  void OnGiveFragment(const NamedParams& params);
  void OnFoundSunDisc(const NamedParams& params);
  void OnGiveSunDisc(const NamedParams& params);
  void OnPlaceSunDisc(const NamedParams& params);
  void OnDisableSunDisc(const NamedParams& params);
  void OnGiveThief(const NamedParams& params);
  void OnTrapThief(const NamedParams& params);
  void OnCaptureThief(const NamedParams& params);
  void OnSetThiefSpawnPath(const NamedParams& params);
  void OnSetThiefPathSection(const NamedParams& params);
  void OnReceiveCanopicJar(const NamedParams& params);
  void OnGiveCanopicJar(const NamedParams& params);
  void OnBonusLevelWon(const NamedParams& params);
  void OnUpdateMapHelp(const NamedParams& params);
  void OnResetArtifacts(const NamedParams& params);
  void OnResetFragments(const NamedParams& params);
  void OnResetCanopicJars(const NamedParams& params);
  void OnResetCities(const NamedParams& params);
  void OnResetSunDiscs(const NamedParams& params);
  void OnResetThieves(const NamedParams& params);

  // Fields, in the order of the profile's description of the manager.
  StatList m_levelStats;
  std::string m_lastGivenFragment;
  std::string m_lastCompletedArtifact;
  std::string m_foundSunDisc;
  std::string m_trappedThief;
  std::string m_currentCity;
  std::string m_currentPathSection;
  std::string m_destinationCity;
  std::string m_storyName;
  std::string m_tutorialName;
  std::string m_receivedCanopicJar;
  std::string m_thiefSpawnPath;
  double m_adventurePlayTime = 0.0;
  StatList m_globalStats;
  StatList m_achievements;
  StatList m_adventureStats;
  std::string m_savedAdventureDifficulty;
  StatList m_puzzleStats;
  NameList m_reachedPathSections;
  NameList m_playedMaps;
  std::int32_t m_levelsPlayed = 0;
  std::int32_t m_pathsCompleted = 0;
  NameList m_givenArtifacts;
  NameList m_givenFragments;
  NameList m_foundFragments;
  NameList m_visitedCities;
  NameList m_sunDiscs;
  NameList m_disabledSunDiscs;
  NameMap m_sunDiscCities;
  std::int32_t m_levelsPlayedAtCliffhanger = 0;
  NameList m_givenThieves;
  NameList m_capturedThieves;
  NameMap m_thiefPathSections;
  NameMap m_thiefSourceCities;
  NameMap m_thiefDestinationCities;
  NameMap m_thiefDirections;
  NameMap m_thiefStates;
  NameList m_canopicJars;
  NameList m_wonBonusRegions;
  std::map<std::string, StatList> m_mapStats;
  StatList* m_currentMapStats = nullptr;
  // The mode of the level started last ("NewLevel": "Survival", "Endless",
  // ...), whose records m_currentMapStats are; not saved.
  std::string m_levelMode;
  // The campaign being played ("NewCampaign": "adventure", "puzzle", ...);
  // not saved.
  std::string m_campaignPlayed;
  // The scores of the levels completed since that campaign began; not saved.
  std::uint32_t m_campaignRunScore = 0;
  // The level being played adds its score to its campaign's; not saved.
  bool m_levelJoinsCampaign = true;
  std::unique_ptr<RankTable> m_rankTable;
  std::map<NoCaseString, bool> m_mapHelpPlayed;
  bool m_viewedFinalCinematicPart1 = false;
  bool m_viewedFinalCinematicPart2 = false;
  bool m_hasSeenHiddenPathRevealed = false;
  bool m_cliffhangerPlayed = false;

  // The manager's own subscriptions, ended before its statistics are deleted.
  struct Subscriptions;
  std::unique_ptr<Subscriptions> m_subscriptions;
  // Events raised off the main thread, waiting for Update.
  struct PendingEvents;
  std::unique_ptr<PendingEvents> m_pendingEvents;
  // Started, and so among GetStatsManager's fallbacks until it ends.
  bool m_started = false;
};

// The running manager: the subsystem's; without it (a test, a tool) the
// most recently started manager that still exists; else null.
StatsManager* GetStatsManager();

}  // namespace tesk
