// The treasure hunter's scene on a track of real trains, seeded, on a
// manual clock: the timer, the spawning rules, the starting sections, the
// treasures a cleared train drops, trains leaving, and the win.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneTreasureHunter.h"
#include "game/scenes/StatsLink.h"
#include "game/scenes/TreasureHunterLevelData.h"
#include "testing/LogCapture.h"

namespace tesk::scenetests {
namespace {

// Four separate lines of 1000 units, each a way in and a way out, 100
// units a second.
const char* const kFourLines =
    "Verts { Vert 0 100 0  Vert 1000 100 0  Vert 0 200 0  Vert 1000 200 0\n"
    "        Vert 0 300 0  Vert 1000 300 0  Vert 0 400 0  Vert 1000 400 0 }\n"
    "Sections { \"S1\" { 0 1 }  \"S2\" { 2 3 }  \"S3\" { 4 5 }  \"S4\" { 6 7 } }\n";
const char* const kFourLinesData =
    "StartSpeed S1 100\nEndSpeed S1 100\nStartSpeed S2 100\nEndSpeed S2 100\n"
    "StartSpeed S3 100\nEndSpeed S3 100\nStartSpeed S4 100\nEndSpeed S4 100\n";

// A level of `seconds`; two trains wanted, four at most; 1 s between the
// first trains, then 3 to 6 s.
std::string LevelText(float seconds, const std::string& more = "") {
  return "LevelLengthSeconds " + std::to_string(seconds) +
         "\nMinSpeedScale 1.5\nMaxSpeedScale 1.5\nMinDesiredTrains 2\nMaxAllowedTrains 4\n"
         "ShortestSpawnInterval 3\nLongestSpawnInterval 6\nBuildUpSpawnInterval 1\n"
         "AllowableGamePieceFlavors { Easy { red blue } }\nAllowableTreasureFlavors { Ruby }\n" +
         more;
}

class SceneTreasureHunterTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  SceneTreasureHunterTest() {
    SeedRandom(37);
    std::string data = kFourLinesData;
    lines = tracktest::MakeTrack(kFourLines, &data);
    behaviour.SetDifficulty("Easy");
    GetSceneLinks().spawnRandomTreasure = [this](const Vector2& position, const std::vector<std::string>& flavors,
                                                 Players player) -> std::unique_ptr<GameObjectCollideable> {
      treasures.push_back({position, flavors, player});
      return nullptr;
    };
  }
  ~SceneTreasureHunterTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    StatsLink::Remove();
  }

  void Make(const std::string& text, Track* track) {
    files.Add("levels/TreasureHunter/t.lvl", text);
    level = std::make_unique<TreasureHunterLevelData>(TeskPath("GameDataPath", "levels/TreasureHunter/t.lvl"));
    ASSERT_FALSE(level->GetName().empty());
    scene = std::make_unique<SceneTreasureHunter>(level.get(), &behaviour);
    scene->SetTrack(track);
  }
  void Start(const std::string& text) {
    Make(text, lines.get());
    scene->StartPlaying();
  }
  void Frame(double step = 0.1) {
    scene->Tick(now, now + step);
    now += step;
  }
  // Frames until `done` holds (at most `limit` seconds); false when it never did.
  template <class Condition>
  bool FramesUntil(Condition done, double limit, double step = 0.1) {
    for (double waited = 0.0; waited < limit; waited += step) {
      if (done()) return true;
      Frame(step);
    }
    return done();
  }
  void SetStreak(int streak) {
    StatsLink::Answers answers;
    answers.matchStreak = [streak] { return streak; };
    StatsLink::Install(answers);
  }
  // Destroys every ball of the first train; the next frame clears it.
  void ClearFirstTrain() {
    Train* real = GetTrainOf(*scene->GetTrains().front());
    ASSERT_NE(real, nullptr);
    real->DestroyBallsNearPoint(real->GetLeadPiece()->GetPosition(), 5000.0f);
  }

  struct Dropped {
    Vector2 position;
    std::vector<std::string> flavors;
    Players player;
  };
  std::unique_ptr<Track> lines;
  GameCampaignBehavior behaviour{"Freeplay"};
  std::unique_ptr<TreasureHunterLevelData> level;
  std::unique_ptr<SceneTreasureHunter> scene;
  std::vector<Dropped> treasures;
  double now = 0.0;
  testing::LogCapture log;
};

// The timer's text with the decimal point the strings file would give.
std::string Shown(const UnicodeString& text) {
  std::string shown = UnicodeToUtf8(text);
  const std::string delimiter = "#DecimalDelimiter";
  if (const auto at = shown.find(delimiter); at != std::string::npos) shown.replace(at, delimiter.size(), ".");
  return shown;
}

