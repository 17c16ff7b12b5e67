// The freeplay and puzzle level-select managers over a fake level source:
// what the screens are sent (names, thumbnails, locks, mode text), paging
// with wrap-around, empty and shrinking lists, mode switches, picks of open
// and locked levels, the puzzle page at the furthest puzzle reached, and
// the hint of what opens the first puzzle still locked.

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <stdexcept>

#include "engine/core/EventSystem.h"
#include "engine/data/LocalizedString.h"
#include "game/flow/levelselect/FreeplayLevelSelectUIManager.h"
#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"
#include "game/scenes/tests/MemoryFileSystem.h"

namespace tesk {
namespace {

// Hands out distinct non-null pointers into a static 32-byte array, one per index mod 32. The
// tests only store and compare them, so no real texture is built. Indices 1 and 2 give different
// pointers, which the first freeplay test relies on.
Texture* FakeTexture(std::size_t i) {
  static char slots[32];
  return reinterpret_cast<Texture*>(&slots[i % 32]);
}

// What the fake source answers; the test changes it between populations.
struct LevelData {
  // Keyed by mode and read with operator[], so an unknown mode gets an empty list and an unlocked
  // count of 0.
  std::map<std::string, std::vector<LevelListEntry>> freeplay;  // per mode
  std::map<std::string, int> unlockedCount;
  std::map<std::string, std::vector<LevelMapPath>> mapPaths;
  std::vector<LevelListEntry> puzzles;
  // What GetReachedPuzzle answers. The manager clamps it to the list, so values past the end are
  // allowed here.
  std::uint32_t reached = 0;
  // The order in which the manager numbers the names and compares them with reached.
  std::vector<std::string> unlockedPuzzles;
  std::map<std::string, TeskPath> puzzleThumbnails;
  // Defaults to true, so only tests that clear it get the Sphinx hint.
  bool sphinx = true;
  std::map<std::string, PuzzleRegionProgress> puzzleRegions;
  std::vector<std::string> solvedPuzzles;
  // Every path GetThumbnail was given, so a test can check which pictures a population asked for
  // and in what order.
  std::vector<std::string> pictures;  // asked for, in order
  // Every screen pushed through PushDialog, in order.
  std::vector<std::string> dialogs;
  bool throwOnPopulate = false;
};

class FakeSource : public LevelSelectSource {
 public:
  explicit FakeSource(LevelData& data) : m_data(data) {}
  std::vector<LevelListEntry> GetFreeplayLevels(const std::string& mode, int& unlockedCount) override {
    // Both level-list getters throw when throwOnPopulate is set, before any other field is read.
    if (m_data.throwOnPopulate) throw std::runtime_error("levels/alllevels.campaign is gone");
    unlockedCount = m_data.unlockedCount[mode];
    return m_data.freeplay[mode];
  }
  std::vector<LevelMapPath> GetLevelMapPaths(const std::string& mode) override { return m_data.mapPaths[mode]; }
  std::vector<LevelListEntry> GetPuzzleLevels() override {
    if (m_data.throwOnPopulate) throw std::runtime_error("levels/alllevels.campaign is gone");
    return m_data.puzzles;
  }
  std::uint32_t GetReachedPuzzle() override { return m_data.reached; }
  std::vector<std::string> GetUnlockedPuzzleLevelNames() override { return m_data.unlockedPuzzles; }
  std::map<std::string, TeskPath> GetPuzzleLevelThumbnails() override { return m_data.puzzleThumbnails; }
  bool HasSphinx() override { return m_data.sphinx; }
  PuzzleRegionProgress GetPuzzleRegionProgress(const std::string& puzzle) override {
    return m_data.puzzleRegions[puzzle];
  }
  bool IsPuzzleSolved(const std::string& puzzle) override {
    // An exact, case-sensitive match against solvedPuzzles.
    return std::find(m_data.solvedPuzzles.begin(), m_data.solvedPuzzles.end(), puzzle) != m_data.solvedPuzzles.end();
  }
  Texture* GetThumbnail(const TeskPath& picture) override {
    // The slot is chosen by the count after the push, so the first picture asked for gets slot 1,
    // the second slot 2, and so on.
    m_data.pictures.push_back(picture.GetRelativePath());
    return FakeTexture(m_data.pictures.size());
  }
  void PushDialog(const std::string& screen) override { m_data.dialogs.push_back(screen); }

