#pragma once
// TrainPiece: one piece of a train, a TrackMover that can be inserted (it
// slides from where a shot struck into its place on the track), carries
// the flags the train's movement and matching use (joined to the piece
// behind, held out of matching, shootable), can be highlighted (the
// potential-match glow and the blinking strobe), draws a shadow, and can
// wait hidden for a delayed appearance effect. The kinds are TrainBall and
// TrainPusher; a train owns its pieces.
//
//   piece->SetHighlight(true, 0.5);          // blinks every half second
//   while (!piece->IsInserted()) piece->UpdateInsertion(dt);
//
// Main thread only.

#include <string>

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/TrackMover.h"

namespace tesk {

class TrainPiece : public TrackMover {
 public:
  // The picture of both highlights.
  static constexpr const char* kHighlightTexture = "gfx/powerups/effects/ballhighlight";
  // Depths that put shadows, then highlights, before the pieces of a pass.
  static constexpr float kShadowDepth = -3.4028235e38f;
  static constexpr float kHighlightDepth = -2.7222588e38f;

  TrainPiece();

  void EnqueueDraw(RenderQueue& queue) override;
  void Update(double step) override;
  Vector2 GetDrawOffset() const override { return m_insertionOffset; }
  void SetShootable(bool shootable) override { m_shootable = shootable; }

  virtual bool IsPusher() const = 0;
  virtual bool IsForceBall() const = 0;
  virtual bool MatchesFlavor(const GamePieceFlavor& flavor) const { return false; }
  virtual bool CanBeMatchedBy(const TrainPiece& other) const { return false; }
  virtual bool CanMatchWith(const TrainPiece& other) const { return false; }
  virtual bool HasSameFlavorAs(const TrainPiece& other) const { return false; }
  virtual bool SharesFlavorWith(const TrainPiece& other) const { return false; }
  virtual GamePieceFlavor GetFlavor() const { return GamePieceFlavor(); }
  // The train took it off.
  virtual void OnRemoved() {}
  virtual void SetMatchHold() { m_matchHold = true; }
  virtual void ClearMatchHold() { m_matchHold = false; }
  virtual bool IsMatchHeld() const { return m_matchHold; }
  // One frame of sliding into place (only while not inserted).
  virtual void UpdateInsertion(float step);
  virtual bool IsInserted() const { return m_insertionProgress >= 1.0f; }
  virtual Rgba GetTint() const { return Rgba(255, 255, 255, 255); }
  // The kind's own per-frame logic.
  virtual void UpdateOwnState(double step) {}

  // On: starts blinking (visible first) unless already on, when only the
  // period changes; answers whether it started. Off: stops.
  bool SetHighlight(bool on, double period);
  void SetPotentialMatchHighlight(bool on);
  // The piece waits hidden until its delayed effect plays.
  void SetPuzzleFlag() { m_puzzleFlag = true; }
  bool HasPuzzleFlag() const { return m_puzzleFlag; }
  void SetEffectTimeAndName(double delay, const std::string& name);

  bool IsJoined() const { return m_joined; }
  void SetJoined(bool joined) { m_joined = joined; }
  bool IsShootable() const { return m_shootable; }
  bool IsHighlighted() const { return m_highlighted; }
  bool IsBlinkOn() const { return m_blinkOn; }
  bool HasPotentialMatchHighlight() const { return m_potentialMatchHighlight; }
  const Vector2& GetInsertionOffset() const { return m_insertionOffset; }
  void SetInsertionOffset(const Vector2& offset) { m_insertionOffset = offset; }
  float GetInsertionProgress() const { return m_insertionProgress; }
  void SetInsertionProgress(float progress) { m_insertionProgress = progress; }
  int GetReflectorsHit() const { return m_reflectorsHit; }
  void SetReflectorsHit(int count) { m_reflectorsHit = count; }
  int GetMatchCheck() const { return m_matchCheck; }
  void SetMatchCheck(int mode) { m_matchCheck = mode; }
  // Marked for destruction: the piece is about to go (a segment whose
  // first piece is marked takes no part in matching across a gap).
  bool IsMarkedForDestruction() const { return m_markedForDestruction; }
  void MarkForDestruction() { m_markedForDestruction = true; }
  void UnmarkForDestruction() { m_markedForDestruction = false; }
  bool GetPuzzleLayoutFlag() const { return m_puzzleLayoutFlag; }
  void SetPuzzleLayoutFlag(bool on) { m_puzzleLayoutFlag = on; }

  // The train's debug view of this piece: a label beside the track with
  // its index (and the train's facing, R for -1), velocity and joint, and a
  // circle on it (red for the train's first piece, green for its last).
  void DrawDebug(int index, bool firstOfTrain, bool lastOfTrain, int trainFacing);

  // Draw functions of the queued commands.
  void DrawHighlight();
  void DrawStrobingHighlight();
  void DrawShadow();

 protected:
  int m_reflectorsHit = 0;
  Vector2 m_insertionOffset;
  float m_insertionProgress = 1.0f;
  int m_matchCheck = 1;

 private:
  bool IsWithinSegment() const;

  double m_effectDelay = -1.0;
  std::string m_delayedEffectName;
  bool m_joined = false;
  bool m_potentialMatchHighlight = false;
  bool m_puzzleLayoutFlag = false;
  bool m_markedForDestruction = false;
  bool m_shootable = true;
  bool m_puzzleFlag = false;
  bool m_highlighted = false;
  bool m_blinkOn = false;
  double m_blinkPeriod = 0.0;
  double m_blinkTimer = 0.0;
  bool m_matchHold = false;
};

}  // namespace tesk
