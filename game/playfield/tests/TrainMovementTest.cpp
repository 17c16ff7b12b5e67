// Train movement: speed control of the reference segment, reversing, the
// level-over run, pull-back after matches, and the lead's section events.
#include <gtest/gtest.h>

#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// Combines the gtest base with traintest::TrainFixture, which supplies Make for building trains
// from ball-name lists and the track that several tests adjust and then restore.
class TrainMovementTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // Clears s_isLevelOver as each test ends, so level-over state left by one test cannot change the
  // speed rules seen by the next test.
  ~TrainMovementTest() override { s_isLevelOver = 0; }
  // Steps the train one frame at a time and checks consistency after every frame. Because
  // ASSERT_EQ in a void helper only returns from Run, the calling test keeps going after a
  // failure, but the failure names the first bad frame.
  void Run(Train& train, int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
      train.Update(dt);
      ASSERT_EQ(traintest::CheckConsistency(train), "") << "frame " << i;
    }
  }
};

// The train is built at rest. At 200 units per second and dt 0.1, speed rises by 20 each frame
// until it reaches the track speed of 100. Each frame then advances by its new speed times 0.1,
// which gives the 60-unit total below.
TEST_F(TrainMovementTest, TheReferenceSegmentAcceleratesAt200UpToTheTrackSpeed) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  const float start = train->GetLeadPiece()->GetTrackPosition().GetDistance();
  std::vector<float> speeds;
  for (int i = 0; i < 8; ++i) {
    train->Update(0.1f);
    speeds.push_back(train->GetLeadPiece()->GetVelocity());
  }
  EXPECT_EQ(speeds, (std::vector<float>{20, 40, 60, 80, 100, 100, 100, 100}));
  for (const TrainPiece* piece : train->GetPieces()) EXPECT_EQ(piece->GetVelocity(), 100.0f);
  // 2 + 4 + 6 + 8 + 10 + 3 x 10 units.
  EXPECT_NEAR(train->GetLeadPiece()->GetTrackPosition().GetDistance() - start, 60.0f, 1e-3f);
  EXPECT_EQ(traintest::CheckConsistency(*train, 0.0f), "");
}

// The target is track speed times both factors: 100 × 0.5 = 50, then 100 × 0.25 = 25. A fall of 50
// or 75 in one 0.1 s step is more than the 20 that acceleration allows, so it shows that drops
// apply at once.
TEST_F(TrainMovementTest, TheTargetFollowsTheMultipliersAndDropsAtOnce) {
  auto train = Make({"P", "red", "blue"}, 500.0f);
  train->SetAllPieceVelocities(100.0f);
  track->SetSpeedModifier(0.5f);
  train->Update(0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), 50.0f);
  track->SetSpeedModifier(1.0f);
  train->SetSpeedMultiplier(0.25f);
  train->Update(0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), 25.0f);
}

// A train facing backward at -30 is still at -30 after a 0.1 s step. It is neither pulled toward
// the forward target of 100 nor braked.
TEST_F(TrainMovementTest, ABackwardTrainKeepsItsSpeedUnderControl) {
  auto train = Make({"P", "red", "blue"}, 2500.0f, -1);
  train->SetAllPieceVelocities(-30.0f);
  train->Update(0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), -30.0f);
}

// After OnGameLostBegin the lead gains 800 × 0.1 = 80 per frame, giving 180 after one frame.
// Twenty more frames would pass 1000, so the exact 1000 at the end shows the cap.
TEST_F(TrainMovementTest, LevelOverRunsTo1000At800) {
  auto train = Make({"P", "red", "blue"}, 500.0f);
  train->SetAllPieceVelocities(100.0f);
  EventSystem::Get().FireEvent("OnGameLostBegin");
  train->Update(0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), 180.0f) << "no cap by the track speed";
  Run(*train, 20, 0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), 1000.0f);
}

