// The puzzle campaign: where the series starts, moving on and the report of
// each advance (recorded by the statistics), a shut puzzle that stops it and
// a solved one that stays open, the last puzzle completing the campaign,
// restarts, the way back to the main menu and an empty puzzle list. Levels
// load on real loader threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/QuietScene.h"
#include "game/campaigns/PuzzleCampaign.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk::scenetests {
namespace {

struct SessionLog {
  std::atomic<int> made{0}, alive{0};
  // Whether the last session was made to complete the campaign.
  std::atomic<bool> completes{false};
  // What the last session was told to show as "stage - level".
  std::atomic<int> stage{-2}, level{-2};
};

class FakeSession : public CampaignLevelSession {
 public:
  FakeSession(std::unique_ptr<Scene> scene, SessionLog& log) : m_scene(std::move(scene)), m_log(log) {
    ++m_log.made;
    ++m_log.alive;
  }
  ~FakeSession() override { --m_log.alive; }
  Scene* GetScene() override { return m_scene.get(); }
  void AdvanceToNextLevel() override {}
  void Update(double) override {}
  void Draw() override {}
  bool OnInput(const InputEvent&) override { return true; }
  void SetStageAndLevel(int stage, int level) override {
    m_log.stage = stage;
    m_log.level = level;
  }

 private:
  std::unique_ptr<Scene> m_scene;
  SessionLog& m_log;
};

// Builds its scenes without a playfield, and notes which level file each
// load read (on the loader thread; read after the load).
class TestPuzzle : public PuzzleCampaign {
 public:
  using PuzzleCampaign::PuzzleCampaign;
  std::string levelRead;
  std::string behaviourUsed;
  int difficultyUsed = -1;

 protected:
  LevelLoadRequest MakeLoadRequest() const override {
    LevelLoadRequest request = PuzzleCampaign::MakeLoadRequest();
    auto* self = const_cast<TestPuzzle*>(this);
    request.makeScene = [self](LevelData& level, GameCampaignBehavior& behaviour) -> std::unique_ptr<Scene> {
      self->levelRead = level.GetName();
      self->behaviourUsed = behaviour.GetName();
      self->difficultyUsed = behaviour.GetDifficulty().GetDifficulty();
      return std::make_unique<QuietScene>(&level, &behaviour, "Puzzle");
    };
    return request;
  }
};

// Every "Event" fired of the names given, with the unsigned "LevelNum" it
// carried (-1 without one).
struct Spy {
  explicit Spy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        std::uint32_t level = 0;
        const bool has = p.Get("LevelNum", &level) == NamedParams::kFound;
        seen.push_back(std::string(name) + (has ? " " + std::to_string(level) : ""));
      }));
    }
  }
  std::vector<std::string> seen;
  std::vector<boost::signals2::scoped_connection> connections;
};

void Fire(const char* name) { EventSystem::Get().FireEvent(name, nullptr); }

// As the game announces the campaign it starts playing.
void Announce(const PuzzleCampaign& campaign) {
  NamedParams announced;
  announced.Set("CampaignName", campaign.GetName());
  EventSystem::Get().FireEvent("NewCampaign", &announced);
}

class PuzzleCampaignTest : public DataTest {
 protected:
  PuzzleCampaignTest() {
    PutFromSourceData(GameDifficulty::kDataFileName);
    for (const char* name : {"P1", "P2", "P3"}) {
      Put(std::string("levels/Puzzle/") + name + ".lvl",
          std::string("MapPath \"maps/p") + name + "\"\nLevelDisplayName \"Puzzle " + name + "\"\n");
      Put(std::string("maps/p") + name + "/MapInfo.txt", std::string("MapName \"Ledge ") + name + "\"\n");
    }
    ListPuzzles("\"P1\" \"P2\" \"P3\"");
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int, int, bool, bool completes) {
      sessions.completes = completes;
      return std::unique_ptr<CampaignLevelSession>(new FakeSession(std::move(scene), sessions));
    };
    OpenInTheAdventure();
  }
  ~PuzzleCampaignTest() override {
    GetCampaignLevelSessionMaker() = nullptr;
    AdventureProgressLink::Remove();
  }

  // The adventure of a player who found the Sphinx and has visited the
  // cities in `visited`: P1 and P2 open with the vale, P3 with the road.
  void OpenInTheAdventure() {
    AdventureProgressLink::Install(
        {.isCityVisited = [this](const std::string& city) { return Visited(city); },
         .isArtifactGiven = [](const std::string& artifact) { return CompareNoCase(artifact, "Sphinx") == 0; }});
  }
  bool Visited(const std::string& city) const {
    for (const std::string& name : visited) {
      if (CompareNoCase(name, city) == 0) return true;
    }
    return false;
  }
  // A puzzle won, as the statistics record it: a win on its map, named as
  // its "MapInfo.txt" names it, in the puzzle mode.
  static void Solve(const char* puzzle) {
    NamedParams level;
    level.Set("Mode", std::string("Puzzle"));
    level.Set("MapName", std::string("Ledge ") + puzzle);
    EventSystem::Get().FireEvent("NewLevel", &level);
    EventSystem::Get().FireEvent("OnGameWon", nullptr);
  }

  void ListPuzzles(const std::string& names) {
    Put("levels/alllevels.campaign",
        "LinearCampaign Progression { LevelType Puzzle { Levels { " + names + " } } }");
    data = std::make_unique<CampaignDataManager>();
    data->ParseLinearCampaign(TeskPath("GameDataPath", "levels/alllevels.campaign"));
    data->AddRegion({.Name = "Vale", .Cities = {"Zemti"}, .Puzzles = {"P1", "P2"}});
    data->AddRegion({.Name = "Road", .DisplayName = "the Road", .Cities = {"Rey", "Merv"}, .Puzzles = {"P3"}});
  }
  static void RunUntilLoaded(PuzzleCampaign& campaign) {
    while (campaign.GetState() == LevelLoadingCampaign::kLoadingLevel) campaign.Update();
  }
  static std::string Played(const TestPuzzle& campaign) {
    const std::string& path = campaign.levelRead;
    return path.substr(path.find_last_of("/\\") + 1);
  }

  std::unique_ptr<CampaignDataManager> data;
  SessionLog sessions;
  std::vector<std::string> visited = {"Zemti", "Rey", "Merv"};
};

