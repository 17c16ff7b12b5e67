// The small playfield objects of the modes: the track tracer, the closing
// sandstorm, the survival countdown text and the hovering pusher with the
// treasure hunt's trains.
#include <gtest/gtest.h>

#include "game/playfield/EffectSandstorm.h"
#include "game/playfield/GameObjectSurvivalText.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackTracer.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/playfield/TrainPusherThatHovers.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// The kSplit track has one switch, so the single starting head becomes one head per leg.
TEST(TrackTracer, AForwardTracerSplitsAtASwitchAndEndsOffTheTrack) {
  auto track = tracktest::MakeTrack(tracktest::kSplit);
  TrackTracer tracer(track.get(), false, "tracer");
  ASSERT_EQ(tracer.GetHeads().size(), 1u);
  EventRecorder takes({"TakeEffect"});
  std::size_t most = 0;
  int frames = 0;
  // The 1000-frame cap keeps the loop finite if the tracer never finishes.
  while (!tracer.PollFinished() && frames < 1000) {
    tracer.Update(0.01);
    most = std::max(most, tracer.GetHeads().size());
    ++frames;
  }
  EXPECT_EQ(most, 2u) << "one head on each leg";
  EXPECT_TRUE(tracer.IsFinished());
  // Each head hands its effect over through a TakeEffect event when it leaves the track: one per
  // leg.
  EXPECT_EQ(takes.Seen().size(), 2u) << "each head's effect is handed over";
  // At 0.01 s a frame, the trace must be over in under 0.4 s.
  EXPECT_LT(frames, 40);
}

TEST(TrackTracer, ABackwardTracerWithoutEndSectionsIsDoneAtOnce) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  TrackTracer backward(track.get(), true, "tracer");
  // The line has its end section; a tracer of a track without one has no head.
  EXPECT_EQ(backward.GetHeads().size(), track->GetTailSections().size());
  // With no track there are no heads. PollFinished still reports false until the first Update has
  // run.
  TrackTracer none(nullptr, true, "tracer");
  EXPECT_FALSE(none.PollFinished());
  none.Update(0.01);
  EXPECT_TRUE(none.PollFinished());
  EXPECT_TRUE(none.IsFinished());
}

TEST(TrackTracer, AHeadComingBackIntoASectionItPassedEnds) {
  // In leads onto a ring A -> B -> A with a split on the way round.
  const char* ring =
      "Verts { Vert -100 0 0  Vert 0 0 0  Vert 100 0 0  Vert 100 100 0  Vert 0 100 0  Vert 200 0 0 }\n"
      "Sections { \"In\" { 0 1 }  \"A\" { 1 2 }  \"B\" { 2 3 4 1 }  \"Out\" { 2 5 } }\n";
  auto track = tracktest::MakeTrack(ring);
  ASSERT_TRUE(track);
  TrackTracer tracer(track.get(), false, "tracer");
  int frames = 0;
  while (!tracer.PollFinished() && frames < 10000) {
    tracer.Update(0.01);
    // On the ring the head count may never pass 4, so a head that comes back round cannot keep
    // splitting.
    ASSERT_LE(tracer.GetHeads().size(), 4u);
    ++frames;
  }
  EXPECT_LT(frames, 10000) << "the tracer ends on a looping track";
}

TEST(EffectSandstorm, DestroysTheFieldEveryFrameForItsTime) {
  EventRecorder events({"PlayEffect", "DestroyBallsInRect"});
  EffectSandstorm storm(2.0, Vector2(0.0f, 0.0f), Vector2(910.0f, 512.0f));
  // The constructor fires one PlayEffect at once, at the centre of the rectangle: (910 / 2, 512 /
  // 2) = (455, 256).
  ASSERT_EQ(events.Seen().size(), 1u);
  Vector2 centre;
  events.Params()[0].Get("Position", &centre);
  EXPECT_EQ(centre, Vector2(455.0f, 256.0f));
  int frames = 0;
  while (!storm.IsFinished() && frames < 1000) {
    storm.Update(1.0 / 64.0);
    ++frames;
  }
  // 2 s in steps of 1/64 s is exactly 128 frames, and each frame raises one DestroyBallsInRect;
  // with the opening PlayEffect that makes 129 events.
  EXPECT_EQ(frames, 128);
  EXPECT_EQ(events.Seen().size(), 129u);
  bool report = true;
  std::string effect;
  // Params()[1] holds the first DestroyBallsInRect, which asks for no stats report and names the
  // burst effect.
  events.Params()[1].Get("ShouldReportToStats", &report);
  events.Params()[1].Get("DestroyEffect", &effect);
  EXPECT_FALSE(report);
  EXPECT_EQ(effect, "cloudstorm_ball_burst");
}

