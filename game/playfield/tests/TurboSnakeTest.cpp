// The turbo snake on a long straight track (sections A, B, C of 1000 units
// each): where it runs, what it drops and when, and how it arrives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/TrackSection.h"
#include "game/playfield/TurboSnake.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TurboSnakeTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  TurboSnakeTest() {
    drops.coin = [this](const Vector2& at, Players player) {
      dropped.push_back({"coin", at, player, {}});
    };
    drops.treasure = [this](const Vector2& at, const std::vector<std::string>& flavors, Players player) {
      dropped.push_back({"treasure", at, player, flavors});
    };
  }
  TrackPosition At(float fromStart) const {
    TrackPosition p(track->GetFirstSection());
    p.Advance(fromStart);
    return p;
  }
  // Updates until the snake arrives (or the frames run out); answers the
  // frames taken.
  static int RunToArrival(TurboSnake& snake, double frame = kFrame, int maxFrames = 2000) {
    for (int n = 1; n <= maxFrames; ++n) {
      snake.Update(frame);
      if (snake.HasArrived()) return n;
    }
    return -1;
  }

  struct Drop {
    std::string kind;
    Vector2 at;
    Players player;
    std::vector<std::string> flavors;
  };
  TurboSnakeDrops drops;
  std::vector<Drop> dropped;
  const std::vector<std::string> kinds{"Scarab", "Eye"};
};

TEST_F(TurboSnakeTest, RunsBackFromTheEndToItsTargetDroppingEveryHalfSecond) {
  tracktest::EventRecorder sounds({"PlaySound"});
  // 2000 units at 1000 a second: two seconds, a drop at every half.
  TurboSnake snake(At(3000.0f), At(1000.0f), 3, drops, track.get(), true, kinds);
  EXPECT_FLOAT_EQ(snake.GetVelocity(), -1000.0f);
  EXPECT_NEAR(snake.GetTrackPosition().GetDistanceFromStart(), 3000.0f, 0.01f);
  EXPECT_EQ(snake.GetEffectName(), "TurboSnakeTracer");

  const int frames = RunToArrival(snake);
  ASSERT_GT(frames, 0);
  EXPECT_NEAR(frames, 120, 1) << "two seconds at 60 frames a second";
  EXPECT_LE(snake.GetTrackPosition().GetDistanceFromStart(), 1000.0f + 0.01f);
  EXPECT_GE(snake.GetTrackPosition().GetDistanceFromStart(), 1000.0f - 1000.0f * kFrame - 0.01f);

  // Three coins on the way (at 0.5, 1.0 and 1.5 s; the drop due at 2.0 s
  // falls in the frame after it arrives), for the first player; then the
  // end burst of treasures for the snake's own player.
  ASSERT_EQ(dropped.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dropped[i].kind, "coin") << i;
    EXPECT_EQ(dropped[i].player, PLAYER_1) << i;
    EXPECT_NEAR(dropped[i].at.x, 3000.0f - 500.0f * (i + 1), 1000.0f * kFrame + 0.5f) << i;
  }
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(dropped[i].kind, "treasure") << i;
    EXPECT_EQ(dropped[i].player, PLAYER_NONE) << i;
    EXPECT_EQ(dropped[i].flavors, kinds) << i;
    EXPECT_FLOAT_EQ(dropped[i].at.x, snake.GetPosition().x) << i;
  }
  EXPECT_EQ(sounds.Params().size(), 1u);
  std::string name;
  sounds.Params()[0].Get("Name", &name);
  EXPECT_EQ(name, "CollapseBonusScarab");

  // Arrived, it stands still, drops nothing more and waits for the scene.
  const Vector2 there = snake.GetPosition();
  for (int i = 0; i < 120; ++i) snake.Update(kFrame);
  EXPECT_EQ(snake.GetPosition().x, there.x);
  EXPECT_EQ(dropped.size(), 6u);
  EXPECT_FALSE(snake.IsFinished());
  snake.SetFinished(true);
  EXPECT_TRUE(snake.IsFinished());
}

