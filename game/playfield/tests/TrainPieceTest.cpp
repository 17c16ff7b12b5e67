// Train pieces: sliding in from a shot, blinking highlights, delayed
// appearance, shadows; balls answering for their flavour; pushers and their
// seven-state look.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk {
namespace {

class PieceTest : public ::testing::Test, public objtest::ObjectFixture {
 protected:
  PieceTest() : track(tracktest::MakeTrack(tracktest::kLine)) {}
  TrackPosition At(float x) {
    TrackPosition p(track->GetFirstSection());
    p.Advance(x);
    return p;
  }
  // A ball from a shot that struck `offset` away from its place at x.
  std::unique_ptr<TrainBall> Shot(float x, const Vector2& offset, const GamePieceFlavor& flavor) {
    const TrackPosition p = At(x);
    InsertedShot shot{p.GetPoint2D() + offset, flavor, 1};
    return std::make_unique<TrainBall>(shot, p, 2, PLAYER_1, 30.0f);
  }

  std::unique_ptr<Track> track;
};

// Offset 100 is closed at 600 units a second until one radius (16) remains, then at 200: (100 -
// 16) / 600 + 16 / 200 = 0.14 + 0.08 = 0.22 s. Before that the ball has size 0 and draw scale 1.
TEST_F(PieceTest, InsertionClosesFastThenSlowsForTheLastRadius) {
  auto ball = Shot(50.0f, Vector2(100.0f, 0.0f), Flavor("red"));
  EXPECT_EQ(ball->GetReflectorsHit(), 2);
  EXPECT_EQ(ball->GetVelocity(), 30.0f);
  EXPECT_FALSE(ball->IsInserted());
  EXPECT_EQ(ball->GetSize(), 0.0f);
  EXPECT_EQ(ball->GetDrawScale(), 1.0f);
  constexpr double kStep = 0.001;
  double t = 0.0;
  // The one-second cap stops the loop if the ball never reports itself inserted.
  while (!ball->IsInserted() && t < 1.0) {
    ball->UpdateInsertion(static_cast<float>(kStep));
    t += kStep;
  }
  // (100 - 16) / 600 + 16 / 200 seconds.
  EXPECT_NEAR(t, 84.0 / 600.0 + 16.0 / 200.0, 2 * kStep);
  EXPECT_EQ(ball->GetInsertionOffset(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(ball->GetInsertionProgress(), 1.0f);

  // An offset within one step settles at once.
  auto close = Shot(50.0f, Vector2(0.0f, 1.0f), Flavor("red"));
  close->UpdateInsertion(0.01f);
  EXPECT_TRUE(close->IsInserted());
}

// With the track scale fixed at 0.8 and half the insertion done, the size is 0.5 * 0.8 = 0.4 and
// the draw scale lies midway between 1 and 0.8, i.e. 0.9.
TEST_F(PieceTest, ABallRollingInGrowsToTheTracksScale) {
  track->SetScaleRange(0.8f, 0.8f);
  auto ball = Shot(50.0f, Vector2(10.0f, 0.0f), Flavor("red"));
  ball->SetInsertionProgress(0.5f);
  EXPECT_NEAR(ball->GetSize(), 0.4f, 1e-6);
  EXPECT_NEAR(ball->GetDrawScale(), 0.9f, 1e-6);
}

TEST_F(PieceTest, AHighlightBlinksInHalvesOfItsPeriodStartingVisible) {
  TrainBall ball(Flavor("red"));
  // SetHighlight returns true here, when the highlight goes from off to on; the second call below
  // returns false.
  EXPECT_TRUE(ball.SetHighlight(true, 0.5));
  EXPECT_TRUE(ball.IsBlinkOn());
  std::vector<double> toggles;
  bool last = true;
  constexpr double kStep = 0.01;
  // 160 steps of 0.01 s cover 1.6 s, so a 0.5 period gives three toggles, at 0.5, 1.0 and 1.5.
  for (int i = 1; i <= 160; ++i) {
    ball.Update(kStep);
    if (ball.IsBlinkOn() != last) toggles.push_back(i * kStep);
    last = ball.IsBlinkOn();
  }
  ASSERT_EQ(toggles.size(), 3u);
  // Each toggle gets 0.02 more slack than the last, since the summed 0.01 steps drift further with
  // each toggle.
  for (std::size_t k = 0; k < toggles.size(); ++k) EXPECT_NEAR(toggles[k], 0.5 * (k + 1), 0.02 * (k + 1));

  // Switching it on again only changes the period; it does not restart.
  TrainBall other(Flavor("red"));
  other.SetHighlight(true, 0.5);
  // After 0.3 s the period changes to 0.2 without restarting. One more 0.01 s makes 0.31 s in all,
  // past the 0.2 toggle, so the blink is off; under the old 0.5 period it would still be on.
  other.Update(0.3);
  EXPECT_FALSE(other.SetHighlight(true, 0.2));
  other.Update(0.01);
  EXPECT_FALSE(other.IsBlinkOn());
  // Off: no highlight, no blink.
  other.SetHighlight(false, 0.5);
  EXPECT_FALSE(other.IsHighlighted() || other.IsBlinkOn());
  // The potential-match highlight alone counts as highlighted, with no strobe.
  other.SetPotentialMatchHighlight(true);
  EXPECT_TRUE(other.IsHighlighted() && other.HasPotentialMatchHighlight());
}

// The RecordingRenderer stores each draw call as text, and ScopedObjectRenderer sends object
// drawing to it for this scope. Counts of DrawTexturedRect2d calls show which highlight layers
// were drawn.
TEST_F(PieceTest, HighlightsAreDrawnOnlyWhileBlinkingOnTheTrack) {
  RecordingRenderer renderer;
  ScopedObjectRenderer use(&renderer);
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(50.0f));
  ball.DrawHighlight();
  ball.DrawStrobingHighlight();
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedRect2d").empty());
  ball.SetHighlight(true, 0.5);
  // With the strobe on, the two calls together give exactly one amber draw.
  ball.DrawHighlight();  // the strobe only: no potential match
  ball.DrawStrobingHighlight();
  auto draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NE(draws[0].find("(255,180,0,255)"), std::string::npos) << draws[0];
  renderer.ClearCalls();
  ball.SetPotentialMatchHighlight(true);
  ball.DrawHighlight();
  draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 1u);
  // The potential-match glow uses the red flavour's tint (200,30,30), not the strobe's amber.
  EXPECT_NE(draws[0].find("(200,30,30,255)"), std::string::npos) << draws[0];  // the flavour's tint
  // Rolling off the end of the track: no highlight.
  renderer.ClearCalls();
  // At 310 units the ball lies beyond the end of the line track, and neither highlight draws.
  ball.SetTrackPosition(At(310.0f));
  ball.DrawHighlight();
  ball.DrawStrobingHighlight();
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedRect2d").empty());
}

// One highlighted ball queues five commands. After Sort they run: the reflection pass at depth 0,
// then the ball shadow, two highlight layers and the ball itself, all in the ForegroundBalls pass.
// The highlights' pass is not checked.
TEST_F(PieceTest, ShadowsHighlightsAndPiecesQueueInThatOrderWithinThePass) {
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(50.0f));
  ball.SetHighlight(true, 0.5);
  RenderQueue queue;
  ball.EnqueueDraw(queue);
  queue.Sort();
  std::vector<std::pair<int, float>> order;
  for (const auto& c : queue.GetCommands()) order.emplace_back(c->GetPass(), c->GetDepth());
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0], std::make_pair(int(Reflections), 0.0f));
  EXPECT_EQ(order[1], std::make_pair(int(ForegroundBalls), TrainPiece::kShadowDepth));
  EXPECT_EQ(order[2].second, TrainPiece::kHighlightDepth);
  EXPECT_EQ(order[3].second, TrainPiece::kHighlightDepth);
  EXPECT_EQ(order[4], std::make_pair(int(ForegroundBalls), 0.0f));
  // The shadow: the ball-shadow picture below the ball.
  RecordingRenderer renderer;
  ScopedObjectRenderer use(&renderer);
  ball.DrawShadow();
  const auto draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 1u);
  // The shadow texture must be the same handle the texture cache gives for the ball-shadow path.
  EXPECT_EQ(ball.GetShadowImage(), textures.GetTexture(TeskPath("GameDataPath", "gfx/ball_shadow/ball_shadow"),
                                                      TextureParams{}, false));
  EXPECT_NE(draws[0].find("(255,255,255,255)"), std::string::npos) << draws[0];
  // The rect is 34.56 wide and centred at (50, 9.6): 9.6 = 0.3 * 32 below the ball at (50, 0).
  EXPECT_NE(draws[0].find("(32.72,-7.68)-(67.28,26.88)"), std::string::npos) << draws[0];  // 0.3 * 32 lower
}

