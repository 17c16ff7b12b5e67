// The computer opponent on the top shooter: its direction score over real
// trains (the run lengths each matching ball votes with, the probability
// its shot line adds, the field's bounds, the wild ball) and its frame by
// frame states on a manual clock with the game's generator seeded (the
// delay, aiming to a balance, the decision's roll and its three drifts,
// "AIOff", probabilities 100 and 0, idleness outside battle).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterDescription.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {
namespace {

// The trains and multipliers the controller sees; trains are not owned.
class FakeField : public ShooterAIField {
 public:
  FakeField(std::vector<const Train*>* trains, ShooterAIMultipliers* scale) : m_trains(trains), m_scale(scale) {}
  std::size_t GetTrainCount() const override { return m_trains->size(); }
  const Train* GetTrain(std::size_t index) const override { return (*m_trains)[index]; }
  ShooterAIMultipliers GetMultipliers() const override { return *m_scale; }

 private:
  std::vector<const Train*>* m_trains;
  ShooterAIMultipliers* m_scale;
};

class Shots : public ShotSink {
 public:
  void AddProjectile(std::unique_ptr<SceneShot> shot) override { shots.push_back(std::move(shot)); }
  std::vector<std::unique_ptr<SceneShot>> shots;
};

// A top shooter (placement 0, player 2, at y = 51.2) above a straight
// track across y = 300, in a field of (0, 0) to (910, 512), in a battle
// (the two-shooter flag on), with default tuning.
class ShooterControllerAITest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  ShooterControllerAITest() {
    // The track's y axis points up the screen: this line runs across the
    // field at y = 300, below the top shooter.
    std::string data = traintest::kLongLineData;
    track = tracktest::MakeTrack(
        "Verts { Vert 0 -300 0  Vert 1000 -300 0  Vert 2000 -300 0  Vert 3000 -300 0 }\n"
        "Sections { \"A\" { 0 1 }  \"B\" { 1 2 }  \"C\" { 2 3 } }\n",
        &data);
    s_isTwoPlayerGame = 1;
    GetShooterServices().playfieldRect = [this] { return field; };
    GetShooterServices().isCursorShown = [] { return false; };
    ShooterDescription skin;
    shooter = std::make_unique<Shooter>(0, PLAYER_2, skin);
    ai.Attach(std::make_unique<FakeField>(&trains, &scale), shooter.get(), &sink);
    SeedRandom(1);
  }
  ~ShooterControllerAITest() override {
    s_isTwoPlayerGame = 0;
    GetShooterServices() = ShooterServices();
    AIMinProbability = 10.0f;
    AIVelocityModifier = 1.0f;
    AIMinDelay = 2.1f;
    AIOff = false;
    AIWeightPerMatchingBall = 15.0f;
    AISpecialAmmoModifier = 50.0f;
  }

  void Load(const std::string& primary, const std::string& secondary = "blue") {
    while (shooter->GetAmmoCount() > 0) shooter->DiscardPrimaryAmmo();
    shooter->Reload(BallProjectile::Make(Flavor(primary)));
    shooter->Reload(BallProjectile::Make(Flavor(secondary)));
  }
  // After a shot: the refill delay runs out and the shooter is full again.
  void Refill() {
    shooter->Update(10.0);
    while (shooter->NeedsAmmo()) shooter->Reload(BallProjectile::Make(Flavor("red")));
  }
  void PlaceShooter(float x) { shooter->SetPosition(Vector2(x, shooter->GetPosition().y)); }
  float X() const { return shooter->GetPosition().x; }
  float Probability() const { return shooter->GetAiShotProbability(); }
  // Where the piece at that index of the train stands.
  static float XOf(const Train& train, int index) { return train.At(index)->GetPosition().x; }

  AABB2d field{0.0f, 0.0f, 910.0f, 512.0f};
  std::vector<const Train*> trains;
  ShooterAIMultipliers scale;
  Shots sink;
  std::unique_ptr<Shooter> shooter;
  ShooterControllerAI ai;
};

// ---------------------------------------------------------------------------
// The direction score.

