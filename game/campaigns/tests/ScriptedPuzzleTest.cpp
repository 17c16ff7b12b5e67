// Seeded headless plays of the sample puzzle "Vale01" through the real level
// session, with the real map, trains, shooter, powerup rules and queue: the
// level's five shots fired in the order of its scripted solution solve it
// (each cleared train drops five treasures and three coins; "OnGameWonBegin",
// the fanfare, "NEF_SOLVEPUZZLE", then "OnGameWon"); a shot that leaves the
// field fails it at once, and five shots that all hit but clear nothing
// whole fail it once the last has settled, with "#PuzzleLevelFail" and the
// "Skip level" button of a single level played with the adventure
// behaviour. A queue holding a wild ball and a colour replacer shows their
// introductions first, in that order, once per player.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/PuzzleAmmoQueue.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/ScenePowerups.h"
#include "game/scenes/ScenePuzzle.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// Where a shot goes: the first piece of that flavour on that ledge.
struct Aim {
  const char* ledge;
  const char* flavor;  // "": any ball; null: nowhere (a miss, fired from the field's edge)
};

class ScriptedPuzzle : public SampleLevelTest {
 protected:
  ScriptedPuzzle()
      : SampleLevelTest({"maps/ValePuzzle", "maps/ValePuzzle02", "maps/ValePuzzle03", "levels/Puzzle", "ui"},
                        {"Puzzle"}) {
    PutFromSourceData("TreasureFlavors.txt");
    PutFromSourceData("PowerupRules.txt");
    GetTreasures().Clear();
    GetTreasures().Load("TreasureFlavors.txt");
    InstallSceneCatchables();
    powerups.Preload();
    InstallScenePowerups();
    GetShooterServices().playfieldRect = [] { return GetSceneLinks().GetPlayfieldRect(); };
    // Count what cleared trains drop, then drop it as the game would.
    SceneLinks& links = GetSceneLinks();
    auto treasure = links.spawnRandomTreasure;
    auto coin = links.makeAnkhCoin;
    links.spawnRandomTreasure = [this, treasure](const Vector2& at, const std::vector<std::string>& flavors,
                                                 Players player) {
      ++treasures;
      drops += 'T';
      return treasure(at, flavors, player);
    };
    links.makeAnkhCoin = [this, coin](const Vector2& at, Players player) {
      ++coins;
      drops += 'C';
      return coin(at, player);
    };
    profile.SetViewedWildBallPuzzleHelp();
    profile.SetViewedColorReplacerPuzzleHelp();
    SeedRandom(38);
  }
  ~ScriptedPuzzle() override {
    clearedConnection.disconnect();
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
  }

  bool Start(const std::string& level = "Vale01") {
    campaign = std::make_unique<SingleLevelCampaign>(level, "puzzle", "easy");
    campaign->Start();
    if (!viewed) return false;
    scene = dynamic_cast<ScenePuzzle*>(viewed->GetScene());
    shooter = scene ? dynamic_cast<Shooter*>(scene->GetShooter1()) : nullptr;
    return scene && shooter;
  }

  const TrainPiece* Find(const Aim& aim) const {
    for (const auto& entry : scene->GetTrains()) {
      Train* train = entry ? GetTrainOf(*entry) : nullptr;
      if (!train) continue;
      for (const TrainPiece* piece : train->GetPieces()) {
        const TrackSection* section = piece ? piece->GetTrackPosition().GetSection() : nullptr;
        if (piece && !piece->IsPusher() && section && section->m_name == aim.ledge &&
            (!*aim.flavor || piece->GetFlavor() == GamePieceFlavor::FromName(aim.flavor, PLAYER_1))) {
          return piece;
        }
      }
    }
    return nullptr;
  }

  bool Settled() const {
    if (!scene->GetProjectiles().empty()) return false;
    for (const auto& train : scene->GetTrains()) {
      if (train && train->HasUnsettledPieces()) return false;
    }
    return true;
  }

