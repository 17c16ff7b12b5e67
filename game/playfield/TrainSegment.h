#pragma once
// TrainSegment and MatchRun: two short-lived views over a train's piece
// list, built on demand around one piece and thrown away at once (plain
// records on the stack; they own and allocate nothing).
//
//   TrainSegment seg(train, index);   // the pieces touching it, moving as one
//   seg.SetVelocity(120.0f);
//   MatchRun run(train, index, /*crossGaps*/ true, /*ignorePusherBehind*/ false);
//   if (run.IsMatch()) ...           // three or more, rolling in or closing a gap
//
// Pieces are named by their index in the train's list; -1 is "none". "First"
// is the end toward the train's tail, "last" the end toward its lead.

namespace tesk {

class Train;

class TrainSegment {
 public:
  // The segment around the piece at `index`; -1 gives an empty segment.
  TrainSegment(Train& train, int index);

  bool IsEmpty() const { return m_first < 0; }
  int GetFirst() const { return m_first; }
  int GetLast() const { return m_last; }
  float GetVelocity() const;
  float GetStep(float seconds) const { return GetVelocity() * seconds; }
  void SetVelocity(float velocity);
  // Pieces from the first to the last.
  int GetNumPieces() const;
  float GetPusherForce() const;
  float GetForceBallForce() const;
  float GetMass() const;
  float GetDrivingMass() const;
  float GetMomentum() const;
  // Free-running velocity update of battle trains.
  void ApplyForces(float seconds);
  // Moves the segment by `step` (signed track distance); `direction` is the
  // train's facing to move toward the lead, its negation toward the tail.
  // Answers false when a switch refused a piece (it stops before it).
  bool Move(float step, float direction);

  // The first piece is marked held out of matching.
  bool IsHeld() const { return m_held; }
  // The first piece is a ball, not joined, and the piece behind it matches
  // it (a pusher behind always does).
  bool HasMatchBehindAcrossGap() const { return m_matchBehindAcrossGap; }
  // The first piece is a pusher or joined to one.
  bool IsPushed() const { return m_pushed; }

  // Multiplies ForceBallForce; scenes set it from the difficulty.
  static void SetForceBallForceMultiplier(float multiplier) { s_forceBallForceMultiplier = multiplier; }
  // 1 when the battle was decided at the start end of the track.
  static void SetBattleOutcome(int outcome) { s_battleOutcome = outcome; }

 private:
  Train* m_train;
  int m_first = -1;
  int m_last = -1;
  bool m_held = false;
  bool m_matchBehindAcrossGap = false;
  bool m_pushed = false;

  static float s_forceBallForceMultiplier;
  static int s_battleOutcome;
};

class MatchRun {
 public:
  // The run of like balls around the piece at `index` (count 0 when it is
  // not a ball). Without crossGaps the run stops at a joint that is not
  // joined; with ignorePusherBehind a pusher behind the first ball does not
  // count as a matching neighbour.
  MatchRun(Train& train, int index, bool crossGaps, bool ignorePusherBehind);

  // Three or more, and either bridging a gap or still rolling in.
  bool IsMatch() const { return count >= 3 && (joinedAcrossGap >= 1 || inserting); }

  int first = -1;
  int last = -1;
  int count = 0;
  int joinedAcrossGap = 0;
  bool inserting = false;
  bool matchAheadAcrossGap = false;
  bool matchBehindAcrossGap = false;
};

}  // namespace tesk