TEST_F(SceneTreasureHunterTest, TheTimerCountsDownInTenthsAndStaysAtZero) {
  tracktest::EventRecorder timer({"UIDisplayTreasureHunterTimer"});
  Make(LevelText(120), lines.get());
  Frame();  // not started: the whole time
  EXPECT_EQ(Shown(scene->GetTimerText()), "120.0");
  scene->StartPlaying();
  const struct {
    double played;
    const char* shown;
  } steps[] = {{0.1, "119.9"}, {1.0, "119.0"}, {60.55, "59.5"}, {119.96, "0.0"}, {150.0, "0.0"}};
  for (const auto& step : steps) {
    while (scene->GetSecondsPlayed() < step.played - 1e-9) Frame(std::min(0.1, step.played - scene->GetSecondsPlayed()));
    EXPECT_EQ(Shown(scene->GetTimerText()), step.shown) << step.played;
    LocalizedString text;
    ASSERT_EQ(timer.Params().back().Get("Text", &text), NamedParams::kFound);
    EXPECT_EQ(Shown(text), step.shown) << "the display's text";
  }
}

TEST_F(SceneTreasureHunterTest, TrainsBuildUpQuicklyThenComeAtRandomIntervals) {
  Start(LevelText(120));
  EXPECT_EQ(scene->GetFlowState(), SceneTreasureHunter::kPlaying);
  EXPECT_TRUE(scene->GetTrains().empty());
  Frame();
  ASSERT_EQ(scene->GetTrains().size(), 1u) << "the first train on the first frame with time passed";
  EXPECT_EQ(scene->GetNextSpawnInterval(), 1.0) << "below the two wanted: the build-up interval";
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(scene->GetTrains().size(), 1u) << "the wait is strictly longer than the interval";
  Frame();
  ASSERT_EQ(scene->GetTrains().size(), 2u);
  EXPECT_GE(scene->GetNextSpawnInterval(), 3.0);
  EXPECT_LE(scene->GetNextSpawnInterval(), 6.0);
  // Each train at its own speed: here the level's only one.
  for (const auto& train : scene->GetTrains()) EXPECT_EQ(GetTrainOf(*train)->GetSpeedMultiplier(), 1.5f);
  // A train: a hovering pusher and two balls of one colour of the level's.
  Train* first = GetTrainOf(*scene->GetTrains().front());
  ASSERT_EQ(first->GetNumPieces(), 3);
  EXPECT_EQ(first->At(1)->GetFlavor(), first->At(2)->GetFlavor());
  EXPECT_TRUE(first->At(1)->GetFlavor().GetName() == "red" || first->At(1)->GetFlavor().GetName() == "blue");
}

TEST_F(SceneTreasureHunterTest, NoTrainEntersWhileTheMostAllowedAreOnTheTrack) {
  Start(LevelText(120, "MaxAllowedTrains 2\nShortestSpawnInterval 0.5\nLongestSpawnInterval 0.5\n"));
  ASSERT_TRUE(FramesUntil([&] { return scene->GetTrains().size() == 2u; }, 5.0));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(scene->GetTrains().size(), 2u);
  EXPECT_GT(scene->GetSecondsSinceLastSpawn(), 2.9);
  ClearFirstTrain();
  Frame();
  Frame();
  EXPECT_EQ(scene->GetTrains().size(), 2u) << "a place came free: the next train came at once";
}

TEST_F(SceneTreasureHunterTest, EveryStartingSectionIsUsedOnceBeforeAnyAgain) {
  tracktest::EventRecorder entered({"OnTrainEnter"});
  // Two seconds apart, so that trains on one line stay apart.
  Start(LevelText(120, "MaxAllowedTrains 8\nMinDesiredTrains 8\nBuildUpSpawnInterval 2\n"));
  ASSERT_TRUE(FramesUntil([&] { return entered.Seen().size() == 8u; }, 20.0));
  std::vector<std::string> sections;
  for (const std::string& seen : entered.Seen()) sections.push_back(seen.substr(seen.find(' ') + 1));
  const std::set<std::string> first(sections.begin(), sections.begin() + 4);
  const std::set<std::string> second(sections.begin() + 4, sections.end());
  EXPECT_EQ(first, (std::set<std::string>{"S1", "S2", "S3", "S4"}));
  EXPECT_EQ(second, (std::set<std::string>{"S1", "S2", "S3", "S4"}));
}

TEST_F(SceneTreasureHunterTest, AClearedTrainDropsTreasuresByTheMatchStreak) {
  const struct {
    int streak;
    std::size_t treasures;
  } cases[] = {{3, 3}, {25, 10}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.streak);
    treasures.clear();
    now = 0.0;
    Start(LevelText(120));
    Frame();
    ASSERT_EQ(scene->GetTrains().size(), 1u);
    SetStreak(c.streak);
    ClearFirstTrain();
    Frame();
    EXPECT_EQ(treasures.size(), c.treasures);
    for (const Dropped& dropped : treasures) {
      EXPECT_EQ(dropped.flavors, std::vector<std::string>{"Ruby"});
      EXPECT_EQ(dropped.player, PLAYER_1);
    }
  }
}

