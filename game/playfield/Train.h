#pragma once
// Train: one chain of pieces (coloured balls and a pusher at its tail) that
// rolls along the level's Track. It owns its pieces and keeps them sorted by
// ascending track distance; facing +1 travels toward increasing distance
// (its lead is the last entry), facing -1 the other way (its lead is the
// first entry). Runs of joined pieces are segments that move as one body.
//
//   Train train(&track, &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
//   float t = dt;
//   if (TrainPiece* hit = train.EvaluateShot(shot, t)) train.InsertShotBall(shot, hit);
//   train.Update(dt);             // move, roll shots in, match, pull back
//
// Events fired: "OnTrainEnter"/"OnTrainExit" (and "...Reverse") as the lead
// crosses sections, "OnChainReactionMatch", "OnShotMatch",
// "OnShotMatchFromReflector", "OnShotNoMatch", "OnShotAccuracyMiss",
// "OnDestroyedBall", "AddToPoints", "PlayEffect", "SpawnTreasure",
// "RefreshPotentialMatchHighlighting"; sounds go out as "PlaySound".
// Handled: "ClearMatchHighlighting", "HighlightPotentialMatches".
//
// The movement is in TrainMovement.cpp, shots in TrainShots.cpp, matching in
// TrainMatching.cpp and the operations of powerups and modes in
// TrainOperations.cpp. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Players.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrainShot.h"

namespace tesk {

class NamedParams;
class RenderQueue;
class Track;
class TrackSection;
class TrainBuildingStrategy;
class TrainPiece;
class TrainSegment;
class TrainScorpionLink;
class TrainBlockerLink;

enum TrainFacing : int { TRAIN_FACING_BACKWARD = -1, TRAIN_FACING_FORWARD = 1 };

class Train : public TrackSwitchLocker {
 public:
  using PieceList = std::vector<TrainPiece*>;

  Train(Track* track, TrainBuildingStrategy* strategy, Players player, TrainFacing facing, int extra);
  ~Train() override;
  Train(const Train&) = delete;
  Train& operator=(const Train&) = delete;

  // One frame: speed, movement, roll-in, matches, pull-back.
  void Update(float seconds);

  // ---- Structure
  const PieceList& GetPieces() const { return m_pieces; }
  int GetNumPieces() const { return static_cast<int>(m_pieces.size()); }
  bool IsEmpty() const { return m_pieces.empty(); }
  // The tail-end entry when it is a pusher, else null.
  TrainPiece* GetTailPiece() const;
  TrackPosition GetTailPosition() const;
  // The lead entry; null for an empty train.
  TrainPiece* GetLeadPiece() const;
  // Index of the piece in the list; -1 for a null piece. A piece of another
  // train fails an assertion.
  int FindIndexForPiece(const TrainPiece* piece) const;
  TrainPiece* GetPrevPiece(const TrainPiece* piece) const;
  TrainPiece* GetNextPiece(const TrainPiece* piece) const;
  TrainPiece* GetPieceBehind(const TrainPiece* piece) const;
  TrainPiece* GetPieceInFront(const TrainPiece* piece) const;
  bool IsPieceInFrontJoined(const TrainPiece* piece) const;
  float GetLength() const;
  float GetSpan() const;
  // 2: the other train touches this one from behind, 1: this lead touches
  // the other ahead, 0: no contact; `out` the overlap (or -1).
  int GetGapToTrain(const Train& other, float& out) const;
  void MergeTrain(Train& other);
  bool HasInsertingBall() const;
  bool HasUnsettledPieces() const;
  bool IsLeadPieceInDanger() const;
  bool IsTailPieceInSpawnRestrictiveSection() const;
  bool HasReachedTrackEnd() const;
  bool HasFullyExitedTrack() const;
  bool IsLeadPieceBeforeTrackStart() const;
  float GetLeadDistanceToEnd() const;
  float GetTailDistanceFromStart() const;
  int CountForceBalls() const;
  void SetAllPieceVelocities(float velocity);
  void RaiseTrainEnter(const TrackPosition& from, const TrackPosition& to);
  void RaiseTrainExit(const TrackPosition& from, const TrackPosition& to);
  void DrawDebug();
  void DestroyPiecesOnSection(TrackSection* section) override { DestroyBallsInSection(section); }

