// Every game mode's sample level, played headless as a new player would
// play it: the single-level campaign starts the level in the real level
// session on the built data (maps, trains, shooters, ammunition, the
// computer's shooter in battles), and a scripted player aims the real
// shooter at the nearest ball its shot would match, swaps when only the
// other ball has one, and fires. Ten seeds a level: no try may end before
// half a minute of play (a fair first try; a puzzle has no clock and is
// judged by its win alone), at least one is won, and the endless level
// never is.
// The levels of the adventure's first roads are played at the progression
// level a new player reaches them with. A level cleared from the console
// ("DestroyTrains") is won, not lost.
//
//   ZEMTI_MODES_TRACE=1 build/tests/game_campaigns_tests --gtest_filter='*SampleModes*'

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/powerups/Powerups.h"
#include "game/scenes/LevelMushrooms.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/ScenePowerups.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// Aims at the nearest ball its loaded shot matches, a ball beside one of
// its own colour first (the shot completes a run there); a wild ball
// matches every colour. The puzzles' special shots go where their
// introductions say: a fireball at the lone ball among the most lone balls,
// a colour replacer at a pair beside a ball of its colour, another shot of
// no colour at the nearest pair. A ball counts when a shot straight up
// reaches it before any other. It swaps when only the other ball has a
// target, and fires at a hand's pace: half a second at least between two
// shots, one in flight.
class MatchAimingPlayer : public AimingPlayer {
 public:
  static constexpr double kShotInterval = 0.5;
  using AimingPlayer::AimingPlayer;
  // Fires only once every train has settled (a puzzle's player looks
  // before each shot).
  bool waitsForCalm = false;

  void Update(double seconds) override {
    m_sinceShot += seconds;
    if (!m_shooter || !m_shooter->GetPrimaryShooterAmmo()) return;
    std::optional<float> target = Target(m_shooter->GetPrimaryShooterAmmo());
    if (!target && m_shooter->GetSecondaryShooterAmmo() && Target(m_shooter->GetSecondaryShooterAmmo())) {
      m_shooter->Swap();
      ++swaps;
      return;
    }
    if (!target) return;
    const float dx = *target - m_shooter->GetPosition().x;
    if (std::fabs(dx) > kAimed) {
      m_shooter->Move(static_cast<int>(std::lround(std::clamp(dx, -kSlide, kSlide))));
      return;
    }
    if (!m_trains.GetProjectiles().empty() || m_sinceShot < kShotInterval) return;
    if (waitsForCalm) {
      for (const auto& train : m_trains.GetTrains()) {
        if (train && train->HasUnsettledPieces()) return;
      }
    }
    m_shooter->Fire(*m_scene);
    m_sinceShot = 0.0;
    ++shots;
  }

 private:
  std::optional<float> Target(const ShooterAmmo* ammo) const {
    if (!ammo) return std::nullopt;
    const SceneShot::Kind kind = ammo->GetKind();
    const GamePieceFlavor* flavor = ammo->GetFlavor();
    const AABB2d field = GetShooterServices().GetPlayfieldRect();
    // Each ball on the field with what its shot would do there.
    struct Ball {
      const TrainPiece* piece;
      bool matches;       // the shot's colour (a wild shot matches every colour)
      bool pair;          // beside a ball of its own colour
      int lonelyNeighbours;  // balls beside it that are not in a pair either
      bool besideShotColour;  // beside a ball of the shot's colour
    };
    std::vector<const TrainPiece*> pieces;
    std::vector<Ball> balls;
    for (const auto& sceneTrain : m_trains.GetTrains()) {
      Train* train = GetTrainOf(*sceneTrain);
      if (!train) continue;
      const auto& all = train->GetPieces();
      auto ball = [&](std::size_t at) { return at < all.size() && all[at] && !all[at]->IsPusher(); };
      auto inPair = [&](std::size_t at) {
        return (ball(at + 1) && all[at + 1]->GetFlavor() == all[at]->GetFlavor()) ||
               (at > 0 && ball(at - 1) && all[at - 1]->GetFlavor() == all[at]->GetFlavor());
      };
      for (std::size_t i = 0; i < all.size(); ++i) {
        const TrainPiece* piece = all[i];
        if (!piece || !field.Contains(piece->GetPosition())) continue;
        pieces.push_back(piece);
        if (piece->IsPusher()) continue;
        Ball b{piece, flavor && flavor->Matches(piece->GetFlavor()), inPair(i), 0, false};
        for (std::size_t at : {i + 1, i - 1}) {
          if (at >= all.size() || !ball(at)) continue;
          if (!inPair(at) && !inPair(i)) ++b.lonelyNeighbours;
          if (flavor && all[at]->GetFlavor() == *flavor) b.besideShotColour = true;
        }
        balls.push_back(b);
      }
    }
    const float x = m_shooter->GetPosition().x;
    auto nearestClear = [&](auto&& wanted) {
      std::optional<float> best;
      int bestRank = -1;
      for (const Ball& ball : balls) {
        const int rank = wanted(ball);
        if (rank < 0) continue;
        const Vector2 at = ball.piece->GetPosition();
        bool clear = true;
        for (const TrainPiece* other : pieces) {
          const Vector2 o = other->GetPosition();
          if (other != ball.piece && o.y > at.y &&
              std::fabs(o.x - at.x) < ball.piece->GetSize() + other->GetSize()) {
            clear = false;
            break;
          }
        }
        if (!clear) continue;
        if (!best || rank > bestRank || (rank == bestRank && std::fabs(at.x - x) < std::fabs(*best - x))) {
          best = at.x;
          bestRank = rank;
        }
      }
      return best;
    };
    switch (kind) {
      case SceneShot::Kind::Fireball:
        // A blast for the balls no run will take: the lone ball among the
        // most lone balls.
        return nearestClear([](const Ball& b) { return b.pair ? -1 : b.lonelyNeighbours; });
      case SceneShot::Kind::ColorReplacer:
        // A pair of another colour beside the replacer's: recoloured, it
        // joins that ball in a run.
        return nearestClear([](const Ball& b) { return b.pair && !b.matches && b.besideShotColour ? 0 : -1; });
      default:
        break;
    }
    if (std::optional<float> best = nearestClear([](const Ball& b) { return b.matches && b.pair ? 0 : -1; })) {
      return best;
    }
    if (!flavor) return nearestClear([](const Ball& b) { return b.pair ? 0 : -1; });
    return nearestClear([](const Ball& b) { return b.matches ? 0 : -1; });
  }

