// The registry: sequence files, weighted variants, one-picture sequences,
// playbacks and the lock that loader threads rely on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Random.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/platform/time/Clock.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using testing::FakeTextures;
using testing::LogCapture;
using testing::MemoryFileSystem;
using testing::MessageBoxAnswer;

// Each stem gets frames 0001 to 0003. anims is declared last, so the registry is destroyed first,
// while the fake textures and their source are still installed.
class AnimSystemTest : public ::testing::Test {
 protected:
  AnimSystemTest() : m_use(&textures) {
    for (const char* stem : {"anims/walk", "anims/run", "anims/jump", "anims/idle"}) {
      for (int i = 1; i <= 3; ++i) files.Add(std::string(stem) + "000" + std::to_string(i) + ".png");
    }
  }

  MemoryFileSystem files;
  FakeTextures textures;
  ScopedAnimTextureSource m_use;
  AnimSystem anims;
};

// Names match without regard to case, so Walk, walk and WALK are three variants of one entry.
// Their weights of 1, 1 and 2 give the third a chance of 2/4, checked as 0.5 ± 0.03 over 4000
// seeded draws.
TEST_F(AnimSystemTest, WeightedVariantsOfOneName) {
  files.Add("AnimDefs.txt", R"(
    Sequence { name "Walk" fileName anims/walk weight 1 }
    Sequence { name "walk" fileName anims/run  weight 1 }
    Sequence { name "WALK" fileName anims/jump weight 2 isLooping true }
    Sequence { name "Zero" fileName anims/walk weight 0 }
    Sequence { name "Zero" fileName anims/run weight 0 }
  )");
  anims.LoadAnimDefs();
  ASSERT_NE(anims.FindSequenceEntry("walk"), nullptr);
  ASSERT_EQ(anims.FindSequenceEntry("walk")->variants.size(), 3u);
  AnimSequence* third = anims.FindSequenceEntry("walk")->variants[2].get();
  SeedRandom(1234);
  int thirds = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) thirds += anims.FindSequence("wAlK") == third ? 1 : 0;
  EXPECT_NEAR(thirds / double(kDraws), 0.5, 0.03);
  // Weights of 0 everywhere always give the first variant.
  AnimSequence* first = anims.FindSequenceEntry("zero")->variants[0].get();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(anims.FindSequence("Zero"), first);
  EXPECT_EQ(anims.FindSequence("nothing"), nullptr);
}

// The leading "/" in fileName still finds anims/walk. The backwards list follows the forward one,
// and the entry is expected to be permanent with alwaysLoad set.
TEST_F(AnimSystemTest, SequenceKeysAndBackwardsLists) {
  files.Add("AnimDefs.txt", R"(
    Sequence {
      name "PingPong"
      fileName "/anims/walk"
      fileNamePlayBackwards anims/walk
      playbackRate 12
      isLooping true
      alwaysLoad
      shouldLoadOnCreation false
    }
    Sequence { name "Dup" fileName anims/walk }
    Sequence { name "Dup" fileName ANIMS/WALK }
  )");
  anims.LoadAnimDefs();
  AnimSequence* pingPong = anims.FindSequence("pingpong");
  ASSERT_NE(pingPong, nullptr);
  std::vector<std::string> names;
  for (Texture* frame : pingPong->GetFrames()) names.push_back(FakeTextures::NameOf(frame));
  EXPECT_EQ(names, (std::vector<std::string>{"anims/walk0001", "anims/walk0002", "anims/walk0003", "anims/walk0003",
                                             "anims/walk0002", "anims/walk0001"}));
  EXPECT_FLOAT_EQ(pingPong->GetPlaybackRate(), 12.0f);
  EXPECT_TRUE(pingPong->IsLooping());
  EXPECT_TRUE(pingPong->IsPermanent());
  // A second variant whose first file differs only in letter case is dropped.
  EXPECT_EQ(anims.FindSequenceEntry("dup")->variants.size(), 1u);
}

TEST_F(AnimSystemTest, ABadSequenceFileIsReportedAndTheFilesAfterItStillLoad) {
  MessageBoxAnswer no(MessageBoxResult::No);
  files.Add("AnimDefs.txt", R"(Sequence { name "Before" fileName anims/walk })");
  files.Add("anims/a_bad.animset", "Sequence { name \"Early\" fileName anims/run }\n"
                                   "Sequence { name \"NoFiles\" playbackRate 3 }\n"
                                   "Sequence { name \"Late\" fileName anims/jump }\n");
  files.Add("anims/b_good.animset", R"(Sequence { name "After" fileName anims/idle })");
  files.Add("anims/c_unknown_key.animset", "Sequence {\n name \"Odd\"\n fileName anims/idle\n colour red\n}\n");
  files.Add("anims/d_good.animset", R"(Sequence { name "Last" fileName anims/idle })");
  LogCapture log;
  anims.LoadAnimDefs();
  for (const char* name : {"Before", "Early", "After", "Last"}) EXPECT_NE(anims.FindSequence(name), nullptr) << name;
  EXPECT_EQ(anims.FindSequence("Late"), nullptr);
  EXPECT_EQ(anims.FindSequence("Odd"), nullptr);
  // texts[0] is the first message box shown. Its text names the sequence, the file and the line.
  ASSERT_GE(no.texts.size(), 2u);
  EXPECT_NE(no.texts[0].find("No file name(s) specified for sequence 'NoFiles', skipping it."), std::string::npos);
  EXPECT_NE(no.texts[0].find("anims/a_bad.animset"), std::string::npos);
  EXPECT_NE(no.texts[0].find("line number 3"), std::string::npos);
  EXPECT_TRUE(log.Contains("Skipped the rest of sequence file 'anims/a_bad.animset'")) << log.All();
}

