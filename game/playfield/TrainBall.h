#pragma once
// TrainBall: the coloured ball of a train, a TrainPiece of one flavour. It
// rolls its flavour's roll animation, casts the common ball shadow, shows a
// reflection, answers for its flavour in matching, and announces every
// track section it enters or leaves ("OnBallEnter", "OnBallExit").
//
//   auto ball = std::make_unique<TrainBall>(GamePieceFlavor::FromName("red", PLAYER_1));
//   ball->SetTrackPosition(TrackPosition(track.GetFirstSection()));
//
// A ball made from a shot (InsertedShot) starts where the shot struck and
// slides into its place while its size grows from nothing.

#include "game/playfield/TrainPiece.h"

namespace tesk {

// What a ball made from a shot takes of the shot.
struct InsertedShot {
  Vector2 position;        // where the shot is
  GamePieceFlavor flavor;  // its colour
  int matchCheck = 1;      // how the train checks it for matches
};

class TrainBall : public TrainPiece {
 public:
  static constexpr const char* kShadowTexture = "gfx/ball_shadow/ball_shadow";

  // A built ball: inserted, not yet on the track.
  explicit TrainBall(const GamePieceFlavor& flavor);
  // A ball from a shot that hit the train at `position`, rolling in.
  TrainBall(const InsertedShot& shot, const TrackPosition& position, int reflectorsHit, Players player,
            float velocity);

  // Recolours the ball, keeping its rolling phase.
  void SetFlavor(const GamePieceFlavor& flavor);

  float GetSize() const override { return m_insertionProgress * m_position.GetScale(); }
  float GetDrawScale() const override { return 1.0f + m_insertionProgress * (m_position.GetScale() - 1.0f); }
  void SetTrackPosition(const TrackPosition& position) override;
  Texture* GetReflectionImage() const override { return GetCurrentFrame(); }
  float GetRollFactor() const override { return 3.1415927f; }
  void DrawDebugExtra() override;
  bool IsPusher() const override { return false; }
  bool IsForceBall() const override { return m_flavor.IsForceBall(); }
  bool MatchesFlavor(const GamePieceFlavor& flavor) const override { return m_flavor.Matches(flavor); }
  bool CanBeMatchedBy(const TrainPiece& other) const override { return other.CanMatchWith(*this); }
  bool CanMatchWith(const TrainPiece& other) const override;
  bool HasSameFlavorAs(const TrainPiece& other) const override { return other.GetFlavor().Matches(m_flavor); }
  bool SharesFlavorWith(const TrainPiece& other) const override { return other.HasSameFlavorAs(*this); }
  GamePieceFlavor GetFlavor() const override { return m_flavor; }
  Rgba GetTint() const override { return m_flavor.GetTint(); }

 private:
  void TakeFlavorLook();

  GamePieceFlavor m_flavor;
};

}  // namespace tesk