// Steps that do not sum exactly in binary must not add a frame to the storm.
TEST(EffectSandstorm, LastsItsWholeFramesAtCommonRates) {
  struct Case {
    double seconds;
    int framesPerSecond;
    int frames;
  };
  // The expected frame count is the duration times the rate: 3.0 s at 75 Hz gives 225 frames, one
  // DestroyBallsInRect each.
  for (const Case& c : {Case{2.0, 60, 120}, Case{2.0, 30, 60}, Case{2.0, 144, 288}, Case{2.0, 100, 200},
                        Case{1.0, 60, 60}, Case{3.0, 75, 225}}) {
    EventRecorder events({"DestroyBallsInRect"});
    EffectSandstorm storm(c.seconds, Vector2(0.0f, 0.0f), Vector2(910.0f, 512.0f));
    int frames = 0;
    while (!storm.IsFinished() && frames < 10000) {
      storm.Update(1.0 / c.framesPerSecond);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.seconds << " s at " << c.framesPerSecond << " Hz";
    EXPECT_EQ(events.Seen().size(), static_cast<std::size_t>(c.frames)) << c.seconds << " s at " << c.framesPerSecond << " Hz";
  }
}

TEST(GameObjectSurvivalText, FadesItsAlphaOnly) {
  GameObjectSurvivalText text(u"3", Vector2(455.0f, 256.0f), Rgba(255, 200, 0, 255), 0.75, 96.0f);
  // After half the 0.75 s life, alpha falls from 255 to about 127.5, while red, green and blue
  // stay as given.
  text.Update(0.375);
  EXPECT_EQ(text.GetColour().r, 255);
  EXPECT_EQ(text.GetColour().g, 200);
  EXPECT_EQ(text.GetColour().b, 0);
  EXPECT_NEAR(text.GetColour().a, 128, 1);
  EXPECT_FALSE(text.IsFinished());
  // Going past the end leaves alpha at 0, not below, and the text is finished.
  text.Update(1.0);
  EXPECT_EQ(text.GetColour().a, 0);
  EXPECT_TRUE(text.IsFinished());
}

// Joins the gtest base with TrainFixture, which supplies the track used below.
class TreasureTrains : public ::testing::Test, public traintest::TrainFixture {};

TEST_F(TreasureTrains, AHoveringPusherAndTwoBallsOfOneColour) {
  EventRecorder events({"OnTrainCreated", "OnTrainEnter", "PlaySound"});
  TreasureHunterTrainBuildingStrategy strategy({"red", "blue", "green"}, track->FindSectionByName("B"));
  Train train(track.get(), &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
  // Three pieces: the hovering pusher is piece 0 and also the tail, followed by two balls of one
  // flavour.
  ASSERT_EQ(train.GetNumPieces(), 3);
  ASSERT_NE(dynamic_cast<TrainPusherThatHovers*>(train.At(0)), nullptr);
  EXPECT_EQ(train.GetTailPiece(), train.At(0));
  EXPECT_EQ(train.At(1)->GetFlavor(), train.At(2)->GetFlavor());
  EXPECT_EQ(Train::RadiusOf(*train.At(0)), 16.0f);
  // Building the train raises only the entry into section B, with no OnTrainCreated and no
  // PlaySound.
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnTrainEnter B"}));
  EXPECT_EQ(train.GetLeadPiece()->GetTrackPosition().GetSection()->m_name, "B");
  train.Update(0.1f);
  // CheckConsistency returns an empty string when it finds no problem.
  EXPECT_EQ(traintest::CheckConsistency(train), "");
}

}  // namespace
}  // namespace tesk
