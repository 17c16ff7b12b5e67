// Powerups in a seeded headless play of the sample classic level "Vale01",
// in the real level session with the real map, trains, shooter, the sample
// "PowerupRules.txt" and "TreasureFlavors.txt" and the makers the game
// installs: every third match in a row releases a powerup of the matched
// colour, which the scripted player runs under and catches; with the
// powerups switched off no match releases one; a level won while powerups
// fall turns each into the treasures of NumGemsToSpawnOnDestroyedPowerups.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/PowerupEffect.h"
#include "game/powerups/PowerupRule.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/Scorpion.h"
#include "game/powerups/TrackBlocker.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/SceneGameVars.h"
#include "game/scenes/ScenePowerups.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// The uncaught powerups falling in the scene.
std::vector<const FallingCatchablePowerup*> FallingPowerups(const Scene& scene) {
  std::vector<const FallingCatchablePowerup*> falling;
  for (const auto& object : scene.GetCollideables()) {
    auto* powerup = dynamic_cast<const FallingCatchablePowerup*>(object.get());
    if (powerup && !powerup->IsFinished()) falling.push_back(powerup);
  }
  return falling;
}

// Aims as the aiming player; while a powerup falls, it runs under it and
// holds its fire.
class CatchingPlayer : public AimingPlayer {
 public:
  using AimingPlayer::AimingPlayer;

  void Update(double seconds) override {
    if (!m_shooter) return;
    const std::vector<const FallingCatchablePowerup*> falling = catching ? FallingPowerups(m_trains)
                                                                         : std::vector<const FallingCatchablePowerup*>();
    if (falling.empty()) {
      Aim(seconds);
      return;
    }
    const float dx = falling.front()->GetPosition().x - m_shooter->GetPosition().x;
    if (std::fabs(dx) > 1.0f) m_shooter->Move(static_cast<int>(std::lround(std::clamp(dx, -kSlide, kSlide))));
  }

  bool catching = true;
};

class PowerupsPlay : public SampleLevelTest {
 protected:
  PowerupsPlay() : SampleLevelTest({"maps/vale", "levels/Classic"}, {"Classic"}) {
    PutFromSourceData("TreasureFlavors.txt");
    PutFromSourceData("PowerupRules.txt");
    GetTreasures().Clear();
    GetTreasures().Load("TreasureFlavors.txt");
    InstallSceneCatchables();
    // The subsystem's own preload: the ball sets are read, then the rules.
    powerups.Preload();
    InstallScenePowerups();
    GetShooterServices().playfieldRect = [] { return GetSceneLinks().GetPlayfieldRect(); };
  }
  ~PowerupsPlay() override {
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
  }

  void Start(unsigned seed) {
    SeedRandom(seed);
    campaign = std::make_unique<SingleLevelCampaign>("Vale01", "classic", "easy");
    campaign->Start();
    ASSERT_NE(viewed, nullptr);
    scene = dynamic_cast<SceneWithTrains*>(viewed->GetScene());
    ASSERT_NE(scene, nullptr);
    shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
    ASSERT_NE(shooter, nullptr);
    sink = std::make_unique<SceneSink>(*scene);
    player = std::make_unique<CatchingPlayer>(*scene);
    player->Attach(shooter, sink.get());
  }
  void Frame() {
    if (viewed->viewport.GetState() == SceneViewport::kPlaying) player->Update(kStep);
    viewed->Update(kStep);
  }
  bool Over(const EventRecorder& events) const {
    return events.Count("OnGameWon") > 0 || events.Count("OnGameLostBegin") > 0;
  }

  static constexpr double kStep = 1.0 / 60.0;
  Powerups powerups;
  std::unique_ptr<SingleLevelCampaign> campaign;
  SceneWithTrains* scene = nullptr;
  Shooter* shooter = nullptr;
  std::unique_ptr<SceneSink> sink;
  std::unique_ptr<CatchingPlayer> player;
};

const std::vector<std::string> kWatched = {"UIDisplayChainIndicator3", "PlaySound", "OnCatchPowerup",
                                           "OnGameWon", "OnGameWonBegin", "OnGameLostBegin", "SpawnTreasure",
                                           "CatchableSpawned"};