// While waiting, the puzzle ball queues nothing. 0.1 + 0.1 = 0.2 s stays under the 0.3 s delay;
// the 0.15 step reaches 0.35 and fires the effect, and the later step must not fire it again.
TEST_F(PieceTest, APuzzlePieceWaitsHiddenThenPlaysItsEffectOnce) {
  // The recorder keeps each PlayEffect event with its parameters.
  tracktest::EventRecorder effects({"PlayEffect"});
  TrainBall ball(Flavor("blue"));
  ball.SetTrackPosition(At(50.0f));
  ball.SetPuzzleFlag();
  ball.SetEffectTimeAndName(0.3, "ballappear");
  RenderQueue queue;
  ball.EnqueueDraw(queue);
  EXPECT_EQ(queue.GetCount(), 0u);
  ball.Update(0.1);
  ball.Update(0.1);
  EXPECT_TRUE(effects.Seen().empty());
  ball.Update(0.15);
  ball.Update(0.1);
  ASSERT_EQ(effects.Seen().size(), 1u);
  const NamedParams& params = effects.Params()[0];
  std::string name;
  params.Get("EffectName", &name);
  EXPECT_EQ(name, "ballappear");
  Vector2 where;
  params.Get("Position", &where);
  // The effect plays at the ball's spot, tinted with the blue flavour. Then the puzzle flag is
  // cleared and the ball draws again.
  EXPECT_EQ(where, Vector2(50.0f, 0.0f));
  NamedParams variables;
  ASSERT_EQ(params.Get("EffectVariables", &variables), NamedParams::kFound);
  Rgba tint;
  variables.Get("Tint", &tint);
  EXPECT_EQ(tint, Rgba(30, 30, 200, 255));
  EXPECT_FALSE(ball.HasPuzzleFlag());
  ball.EnqueueDraw(queue);
  EXPECT_GT(queue.GetCount(), 0u);
}

