/*
 * Runs the page sequence of a finished level's results. ShowResults records the campaign, mode,
 * win and seconds, computes and tallies the scores, then ShowFirstPage picks a found-item page or
 * goes straight to DecideRank, which leads to the rank page or the mode's end-of-level screen.
 * Each step pushes its page by name through PushPage, and a page the screens lack is logged so the
 * next step runs instead. Handlers subscribed in the constructor carry the sequence on when pages
 * answer, such as "NewRankOK" or "StoryReadOK". Statistics and screens fall back to the running
 * ones at each use.
 */
#include "game/stats/EndOfLevelStatsManager.h"

#include <boost/signals2/connection.hpp>

#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

// The level whose won results are the adventure's finale.
GameVarString LastAdventureLevelName("LastAdventureLevelName", "A_11_7", true);

// Each scoped_connection disconnects when destroyed, so handlers that capture this cannot outlive
// the manager.
struct EndOfLevelStatsManager::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

namespace {

// A count of seconds stored as unsigned or signed; negative counts as 0.
bool ReadSeconds(const NamedParams& params, const char* name, std::int32_t* out) {
  // Tries the unsigned type first, then the signed one. An unsigned 3000000000 clamps to
  // 2147483647 and a signed -5 becomes 0. If neither is found, *out is left untouched and false is
  // returned.
  unsigned int u = 0;
  if (params.Get(name, &u) == NamedParams::kFound) {
    *out = u > 0x7fffffffu ? 0x7fffffff : static_cast<std::int32_t>(u);
    return true;
  }
  int i = 0;
  if (params.Get(name, &i) == NamedParams::kFound) {
    *out = i < 0 ? 0 : i;
    return true;
  }
  return false;
}

// Wraps the text in a LocalizedString so the "Text" parameter has the type the UI events read.
void FireText(const char* event, const UnicodeString& text) {
  LocalizedString localized;
  static_cast<UnicodeString&>(localized) = text;
  NamedParams params;
  params.Set("Text", localized);
  EventSystem::Get().FireEvent(event, &params);
}

// The level is the adventure's finale: its name, or the file name at the
// end of its path (a level read from its file is named by its path under
// the game's data, "levels/Classic/A_11_7"), is LastAdventureLevelName.
bool IsLastAdventureLevel(const std::string& levelName) {
  // The game variable is read at every call, so a changed value applies to the next results.
  const std::string& last = LastAdventureLevelName.value;
  if (CompareNoCase(levelName, last) == 0) return true;
  // Both separators count: for "levels/Classic/A_11_7" the name after the last slash is "A_11_7",
  // which matches the default.
  const std::size_t slash = levelName.find_last_of("/\\");
  return slash != std::string::npos && CompareNoCase(levelName.substr(slash + 1), last) == 0;
}

}  // namespace

// A linear, case-insensitive search, so "battle" answers Battle. A missing "Mode" arrives as an
// empty name and falls to the logged Classic default.
EndOfLevelGameMode FindEndOfLevelGameMode(const std::string& modeName) {
  struct Entry {
    const char* name;
    EndOfLevelGameMode mode;
  };
  static const Entry kModes[] = {
      {"Classic", EndOfLevelGameMode::Classic},
      {"TugOfWar", EndOfLevelGameMode::TugOfWar},
      {"Battle", EndOfLevelGameMode::Battle},
      {"Survival", EndOfLevelGameMode::Survival},
      {"Centipede", EndOfLevelGameMode::Centipede},
      {"CrossingTheNile", EndOfLevelGameMode::CrossingTheNile},
      {"Puzzle", EndOfLevelGameMode::Puzzle},
      {"TreasureHunter", EndOfLevelGameMode::TreasureHunter},
  };
  for (const Entry& entry : kModes) {
    if (CompareNoCase(modeName, entry.name) == 0) return entry.mode;
  }
  LogSystem::Get().LogColored(Rgba::kRed, "Unknown game mode '%s' at the end of the level; its results are shown as Classic.\n",
                              modeName.c_str());
  return EndOfLevelGameMode::Classic;
}