TEST_F(PowerupsPlay, EveryThirdMatchReleasesAPowerupOfItsColourThatTheShooterCatches) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  ASSERT_GT(powerups.FindRule("reverse")->GetNumLevels(), 0) << "the sample rules were not read";
  EventRecorder events(kWatched);
  // The colour of the last match, and each release against it.
  std::string lastMatched;
  boost::signals2::scoped_connection matches =
      EventSystem::Get().RegisterHandler("OnChainReactionMatch", [&](const NamedParams& params) {
        GamePieceFlavor flavor;
        params.Get("Flavor", &flavor);
        lastMatched = flavor.GetName();
      });
  std::set<const FallingCatchablePowerup*> seen;
  std::vector<std::string> mismatches;
  Start(13);  // a seed whose play makes third matches and catches a powerup
  int caught = 0;
  int frame = 0;
  for (; frame < 36000 && caught < 2 && !Over(events); ++frame) {
    Frame();
    for (const FallingCatchablePowerup* powerup : FallingPowerups(*scene)) {
      if (!seen.insert(powerup).second) continue;
      const GamePieceFlavor& flavor = powerup->GetRule()->GetAssociatedFlavor();
      if (!flavor.IsWild() && flavor.GetName() != lastMatched) {
        mismatches.push_back(std::string(powerup->GetRule()->GetName()) + " after " + lastMatched);
      }
    }
    caught = events.Count("OnCatchPowerup");
  }
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  const int thirds = events.Count("UIDisplayChainIndicator3");
  const int spawned = events.Count("PlaySound SpawnPowerup");
  ASSERT_GT(thirds, 0) << "no third match in " << frame << " frames";
  // The last third match may have ended the level, which releases nothing.
  EXPECT_TRUE(spawned == thirds || (Over(events) && spawned == thirds - 1))
      << spawned << " powerups for " << thirds << " third matches";
  EXPECT_GE(caught, 1) << "no powerup caught in " << frame << " frames, " << spawned << " released";
}

TEST_F(PowerupsPlay, SwitchedOffNoMatchReleasesAPowerup) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events(kWatched);
  SetPowerupSpawningOn(false);
  EXPECT_FALSE(powerups.IsEnabled());
  // Seeded plays until one makes a third match in a row (which play a seed
  // gives differs between compilers' floating point).
  for (unsigned seed : {13u, 2u, 7u, 29u, 41u}) {
    Start(seed);
    for (int frame = 0; frame < 36000 && !Over(events); ++frame) {
      Frame();
    }
    if (events.Count("UIDisplayChainIndicator3") > 0) break;
    events.events.clear();
  }
  SetPowerupSpawningOn(true);
  EXPECT_GE(events.Count("UIDisplayChainIndicator3"), 1);
  EXPECT_EQ(events.Count("PlaySound SpawnPowerup"), 0);
}

TEST_F(PowerupsPlay, AWonLevelTurnsTheFallingPowerupsIntoTreasures) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events(kWatched);
  // At the win: the powerups in the air.
  std::size_t fallingAtWin = 0;
  int spawnedBeforeWin = 0;
  boost::signals2::scoped_connection won = EventSystem::Get().RegisterHandler("OnGameWonBegin", [&](const NamedParams&) {
    fallingAtWin = FallingPowerups(*scene).size();
    spawnedBeforeWin = events.Count("CatchableSpawned");
  });
  // The turbo snake's end run after the win drops catchables of its own:
  // the powerups' treasures are those made while "SpawnTreasure" is handled.
  bool inSpawnTreasure = false;
  int fromPowerups = 0;
  EventSystem& system = EventSystem::Get();
  boost::signals2::scoped_connection treasureBegins = system.RegisterHandlerWithPriority(
      "SpawnTreasure", -1, [&](const NamedParams&) { inSpawnTreasure = true; });
  boost::signals2::scoped_connection treasureEnds = system.RegisterHandlerWithPriority(
      "SpawnTreasure", 1, [&](const NamedParams&) { inSpawnTreasure = false; });
  boost::signals2::scoped_connection spawned = system.RegisterHandler(
      "CatchableSpawned", [&](const NamedParams&) { fromPowerups += inSpawnTreasure ? 1 : 0; });
  Start(2);
  player->catching = false;
  // One powerup always in the air, high above the shooter, from the console's event.
  int frame = 0;
  for (; frame < 36000 && !Over(events); ++frame) {
    if (viewed->viewport.GetState() == SceneViewport::kPlaying && events.Count("OnGameWonBegin") == 0 &&
        FallingPowerups(*scene).empty() && scene->GetPendingCollideableCount() == 0) {
      NamedParams params;
      params.Set("Name", std::string("slow"));
      params.Set("Position", Vector2(60.0f, 60.0f));
      params.Set("Player", PLAYER_1);
      EventSystem::Get().FireEvent("SpawnPowerup", &params);
    }
    Frame();
  }
  ASSERT_EQ(events.Count("OnGameWon"), 1) << "not won in " << frame << " frames";
  for (int i = 0; i < 30; ++i) viewed->Update(kStep);
  ASSERT_GE(fallingAtWin, 1u);
  EXPECT_EQ(events.Count("SpawnTreasure"), static_cast<int>(fallingAtWin));
  EXPECT_GT(events.Count("CatchableSpawned") - spawnedBeforeWin, fromPowerups) << "and the end run's drops";
  EXPECT_EQ(fromPowerups,
            static_cast<int>(fallingAtWin) * NumGemsToSpawnOnDestroyedPowerups.value);
  EXPECT_TRUE(FallingPowerups(*scene).empty());
}