TEST_F(TurboSnakeTest, WithoutCoinsItDropsTreasuresOfItsListOnTheWay) {
  TurboSnake snake(At(3000.0f), At(2000.0f), 0, drops, track.get(), false, kinds);
  ASSERT_GT(RunToArrival(snake), 0);
  ASSERT_EQ(dropped.size(), 1u) << "one drop at 0.5 s; the one due at 1.0 s comes after the arrival";
  EXPECT_EQ(dropped[0].kind, "treasure");
  EXPECT_EQ(dropped[0].player, PLAYER_1);
  EXPECT_EQ(dropped[0].flavors, kinds);
}

TEST_F(TurboSnakeTest, AStartBehindTheEndArrivesAtOnceAndBurstsThere) {
  tracktest::EventRecorder sounds({"PlaySound"});
  TurboSnake snake(At(500.0f), At(1500.0f), 2, drops, track.get(), true, kinds);
  snake.Update(kFrame);
  EXPECT_TRUE(snake.HasArrived());
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].kind, "treasure");
  EXPECT_EQ(dropped[1].kind, "treasure");
  EXPECT_EQ(sounds.Params().size(), 1u);
}

TEST_F(TurboSnakeTest, AnEndDropCountOfZeroPlaysTheSoundAndDropsNothing) {
  tracktest::EventRecorder sounds({"PlaySound"});
  TurboSnake snake(At(1000.0f), At(1000.0f), 0, drops, track.get(), true, kinds);
  snake.Update(kFrame);
  EXPECT_TRUE(snake.HasArrived());
  EXPECT_TRUE(dropped.empty());
  ASSERT_EQ(sounds.Params().size(), 1u);
  std::string name;
  sounds.Params()[0].Get("Name", &name);
  EXPECT_EQ(name, "CollapseBonusScarab");
}

TEST_F(TurboSnakeTest, ALongFrameDropsOnceAndKeepsTheRestOnItsTimer) {
  // 1.2 s of travel covers 1200 of the 2900 units: not yet there.
  TurboSnake snake(At(3000.0f), At(100.0f), 0, drops, track.get(), true, kinds);
  snake.Update(1.2);
  EXPECT_FALSE(snake.HasArrived());
  EXPECT_EQ(dropped.size(), 1u);
  EXPECT_NEAR(snake.GetDropTimer(), 0.7, 1e-9);
  snake.Update(0.0);
  EXPECT_EQ(dropped.size(), 2u) << "the timer still above half a second drops again at the next update";
  EXPECT_NEAR(snake.GetDropTimer(), 0.2, 1e-9);
}

TEST_F(TurboSnakeTest, AnEndOffTheTrackOrOutOfReachEndsTheRunInsteadOfRunningForever) {
  struct Case {
    const char* name;
    TrackPosition start;
    TrackPosition end;
  };
  const Case cases[] = {
      {"no end position", At(3000.0f), TrackPosition()},
      {"no start position", TrackPosition(), At(1000.0f)},
  };
  for (const Case& c : cases) {
    dropped.clear();
    TurboSnake snake(c.start, c.end, 1, drops, track.get(), true, kinds);
    snake.Update(kFrame);
    EXPECT_TRUE(snake.HasArrived()) << c.name;
    EXPECT_EQ(dropped.size(), 1u) << c.name;
  }
}

TEST_F(TurboSnakeTest, UnsetMakersDropNothingAndTheSpriteFacesAcrossItsWay) {
  TurboSnake snake(At(3000.0f), At(1000.0f), 3, TurboSnakeDrops(), track.get(), true, kinds);
  EXPECT_GT(RunToArrival(snake), 0);
  EXPECT_FLOAT_EQ(snake.GetAngleOffset(), 1.0f);
  EXPECT_FLOAT_EQ(snake.GetDrawAngle(), snake.GetHeading() - 90.0f);
}

}  // namespace
}  // namespace tesk