// m_connections is built in the initializer list before the body, so SubscribeEvents can fill its
// list.
EndOfLevelStatsManager::EndOfLevelStatsManager(StatsManager* stats, SessionScreens* screens)
    : m_stats(stats), m_screens(screens), m_connections(std::make_unique<Connections>()) {
  SubscribeEvents();
}

// Defaulted here, where Connections is complete, so the unique_ptr can destroy it and drop every
// subscription.
EndOfLevelStatsManager::~EndOfLevelStatsManager() = default;

// May return null when no statistics were given and none are running; every caller checks.
StatsManager* EndOfLevelStatsManager::Stats() const { return m_stats ? m_stats : GetStatsManager(); }

SessionScreens& EndOfLevelStatsManager::Screens() const {
  // An empty stand-by object lets Screens always return a reference, even when no screens are
  // linked.
  static SessionScreens fallback;
  if (m_screens) return *m_screens;
  return GetSessionLinks().screens ? *GetSessionLinks().screens : fallback;
}

std::uint32_t EndOfLevelStatsManager::LevelStat(std::size_t index) const {
  const StatsManager* stats = Stats();
  return stats ? stats->GetLevelStat(index) : 0;
}

// Checking first keeps PushDialog from being asked for a page that does not exist; the false
// answer lets the caller move on.
bool EndOfLevelStatsManager::PushPage(const std::string& name) {
  if (!Screens().HasScreen(name)) {
    LogSystem::Get().LogColored(Rgba::kRed, "There is no results page '%s'; it is left out.\n", name.c_str());
    return false;
  }
  Screens().PushDialog(name);
  return true;
}

void EndOfLevelStatsManager::SubscribeEvents() {
  EventSystem& events = EventSystem::Get();
  auto& list = m_connections->list;
  // Each lambda captures this and a member pointer; the noBag form drops the event's parameters.
  auto withBag = [&](const char* name, void (EndOfLevelStatsManager::*handler)(const NamedParams&)) {
    list.emplace_back(events.RegisterHandler(name, [this, handler](const NamedParams& p) { (this->*handler)(p); }));
  };
  auto noBag = [&](const char* name, void (EndOfLevelStatsManager::*handler)()) {
    list.emplace_back(events.RegisterHandler(name, [this, handler](const NamedParams&) { (this->*handler)(); }));
  };
  withBag("TallyLevelScore", &EndOfLevelStatsManager::OnTallyLevelScore);
  withBag("TallyTotalScore", &EndOfLevelStatsManager::OnTallyTotalScore);
  withBag("NewRankOK", &EndOfLevelStatsManager::OnNewRankOK);
  noBag("ArtifactFragmentReceivedOK", &EndOfLevelStatsManager::OnArtifactFragmentReceivedOK);
  noBag("CheckForFirstArtifactFragment", &EndOfLevelStatsManager::OnCheckForFirstArtifactFragment);
  withBag("NewPowerupUnlocked", &EndOfLevelStatsManager::OnNewPowerupUnlocked);
  noBag("StoryReadOK", &EndOfLevelStatsManager::OnStoryReadOK);
  noBag("ShowMinimap", &EndOfLevelStatsManager::OnShowMinimap);
  noBag("HideMinimap", &EndOfLevelStatsManager::OnHideMinimap);
  noBag("ShowExtendedStatsDialog", &EndOfLevelStatsManager::OnShowExtendedStatsDialog);
  withBag("TallyBattleModeStats", &EndOfLevelStatsManager::OnTallyBattleModeStats);
  noBag("NewLevel", &EndOfLevelStatsManager::OnNewLevel);
}