// Destroying green leaves P, behind-ball | red, blue. At(2) is then the red ball that heads the
// detached front run.
TEST_F(TrainMovementTest, ReversingTowardAMatchingBallKeepsAccelerating) {
  // red | red blue: the front segment's rear ball matches the ball behind the gap.
  const std::pair<const char*, bool> cases[] = {{"red", true}, {"yellow", false}};
  for (const auto& [behind, matching] : cases) {
    auto train = Make({"P", behind, "green", "red", "blue"}, 900.0f);
    // A zero multiplier removes the forward target, so only the reversed track and the match
    // across the gap can move the lead.
    train->SetSpeedMultiplier(0.0f);
    train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("green", PLAYER_1));
    ASSERT_FALSE(train->At(2)->IsJoined());
    track->SetReversed(true);
    // Tracks the most negative lead speed over 10 steps of 0.05 s, which is half a second of
    // reversing.
    float slowest = 0.0f;
    for (int i = 0; i < 10; ++i) {
      train->Update(0.05f);
      slowest = std::min(slowest, train->GetLeadPiece()->GetVelocity());
    }
    if (matching) {
      EXPECT_LT(slowest, -100.0f) << behind;
    } else {
      EXPECT_GE(slowest, -100.0f) << behind;
    }
    // The track belongs to the fixture and is shared by both loop passes, so the reversal is
    // undone before the next case.
    track->SetReversed(false);
  }
}

// After the greens go, the list is P yellow red | red blue, and segment 3 is the front run. The
// -5000 is clamped to 340 per chain step, with chains 0 and 1 both treated as one: 340, 680, 1020.
TEST_F(TrainMovementTest, PullBackSpeedGrowsWithTheChain) {
  const std::pair<int, float> cases[] = {{0, -340.0f}, {1, -340.0f}, {2, -680.0f}, {3, -1020.0f}};
  for (const auto& [count, expected] : cases) {
    auto train = Make({"P", "yellow", "red", "green", "green", "green", "red", "blue"}, 900.0f);
    train->SetSpeedMultiplier(0.0f);
    train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("green", PLAYER_1));
    train->SetChainReactionCount(count);
    train->SetSegmentVelocity(3, -5000.0f);  // far beyond any cap
    train->Update(0.001f);
    EXPECT_FLOAT_EQ(train->GetLeadPiece()->GetVelocity(), expected) << count;
  }
}

// Yellow behind the gap does not match red, so the front run brakes. It goes from 50 to 30 in one
// 0.1 s step, a deceleration of 200 per second, and reaches 0 within the next five steps without
// rejoining.
TEST_F(TrainMovementTest, AFrontSegmentBeyondANonMatchingGapComesToRest) {
  auto train = Make({"P", "yellow", "green", "red", "blue"}, 900.0f);
  train->SetSpeedMultiplier(0.0f);
  train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("green", PLAYER_1));
  train->SetSegmentVelocity(2, 50.0f);
  train->Update(0.1f);
  EXPECT_FLOAT_EQ(train->GetLeadPiece()->GetVelocity(), 30.0f);
  Run(*train, 5, 0.1f);
  EXPECT_EQ(train->GetLeadPiece()->GetVelocity(), 0.0f);
  EXPECT_FALSE(train->At(2)->IsJoined());
}

// With the greens gone, the red run's rear sits right after the pusher. One second of 60 Hz frames
// is enough for the gap to close and the red ball to become joined.
TEST_F(TrainMovementTest, AGapWithThePusherBehindIsPulledShut) {
  auto train = Make({"P", "green", "red", "blue"}, 900.0f);
  train->SetSpeedMultiplier(0.0f);
  train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("green", PLAYER_1));
  ASSERT_FALSE(train->At(1)->IsJoined());
  Run(*train, 60, 1.0f / 60.0f);
  EXPECT_TRUE(train->At(1)->IsJoined());
}

