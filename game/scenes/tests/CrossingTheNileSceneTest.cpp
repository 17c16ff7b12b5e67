// The crossing-the-Nile scene on a small track of its own with the
// playfield's real trains, frame by frame on a manual clock: the river
// lines' spawning and spacing, the intro's ten-times speed winding down,
// the win train cleared (won) or run to its end (lost), the matches' chain
// lamps, powerups and treasures, and the active time that shots credit.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackVertex.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneCrossingTheNile.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "testing/LogCapture.h"

namespace tesk::scenetests {
namespace {

// Two river lines of 800 units (y 100 and 500) and the raft's stretch of
// two sections (600 and 400 units) between them.
const char* const kRiverTrack =
    "Verts { Vert 0 100 0  Vert 800 100 0  Vert 0 500 0  Vert 800 500 0"
    "  Vert 0 300 0  Vert 600 300 0  Vert 1000 300 0 }\n"
    "Sections { \"River01\" { 0 1 }  \"River02\" { 2 3 }  \"Raft\" { 4 5 }  \"RaftEnd\" { 5 6 } }\n";

// River01 sends trains at speed 100 with four balls and a spacing of 150. River02 may never send
// one. The win train runs on Raft at speed 20 with five balls.
const char* const kLevel = R"(
MapPath m
AvailableGamePieceFlavors { red blue green }
AllowablePowerups { Fireball }
AllowableTreasureFlavors { Ring }
WinTrain { TrackSection Raft Speed 20 Flavors { red red blue blue green } }
TrainTrack { TrackSection River01 Speed 100 NumSpheresToSpawnWith 4 ColorSpawnStreak 0.5 LengthWhenNextTrainSpawns 150 }
TrainTrack { TrackSection River02 Speed 30 NumSpheresToSpawnWith 4 Spawnable false }
)";

// One frame is a sixtieth of a second, so 60 frames make one second of scene time.
constexpr double kStep = 1.0 / 60.0;

class NileSceneTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  NileSceneTest() {
    std::string data;
    // This builds the four-section track from text; `data` takes the text form the helper gives
    // back, which is not used further.
    river = tracktest::MakeTrack(kRiverTrack, &data);
    // The hooks are replaced so that a treasure or powerup is only recorded, never made. Returning
    // nullptr means no object enters the scene.
    GetSceneLinks().spawnRandomTreasure = [this](const Vector2& at, const std::vector<std::string>& flavors,
                                                  Players) -> std::unique_ptr<GameObjectCollideable> {
      treasures.push_back(at);
      treasureFlavors = flavors;
      return nullptr;
    };
    GetSceneTrainLinks().spawnPowerupForFlavor = [this](Scene&, const GamePieceFlavor&, const Vector2&, bool,
                                                        const std::vector<std::string>* allowed,
                                                        Players) -> std::unique_ptr<GameObjectCollideable> {
      ++powerups;
      // A null allowed list is recorded as "<any>", which keeps "no restriction" apart from an
      // empty list.
      allowedPowerups = allowed ? *allowed : std::vector<std::string>{"<any>"};
      return nullptr;
    };
  }
  // The links are shared, and the hooks capture `this`. They are put back to defaults so that no
  // later test calls into a destroyed fixture, and the scene is dropped first, while the hooks
  // still point at a live fixture.
  ~NileSceneTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
  }

  // The level from `text`, its scene loaded on the river track.
  void Make(const std::string& text = kLevel) {
    files.Add("levels/CrossingTheNile/t.lvl", text);
    level = std::make_unique<CrossingTheNileLevelData>(TeskPath("GameDataPath", "levels/CrossingTheNile/t.lvl"));
    scene = std::make_unique<SceneCrossingTheNile>(level.get(), nullptr);
    // The track must be set before Load, because Load writes the line and win train speeds onto
    // the track's sections.
    scene->SetTrack(river.get());
    scene->Load(*level);
  }
  // Each tick covers exactly one step, from `now` to `now + kStep`, and the clock then moves on.
  void Frame() {
    scene->Tick(now, now + kStep);
    now += kStep;
  }
  // Frames until `done` (at most `limit`); whether it came.
  template <class Done>
  bool RunUntil(Done done, int limit = 6000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The win train is skipped, as is any train without a lead piece; a train counts for the section
  // its lead piece is on.
  int TrainsOn(const char* section) const {
    int count = 0;
    for (const auto& entry : scene->GetTrains()) {
      const Train* train = GetTrainOf(*entry);
      if (entry.get() == scene->GetWinTrain() || !train || !train->GetLeadPiece()) continue;
      const TrackSection* on = train->GetLeadPiece()->GetTrackPosition().GetSection();
      if (on && on->m_name == section) ++count;
    }
    return count;
  }
  // Every ball of the win train goes, its pusher stays.
  void ClearWinTrain() { Win()->DestroyBallsInRect(Vector2(-1e4f, -1e4f), Vector2(1e4f, 1e4f)); }
  Train* Win() const { return scene->GetWinTrain() ? GetTrainOf(*scene->GetWinTrain()) : nullptr; }
  // Each match is fired as a red match with no chain reactions at a fixed point. A null train
  // means it hit no train, so it cannot clear the win train.
  void Match(Players player, int pieces, Train* train) {
    NamedParams params;
    params.Set("NumPieces", pieces);
    params.Set("NumChainReactions", 0);
    params.Set("Flavor", GamePieceFlavor::FromName("red", PLAYER_1));
    params.Set("Position", Vector2(300, 300));
    params.Set("Player", player);
    params.Set("Train", train);
    EventSystem::Get().FireEvent("OnChainReactionMatch", &params);
  }

  std::unique_ptr<Track> river;
  std::unique_ptr<CrossingTheNileLevelData> level;
  std::unique_ptr<SceneCrossingTheNile> scene;
  double now = 0.0;
  std::vector<Vector2> treasures;
  std::vector<std::string> treasureFlavors;
  int powerups = 0;
  std::vector<std::string> allowedPowerups;
};

