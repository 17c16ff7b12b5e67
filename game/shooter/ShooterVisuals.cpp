/*
 * Draws one shooter's skin and animates its recoil and tilt. The constructor makes up to three
 * paused animation layers (below the balls, above them, and a tinted top layer), loads an optional
 * shadow texture, copies the ammunition offsets and wires a three-state recoil machine. Each frame
 * the owner feeds horizontal moves to AddTilt and calls Update, which stores the frame time, steps
 * the recoil and decays the tilt. Draw then paints shadows, the below layer, the ammunition, the
 * above layer and the additive tinted layer, in that order, at the position shifted by the recoil.
 */
#include "game/shooter/ShooterVisuals.h"

#include <algorithm>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/BlendAndAlignment.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterGameVars.h"

namespace tesk {

namespace {

const Rgba kWhite(255, 255, 255, 255);

std::string WithoutLeadingSlashes(const std::string& name) {
  // Strips any leading slashes or backslashes: "/tex/shadow" gives "tex/shadow", and a name made
  // only of slashes gives an empty string.
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

void DrawCentred(PlatformRenderer& renderer, Texture* texture, const Vector2& at, float angle, const Rgba& colour) {
  // A null texture is skipped; otherwise it is drawn at its own pixel size.
  if (!texture) return;
  renderer.DrawTexturedRectCentered2d(texture, at, Vector2(texture->GetWidth(), texture->GetHeight()), angle,
                                      Vector2(1.0f, 1.0f), colour);
}

}  // namespace

ShooterVisuals::ShooterVisuals(const ShooterDescription& description)
    : m_shadowOffset(description.shadowOffset),
      m_primaryAmmoOffset(description.primaryAmmoOffset),
      m_secondaryAmmoOffset1(description.secondaryAmmoOffset1),
      m_secondaryAmmoOffset2(description.secondaryAmmoOffset2) {
  m_animSystem = GetAnimSystem();
  std::vector<AnimSequence*> sequences;
  auto make = [&](const std::string& name) -> AnimPlayback* {
    // Yields null without an animation system, a name or a known sequence. The layer is paused, so
    // its frame is picked by the getters rather than by playback.
    if (!m_animSystem || name.empty() || !m_animSystem->FindSequence(name)) return nullptr;
    AnimPlayback* layer = m_animSystem->CreateAnimInstance(name, nullptr);
    if (!layer) return nullptr;
    layer->playing = false;
    if (Texture* frame = FrameOf(layer)) m_frameSize = Vector2(frame->GetWidth(), frame->GetHeight());
    if (layer->sequence) sequences.push_back(layer->sequence);
    return layer;
  };
  // The below-spheres layer, made last, gives the frame size when present.
  m_tinted = make(description.aboveEverythingTintedAnim);
  m_above = make(description.aboveSpheresAnim);
  m_below = make(description.belowSpheresAnim);
  if (!description.shadowTexture.empty()) {
    m_shadowTexture = GetPlayfieldServices().GetTexture(WithoutLeadingSlashes(description.shadowTexture));
  }
  // The skin stays loaded with the level.
  for (AnimSequence* sequence : sequences) sequence->TagFramesWithLoadingChannel();

  // Resting goes to Recoiling on a shot, running StartRecoil; StepRecoil runs on each update while
  // recoiling; RecoilDone goes back to Resting.
  m_recoil.AddTransition(kResting, kShot, kRecoiling, &ShooterVisuals::StartRecoil);
  m_recoil.AddUpdateCallback(kRecoiling, &ShooterVisuals::StepRecoil);
  m_recoil.AddTransition(kRecoiling, kRecoilDone, kResting);
}

ShooterVisuals::~ShooterVisuals() {
  // The instances are destroyed only if the animation system that made them is still the current
  // one.
  if (m_animSystem && GetAnimSystem() == m_animSystem) {
    for (AnimPlayback** layer : {&m_below, &m_above, &m_tinted}) {
      if (*layer) m_animSystem->DestroyAnimInstance(*layer);
    }
  }
}

// Uses the playback's own time, and serves only to take the frame size in the constructor.
Texture* ShooterVisuals::FrameOf(const AnimPlayback* layer) const {
  if (!layer || !layer->sequence) return nullptr;
  return layer->sequence->GetFrameAtTime(layer->time);
}

Texture* ShooterVisuals::GetBelowFrame() const {
  return m_below && m_below->sequence ? m_below->sequence->GetFrameAtTime(GetFrameTime()) : nullptr;
}
Texture* ShooterVisuals::GetAboveFrame() const {
  return m_above && m_above->sequence ? m_above->sequence->GetFrameAtTime(GetFrameTime()) : nullptr;
}
Texture* ShooterVisuals::GetTintedFrame() const {
  return m_tinted && m_tinted->sequence ? m_tinted->sequence->GetFrameAtTime(GetFrameTime()) : nullptr;
}

void ShooterVisuals::StartRecoil() {
  // The rate is read from the game variable when the recoil starts, so a change takes effect from
  // the next shot.
  m_recoilOffset = 0.0f;
  m_recoilRate = ShooterShotRecoilRatePerSecond;
}

void ShooterVisuals::StepRecoil() {
  // The recoil moves out at the rate, turns back once past the length, and ends at or below 0.
  // With rate 100, length 5 and 0.02 s steps the offset goes 2, 4, then 5 with the rate reversed,
  // then 3, 1, then 0 and done. A rate of 0 or below ends the recoil on the first step.
  m_recoilOffset += static_cast<float>(m_frameTime) * m_recoilRate;
  const float length = ShooterLengthOfRecoil;
  if (m_recoilOffset > length) {
    m_recoilRate = -m_recoilRate;
    m_recoilOffset = length;
  } else if (m_recoilOffset <= 0.0f) {
    m_recoilOffset = 0.0f;
    m_recoil.HandleEvent(kRecoilDone, this);
  }
}

void ShooterVisuals::AddTilt(const Vector2& oldPosition, const Vector2& newPosition) {
  // A move of 10 units with a full tilt of 50 adds 0.2; a full tilt of 0 disables tilting.
  const float full = ShooterFullTiltAmount;
  if (full != 0.0f) m_tilt += (newPosition.x - oldPosition.x) / full;
}

void ShooterVisuals::Update(double dt) {
  // Stored before the recoil update, because StepRecoil reads it.
  m_frameTime = dt;
  m_recoil.Update(this);
  const float sign = m_tilt > 0.0f ? 1.0f : (m_tilt < 0.0f ? -1.0f : 0.0f);
  m_tilt -= static_cast<float>(dt) * static_cast<float>(ShooterTiltRateOfDecay) * sign;
  // Decay moves the tilt toward 0 without crossing it and keeps it within -1 to 1. A tilt of 0.3
  // with rate 2 and dt 0.1 gives 0.1; on the next frame it would reach -0.1 and is clamped to 0.
  m_tilt = sign < 0.0f ? std::clamp(m_tilt, -1.0f, 0.0f) : std::clamp(m_tilt, 0.0f, 1.0f);
}

Vector2 ShooterVisuals::GetDrawPosition(const Shooter& shooter) const {
  // The recoil shifts the shooter along y only.
  return shooter.GetPosition() + Vector2(0.0f, m_recoilOffset);
}

AABB2d ShooterVisuals::GetCatchBounds(const Shooter& shooter) const {
  // Player 2's shooter has no catch area unless s_isTwoPlayerGame is exactly 1. The box is the
  // last frame size centred on the drawn position, and has zero size when no layer was made.
  if (shooter.GetPlayerNumber() == PLAYER_2 && s_isTwoPlayerGame != 1) return AABB2d();
  const Vector2 centre = GetDrawPosition(shooter);
  const Vector2 half = m_frameSize * 0.5f;
  return AABB2d(centre - half, centre + half);
}

void ShooterVisuals::Draw(const Shooter& shooter) {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  const Vector2 at = GetDrawPosition(shooter);
  // The direction multiplies the ammunition offsets, so a shooter with a negative direction
  // mirrors them.
  const float d = static_cast<float>(shooter.GetDirection());
  const float angle = shooter.GetAngle();
  // The vertical shift of the shadows is ShadowOffset times 32.
  const Vector2 shadow(0.0f, static_cast<float>(ShadowOffset) * 32.0f);
  ShooterAmmo* primary = shooter.GetPrimaryShooterAmmo();
  ShooterAmmo* secondary = shooter.GetSecondaryShooterAmmo();

  // The skin's own shadow: below the bottom shooter, and for the top one
  // (drawn upside down) the same shift, so light falls alike on both.
  if (m_shadowTexture) DrawCentred(*renderer, m_shadowTexture, at + shadow, angle, Rgba(0, 0, 0, 255));
  if (primary) primary->DrawAt(at + m_primaryAmmoOffset * d + shadow, ShooterAmmo::kDrawShadow);
  if (secondary) {
    secondary->DrawAt(at + m_secondaryAmmoOffset1 * d + shadow, ShooterAmmo::kDrawSecondaryShadow1);
    secondary->DrawAt(at + m_secondaryAmmoOffset2 * d + shadow, ShooterAmmo::kDrawSecondaryShadow2);
  }
  DrawCentred(*renderer, GetBelowFrame(), at, angle, kWhite);
  if (primary) primary->DrawAt(at + m_primaryAmmoOffset * d, ShooterAmmo::kDrawFull);
  if (secondary) {
    secondary->DrawAt(at + m_secondaryAmmoOffset1 * d, ShooterAmmo::kDrawSecondary1);
    secondary->DrawAt(at + m_secondaryAmmoOffset2 * d, ShooterAmmo::kDrawSecondary2);
  }
  DrawCentred(*renderer, GetAboveFrame(), at, angle, kWhite);
  // The tinted layer takes the primary shot's tint, or white when there is none. It is added with
  // additive blending, and the usual alpha blending is restored afterwards.
  if (Texture* tinted = GetTintedFrame()) {
    const Rgba colour = primary ? primary->GetTint() : kWhite;
    renderer->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_ONE);
    DrawCentred(*renderer, tinted, at, angle, colour);
    renderer->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
  }
}

}  // namespace tesk
