/*
 * Tests the timed powerup effects, the sandstorm and the train blocker by running them in an
 * EffectRunner and comparing the lines an EventTape records with the expected lines. Each test
 * adds effects, advances the hand-moved clock frame by frame, and calls tape.Take() to get only
 * the lines posted since the previous Take, so a bare Take discards earlier posts. Timing follows
 * the runner: a finished effect is deleted, and so switches off, at the start of the next frame,
 * and an effect added between frames is first updated in the frame after. The fixture's destructor
 * checks that every kind's live count is back to zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/powerups/PowerupEffectSandstorm.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/PowerupEffectsTimed.h"
#include "game/powerups/tests/PowerupEffectsTestSupport.h"

namespace tesk {
namespace {

using powerupstest::EffectRunner;
using powerupstest::EventTape;
using powerupstest::FakeSounds;
using Lines = std::vector<std::string>;

// Shared stage for every test: the tape, the fake sounds writing to the same tape, and the effect
// list, plus helpers to post events.
class PowerupEffectsTest : public ::testing::Test {
 protected:
  ~PowerupEffectsTest() override {
    // Deleting the leftover effects here, in the destructor body, runs their switch-off code while
    // the tape and sounds are still registered, so the live-count checks below see every effect
    // gone.
    runner.Clear();
    // Every effect switched off what it switched on.
    EXPECT_EQ(PowerupEffectReverse::GetLiveCount(), 0);
    EXPECT_EQ(PowerupEffectSlow::GetLiveCount(), 0);
    EXPECT_EQ(PowerupEffectStop::GetLiveCount(), 0);
    EXPECT_EQ(PowerupEffectSandstorm::GetLiveCount(), 0);
    EXPECT_EQ(PowerupEffectTrainBlocker::GetLiveCount(), 0);
    EXPECT_FALSE(PowerupEffectTrainBlocker::IsActive());
    // Puts the two sandstorm tunables back to their defaults so a test that changes them does not
    // carry the change into the next test.
    PercentBallsSandstormDestroys = PercentBallsSandstormDestroys.GetDefault();
    MinBallsSandstormDestroys = MinBallsSandstormDestroys.GetDefault();
  }
  // Counts matches in tape.lines without taking them, so it sees everything posted since the last
  // Take, including constructor posts.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(tape.lines.begin(), tape.lines.end(), line));
  }
  // The parameters are taken by value so callers can omit them; FireEvent gets the address of this
  // local copy, which lives until the call returns.
  static void Fire(const char* name, NamedParams params = NamedParams()) {
    EventSystem::Get().FireEvent(name, &params);
  }
  // Posts the report a sandstorm counts toward ending early: the ball count before this
  // destruction and how many went, always for player 1.
  static void DestroyedBalls(int before, int destroyed) {
    NamedParams p;
    p.Set("NumBallsBeforeDestruction", before);
    p.Set("NumBallsDestroyed", destroyed);
    p.Set("Player", PLAYER_1);
    Fire("SandstormDestroyedBalls", p);
  }

  EventTape tape;
  // Declared after tape because it binds to tape.lines, so sound plays and stops land in the same
  // ordered list as the events.
  FakeSounds sounds{tape.lines};
  EffectRunner runner;
};

// Each constructor posts its switch-on lines at once, in this order, before any frame runs; a
// sandstorm posts no time change and a blocker only stops the blinking.
TEST_F(PowerupEffectsTest, ConstructorsPostInOrder) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<GameObject>()> make;
    Lines on;
  };
  const Case cases[] = {
      {"Reverse", [] { return std::make_unique<PowerupEffectReverse>(8.0f, PLAYER_1); },
       {"OnPowerupEffectTimeChange Reverse Duration=8", "SetTrackReverse Reverse=1 P1",
        "PlayEffect Reverse_center"}},
      {"Slow", [] { return std::make_unique<PowerupEffectSlow>(10.0f, 0.5f, PLAYER_1); },
       {"OnPowerupEffectTimeChange Slow Duration=10", "SetTrackSpeedModifier SpeedModifier=0.5 P1",
        "OnPowerupEffectTimeChange Slow Duration=10 P1", "PlayEffect Slow_center P1"}},
      {"Stop", [] { return std::make_unique<PowerupEffectStop>(4.0f, PLAYER_1); },
       {"OnPowerupEffectTimeChange Stop Duration=4", "SetTrackSpeedModifier SpeedModifier=0 P1",
        "PlayEffect Stop_center P1"}},
      {"SpeedShot", [] { return std::make_unique<PowerupEffectSpeedShot>(6.0f, 2.0f, PLAYER_2); },
       {"OnPowerupEffectTimeChange SpeedShot Duration=6", "SetShooterSpeedModifier SpeedModifier=2 P2"}},
      {"MatchHighlighter", [] { return std::make_unique<PowerupEffectMatchHighlighter>(5.0f, PLAYER_1); },
       {"OnPowerupEffectTimeChange MatchHighlighter Duration=5", "BeginHighlightOfPotentialMatches"}},
      {"Net", [] { return std::make_unique<PowerupEffectNet>(7.0f, PLAYER_1); },
       {"OnPowerupEffectTimeChange Net Duration=7", "PlaySound NetPowerupActive",
        "SetShooterNetEffect Enabled=1 P1"}},
      {"Sandstorm", [] { return std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_1); },
       {"PlayEffect Sandstorm_main P1"}},
      {"TrainBlocker", [] { return std::make_unique<PowerupEffectTrainBlocker>(20, PLAYER_1); },
       {"TrainBlockerStopBlinking"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto effect = c.make();
    // Only construction has happened here, so every line on the tape came from the constructor.
    EXPECT_EQ(tape.Take(), c.on);
    // A new effect is not finished even before its first Update.
    EXPECT_FALSE(effect->IsFinished());
    // Deleting the effect runs its switch-off; the Take that follows drops those lines so the next
    // case starts with an empty tape and live counts back at zero.
    effect.reset();
    tape.Take();
  }
}

// With two effects of one kind, the switch-off lines come once, and only when the frame deletes
// the last of them.
TEST_F(PowerupEffectsTest, EachKindSwitchesOffWhenItsLastEffectGoes) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<GameObject>()> make;
    Lines off;
  };
  const Case cases[] = {
      {"Reverse", [] { return std::make_unique<PowerupEffectReverse>(1.0f, PLAYER_1); },
       {"SetTrackReverse Reverse=0"}},
      {"Slow", [] { return std::make_unique<PowerupEffectSlow>(1.0f, 0.5f, PLAYER_1); },
       {"SetTrackSpeedModifier SpeedModifier=1"}},
      {"Stop", [] { return std::make_unique<PowerupEffectStop>(1.0f, PLAYER_1); },
       {"SetTrackSpeedModifier SpeedModifier=1"}},
      {"SpeedShot", [] { return std::make_unique<PowerupEffectSpeedShot>(1.0f, 2.0f, PLAYER_2); },
       {"SetShooterSpeedModifier SpeedModifier=1 P2"}},
      {"MatchHighlighter", [] { return std::make_unique<PowerupEffectMatchHighlighter>(1.0f, PLAYER_1); },
       {"ClearMatchHighlighting"}},
      {"Net", [] { return std::make_unique<PowerupEffectNet>(1.0f, PLAYER_1); },
       {"StopSound NetPowerupActive", "SetShooterNetEffect Enabled=0 P1"}},
      {"Sandstorm", [] { return std::make_unique<PowerupEffectSandstorm>(1.0f, PLAYER_1); }, {}},
      {"TrainBlocker", [] { return std::make_unique<PowerupEffectTrainBlocker>(1, PLAYER_1); },
       {"OnPowerupTrainBlockerExpire"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    runner.Add(c.make());
    runner.Add(c.make());
    tape.Take();
    // Both run out (a blocker of one ball ends at its first ball; the
    // second blocker ended at once); nothing is switched off until the
    // frame that deletes them.
    runner.Frame(0.5);
    // At 1.1 s both timed effects have passed their 1 s; the event below ends the first blocker,
    // whose count is 1.
    runner.Frame(0.6);
    Fire("OnPowerupTrainBlockerDestroyedBall");
    Lines during = tape.Take();
    // Finished but not yet deleted effects must not have switched anything off.
    for (const std::string& line : c.off) EXPECT_EQ(std::count(during.begin(), during.end(), line), 0) << line;
    runner.Frame(0.1);
    Lines after = tape.Take();
    // Drops sandstorm position lines so only switch-off lines are compared.
    std::erase_if(after, [](const std::string& l) { return l.rfind("OnPowerupSandstormUpdate", 0) == 0; });
    // Exact equality means each off line appears once although two effects of the kind were
    // deleted.
    EXPECT_EQ(after, c.off);
    EXPECT_EQ(runner.Count(), 0u);
  }
}

// A zero duration posts no time-change line, unlike the 8 s case above, yet still switches on and
// off.
TEST_F(PowerupEffectsTest, ReverseOfNoDurationSwitchesOnAndOffAcrossTwoFrames) {
  runner.Add(std::make_unique<PowerupEffectReverse>(0.0f, PLAYER_1));
  EXPECT_EQ(tape.Take(), (Lines{"SetTrackReverse Reverse=1 P1", "PlayEffect Reverse_center"}));
  runner.Frame(1.0 / 60);  // its first update: finished
  EXPECT_TRUE(tape.Take().empty());
  runner.Frame(1.0 / 60);  // deleted at the start of the following frame
  EXPECT_EQ(tape.Take(), (Lines{"SetTrackReverse Reverse=0"}));
}

// At 0.1 s per frame the second slow, added at 3.0 s, is first updated in the 3.1 s frame and runs
// out near 13.0 s; the first slow is deleted near 10 s without restoring speed because the second
// is live.
TEST_F(PowerupEffectsTest, TwoSlowsThreeSecondsApartSlowUntilTheLaterEnds) {
  const double frame = 0.1;
  runner.Add(std::make_unique<PowerupEffectSlow>(10.0f, 0.5f, PLAYER_1));
  runner.RunUntil(3.0, frame);
  tape.Take();
  runner.Add(std::make_unique<PowerupEffectSlow>(10.0f, 0.5f, PLAYER_1));
  // The display shows the full 10 s again.
  EXPECT_EQ(Count("OnPowerupEffectTimeChange Slow Duration=10"), 1);
  runner.RunUntil(12.95, frame);
  // RunUntil stops once the clock reaches 12.95, at 13.0, before the second slow's deletion frame.
  EXPECT_EQ(Count("SetTrackSpeedModifier SpeedModifier=1"), 0);
  runner.RunUntil(13.3, frame);
  // Exactly one restore: the first slow's deletion posted none.
  EXPECT_EQ(Count("SetTrackSpeedModifier SpeedModifier=1"), 1);
  EXPECT_EQ(runner.Count(), 0u);
}

// The stop and the slow share the track's speed modifier, and the slow's end writes 1 while the
// stop is still live.
TEST_F(PowerupEffectsTest, ASlowEndingWhileAStopRunsRestoresFullSpeed) {
  runner.Add(std::make_unique<PowerupEffectStop>(10.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectSlow>(2.0f, 0.5f, PLAYER_1));
  tape.Take();
  runner.RunUntil(2.3, 0.1);
  EXPECT_EQ(tape.Take(), (Lines{"SetTrackSpeedModifier SpeedModifier=1"}));
  EXPECT_EQ(PowerupEffectStop::GetLiveCount(), 1);
}

TEST_F(PowerupEffectsTest, AllTrainsOffStartEndsEveryTrackEffect) {
  runner.Add(std::make_unique<PowerupEffectReverse>(9.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectReverse>(9.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectSlow>(9.0f, 0.5f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectStop>(9.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectNet>(9.0f, PLAYER_1));
  runner.Frame(0.1);
  tape.Take();
  // Reverse, slow and stop each post a zero duration on this event; the net posts nothing.
  Fire("OnAllTrainsOffStart");
  EXPECT_EQ(tape.Take(), (Lines{"OnPowerupEffectTimeChange Reverse Duration=0",
                                "OnPowerupEffectTimeChange Reverse Duration=0",
                                "OnPowerupEffectTimeChange Slow Duration=0",
                                "OnPowerupEffectTimeChange Stop Duration=0"}));
  runner.Frame(0.1);
  // One reverse-off for two reverses, since only the last of a kind switches off, while slow and
  // stop each post their own modifier of 1.
  EXPECT_EQ(tape.Take(), (Lines{"SetTrackReverse Reverse=0", "SetTrackSpeedModifier SpeedModifier=1",
                                "SetTrackSpeedModifier SpeedModifier=1"}));
  EXPECT_EQ(runner.Count(), 1u);  // the net runs on
}

// The second net is added at 2.0 s and first updated at 2.5 s, so it runs out near 7 s and is
// deleted before 8 s; the first, deleted near 5.5 s, leaves the loop sound playing.
TEST_F(PowerupEffectsTest, ASecondNetPostsNothingAndTheNetLastsUntilTheLaterEnds) {
  runner.Add(std::make_unique<PowerupEffectNet>(5.0f, PLAYER_1));
  runner.RunUntil(2.0, 0.5);
  tape.Take();
  runner.Add(std::make_unique<PowerupEffectNet>(5.0f, PLAYER_1));
  // No PlaySound and no Enabled line: the net is already on for this player.
  EXPECT_EQ(tape.Take(), (Lines{"OnPowerupEffectTimeChange Net Duration=5"}));
  runner.RunUntil(6.5, 0.5);
  EXPECT_TRUE(tape.Take().empty());
  EXPECT_TRUE(sounds.playing.count("NetPowerupActive"));
  runner.RunUntil(8.0, 0.5);
  EXPECT_EQ(tape.Take(), (Lines{"StopSound NetPowerupActive", "SetShooterNetEffect Enabled=0 P1"}));
}

TEST_F(PowerupEffectsTest, EachPlayersNetAndSpeedShotSwitchForThatPlayer) {
  runner.Add(std::make_unique<PowerupEffectNet>(2.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectSpeedShot>(2.0f, 1.5f, PLAYER_1));
  runner.RunUntil(1.0, 0.5);
  tape.Take();
  // The second player's catch switches on for the second player, though the
  // first player's effects run; the loop sound is not started twice.
  runner.Add(std::make_unique<PowerupEffectNet>(4.0f, PLAYER_2));
  runner.Add(std::make_unique<PowerupEffectSpeedShot>(4.0f, 1.5f, PLAYER_2));
  EXPECT_EQ(tape.Take(), (Lines{"OnPowerupEffectTimeChange Net Duration=4", "SetShooterNetEffect Enabled=1 P2",
                                "OnPowerupEffectTimeChange SpeedShot Duration=4",
                                "SetShooterSpeedModifier SpeedModifier=1.5 P2"}));
  // The first player's end switches off for the first player only; the
  // loop sounds on for the second player's net.
  runner.RunUntil(2.5, 0.5);
  // The first player's ends post no StopSound because the second player's net is still live.
  EXPECT_EQ(tape.Take(), (Lines{"SetShooterNetEffect Enabled=0 P1", "SetShooterSpeedModifier SpeedModifier=1 P1"}));
  EXPECT_TRUE(sounds.playing.count("NetPowerupActive"));
  runner.RunUntil(5.5, 0.5);
  // The last net's deletion stops the loop, then switches off its player's net and speed shot.
  EXPECT_EQ(tape.Take(), (Lines{"StopSound NetPowerupActive", "SetShooterNetEffect Enabled=0 P2",
                                "SetShooterSpeedModifier SpeedModifier=1 P2"}));
}

// Two highlighters and two replacements in one frame give a single HighlightPotentialMatches line,
// while the refresh request gets one Begin line from each effect.
TEST_F(PowerupEffectsTest, HighlighterRefreshesOncePerFrameAndOnTrainChanges) {
  runner.Add(std::make_unique<PowerupEffectMatchHighlighter>(3.0f, PLAYER_1));
  runner.Add(std::make_unique<PowerupEffectMatchHighlighter>(3.0f, PLAYER_1));
  runner.Frame(0.1);
  tape.Take();
  NamedParams replaced;
  replaced.Set("Flavor", GamePieceFlavor());
  replaced.Set("Player", PLAYER_2);
  Fire("OnPrimaryAmmoReplaced", replaced);
  Fire("OnPrimaryAmmoReplaced", replaced);
  EXPECT_EQ(tape.Take(), (Lines{"HighlightPotentialMatches P2"}));
  // A new frame lets the next replacement post again.
  runner.Frame(0.1);
  // Without a flavour the trains get an empty one.
  Fire("OnPrimaryAmmoReplaced");
  EXPECT_EQ(tape.Take(), (Lines{"HighlightPotentialMatches P0"}));
  Fire("RefreshPotentialMatchHighlighting");
  EXPECT_EQ(tape.Take(), (Lines{"BeginHighlightOfPotentialMatches", "BeginHighlightOfPotentialMatches"}));
}

// The top position falls linearly from 512 to 0 over the duration: after 0.5 s of 10 s it is 512 ×
// 0.95 = 486.4, and after 4 s it is 512 × 0.6 = 307.2.
TEST_F(PowerupEffectsTest, SandstormRisesFromTheBottomToTheTop) {
  runner.Add(std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_2));
  tape.Take();
  runner.RunUntil(4.0, 0.5);
  const Lines lines = tape.Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "OnPowerupSandstormUpdate TopPosition=307.2 P2");
  EXPECT_EQ(lines.front(), "OnPowerupSandstormUpdate TopPosition=486.4 P2");
  runner.RunUntil(10.0, 0.5);
  EXPECT_EQ(tape.Take().back(), "OnPowerupSandstormUpdate TopPosition=0 P2");
  runner.Frame(0.5);
  // The storm reached 0 at 10 s and was deleted in the frame after.
  EXPECT_EQ(runner.Count(), 0u);
  // A storm never holds the end of a level and shows no duration.
  PowerupEffectSandstorm storm(0.0f, PLAYER_1);
  EXPECT_TRUE(storm.IsIdle());
  storm.Update(0.1);
  EXPECT_EQ(tape.Take().back(), "OnPowerupSandstormUpdate TopPosition=512 P1");
}

// The running total of destroyed balls is compared with the count given at the first step; the
// storm ends only when that total is at least half of it and at least 10, as the case texts show.
TEST_F(PowerupEffectsTest, SandstormEndsEarlyOnceItDestroyedEnough) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> steps;  // balls before, destroyed
    bool ends;
  };
  const Case cases[] = {
      {"12 of 30 is below half", {{30, 5}, {25, 7}}, false},
      {"15 of 30 is half and at least 10", {{30, 5}, {25, 7}, {18, 3}}, true},
      {"8 of 12 is fewer than 10", {{12, 8}}, false},
      {"10 of 12 ends", {{12, 8}, {4, 2}}, true},
      {"a step with no balls does not end it", {{0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* storm = static_cast<PowerupEffectSandstorm*>(
        runner.Add(std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_1)));
    // One frame moves the storm into the list and updates it before the reports arrive.
    runner.Frame(0.1);
    for (const auto& [before, destroyed] : c.steps) DestroyedBalls(before, destroyed);
    // Read right after the reports, before any frame, so the ending comes from the reports alone.
    EXPECT_EQ(storm->IsFinished(), c.ends);
    runner.Frame(0.1);
    EXPECT_EQ(runner.Count(), c.ends ? 0u : 1u);
    // Deletes the storm that did not end so the next case starts with no live storm.
    runner.Clear();
  }
}

// 15 of 20 ends the first storm; the second, live at the same time, counts nothing at all.
TEST_F(PowerupEffectsTest, OnlyTheFirstOfTwoSandstormsCanEndEarly) {
  auto* first = static_cast<PowerupEffectSandstorm*>(
      runner.Add(std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_1)));
  auto* second = static_cast<PowerupEffectSandstorm*>(
      runner.Add(std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_1)));
  runner.Frame(0.1);
  DestroyedBalls(20, 15);
  EXPECT_TRUE(first->IsFinished());
  EXPECT_FALSE(second->IsFinished());
  EXPECT_EQ(second->GetBallsDestroyed(), 0);
}

// The rate changes with the balls left: 2 and 1 left give 0.1/0.2 and 0.05/0.1, 10 left posts
// nothing, and 9, 6 and 5 left give 0.3/0.9, 0.3/0.6 and 0.25/0.5.
TEST_F(PowerupEffectsTest, TrainBlockerBlinksFasterAsItsCountRunsDown) {
  struct Case {
    int count;
    int destroyed;
    Lines lastPosts;  // what the last destroyed ball posted
  };
  const Case cases[] = {
      {3, 1, {"SetTrainBlockerBlinkRate BlinkOnTime=0.1 BlinkOffTime=0.2"}},
      {3, 2, {"SetTrainBlockerBlinkRate BlinkOnTime=0.05 BlinkOffTime=0.1"}},
      {20, 10, {}},
      {20, 11, {"SetTrainBlockerBlinkRate BlinkOnTime=0.3 BlinkOffTime=0.9"}},
      {20, 14, {"SetTrainBlockerBlinkRate BlinkOnTime=0.3 BlinkOffTime=0.6"}},
      {20, 15, {"SetTrainBlockerBlinkRate BlinkOnTime=0.25 BlinkOffTime=0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " balls, " << c.destroyed << " destroyed");
    // Activated before the effect is added, as a catch does, so each case starts from an inactive
    // blocker.
    ASSERT_TRUE(PowerupEffectTrainBlocker::TryActivate());
    auto* blocker = static_cast<PowerupEffectTrainBlocker*>(
        runner.Add(std::make_unique<PowerupEffectTrainBlocker>(c.count, PLAYER_1)));
    for (int i = 0; i < c.destroyed; ++i) {
      // Taking before each ball leaves only the last ball's posts on the tape.
      tape.Take();
      Fire("OnPowerupTrainBlockerDestroyedBall");
    }
    EXPECT_EQ(tape.Take(), c.lastPosts);
    EXPECT_FALSE(blocker->IsFinished());
    // Deleting an unfinished blocker posts its expiry.
    runner.Clear();
    EXPECT_EQ(tape.Take(), (Lines{"OnPowerupTrainBlockerExpire"}));
  }
  // A count of 3 ends after the third ball.
  ASSERT_TRUE(PowerupEffectTrainBlocker::TryActivate());
  auto* blocker = static_cast<PowerupEffectTrainBlocker*>(
      runner.Add(std::make_unique<PowerupEffectTrainBlocker>(3, PLAYER_1)));
  for (int i = 0; i < 3; ++i) Fire("OnPowerupTrainBlockerDestroyedBall");
  EXPECT_TRUE(blocker->IsFinished());
  tape.Take();
  // Balls the blockers destroy before it is deleted change nothing.
  Fire("OnPowerupTrainBlockerDestroyedBall");
  EXPECT_TRUE(tape.Take().empty());
  runner.Frame(0.1);  // it joins the list and is updated once
  EXPECT_TRUE(tape.Take().empty());
  runner.Frame(0.1);
  // The deletion frame posts the expiry and clears the active state.
  EXPECT_EQ(tape.Take(), (Lines{"OnPowerupTrainBlockerExpire"}));
  EXPECT_FALSE(PowerupEffectTrainBlocker::IsActive());
}

// A second blocker of 7 refills the live count to 7 and finishes at once; its deletion posts no
// expiry, and the first keeps counting from 7.
TEST_F(PowerupEffectsTest, ASecondTrainBlockerRefillsTheRunningOneAndEndsAtOnce) {
  // As a catch does it: the effect first, then the blockers' placing.
  auto* first = static_cast<PowerupEffectTrainBlocker*>(
      runner.Add(std::make_unique<PowerupEffectTrainBlocker>(5, PLAYER_1)));
  ASSERT_TRUE(PowerupEffectTrainBlocker::TryActivate());
  // While the first blocker has all 5 balls left, no other may spawn; after 3 balls it may.
  EXPECT_FALSE(PowerupEffectTrainBlocker::CanSpawnAnother());
  for (int i = 0; i < 3; ++i) Fire("OnPowerupTrainBlockerDestroyedBall");
  EXPECT_TRUE(PowerupEffectTrainBlocker::CanSpawnAnother());
  EXPECT_EQ(PowerupEffectTrainBlocker::GetBallsLeft(), 2);
  // Caught again: no second set of blockers.
  EXPECT_FALSE(PowerupEffectTrainBlocker::TryActivate());
  tape.Take();
  auto* second = static_cast<PowerupEffectTrainBlocker*>(
      runner.Add(std::make_unique<PowerupEffectTrainBlocker>(7, PLAYER_1)));
  EXPECT_EQ(tape.Take(), (Lines{"TrainBlockerStopBlinking"}));
  EXPECT_TRUE(second->IsFinished());
  EXPECT_EQ(PowerupEffectTrainBlocker::GetBallsLeft(), 7);
  runner.Frame(0.1);
  runner.Frame(0.1);
  // The second went without ending the blockers; the first counts on.
  EXPECT_TRUE(tape.Take().empty());
  EXPECT_EQ(runner.Count(), 1u);
  Fire("OnPowerupTrainBlockerDestroyedBall");
  EXPECT_EQ(PowerupEffectTrainBlocker::GetBallsLeft(), 6);
  EXPECT_FALSE(first->IsFinished());
  // Blockers never hold the end of a level.
  EXPECT_TRUE(first->IsIdle());
  runner.Clear();
  // Deleting the last blocker allows another to spawn.
  EXPECT_TRUE(PowerupEffectTrainBlocker::CanSpawnAnother());
}

// A count of 0 finishes at its first update and is deleted in the next frame, which clears the
// active state.
TEST_F(PowerupEffectsTest, ABlockerOfNoBallsEndsAtOnce) {
  ASSERT_TRUE(PowerupEffectTrainBlocker::TryActivate());
  runner.Add(std::make_unique<PowerupEffectTrainBlocker>(0, PLAYER_1));
  runner.Frame(0.1);
  runner.Frame(0.1);
  EXPECT_EQ(runner.Count(), 0u);
  EXPECT_FALSE(PowerupEffectTrainBlocker::IsActive());
}

// A timed effect is not idle, and a step that is not a number finishes it in one update.
TEST_F(PowerupEffectsTest, TimedEffectsHoldTheLevelEndAndEndOnATimeThatIsNotANumber) {
  PowerupEffectSlow slow(1.0f, 0.5f, PLAYER_1);
  EXPECT_FALSE(slow.IsIdle());
  slow.Update(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(slow.IsFinished());
}

}  // namespace
}  // namespace tesk
