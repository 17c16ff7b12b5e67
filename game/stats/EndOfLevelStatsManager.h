#pragma once
// EndOfLevelStatsManager: the results pages of one level. When the level
// is over it turns the level's statistics into the score tally (coins,
// treasures, accuracy, combos, chains, scarabs, artifacts, time, balls,
// canopic jars, the level and total scores), adds the end-of-level bonuses
// to the level score, and walks the player through the pages: a found-item
// page (artifact fragment, sun disc, captured thief), the "NewRank" page when
// the total passed a rank, then the mode's end-of-level screen, whose scripts
// fire "TallyLevelScore" and "TallyTotalScore" to count the scores up over
// half a second. It owns no screens: it pushes them by name and fills them
// through "UISet..." events.
//
//   InstallEndOfLevelResults();          // at start-up: every level session
//                                        // makes one, updates it every frame
//                                        // and asks it for ShowResults
//   EndOfLevelStatsManager results(&stats, &screens);   // tests: given links
//
// After a level of the adventure campaign the results also show the journey
// between the city the player set out from and the destination (a level
// played with the adventure's rules in another campaign has the adventure's
// tally without it, and its own campaign's score rows or none): both
// cities' pictures
// and a node per level of the road (its sections' levels and the
// destination's own; complete, current, not yet played), and on request
// ("ShowMinimap") the minimap with the player's node and the node of a
// thief on the same stretch.
//
// The page sequence lives in EndOfLevelStatsManager.cpp, the tally and the
// count-ups in EndOfLevelTally.cpp, the found-item pages in
// EndOfLevelFoundItems.cpp, the journey and the minimap in
// EndOfLevelAdventureProgress.cpp. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/scenes/SessionResults.h"

namespace tesk {

class NamedParams;
class Scene;
class SessionScreens;
class StatsManager;
class Texture;

// The manager's own numbering of the game modes (6 is unused).
enum class EndOfLevelGameMode : int {
  Classic = 0,
  Survival = 1,
  Centipede = 2,
  CrossingTheNile = 3,
  Puzzle = 4,
  TreasureHunter = 5,
  TugOfWar = 7,
  Battle = 8,
};

// The values of the score tally. Counts and scores are 32-bit values shown
// as unsigned numbers; the accuracy and the seconds are signed.
struct EndOfLevelTally {
  std::uint32_t coins = 0, pointsPerCoin = 0, coinScore = 0;
  std::uint32_t treasures = 0, treasurePoints = 0;
  std::int32_t accuracy = 0;
  std::uint32_t pointsPerPercent = 0, accuracyBonus = 0;
  std::uint32_t combos = 0, pointsPerCombo = 0, comboBonus = 0;
  std::uint32_t chains = 0, pointsPerChain = 0, chainBonus = 0;
  std::uint32_t scarabs = 0, pointsPerScarab = 0, scarabScore = 0;
  std::uint32_t artifacts = 0, pointsPerArtifact = 0, artifactScore = 0;
  std::uint32_t balls = 0, ballsScore = 0;
  std::int32_t seconds = 0;
  std::uint32_t pointsPerSecond = 0, timeBonus = 0;
  std::uint32_t shots = 0;
  std::uint32_t jarsHeld = 0;
  bool jarReceived = false;  // caught in this level
  std::uint32_t levelScore = 0, shownLevelScore = 0;
  std::uint32_t scoreWithoutLevel = 0, totalScore = 0, shownTotalScore = 0;
  // The level belongs to a campaign that keeps a score: the campaign's
  // rows (its score so far and its total) are shown.
  bool campaignRows = false;
  std::uint32_t ankhCoins = 0;
  std::uint32_t opponentScarabs = 0, playerScarabs = 0;
};

// The mode of a level data's mode name, ignoring case; an unknown name logs
// an error and answers Classic (its results are still shown).
EndOfLevelGameMode FindEndOfLevelGameMode(const std::string& modeName);

// The accuracy in percent of shots with misses, 0 to 100: misses beyond the
// shots (a miss that came without a shot) count as all shots missed; no shot
// gives 0.
std::int32_t ComputeAccuracyPercent(std::uint32_t shots, std::uint32_t misses);

class EndOfLevelStatsManager : public SessionResults {
 public:
  // Statistics and screens default to the running ones, looked up at use
  // (GetStatsManager, SessionLinks' screens or the UI system). Subscribes
  // its handlers; they end with the manager.
  explicit EndOfLevelStatsManager(StatsManager* stats = nullptr, SessionScreens* screens = nullptr);
  ~EndOfLevelStatsManager() override;
  EndOfLevelStatsManager(const EndOfLevelStatsManager&) = delete;
  EndOfLevelStatsManager& operator=(const EndOfLevelStatsManager&) = delete;

