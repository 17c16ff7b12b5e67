// Frame discovery, the frame index at a time, and playbacks.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/platform/time/Clock.h"

namespace tesk {
namespace {

using testing::FakeTextures;
using testing::MemoryFileSystem;

// The members are built in declaration order: files, then textures, then m_use, which installs
// textures. They are destroyed in reverse order, so the fake source is removed before the textures
// it hands out are freed.
class AnimSequenceTest : public ::testing::Test {
 protected:
  AnimSequenceTest() : m_use(&textures) {}

  // The sequence is always named "test". Each pair is a path under GameDataPath and whether that
  // entry's frames are listed backwards. The rate is in frames per second: at 24, a time of 0.2 is
  // frame 4.
  std::unique_ptr<AnimSequence> Make(std::vector<std::pair<std::string, bool>> entries, float rate = 24.0f,
                                     bool looping = false) {
    AnimSequence::Info info;
    info.name = "test";
    for (auto& [path, backwards] : entries) info.fileEntries.push_back({TeskPath("GameDataPath", path), backwards});
    info.playbackRate = rate;
    info.isLooping = looping;
    return std::make_unique<AnimSequence>(info);
  }

  // Gives the name FakeTextures stored for each frame, or "(null)" for a null frame, so frame
  // lists can be compared as strings.
  static std::vector<std::string> FrameNames(const AnimSequence& sequence) {
    std::vector<std::string> names;
    for (Texture* frame : sequence.GetFrames()) names.push_back(FakeTextures::NameOf(frame));
    return names;
  }

