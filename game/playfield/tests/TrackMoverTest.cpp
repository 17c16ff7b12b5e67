// Track movers: rolling by distance, turning toward the track, the look
// taken from the sections around them, what they queue and draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk {
namespace {

constexpr float kPi = 3.1415927f;

// A mover with a chosen roll factor.
class PlainMover : public TrackMover {
 public:
  float rollFactor = kPi;
  int wraps = 0;
  float GetRollFactor() const override { return rollFactor; }
  void OnAnimationWrapped() override { ++wraps; }
};

class MoverTest : public ::testing::Test, public objtest::ObjectFixture {
 protected:
  MoverTest() { TrackMover::SetLookClock(&clock); }
  ~MoverTest() override { TrackMover::SetLookClock(nullptr); }

  TrackPosition At(Track& track, const char* section, float distance) {
    // A distance from the section's start, over its segments.
    TrackPosition p;
    TrackSection* s = track.FindSectionByName(section);
    p.Set(s, 0, distance);
    return p;
  }
  void Step(double seconds) {
    clock.Update(seconds);
  }
  static void MoveBy(TrackMover& mover, float distance) {
    TrackPosition p = mover.GetTrackPosition();
    p.Advance(distance);
    mover.SetTrackPosition(p);
  }

  Clock clock;
};

TEST_F(MoverTest, RollingHalfACircumferenceAdvancesTheAnimationByOne) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  TrainBall ball(Flavor("red"));
  ASSERT_NE(ball.GetAnimation(), nullptr);
  EXPECT_FLOAT_EQ(ball.GetRadius(), 16.0f);
  ball.SetTrackPosition(At(*track, "A", 10.0f));
  ball.GetAnimation()->time = 0.5;
  MoveBy(ball, kPi * 16.0f);
  EXPECT_NEAR(ball.GetAnimation()->time, 1.5, 1e-4);
  MoveBy(ball, -kPi * 16.0f);
  EXPECT_NEAR(ball.GetAnimation()->time, 0.5, 1e-4);
  // Backwards past the start it keeps turning the same way (one period is 2).
  MoveBy(ball, -kPi * 16.0f);
  EXPECT_NEAR(ball.GetAnimation()->time, 1.5, 1e-4);
  EXPECT_FALSE(ball.GetAnimation()->playing);  // frozen: only rolling moves it
}

TEST_F(MoverTest, WithoutRollFactorOrRadiusNothingRollsAndNothingBecomesNaN) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  for (float factor : {0.0f, -0.0f}) {
    PlainMover mover;
    mover.rollFactor = factor;
    mover.SetAnimation("Ball_red");
    mover.SetTrackPosition(At(*track, "A", 10.0f));
    mover.GetAnimation()->time = 0.25;
    MoveBy(mover, 40.0f);
    EXPECT_EQ(mover.GetAnimation()->time, 0.25);
  }
  // A mover without picture has radius 0: no roll, and its look (reach 0)
  // is taken at once instead of dividing by zero.
  PlainMover bare;
  auto shaded = tracktest::MakeTrack(tracktest::kLine, std::string("Shadowed B\n"));
  bare.SetVelocity(100.0f);
  Step(0.016);
  bare.SetTrackPosition(At(*shaded, "B", 20.0f));
  EXPECT_FLOAT_EQ(bare.GetSmoothedShadow(), 1.0f);
  EXPECT_FALSE(std::isnan(bare.GetSmoothedOcclusion()));
}

TEST_F(MoverTest, WrappingTheAnimationForwardIsReported) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  PlainMover mover;
  mover.SetAnimation("Ball_red");
  mover.SetTrackPosition(At(*track, "A", 0.0f));
  mover.GetAnimation()->time = 1.9;                // the last frame
  MoveBy(mover, kPi * 16.0f * 0.2f);               // +0.2: past the period
  EXPECT_EQ(mover.wraps, 1);
  EXPECT_NEAR(mover.GetAnimation()->time, 0.1, 1e-4);
}

