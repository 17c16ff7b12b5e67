#pragma once
// The scripted player of the headless level tests and what it plays in: a
// stack of screen names, the scene's shot sink, the real level session on
// the campaign's frame steps, a first player's ball shot for tests that fire
// by hand, and a player that aims by sliding the shooter under a ball of its
// loaded colour whose way up is clear:
//
//   AimingPlayer player(*scene);
//   player.Attach(shooter, &sink);
//   every frame: player.Update(step); session->Update(step);

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/campaigns/CampaignLevelSession.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneComputerPlayer.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterController.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterServices.h"

namespace tesk::scenetests {

// A ball shot of the first player.
class PlayerShot : public FlyingShot {
 public:
  PlayerShot(Vector2 position, Vector2 velocity, const GamePieceFlavor& flavor)
      : FlyingShot(position, velocity, 14.0f, PLAYER_1), m_flavor(flavor) {}
  const GamePieceFlavor* GetFlavor() const override { return &m_flavor; }
  bool IsFinished() const override {
    const Vector2 p = GetPosition();
    return p.x < -200 || p.x > 1200 || p.y < -200 || p.y > 800;
  }

 private:
  GamePieceFlavor m_flavor;
};

// The screens as a stack of names; every screen the session may ask for exists.
class StackScreens : public SessionScreens {
 public:
  void PushDialog(const std::string& name) override { stack.push_back(name); }
  void PopDialogs(unsigned count) override {
    while (count-- > 0 && !stack.empty()) stack.pop_back();
  }
  void GotoScreen(const std::string& name) override { stack = {name}; }
  bool HasScreen(const std::string&) const override { return true; }
  bool IsCurrentReadyScreen(const std::string& name) const override {
    return !stack.empty() && stack.back() == name;
  }
  void ExecuteCommand(const std::string&) override {}
  std::vector<std::string> stack;
};

// Shots go to the scene's projectiles.
class SceneSink : public ShotSink {
 public:
  explicit SceneSink(Scene& scene) : m_scene(scene) {}
  void AddProjectile(std::unique_ptr<SceneShot> shot) override { m_scene.AddProjectile(std::move(shot)); }

 private:
  Scene& m_scene;
};

// The level session as the game's, its state in view: the real SceneViewport
// on the campaign's frame steps. With `computer`, the computer's controller
// joins as in the game's session: at the start of play, acting in the
// playing frames only.
class ViewedSession : public CampaignLevelSession {
 public:
  explicit ViewedSession(std::unique_ptr<Scene> scene, bool computer = false)
      : viewport(scene.release(), 0, 0, false), m_computer(computer) {}
  Scene* GetScene() override { return viewport.GetScene(); }
  void AdvanceToNextLevel() override {
    viewport.Start();
    if (m_computer) AttachToScene(ai, viewport.GetScene());
  }
  void Update(double seconds) override {
    if (m_computer && viewport.GetState() == SceneViewport::kPlaying) ai.Update(seconds);
    now += seconds;
    viewport.Update(now, seconds);
  }
  void Draw() override {}
  bool OnInput(const InputEvent&) override { return false; }
  SceneViewport viewport;
  ShooterControllerAI ai;
  double now = 0.0;

 private:
  bool m_computer = false;
};

// The scripted player: aims by sliding the shooter under a ball of the
// loaded colour that a shot straight up reaches first, and fires once it
// stands there and nothing of its own is in flight.
class AimingPlayer : public ShooterController {
 public:
  // Pixels the shooter slides in a frame at most, as a hand on the mouse.
  static constexpr float kSlide = 12.0f;
  // How near the target's x the shooter must stand to fire.
  static constexpr float kAimed = 3.0f;

  explicit AimingPlayer(SceneWithTrains& scene) : m_trains(scene) {}

  void Update(double seconds) override { Aim(seconds); }

  void Aim(double) {
    if (!m_shooter || !m_shooter->GetPrimaryShooterAmmo()) return;
    std::optional<float> target = TargetFor(m_shooter->GetPrimaryShooterAmmo());
    if (!target && m_shooter->GetSecondaryShooterAmmo() && TargetFor(m_shooter->GetSecondaryShooterAmmo())) {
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
    if (!m_trains.GetProjectiles().empty()) return;
    m_shooter->Fire(*m_scene);
    ++shots;
  }

  int shots = 0;
  int swaps = 0;

 protected:
  // The x of the ball of the shot's colour nearest the shooter's x whose
  // column below it holds no other ball.
  std::optional<float> TargetFor(const ShooterAmmo* ammo) const {
    const GamePieceFlavor* flavor = ammo ? ammo->GetFlavor() : nullptr;
    if (!flavor) return std::nullopt;
    // Balls still off the field (rolling in) cannot be hit.
    const AABB2d field = GetShooterServices().GetPlayfieldRect();
    std::vector<const TrainPiece*> pieces;
    for (const auto& sceneTrain : m_trains.GetTrains()) {
      if (Train* train = GetTrainOf(*sceneTrain)) {
        for (const TrainPiece* piece : train->GetPieces()) {
          if (piece && field.Contains(piece->GetPosition())) pieces.push_back(piece);
        }
      }
    }
    const float x = m_shooter->GetPosition().x;
    std::optional<float> best;
    for (const TrainPiece* piece : pieces) {
      if (piece->IsPusher() || !(piece->GetFlavor() == *flavor)) continue;
      const Vector2 at = piece->GetPosition();
      bool clear = true;
      for (const TrainPiece* other : pieces) {
        const Vector2 o = other->GetPosition();
        if (other != piece && o.y > at.y && std::fabs(o.x - at.x) < piece->GetSize() + other->GetSize()) {
          clear = false;
          break;
        }
      }
      if (clear && (!best || std::fabs(at.x - x) < std::fabs(*best - x))) best = at.x;
    }
    return best;
  }

  SceneWithTrains& m_trains;
};

}  // namespace tesk::scenetests