  MemoryFileSystem files;
  FakeTextures textures;
  ScopedAnimTextureSource m_use;
};

// Only a prefix followed by a frame number counts. walk0001_alpha, walkabout0001 and walk.txt are
// left out, and walk0002 in two formats is listed once.
TEST_F(AnimSequenceTest, FrameDiscoveryTakesNumberedPicturesOnceAndLeavesAlphaPictures) {
  files.Add("anims/walk0001.png");
  files.Add("anims/walk0001_alpha.png");
  files.Add("anims/walk0002.png");
  files.Add("anims/walk0002.dds");      // the same frame in a second format
  files.Add("anims/walkabout0001.png");  // another sequence sharing the prefix
  files.Add("anims/walk.txt");
  auto sequence = Make({{"anims/walk", false}});
  EXPECT_EQ(FrameNames(*sequence), (std::vector<std::string>{"anims/walk0001", "anims/walk0002"}));
}

// The "+" and "." in the prefix match only themselves, and "(" gives an empty list rather than an
// error.
TEST_F(AnimSequenceTest, FrameDiscoveryTakesTheNameLiterally) {
  files.Add("anims/a+b0001.png");
  files.Add("anims/aab0001.png");
  files.Add("anims/x.y0001.png");
  files.Add("anims/xzy0001.png");
  EXPECT_EQ(FrameNames(*Make({{"anims/a+b", false}})), std::vector<std::string>{"anims/a+b0001"});
  EXPECT_EQ(FrameNames(*Make({{"anims/x.y", false}})), std::vector<std::string>{"anims/x.y0001"});
  EXPECT_TRUE(FrameNames(*Make({{"anims/(", false}})).empty());
}

// A backwards entry adds the same files in reverse after the forward ones, so a2 appears twice at
// the turn.
TEST_F(AnimSequenceTest, ForwardAndBackwardEntriesAndAMissingEntryEndingTheSearch) {
  for (const char* name : {"anims/a0", "anims/a1", "anims/a2", "anims/c0"}) files.Add(std::string(name) + ".png");
  EXPECT_EQ(FrameNames(*Make({{"anims/a", false}, {"anims/a", true}})),
            (std::vector<std::string>{"anims/a0", "anims/a1", "anims/a2", "anims/a2", "anims/a1", "anims/a0"}));
  // The missing "b" ends the search: "c" is never looked at.
  EXPECT_EQ(FrameNames(*Make({{"anims/a", true}, {"anims/b", false}, {"anims/c", false}})),
            (std::vector<std::string>{"anims/a2", "anims/a1", "anims/a0"}));
}

// With 10 frames at 24 per second, these are the expected results. One-shot: 0.2 gives 4.8, which
// is frame 4; 0.5 gives 12, clamped to 9; negative times and NaN give 0. Looping: 12 wraps to 2,
// and -4.8 wraps to 5. The 1e12 case works out its index in long double. A rate of 0 always gives
// frame 0.
TEST_F(AnimSequenceTest, FrameIndexAtTime) {
  for (int i = 1; i <= 10; ++i) files.Add("f/s" + std::to_string(1000 + i) + ".png");
  auto once = Make({{"f/s", false}}, 24.0f, false);
  auto loop = Make({{"f/s", false}}, 24.0f, true);
  auto still = Make({{"f/s", false}}, 0.0f, true);
  ASSERT_EQ(once->GetFrameCount(), 10u);
  struct Case {
    const AnimSequence* sequence;
    double time;
    unsigned frame;
  };
  const Case cases[] = {
      {once.get(), 0.5, 9},  {once.get(), 0.2, 4},   {once.get(), -0.2, 0}, {loop.get(), 0.5, 2},
      {loop.get(), -0.2, 5}, {loop.get(), 1e300, 0}, {still.get(), 7.0, 0}, {once.get(), std::nan(""), 0},
      {loop.get(), 1e12, static_cast<unsigned>(std::fmod(std::trunc(1e12L * 24.0L), 10.0L))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sequence->GetFrameIndexAtTime(c.time), c.frame) << "time " << c.time;
    EXPECT_NE(c.sequence->GetFrameAtTime(c.time), nullptr);
  }
  EXPECT_TRUE(once->IsOnLastFrame(0.5));
  EXPECT_FALSE(once->IsOnLastFrame(0.2));
  EXPECT_FALSE(loop->IsOnLastFrame(0.5));
  EXPECT_FALSE(loop->IsPastLastFrame(100.0));
}

// Two frames at 10 per second. The time is checked against the clock's own last step rather than
// 0.25. Once stopped, further updates leave the time unchanged.
TEST_F(AnimSequenceTest, APlaybackOfAOneShotSequenceStopsOnItsLastFrame) {
  files.Add("f/s1.png");
  files.Add("f/s2.png");
  auto sequence = Make({{"f/s", false}}, 10.0f, false);
  Clock clock;
  clock.Update(0.25);
  AnimPlayback playback(sequence.get(), &clock);
  playback.Update();
  EXPECT_TRUE(playback.playing);
  EXPECT_DOUBLE_EQ(playback.time, clock.GetLastStep());
  playback.Update();  // now on frame 1, the last: stopped, time kept
  const double stoppedAt = playback.time;
  playback.Update();
  EXPECT_FALSE(playback.playing);
  EXPECT_DOUBLE_EQ(playback.time, stoppedAt);
  EXPECT_EQ(sequence->GetFrameIndexAtTime(playback.time), 1u);
}

// With 4 frames at 8 per second, every random start must be a whole number of frames below 4, such
// as 0.375 for frame 3. A still picture's start resets to 0 even from 3.0. The fixed seed makes
// the 20 draws repeat from run to run.
TEST_F(AnimSequenceTest, RandomStartTimesAreFrameStartsAndZeroForAStillPicture) {
  for (int i = 1; i <= 4; ++i) files.Add("f/r" + std::to_string(i) + ".png");
  auto sequence = Make({{"f/r", false}}, 8.0f, true);
  auto still = Make({{"f/r", false}}, 0.0f, true);
  SeedRandom(7);
  for (int i = 0; i < 20; ++i) {
    AnimPlayback playback(sequence.get(), nullptr);
    playback.RandomizeStartTime();
    const double frames = playback.time * 8.0;
    EXPECT_DOUBLE_EQ(frames, std::floor(frames));
    EXPECT_LT(frames, 4.0);
  }
  AnimPlayback playback(still.get(), nullptr);
  playback.time = 3.0;
  playback.RandomizeStartTime();
  EXPECT_EQ(playback.time, 0.0);
  EXPECT_EQ(still->GetFrameIndexAtTime(playback.time), 0u);
}

}  // namespace
}  // namespace tesk
