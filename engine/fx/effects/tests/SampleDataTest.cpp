// The shipped sample data: every sequence and effect reads without an error
// and finds its pictures (the names of the generated pictures are taken from
// the build's data folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/fx/effects/tests/EffectTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string rather
// than a failure.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Before each test, SetUp fills the test world's file set with the text of AnimDefs.txt and of
// every file under data/anims and data/effects. It adds only the names of the generated pictures,
// under gfx/.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    // Both folders come from the environment, so a run outside CTest is skipped instead of failing
    // on bad paths.
    if (!source || !binary) GTEST_SKIP() << "run through CTest";
    const fs::path data = fs::path(source) / "data";
    const fs::path pictures = fs::path(binary) / "bin" / "data" / "gfx";
    // A missing balls folder is taken to mean the pictures were never generated, and every picture
    // lookup below would fail.
    if (!fs::exists(pictures / "balls")) GTEST_SKIP() << "the sample pictures have not been generated";
    world.files.Add("AnimDefs.txt", ReadAll(data / "AnimDefs.txt"));
    for (const char* folder : {"anims", "effects"}) {
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        if (entry.is_regular_file()) {
          // Keys are relative to the data folder and use forward slashes on every platform, so
          // data/effects/fx/a.txt becomes "effects/fx/a.txt".
          world.files.Add(fs::relative(entry.path(), data).generic_string(), ReadAll(entry.path()));
        }
      }
    }
    for (const auto& entry : fs::recursive_directory_iterator(pictures)) {
      // Only the name is added, so bin/data/gfx/balls/x.png becomes "gfx/balls/x.png"; the picture
      // bytes are never read.
      if (entry.is_regular_file()) world.files.Add("gfx/" + fs::relative(entry.path(), pictures).generic_string());
    }
  }

  testing::EffectWorld world;
  // Its texts list must stay empty through the loads; a raised message box fails the test.
  testing::MessageBoxAnswer boxes{MessageBoxResult::No};
};