  // Plays until the level is over (or `frames` pass), firing the next aim
  // whenever a shot is loaded and everything has settled.
  void Play(const std::vector<Aim>& aims, int frames = 60 * 120) {
    std::size_t next = 0;
    for (int frame = 0; frame < frames && !Over(); ++frame) {
      if (viewed->viewport.GetState() == SceneViewport::kPlaying && scene->GetFlowState() == ScenePuzzle::kPlaying &&
          next < aims.size() && shooter->GetPrimaryShooterAmmo() && Settled()) {
        const Vector2 at = shooter->GetPosition();
        if (!aims[next].flavor) {
          shooter->SetPosition(Vector2(2.0f, at.y));
          shooter->Fire(*scene);
          ++next;
        } else if (const TrainPiece* piece = Find(aims[next])) {
          shooter->SetPosition(Vector2(piece->GetPosition().x, at.y));
          shooter->Fire(*scene);
          fired.push_back(std::string(aims[next].ledge) + " " + aims[next].flavor);
          ++next;
        }
      }
      viewed->Update(kStep);
    }
  }
  bool Over() const { return wonEvents.Count("OnGameWon") > 0 || wonEvents.Count("OnGameLostEnd") > 0; }

  static constexpr double kStep = 1.0 / 60.0;
  Powerups powerups;
  std::unique_ptr<SingleLevelCampaign> campaign;
  ScenePuzzle* scene = nullptr;
  Shooter* shooter = nullptr;
  int treasures = 0;
  int coins = 0;
  // "T" a treasure, "C" a coin, "D" a train cleared, in order.
  std::string drops;
  EventConnection clearedConnection =
      EventSystem::Get().RegisterHandler("TrainDestroyed", [this](const NamedParams&) { drops += 'D'; });
  std::vector<std::string> fired;
  EventRecorder wonEvents{{"OnGameWonBegin", "GameWonBeginFanfare", "OnGameWon", "OnGameLostEnd", "OnShotMiss",
                           "ShowSkipLevelButton", "UIPopFrontAmmoFromQueue", "TrainDestroyed"}};
};

const std::vector<Aim> kSolution = {{"Ledge01", "Red"},
                                    {"Ledge01", "Blue"},
                                    {"Ledge02", "Blue"},
                                    {"Ledge02", "Purple"},
                                    {"Ledge02", "Green"}};

TEST_F(ScriptedPuzzle, TheScriptedSolutionSolvesItWithEveryShot) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder sounds({"PlaySound"});
  ASSERT_TRUE(Start()) << campaign->GetFailureText();
  EXPECT_EQ(scene->GetLevelAmmoCount(), 5);
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 5);
  EXPECT_EQ(scene->GetTrains().size(), 2u);
  Play(kSolution);
  EXPECT_EQ(fired.size(), 5u);
  ASSERT_EQ(wonEvents.Count("OnGameWon"), 1) << ::testing::PrintToString(wonEvents.events);
  EXPECT_EQ(wonEvents.Count("OnGameLostEnd"), 0);
  EXPECT_EQ(wonEvents.Count("UIPopFrontAmmoFromQueue"), 5);
  EXPECT_EQ(wonEvents.Count("TrainDestroyed"), 2);
  EXPECT_LT(wonEvents.IndexOf("OnGameWonBegin"), wonEvents.IndexOf("GameWonBeginFanfare"));
  EXPECT_LT(wonEvents.IndexOf("GameWonBeginFanfare"), wonEvents.IndexOf("OnGameWon"));
  EXPECT_EQ(sounds.Count("PlaySound NEF_SOLVEPUZZLE"), 1);
  // Each cleared train drops five treasures, then three coins, at once.
  EXPECT_EQ(treasures, 10);
  for (std::size_t d = drops.find('D'); d != std::string::npos; d = drops.find('D', d + 1)) {
    EXPECT_EQ(drops.substr(d, 9), "DTTTTTCCC") << drops;
  }
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 0);
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kSolved);
  EXPECT_EQ(viewed->viewport.GetState(), SceneViewport::kWon);
}

