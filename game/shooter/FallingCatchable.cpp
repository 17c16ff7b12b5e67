/*
 * Moves, draws and ends an object that falls for a shooter to catch. Each constructor fills the
 * fields and calls Construct, which sets the owner and posts "CatchableSpawned". It then starts
 * the while-falling and spawn effects on the object's own EffectEmitter. Each frame, Update
 * bounces the object off the play field's side edges and moves it, and EnqueueDraw queues a
 * command that calls Draw above the gameplay. IsOutOfField or Catch decides when it ends;
 * BeforeRemoval reports a miss only while m_caught is false, and the destructor passes the emitter
 * on through "TakeEffect".
 */
#include "game/shooter/FallingCatchable.h"

#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

GameVarStreamableType<float> FallingCatchableStartingMinVelocity("FallingCatchableStartingMinVelocity", 150.0f,
                                                                 true, "(No description)");
GameVarStreamableType<float> FallingCatchableStartingMaxVelocity("FallingCatchableStartingMaxVelocity", 250.0f,
                                                                 true, "(No description)");

namespace {

// v - 2 (v.n) n, n normalised unless it is of unit length already.
Vector2 Reflect(const Vector2& v, Vector2 n) {
  // Normalises only when the squared length differs from 1 by 0.001 or more, so the axis normals
  // that Update passes are used as given. Example: v = (-30, 50) and n = (1, 0) give v.n = -30 and
  // a result of (30, 50).
  if (std::fabs(n.LengthSquared() - 1.0f) >= 0.001f) n.Normalize();
  return v - n * (2.0f * v.Dot(n));
}

// The part of the canvas the window shows; the play field without a window.
AABB2d VisibleRect() {
  // Without a render window the play field stands in, so IsOutOfField still has edges to test
  // against.
  if (GameRenderWindow* window = GetRenderWindow()) return window->GetVisibleRect();
  return GetShooterServices().GetPlayfieldRect();
}

class CatchableDrawCommand : public RenderQueue::RenderCommand {
 public:
  // The command holds a non-owning pointer, so the queue must run it before the catchable is
  // deleted.
  explicit CatchableDrawCommand(FallingCatchable* catchable) : m_catchable(catchable) {}
  void Execute() override { m_catchable->Draw(); }
  SceneRenderPass GetPass() const override { return AboveGameplay; }
  float GetDepth() const override { return 0.0f; }
  const char* GetGroup() const override { return "FallingCatchable"; }

 private:
  FallingCatchable* m_catchable;
};

}  // namespace

FallingCatchable::FallingCatchable(const Vector2& position, const Vector2& velocity,
                                   const std::string& onSpawnEffect, const std::string& whileFallingEffect,
                                   const std::string& onCatchEffect, Players player)
    : m_position(position),
      m_velocity(velocity),
      m_emitter(std::make_unique<EffectEmitter>(position, 0.0)),
      m_onSpawnEffect(onSpawnEffect),
      m_whileFallingEffect(whileFallingEffect),
      m_onCatchEffect(onCatchEffect) {
  // Only the battle scene has a second shooter; elsewhere nobody could
  // catch a second player's object, so it goes to the first.
  if (player == PLAYER_2 && s_isTwoPlayerGame != 1) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "FallingCatchable: player 2 assigned to a falling catchable in a single-player "
                                "mode; it belongs to player 1.\n");
    player = PLAYER_1;
  }
  // Construct runs after the remapping above, so a remapped object is logged as, and belongs to,
  // player 1.
  Construct(player);
  m_emitter->PlayEffect(m_whileFallingEffect);
  m_emitter->PlayEffect(m_onSpawnEffect);
}

FallingCatchable::FallingCatchable(const Vector2& position, const Vector2& velocity,
                                   const std::string& onSpawnEffect, const Rgba& onSpawnTint,
                                   const std::string& whileFallingEffect, const Rgba& whileFallingTint,
                                   const std::string& onCatchEffect, const Rgba& onCatchTint, Players player)
    : m_position(position),
      m_velocity(velocity),
      m_emitter(std::make_unique<EffectEmitter>(position, 0.0)),
      m_onSpawnEffect(onSpawnEffect),
      m_whileFallingEffect(whileFallingEffect),
      m_onCatchEffect(onCatchEffect),
      m_onCatchTint(onCatchTint) {
  // Unlike the untinted constructor, this one keeps a player 2 even when only one shooter plays.
  // Only the catch tint is stored; the other two tints are used once, here.
  Construct(player);
  PlayTintedEffect(m_whileFallingEffect, whileFallingTint);
  PlayTintedEffect(m_onSpawnEffect, onSpawnTint);
}

void FallingCatchable::Construct(Players player) {
  SetPlayer(player);
  LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: spawned at (%.0f, %.0f) for player %d\n", m_position.x,
                            m_position.y, static_cast<int>(GetPlayer()));
  EventSystem::Get().FireEvent("CatchableSpawned");
}