// The statistics of a player, running, and the adventure as the fixture has
// it (the statistics install their own answers when they start).
class PuzzleCampaignWithStatsTest : public PuzzleCampaignTest {
 protected:
  PuzzleCampaignWithStatsTest() {
    stats.ResetStats();
    stats.Startup();
    OpenInTheAdventure();
  }
  ~PuzzleCampaignWithStatsTest() override { stats.Shutdown(); }
  StatsManager stats;
};

TEST_F(PuzzleCampaignTest, StartsAtThePickedPuzzleOrTheFirst) {
  const struct {
    const char* picked;
    int index;
    const char* file;
  } cases[] = {{"P2", 1, "P2"}, {"p3", 2, "P3"}, {"", 0, "P1"}, {"Nowhere", 0, "P1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picked);
    TestPuzzle campaign(c.picked);
    EXPECT_EQ(campaign.GetLevelCount(), 3);
    campaign.Start();
    RunUntilLoaded(campaign);
    ASSERT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying) << campaign.GetFailureText();
    EXPECT_EQ(campaign.GetLevelIndex(), c.index);
    // The heads-up display shows the puzzle's place in the series.
    EXPECT_EQ(sessions.stage, 0);
    EXPECT_EQ(sessions.level, c.index);
    EXPECT_EQ(Played(campaign), c.file);
    EXPECT_EQ(campaign.behaviourUsed, "puzzle");
    EXPECT_EQ(campaign.difficultyUsed, 0);  // easy
    campaign.End();
  }
}

TEST_F(PuzzleCampaignTest, MovesOnReportingEachAdvanceAndFinishesAfterTheLast) {
  Spy spy{"LevelAdvanced", "QuitToMainMenu"};
  TestPuzzle campaign("P2");
  campaign.Start();
  RunUntilLoaded(campaign);
  Fire("NextLevel");  // not the puzzle campaign's event
  EXPECT_EQ(campaign.GetLevelIndex(), 1);
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);

  Fire("NextPuzzleLevel");
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"LevelAdvanced 2"}));
  Fire("NextPuzzleLevel");  // still loading: ignored
  RunUntilLoaded(campaign);
  EXPECT_EQ(campaign.GetLevelIndex(), 2);
  EXPECT_EQ(sessions.level, 2);
  EXPECT_EQ(Played(campaign), "P3");
  EXPECT_EQ(sessions.alive, 1);  // the previous puzzle went when its play ended

  Fire("NextPuzzleLevel");  // past the last one
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_TRUE(campaign.GetFailureText().empty());
  EXPECT_EQ(spy.seen.size(), 1u);  // no report for finishing
  EXPECT_EQ(sessions.alive, 0);
}

TEST_F(PuzzleCampaignTest, TheStatisticsRecordTheFurthestPuzzleReached) {
  StatsManager stats;
  StatsManagerTestPeer peer(stats);
  stats.ResetStats();
  peer.Subscribe();
  TestPuzzle campaign("P1");
  Announce(campaign);
  campaign.Start();
  RunUntilLoaded(campaign);
  Fire("NextPuzzleLevel");
  RunUntilLoaded(campaign);
  Fire("NextPuzzleLevel");
  RunUntilLoaded(campaign);
  EXPECT_EQ(stats.GetPuzzleCampaignStat(kPuzzleHighestLevel), 2u);
  campaign.End();
}