// A standing train near the start of its track: the run beyond the gap is
// pulled back onto the pusher and stops against it; nothing is knocked back
// off the track's start, where it would no longer be drawn.
TEST_F(TrainMovementTest, ARunPulledBackOntoAStandingTrainStopsAgainstIt) {
  auto train = Make({"P", "green", "blue", "blue"}, 110.0f);
  train->SetSpeedMultiplier(0.0f);
  train->SetStandsStill(true);
  const float pusher = train->GetTailPiece()->GetTrackPosition().GetDistance();
  ASSERT_LT(pusher, 30.0f) << "the pusher stands near the track's start";
  train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("green", PLAYER_1));
  ASSERT_FALSE(train->At(1)->IsJoined());
  Run(*train, 120, 1.0f / 30.0f);
  EXPECT_TRUE(train->At(1)->IsJoined());
  // Exact equality shows the closing run did not move the pusher back toward the track's start.
  EXPECT_FLOAT_EQ(train->GetTailPiece()->GetTrackPosition().GetDistance(), pusher);
  for (const TrainPiece* piece : train->GetPieces()) EXPECT_EQ(piece->GetVelocity(), 0.0f);
  EXPECT_EQ(traintest::CheckConsistency(*train, 0.5f), "");
}

// The lead starts at 990, and three frames at 100 × 0.1 carry it 30 units into section B.
// Reversing at -100 brings it back out, which is reported only as a reverse exit.
TEST_F(TrainMovementTest, TheLeadRaisesTheTrainsSectionEvents) {
  auto train = Make({"P", "red", "blue"}, 990.0f);
  EventRecorder events({"OnTrainEnter", "OnTrainExit", "OnTrainEnterReverse", "OnTrainExitReverse"});
  train->SetAllPieceVelocities(100.0f);
  Run(*train, 3, 0.1f);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnTrainEnter B"}));
  events.Clear();
  track->SetReversed(true);
  train->SetAllPieceVelocities(-100.0f);
  Run(*train, 3, 0.1f);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnTrainExitReverse B"}));
  track->SetReversed(false);
}

// Built from an empty strategy, so the train has no pieces. Every query must return null or zero,
// and the destroy and pop calls must tolerate the empty list.
TEST_F(TrainMovementTest, EmptyTrainIsLeftAlone) {
  traintest::ListStrategy nothing({}, track->FindSectionByName("A"), 0.0f);
  Train train(track.get(), &nothing, PLAYER_1, TRAIN_FACING_FORWARD, 25);
  train.Update(0.1f);
  EXPECT_EQ(train.GetLeadPiece(), nullptr);
  EXPECT_EQ(train.GetTailPiece(), nullptr);
  EXPECT_EQ(train.GetLength(), 0.0f);
  EXPECT_EQ(train.GetSpan(), 0.0f);
  EXPECT_FALSE(train.IsLeadPieceInDanger());
  EXPECT_FALSE(train.HasUnsettledPieces());
  train.DestroyLastPiece();
  train.DestroyFrontPieces(3);
  EXPECT_EQ(train.PopLastPiece(), nullptr);
  float gap = 0.0f;
  EXPECT_EQ(train.GetGapToTrain(train, gap), 0);
}

// A train rolling out past the end at the track's speed has settled, also
// when the scene runs the track faster (the survival ramp): only pieces
// faster than that are still moving into place.
TEST_F(TrainMovementTest, ATrainRollingOutAtTheScenesSpeedHasSettled) {
  // Laid at 3010, the train is already past the track's end. The cases show a piece is unsettled
  // only above the track speed scaled up by the scene factor. At factor 0.9 a speed of 100 still
  // counts as settled, so a slower scene does not lower the limit.
  auto train = Make({"P", "red", "blue"}, 3010.0f);
  ASSERT_TRUE(train->HasReachedTrackEnd());
  const struct {
    float sceneFactor;
    float velocity;
    bool unsettled;
  } cases[] = {{1.0f, 100.0f, false}, {1.0f, 110.0f, true}, {1.1f, 110.0f, false},
               {1.1f, 130.0f, true},  {0.9f, 100.0f, false}};
  for (const auto& c : cases) {
    track->SetSceneSpeedFactor(c.sceneFactor);
    train->SetAllPieceVelocities(c.velocity);
    EXPECT_EQ(train->HasUnsettledPieces(), c.unsettled) << c.sceneFactor << " " << c.velocity;
  }
  // Restores the scene factor on the shared track.
  track->SetSceneSpeedFactor(1.0f);
}

}  // namespace
}  // namespace tesk