TEST_F(MoverTest, HeadingTurnsTheShortWayTowardTheTrack) {
  // One segment 10 degrees above the x axis (the track file's y is negated).
  const float dx = 100.0f * std::cos(10.0f * kPi / 180.0f), dy = 100.0f * std::sin(10.0f * kPi / 180.0f);
  const std::string text = "Verts { Vert 0 0 0  Vert " + std::to_string(dx) + " " + std::to_string(-dy) +
                           " 0 }\nSections { \"A\" { 0 1 } }\n";
  auto track = tracktest::MakeTrack(text);
  PlainMover mover;
  mover.SetAnimation("Ball_red");
  mover.SetHeading(350.0f);
  mover.SetTrackPosition(At(*track, "A", 10.0f));
  EXPECT_FLOAT_EQ(mover.GetHeading(), 350.0f);  // the first placement does not turn
  // 3 units at 20 degrees off: 3/30 * (20/25) * 120 = 9.6 degrees, upwards through 360.
  MoveBy(mover, 3.0f);
  EXPECT_NEAR(mover.GetHeading(), 359.6f, 1e-3);
  MoveBy(mover, 30.0f);
  EXPECT_NEAR(mover.GetHeading(), 10.0f, 1e-3);
  // Standing still does not turn.
  mover.SetHeading(200.0f);
  MoveBy(mover, 0.0f);
  EXPECT_FLOAT_EQ(mover.GetHeading(), 200.0f);
  EXPECT_NEAR(mover.GetDrawAngle(), 290.0f, 1e-3);
}

TEST_F(MoverTest, ThePassFollowsWaterAndOcclusion) {
  auto track = tracktest::MakeTrack(tracktest::kLine, std::string("Underwater A\nOccluded A\nOccluded B\n"));
  const struct {
    const char* section;
    float distance;
    SceneRenderPass pass;
  } cases[] = {
      {"A", 50.0f, BackgroundBalls},   // under water, even though occluded
      {"B", 50.0f, MidgroundBalls},    // occluded
      {"C", 50.0f, ForegroundBalls},   // open
      {"C", 5.0f, MidgroundBalls},     // its back edge still under the occluded B
  };
  for (const auto& c : cases) {
    TrainBall ball(Flavor("red"));
    ball.SetTrackPosition(At(*track, c.section, c.distance));
    EXPECT_EQ(ball.GetPass(), c.pass) << c.section << " " << c.distance;
  }
}

TEST_F(MoverTest, AMoverIsUnshootableOnlyWhereAllThreeSectionsAre) {
  const struct {
    const char* data;
    bool shootable;
  } cases[] = {{"Unshootable B\nUnshootable C\n", false}, {"Unshootable B\n", true}, {"", true}};
  for (const auto& c : cases) {
    auto track = tracktest::MakeTrack(tracktest::kLine, std::string(c.data));
    TrainBall ball(Flavor("red"));
    TrackPosition p;
    p.Set(track->FindSectionByName("B"), 1, 45.0f);  // 5 units before C: its front reaches C
    ball.SetTrackPosition(p);
    EXPECT_EQ(ball.IsShootable(), c.shootable) << c.data;
  }
}

TEST_F(MoverTest, LeavingTheShadeLightensTheSpriteGradually) {
  auto track = tracktest::MakeTrack(tracktest::kLine, std::string("Shadowed A\n"));
  TrainBall ball(Flavor("red"));
  ball.SetVelocity(64.0f);  // a quarter reach (4 units) takes 1/16 s
  Step(1.0);
  ball.SetTrackPosition(At(*track, "A", 50.0f));
  EXPECT_FLOAT_EQ(ball.GetSmoothedShadow(), 1.0f);
  Rgba colour;
  ball.GetShadowColor(colour, false);
  EXPECT_EQ(colour, Rgba(101, 101, 101, 255));  // (1 - 0.6) * 255
  ball.GetShadowColor(colour, true);
  EXPECT_EQ(colour.a, 128);
  // In C, a frame of 1/32 s moves the shade half of the way.
  Step(1.0 / 32.0);
  ball.SetTrackPosition(At(*track, "C", 50.0f));
  EXPECT_NEAR(ball.GetSmoothedShadow(), 0.5f, 1e-5);
  ball.SetTrackPosition(At(*track, "C", 51.0f));
  EXPECT_NEAR(ball.GetSmoothedShadow(), 0.25f, 1e-5);
  // Standing still keeps the look.
  ball.SetVelocity(0.0f);
  ball.SetTrackPosition(At(*track, "C", 51.0f));
  EXPECT_NEAR(ball.GetSmoothedShadow(), 0.25f, 1e-5);
}