  // Index neighbours by facing (-1 when none).
  int IndexBehind(int index) const;
  int IndexInFront(int index) const;
  int LeadIndex() const;
  int TailEndIndex() const;
  TrainPiece* At(int index) const { return index < 0 ? nullptr : m_pieces[static_cast<std::size_t>(index)]; }
  // Radius along the track: size times base radius.
  static float RadiusOf(const TrainPiece& piece);

  // ---- Movement
  void SetSegmentVelocity(int index, float velocity);
  bool PushLeadSegmentBack(float distance);
  bool IsAlongFacing(float x) const { return (x >= 0.0f && m_facing > 0) || (x <= 0.0f && m_facing < 0); }
  bool IsAgainstFacing(float x) const { return (x >= 0.0f && m_facing < 0) || (x <= 0.0f && m_facing > 0); }

  // ---- Shots
  TrainPiece* EvaluateShot(const TrainShot& shot, float& seconds) const;
  // Makes the new piece of a shot that struck `struck` and inserts it.
  TrainPiece* InsertShotBall(const TrainShot& shot, TrainPiece* struck);
  // The computer player's score of this train for a shot of `flavor` fired
  // from `shooterPosition`; adds to `shotProbability`.
  int EvaluateShotForAI(const GamePieceFlavor& flavor, const Vector2& shooterPosition, float ammoRadius,
                        float weightMultiplier, float& shotProbability) const;

  // ---- Matching
  void AddMatchCheck(int index, bool fromShot, Players player);
  // "OnDestroyedBall" names who destroyed the ball: `destroyer` when given
  // (the player whose match took it), else the ball's own player.
  void DestroyPiece(int index, const std::string& effectName, bool addPoints, bool raiseDestroyed,
                    std::optional<Players> destroyer = std::nullopt);
  void PlayCollapseSound(int count);
  void RefreshMatchHighlighting();
  void OnHighlightPotentialMatches(const NamedParams& params);
  void OnClearMatchHighlighting(const NamedParams& params);

  // ---- Operations of powerups and modes
  void DestroyBallsOfFlavor(const GamePieceFlavor& flavor);
  int DestroyBallsInRect(const Vector2& boxMin, const Vector2& boxMax, const std::string& effectName,
                         bool report);
  int DestroyBallsInRect(const Vector2& boxMin, const Vector2& boxMax) {
    return DestroyBallsInRect(boxMin, boxMax, std::string(), true);
  }
  int DestroyBallsNearPoint(const Vector2& point, float radius);
  void DestroyBallsInSection(TrackSection* section);
  void DestroyFrontPieces(int count);
  void DestroyLastPiece();
  void ReplaceBallFlavor(const GamePieceFlavor& from, const GamePieceFlavor& to);
  void RecolorBallsInRadius(const GamePieceFlavor& flavor, const Vector2& point, float radius, Players player);
  void SortBallsByColor();
  void SetForceBallEffectsActive(bool active);
  void PlayEffectOnPieces(const std::string& effectName, float minSeconds, float maxSeconds);
  void SetPuzzleFlagOnAllPieces();
  // Destroys every ball; each may drop a coin (CrushBonusChancePerBall),
  // handed to `spawnCoin` with its place and player.
  void CrushBalls(const std::function<void(const Vector2&, Players)>& spawnCoin);
  void FeedScorpion(TrainScorpionLink& scorpion);
  void HitTrackBlocker(TrainBlockerLink& blocker);
  // Whether a mover could pass the switches between the lead and the end
  // (or, with the train blocker active, two sections before it).
  bool QueryLeadRange(bool trainBlockerActive);
  // Takes the last entry out (not deleted) and hands it over.
  TrainPiece* PopLastPiece();
  Vector2 PlayCollapseScarab(float& fraction);
  void GetFlavorsPresent(std::map<GamePieceFlavor, int>& out, bool skipOffTrack, bool skipForceBalls) const;
  void GetFlavorWeightsByPosition(std::map<GamePieceFlavor, int>& out) const;
  GamePieceFlavor GetLongestRunFlavor(int count) const;
  bool GetLeadPositionAhead(TrackPosition& lead, TrackPosition& end, float& fraction);
  void EnqueueDrawPieces(RenderQueue& queue, const Vector2& offset);