TEST_F(SampleDataTest, SequencesAndEffectsReadCleanly) {
  // Captures log output from here on, so errors from both loads and from playing all count.
  testing::LogCapture log;
  world.anims.LoadAnimDefs();
  // The returned count must equal the number of definitions the collection holds afterwards.
  const int loaded = world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern());
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  // The streamed front() is evaluated only when the expectation fails, that is, when the list is
  // not empty.
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  EXPECT_EQ(loaded, world.effects.GetDefinitionCount());

  // 2 sets times 7 flavours gives 14 sequences, such as "Ball_glass_Wild". Each must have 16
  // frames and loop.
  for (const char* set : {"normal", "glass"}) {
    for (const char* flavour : {"red", "green", "blue", "yellow", "purple", "Wild", "ForceBall"}) {
      const std::string name = std::string("Ball_") + set + "_" + flavour;
      AnimSequence* roll = world.anims.FindSequence(name);
      ASSERT_NE(roll, nullptr) << name;
      EXPECT_EQ(roll->GetFrameCount(), 16u) << name;
      EXPECT_TRUE(roll->IsLooping());
    }
  }
  // 4 kinds times 5 animations gives 20 names, such as "RedPusherBack2"; only their presence is
  // checked.
  for (const char* kind : {"Normal", "Red", "Green", "Final"}) {
    for (const char* anim : {"Walk", "Back1", "Back2", "Back3", "Death"}) {
      const std::string name = std::string(kind) + "Pusher" + anim;
      ASSERT_NE(world.anims.FindSequence(name), nullptr) << name;
    }
  }
  // Looked up as an entry so that its variant list can be counted; the data must give exactly two.
  ASSERT_NE(world.anims.FindSequenceEntry("Twinkle"), nullptr);
  EXPECT_EQ(world.anims.FindSequenceEntry("Twinkle")->variants.size(), 2u);
  ASSERT_NE(world.anims.FindSequence("RingPulse"), nullptr);
  EXPECT_EQ(world.anims.FindSequence("RingPulse")->GetFrameCount(), 16u);  // out and back

  // Each of the 7 burst effects needs three components and a Tint variable that reads as an Rgba.
  for (const char* flavour : {"red", "green", "blue", "yellow", "purple", "Wild", "ForceBall"}) {
    const EffectDefinition* burst = world.effects.FindEffectDefinition(std::string("ball_burst_") + flavour);
    ASSERT_NE(burst, nullptr) << flavour;
    EXPECT_EQ(burst->GetComponents().size(), 3u) << flavour;
    Rgba tint;
    EXPECT_EQ(burst->GetVariables().Get("Tint", &tint), NamedParams::kFound);
  }
  // Pairs an effect name with a test applied to that effect's first component.
  struct Showcase {
    const char* name;
    bool (*check)(const ParticleEffectDefinition&);
  };
  const Showcase showcase[] = {
      {"ambient_embers", [](const ParticleEffectDefinition& c) { return c.repeatTime.min > 0.0f; }},
      {"firework", [](const ParticleEffectDefinition& c) { return c.particleTypes.at(0).kind == kParticleTypeSubEffect; }},
      {"points_popup", [](const ParticleEffectDefinition& c) { return c.particleTypes.at(0).kind == kParticleTypeTextString; }},
      {"chime_burst",
       [](const ParticleEffectDefinition& c) { return !c.signalEvents.empty() && c.signalEvents[0].eventName == "PlaySound"; }},
  };
  for (const Showcase& s : showcase) {
    const EffectDefinition* definition = world.effects.FindEffectDefinition(s.name);
    ASSERT_NE(definition, nullptr) << s.name;
    ASSERT_FALSE(definition->GetComponents().empty()) << s.name;
    // The cast takes the first component to be a particle effect definition; all four checks read
    // particle fields.
    EXPECT_TRUE(s.check(static_cast<const ParticleEffectDefinition&>(*definition->GetComponents()[0]))) << s.name;
  }

  // Every effect plays and runs its course without a complaint.
  EffectEmitter emitter(Vector2(455, 256));
  // The eight effects start together on one emitter at (455, 256).
  for (const auto& name : {"ball_burst_red", "ball_burst_Wild", "firework", "points_popup", "chime_burst", "tracer",
                            "Reflector_hit", "Ball_shoot"}) {
    emitter.PlayEffect(name);
  }
  // 300 steps of 1/60 second simulate five seconds, and every effect started above must have ended
  // by then.
  for (int frame = 0; frame < 300; ++frame) emitter.Update(1.0 / 60.0);
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The game plays these by name; one the data lacks is only a red log line
// in every run and a powerup or scene without its look.
TEST_F(SampleDataTest, EveryEffectTheGamePlaysByNameIsInTheData) {
  testing::LogCapture log;
  world.anims.LoadAnimDefs();
  world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern());
  // Lists 25 names; each must be found and is then played.
  const char* const played[] = {
      "AchievementUnlocked", "Artifact_Minigame_finished", "Artifact_minigame", "CanopicJarEndOfStageBonus",
      "Golden_Scarab_Spawn", "Mushroom_Break", "Mushroom_Occupied", "Mushroom_Spawn", "Powerup_Net",
      "Reflector_hit_tracer", "SwitchGate_Normal", "TrackBlocker_SpikeyBall", "sandstorm", "Puzzle_balls_appear",
      "Reverse_center", "Slow_center", "Stop_center", "Color_Cloud_Main", "Color_Replacer_Main", "Fireball_Main",
      "Color_Cloud_Shoot", "Color_Replacer_Shoot", "Fireball_shoot", "battlegreen", "battlered"};
  EffectEmitter emitter(Vector2(0, 0));
  for (const char* name : played) {
    // EXPECT rather than ASSERT, so a single run reports every missing name.
    EXPECT_NE(world.effects.FindEffectDefinition(name), nullptr) << name;
    emitter.PlayEffect(name);
  }
  // One simulated second. Unlike the first test, these effects need not finish; they only must run
  // without logging an error.
  for (int frame = 0; frame < 60; ++frame) emitter.Update(1.0 / 60.0);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
}  // namespace tesk