void EndOfLevelStatsManager::ShowResults(const NamedParams& params, Scene& scene) {
  // Kept as a raw pointer: the scene must outlive the pages, because ShowEndOfLevelScreen reads
  // its level data later from a handler.
  m_scene = &scene;
  std::string campaign;
  params.Get("Campaign", &campaign);
  m_rules = campaign;
  // Compared ignoring case; a missing "Campaign" stays empty and is not the adventure.
  m_adventure = CompareNoCase(campaign, "Adventure") == 0;
  // The adventure's own pages (its journey, its texts) belong to its
  // campaign: a level played with its rules elsewhere (the linear campaign,
  // a level loaded alone) has the adventure's tally without them.
  const StatsManager* stats = Stats();
  m_adventureCampaign = m_adventure && stats && CompareNoCase(stats->GetCampaignPlayed(), "adventure") == 0;
  // Cleared so a fragment page from an earlier level's results cannot lead to this level's
  // first-fragment page.
  m_ownFragmentShown = false;
  std::string mode;
  params.Get("Mode", &mode);

  // A level not won has no winning time: its results show how long it lasted.
  bool won = true;
  // Stays true when the bag has no "WonGame".
  params.Get("WonGame", &won);
  m_won = won;
  const std::uint32_t winSeconds = LevelStat(kLevelSecondsToWin);
  std::int32_t lasted = 0;
  // An all-ones winning time counts as none. A lost level with "SecondsLasted" 95 shows 95; a won
  // level with 120 seconds to win shows 120; with neither value the time is 0.
  if (!won || winSeconds == 0xffffffffu) {
    ReadSeconds(params, "SecondsLasted", &lasted);
    m_tally.seconds = lasted;
  } else {
    m_tally.seconds = static_cast<std::int32_t>(winSeconds);
  }
  // The mode is set before ComputeLevelResults, TallyScores and ShowFirstPage run, since
  // ShowFirstPage reads m_mode.
  m_mode = FindEndOfLevelGameMode(mode);
  if (m_adventureCampaign) ShowAdventureProgress();

  ComputeLevelResults();
  TallyScores();
  ShowFirstPage();
}

void EndOfLevelStatsManager::ShowFirstPage() {
  StatsManager* stats = Stats();
  // A given fragment always takes the first page; its page function moves on by itself if the page
  // is missing.
  if (stats && !stats->GetLastGivenFragment().empty()) {
    ShowFoundFragmentPage();
    return;
  }
  // The sun disc and thief pages answer false for an item the campaign data lacks, so the next
  // rule applies.
  if (stats && !stats->GetFoundSunDisc().empty() && ShowFoundSunDiscPage()) return;
  if (stats && m_mode == EndOfLevelGameMode::Battle && !stats->GetTrappedThief().empty() &&
      ShowCapturedThiefPage()) {
    return;
  }
  DecideRank();
}

// A lost level adds nothing to the score the rank is checked with.
std::uint32_t EndOfLevelStatsManager::PendingScore() const { return m_won ? LevelStat(kLevelScore) : 0; }

void EndOfLevelStatsManager::DecideRank() {
  StatsManager* stats = Stats();
  if (stats && stats->CheckRankIncrease(PendingScore())) {
    ShowRankIncrease();
  } else {
    ShowEndOfLevelScreen();
  }
}

void EndOfLevelStatsManager::ShowRankIncrease() {
  if (StatsManager* stats = Stats()) stats->PublishRankText();
  EventSystem::Get().FireEvent("RankIncreased");
  // Without a "NewRank" page the player goes straight to the end-of-level screen.
  if (!PushPage("NewRank")) ShowEndOfLevelScreen();
}