TEST_F(MoverTest, ChangingTheAnimationKeepsTheRollingPhase) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(*track, "A", 0.0f));
  ball.GetAnimation()->time = 0.75;
  AnimPlayback* playback = ball.GetAnimation();
  ball.SetFlavor(Flavor("blue"));
  EXPECT_EQ(ball.GetAnimation(), playback);
  EXPECT_EQ(ball.GetAnimation()->sequence->GetName(), "Ball_blue");
  EXPECT_EQ(ball.GetAnimation()->time, 0.75);
  EXPECT_EQ(ball.GetTint(), Rgba(30, 30, 200, 255));
}

TEST_F(MoverTest, NothingIsQueuedBeforeTheStartOrPastTheEnd) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  const struct {
    const char* section;
    float distance;
    std::size_t commands;
  } cases[] = {{"A", -0.5f, 0}, {"A", 0.0f, 3}, {"C", 100.0f, 3}, {"C", 100.5f, 0}};
  for (const auto& c : cases) {
    TrainBall ball(Flavor("red"));
    TrackPosition p;
    p.Set(track->FindSectionByName(c.section), 0, c.distance);
    ball.SetTrackPosition(p);
    RenderQueue queue;
    ball.EnqueueDraw(queue);
    // Shadow, reflection and sprite.
    EXPECT_EQ(queue.GetCount(), c.commands) << c.section << " " << c.distance;
  }
}

TEST_F(MoverTest, TheSpriteIsDrawnAtItsPointSizeAngleAndShade) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(*track, "A", 50.0f));
  RecordingRenderer renderer;
  ScopedObjectRenderer use(&renderer);
  ball.Draw(ForegroundBalls);
  const auto draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 1u);
  // 32 x 32 pixels at the cosmetic scale 1.08: 34.56 across, centred on (50, 0).
  EXPECT_NE(draws[0].find("(32.72,-17.28)-(67.28,17.28)"), std::string::npos) << draws[0];
  EXPECT_NE(draws[0].find("(255,255,255,255)"), std::string::npos) << draws[0];
  EXPECT_TRUE(renderer.CallsStartingWith("DrawText ").empty());  // no debug text
  // The reflection: half transparent, flipped and a third of its size lower.
  renderer.ClearCalls();
  ball.Draw(Reflections);
  const auto reflection = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(reflection.size(), 1u);
  EXPECT_NE(reflection[0].find("(67.28,27.936)-(32.72,-6.624)"), std::string::npos) << reflection[0];
  EXPECT_NE(reflection[0].find("(255,255,255,127)"), std::string::npos) << reflection[0];
}

TEST_F(MoverTest, TheEffectFollowsTheMoverAndIsHandedOverWhenItStops) {
  auto track = tracktest::MakeTrack(tracktest::kLine, std::string("Occluded B\n"));
  tracktest::EventRecorder takes({"TakeEffect"});
  PlainMover mover;
  mover.SetEffectName("sparkle");
  mover.SetAnimation("Ball_red");
  mover.SetVelocity(100.0f);
  mover.SetTrackPosition(At(*track, "A", 10.0f));
  EXPECT_TRUE(takes.Seen().empty());
  // Into the occluded section: the pass changes and the effect restarts.
  mover.SetTrackPosition(At(*track, "B", 50.0f));
  EXPECT_EQ(takes.Seen().size(), 1u);
  EXPECT_TRUE(mover.IsEffectStarted());
  mover.Update(0.1);
  EXPECT_NEAR(mover.GetEmitter().GetPosition().x, 160.0f, 1e-3);  // 10 units ahead
  EXPECT_NEAR(mover.GetTrackPosition().GetPoint().x, 150.0f, 1e-3);  // the mover itself stays
  // Gone: the emitter is handed over once more so that its particles finish.
  takes.Clear();
  const void* emitter = nullptr;
  {
    PlainMover gone;
    gone.SetEffectName("sparkle");
    emitter = &gone.GetEmitter();
  }
  ASSERT_EQ(takes.Seen().size(), 1u);
  EffectEmitter* handed = nullptr;
  EXPECT_EQ(takes.Params()[0].Get("EffectEmitter", &handed), NamedParams::kFound);
  EXPECT_EQ(static_cast<const void*>(handed), emitter);
}

}  // namespace
}  // namespace tesk