TEST_F(ShooterControllerAITest, MatchingBallsVoteForTheirSideWithTheLengthOfTheirRun) {
  // Tail to lead: three reds, two blues, a red (lead at x = 600).
  auto train = Make({"P", "red", "red", "red", "blue", "blue", "red"}, 600.0f);
  trains = {train.get()};
  Load("red");
  const float blueX = XOf(*train, 4);
  const float leadX = XOf(*train, 6);
  ASSERT_LT(XOf(*train, 3), blueX);
  ASSERT_LT(blueX, leadX);

  struct Case {
    const char* what;
    float x;
    int score;
    float added;  // probability the shot line adds
  };
  const Case cases[] = {
      // The run of three left (3 x -3), the lone red right (+1); the shot
      // straight down would strike the blue run of two.
      {"over the blues", blueX, -9 + 1, 2 * 15.0f},
      // Every red to the left, nothing below.
      {"right of the train", 850.0f, -9 - 1, 0.0f},
      {"left of the train", 100.0f, 9 + 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceShooter(c.x);
    shooter->SetAiShotProbability(10.0f);
    EXPECT_EQ(ai.ComputeMoveDirection(), c.score);
    EXPECT_FLOAT_EQ(Probability(), 10.0f + c.added);
  }
}

TEST_F(ShooterControllerAITest, EveryTrainCountsAndTheDifficultyScalesTheShotLineWeight) {
  auto left = Make({"P", "red", "red", "red"}, 200.0f);
  auto right = Make({"P", "blue", "red", "red"}, 800.0f);
  trains = {left.get(), right.get()};
  Load("red");
  PlaceShooter(XOf(*right, 1));  // over the blue
  scale.weightPerMatchingBall = 3.0f;
  AIWeightPerMatchingBall = 5.0f;
  shooter->SetAiShotProbability(0.0f);
  // Three reds left (3 x -3), two reds right (2 x +2).
  EXPECT_EQ(ai.ComputeMoveDirection(), -9 + 4);
  EXPECT_FLOAT_EQ(Probability(), 1 * 5.0f * 3.0f) << "the run of one blue below, weighed";
}

TEST_F(ShooterControllerAITest, BoundsAndSpecialCases) {
  auto train = Make({"P", "red", "red", "red"}, 600.0f);
  field = AABB2d(100.5f, 0.0f, 700.9f, 512.0f);
  struct Case {
    const char* what;
    bool withTrain;
    const char* primary;
    float x;
    int score;
    float probability;  // from 10
  };
  const Case cases[] = {
      {"on the left bound", true, "blue", 116.0f, 2, 10.0f},
      {"beyond the left bound", true, "blue", 50.0f, 2, 10.0f},
      {"on the right bound", true, "blue", 684.0f, -2, 10.0f},
      {"just inside the right bound", true, "blue", 683.5f, 0, 10.0f},
      // A wild ball adds the special modifier and scores 0, bounds or not.
      {"wild ball", true, "wild", 300.0f, 0, 60.0f},
      {"wild ball on the bound", true, "wild", 116.0f, 0, 60.0f},
      // No trains: 0, whatever the place.
      {"no trains", false, "red", 300.0f, 0, 10.0f},
      {"no trains on the bound", false, "red", 116.0f, 0, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trains.clear();
    if (c.withTrain) trains = {train.get()};
    Load(c.primary);
    PlaceShooter(c.x);
    shooter->SetAiShotProbability(10.0f);
    EXPECT_EQ(ai.ComputeMoveDirection(), c.score);
    EXPECT_FLOAT_EQ(Probability(), c.probability);
    EXPECT_EQ(ai.GetLeftBound(), 116);
    EXPECT_EQ(ai.GetRightBound(), 684);
  }
}

TEST_F(ShooterControllerAITest, TheBottomShooterAndAnEmptyPrimaryScoreNothingButTheBounds) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  Shooter bottom(1, PLAYER_1, ShooterDescription());
  bottom.Reload(BallProjectile::Make(Flavor("red")));
  ShooterControllerAI human;
  human.Attach(std::make_unique<FakeField>(&trains, &scale), &bottom, &sink);
  bottom.SetPosition(Vector2(800.0f, bottom.GetPosition().y));
  EXPECT_EQ(human.ComputeMoveDirection(), 0);
  bottom.SetPosition(Vector2(16.0f, bottom.GetPosition().y));
  EXPECT_EQ(human.ComputeMoveDirection(), 2);
  EXPECT_FLOAT_EQ(bottom.GetAiShotProbability(), 0.0f);
}

// ---------------------------------------------------------------------------
// The frame-by-frame behaviour.

TEST_F(ShooterControllerAITest, TheFirstAimBeginsAfterOneDelayAtTheMinimumProbability) {
  Load("red");
  scale.minDelay = 0.5f;     // 2.1 x 0.5 = 1.05 s
  scale.minProbability = 0.75f;
  AIMinProbability = 20.0f;
  ai.Update(1.0);
  EXPECT_EQ(ai.GetState(), ShooterControllerAI::kWaiting);
  EXPECT_DOUBLE_EQ(ai.GetTimer(), 1.0);
  ai.Update(0.1);
  EXPECT_EQ(ai.GetState(), ShooterControllerAI::kAiming);
  EXPECT_DOUBLE_EQ(ai.GetTimer(), 0.0);
  EXPECT_FLOAT_EQ(Probability(), 15.0f);
}

TEST_F(ShooterControllerAITest, AimingSlidesTowardTheRunAndDecidesWhereTheVotesBalance) {
  // Reds at the left end of the field, the shooter far right.
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  Load("red");
  PlaceShooter(400.0f);
  scale.velocity = 2.0f;
  ai.SetState(ShooterControllerAI::kAiming);
  ai.Update(0.016);
  EXPECT_EQ(ai.GetDirection(), -9);
  EXPECT_EQ(ai.GetMoveStep(), -18) << "score x AIVelocityModifier x multiplier, a frame";
  EXPECT_FLOAT_EQ(X(), 382.0f);
  // It keeps sliding until the score flips sign, then decides.
  int frames = 1;
  while (ai.GetState() == ShooterControllerAI::kAiming && frames < 100) {
    ai.Update(0.016);
    ++frames;
  }
  ASSERT_EQ(ai.GetState(), ShooterControllerAI::kDeciding);
  EXPECT_EQ(ai.GetDirection(), 0);
  EXPECT_EQ(ai.GetLastDirection(), 0);
  EXPECT_GT(X(), XOf(*train, 1) - 18.0f);
  EXPECT_LT(X(), XOf(*train, 3) + 18.0f) << "it stops among the reds";
}

TEST_F(ShooterControllerAITest, OnTheLeftBoundItMovesRightByTwiceItsSpeed) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  Load("blue");  // nothing of its colour on the field
  PlaceShooter(16.0f);
  AIVelocityModifier = 1.5f;
  scale.velocity = 3.0f;
  ai.SetState(ShooterControllerAI::kAiming);
  ai.Update(0.016);
  EXPECT_EQ(ai.GetDirection(), 2);
  EXPECT_EQ(ai.GetMoveStep(), 9);
  EXPECT_FLOAT_EQ(X(), 25.0f);
  ai.Update(0.016);
  EXPECT_EQ(ai.GetState(), ShooterControllerAI::kDeciding) << "off the bound the score is 0";
}