// The relations are not symmetric. A wild ball can match a pusher, but the pusher cannot match it.
// Red shares a flavour with a pusher, yet only the pusher side reports the same flavour. A ball on
// match hold never matches either way but keeps its flavour.
TEST_F(PieceTest, BallsAnswerForTheirFlavourAndPushersForNone) {
  TrainBall red(Flavor("red")), red2(Flavor("red")), blue(Flavor("blue")), wild(Flavor("wild"));
  TrainBall held(Flavor("red"));
  held.SetMatchHold();
  TrainPusher pusher(false, PLAYER_1, PUSHER_NORMAL);
  const struct {
    const char* what;
    const TrainPiece& a;
    const TrainPiece& b;
    bool canMatchWith, canBeMatchedBy, hasSameFlavorAs, sharesFlavorWith;
  } cases[] = {
      {"red/red", red, red2, true, true, true, true},
      {"red/blue", red, blue, false, false, false, false},
      {"red/wild", red, wild, true, true, true, true},
      {"held/red", held, red, false, false, true, true},
      {"red/held", red, held, false, false, true, true},
      {"wild/pusher", wild, pusher, true, false, true, true},
      {"red/pusher", red, pusher, false, false, false, true},
      {"pusher/red", pusher, red, false, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.CanMatchWith(c.b), c.canMatchWith) << c.what;
    EXPECT_EQ(c.a.CanBeMatchedBy(c.b), c.canBeMatchedBy) << c.what;
    EXPECT_EQ(c.a.HasSameFlavorAs(c.b), c.hasSameFlavorAs) << c.what;
    EXPECT_EQ(c.a.SharesFlavorWith(c.b), c.sharesFlavorWith) << c.what;
  }
  // Wild matches any flavour, even an unset one. A pusher has no flavour, a white tint, and
  // matches not even wild.
  EXPECT_TRUE(wild.MatchesFlavor(Flavor("blue")) && wild.MatchesFlavor(GamePieceFlavor()));
  EXPECT_FALSE(red.MatchesFlavor(Flavor("blue")));
  EXPECT_FALSE(red.IsPusher() || red.IsForceBall());
  EXPECT_FALSE(pusher.GetFlavor().IsSet());
  EXPECT_EQ(pusher.GetTint(), Rgba(255, 255, 255, 255));
  EXPECT_FALSE(pusher.MatchesFlavor(Flavor("wild")));
}