TEST_F(NileSceneTest, LoadingSetsTheSpeedsAndStandsTheWinTrainOnItsStretch) {
  Make();
  // Every line's section, also the one that never sends a train, and the
  // whole raft stretch.
  const struct {
    const char* section;
    float speed;
  } speeds[] = {{"River01", 100.0f}, {"River02", 30.0f}, {"Raft", 20.0f}, {"RaftEnd", 20.0f}};
  for (const auto& s : speeds) {
    SCOPED_TRACE(s.section);
    const TrackSection* section = river->FindSectionByName(s.section);
    ASSERT_NE(section, nullptr);
    // The speed is checked at both end vertices, so it must be set across the whole section.
    EXPECT_EQ(section->m_vertices.front()->speed, s.speed);
    EXPECT_EQ(section->m_vertices.back()->speed, s.speed);
  }
  ASSERT_NE(Win(), nullptr);
  // Five balls from the level, plus the piece that pushes them.
  EXPECT_EQ(Win()->GetNumPieces(), 6) << "its pusher and five balls";
  EXPECT_EQ(Win()->GetLeadPiece()->GetTrackPosition().GetSection()->m_name, "Raft");
  EXPECT_EQ(scene->GetTrains().size(), 1u) << "no river train before the game starts";
  // Nothing moves while the level's intro screens show.
  const float before = Win()->GetLeadPiece()->GetTrackPosition().GetDistanceFromStart();
  // One second of frames before StartPlaying: the win train must not move, and the state stays
  // kIdle.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(Win()->GetLeadPiece()->GetTrackPosition().GetDistanceFromStart(), before);
  EXPECT_EQ(scene->GetState(), SceneCrossingTheNile::kIdle);
}

TEST_F(NileSceneTest, ALineSendsATrainAtOnceAndTheNextWhenTheFirstHasMovedItsSpacing) {
  Make();
  scene->StartPlaying();
  EXPECT_EQ(scene->GetState(), SceneCrossingTheNile::kIntro);
  // The intro starts the river at ten times its normal speed.
  EXPECT_FLOAT_EQ(river->GetSpeedModifier(), 10.0f);
  Frame();
  EXPECT_EQ(TrainsOn("River01"), 1) << "the first intro frame";
  EXPECT_EQ(TrainsOn("River02"), 0) << "a line that may not spawn";
  // Until the second comes, the nearest train's tail is short of the spacing.
  float lastBefore = 0.0f;
  // `lastBefore` keeps the lead distance from the last frame before the second train appears. It
  // must therefore lie under the spacing of 150, but within one frame's travel of it.
  ASSERT_TRUE(RunUntil([&] {
    if (TrainsOn("River01") >= 2) return true;
    lastBefore = scene->GetLineLeadDistance(level->lines[0]);
    return false;
  }));
  EXPECT_LT(lastBefore, 150.0f);
  EXPECT_GT(lastBefore, 100.0f) << "sent as soon as it had moved the spacing";
  EXPECT_EQ(TrainsOn("River02"), 0);
}

