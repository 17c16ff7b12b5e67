/*
 * Steps, draws and hit-tests one particle. Update ages and moves the particle and, when it has an
 * owning instance, re-reads colour, scale and emitter-follow share from the owner's curves at its
 * life fraction. Draw picks one look in this order: a frame of its sequence, else text for its
 * type index, else its sub-effect's own drawing. Picture draws reuse the last drawn look while the
 * particle stays within the held limits. The emitter callbacks pass the followed share of the
 * emitter's moves and turns on to the particle and its sub-effect.
 */
#include "engine/fx/effects/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Vector3.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/fx/effects/ParticleEffectInstance.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {

// Turns v by angle radians; with angle pi/2, (1, 0) becomes (0, 1).
Vector2 RotateVector(const Vector2& v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return Vector2(v.x * c - v.y * s, v.y * c + v.x * s);
}

Particle::Particle() = default;
Particle::~Particle() = default;

void Particle::Update(double dt, const Vector2& acceleration) {
  age += dt;
  // Life fraction for the curves: age 1.5 of lifespan 3 gives 0.5. Past the lifespan it stays 1,
  // and a lifespan of 0 or less reads the curve ends at once.
  const double t = lifespan > 0.0 ? std::clamp(age / lifespan, 0.0, 1.0) : 1.0;
  const float fdt = static_cast<float>(dt);
  // Position moves with the velocity from before this step's acceleration is added.
  position += velocity * fdt;
  velocity += acceleration * fdt;
  rotation += rotationalSpeed * fdt;
  if (owner) {
    const float ft = static_cast<float>(t);
    colour = owner->GetColorAt(ft);
    scale = owner->GetDefinition()->GetScaleAt(ft);
    moveWithEmitter = owner->GetDefinition()->GetMoveWithEmitterAt(ft);
  }
  if (subEffect) subEffect->Update(dt);
}

bool Particle::DrawnLookHolds(const Vector2& size) const {
  // A particle never drawn, or one with a nonzero emitter-follow share, never reuses an old look.
  if (!m_drawn.valid || moveWithEmitter != 0.0f) return false;
  const auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) <= kHeldColourStep; };
  if (!near(colour.r, m_drawn.colour.r) || !near(colour.g, m_drawn.colour.g) || !near(colour.b, m_drawn.colour.b) ||
      !near(colour.a, m_drawn.colour.a)) {
    return false;
  }
  // A corner moves by no more than the centre's shift, plus its own growth,
  // plus the chord its turn sweeps at the corner's distance.
  const Vector2 half = size * 0.5f;
  const float grownX = (scale.x - m_drawn.scale.x) * half.x;
  const float grownY = (scale.y - m_drawn.scale.y) * half.y;
  const float cornerX = m_drawn.scale.x * half.x;
  const float cornerY = m_drawn.scale.y * half.y;
  // For a 64 by 32 picture at scale 1 the corner lies about 35.8 from the centre, and a turn of
  // 0.02 radians sweeps about 0.72. With a shift of 0.2 and no growth the sum of 0.92 stays under
  // the limit, so the old look is kept.
  const float shift = (position - m_drawn.position).Length() + std::sqrt(grownX * grownX + grownY * grownY) +
                      2.0f * std::abs(std::sin((rotation - m_drawn.rotation) * 0.5f)) *
                          std::sqrt(cornerX * cornerX + cornerY * cornerY);
  return shift < kHeldCornerShift;
}

void Particle::Draw(PlatformRenderer& renderer) {
  if (sequence) {
    if (Texture* frame = sequence->GetFrameAtTime(age)) {
      const Vector2 size = frame->GetSize();
      // The whole snapshot is replaced at once, so position, rotation, scale and colour always
      // come from the same frame.
      if (!DrawnLookHolds(size)) m_drawn = {true, position, rotation, scale, colour};
      // Draws the held snapshot, not the live values; rotation goes to the renderer in degrees.
      renderer.DrawTexturedRectCentered2d(frame, m_drawn.position, size, m_drawn.rotation * 57.29578f,
                                          m_drawn.scale, m_drawn.colour);
    }
  } else if (textIndex >= 0) {
    DrawText(renderer);
  } else if (subEffect) {
    subEffect->Draw();
  }
}