// The forceball flavour gives ForceBallMass. Recolouring to red drops the force role and sets the
// mass to 0.
TEST_F(PieceTest, AForceBallWeighsAndLosesItsWeightWhenRecoloured) {
  TrainBall force(Flavor("forceball"));
  EXPECT_TRUE(force.IsForceBall());
  EXPECT_EQ(force.GetMass(), ForceBallMass.Get());
  force.SetFlavor(Flavor("red"));
  EXPECT_FALSE(force.IsForceBall());
  EXPECT_EQ(force.GetMass(), 0.0f);
  // A ball with an unset flavour falls back to a white tint.
  TrainBall none{GamePieceFlavor()};
  EXPECT_EQ(none.GetTint(), Rgba(255, 255, 255, 255));
}

// 90, then 110, then 95 enters A, crosses forward into B (exit A, enter B), then goes back
// (reverse exit B, reverse enter A).
TEST_F(PieceTest, BallsAnnounceTheSectionsTheyEnterAndLeave) {
  tracktest::EventRecorder events({"OnBallEnter", "OnBallExit", "OnBallEnterReverse", "OnBallExitReverse"});
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(90.0f));
  ball.SetTrackPosition(At(110.0f));
  ball.SetTrackPosition(At(95.0f));
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnBallEnter A", "OnBallExit A", "OnBallEnter B",
                                                     "OnBallExitReverse B", "OnBallEnterReverse A"}));
  events.Clear();
  // A puzzle ball moves without announcing sections.
  ball.SetPuzzleFlag();
  ball.SetTrackPosition(At(150.0f));
  EXPECT_TRUE(events.Seen().empty());
  // A ball from a shot announces the section it lands in, once.
  auto shot = Shot(250.0f, Vector2(5.0f, 5.0f), Flavor("red"));
  EXPECT_EQ(events.Seen(), std::vector<std::string>{"OnBallEnter C"});
}

// --- pushers -------------------------------------------------------------------------

class PusherTest : public PieceTest {
 protected:
  // Moves the pusher at a speed for a while, frame by frame, and notes each
  // new (state, animation) it shows.
  void Drive(TrainPusher& pusher, float velocity, double seconds) {
    // Each 0.02 s frame sets the velocity and moves the pusher by velocity * step before Update,
    // so the pusher sees a motion that matches its speed.
    constexpr double kStep = 0.02;
    for (double t = 0.0; t < seconds; t += kStep) {
      pusher.SetVelocity(velocity);
      TrackPosition p = pusher.GetTrackPosition();
      p.Advance(static_cast<float>(velocity * kStep));
      pusher.SetTrackPosition(p);
      pusher.Update(kStep);
      Note(pusher);
    }
  }
  void Note(const TrainPusher& pusher) {
    // Only changes of state or animation are kept, so `looks` is the sequence of distinct looks.
    const std::string seen = std::to_string(pusher.GetState()) + " " + pusher.GetAnimationName();
    if (looks.empty() || looks.back() != seen) looks.push_back(seen);
  }
  std::vector<std::string> looks;
};