TEST_F(NileSceneTest, TheIntroWindsDownFromTenToOneAboutASecondAfterARiverTrainReachedTheEnd) {
  Make();
  scene->StartPlaying();
  double reachedAt = -1.0;
  float lastModifier = 10.0f;
  bool fell = true;
  // Three things are tracked until play begins: the first frame on which any river train reaches
  // its track end, and whether the modifier ever rose from one frame to the next.
  ASSERT_TRUE(RunUntil([&] {
    if (reachedAt < 0.0) {
      for (const auto& entry : scene->GetTrains()) {
        if (entry.get() != scene->GetWinTrain() && entry->HasReachedTrackEnd()) reachedAt = now;
      }
    }
    fell = fell && river->GetSpeedModifier() <= lastModifier;
    lastModifier = river->GetSpeedModifier();
    return scene->GetState() == SceneCrossingTheNile::kPlaying;
  }));
  ASSERT_GE(reachedAt, 0.0);
  EXPECT_TRUE(fell);
  EXPECT_FLOAT_EQ(river->GetSpeedModifier(), 1.0f);
  // The slow-down ends about one second after that frame, with three frames of slack.
  EXPECT_NEAR(now - reachedAt, 1.0, 3 * kStep);
}

TEST_F(NileSceneTest, WithoutALineThatCanSendATrainTheIntroEndsAtOnce) {
  const std::string head = "MapPath m AvailableGamePieceFlavors { red } WinTrain { TrackSection Raft Speed 20 Flavors { red } }\n";
  // The three cases are: no lines at all, a line that may not spawn, and a line on a section the
  // track lacks. In none of them can a train come, and the intro must still end within 70 frames.
  for (const std::string& lines :
       {std::string(), std::string("TrainTrack { TrackSection River01 Spawnable false }"),
        std::string("TrainTrack { TrackSection Lake NumSpheresToSpawnWith 3 }")}) {
    SCOPED_TRACE(lines);
    testing::LogCapture log;
    Make(head + lines);
    scene->StartPlaying();
    ASSERT_TRUE(RunUntil([&] { return scene->GetState() == SceneCrossingTheNile::kPlaying; }, 70));
    EXPECT_FLOAT_EQ(river->GetSpeedModifier(), 1.0f);
    if (lines.find("Lake") != std::string::npos) {
      // Reported again at every spawn attempt.
      int reports = 0;
      // Only exact matches of the error line are counted; more than one shows the failed lookup is
      // retried.
      for (const std::string& line : log.Errors()) reports += line == "Error finding track section Lake when spawning trains.";
      EXPECT_GT(reports, 1) << log.All();
    }
  }
}

TEST_F(NileSceneTest, AWinTrainSectionMissingFromTheTrackRefusesTheLevel) {
  files.Add("levels/CrossingTheNile/t.lvl", "MapPath m WinTrain { TrackSection Ferry Flavors { red } }");
  level = std::make_unique<CrossingTheNileLevelData>(TeskPath("GameDataPath", "levels/CrossingTheNile/t.lvl"));
  scene = std::make_unique<SceneCrossingTheNile>(level.get(), nullptr);
  scene->SetTrack(river.get());
  // Load throws a TeskException that names both the missing section and the file.
  try {
    scene->Load(*level);
    FAIL() << "loaded";
  } catch (const TeskException& error) {
    EXPECT_NE(error.GetMessage().find("'Ferry' of levels/CrossingTheNile/t.lvl"), std::string::npos)
        << error.GetMessage();
  }
}

TEST_F(NileSceneTest, ClearingTheWinTrainWinsWithEightTreasuresAndTheWonEventsInOrder) {
  Make();
  EventRecorder events({"OnGameWonBegin", "CrossingTheNileLevelBeaten", "GameWonBeginFanfare", "OnGameWon",
                        "OnGameLostBegin", "PlaySound"});
  scene->StartPlaying();
  ASSERT_TRUE(RunUntil([&] { return scene->GetState() == SceneCrossingTheNile::kPlaying; }));
  SceneTrain* win = scene->GetWinTrain();
  // Only the pusher is left. The win is noticed on the next frame, so the lead's position is taken
  // now, before that frame.
  ClearWinTrain();
  ASSERT_EQ(win->GetNumPieces(), 1);
  const Vector2 lead = Win()->GetLeadPiece()->GetPosition();
  Frame();
  // Eight treasures, every one offered the level's only allowed flavour.
  EXPECT_EQ(treasures.size(), 8u);
  EXPECT_EQ(treasureFlavors, std::vector<std::string>{"Ring"});
  EXPECT_LT((treasures.front() - lead).Length(), 5.0f) << "where the win train's lead (its pusher) was";
  EXPECT_EQ(scene->GetWinTrain(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return scene->GetState() == SceneCrossingTheNile::kWon; }));
  EXPECT_TRUE(scene->GetTrains().empty());
  EXPECT_FLOAT_EQ(river->GetSpeedModifier(), 0.0f);
  const std::vector<std::string> order = {"OnGameWonBegin", "CrossingTheNileLevelBeaten", "GameWonBeginFanfare",
                                          "PlaySound NEF_AMAZING", "OnGameWon"};
  // Each expected event must be found, and at an index no lower than the one before it. Other
  // events may come between them.
  std::size_t at = 0;
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    const std::size_t index = events.IndexOf(name);
    ASSERT_LT(index, events.events.size());
    EXPECT_GE(index, at);
    at = index;
  }
  EXPECT_EQ(events.Count("OnGameLostBegin"), 0);
}