// With Yes, reading goes on after the unnamed sequence. Ghost has no frame files, so it is logged
// in red and not counted, which leaves Real as the only name.
TEST_F(AnimSystemTest, EmptyNamesAndSequencesWithoutFramesAreLeftOut) {
  MessageBoxAnswer yes(MessageBoxResult::Yes);
  files.Add("AnimDefs.txt", R"(
    Sequence { name "" fileName anims/walk }
    Sequence { name "Ghost" fileName anims/ghost }
    Sequence { name "Real" fileName anims/walk alwaysLoad playbackRate 5 }
  )");
  LogCapture log;
  anims.LoadAnimDefs();
  EXPECT_EQ(anims.GetSequenceNameCount(), 1u);
  EXPECT_NE(anims.FindSequence("real"), nullptr);
  EXPECT_FLOAT_EQ(anims.FindSequence("real")->GetPlaybackRate(), 5.0f);
  EXPECT_TRUE(log.Has("Could not load animations for sequence 'Ghost'", Rgba(255, 0, 0, 255))) << log.All();
  ASSERT_FALSE(yes.texts.empty());
  EXPECT_NE(yes.texts[0].find("No sequence name specified for a sequence, skipping it."), std::string::npos);
}

// A one-picture sequence has one frame and a rate of 0, and is found by name in any letter case.
TEST_F(AnimSystemTest, OnePictureSequencesForImagePaths) {
  files.Add("gfx/dot.png");
  const TextureParams params;
  EXPECT_TRUE(anims.RegisterSequence(TeskPath("GameDataPath", "gfx/dot"), false, params, true));
  AnimSequence* dot = anims.FindSequence("GFX/DOT");
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->IsSingleImage());
  EXPECT_EQ(dot->GetFrameCount(), 1u);
  EXPECT_EQ(dot->GetPlaybackRate(), 0.0f);
  EXPECT_TRUE(dot->IsPermanent());
  // Registered already (in any letter case): true, nothing changes.
  EXPECT_TRUE(anims.RegisterSequence(TeskPath("GameDataPath", "gfx/Dot"), true, params, false));
  EXPECT_EQ(anims.FindSequenceEntry("gfx/dot")->variants.size(), 1u);
  // No picture of that name: no sequence.
  LogCapture log;
  EXPECT_FALSE(anims.RegisterSequence(TeskPath("GameDataPath", "gfx/none"), false, params, true));
  EXPECT_EQ(anims.FindSequence("gfx/none"), nullptr);
  EXPECT_TRUE(log.Contains("Could not load animations for sequence 'gfx/none'"));
}

// Each registry Update adds the clock's last step to every listed playback, so two updates give
// twice the step.
TEST_F(AnimSystemTest, PlaybacksAreHandedOutAdvancedAndGivenBack) {
  files.Add("AnimDefs.txt", R"(Sequence { name "Walk" fileName anims/walk isLooping true })");
  EXPECT_EQ(anims.CreateAnimInstance("walk", nullptr), nullptr);  // nothing read yet
  anims.LoadAnimDefs();
  Clock clock;
  clock.Update(0.1);
  AnimPlayback* playback = anims.CreateAnimInstance("WALK", &clock);
  ASSERT_NE(playback, nullptr);
  anims.Update();
  anims.Update();
  EXPECT_NEAR(playback->time, 2 * clock.GetLastStep(), 1e-12);
  EXPECT_EQ(anims.GetInstanceCount(), 1u);
  // DestroyAnimInstance takes the pointer by reference and nulls it, which is why the test checks
  // playback afterwards.
  anims.DestroyAnimInstance(playback);
  EXPECT_EQ(playback, nullptr);
  EXPECT_EQ(anims.GetInstanceCount(), 0u);
  AnimPlayback* none = nullptr;
  anims.DestroyAnimInstance(none);  // nothing happens
  EXPECT_EQ(anims.CreateAnimInstance("unknown", nullptr), nullptr);
}