 private:
  LevelData& m_data;
};

// One fired event as the screens would see it.
struct Sent {
  // text holds whichever of "Text" or "LevelName" On found, so one field serves thumbnails, mode
  // text and picks. params keeps the whole set for tests that read other keys, such as LevelMode
  // and Difficulty.
  std::string event;
  std::string text;  // "Text" (8-bit or localized), "LevelName" for picks
  Texture* texture = nullptr;
  NamedParams params;
};

// Derives from boost::signals2::trackable, and its handlers are bound with boost::bind on this, so
// the connections end when the fixture's log is destroyed.
struct EventLog : boost::signals2::trackable {
  std::vector<Sent> sent;
  void On(const NamedParams& p) {
    Sent s;
    p.Get("EventName", &s.event);
    std::string text;
    LocalizedString localized;
    // An 8-bit "Text" is tried first, then a localized one, whose code units are copied one by one
    // into the std::string. Only when neither is present does LevelName fill text.
    if (p.Get("Text", &text) == NamedParams::kFound) {
      s.text = text;
    } else if (p.Get("Text", &localized) == NamedParams::kFound) {
      s.text.assign(localized.begin(), localized.end());
    } else {
      p.Get("LevelName", &s.text);
    }
    p.Get("Texture", &s.texture);
    s.params = p;
    sent.push_back(s);
  }
  // Registers On for the Populate, Show and Hide events of the four thumbnail sides (twelve) plus
  // three others. PopulatePuzzleHintData is not among them, so event counts in the puzzle tests
  // leave out the hint; the hint test listens for it on its own.
  void Listen() {
    for (const char* side : {"LeftFreeplayThumbnail", "RightFreeplayThumbnail", "LeftPuzzleThumbnail",
                             "RightPuzzleThumbnail"}) {
      for (const std::string& name : {"Populate" + std::string(side) + "Data", "Show" + std::string(side) + "Lock",
                                      "Hide" + std::string(side) + "Lock"}) {
        EventSystem::Get().RegisterHandler(name, boost::bind(&EventLog::On, this, boost::placeholders::_1));
      }
    }
    for (const char* name : {"PopulateFreeplayModeSelectedData", "OnSelectedFreeplayCampaignLevel",
                             "OnSelectedPuzzleCampaignLevel"}) {
      EventSystem::Get().RegisterHandler(name, boost::bind(&EventLog::On, this, boost::placeholders::_1));
    }
  }
  // "Left:<name>:open" style summary of the thumbnails sent, in order.
  std::vector<std::string> Thumbnails() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const std::string& e = sent[i].event;
      // Only the populate events of the thumbnails count. Each one is paired with the event fired
      // right after it.
      if (e.rfind("Populate", 0) == 0 && e.find("Thumbnail") != std::string::npos) {
        const std::string side = e.find("Left") != std::string::npos ? "L:" : "R:";
        // A following Hide event means open. Anything else, including no following event, reads as
        // locked.
        const std::string lock = i + 1 < sent.size() && sent[i + 1].event.rfind("Hide", 0) == 0 ? ":open" : ":locked";
        out.push_back(side + sent[i].text + lock);
      }
    }
    return out;
  }
  void Clear() { sent.clear(); }
};

// "Params" is set only when given, so without it a handler finds it missing; the empty-difficulty
// pick relies on this.
void Fire(const char* event, const char* params = nullptr) {
  NamedParams p;
  if (params) p.Set("Params", std::string(params));
  EventSystem::Get().FireEvent(event, &p);
}

std::vector<LevelListEntry> Levels(std::initializer_list<const char*> names) {
  std::vector<LevelListEntry> out;
  // Display names are "Name of <name>", so thumbnail text (the display name) and pick events (the
  // level name) can be told apart.
  for (const char* name : names) out.push_back({name, std::string("Name of ") + name});
  return out;
}

