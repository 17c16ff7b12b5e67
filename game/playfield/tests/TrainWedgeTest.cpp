// The train wedge's collision response and fight-back, with a real train on
// a long straight track, and the small TrackMover operations the battle
// scene uses (danger sections, animation by name).

#include <gtest/gtest.h>

#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainSegment.h"
#include "game/playfield/TrainWedge.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

// Sets a game variable for the test and gives the old value back.
class VarScope {
 public:
  VarScope(GameVarStreamableType<float>& var, float value) : m_var(var), m_old(var.Get()) { var = value; }
  ~VarScope() { m_var = m_old; }

 private:
  GameVarStreamableType<float>& m_var;
  float m_old;
};

class TrainWedgeTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // A lone pusher (driving mass 1) moving at `velocity`: momentum = velocity.
  TrainSegment Lead(float velocity) {
    train = Make({"P"}, 300.0f);
    TrainSegment lead(*train, 0);
    lead.SetVelocity(velocity);
    return lead;
  }
  std::unique_ptr<Train> train;
};

TEST_F(TrainWedgeTest, AHeavyWedgeAtRestSharesTheSegmentsMomentum) {
  TrainWedge wedge("BattleDefault");
  EXPECT_FLOAT_EQ(wedge.GetMass(), 100.0f);
  TrainSegment lead = Lead(50.0f);
  ASSERT_FLOAT_EQ(lead.GetDrivingMass(), 1.0f);
  ASSERT_FLOAT_EQ(lead.GetMomentum(), 50.0f);
  wedge.PushSegment(lead);
  EXPECT_NEAR(wedge.GetVelocity(), 50.0f / 101.0f, 1e-5f);
  EXPECT_NEAR(lead.GetVelocity(), 0.495f, 1e-3f);
}

TEST_F(TrainWedgeTest, AForceBelowOneNeverFightsBack) {
  VarScope force(PushBackForce, 0.9f);
  TrainWedge wedge("BattleDefault");
  wedge.SetVelocity(10.0f);
  TrainSegment lead = Lead(50.0f);
  wedge.PushSegment(lead);
  const float after = wedge.GetVelocity();
  EXPECT_EQ(wedge.GetPushForce(), 0.0f);
  for (int i = 0; i < 300; ++i) wedge.Update(1.0 / 60.0);
  EXPECT_EQ(wedge.GetVelocity(), after);
  EXPECT_EQ(wedge.GetPushTimer(), 0.0);
}

TEST_F(TrainWedgeTest, AWedgeLeftStandingByItsFirstHitFightsBackOnlyFromALaterOne) {
  VarScope force(PushBackForce, 5.0f);
  VarScope seconds(PushBackSeconds, 2.0f);
  TrainWedge wedge("BattleDefault");
  TrainSegment still = Lead(0.0f);
  wedge.PushSegment(still);
  EXPECT_EQ(wedge.GetVelocity(), 0.0f);
  EXPECT_EQ(wedge.GetPushForce(), 0.0f) << "the sign of a standing wedge's velocity is 0";

  TrainSegment moving = Lead(101.0f);
  wedge.PushSegment(moving);
  EXPECT_NEAR(wedge.GetVelocity(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(wedge.GetPushForce(), -5.0f) << "first against the wedge's motion";
  EXPECT_DOUBLE_EQ(wedge.GetPushTimer(), 1.0) << "half a phase";

  // The first phase runs until the timer passes PushBackSeconds, then the
  // push turns round.
  wedge.Update(0.5);
  EXPECT_NEAR(wedge.GetVelocity(), 1.0f - 2.5f, 1e-5f);
  wedge.Update(0.6);
  wedge.Update(0.1);
  EXPECT_FLOAT_EQ(wedge.GetPushForce(), 5.0f);
  EXPECT_EQ(wedge.GetPushTimer(), 0.0);
}

TEST_F(TrainWedgeTest, AnyMoverKnowsWhetherItStandsInADangerSection) {
  auto flagged = tracktest::MakeTrack(tracktest::kLine, std::string("Danger C\n"));
  ASSERT_TRUE(flagged);
  ASSERT_TRUE(flagged->FindSectionByName("C")->m_danger);
  TrainWedge wedge("BattleDefault");
  TrackMover& mover = wedge;
  EXPECT_FALSE(mover.IsInDangerSection()) << "off the track";
  wedge.SetTrackPosition(TrackPosition(flagged->FindSectionByName("B")));
  EXPECT_FALSE(mover.IsInDangerSection());
  wedge.SetTrackPosition(TrackPosition(flagged->FindSectionByName("C")));
  EXPECT_TRUE(mover.IsInDangerSection());
  mover.SetAnimationByName("BattlePlayer1");
  EXPECT_EQ(wedge.GetAnimationName(), "BattlePlayer1") << "the wedge keeps the name it is given";
}

}  // namespace
}  // namespace tesk