// The final flag turns any kind into PUSHER_FINAL with the pusher role and mass 1. Red and green
// are force pieces with a battle effect and ForceBallMass. PLAYER_2 has sign -1.
TEST_F(PusherTest, KindsNamesEffectsAndWeights) {
  const struct {
    bool final;
    TrainPusherKind kind;
    TrainPusherKind becomes;
    bool pusher;
    const char* effect;
    const char* walk;
  } cases[] = {
      {false, PUSHER_NORMAL, PUSHER_NORMAL, true, "", "NormalPusherWalk"},
      {false, PUSHER_RED, PUSHER_RED, false, "battlered", "RedPusherWalk"},
      {false, PUSHER_GREEN, PUSHER_GREEN, false, "battlegreen", "GreenPusherWalk"},
      {true, PUSHER_RED, PUSHER_FINAL, true, "", "FinalPusherWalk"},
  };
  for (const auto& c : cases) {
    TrainPusher p(c.final, PLAYER_2, c.kind);
    EXPECT_EQ(p.GetKind(), c.becomes);
    EXPECT_EQ(p.IsPusher(), c.pusher);
    EXPECT_EQ(p.IsForceBall(), !c.pusher);
    EXPECT_EQ(p.GetEffectName(), c.effect);
    EXPECT_EQ(p.GetAnimationName(), c.walk);
    EXPECT_EQ(p.GetMass(), c.pusher ? 1.0f : ForceBallMass.Get());
    EXPECT_EQ(p.GetPlayer(), PLAYER_2);
    EXPECT_EQ(p.GetPlayerSign(), -1);
    EXPECT_EQ(p.GetMatchCheck(), 0);
    EXPECT_EQ(p.GetState(), TrainPusher::Walking);
    EXPECT_EQ(p.GetRadius(), 16.0f);
  }
}

TEST_F(PusherTest, PushedBackAndWalkingOnAgain) {
  TrainPusher pusher(false, PLAYER_1, PUSHER_NORMAL);
  pusher.SetTrackPosition(At(150.0f));
  // GetAnimation exposes the playback, so the test can set its time directly.
  pusher.GetAnimation()->time = 0.5;  // mid-walk
  Note(pusher);
  Drive(pusher, -40.0f, 1.5);
  // Moving back at 40 a second, the pusher goes from state 0 into state 4, still walking, then
  // plays Back1 and settles in state 2 with Back2.
  EXPECT_EQ(looks, (std::vector<std::string>{"0 NormalPusherWalk", "4 NormalPusherWalk", "4 NormalPusherBack1",
                                             "2 NormalPusherBack2"}));
  looks.clear();
  // While it stands, the pushed-back look holds. After the clear, the first Note lists it as the
  // starting look.
  Drive(pusher, 0.0f, 0.2);  // standing: held pushed back
  Drive(pusher, 40.0f, 1.5);
  EXPECT_EQ(looks, (std::vector<std::string>{"2 NormalPusherBack2", "4 NormalPusherBack2", "4 NormalPusherBack3",
                                             "0 NormalPusherWalk"}));
}

TEST_F(PusherTest, EachWrapOfTheWalkRestartsItAtItsFirstFrame) {
  TrainPusher pusher(false, PLAYER_1, PUSHER_NORMAL);
  pusher.SetTrackPosition(At(100.0f));
  pusher.GetAnimation()->time = 0.95;  // the last walk frame; a period is 1
  TrackPosition p = pusher.GetTrackPosition();
  // 3.2 units is 0.1 of walk time at 32 units per unit of time. From 0.95 that passes the period
  // of 1, and the time starts over at 0 rather than at 0.05.
  p.Advance(0.1f * 32.0f);  // +0.1
  pusher.SetTrackPosition(p);
  EXPECT_EQ(pusher.GetAnimation()->time, 0.0);
  EXPECT_EQ(pusher.GetState(), TrainPusher::Walking);
}