// "Next" opens no shut puzzle: with the road's cities not all visited, the
// third puzzle stays shut; the campaign ends there, telling the player what
// opens it. The puzzle is reached all the same (the one before it is
// solved): the road's cities will open it.
TEST_F(PuzzleCampaignWithStatsTest, NextStopsAtAShutPuzzleSayingWhatOpensIt) {
  Put("locale/strings/English.txt", "#PuzzleHintVisitRegion \"%s opens with %s; still to visit: %s.\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  visited = {"Zemti", "Rey"};
  Spy spy{"LevelAdvanced"};
  TestPuzzle campaign("P2");
  Announce(campaign);
  campaign.Start();
  RunUntilLoaded(campaign);
  Fire("NextPuzzleLevel");
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(campaign.GetFailureText(), "Puzzle P3 opens with the Road; still to visit: Merv.");
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"LevelAdvanced 2"}));
  EXPECT_EQ(stats.GetPuzzleCampaignStat(kPuzzleHighestLevel), 2u);
  EXPECT_EQ(sessions.made, 1);
  EXPECT_EQ(sessions.alive, 0);
  DeleteLocalizedStringTable();
}

// A puzzle once solved stays open for replay, also where the adventure
// would not open it any more.
TEST_F(PuzzleCampaignWithStatsTest, NextPlaysASolvedPuzzleWhoseRegionIsNotVisited) {
  visited = {"Zemti"};
  Solve("P3");
  TestPuzzle campaign("P2");
  campaign.Start();
  RunUntilLoaded(campaign);
  Fire("NextPuzzleLevel");
  RunUntilLoaded(campaign);
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying) << campaign.GetFailureText();
  EXPECT_EQ(Played(campaign), "P3");
}

// The puzzle that is the last one unsolved completes the campaign, in
// whatever order the others were solved: its session is made to report it
// when the puzzle is won. A puzzle solved before never does (a replay from
// the list, or the same puzzle again after its win), so a player completes
// the campaign once.
TEST_F(PuzzleCampaignWithStatsTest, TheLastUnsolvedPuzzleCompletesTheCampaignOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> solved;
    const char* played;
    bool completes;
  } const cases[] = {
      {"the others solved", {"P1", "P2"}, "P3", true},
      {"the second not solved", {"P1"}, "P3", false},
      {"the last unsolved stands in the middle", {"P1", "P3"}, "P2", true},
      {"the first solved last", {"P2", "P3"}, "P1", true},
      {"every puzzle solved: the last played again", {"P1", "P2", "P3"}, "P3", false},
      {"every puzzle solved: the first played again", {"P1", "P2", "P3"}, "P1", false},
      {"a solved one played again while another is not", {"P1", "P3"}, "P3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stats.ResetStats();
    for (const char* puzzle : c.solved) Solve(puzzle);
    TestPuzzle campaign(c.played);
    Announce(campaign);
    campaign.Start();
    RunUntilLoaded(campaign);
    ASSERT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);
    EXPECT_EQ(sessions.completes, c.completes);
    if (c.completes) {
      // Won, then tried again from its tally: the retry completes nothing.
      Solve(c.played);
      Fire("RestartLevel");
      RunUntilLoaded(campaign);
      ASSERT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);
      EXPECT_FALSE(sessions.completes) << "the retry after the win";
    }
    campaign.End();
  }
}

TEST_F(PuzzleCampaignTest, RestartReloadsTheSamePuzzleOnlyWhilePlaying) {
  TestPuzzle campaign("P2");
  Fire("RestartLevel");  // before the start: nothing loads
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kIdle);
  campaign.Start();
  Fire("RestartLevel");  // while loading: ignored
  RunUntilLoaded(campaign);
  EXPECT_EQ(sessions.made, 1);
  campaign.levelRead.clear();
  Fire("RestartLevel");
  RunUntilLoaded(campaign);
  EXPECT_EQ(sessions.made, 2);
  EXPECT_EQ(sessions.alive, 1);
  EXPECT_EQ(Played(campaign), "P2");
  EXPECT_EQ(campaign.GetLevelIndex(), 1);
}

TEST_F(PuzzleCampaignTest, EndPuzzleModeLeavesThroughTheMainMenuWay) {
  Spy spy{"QuitToMainMenu", "LevelAdvanced"};
  TestPuzzle campaign("P1");
  campaign.Start();
  RunUntilLoaded(campaign);
  Fire("EndPuzzleMode");
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"QuitToMainMenu"}));
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kIdle);
  EXPECT_FALSE(campaign.IsFinished());
  EXPECT_EQ(sessions.alive, 0);
}

TEST_F(PuzzleCampaignTest, NoPuzzlesFinishAtOnceWithAFailureText) {
  ListPuzzles("");
  TestPuzzle campaign("P1");
  EXPECT_EQ(campaign.GetLevelCount(), 0);
  campaign.Start();
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(campaign.GetFailureText(), PuzzleCampaign::kNoPuzzlesText);
  EXPECT_EQ(sessions.made, 0);
}

TEST_F(PuzzleCampaignTest, AListedPuzzleWhoseFileIsGoneFinishesWithTheLoadFailure) {
  TestPuzzle campaign("P3");
  tree->Remove("levels/Puzzle/P3.lvl");
  campaign.Start();
  RunUntilLoaded(campaign);
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(campaign.GetFailureText(), LevelLoadingCampaign::kLevelLoadFailedText);
}

}  // namespace
}  // namespace tesk::scenetests