TEST_F(ShooterControllerAITest, WithAWildBallEachAimingFrameAddsFiftyAndItDecidesAtOnce) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  Load("wild");
  PlaceShooter(600.0f);
  ai.Update(2.2);  // the delay passes: aiming from the minimum, 10
  ASSERT_EQ(ai.GetState(), ShooterControllerAI::kAiming);
  ai.Update(0.016);
  EXPECT_FLOAT_EQ(Probability(), 60.0f);
  EXPECT_EQ(ai.GetState(), ShooterControllerAI::kDeciding);
  EXPECT_FLOAT_EQ(X(), 600.0f);
}

TEST_F(ShooterControllerAITest, WithNoTrainsItAlternatesDecidingAndWaitingWithoutAiming) {
  Load("red");
  PlaceShooter(300.0f);
  int aims = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const int before = ai.GetState();
    const float x = X();
    ai.Update(0.016);
    if (before == ShooterControllerAI::kAiming) {
      ++aims;
      EXPECT_EQ(ai.GetState(), ShooterControllerAI::kDeciding) << "frame " << frame;
      EXPECT_FLOAT_EQ(X(), x) << "an aiming frame with nothing to aim at stands still";
    }
    if (before == ShooterControllerAI::kDeciding) {
      EXPECT_NE(ai.GetState(), ShooterControllerAI::kAiming);
    }
    if (!shooter->GetPrimaryShooterAmmo()) Refill();
  }
  EXPECT_GE(aims, 3) << "a delay of 2.1 s, then one aiming frame, each time";
}

