// The flight of the shots in the train scene: hits on trains, bounces off
// reflectors, the opponent's shooter in the two-player game, and the aim
// trace of the first player's shooter.

#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackReflector.h"
#include "game/scenes/SceneGameVars.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/ShotMotion.h"

namespace tesk {

// Each reflector bounce multiplies the shot's velocity by this factor; with 3, a speed of 200
// becomes 600 after one bounce and 1800 after two.
GameVarStreamableType<float> ReflectorProjectileSpeedMultiplier("ReflectorProjectileSpeedMultiplier", 3.0f,
                                                                true, "(No description)");
// Scored only when the first player's shot hits the second shooter.
GameVarStreamableType<int> PointsForHittingEnemyShooter(
    "PointsForHittingEnemyShooter", 500, true, "Number of points earned for hitting enemy AI shooter.");

namespace {

// In MoveProjectiles a later check overwrites an earlier one, so an opponent hit outranks a
// reflector, and a reflector outranks a train.
enum HitKind { kNone = 0, kTrain = 1, kReflector = 2, kShootable = 3, kOpponent = 4 };

}  // namespace

SceneTrain* SceneWithTrains::FindTrainHit(const SceneTrainPiece*& piece, const SceneShot& shot,
                                          float& step, Players player) const {
  // The step is passed on by reference, so each train's evaluation sees the value the earlier ones
  // left. The last train that reports a hit supplies both the result and the piece.
  SceneTrain* hit = nullptr;
  piece = nullptr;
  for (const auto& train : m_trains) {
    if (!train) continue;
    const Players owner = train->GetPlayer();
    // Trains of the shot's player, unowned trains, and, for a PLAYER_NONE probe, every train are
    // tested.
    if (!(owner == player || player == PLAYER_NONE || owner == PLAYER_NONE)) continue;
    if (const SceneTrainPiece* struck = train->EvaluateShot(shot, step)) {
      hit = train.get();
      piece = struck;
    }
  }
  return hit;
}

TrackReflector* SceneWithTrains::FindReflectorHit(const SceneShot& shot, float& step) const {
  // Without a track there are no reflectors to hit.
  if (!m_track) return nullptr;
  return tesk::FindReflectorHit(m_track->GetReflectors(), shot, step);
}

GameObjectCollideable* SceneWithTrains::FindShootableObjectHit(const SceneShot& shot, float& step) const {
  GameObjectCollideable* kept = nullptr;
  for (const auto& object : GetCollideables()) {
    if (!object || !object->IsShootable()) continue;
    const float f = object->TestCollision(shot.GetPosition(), shot.GetRadius(), shot.GetVelocity(), step);
    if (f < 1.0f) {
      // Shortening the step by the contact fraction means a later object counts only if it is
      // struck sooner; for example, a step of 0.02 and a fraction of 0.5 leave 0.01. The object
      // kept is therefore the nearest.
      step *= f;
      kept = object.get();
    }
  }
  return kept;
}

bool SceneWithTrains::BounceOffReflector(SceneShot& shot, const TrackReflector& reflector) const {
  Vector2 velocity = shot.GetVelocity();
  // The returned turn direction is what the aim trace records for each bounce point.
  const bool clockwise = BounceVelocityOffReflector(velocity, reflector.GetLean());
  shot.SetVelocity(velocity);
  return clockwise;
}

bool SceneWithTrains::TestOpponentHit(SceneShot& shot, const SceneShooter& opponent,
                                      bool opponentAtBottom) const {
  const AABB2d box = opponent.GetCatchBounds();
  const Vector2 position = shot.GetPosition();
  const float r = shot.GetRadius();
  // Only the top point of the shot, one radius above its centre, is compared with the opponent's
  // catch bounds.
  const Vector2 top(position.x, position.y - r);
  const bool within = box.mins.x < top.x && top.x < box.maxs.x;
  if (opponentAtBottom) {
    if (!(box.mins.y < top.y && within)) return false;
    // When hit, the shot is set to a y tied to the box edge before it is deflected.
    shot.SetPosition(Vector2(position.x, box.mins.y + r));
  } else {
    if (!(top.y < box.maxs.y && within)) return false;
    shot.SetPosition(Vector2(position.x, box.maxs.y + r));
  }
  DeflectOffEnemyShooter(shot, opponent);
  return true;
}

void SceneWithTrains::DeflectOffEnemyShooter(SceneShot& shot, const SceneShooter& opponent) const {
  const AABB2d box = opponent.GetCatchBounds();
  // Splits the catch box width into sixths. For example, a width of 120 gives 20, so with the
  // shooter at x 300 a shot at 275 leaves at -150 degrees, at 290 at 180 degrees, and at 325 at
  // 150 degrees.
  const double sixth = static_cast<double>(box.maxs.x - box.mins.x) * 0.1666666716337204;
  const Vector2 p = opponent.GetPosition();
  const double x = shot.GetPosition().x;
  Vector2 velocity = shot.GetVelocity();
  const int direction = ClassifyShotDirection(velocity);
  // Only the direction classes 0 and 2 are deflected; other directions keep their velocity.
  if (direction != 0 && direction != 2) return;
  float angle = 180.0f;
  if (x <= p.x - sixth) angle = -150.0f;
  else if (x >= p.x + sixth) angle = 150.0f;
  SetShotAngle(velocity, angle);
  shot.SetVelocity(velocity);
}

void SceneWithTrains::OnColorReplacerHit(SceneShot& shot, SceneTrain& train, const SceneTrainPiece& piece) {
  const SceneShot::Kind kind = shot.GetKind();
  // Plain balls and other shots join the struck train. Any other kind that is not a colour
  // replacer goes to OnProjectileImpact.
  if (kind == SceneShot::Kind::Ball || kind == SceneShot::Kind::Other) {
    train.InsertShotBall(shot, piece);
    return;
  }
  if (kind != SceneShot::Kind::ColorReplacer) {
    OnProjectileImpact(shot);
    return;
  }
  // Every ball of the struck colour, in every train, takes the shot's.
  GamePieceFlavor struck;
  const bool found = train.GetStruckFlavor(piece, struck);
  PlaySceneSound("CollapseColorReplacer");
  const GamePieceFlavor* replacement = shot.GetFlavor();
  // The sound plays even when the struck flavour is not found or the shot carries no flavour;
  // nothing is then recoloured.
  if (!found || !replacement) return;
  const GamePieceFlavor to = *replacement;
  for (const auto& each : m_trains) {
    if (each) each->ReplaceBallFlavor(struck, to);
  }
}

void SceneWithTrains::MoveProjectiles(double step) {
  // The list is edited in place. The index advances only when a shot stays, so after an erase the
  // next shot moves into the same index.
  auto& shots = const_cast<std::vector<std::unique_ptr<SceneShot>>&>(GetProjectiles());
  std::size_t index = 0;
  while (index < shots.size()) {
    SceneShot& shot = *shots[index];
    // Each shot starts with the full frame step, which the hit searches then shorten to the
    // nearest contact.
    float s = static_cast<float>(step);
    int kind = kNone;
    const SceneTrainPiece* piece = nullptr;
    SceneTrain* train = FindTrainHit(piece, shot, s, shot.GetPlayer());
    if (train) kind = kTrain;
    TrackReflector* reflector = FindReflectorHit(shot, s);
    if (reflector) kind = kReflector;
    SceneShooter* opponent = nullptr;
    bool opponentAtBottom = false;
    if (shot.GetPlayer() == PLAYER_1) {
      opponent = GetShooter2();
    } else if (shot.GetPlayer() == PLAYER_2) {
      opponent = GetShooter1();
      opponentAtBottom = true;
    } else {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "SceneWithTrains::MoveProjectiles - Shooter is not assigned to a player.");
    }
    // The opponent is tested only in the two-player game, and only for shots of player 1 or 2.
    if (opponent && s_isTwoPlayerGame == 1 && TestOpponentHit(shot, *opponent, opponentAtBottom)) {
      kind = kOpponent;
    }
    // The shot moves by the shortened step, so it stops at the contact before the hit is handled.
    shot.Update(s);
    bool remove = false;
    if (kind == kOpponent) {
      NamedParams effect;
      effect.Set("Position", shot.GetPosition());
      effect.Set("EffectName", std::string("Ball_shoot"));
      EventSystem::Get().FireEvent("PlayEffect", &effect);
      PlaySceneSound("reflector_bound");
      // Only the first player's hits on the opponent show text and score.
      if (shot.GetPlayer() == PLAYER_1) {
        NamedParams text;
        text.Set("Text", std::string("#EnemyShooterHit"));
        text.Set("Position", opponent->GetPosition() + Vector2(0, 32));
        EventSystem::Get().FireEvent("DisplayFloatingText", &text);
        AddScore(PointsForHittingEnemyShooter.value, 1, 0, opponent->GetPosition() + Vector2(0, 64),
                 Rgba(255, 255, 255, 255), true, 0, PLAYER_1);
      }
    } else if (kind == kReflector) {
      reflector->Hit();
      BounceOffReflector(shot, *reflector);
      shot.AddReflectorHit();
      shot.SetVelocity(shot.GetVelocity() * ReflectorProjectileSpeedMultiplier.value);
      NamedParams variables;
      variables.Set("Tint", shot.GetTint());
      NamedParams effect;
      effect.Set("Position", shot.GetPosition());
      effect.Set("EffectName", std::string("Reflector_hit"));
      effect.Set("EffectVariables", variables);
      EventSystem::Get().FireEvent("PlayEffect", &effect);
    } else if (kind == kTrain) {
      // A train hit always removes the shot, whether it was inserted, recoloured or passed to
      // OnProjectileImpact.
      OnColorReplacerHit(shot, *train, *piece);
      remove = true;
    }
    // A removed shot does not also post the left-field miss events.
    const bool left = !remove && shot.IsFinished();
    // A shot that left the field posts its miss events before it goes.
    if (left) shot.OnLeftField();
    if (remove || left) {
      shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      ++index;
    }
  }
}