// Playbacks given back in any order leave the others listed and playing.
TEST_F(AnimSystemTest, PlaybacksGivenBackInAnyOrderLeaveTheOthersPlaying) {
  files.Add("AnimDefs.txt", R"(Sequence { name "Walk" fileName anims/walk isLooping true })");
  anims.LoadAnimDefs();
  Clock clock;
  clock.Update(0.1);
  std::vector<AnimPlayback*> playbacks;
  for (int i = 0; i < 8; ++i) playbacks.push_back(anims.CreateAnimInstance("walk", &clock));
  // The first, the last, one in the middle, then the rest from the front.
  for (int index : {0, 7, 3}) {
    anims.DestroyAnimInstance(playbacks[index]);
    EXPECT_EQ(playbacks[index], nullptr);
  }
  // Eight handed out, three given back: five left.
  EXPECT_EQ(anims.GetInstanceCount(), 5u);
  // Every time is reset first, so after one Update each remaining playback should hold exactly one
  // step. That shows removals from the front, middle and end left the rest still listed.
  for (AnimPlayback* playback : playbacks) {
    if (playback) playback->time = 0.0;
  }
  anims.Update();
  for (AnimPlayback* playback : playbacks) {
    if (playback) {
      EXPECT_NEAR(playback->time, clock.GetLastStep(), 1e-12);
    }
  }
  // Iterates by reference so each slot is nulled; slots already null are ignored.
  for (AnimPlayback*& playback : playbacks) anims.DestroyAnimInstance(playback);
  EXPECT_EQ(anims.GetInstanceCount(), 0u);
  // Giving one back twice deletes nothing the second time.
  AnimPlayback* playback = anims.CreateAnimInstance("walk", &clock);
  AnimPlayback* copy = playback;
  anims.DestroyAnimInstance(playback);
  AnimPlayback* other = anims.CreateAnimInstance("walk", &clock);
  // The freed address may be reused for other. Giving back copy would then release other, so the
  // double give-back is only checked when the two differ.
  if (copy != other) {
    anims.DestroyAnimInstance(copy);
    EXPECT_EQ(anims.GetInstanceCount(), 1u);
  }
  anims.DestroyAnimInstance(other);
}

TEST_F(AnimSystemTest, GivingBackAPlaybackAfterShutdownDeletesNothingTwice) {
  files.Add("AnimDefs.txt", R"(Sequence { name "Walk" fileName anims/walk })");
  anims.LoadAnimDefs();
  AnimPlayback* kept = anims.CreateAnimInstance("walk", nullptr);
  ASSERT_NE(kept, nullptr);
  anims.Shutdown();
  // Shutdown already deleted the playback, so this call only nulls the pointer.
  anims.DestroyAnimInstance(kept);  // already deleted by Shutdown: only forgotten
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(anims.FindSequence("walk"), nullptr);
}

// Three loaders race to look up and register the same 40 one-picture names while a fourth thread
// keeps creating, updating and giving back playbacks. Afterwards each name must have exactly one
// variant: a second registration of a name already there adds nothing.
TEST_F(AnimSystemTest, LoaderThreadsRegisterWhileTheMainThreadPlays) {
  for (int i = 0; i < 40; ++i) files.Add("gfx/p" + std::to_string(i) + ".png");
  files.Add("AnimDefs.txt", R"(Sequence { name "Walk" fileName anims/walk isLooping true })");
  anims.LoadAnimDefs();
  std::atomic<bool> done{false};
  std::vector<std::thread> loaders;
  for (int t = 0; t < 3; ++t) {
    loaders.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        const std::string name = "gfx/p" + std::to_string(i);
        anims.LoadSequence(name);
        if (!anims.FindSequence(name)) anims.RegisterSequence(TeskPath("GameDataPath", name), false, {}, true);
      }
    });
  }
  std::thread player([&] {
    while (!done) {
      AnimPlayback* playback = anims.CreateAnimInstance("walk", nullptr);
      anims.Update();
      anims.DestroyAnimInstance(playback);
    }
  });
  for (auto& loader : loaders) loader.join();
  done = true;
  player.join();
  for (int i = 0; i < 40; ++i) {
    const std::string name = "gfx/p" + std::to_string(i);
    ASSERT_NE(anims.FindSequenceEntry(name), nullptr);
    EXPECT_EQ(anims.FindSequenceEntry(name)->variants.size(), 1u);
  }
}

// With shouldLoadOnCreation false, loading does not tag the frames. Only a lookup between
// BeginRegistration and EndRegistration adds a tag, exactly once, and lookups after
// EndRegistration add none.
TEST_F(AnimSystemTest, LookupsDuringTheRegistrationPassTagFramesWithTheLoadingChannel) {
  files.Add("AnimDefs.txt", R"(Sequence { name "Walk" fileName anims/walk shouldLoadOnCreation false })");
  anims.LoadAnimDefs();
  AnimSequence* walk = anims.FindSequence("walk");
  ASSERT_NE(walk, nullptr);
  auto tags = [&] { return static_cast<testing::FakeTexture*>(walk->GetFrames()[0])->channelTags; };
  EXPECT_EQ(tags(), 0);
  anims.BeginRegistration();
  anims.FindSequence("walk");
  anims.EndRegistration();
  EXPECT_EQ(tags(), 1);
  anims.FindSequence("walk");
  EXPECT_EQ(tags(), 1);
}

}  // namespace
}  // namespace tesk