// What the powerups change and must give back when they end; `objects`
// counts what a powerup makes and leaves on the field (effects, blockers,
// a scorpion), not the texts and bursts of the play around them.
struct PlayState {
  bool reversed = false;
  float trackSpeed = 1.0f;
  float shooterSpeed = 1.0f;
  bool net = false;
  std::size_t objects = 0;
  bool operator==(const PlayState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlayState& state) {
  return out << "reversed " << state.reversed << ", track speed " << state.trackSpeed << ", shooter speed "
             << state.shooterSpeed << ", net " << state.net << ", " << state.objects << " objects";
}

TEST_F(PowerupsPlay, EveryKindGivenByNameRunsToItsEndAndLeavesThePlayAsItWas) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events(kWatched);
  Start(30);
  player->catching = false;
  for (int i = 0; i < 600 && viewed->viewport.GetState() != SceneViewport::kPlaying; ++i) Frame();
  ASSERT_EQ(viewed->viewport.GetState(), SceneViewport::kPlaying);
  Track* track = scene->GetTrack();
  ASSERT_NE(track, nullptr);
  // The trains roll well onto the track (reverse, slow and stop end early
  // once every train has backed off the start), then creep, so that the
  // level lasts while every kind runs.
  for (int i = 0; i < 600; ++i) viewed->Update(kStep);
  track->SetSceneSpeedFactor(0.05f);
  auto state = [&] {
    std::size_t made = 0;
    for (const auto& object : scene->GetObjects()) {
      if (dynamic_cast<const PowerupEffect*>(object.get()) || dynamic_cast<const TrackBlocker*>(object.get()) ||
          dynamic_cast<const Scorpion*>(object.get())) {
        ++made;
      }
    }
    return PlayState{track->IsReversed(), track->GetSpeedModifier(), shooter->GetSpeedFactor(), shooter->IsNetActive(),
                     made + scene->GetPendingObjectCount()};
  };
  // The held shot is a plain ball, nothing flies and nothing the powerup made is left.
  auto settled = [&] {
    const ShooterAmmo* held = shooter->GetPrimaryShooterAmmo();
    return (!held || dynamic_cast<const BallProjectile*>(held)) && scene->GetProjectiles().empty() &&
           FallingPowerups(*scene).empty() && scene->GetPendingCollideableCount() == 0;
  };
  for (int i = 0; i < 120 && !settled(); ++i) viewed->Update(kStep);
  const PlayState before = state();
  for (const auto& rule : powerups.GetRules().GetRules()) {
    const std::string kind = rule->GetName();
    SCOPED_TRACE(kind);
    NamedParams params;
    params.Set("Name", kind);
    EventSystem::Get().FireEvent("GivePowerup", &params);
    const int caughtBefore = events.Count("OnCatchPowerup");
    int frame = 0;
    bool changed = false;
    // The creeping trains never reach a train blocker: the balls it would
    // break are told to it as the blocker tells them, one a frame.
    int blockerBalls = kind == "trainblocker" ? rule->GetDurationCount() : 0;
    for (; frame < 60 * 60 && !Over(events); ++frame) {
      // A special shot in hand is fired at once.
      const ShooterAmmo* held = shooter->GetPrimaryShooterAmmo();
      if (held && !dynamic_cast<const BallProjectile*>(held) && scene->GetProjectiles().empty()) shooter->Fire(*sink);
      viewed->Update(kStep);
      if (frame > 10 && blockerBalls > 0) {
        --blockerBalls;
        EventSystem::Get().FireEvent("OnPowerupTrainBlockerDestroyedBall");
      }
      const PlayState now = state();
      changed = changed || now.reversed != before.reversed || now.trackSpeed != before.trackSpeed ||
                now.shooterSpeed != before.shooterSpeed || now.net != before.net;
      if (frame > 2 && settled() && now == before) break;
    }
    ASSERT_FALSE(Over(events)) << "the level ended with " << kind;
    EXPECT_EQ(state(), before) << kind << " after " << frame << " frames";
    // The kinds that switch something of the play on did so while they ran.
    const bool switches = kind == "reverse" || kind == "slow" || kind == "stop" || kind == "speedshot" || kind == "net";
    EXPECT_EQ(changed, switches) << kind;
    const bool announces = kind != "colorbomb" && kind != "colorsort" && kind != "scorpion";
    EXPECT_EQ(events.Count("OnCatchPowerup") - caughtBefore, announces ? 1 : 0);
  }
}

}  // namespace
}  // namespace tesk::scenetests