// Seeds whose decision rolls 1..100 then picks the drift `drift` (0 left,
// 1 none, 2 right).
unsigned SeedForDrift(int drift) {
  for (unsigned seed = 1;; ++seed) {
    SeedRandom(seed);
    Random();
    if (Random() % 3 == drift) return seed;
  }
}

TEST_F(ShooterControllerAITest, TheDecisionPicksOneOfThreeDrifts) {
  struct Case {
    int drift;
    int state;
    int step;
  };
  // AIVelocityModifier 1.5 x multiplier 3 = 4.5, truncated.
  const Case cases[] = {{0, ShooterControllerAI::kDriftingLeft, -4},
                        {1, ShooterControllerAI::kWaiting, 0},
                        {2, ShooterControllerAI::kDriftingRight, 4}};
  AIVelocityModifier = 1.5f;
  scale.velocity = 3.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drift);
    ShooterControllerAI fresh;
    fresh.Attach(std::make_unique<FakeField>(&trains, &scale), shooter.get(), &sink);
    Load("red");
    PlaceShooter(400.0f);
    shooter->SetAiShotProbability(0.0f);
    SeedRandom(SeedForDrift(c.drift));
    fresh.SetState(ShooterControllerAI::kDeciding);
    fresh.Update(0.1);
    EXPECT_EQ(fresh.GetState(), c.state);
    EXPECT_EQ(fresh.GetMoveStep(), c.step);
    EXPECT_FLOAT_EQ(X(), 400.0f) << "the deciding frame does not move";
    // It drifts until the delay has passed, then aims again.
    fresh.Update(0.1);
    fresh.Update(0.1);
    EXPECT_FLOAT_EQ(X(), 400.0f + 2.0f * static_cast<float>(c.step));
    EXPECT_EQ(fresh.GetState(), c.state);
    fresh.Update(2.0);
    EXPECT_EQ(fresh.GetState(), ShooterControllerAI::kAiming);
    EXPECT_FLOAT_EQ(X(), 400.0f + 2.0f * static_cast<float>(c.step)) << "the frame that ends the wait stands";
    EXPECT_TRUE(sink.shots.empty()) << "probability 0 never fires";
  }
}

TEST_F(ShooterControllerAITest, ProbabilityOneHundredAlwaysFiresAndZeroNever) {
  struct Case {
    float probability;
    bool off;
    std::size_t shots;
  };
  const Case cases[] = {{100.0f, false, 300}, {250.0f, false, 300}, {0.0f, false, 0}, {100.0f, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.probability) + (c.off ? " AIOff" : ""));
    AIOff = c.off;
    sink.shots.clear();
    Load("red");
    for (unsigned seed = 1; seed <= 300; ++seed) {
      SeedRandom(seed);
      shooter->SetAiShotProbability(c.probability);
      ai.SetState(ShooterControllerAI::kDeciding);
      ai.Update(0.016);
      EXPECT_NE(ai.GetState(), ShooterControllerAI::kDeciding) << "it decided";
      if (!shooter->GetPrimaryShooterAmmo()) Refill();
    }
    EXPECT_EQ(sink.shots.size(), c.shots);
    if (!sink.shots.empty()) {
      EXPECT_EQ(sink.shots.front()->GetPlayer(), PLAYER_2);
    }
  }
}