TEST_F(ScriptedPuzzle, AShotThatLeavesTheFieldFailsItAtOnce) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  std::vector<std::string> texts;
  auto connection = EventSystem::Get().RegisterHandler("UISetGameOverText", [&](const NamedParams& params) {
    std::string text;
    params.Get("Text", &text);
    texts.push_back(text);
  });
  ASSERT_TRUE(Start()) << campaign->GetFailureText();
  Play({{"Ledge01", nullptr}});
  EXPECT_EQ(wonEvents.Count("OnShotMiss"), 1);
  ASSERT_EQ(wonEvents.Count("OnGameLostEnd"), 1) << ::testing::PrintToString(wonEvents.events);
  EXPECT_EQ(wonEvents.Count("ShowSkipLevelButton"), 1);
  EXPECT_EQ(texts, std::vector<std::string>{"#PuzzleLevelFail"});
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kFailed);
  // Shots were left: the miss alone failed it.
  EXPECT_GT(scene->GetRemainingAmmoCount(), 0);
  EXPECT_EQ(screens.stack.back(), "GameOver");
  connection.disconnect();
}

TEST_F(ScriptedPuzzle, RunningOutOfShotsWithBallsLeftFailsItOnceSettled) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  ASSERT_TRUE(Start()) << campaign->GetFailureText();
  // The red goes to the lower train, the wild ball to the upper one's reds:
  // every shot hits, but a red stays below and the blues above.
  Play({{"Ledge02", "Green"}, {"Ledge01", "Red"}, {"Ledge02", "Blue"}, {"Ledge02", "Purple"}, {"Ledge02", "Green"}});
  EXPECT_EQ(fired.size(), 5u);
  ASSERT_EQ(wonEvents.Count("OnGameLostEnd"), 1) << ::testing::PrintToString(wonEvents.events);
  EXPECT_EQ(wonEvents.Count("OnShotMiss"), 0) << ::testing::PrintToString(wonEvents.events);
  EXPECT_EQ(wonEvents.Count("OnGameWon"), 0);
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 0);
  EXPECT_TRUE(scene->IsOutOfAmmo());
  EXPECT_FALSE(scene->GetTrains().empty());
}

// The balls stand hidden and still until their appear effect plays; the
// queue holds both special kinds, so their introductions come first, the
// wild ball's before the colour replacer's, and each only until the player
// has viewed it.
TEST_F(ScriptedPuzzle, IntroductionsComeInOrderUntilViewed) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  SessionProfile fresh;
  fresh.SetSeenHowToPlay("Puzzle");
  GetSessionLinks().profile = &fresh;
  ASSERT_TRUE(Start()) << campaign->GetFailureText();
  EXPECT_TRUE(scene->HasWildAmmo());
  EXPECT_TRUE(scene->HasColorReplacerAmmo());
  auto until = [&](const std::function<bool()>& done) {
    for (int frame = 0; frame < 600 && !done(); ++frame) viewed->Update(kStep);
    return done();
  };
  const auto state = [&] { return viewed->viewport.GetState(); };
  ASSERT_TRUE(until([&] { return state() == SceneViewport::kWildBall; })) << state();
  EXPECT_EQ(screens.stack.back(), "IntroduceWildBall");
  // An OK without the viewed flag brings it back.
  EventSystem::Get().FireEvent("OnPuzzleHelpOK");
  ASSERT_TRUE(until([&] { return state() == SceneViewport::kWildBall; })) << state();
  fresh.SetViewedWildBallPuzzleHelp();
  EventSystem::Get().FireEvent("OnPuzzleHelpOK");
  ASSERT_TRUE(until([&] { return state() == SceneViewport::kColorReplacer; })) << state();
  EXPECT_EQ(screens.stack.back(), "IntroduceColorReplacer");
  fresh.SetViewedColorReplacerPuzzleHelp();
  EventSystem::Get().FireEvent("OnPuzzleHelpOK");
  ASSERT_TRUE(until([&] { return state() == SceneViewport::kPlaying; })) << state();
  // Appearing: every piece hidden, none moving, no shot loaded yet.
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kAppearing);
  std::vector<Vector2> before;
  for (const auto& entry : scene->GetTrains()) {
    for (const TrainPiece* piece : GetTrainOf(*entry)->GetPieces()) {
      EXPECT_TRUE(piece->HasPuzzleFlag());
      before.push_back(piece->GetPosition());
    }
  }
  EXPECT_EQ(shooter->GetPrimaryShooterAmmo(), nullptr);
  ASSERT_TRUE(until([&] { return scene->GetFlowState() == ScenePuzzle::kPlaying; }));
  // Once playing, the first shot is loaded at once, every piece shows, and
  // none has moved.
  for (int i = 0; i < 3; ++i) viewed->Update(kStep);
  ASSERT_NE(shooter->GetPrimaryShooterAmmo(), nullptr);
  std::size_t k = 0;
  for (const auto& entry : scene->GetTrains()) {
    for (const TrainPiece* piece : GetTrainOf(*entry)->GetPieces()) {
      EXPECT_FALSE(piece->HasPuzzleFlag());
      EXPECT_NEAR(piece->GetPosition().x, before[k].x, 0.01f);
      EXPECT_NEAR(piece->GetPosition().y, before[k].y, 0.01f);
      ++k;
    }
  }
  // The secondary follows half a second later.
  EXPECT_EQ(shooter->GetSecondaryShooterAmmo(), nullptr);
  for (int i = 0; i < 40; ++i) viewed->Update(kStep);
  EXPECT_NE(shooter->GetSecondaryShooterAmmo(), nullptr);
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 3);
}