// Cleared during the intro, the raft's train stays; the intro ends at once
// (the river need not fill: its trains may be cleared too) at normal speed,
// and the first playing frame wins.
TEST_F(NileSceneTest, AWinTrainClearedBeforePlayEndsTheIntroAndWinsOnTheFirstPlayingFrame) {
  Make();
  EventRecorder events({"OnGameWonBegin", "CrossingTheNileLevelBeaten"});
  scene->StartPlaying();
  ClearWinTrain();
  Frame();
  ASSERT_EQ(scene->GetState(), SceneCrossingTheNile::kPlaying);
  EXPECT_TRUE(scene->IsClearedBeforePlay());
  EXPECT_FLOAT_EQ(scene->GetTrack()->GetSpeedModifier(), 1.0f);
  ASSERT_NE(scene->GetWinTrain(), nullptr) << "never removed by the train scene";
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  Frame();
  EXPECT_EQ(events.Count("CrossingTheNileLevelBeaten"), 1);
  EXPECT_EQ(treasures.size(), 8u);
  EXPECT_TRUE(RunUntil([&] { return scene->GetState() == SceneCrossingTheNile::kWon; }));
}

TEST_F(NileSceneTest, AWinTrainThatRunsItsCourseLosesAndStopsEveryTrain) {
  Make();
  EventRecorder events({"OnGameLostBegin", "OnGameLostEnd", "GameWonBeginFanfare", "OnGameWon", "PlaySound"});
  scene->StartPlaying();
  // At speed 20 the win train gets up to two minutes of frames to reach its end.
  ASSERT_TRUE(RunUntil([&] { return events.Count("OnGameLostBegin") > 0; }, 60 * 120));
  EXPECT_EQ(scene->GetState(), SceneCrossingTheNile::kFinishing);
  EXPECT_FLOAT_EQ(river->GetSpeedModifier(), 0.0f);
  // The trains stay while kFinishing lasts, and only when the state reaches kLost are they gone.
  EXPECT_FALSE(scene->GetTrains().empty()) << "they stand until the scene settles";
  ASSERT_TRUE(RunUntil([&] { return scene->GetState() == SceneCrossingTheNile::kLost; }));
  EXPECT_TRUE(scene->GetTrains().empty());
  EXPECT_EQ(events.Count("OnGameLostEnd"), 1);
  EXPECT_EQ(events.Count("GameWonBeginFanfare"), 0);
  EXPECT_EQ(events.Count("OnGameWon"), 0);
  EXPECT_EQ(events.Count("PlaySound NEF_AMAZING"), 0);
}