class FreeplayManagerTest : public ::testing::Test {
 protected:
  // Classic has three levels with only the first open, and map paths for c1 and c2 only. Survival
  // has five levels, all open.
  void SetUp() override {
    data.freeplay["classic"] = Levels({"c1", "c2", "c3"});
    data.unlockedCount["classic"] = 1;
    data.mapPaths["classic"] = {{"c1", TeskPath("GameDataPath", "maps/vale")},
                                {"c2", TeskPath("GameDataPath", "maps/delta")}};
    data.freeplay["survival"] = Levels({"s1", "s2", "s3", "s4", "s5"});
    data.unlockedCount["survival"] = 5;
    log.Listen();
  }
  std::unique_ptr<FreeplayLevelSelectUIManager> Make() {
    return std::make_unique<FreeplayLevelSelectUIManager>(std::make_unique<FakeSource>(data));
  }
  LevelData data;
  EventLog log;
};

TEST_F(FreeplayManagerTest, PopulationSendsModeNamesPicturesAndLocksOfTheClassicListAtItsStart) {
  auto freeplay = Make();
  freeplay->Populate();
  // At least the mode event, plus a populate and a lock event for each side.
  ASSERT_GE(log.sent.size(), 5u);
  EXPECT_EQ(log.sent[0].event, "PopulateFreeplayModeSelectedData");
  EXPECT_EQ(log.sent[0].text, "#FPClassic");
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of c1:open", "R:Name of c2:locked"}));
  // Each listed map's "thumb_back_01"; a level without a map path has none.
  EXPECT_EQ(data.pictures, (std::vector<std::string>{"maps/vale/thumb_back_01", "maps/delta/thumb_back_01"}));
  // sent[1] and sent[3] are the left and right populate events, carrying the pictures of c1 and
  // c2.
  EXPECT_NE(log.sent[1].texture, nullptr);
  EXPECT_NE(log.sent[1].texture, log.sent[3].texture);
  log.Clear();
  // Two steps go from 0 to 1 to 2; at 2 the right thumbnail wraps to c1.
  Fire("OnRightFreeplayArrowSelected");
  Fire("OnRightFreeplayArrowSelected");
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of c2:locked", "R:Name of c3:locked",
                                                        "L:Name of c3:locked", "R:Name of c1:open"}));
  EXPECT_EQ(log.sent.back().texture, nullptr) << "c3 has no map path, so no picture";
}

struct PagingCase {
  const char* name;
  std::vector<const char*> levels;
  std::vector<const char*> arrows;
  int position;
  const char* left;
  const char* right;
};

TEST_F(FreeplayManagerTest, ArrowsWrapAroundTheListBothWays) {
  const PagingCase cases[] = {
      {"one entry shows it twice, arrows stay", {"a"}, {"Left", "Right", "Right"}, 0, "a", "a"},
      {"left from the first goes to the last", {"a", "b", "c"}, {"Left"}, 2, "c", "a"},
      {"right from the last goes to the first", {"a", "b", "c"}, {"Left", "Right"}, 0, "a", "b"},
      {"two entries swap", {"a", "b"}, {"Right"}, 1, "b", "a"},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    data.freeplay["classic"].clear();
    // Here the display name equals the level name, so the summaries read "L:a" and not "L:Name of
    // a".
    for (const char* level : c.levels) data.freeplay["classic"].push_back({level, level});
    auto freeplay = Make();
    freeplay->Populate();
    for (const char* arrow : c.arrows) {
      // The log is cleared before every arrow, so only the last arrow's two thumbnails remain;
      // each case needs at least one arrow.
      log.Clear();
      Fire(arrow == std::string("Left") ? "OnLeftFreeplayArrowSelected" : "OnRightFreeplayArrowSelected");
    }
    EXPECT_EQ(freeplay->GetPagePosition(), c.position);
    const auto shown = log.Thumbnails();
    ASSERT_EQ(shown.size(), 2u);
    // The lock suffix is cut at the last colon and not checked here.
    EXPECT_EQ(shown[0].substr(0, shown[0].rfind(':')), std::string("L:") + c.left);
    EXPECT_EQ(shown[1].substr(0, shown[1].rfind(':')), std::string("R:") + c.right);
  }
}

