/*
 * Holds the base behaviour of every shot, the coloured ball and the invisible probe. A shot is
 * drawn through a render-queue command that calls DrawAt with the full mode. It counts as finished
 * once its box lies wholly outside the play field, and reports a miss through events. The ball
 * adds a trail emitter that moves with it and starts a tinted tracer after its first reflector
 * bounce. Launching hands ownership of the shot to a ShotSink.
 */
#include "game/shooter/ShooterAmmo.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

namespace {

const char* const kBallShadow = "gfx/ball_shadow/ball_shadow";

// Holds a raw pointer to the ammunition, so the shot must outlive the command's execution in the
// queue.
class AmmoDrawCommand : public RenderQueue::RenderCommand {
 public:
  explicit AmmoDrawCommand(ShooterAmmo* ammo) : m_ammo(ammo) {}
  void Execute() override { m_ammo->DrawAt(m_ammo->GetPosition(), ShooterAmmo::kDrawFull); }
  SceneRenderPass GetPass() const override { return AboveGameplay; }
  float GetDepth() const override { return 1.0f; }
  const char* GetGroup() const override { return "ShooterAmmo"; }

 private:
  ShooterAmmo* m_ammo;
};

}  // namespace

ShooterAmmo::ShooterAmmo() {
  GameObject::SetPlayer(PLAYER_1);
  m_shadow = GetPlayfieldServices().GetTexture(kBallShadow);
}

ShooterAmmo::ShooterAmmo(const std::string& animationName) : ShooterAmmo() {
  AnimSystem* anims = GetAnimSystem();
  // With no animation system, an empty name or an unknown sequence, the shot keeps no animation;
  // HasAnimation then reports false and BallProjectile::Make rejects the ball.
  if (!anims || animationName.empty() || !anims->FindSequence(animationName)) return;
  m_animation = anims->CreateAnimInstance(animationName, nullptr);
  m_animSystem = anims;
}

ShooterAmmo::~ShooterAmmo() {
  // The instance is destroyed only through the system that created it, and only if that system is
  // still the current one.
  if (m_animation && m_animSystem && GetAnimSystem() == m_animSystem) m_animSystem->DestroyAnimInstance(m_animation);
}

void ShooterAmmo::EnqueueDraw(RenderQueue& queue) { queue.Add(std::make_unique<AmmoDrawCommand>(this)); }

bool ShooterAmmo::IsFinished() const {
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  const Vector2 lo = m_position - Vector2(m_radius, m_radius);
  const Vector2 hi = m_position + Vector2(m_radius, m_radius);
  // Touching counts as inside: with radius 10 and the centre at field.maxs.x + 10, lo.x equals
  // maxs.x, so the shot is not finished; at maxs.x + 11 it is.
  return field.maxs.x < lo.x || field.mins.x > hi.x || field.maxs.y < lo.y || field.mins.y > hi.y;
}

void ShooterAmmo::OnLeftField() {
  NamedParams params;
  params.Set("Player", GetPlayer());
  EventSystem& events = EventSystem::Get();
  if (GetPlayer() == PLAYER_1) {
    // The statistics count the miss before anyone reacts to it: a puzzle
    // ends on "OnShotMiss" and shows the level's accuracy at once.
    events.FireEvent("OnShotAccuracyMiss", &params);
    events.FireEvent("OnShotMiss", &params);
  }
  events.FireEvent("OnShotNoMatch", &params);
}

Texture* ShooterAmmo::GetCurrentFrame() const {
  if (!m_animation || !m_animation->sequence) return nullptr;
  return m_animation->sequence->GetFrameAtTime(m_animation->time);
}

void ShooterAmmo::DrawAt(const Vector2& position, int mode) {
  // Without an animation nothing is drawn, not even the shadow modes.
  if (!m_animation) return;
  Texture* texture = GetCurrentFrame();
  float scale = 1.0f;
  // kDrawFull and kDrawFullOther fall to the default case: the current frame at full size.
  // Secondary modes halve the frame, so a 64-high frame is drawn 32 high. Shadow modes swap in the
  // shadow texture, and the secondary shadows also halve it.
  switch (mode) {
    case kDrawSecondary1:
    case kDrawSecondary2: scale = 0.5f; break;
    case kDrawShadow:
    case kDrawShadowOther: texture = m_shadow; break;
    case kDrawSecondaryShadow1:
    case kDrawSecondaryShadow2:
      texture = m_shadow;
      scale = 0.5f;
      break;
    default: break;
  }
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer || !texture) return;
  const Vector2 size(texture->GetWidth(), texture->GetHeight());
  renderer->DrawTexturedRectCentered2d(texture, position, size * scale, 0.0f, Vector2(1.0f, 1.0f),
                                       Rgba(255, 255, 255, 255));
}