FallingCatchable::~FallingCatchable() {
  // The last particles finish on the scene's emitter.
  m_emitter->StopEmitting();
  NamedParams params;
  params.Set("EffectEmitter", m_emitter.get());
  // The emitter goes out in "TakeEffect" after emitting has stopped, so listeners receive an
  // emitter that no longer emits.
  EventSystem::Get().FireEvent("TakeEffect", &params);
}

Vector2 FallingCatchable::RandomStartVelocity() {
  // The angle runs from -pi/4 to -3pi/4 radians; with y growing downward these point up-right,
  // straight up or up-left. Example with the default vars and Random() / 32767.0 at 0.5: angle
  // -pi/2, speed 150 + 0.5 x 100 = 200, velocity (0, -200).
  const float angle = -0.7853982f - static_cast<float>(Random() / 32767.0) * 1.5707963f;
  const float low = FallingCatchableStartingMinVelocity.value;
  const float high = FallingCatchableStartingMaxVelocity.value;
  const float speed = low + static_cast<float>(Random() / 32767.0) * (high - low);
  return Vector2(std::cos(angle) * speed, std::sin(angle) * speed);
}

void FallingCatchable::PlayTintedEffect(const std::string& name, const Rgba& tint) {
  NamedParams variables;
  variables.Set("Tint", tint);
  m_emitter->PlayEffect(name, &variables);
}

void FallingCatchable::Update(double step) {
  const float seconds = static_cast<float>(step);
  // The bounds are read before this frame's move, so the push-back corrects how far the last frame
  // carried the object past a side edge.
  const AABB2d bounds = GetCollisionBounds();
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  if (field.mins.x > bounds.mins.x) {
    // Reflecting about an axis normal negates the x velocity. The position then shifts back by
    // exactly the overlap: for example, field.mins.x 0 and bounds.mins.x -4 move x by +4.
    m_velocity = Reflect(m_velocity, Vector2(1.0f, 0.0f));
    m_position.x += field.mins.x - bounds.mins.x;
  } else if (field.maxs.x < bounds.maxs.x) {
    m_velocity = Reflect(m_velocity, Vector2(-1.0f, 0.0f));
    m_position.x -= bounds.maxs.x - field.maxs.x;
  }
  // Position advances with the velocity held at the start of the step, and the acceleration
  // applies afterwards, so the added speed first moves the object next frame.
  m_position += m_velocity * seconds;
  m_velocity.y += GetFallingAcceleration() * seconds;
  // The emitter follows the object so the while-falling effect trails it.
  m_emitter->SetPosition(m_position);
  m_emitter->Update(step);
}

bool FallingCatchable::IsOutOfField() const {
  const AABB2d bounds = GetCollisionBounds();
  const AABB2d visible = VisibleRect();
  // Only player 2's objects, which fall upward, can leave through the top; any object leaves once
  // its top is below the visible bottom edge.
  if (GetPlayer() == PLAYER_2 && visible.mins.y > bounds.maxs.y) return true;
  return visible.maxs.y < bounds.mins.y;
}

void FallingCatchable::BeforeRemoval() {
  // A caught object skips the log and the event, so "MissCatchable" fires only for objects that
  // left the field.
  if (m_caught) return;
  LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: missed at (%.0f, %.0f)\n", m_position.x, m_position.y);
  EventSystem::Get().FireEvent("MissCatchable");
}

void FallingCatchable::EnqueueDraw(RenderQueue& queue) { queue.Add(std::make_unique<CatchableDrawCommand>(this)); }

void FallingCatchable::Draw() { m_emitter->Draw(); }

void FallingCatchable::Catch(Players player) {
  // The owner becomes the catcher first, so OnCaught and the events below report that player.
  SetPlayer(player);
  LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: caught at (%.0f, %.0f) by player %d, showing \"%s\"\n",
                            m_position.x, m_position.y, static_cast<int>(player), UnicodeToUtf8(m_catchText).c_str());
  EventSystem& events = EventSystem::Get();
  NamedParams text;
  LocalizedString shown;
  // Only the UnicodeString part of the LocalizedString is assigned, carrying the catch text into
  // the floating-text event.
  static_cast<UnicodeString&>(shown) = m_catchText;
  text.Set("Position", m_position);
  text.Set("Text", shown);
  text.Set("Tint", m_catchTextColor);
  text.Set("Player", player);
  events.FireEvent("DisplayFloatingText", &text);
  // The catch effect is requested from the scene at the catch position, not played on m_emitter;
  // the stored catch tint goes along as an effect variable.
  NamedParams effect;
  NamedParams variables;
  variables.Set("Tint", m_onCatchTint);
  effect.Set("EffectName", m_onCatchEffect);
  effect.Set("Position", m_position);
  effect.Set("EffectVariables", variables);
  effect.Set("Player", player);
  events.FireEvent("PlayShooterCatchEffect", &effect);
  OnCaught();
  // Set after OnCaught; from here IsFinished is true and BeforeRemoval stays silent.
  m_caught = true;
  // A catch by player 2 fires no "CatchableCaught".
  if (player == PLAYER_1 || player == PLAYER_NONE) events.FireEvent("CatchableCaught");
}

}  // namespace tesk