TEST_F(ShooterControllerAITest, WithAIOffItStillMovesAndDecidesButNeverFires) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  AIOff = true;
  AIMinProbability = 100.0f;
  Load("red");
  PlaceShooter(700.0f);
  int decisions = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    if (ai.GetState() == ShooterControllerAI::kDeciding) ++decisions;
    ai.Update(1.0 / 60.0);
  }
  EXPECT_GE(decisions, 10);
  EXPECT_LT(X(), 400.0f) << "it went toward the reds";
  EXPECT_TRUE(sink.shots.empty());
  EXPECT_NE(shooter->GetPrimaryShooterAmmo(), nullptr);
}

TEST_F(ShooterControllerAITest, AShotPausesItUntilTheShooterHasRefilled) {
  Load("red");
  AIMinProbability = 100.0f;
  ai.Update(2.2);  // aim
  ai.Update(0.016);  // no trains: decide next
  ASSERT_EQ(ai.GetState(), ShooterControllerAI::kDeciding);
  ai.Update(0.016);
  ASSERT_EQ(sink.shots.size(), 1u);
  const int state = ai.GetState();
  const double timer = ai.GetTimer();
  const float x = X();
  for (int i = 0; i < 10; ++i) ai.Update(1.0);
  EXPECT_EQ(ai.GetState(), state);
  EXPECT_DOUBLE_EQ(ai.GetTimer(), timer) << "not even the timer runs";
  EXPECT_FLOAT_EQ(X(), x);
}

TEST_F(ShooterControllerAITest, OutsideBattleItDoesNothingWhateverItsState) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  s_isTwoPlayerGame = 0;
  AIMinProbability = 100.0f;
  for (int state = ShooterControllerAI::kWaiting; state <= ShooterControllerAI::kDeciding; ++state) {
    SCOPED_TRACE(state);
    Load("red");
    PlaceShooter(700.0f);
    shooter->SetAiShotProbability(100.0f);
    ai.SetState(state);
    for (int i = 0; i < 300; ++i) ai.Update(0.1);
    EXPECT_EQ(ai.GetState(), state);
    EXPECT_DOUBLE_EQ(ai.GetTimer(), 0.0);
    EXPECT_FLOAT_EQ(X(), 700.0f);
    EXPECT_FLOAT_EQ(Probability(), 100.0f);
  }
  EXPECT_TRUE(sink.shots.empty());
}

TEST_F(ShooterControllerAITest, UnattachedOrEmptyItStaysIdle) {
  ShooterControllerAI loose;
  loose.SetState(ShooterControllerAI::kDeciding);
  loose.Update(1.0);
  EXPECT_EQ(loose.GetState(), ShooterControllerAI::kDeciding);
  EXPECT_EQ(loose.ComputeMoveDirection(), 0);
  loose.Fire();
  // A shooter without a sink moves but cannot fire.
  Load("red");
  AIMinProbability = 100.0f;
  loose.Attach(std::make_unique<FakeField>(&trains, &scale), shooter.get(), nullptr);
  shooter->SetAiShotProbability(100.0f);
  loose.Update(0.016);
  EXPECT_NE(loose.GetState(), ShooterControllerAI::kDeciding);
  EXPECT_NE(shooter->GetPrimaryShooterAmmo(), nullptr);
  // An empty shooter holds it.
  while (shooter->GetAmmoCount() > 0) shooter->DiscardPrimaryAmmo();
  ai.Update(5.0);
  EXPECT_EQ(ai.GetState(), ShooterControllerAI::kWaiting);
  EXPECT_DOUBLE_EQ(ai.GetTimer(), 0.0);
}

TEST_F(ShooterControllerAITest, HugeOrNonFiniteTuningNeverOverflowsAStep) {
  auto train = Make({"P", "red", "red", "red"}, 200.0f);
  trains = {train.get()};
  Load("red");
  for (float velocity : {1.0e30f, -1.0e30f, std::nanf(""), INFINITY}) {
    SCOPED_TRACE(velocity);
    AIVelocityModifier = velocity;
    PlaceShooter(600.0f);
    ai.SetState(ShooterControllerAI::kAiming);
    ai.Update(0.016);
    EXPECT_GE(X(), 16.0f);
    EXPECT_LE(X(), 894.0f);
    EXPECT_LE(std::abs(ai.GetMoveStep()), 1000000);
  }
}

}  // namespace
}  // namespace tesk
