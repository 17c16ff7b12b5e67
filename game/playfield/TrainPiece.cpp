/*
 * Gives every train piece its highlight blinking, its slide into place after insertion, a delayed
 * effect that reveals a hidden piece, and the queuing of its shadow and highlight draws ahead of
 * TrackMover's own. Update runs the base mover first, then the effect countdown, then the blink,
 * and last the kind's UpdateOwnState. The queued Draw functions check position and blink state
 * again when the queue runs them.
 */
#include "game/playfield/TrainPiece.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/StringHelpers.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

namespace {
// A null texture makes both highlight draws skip.
Texture* HighlightTexture() { return GetPlayfieldServices().GetTexture(TrainPiece::kHighlightTexture); }
}  // namespace

TrainPiece::TrainPiece() : TrackMover(std::string()) {
  // Asked early so that the picture is loaded before the first highlight.
  HighlightTexture();
}

// Turning on while already on only swaps the period and keeps the running blink phase; a fresh
// start resets the timer and begins in the visible phase. Turning off and a repeated on both
// return false.
bool TrainPiece::SetHighlight(bool on, double period) {
  if (!on) {
    m_blinkTimer = 0.0;
    m_blinkOn = false;
    m_highlighted = false;
    m_blinkPeriod = 0.0;
    return false;
  }
  if (m_highlighted) {
    m_blinkPeriod = period;
    return false;
  }
  m_blinkTimer = 0.0;
  m_blinkPeriod = period;
  m_blinkOn = true;
  m_highlighted = true;
  return true;
}

// Only this flag lets DrawHighlight draw; the strobe needs just the blink.
void TrainPiece::SetPotentialMatchHighlight(bool on) {
  m_potentialMatchHighlight = on;
  SetHighlight(on, 0.5);
}

// Used only while the puzzle flag is set; a delay of zero or less never fires.
void TrainPiece::SetEffectTimeAndName(double delay, const std::string& name) {
  m_effectDelay = delay;
  m_delayedEffectName = name;
}

// Example: speed 100, step 0.5, a 200-long offset and diameter 32: the offset is longer than one
// radius, so with a fast multiplier of 2 the move is 100, the offset halves to 100, and progress
// is 1 - clamp(100/32) = 0.
void TrainPiece::UpdateInsertion(float step) {
  float move = PieceInsertSpeed.Get() * step;
  const float length = m_insertionOffset.Length();
  const float diameter = m_radius * GetTrackPosition().GetScale() * 2.0f;
  // The first part of the way goes faster; the last radius at the normal
  // speed.
  if (length > diameter * 0.5f) move *= PieceFastInsertMultiplier.Get();
  // A move that reaches the remaining length, or a zero length, snaps into place, which also keeps
  // the division below off zero.
  if (!(move < length)) {
    m_insertionOffset = Vector2(0.0f, 0.0f);
    m_insertionProgress = 1.0f;
    return;
  }
  m_insertionOffset = m_insertionOffset * ((length - move) / length);
  const float rest = m_insertionOffset.Length();
  m_insertionProgress = diameter > 0.0f ? 1.0f - std::clamp(rest / diameter, 0.0f, 1.0f) : 0.0f;
}

void TrainPiece::Update(double step) {
  TrackMover::Update(step);
  // When the countdown ends, the piece stops hiding and one PlayEffect event carries its position,
  // the effect name and its flavor tint.
  if (m_puzzleFlag && m_effectDelay > 0.0) {
    m_effectDelay -= step;
    if (m_effectDelay <= 0.0) {
      m_puzzleFlag = false;
      NamedParams variables;
      variables.Set("Tint", GetFlavor().GetTint());
      NamedParams params;
      params.Set("Position", GetPosition());
      params.Set("EffectName", m_delayedEffectName);
      params.Set("EffectVariables", variables);
      EventSystem::Get().FireEvent("PlayEffect", &params);
    }
  }
  // Each toggle resets the timer, so a phase lasts just over one period.
  m_blinkTimer += step;
  if (m_highlighted && m_blinkTimer > m_blinkPeriod) {
    m_blinkTimer = 0.0;
    m_blinkOn = !m_blinkOn;
  }
  UpdateOwnState(step);
}

void TrainPiece::EnqueueDraw(RenderQueue& queue) {
  // Hidden pieces and pieces off either end of the track queue nothing; a negative pass falls back
  // to the foreground balls pass.
  if (m_puzzleFlag || GetTrackPosition().GetDistance() < 0.0f || GetTrackPosition().IsPastEnd()) return;
  const SceneRenderPass pass = GetPass() < 0 ? ForegroundBalls : GetPass();
  // The highlights draw nothing unless the piece blinks; only then are they
  // queued.
  if (m_highlighted) {
    queue.AddCall(this, &TrainPiece::DrawHighlight, pass, kHighlightDepth);
    queue.AddCall(this, &TrainPiece::DrawStrobingHighlight, pass, kHighlightDepth);
  }
  queue.AddCall(this, &TrainPiece::DrawShadow, pass, kShadowDepth);
  TrackMover::EnqueueDraw(queue);
}