// A level whose trains are cleared with shots to spare is solved; what is
// left is what the queue still holds. A miss before play or after the
// solution changes nothing.
TEST_F(ScriptedPuzzle, SpareShotsAreLeftInTheQueueAndLateMissesChangeNothing) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  std::string text = ::tesk::testing::ReadWholeFile(data / "levels" / "Puzzle" / "Vale01.lvl");
  const std::string ammo = "Ammo { Red Wild fireball ColorReplacerGreen Green }";
  ASSERT_NE(text.find(ammo), std::string::npos);
  text.replace(text.find(ammo), ammo.size(), "Ammo { Red Wild fireball ColorReplacerGreen Green Red Blue Red Blue }");
  Put("levels/Puzzle/Spare.lvl", text);
  ASSERT_TRUE(Start("Spare")) << campaign->GetFailureText();
  EXPECT_EQ(scene->GetLevelAmmoCount(), 9);
  EventSystem::Get().FireEvent("OnShotMiss");
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kIdle);
  for (int frame = 0; frame < 600 && scene->GetFlowState() != ScenePuzzle::kAppearing; ++frame) viewed->Update(kStep);
  EventSystem::Get().FireEvent("OnShotMiss");
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kAppearing);
  Play(kSolution);
  ASSERT_EQ(wonEvents.Count("OnGameWon"), 1) << ::testing::PrintToString(wonEvents.events);
  // Nine shots: five fired, the rest held by the shooter or still queued.
  const int held = (shooter->GetPrimaryShooterAmmo() ? 1 : 0) + (shooter->GetSecondaryShooterAmmo() ? 1 : 0);
  EXPECT_GE(held, 1);
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 9 - 5 - held);
  EventSystem::Get().FireEvent("OnShotMiss");
  EXPECT_EQ(scene->GetFlowState(), ScenePuzzle::kSolved);
  EXPECT_EQ(wonEvents.Count("OnGameLostEnd"), 0);
}

// A puzzle without a train is solved on its first playing frame.
TEST_F(ScriptedPuzzle, APuzzleWithoutTrainsIsSolvedAtOnce) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  Put("levels/Puzzle/Empty.lvl", "MapPath maps/ValePuzzle Ammo { Red }");
  ASSERT_TRUE(Start("Empty")) << campaign->GetFailureText();
  EXPECT_TRUE(scene->GetTrains().empty());
  Play({});
  ASSERT_EQ(wonEvents.Count("OnGameWon"), 1) << ::testing::PrintToString(wonEvents.events);
  EXPECT_LT(scene->GetSecondsPlayed(), 1.0);
  EXPECT_EQ(treasures, 0);
}