void Particle::DrawText(PlatformRenderer& renderer) {
  if (!owner) return;
  const auto& types = owner->GetDefinition()->particleTypes;
  // A text index outside the definition's types, or one whose type has no text definition, draws
  // nothing.
  if (static_cast<std::size_t>(textIndex) >= types.size() || !types[textIndex].text) return;
  const TextStringDefinition& d = *types[textIndex].text;
  const UnicodeString& text = owner->GetText(textIndex);
  // Set at the box's height, smaller when it would be wider than the box.
  const FontSystem* fonts = GetFontSystem();
  Vector2 measured = d.font ? d.font->GetTextSize(text, d.size.y)
                            : (fonts ? fonts->GetTextSize(text, nullptr, d.size.y) : Vector2(0.0f, d.size.y));
  // A 100 by 20 box with text measuring 200 by 20 at height 20 gives fit 0.5 and a drawn height of
  // 10; text measuring zero on either axis gets height 0.
  const float fit = (measured.x == 0.0f || measured.y == 0.0f)
                        ? 0.0f
                        : std::min(d.size.x / measured.x, d.size.y / measured.y);
  const float height = measured.y * fit;
  // The box is 1.2 times the definition's size, centred on the origin that the view transforms
  // below place at the particle.
  const AABB2d box(d.size.x * -0.6f, d.size.y * -0.6f, d.size.x * 0.6f, d.size.y * 0.6f);
  // Translating, then scaling, then rotating scales and turns the text about the particle's
  // position; the push and pop limit the change to this draw.
  renderer.PushViewMatrix();
  renderer.TranslateView(Vector3(position.x, position.y, 0.0f));
  renderer.ScaleViewAbout2d(scale, Vector2(0.0f, 0.0f));
  renderer.RotateViewAboutPoint(rotation, Vector2(0.0f, 0.0f));
  renderer.DrawTextInBox(box, text, colour, height, d.font, 1, 1);
  renderer.PopViewMatrix();
}

bool Particle::HitTest(const Vector2& point) const {
  if (!sequence) return false;
  // Size comes from the frame at age 0, whatever the particle's present age.
  Texture* frame = sequence->GetFrameAtTime(0.0);
  if (!frame) return false;
  // The point is turned back by the particle's rotation and divided by its scale, so the test is
  // against the unscaled frame rectangle, counting its low edges as inside and its high ones as
  // outside.
  Vector2 local = RotateVector(point - position, -rotation);
  local.x /= scale.x;
  local.y /= scale.y;
  const Vector2 half = frame->GetSize() / 2.0f;
  return -half.x <= local.x && local.x < half.x && -half.y <= local.y && local.y < half.y;
}

void Particle::OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition) {
  // Only the followed share moves: with share 0.5, an emitter move of (10, 0) shifts the particle
  // and its sub-effect by (5, 0).
  const Vector2 d = (newPosition - oldPosition) * moveWithEmitter;
  position += d;
  if (subEffect) subEffect->MoveBy(d);
}

void Particle::OnEmitterRotate(double oldRotation, double newRotation) {
  if (moveWithEmitter == 0.0f) return;
  // The particle turns around the emitter's position by its share of the emitter's turn, and its
  // velocity and facing turn with it.
  const float angle = static_cast<float>(moveWithEmitter * (newRotation - oldRotation));
  EffectEmitter* emitter = owner ? owner->GetEmitter() : nullptr;
  if (!emitter) {
    LogSystem::Get().LogColored(Rgba(255, 0, 0, 255),
                                "Particle::OnEmitterRotate - Parent effect emitter nul on rotation.\n");
    return;
  }
  const Vector2 pivot = emitter->GetPosition();
  position = pivot + RotateVector(position - pivot, angle);
  velocity = RotateVector(velocity, angle);
  rotation += angle;
  if (subEffect) {
    // The sub-effect is placed at the turned position rather than shifted, then turned by the same
    // angle.
    subEffect->SetPosition(position);
    subEffect->RotateBy(angle);
  }
}

}  // namespace tesk