TEST_F(SceneTreasureHunterTest, ClearingATrainAtOrBelowTheWantedNumberBringsTheNextAtOnce) {
  tracktest::EventRecorder entered({"OnTrainEnter"});
  Start(LevelText(120, "ShortestSpawnInterval 50\nLongestSpawnInterval 50\n"));
  ASSERT_TRUE(FramesUntil([&] { return scene->GetTrains().size() == 2u; }, 5.0));
  EXPECT_EQ(scene->GetNextSpawnInterval(), 50.0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(entered.Seen().size(), 2u);
  ClearFirstTrain();
  Frame();
  EXPECT_EQ(entered.Seen().size(), 3u) << "the next train in the frame the other was cleared";
  EXPECT_EQ(scene->GetTrains().size(), 2u);
}

// After the time: no new train; the last one rolls off the end, leaves
// without treasures, and the level is won once the scene has settled:
// first the fanfare, at the next settled frame the win and its sound.
TEST_F(SceneTreasureHunterTest, AfterTheTimeTheLastTrainLeavesAndTheLevelIsWon) {
  tracktest::EventRecorder events({"GameWonBeginFanfare", "OnGameWon", "OnGameLostBegin", "OnGameLostEnd"});
  tracktest::EventRecorder sounds({"PlaySound"});
  SetStreak(5);
  Start(LevelText(2, "MinDesiredTrains 1\n"));
  Frame();
  ASSERT_EQ(scene->GetTrains().size(), 1u);
  ASSERT_TRUE(FramesUntil([&] { return scene->GetSecondsPlayed() > 2.0; }, 5.0));
  EXPECT_FALSE(scene->GetTrainsRemaining());
  const std::size_t trains = scene->GetTrains().size();
  ASSERT_GE(trains, 1u);
  ASSERT_TRUE(FramesUntil([&] { return scene->GetTrains().empty(); }, 60.0)) << "the trains roll off the end";
  EXPECT_TRUE(treasures.empty()) << "a train that left was not cleared";
  ASSERT_TRUE(FramesUntil([&] { return scene->GetFlowState() == SceneTreasureHunter::kDone; }, 5.0));
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"GameWonBeginFanfare", "OnGameWon"}));
  bool fanfare = false;
  for (const NamedParams& params : sounds.Params()) {
    std::string name;
    params.Get("Name", &name);
    fanfare = fanfare || name == "NEF_LEVELCOMPLETE";
  }
  EXPECT_TRUE(fanfare);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(events.Seen().size(), 2u) << "won once";
}

// While the time lasts, a train that reaches the end leaves too, and
// nothing else happens: the level cannot be lost.
TEST_F(SceneTreasureHunterTest, ATrainReachingTheEndInPlayOnlyLeaves) {
  tracktest::EventRecorder events({"GameWonBeginFanfare", "OnGameWon", "OnGameLostBegin", "OnGameLostEnd"});
  SetStreak(5);
  Start(LevelText(600, "MaxAllowedTrains 1\n"));
  Frame();
  ASSERT_EQ(scene->GetTrains().size(), 1u);
  SceneTrain* first = scene->GetTrains().front().get();
  ASSERT_TRUE(FramesUntil([&] { return scene->GetTrains().empty() || scene->GetTrains().front().get() != first; }, 60.0));
  EXPECT_TRUE(treasures.empty());
  EXPECT_TRUE(events.Seen().empty());
  EXPECT_EQ(scene->GetFlowState(), SceneTreasureHunter::kPlaying);
}

// A track without a way in, or a difficulty without colours: reported
// once, no train enters (none ever counts as cleared), and the level is
// still won when the time is over.
TEST_F(SceneTreasureHunterTest, WithoutAWayInOrWithoutColoursNothingEntersAndTheLevelEnds) {
  const char* const loop = "Verts { Vert 0 0 0  Vert 100 0 0  Vert 100 100 0 }\n"
                           "Sections { \"A\" { 0 1 2 }  \"B\" { 2 0 } }\n";
  std::string data = "StartSpeed A 100\n";
  std::unique_ptr<Track> closed = tracktest::MakeTrack(loop, &data);
  ASSERT_NE(closed, nullptr);
  ASSERT_TRUE(closed->GetStartingSectionOrder().empty());
  const struct {
    const char* what;
    Track* track;
    const char* difficulty;
    const char* error;
  } cases[] = {
      {"no way in", closed.get(), "Easy", "has no starting section"},
      {"no colours", lines.get(), "Hard", "Difficulty data for difficulty Hard not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tracktest::EventRecorder won({"OnGameWon"});
    behaviour.SetDifficulty(c.difficulty);
    now = 0.0;
    SetStreak(5);
    log.Mark();
    Make(LevelText(3), c.track);
    scene->StartPlaying();
    ASSERT_TRUE(FramesUntil([&] { return scene->GetFlowState() == SceneTreasureHunter::kDone; }, 10.0));
    EXPECT_TRUE(scene->GetTrains().empty());
    EXPECT_TRUE(treasures.empty());
    EXPECT_EQ(won.Seen().size(), 1u);
    int reports = 0;
    for (const std::string& line : log.Errors()) reports += line.find(c.error) != std::string::npos;
    EXPECT_EQ(reports, 1) << log.All();
  }
}

}  // namespace
}  // namespace tesk::scenetests