// The trains stand still: the blues of "Vale02", left beyond a gap once
// the reds are gone, roll back onto the scarab and stop against it, each
// ball in a place of its own, all of them on the ledge (a piece before the
// track's start is not drawn).
TEST_F(ScriptedPuzzle, BallsPulledBackOntoTheScarabStopAgainstIt) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  ASSERT_TRUE(Start("Vale02")) << campaign->GetFailureText();
  auto upper = [&]() -> Train* {
    for (const auto& entry : scene->GetTrains()) {
      Train* train = entry ? GetTrainOf(*entry) : nullptr;
      const TrainPiece* tail = train ? train->GetTailPiece() : nullptr;
      if (tail && tail->GetTrackPosition().GetSection()->m_name == "Ledge01") return train;
    }
    return nullptr;
  };
  ASSERT_NE(upper(), nullptr);
  const float scarab = upper()->GetTailPiece()->GetTrackPosition().GetDistanceFromSectionStart();
  Play({{"Ledge01", "Red"}}, 60 * 6);
  ASSERT_EQ(fired.size(), 1u);
  Train* train = upper();
  ASSERT_NE(train, nullptr);
  ASSERT_EQ(train->GetNumPieces(), 3) << "the scarab and two blues";
  EXPECT_FLOAT_EQ(train->GetTailPiece()->GetTrackPosition().GetDistanceFromSectionStart(), scarab);
  for (int i = 0; i < train->GetNumPieces(); ++i) {
    const TrainPiece* piece = train->At(i);
    EXPECT_GE(piece->GetTrackPosition().GetDistanceFromSectionStart(), 0.0f) << i;
    EXPECT_EQ(piece->GetVelocity(), 0.0f) << i;
    if (i == 0) continue;
    const TrainPiece* behind = train->At(i - 1);
    EXPECT_TRUE(piece->IsJoined()) << i;
    EXPECT_NEAR(behind->GetTrackPosition().DistanceTo(piece->GetTrackPosition()),
                Train::RadiusOf(*behind) + Train::RadiusOf(*piece), 0.5f)
        << i;
  }
}

// The other puzzles of the sample puzzle list, each solved by its shots in
// the order its file's comment gives, every train cleared, no shot spare.
struct SamplePuzzle {
  const char* level;
  std::vector<Aim> solution;
};

void PrintTo(const SamplePuzzle& puzzle, std::ostream* out) { *out << puzzle.level; }

class SamplePuzzles : public ScriptedPuzzle, public ::testing::WithParamInterface<SamplePuzzle> {};

TEST_P(SamplePuzzles, AreSolvedByTheirSolutions) {
  if (!fs::exists(data / "maps" / "ValePuzzle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  const SamplePuzzle& puzzle = GetParam();
  ASSERT_TRUE(Start(puzzle.level)) << campaign->GetFailureText();
  EXPECT_EQ(scene->GetLevelAmmoCount(), static_cast<int>(puzzle.solution.size()));
  Play(puzzle.solution);
  EXPECT_EQ(fired.size(), puzzle.solution.size());
  ASSERT_EQ(wonEvents.Count("OnGameWon"), 1) << ::testing::PrintToString(wonEvents.events);
  EXPECT_EQ(wonEvents.Count("TrainDestroyed"), 2);
  EXPECT_EQ(scene->GetRemainingAmmoCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sample, SamplePuzzles,
                         ::testing::Values(SamplePuzzle{"Vale02",
                                                        {{"Ledge01", "Red"},
                                                         {"Ledge01", "Blue"},
                                                         {"Ledge02", "Green"},
                                                         {"Ledge02", "Yellow"}}},
                                           SamplePuzzle{"Vale03",
                                                        {{"Ledge01", "Purple"},
                                                         {"Ledge01", "Red"},
                                                         {"Ledge02", "Blue"}}}),
                         [](const ::testing::TestParamInfo<SamplePuzzle>& info) { return info.param.level; });

}  // namespace
}  // namespace tesk::scenetests