TEST_F(FreeplayManagerTest, AnEmptyListShowsNoThumbnailAndIgnoresArrowsAndPicks) {
  data.freeplay["classic"].clear();
  data.mapPaths["classic"].clear();
  auto freeplay = Make();
  freeplay->Populate();
  // With no entries only the mode text goes out.
  ASSERT_EQ(log.sent.size(), 1u);
  EXPECT_EQ(log.sent[0].event, "PopulateFreeplayModeSelectedData");
  log.Clear();
  for (const char* event : {"OnLeftFreeplayArrowSelected", "OnRightFreeplayArrowSelected",
                            "OnLeftFreeplayThumbnailSelected", "OnRightFreeplayThumbnailSelected",
                            "ResendFreeplaySelectionDataToUI"}) {
    Fire(event);
  }
  EXPECT_TRUE(log.Thumbnails().empty());
  EXPECT_TRUE(data.dialogs.empty());
  EXPECT_EQ(freeplay->GetPagePosition(), 0);
  // The other mode still has levels to show.
  Fire("OnRightFreeplayModeArrowSelected");
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of s1:open", "R:Name of s2:open"}));
}

TEST_F(FreeplayManagerTest, SwitchingModesKeepsThePositionAndBringsItIntoAShorterList) {
  auto freeplay = Make();
  freeplay->Populate();
  Fire("OnLeftFreeplayModeArrowSelected");
  EXPECT_EQ(freeplay->GetCurrentMode(), "survival");
  for (int i = 0; i < 4; ++i) Fire("OnRightFreeplayArrowSelected");
  ASSERT_EQ(freeplay->GetPagePosition(), 4);
  log.Clear();
  // Classic has three levels: position 4 would read past its end.
  Fire("OnRightFreeplayModeArrowSelected");
  EXPECT_EQ(log.sent[0].text, "#FPClassic");
  // The position is clamped to the last entry, 2, rather than wrapped: 4 mod 3 would give 1, which
  // is c2.
  EXPECT_EQ(freeplay->GetPagePosition(), 2);
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of c3:locked", "R:Name of c1:open"}));
  // Twice more: back to the same list at the same place.
  Fire("OnLeftFreeplayModeArrowSelected");
  Fire("OnLeftFreeplayModeArrowSelected");
  EXPECT_EQ(freeplay->GetCurrentMode(), "classic");
  // Survival has five entries, so position 2 needs no clamping along the way.
  EXPECT_EQ(freeplay->GetPagePosition(), 2);
}

TEST_F(FreeplayManagerTest, AModeSwitchBeforeAnyPopulationPopulatesAndAPopulationStartsAtZero) {
  auto freeplay = Make();
  EXPECT_FALSE(freeplay->IsPopulated());
  // From classic, the right mode arrow goes to survival, whose mode text is "#FPEndless".
  Fire("OnRightFreeplayModeArrowSelected");
  EXPECT_TRUE(freeplay->IsPopulated());
  EXPECT_EQ(log.sent[0].text, "#FPEndless");
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of s1:open", "R:Name of s2:open"}));
  Fire("OnRightFreeplayArrowSelected");
  log.Clear();
  freeplay->Populate();  // a campaign ended: the lists are rebuilt
  EXPECT_EQ(freeplay->GetCurrentMode(), "survival");
  // Population keeps the mode but puts the page back at 0.
  EXPECT_EQ(freeplay->GetPagePosition(), 0);
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of s1:open", "R:Name of s2:open"}));
}

TEST_F(FreeplayManagerTest, PickingAnOpenLevelAsksTheDifficultyThenSelectsIt) {
  auto freeplay = Make();
  freeplay->Populate();
  // Nothing picked yet: the selection is empty.
  Fire("FreeplayLevelDifficultySelected", "hard");
  // With nothing picked, the selection fires with an empty LevelName.
  ASSERT_EQ(log.sent.back().event, "OnSelectedFreeplayCampaignLevel");
  EXPECT_EQ(log.sent.back().text, "");
  // The right thumbnail (c2) is locked: no dialog, nothing stored.
  Fire("OnRightFreeplayThumbnailSelected");
  EXPECT_TRUE(data.dialogs.empty());
  EXPECT_EQ(freeplay->GetSelectedLevel(), "");
  Fire("OnLeftFreeplayThumbnailSelected");
  // The left thumbnail, c1, is open: the difficulty dialog is pushed and the level is held until a
  // difficulty arrives.
  EXPECT_EQ(data.dialogs, std::vector<std::string>{"difficultyFreeplay"});
  log.Clear();
  Fire("FreeplayLevelDifficultySelected", "medium");
  // Exactly one event: the selection carrying the level, the mode and the difficulty given as
  // Params.
  ASSERT_EQ(log.sent.size(), 1u);
  std::string name, mode, difficulty;
  log.sent[0].params.Get("LevelName", &name);
  log.sent[0].params.Get("LevelMode", &mode);
  log.sent[0].params.Get("Difficulty", &difficulty);
  EXPECT_EQ(name, "c1");
  EXPECT_EQ(mode, "classic");
  EXPECT_EQ(difficulty, "medium");
  // Survival: the right thumbnail is the entry after the page position.
  Fire("OnLeftFreeplayModeArrowSelected");
  Fire("OnRightFreeplayThumbnailSelected");
  EXPECT_EQ(freeplay->GetSelectedLevel(), "s2");
  log.Clear();
  Fire("FreeplayLevelDifficultySelected");  // no "Params": empty difficulty
  log.sent[0].params.Get("LevelMode", &mode);
  log.sent[0].params.Get("Difficulty", &difficulty);
  EXPECT_EQ(mode, "survival");
  EXPECT_EQ(difficulty, "");
}