// Both highlight draws skip a piece with no section, a segment index outside the section's
// lengths, or a distance outside 0 to that segment's length.
bool TrainPiece::IsWithinSegment() const {
  const TrackPosition& p = GetTrackPosition();
  const TrackSection* section = p.GetSection();
  if (!section || p.GetSegment() < 0 || p.GetSegment() >= static_cast<int>(section->m_segmentLengths.size())) {
    return false;
  }
  return p.GetDistance() >= 0.0f && p.GetDistance() <= section->m_segmentLengths[p.GetSegment()];
}

void TrainPiece::DrawHighlight() {
  if (!IsWithinSegment() || !m_potentialMatchHighlight || !m_highlighted || !m_blinkOn) return;
  Texture* picture = HighlightTexture();
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!picture || !renderer) return;
  renderer->DrawTexturedRectCentered2d(picture, GetPosition() + GetDrawOffset(), picture->GetSize() * GetDrawScale(),
                                       0.0f, Vector2(1.0f, 1.0f), GetTint());
}

// Drawn for any highlight, smaller than the potential-match glow and in a fixed colour rather than
// the piece's tint.
void TrainPiece::DrawStrobingHighlight() {
  if (!IsWithinSegment() || !m_highlighted || !m_blinkOn) return;
  Texture* picture = HighlightTexture();
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!picture || !renderer) return;
  renderer->DrawTexturedRectCentered2d(picture, GetPosition() + GetDrawOffset(),
                                       picture->GetSize() * (GetDrawScale() * 0.85f), 0.0f, Vector2(1.0f, 1.0f),
                                       Rgba(255, 180, 0, 255));
}

// Without a shadow image the current frame is drawn in black, with ShadowTransparency clamped to
// 0..255 as its alpha. The centre shifts along y by ShadowOffset times the diameter: radius 16,
// scale 1 and offset 0.1 give 3.2.
void TrainPiece::DrawShadow() {
  if (GetPass() == Reflections) return;
  const TrackPosition& p = GetTrackPosition();
  if (p.GetDistance() < 0.0f || p.IsPastEnd()) return;
  PlatformRenderer* renderer = GetObjectRenderer();
  Texture* picture = GetShadowImage();
  Rgba colour(255, 255, 255, 255);
  if (!picture) {
    picture = GetCurrentFrame();
    colour = Rgba(0, 0, 0, static_cast<std::uint8_t>(std::clamp(ShadowTransparency.Get(), 0, 255)));
  }
  if (!picture || !renderer) return;
  const float s = GetDrawScale();
  const float size = m_radius * 2.0f * s;
  const Vector2 centre = GetPosition() + GetDrawOffset() + Vector2(0.0f, ShadowOffset.Get() * size);
  renderer->DrawTexturedRectCentered2d(picture, centre, picture->GetSize() * (GetCosmeticScale() * s),
                                       GetDrawAngle(), Vector2(1.0f, 1.0f), colour);
}

void TrainPiece::DrawDebug(int index, bool firstOfTrain, bool lastOfTrain, int trainFacing) {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  const Vector2 p = GetPosition();
  TrackPosition ahead = GetTrackPosition(), behind = GetTrackPosition();
  ahead.Advance(5.0f);
  behind.Advance(-5.0f);
  auto unit = [](const Vector2& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : Vector2(1.0f, 0.0f);
  };
  const Vector2 forward = unit(ahead.GetPoint2D() - p);
  const Vector2 backward = unit(p - behind.GetPoint2D());
  // Beside the track, on the outer side of a bend.
  Vector2 side(-forward.y * 10.0f, forward.x * 10.0f);
  // A cross product of 0.1 or more between the two directions flips the label to the other side.
  if (forward.x * backward.y - forward.y * backward.x >= 0.1f) side = side * -1.0f;
  const Vector2 label = p + side;
  const Rgba white(255, 255, 255, 255);
  renderer->DrawVector2d(p, label, white, white, 1.0f);
  renderer->DrawAABB2d(label - Vector2(16.0f, 16.0f), label + Vector2(16.0f, 16.0f), Rgba(0, 0, 255, 255), true);
  renderer->DrawAABB2d(label - Vector2(16.0f, 16.0f), label + Vector2(16.0f, 16.0f), white, false);
  const Rgba mark = firstOfTrain ? Rgba(255, 0, 0, 100) : (lastOfTrain ? Rgba(0, 255, 0, 100) : Rgba(255, 255, 255, 100));
  renderer->DrawGradientCircle2d(p, 16.0f, mark, mark);
  // A black outline marks a piece joined to the one behind it.
  renderer->DrawCircle2d(p, 16.0f, IsJoined() ? Rgba(0, 0, 0, 255) : mark);
  renderer->DrawTextWithCurrentFont(p, FormatWideString("%d", index), Rgba(0, 0, 0, 255), 14.0f, 0.0f);
  const Vector2 corner = label - Vector2(16.0f, 16.0f);
  renderer->DrawTextWithCurrentFont(corner, FormatWideString("#%d(%c)", index, trainFacing == -1 ? 'R' : 'N'),
                                    Rgba(255, 255, 0, 255), 10.0f, 0.0f);
  renderer->DrawTextWithCurrentFont(corner + Vector2(0.0f, 8.0f), FormatWideString("%.02f", GetVelocity()), white,
                                    10.0f, 0.0f);
  renderer->DrawTextWithCurrentFont(corner + Vector2(0.0f, 16.0f), FormatWideString("%c", IsJoined() ? 'c' : ' '),
                                    white, 10.0f, 0.0f);
}

}  // namespace tesk