  double m_sinceShot = kShotInterval;
};

// How a level's tries are judged: a timed level's try lasts half a minute
// at least and some try is won; a puzzle has no clock (its shots are its
// limit), so only the win counts; an endless level is never won.
enum class Judged { kTimed, kPuzzle, kEndless };

struct LevelCase {
  const char* label;
  const char* level;
  const char* mode;  // as "Load" takes it
  const char* map;
  const char* levels;
  int tier;  // the progression level it is played at
  Judged judged;
};

void PrintTo(const LevelCase& level, std::ostream* out) { *out << level.label; }

const LevelCase kLevels[] = {
    {"Classic", "Vale01", "classic", "maps/vale", "levels/Classic", 1, Judged::kTimed},
    {"Centipede", "Vale01", "centipede", "maps/ValeCentipede", "levels/Centipede", 1, Judged::kTimed},
    // The adventure's third level, on the road to Tyre.
    {"CentipedeThirdAdventureLevel", "Vale01", "centipede", "maps/ValeCentipede", "levels/Centipede", 2,
     Judged::kTimed},
    {"Battle", "Vale01", "battle", "maps/ValeBattle", "levels/Battle", 1, Judged::kTimed},
    {"CrossingTheNile", "Vale01", "crossingthenile", "maps/ValeNile", "levels/CrossingTheNile", 1, Judged::kTimed},
    {"TreasureHunter", "Vale01", "treasurehunter", "maps/ValeHunter", "levels/TreasureHunter", 1, Judged::kTimed},
    {"Puzzle", "Vale01", "puzzle", "maps/ValePuzzle", "levels/Puzzle", 1, Judged::kPuzzle},
    {"Survival", "Vale01", "survival", "maps/ValeSurvival", "levels/Survival", 1, Judged::kTimed},
    {"Endless", "Vale01", "endless", "maps/ValeSurvival", "levels/Survival", 1, Judged::kEndless},
};

class SampleModes : public SampleLevelTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  SampleModes()
      : SampleLevelTest({GetParam().map, GetParam().levels, "ui"},
                        {"Classic", "Centipede", "Battle", "CrossingTheNile", "TreasureHunter", "Puzzle", "Survival",
                         "Endless"}) {
    computer = std::string(GetParam().mode) == "battle";
    SetTier(GetParam().tier);
    if (!Built()) return;
    // What falls and what the powerups do, as in the game.
    PutFromSourceData("TreasureFlavors.txt");
    PutFromSourceData("PowerupRules.txt");
    GetTreasures().Clear();
    GetTreasures().Load("TreasureFlavors.txt");
    InstallSceneCatchables();
    InstallLevelMushrooms();
    powerups.Preload();
    InstallScenePowerups();
    GetShooterServices().playfieldRect = [] { return GetSceneLinks().GetPlayfieldRect(); };
    profile.SetViewedWildBallPuzzleHelp();
    profile.SetViewedColorReplacerPuzzleHelp();
  }
  ~SampleModes() override {
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
  }
  Powerups powerups;
};