TEST_F(FreeplayManagerTest, AnUnlockedCountBeyondTheListOpensEveryLevelAndNoMore) {
  data.unlockedCount["classic"] = 99;
  auto freeplay = Make();
  freeplay->Populate();
  // unlocked holds one entry per listed level, so a count of 99 over three levels still leaves
  // three entries.
  EXPECT_EQ(freeplay->GetCurrentList()->unlocked.size(), 3u);
}

TEST_F(FreeplayManagerTest, ADestroyedManagerNoLongerAnswersTheScreens) {
  auto freeplay = Make();
  freeplay->Populate();
  // After the reset no handler of the manager may answer: no thumbnails are sent and no dialog is
  // pushed.
  freeplay.reset();
  log.Clear();
  Fire("OnRightFreeplayArrowSelected");
  Fire("OnLeftFreeplayThumbnailSelected");
  EXPECT_TRUE(log.sent.empty());
  EXPECT_TRUE(data.dialogs.empty());
}

class PuzzleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Six puzzles, all named in unlock order, and only p0 has a picture; sphinx keeps its default
    // true.
    data.puzzles = Levels({"p0", "p1", "p2", "p3", "p4", "p5"});
    data.unlockedPuzzles = {"p0", "p1", "p2", "p3", "p4", "p5"};
    data.puzzleThumbnails = {{"p0", TeskPath("GameDataPath", "maps/vale/thumb_back_01")}};
    log.Listen();
  }
  std::unique_ptr<PuzzleLevelSelectUIManager> Make() {
    return std::make_unique<PuzzleLevelSelectUIManager>(std::make_unique<FakeSource>(data));
  }
  LevelData data;
  EventLog log;
};