TEST_F(PusherTest, RemovalPlaysTheDeathOnceAndThenItIsFinished) {
  TrainPusher pusher(false, PLAYER_1, PUSHER_NORMAL);
  pusher.SetTrackPosition(At(100.0f));
  EXPECT_FALSE(pusher.IsFinished());
  pusher.OnRemoved();
  EXPECT_EQ(pusher.GetState(), TrainPusher::Dying);
  EXPECT_EQ(pusher.GetAnimationName(), "NormalPusherDeath");
  EXPECT_TRUE(pusher.GetAnimation()->playing);
  pusher.GetAnimation()->time = 0.2;
  // While dying, further removals leave the death animation where it is.
  pusher.OnRemoved();  // a second removal changes nothing
  EXPECT_EQ(pusher.GetAnimation()->time, 0.2);
  pusher.Update(0.01);
  EXPECT_FALSE(pusher.IsFinished());
  // Four frames at 8 a second last 0.5 s, so 0.4 starts the last frame and the next update
  // finishes the death.
  pusher.GetAnimation()->time = 0.4;  // the last of 4 frames at 8 a second
  pusher.Update(0.01);
  EXPECT_TRUE(pusher.IsFinished());
  // Removal after the death has finished moves the pusher to Dead.
  pusher.OnRemoved();
  EXPECT_EQ(pusher.GetState(), TrainPusher::Dead);
}

TEST_F(PusherTest, AForcePieceFromAShotRollsIn) {
  const TrackPosition p = At(120.0f);
  InsertedShot shot{p.GetPoint2D() + Vector2(0.0f, 20.0f), GamePieceFlavor(), 1};
  tracktest::EventRecorder events({"OnBallEnter"});
  // A pusher built from a shot takes the full shot offset as its insertion offset, has a match
  // check and reflector count of 1, and emits no section events.
  TrainPusher piece(false, PLAYER_1, PUSHER_GREEN, shot, p, 1, 10.0f);
  EXPECT_TRUE(events.Seen().empty());  // no section events for pushers
  EXPECT_EQ(piece.GetInsertionOffset(), Vector2(0.0f, 20.0f));
  EXPECT_EQ(piece.GetMatchCheck(), 1);
  EXPECT_EQ(piece.GetReflectorsHit(), 1);
  EXPECT_FALSE(piece.IsInserted());
  Rgba shade;
  piece.GetShadowColor(shade, false);
  EXPECT_EQ(shade, Rgba(255, 255, 255, 255));
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

class PieceDebugTest : public PieceTest {};

// The first piece draws red fill and outline. The last and joined piece draws green with a black
// outline. Any other piece draws translucent white.
TEST_F(PieceDebugTest, TheDebugViewMarksTheTrainsEndsAndJoints) {
  RecordingRenderer renderer;
  ScopedObjectRenderer use(&renderer);
  TrainBall ball(Flavor("red"));
  ball.SetTrackPosition(At(50.0f));
  const struct {
    bool first, last, joined;
    const char* fill;
    const char* outline;
  } cases[] = {
      {true, false, false, "(255,0,0,100)", "(255,0,0,100)"},
      {false, true, true, "(0,255,0,100)", "(0,0,0,255)"},
      {false, false, false, "(255,255,255,100)", "(255,255,255,100)"},
  };
  for (const auto& c : cases) {
    renderer.ClearCalls();
    ball.SetJoined(c.joined);
    ball.DrawDebug(3, c.first, c.last, -1);
    const auto circles = renderer.CallsStartingWith("DrawCircle2d");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NE(circles[0].find(c.outline), std::string::npos) << circles[0];
    const auto fills = renderer.CallsStartingWith("DrawGradientCircle2d");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NE(fills[0].find(c.fill), std::string::npos) << fills[0];
    // The label box sits ten units beside the straight track.
    const auto boxes = renderer.CallsStartingWith("DrawAABB2d");
    ASSERT_EQ(boxes.size(), 2u);
    // The first box is 32 wide and centred at (50, 10), ten units off the track at y = 0.
    EXPECT_NE(boxes[0].find("(34,-6)-(66,26)"), std::string::npos) << boxes[0];
  }
}

}  // namespace
}  // namespace tesk