struct Outcome {
  bool won = false, lost = false;
  double seconds = 0.0;  // of play
  int shots = 0;
};

constexpr double kStep = 1.0 / 60.0;
constexpr double kFairTry = 30.0;

TEST_P(SampleModes, AnAimingPlayerHasAFairTryAndWinsOnSomeSeed) {
  const LevelCase& level = GetParam();
  if (!Built() || !fs::exists(data / level.map / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  const bool trace = std::getenv("ZEMTI_MODES_TRACE") != nullptr;
  std::vector<Outcome> outcomes;
  for (int seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    EventRecorder events({"OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "OnGameLostEnd"});
    SingleLevelCampaign campaign(level.level, level.mode, "medium");
    campaign.Start();
    ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
    ASSERT_NE(viewed, nullptr);
    ViewedSession* session = viewed;
    auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
    ASSERT_NE(scene, nullptr);
    auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
    ASSERT_NE(shooter, nullptr);
    SceneSink sink(*scene);
    MatchAimingPlayer player(*scene);
    player.Attach(shooter, &sink);
    player.waitsForCalm = std::string(level.mode) == "puzzle";
    Outcome outcome;
    // Five minutes of play at most (an endless level is cut off there).
    auto over = [&] {
      return events.Count("OnGameWonBegin") || events.Count("OnGameWon") || events.Count("OnGameLostBegin") ||
             events.Count("OnGameLostEnd");
    };
    for (int frame = 0; frame < 60 * 60 * 5 && !over(); ++frame) {
      const bool playing = session->viewport.GetState() == SceneViewport::kPlaying;
      if (playing) {
        player.Update(kStep);
        outcome.seconds += kStep;
      }
      session->Update(kStep);
    }
    outcome.won = events.Count("OnGameWonBegin") > 0 || events.Count("OnGameWon") > 0;
    outcome.lost = events.Count("OnGameLostBegin") > 0 || events.Count("OnGameLostEnd") > 0;
    outcome.shots = player.shots;
    outcomes.push_back(outcome);
    viewed = nullptr;
  }
  if (trace) {
    std::printf("%-30s", level.label);
    for (const Outcome& o : outcomes) std::printf(" %s%.1f", o.won ? "W" : o.lost ? "L" : "-", o.seconds);
    std::printf("\n");
  }
  int wins = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    wins += o.won;
    if (level.judged != Judged::kPuzzle) {
      EXPECT_GE(o.seconds, kFairTry) << level.label << ", seed " << i + 1 << ": " << (o.won ? "won" : "lost")
                                     << " after " << o.seconds << " s";
    }
    EXPECT_GT(o.shots, 0) << "seed " << i + 1;
  }
  if (level.judged == Judged::kEndless) {
    EXPECT_EQ(wins, 0);
  } else {
    EXPECT_GE(wins, 1) << level.label << ": no seed of ten won";
  }
}

// A level whose every train is destroyed from the console ("DestroyTrains",
// the developer's F3) as soon as it is on the track is won once no train is
// left to come (a battle: its treasure holders pushed home), and never lost
// on the way.
using ClearedFromTheConsole = SampleModes;

TEST_P(ClearedFromTheConsole, IsWonNotLost) {
  const LevelCase& level = GetParam();
  if (!Built() || !fs::exists(data / level.map / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  SeedRandom(1);
  EventRecorder events({"OnGameWon", "OnGameLostBegin"});
  SingleLevelCampaign campaign(level.level, level.mode, "medium");
  campaign.Start();
  ASSERT_NE(viewed, nullptr);
  auto* scene = dynamic_cast<SceneWithTrains*>(viewed->GetScene());
  ASSERT_NE(scene, nullptr);
  int destroyed = 0;
  for (int frame = 0; frame < 60 * 60 * 3 && !events.Count("OnGameWon") && !events.Count("OnGameLostBegin");
       ++frame) {
    if (viewed->viewport.GetState() == SceneViewport::kPlaying && !scene->GetTrains().empty()) {
      RequestDestroyAllTrains();
      ++destroyed;
    }
    viewed->Update(kStep);
  }
  EXPECT_GT(destroyed, 0);
  EXPECT_EQ(events.Count("OnGameLostBegin"), 0);
  EXPECT_EQ(events.Count("OnGameWon"), 1);
}

INSTANTIATE_TEST_SUITE_P(TrainLevels, ClearedFromTheConsole, ::testing::ValuesIn(kLevels, kLevels + 4),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(EveryMode, SampleModes, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tesk::scenetests