void SceneWithTrains::UpdateTargetingIndicator(Players player) {
  if (!m_targeting) return;
  SceneShooter* shooter = nullptr;
  if (player == PLAYER_1) {
    shooter = GetShooter1();
  } else if (player == PLAYER_2) {
    shooter = GetShooter2();
  } else {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "SceneWithTrians::UpdateTargetingIndicator - Shooter is not assigned to a player.");
    // An unassigned player falls back to the first shooter after the log entry.
    shooter = GetShooter1();
  }
  m_targeting->ClearPath();
  const SceneShot* ammo = nullptr;
  // The primary ammo is preferred. Without any ammo the origin is set to (-1, -1).
  if (shooter) ammo = shooter->GetPrimaryAmmo() ? shooter->GetPrimaryAmmo() : shooter->GetSecondaryAmmo();
  if (!ammo) {
    m_targeting->SetOrigin(Vector2(-1, -1));
    return;
  }
  // The probe starts at the shooter and aims straight up.
  ProbeShot probe(shooter->GetPosition(), Vector2(0, -800), ammo->GetRadius());
  // AssignPlayer2toPlayer1 makes the probe act as the second player's shot.
  if (AssignPlayer2toPlayer1) probe.SetPlayer(PLAYER_2);
  // The step is negative for the second player.
  const float longStep = player == PLAYER_2 ? -800.0f : 800.0f;
  // Each bounce turns the probe; the bound keeps facing reflectors from
  // tracing for ever. Past it the reticle sits at the last contact.
  for (int bounce = 0;; ++bounce) {
    int kind = kNone;
    float step = longStep;
    const SceneTrainPiece* piece = nullptr;
    FindTrainHit(piece, probe, step, PLAYER_NONE);
    // A piece whose segmentDistance is negative is not counted as a train hit.
    if (piece && piece->segmentDistance >= 0.0f) kind = kTrain;
    TrackReflector* reflector = FindReflectorHit(probe, step);
    if (reflector) kind = kReflector;
    if (FindShootableObjectHit(probe, step)) kind = kShootable;
    if (kind == kNone) {
      m_targeting->SetOrigin(Vector2(-1, -1));
      return;
    }
    const Vector2 contact = probe.GetPosition() + probe.GetVelocity() * step;
    probe.SetPosition(contact);
    const Vector2 v = probe.GetVelocity();
    // Converts the direction to degrees and turns it so that straight up reads 0; the starting
    // velocity (0, -800) gives atan2 of -90 degrees, plus 90, which is 0.
    const float angle = static_cast<float>(std::atan2(v.y, v.x) * 57.29578 + 90.0);
    if (kind == kTrain) {
      // The reticle sits two piece sizes above the contact point and is sized to the piece.
      m_targeting->SetOrigin(Vector2(contact.x, contact.y - 2.0f * piece->size));
      m_targeting->SetReticleSize(piece->size);
      m_targeting->SetTraceLength(angle);
      return;
    }
    // Bounces continue only for ammo that can bounce and below kMaxAimBounces; otherwise the
    // reflector is treated as the end of the trace.
    if (kind == kReflector && ammo->CanBounce() && bounce < kMaxAimBounces) {
      const bool clockwise = BounceOffReflector(probe, *reflector);
      reflector->SetTargeted(true);
      m_targeting->AddPathPoint(contact, angle, clockwise);
      continue;
    }
    // A shootable object, or a reflector that no longer bounces the probe, ends the trace with a
    // unit-size reticle just above the contact.
    m_targeting->SetOrigin(Vector2(contact.x, contact.y - 2.0f));
    m_targeting->SetReticleSize(1.0f);
    m_targeting->SetTraceLength(angle);
    return;
  }
}

}  // namespace tesk