  // ---- Fields
  Track* GetTrack() const { return m_track; }
  TrainFacing GetFacing() const { return m_facing; }
  void SetFacing(TrainFacing facing) { m_facing = facing; }
  Players GetPlayer() const { return m_player; }
  void SetPlayer(Players player) { m_player = player; }
  int GetChainReactionCount() const { return m_chainReactionCount; }
  void SetChainReactionCount(int count) { m_chainReactionCount = count; }
  float GetSpeedMultiplier() const { return m_speedMultiplier; }
  void SetSpeedMultiplier(float multiplier) { m_speedMultiplier = multiplier; }
  float GetInitialLength() const { return m_initialLength; }
  bool CanLoseAtEnd() const { return m_canLoseAtEnd; }
  void SetCanLoseAtEnd(bool on) { m_canLoseAtEnd = on; }
  bool HasControlledSpeed() const { return m_controlledSpeed; }
  void SetControlledSpeed(bool on) { m_controlledSpeed = on; }
  // A standing train (a puzzle's) never moves its reference segment (the
  // tail's, or the lead's while the track is reversed) until the level is
  // over: a run pulled back onto it stops there instead of knocking it back.
  bool StandsStill() const { return m_standsStill; }
  void SetStandsStill(bool on) { m_standsStill = on; }
  bool NeedsHighlightRefresh() const { return m_highlightRefresh; }

  // The battle scene's count of successive matches per player.
  static int s_successiveMatches[3];

 private:
  friend class TrainSegment;
  struct MatchCheck {
    TrainPiece* piece;
    bool fromShot;
    Players player;
  };
  // A piece a match of this frame destroys, and the player whose match it
  // was (the points of the match are that player's, and so is the ball).
  struct PendingDestruction {
    int index;
    Players player;
  };
  bool IsPendingDestruction(int index) const;

  // Movement (TrainMovement.cpp).
  void UpdateVelocity(float seconds);
  void LimitSegmentSpeeds();
  void MoveSegmentsFromLead(float seconds);
  void MoveSegmentsFromTail(float seconds);
  void MoveSegment(const TrainSegment& segment, float distance);
  bool MoveSegmentForward(const TrainSegment& segment, float distance, bool retry);
  bool MoveSegmentBackward(const TrainSegment& segment, float distance, bool retry);
  void CollidePieces(int rear, int front);
  void RaiseLeadCrossings(TrainPiece* piece, const TrackPosition& from, const TrackPosition& to);
  void UpdateContactState();
  void CloseGaps(float seconds);
  void ComeToRest(int index, float seconds);
  void ClearStaleMatchHolds();
  // Shots (TrainShots.cpp).
  void UpdateInsertingPieces(float seconds);
  void PlayShotCollisionSound(TrainPiece* behind, TrainPiece* added, TrainPiece* front);
  // Matching (TrainMatching.cpp).
  void ProcessPendingShots();
  void FindMatches(const MatchCheck& check);
  void RaiseMatchEvents(int first, int last, TrainPiece* piece, bool fromShot, Players player);
  // Drops the empty entries a destruction pass left.
  void RemoveEmptyEntries();
  // Walks the balls from the piece in front of the tail piece toward the
  // lead; `destroy` answers whether to destroy one. Applies the gap rule.
  template <typename Pred>
  int DestroyWalking(Pred destroy, const std::string& effectName, bool addPoints, bool raiseDestroyed);

  PieceList m_pieces;
  std::vector<PendingDestruction> m_destroyList;
  int m_chainReactionCount = 0;
  Track* m_track = nullptr;
  float m_speedMultiplier = 1.0f;
  float m_initialLength = 0.0f;
  bool m_highlightRefresh = true;
  TrainFacing m_facing = TRAIN_FACING_FORWARD;
  bool m_canLoseAtEnd = true;
  bool m_controlledSpeed = true;
  bool m_standsStill = false;
  Players m_player = PLAYER_NONE;
  std::vector<MatchCheck> m_matchChecks;
  // Shot balls whose roll-in already reported "OnShotNoMatch".
  std::vector<const TrainPiece*> m_noMatchReported;

  struct Connections;
  std::unique_ptr<Connections> m_connections;
};

// Sound names carry the ball set's postfix: PlayTrainSound("CollideSpheresPath", PLAYER_1).
void PlayTrainSound(const std::string& name);

}  // namespace tesk