void EndOfLevelStatsManager::ShowEndOfLevelScreen() {
  // m_scene is null until ShowResults runs; the finale check is then skipped.
  const LevelData* level = m_scene ? m_scene->GetLevelData() : nullptr;
  // The finale belongs to the adventure: a free-play level that happens to
  // share the last level's name gets its mode's screen.
  if (m_adventure && level && IsLastAdventureLevel(level->GetName())) {
    PushPage("EndOfLevelAdventureFinal");
    // Set even when the final page is missing, so IsFinalAdventureLevel still reports the finale.
    m_finalAdventureLevel = true;
    return;
  }
  if (m_adventure) {
    PushPage("EndOfLevelAdventureClassic");
    return;
  }
  const char* screen = nullptr;
  switch (m_mode) {
    case EndOfLevelGameMode::Classic: screen = "EndOfLevelFreePlayClassic"; break;
    case EndOfLevelGameMode::Survival: screen = "EndOfLevelFreePlaySurvival"; break;
    case EndOfLevelGameMode::Centipede: screen = "EndOfLevelFreePlayOnslaught"; break;
    case EndOfLevelGameMode::CrossingTheNile: screen = "EndOfLevelFreePlayCrossingTheNile"; break;
    case EndOfLevelGameMode::Puzzle: screen = "EndOfLevelPuzzleCampaign"; break;
    case EndOfLevelGameMode::Battle: screen = "EndOfLevelFreePlayBattle"; break;
    // These modes have no end-of-level screen here, so nothing is pushed.
    case EndOfLevelGameMode::TreasureHunter:
    case EndOfLevelGameMode::TugOfWar: break;
  }
  if (screen) PushPage(screen);
}

// The rank page's OK goes on to the end-of-level screen; a read story goes back to the rank
// decision.
void EndOfLevelStatsManager::OnNewRankOK(const NamedParams&) { ShowEndOfLevelScreen(); }

void EndOfLevelStatsManager::OnStoryReadOK() { DecideRank(); }

void EndOfLevelStatsManager::OnNewPowerupUnlocked(const NamedParams&) { m_newPowerupUnlocked = true; }

void EndOfLevelStatsManager::OnShowExtendedStatsDialog() {
  // Values are sent before the page is pushed, so it opens already filled.
  FireText("UISetLevelScoreValue", FormatLocalizedUnsigned(m_tally.levelScore, "%u"));
  FireText("UISetTotalCoinsValue", FormatLocalizedUnsigned(m_tally.ankhCoins, "%u"));
  EventSystem::Get().FireEvent("HideAllStatsText");
  struct Row {
    EndOfLevelGameMode mode;
    const char* adventure;
    const char* other;
  };
  static const Row kRows[] = {
      {EndOfLevelGameMode::Classic, "ShowAdventureModeText", "ShowFreePlayClassicModeText"},
      {EndOfLevelGameMode::Survival, "ShowAdventureModeText", "ShowFreePlayEndlessModeText"},
      {EndOfLevelGameMode::Centipede, "ShowAdventureModeText", "ShowFreePlayClassicModeText"},
      {EndOfLevelGameMode::CrossingTheNile, "ShowCrossingTheNileModeText", "ShowFreePlayCrossingTheNileModeText"},
      {EndOfLevelGameMode::Puzzle, nullptr, "ShowPuzzleModeText"},
      {EndOfLevelGameMode::TreasureHunter, "ShowBonusModeText", nullptr},
      {EndOfLevelGameMode::TugOfWar, "ShowTugOfWarModeText", "ShowFreePlayTugOfWarModeText"},
      {EndOfLevelGameMode::Battle, "ShowTugOfWarModeText", "ShowFreePlayTugOfWarModeText"},
  };
  for (const Row& row : kRows) {
    if (row.mode != m_mode) continue;
    // Outside the adventure its rules' levels say nothing of its total (nor
    // a puzzle of the puzzle campaign's).
    const char* event = m_adventureCampaign                                ? row.adventure
                        : m_adventure && m_mode == EndOfLevelGameMode::Puzzle ? nullptr
                                                                               : row.other;
    if (event) EventSystem::Get().FireEvent(event);
    break;
  }
  // Pushed whatever the row, even when no mode text was shown.
  PushPage("ExtendedStats");
}

void InstallEndOfLevelResults() {
  // Built with no links, so statistics and screens are looked up at each use.
  GetSessionLinks().makeResults = [] { return std::make_unique<EndOfLevelStatsManager>(); };
}

}  // namespace tesk