void ShooterAmmo::DrawPlayerNumber() {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  std::string text;
  FormatToString(text, "%i", static_cast<int>(GetPlayer()));
  renderer->DrawTextWithCurrentFont(m_position - Vector2(0.0f, 30.0f), Utf8ToUnicode(text), Rgba(255, 255, 0, 255),
                                    12.0f, 0.0f);
}

// --- BallProjectile ---------------------------------------------------------

std::unique_ptr<BallProjectile> BallProjectile::Make(const GamePieceFlavor& flavor) {
  if (!flavor.IsSet()) return nullptr;
  std::unique_ptr<BallProjectile> ball(new BallProjectile(flavor));
  // The rejected ball is destroyed here, so its destructor still raises "TakeEffect" for its
  // trail.
  if (!ball->HasAnimation()) return nullptr;
  return ball;
}

BallProjectile::BallProjectile(const GamePieceFlavor& flavor)
    : ShooterAmmo(flavor.GetBallRollAnimName(0)), m_flavor(flavor), m_trail(std::make_unique<EffectEmitter>()) {
  // The radius is half the first frame's height; it stays 0 when there is no frame.
  if (Texture* frame = GetCurrentFrame()) m_radius = 0.5f * frame->GetHeight();
}

BallProjectile::~BallProjectile() {
  // The emitter is stopped and offered to listeners through "TakeEffect" before the unique_ptr
  // deletes it along with the ball.
  m_trail->StopEmitting();
  NamedParams params;
  params.Set("EffectEmitter", m_trail.get());
  EventSystem::Get().FireEvent("TakeEffect", &params);
}

void BallProjectile::Update(double dt) {
  // The tracer starts once, after the first reflector bounce, tinted with the ball's colour.
  if (GetReflectorsHit() > 0 && !m_tracerStarted) {
    NamedParams params;
    params.Set("Tint", m_flavor.GetTint());
    m_trail->PlayEffect("Reflector_hit_tracer", &params);
    m_tracerStarted = true;
  }
  // The trail is placed before the move, so it lags one step behind the ball.
  m_trail->SetPosition(m_position);
  m_trail->Update(dt);
  // With velocity (0, -800) and dt 0.02, the ball moves 16 units up.
  m_position += m_velocity * static_cast<float>(dt);
}

void BallProjectile::DrawAt(const Vector2& position, int mode) {
  m_trail->Draw();
  ShooterAmmo::DrawAt(position, mode);
}

void BallProjectile::Launch(const Vector2& position, ShotSink& sink, Players player,
                            std::unique_ptr<ShooterAmmo> self) {
  m_position = position;
  // After this move the sink owns the ball; the lines below use only the arguments, not members.
  sink.AddProjectile(std::move(self));
  NamedParams params;
  params.Set("Position", position);
  params.Set("EffectName", std::string("Ball_shoot"));
  params.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &params);
}

std::string BallProjectile::GetLaunchSoundName() const {
  return m_flavor.IsWild() ? "LaunchWild" : "LaunchSphere";
}

std::optional<std::string> BallProjectile::GetReticleName(int orientation) const {
  // Only wild balls have a reticle effect. Any orientation other than left or right gets the
  // straight name.
  if (!m_flavor.IsWild()) return std::nullopt;
  if (orientation == kLeft) return std::string("reticle_wild_left");
  if (orientation == kRight) return std::string("reticle_wild_right");
  return std::string("reticle_wild");
}

// --- DummyProjectile --------------------------------------------------------

DummyProjectile::DummyProjectile(const Vector2& position, const Vector2& velocity, float radius) {
  m_position = position;
  m_velocity = velocity;
  m_radius = radius;
}

void DummyProjectile::Launch(const Vector2& position, ShotSink& sink, Players, std::unique_ptr<ShooterAmmo> self) {
  m_position = position;
  // Unlike the ball, the probe raises no launch effect.
  sink.AddProjectile(std::move(self));
}

}  // namespace tesk