  // The count-ups; refreshes the tally in every frame one ran.
  void Update(double elapsedSeconds) override;
  // Computes the tally and shows the first page. The bag carries "Campaign"
  // and "Mode" (a missing "Campaign" is not the adventure, a missing "Mode"
  // an unknown one), and for a level not won "SecondsLasted".
  void ShowResults(const NamedParams& params, Scene& scene) override;

  // Fills tally values from the statistics and fires the three bonus
  // "AddToLevelScore" events (called by ShowResults).
  void ComputeLevelResults();
  // Fires every tally event with the current values.
  void TallyScores();
  void ShowNewItemsUnlocked();
  void ShowEndOfLevelScreen();
  void ShowRankIncrease();

  const EndOfLevelTally& GetTally() const { return m_tally; }
  EndOfLevelGameMode GetGameMode() const { return m_mode; }
  bool IsAdventure() const { return m_adventure; }
  bool IsFinalAdventureLevel() const { return m_finalAdventureLevel; }
  bool IsLevelCountUpRunning() const { return m_levelCountUp; }
  bool IsTotalCountUpRunning() const { return m_totalCountUp; }

 private:
  StatsManager* Stats() const;
  SessionScreens& Screens() const;
  void SubscribeEvents();
  std::uint32_t LevelStat(std::size_t index) const;
  // The points the rank is reckoned with besides the total score: a won
  // level's score, which "LevelComplete" adds to the total only after the
  // results are shown (0 once it has, when the level statistics are reset).
  std::uint32_t PendingScore() const;
  // The rank page when the total passed a rank, else the end-of-level
  // screen; asks the statistics once.
  void DecideRank();
  // Pushes a page; a page the screens do not define is logged and answers
  // false, so that the caller goes on to the next one instead of leaving
  // the player on the finished level.
  bool PushPage(const std::string& name);
  // The first page of the results: a found item's page, else the rank
  // decision. A found item the campaign data does not know is logged, its
  // field cleared, and the next rule applies.
  void ShowFirstPage();
  void ShowFoundFragmentPage();
  bool ShowFoundSunDiscPage();
  bool ShowCapturedThiefPage();
  // The journey's pictures and nodes (adventure levels); a road the
  // campaign data does not hold or a section outside the road is logged and
  // shows nothing.
  void ShowAdventureProgress();
  // The jars the player holds, with one received and not yet shown on the
  // map (each counted once).
  std::uint32_t CountJarsHeld() const;
  // "UIShowCampaignScore" for a level of a campaign that keeps a score,
  // else "UIHideCampaignScore".
  void ShowCampaignRows() const;
  // The captured thief's jar came back in this level: the tally says so
  // beside the new count.
  void NoteJarCaught();
  // The level starts: the road it is played on is kept, so that the level
  // that reaches the destination still shows the road behind it.
  void OnNewLevel();

  void OnTallyLevelScore(const NamedParams& params);
  void OnTallyTotalScore(const NamedParams& params);
  void OnNewRankOK(const NamedParams& params);
  void OnArtifactFragmentReceivedOK();
  void OnCheckForFirstArtifactFragment();
  void OnNewPowerupUnlocked(const NamedParams& params);
  void OnStoryReadOK();
  void OnShowMinimap();
  void OnHideMinimap();
  void OnShowExtendedStatsDialog();
  void OnTallyBattleModeStats(const NamedParams& params);

  StatsManager* m_stats;
  SessionScreens* m_screens;
  EndOfLevelTally m_tally;
  EndOfLevelGameMode m_mode = EndOfLevelGameMode::Classic;
  // The rules the level was played with ("Campaign": "Adventure", "puzzle",
  // "freeplay", ...); the adventure's rules choose the adventure's tally.
  std::string m_rules;
  bool m_adventure = false;
  // ...and the adventure campaign is the one played: its journey and texts.
  bool m_adventureCampaign = false;
  // The results are of a won level: its score joins the total.
  bool m_won = false;
  Scene* m_scene = nullptr;
  double m_levelCountUpTime = 0.0;
  double m_totalCountUpTime = 0.0;
  bool m_levelCountUp = false;
  bool m_totalCountUp = false;
  bool m_newPowerupUnlocked = false;
  bool m_finalAdventureLevel = false;
  // The first page shown is the fragment this level gave: its OK may lead
  // to the first fragment's page (the level's completion, which follows the
  // results at once, forgets which fragment it was).
  bool m_ownFragmentShown = false;
  // The road the level began on: the city set out from and the destination.
  std::string m_roadFrom, m_roadTo;
  // The journey's pictures, from the texture registry (not owned).
  Texture* m_startingCityTexture = nullptr;
  Texture* m_endingCityTexture = nullptr;
  Texture* m_incompleteNodeTexture = nullptr;
  Texture* m_currentNodeTexture = nullptr;
  Texture* m_completeNodeTexture = nullptr;

  struct Connections;
  std::unique_ptr<Connections> m_connections;
};

// Makes every level session build its EndOfLevelStatsManager (SessionLinks'
// maker), on the running statistics.
void InstallEndOfLevelResults();

}  // namespace tesk