TEST_F(PuzzleManagerTest, ThePageStartsAtTheFurthestPuzzleReachedWithThoseUpToItOpen) {
  struct Case {
    std::uint32_t reached;
    int position;
    std::vector<std::string> shown;
  };
  // With reached 5, the last position, the right thumbnail wraps to p0, which is open. Both 40 and
  // the uint32 maximum clamp to 5 rather than wrapping.
  const Case cases[] = {
      {0, 0, {"L:Name of p0:open", "R:Name of p1:locked"}},
      {3, 3, {"L:Name of p3:open", "R:Name of p4:locked"}},
      {5, 5, {"L:Name of p5:open", "R:Name of p0:open"}},
      // A statistic beyond the list (a shorter list than when it was reached).
      {40, 5, {"L:Name of p5:open", "R:Name of p0:open"}},
      {0xFFFFFFFFu, 5, {"L:Name of p5:open", "R:Name of p0:open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached);
    data.reached = c.reached;
    log.Clear();
    auto puzzle = Make();
    puzzle->Populate();
    EXPECT_EQ(puzzle->GetPagePosition(), c.position);
    EXPECT_EQ(log.Thumbnails(), c.shown);
  }
  data.reached = 3;
  auto puzzle = Make();
  puzzle->Populate();
  // With reached 3, unlock positions 0 to 3 open, while p4 and p5 stay shut.
  for (const char* name : {"p0", "p1", "p2", "p3"}) EXPECT_TRUE(puzzle->GetList().IsUnlocked(name)) << name;
  for (const char* name : {"p4", "p5"}) EXPECT_FALSE(puzzle->GetList().IsUnlocked(name)) << name;
}

TEST_F(PuzzleManagerTest, PicksFireTheSelectionAtOnceUnlessThePuzzleIsLocked) {
  // The page is at p1, with the locked p2 on the right, so only the left pick fires.
  data.reached = 1;
  auto puzzle = Make();
  puzzle->Populate();
  log.Clear();
  Fire("OnLeftPuzzleThumbnailSelected");
  Fire("OnRightPuzzleThumbnailSelected");  // p2: locked
  ASSERT_EQ(log.sent.size(), 1u);
  EXPECT_EQ(log.sent[0].event, "OnSelectedPuzzleCampaignLevel");
  EXPECT_EQ(log.sent[0].text, "p1");
  // One step back puts p0 on the left and p1 on the right, so the right pick now plays p1.
  Fire("OnLeftPuzzleArrowSelected");
  log.Clear();
  Fire("OnRightPuzzleThumbnailSelected");
  ASSERT_EQ(log.sent.size(), 1u);
  EXPECT_EQ(log.sent[0].text, "p1");
  EXPECT_TRUE(data.dialogs.empty()) << "puzzles ask no difficulty";
}

// A puzzle the player has solved stays open for replay, also where the
// adventure's progress would not open it (its region not all visited, a
// reached position behind it): it shows no lock, a pick plays it, and the
// hint speaks of the first puzzle still shut.
TEST_F(PuzzleManagerTest, ASolvedPuzzleStaysOpenForReplay) {
  // p2 lies beyond reached and is missing from the unlocked names, yet it is solved, so it opens.
  // p0 is solved and was open already.
  data.unlockedPuzzles = {"p0", "p1"};
  data.reached = 1;
  data.solvedPuzzles = {"p0", "p2"};
  auto puzzle = Make();
  puzzle->Populate();
  for (const char* name : {"p0", "p1", "p2"}) EXPECT_TRUE(puzzle->GetList().IsUnlocked(name)) << name;
  for (const char* name : {"p3", "p4", "p5"}) EXPECT_FALSE(puzzle->GetList().IsUnlocked(name)) << name;
  // The page sits at reached 1, where p1 and the solved p2 both show open.
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of p1:open", "R:Name of p2:open"}));
  log.Clear();
  Fire("OnRightPuzzleThumbnailSelected");
  ASSERT_EQ(log.sent.size(), 1u);
  EXPECT_EQ(log.sent[0].event, "OnSelectedPuzzleCampaignLevel");
  EXPECT_EQ(log.sent[0].text, "p2");
}

TEST_F(PuzzleManagerTest, WithoutTheSphinxEveryPuzzleIsLockedAndAnEmptyListIsQuiet) {
  // With no name in the unlocked list, every puzzle is locked; data.sphinx keeps its default true.
  data.unlockedPuzzles.clear();
  auto puzzle = Make();
  puzzle->Populate();
  EXPECT_EQ(log.Thumbnails(), (std::vector<std::string>{"L:Name of p0:locked", "R:Name of p1:locked"}));
  // sent[0] is p0's populate event, carrying its picture; sent[2] is p1's, which has none.
  EXPECT_NE(log.sent[0].texture, nullptr);
  EXPECT_EQ(log.sent[2].texture, nullptr);
  log.Clear();
  Fire("OnLeftPuzzleThumbnailSelected");
  EXPECT_TRUE(log.sent.empty());

  // The same manager is populated again with an empty list: reached 4 clamps to position 0, and
  // every handler returns before sending.
  data.puzzles.clear();
  data.reached = 4;
  puzzle->Populate();
  EXPECT_EQ(puzzle->GetPagePosition(), 0);
  for (const char* event : {"OnLeftPuzzleArrowSelected", "OnRightPuzzleArrowSelected",
                            "OnLeftPuzzleThumbnailSelected", "OnRightPuzzleThumbnailSelected"}) {
    Fire(event);
  }
  EXPECT_TRUE(log.sent.empty());
}

// The hint under the puzzles tells what opens the locked puzzle on show
// (the left one first), or with both open the first one still locked: the
// Sphinx, the cities its region still lacks, or the puzzle before it. It
// follows the arrows.
TEST_F(PuzzleManagerTest, TheHintTellsWhatOpensTheLockedPuzzleOnShow) {
  // Mounts an in-memory string file with the hint texts so that ExpandLocalizedText and
  // DescribePuzzleLock read known words. #PuzzleHintVisitRegion takes the display name, the region
  // and the cities still to visit.
  scenetests::MemoryFileSystem fs;
  fs.Mount("GameDataPath")
      ->Put("locale/strings/English.txt",
            "#PuzzleHint \"Solve the one before\"\n#PuzzleHintFindSphinx \"Find the Sphinx\"\n"
            "#PuzzleHintAllOpen \"All open\"\n#PuzzleHintVisitRegion \"%s: visit %s, still %s.\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  // p0 and p1 lie in the coast's region, p2 and p3 in the rivers', p4 and
  // p5 in the dunes'.
  data.puzzleRegions["p2"] = data.puzzleRegions["p3"] = {"Rivers", {"Babylon"}};
  data.puzzleRegions["p4"] = data.puzzleRegions["p5"] = {"Dunes", {"Merv"}};
  struct Case {
    const char* name;
    bool sphinx;
    std::vector<std::string> coastToVisit;
    std::vector<std::string> unlocked;
    std::uint32_t reached;
    std::string hint;
    std::string afterLeftArrow;  // the page one back
  } cases[] = {
      {"no Sphinx", false, {"Teyma"}, {}, 0, "Find the Sphinx", "Find the Sphinx"},
      {"no region visited", true, {"Teyma", "Zafar"}, {}, 0, "Name of p0: visit The Coast, still Teyma, Zafar.",
       "Name of p5: visit Dunes, still Merv."},
      {"the next one's region visited", true, {}, {"p0", "p1"}, 0, "Solve the one before",
       "Name of p5: visit Dunes, still Merv."},
      // The page opens on the furthest puzzle reached, shut: the hint speaks
      // of it, not of the first one shut.
      {"the reached one's region not visited", true, {}, {"p0", "p1"}, 4, "Name of p4: visit Dunes, still Merv.",
       "Name of p3: visit Rivers, still Babylon."},
      {"both on show open, another one shut", true, {}, {"p0", "p2", "p3", "p4", "p5"}, 5, "Solve the one before",
       "Solve the one before"},
      {"every one open", true, {}, {"p0", "p1", "p2", "p3", "p4", "p5"}, 5, "All open", "All open"},
  };
  std::vector<std::string> sent;
  // The scoped connection drops this handler at the end of the test; each hint is recorded as
  // UTF-8.
  boost::signals2::scoped_connection hint = EventSystem::Get().RegisterHandler(
      "PopulatePuzzleHintData", [&](const NamedParams& p) {
        LocalizedString text;
        p.Get("Text", &text);
        sent.push_back(UnicodeToUtf8(text));
      });
  // Example, "both on show open": reached 5 shows p5 and p0, both open, so the hint falls back to
  // the first locked entry, p1. Its coast has no city left to visit, which gives "Solve the one
  // before".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.sphinx = c.sphinx;
    // The coast's cities still to visit change per case and decide the p0 and p1 hints.
    data.puzzleRegions["p0"] = data.puzzleRegions["p1"] = {"The Coast", c.coastToVisit};
    data.unlockedPuzzles = c.unlocked;
    data.reached = c.reached;
    sent.clear();
    auto puzzle = Make();
    puzzle->Populate();
    // Example, "no region visited": reached 0 and no unlocked names put the locked p0 on the left,
    // so the hint names The Coast with Teyma, Zafar. One step back wraps to p5, which is locked,
    // giving Dunes and Merv.
    EXPECT_EQ(sent, std::vector<std::string>{c.hint});
    Fire("OnLeftPuzzleArrowSelected");
    // The left arrow resends the hint for the new page; the right arrow then brings back the first
    // page and its hint.
    EXPECT_EQ(sent, (std::vector<std::string>{c.hint, c.afterLeftArrow}));
    Fire("OnRightPuzzleArrowSelected");
    EXPECT_EQ(sent.back(), c.hint);
  }
  // Drops the string table loaded at the start of this test.
  DeleteLocalizedStringTable();
}

}  // namespace
}  // namespace tesk