// No StartPlaying is called; matches are counted from events alone.
TEST_F(NileSceneTest, EveryThirdMatchReleasesAnAllowedPowerupButNotTheOneClearingTheWinTrain) {
  Make();
  EventRecorder events({"UIDisplayNoChainIndicators", "UIDisplayChainIndicator1", "UIDisplayChainIndicator2",
                        "UIDisplayChainIndicator3", "PlaySound"});
  // Each player's count runs 1, 2, 3, lighting one lamp per match. The third match releases one
  // powerup, offered only the level's allowed list.
  Match(PLAYER_1, 3, nullptr);
  Match(PLAYER_1, 3, nullptr);
  EXPECT_EQ(powerups, 0);
  Match(PLAYER_1, 3, nullptr);
  EXPECT_EQ(powerups, 1);
  EXPECT_EQ(allowedPowerups, std::vector<std::string>{"Fireball"});
  EXPECT_EQ(events.events, (std::vector<std::string>{"UIDisplayNoChainIndicators", "UIDisplayChainIndicator1",
                                                     "UIDisplayChainIndicator2", "UIDisplayChainIndicator3"}))
      << "the lamps, and no match sounds";
  // The third match of a new chain clears the win train's last five balls.
  Match(PLAYER_1, 3, nullptr);
  Match(PLAYER_1, 3, nullptr);
  // This sixth match would be the third of a new chain. Because it lands on the win train, no
  // powerup is released: the count stays at 1.
  Match(PLAYER_1, 5, Win());
  EXPECT_EQ(powerups, 1);
  // The second player's third match releases one; a miss breaks the first's chain.
  Match(PLAYER_2, 3, nullptr);
  Match(PLAYER_2, 3, nullptr);
  Match(PLAYER_2, 3, nullptr);
  EXPECT_EQ(powerups, 2);
  NamedParams miss;
  miss.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("OnShotNoMatch", &miss);
  // A miss empties only the first player's count. The second player's count still reads 3 after
  // its release.
  EXPECT_EQ(scene->GetMatchCount(PLAYER_1), 0);
  EXPECT_EQ(scene->GetMatchCount(PLAYER_2), 3);
}

TEST_F(NileSceneTest, LongMatchesReleaseTreasuresByTheirLength) {
  Make();
  struct Case {
    int pieces;
    int expectedOf200;  // about
  } cases[] = {{4, 0}, {5, 100}, {6, 150}, {7, 200}, {12, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    treasures.clear();
    // A fixed seed makes each case's random draws repeat from run to run.
    SeedRandom(8);
    for (int i = 0; i < 200; ++i) Match(PLAYER_1, c.pieces, nullptr);
    EXPECT_NEAR(static_cast<int>(treasures.size()), c.expectedOf200, 25);
  }
}

TEST_F(NileSceneTest, ShotsCreditAtLeastTheActiveTimeEach) {
  // No track: the intro ends at once and the clock is all that runs.
  files.Add("levels/CrossingTheNile/t.lvl", kLevel);
  level = std::make_unique<CrossingTheNileLevelData>(TeskPath("GameDataPath", "levels/CrossingTheNile/t.lvl"));
  // With no track set and no Load, the intro has nothing to wait for.
  scene = std::make_unique<SceneCrossingTheNile>(level.get(), nullptr);
  scene->StartPlaying();
  const struct {
    double at;       // seconds played at the shot
    double credited;
  } shots[] = {{5.0, 13.0}, {30.0, 25.0}, {31.0, 13.0}, {51.0, 20.0}};
  double total = 0.0;
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.at);
    // One tick jumps straight to the time of the shot.
    scene->Tick(now, shot.at);
    now = shot.at;
    EventSystem::Get().FireEvent("OnShot");
    total += shot.credited;
    EXPECT_NEAR(scene->GetActiveSeconds(), total, 1e-6);
  }
}

}  // namespace
}  // namespace tesk::scenetests

namespace tesk::scenetests {
namespace {

// A raft stretch that comes back to where it began: the walks along the
// next links (speeds at load, the length still ahead) end.
TEST_F(NileSceneTest, AStretchThatLoopsBackIsWalkedOnce) {
  // Raft, Bend and Back run 2→3, 3→4 and 4→2, so the stretch ends back where Raft starts.
  const char* loop =
      "Verts { Vert 0 100 0  Vert 800 100 0  Vert 0 300 0  Vert 600 300 0  Vert 600 600 0 }\n"
      "Sections { \"River01\" { 0 1 }  \"Raft\" { 2 3 }  \"Bend\" { 3 4 }  \"Back\" { 4 2 } }\n";
  std::string data;
  river = tracktest::MakeTrack(loop, &data);
  ASSERT_NE(river, nullptr);
  const TrackSection* raft = river->FindSectionByName("Raft");
  ASSERT_NE(raft, nullptr);
  // The walk only loops if the track builder joins Back to Raft. Otherwise there is nothing to
  // test.
  if (!raft->m_previous || raft->m_previous->m_name != "Back") GTEST_SKIP() << "the track does not close the loop";
  Make();
  // Each of the three sections gets the win train's speed once, and the walk stops instead of
  // going round again.
  for (const char* name : {"Raft", "Bend", "Back"}) {
    EXPECT_EQ(river->FindSectionByName(name)->m_vertices.front()->speed, 20.0f) << name;
  }
  scene->StartPlaying();
  // Ten seconds of frames with the win train still on its stretch.
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_NE(scene->GetWinTrain(), nullptr);
}

}  // namespace
}  // namespace tesk::scenetests
