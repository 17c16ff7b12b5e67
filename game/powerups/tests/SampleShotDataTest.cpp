// The shipped sample data holds every effect and animation the special
// shots and the track movers ask for by name, and they read cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/tests/EffectTestSupport.h"
#include "testing/GameProcess.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

TEST(SampleShotData, EveryEffectAndAnimationTheShotsAndMoversNameIsThere) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  // Without the source and build directories from CTest's environment, the test skips rather than
  // fails.
  if (!source || !binary) GTEST_SKIP() << "run through CTest";
  const fs::path data = fs::path(source) / "data";
  const fs::path pictures = fs::path(binary) / "bin" / "data" / "gfx";
  // The mover pictures are produced at build time; if they are missing, the test skips.
  if (!fs::exists(pictures / "powerups" / "movers")) GTEST_SKIP() << "the sample pictures have not been generated";
  testing::EffectWorld world;
  // Message boxes raised while loading are answered No.
  testing::MessageBoxAnswer boxes{MessageBoxResult::No};
  world.files.Add("AnimDefs.txt", ::tesk::testing::ReadWholeFile(data / "AnimDefs.txt"));
  for (const char* folder : {"anims", "effects"}) {
    for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
      if (entry.is_regular_file()) {
        // Keys are relative to the data folder and use forward slashes (generic_string), so the
        // effect and animation files find them by the same names on every platform.
        world.files.Add(fs::relative(entry.path(), data).generic_string(), ::tesk::testing::ReadWholeFile(entry.path()));
      }
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(pictures)) {
    // Pictures are registered by path alone under "gfx/", without content.
    if (entry.is_regular_file()) world.files.Add("gfx/" + fs::relative(entry.path(), pictures).generic_string());
  }
  ::tesk::testing::LogCapture log;
  world.anims.LoadAnimDefs();
  world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern());
  // Loading the animations and effects must log no error at all.
  EXPECT_TRUE(log.Errors().empty()) << log.All();

  std::vector<std::string> effects = {
      "fireball_ball", "fireball_ball_mini", "Fireball_Main", "Fireball_shoot",
      "Color_Cloud_ball", "Color_Cloud_ball_mini", "Color_Cloud_Main", "Color_Cloud_Shoot", "Color_Cloud_Explode",
      "Lightning_ball", "Lightning_ball_mini",
      "Color_Replacer_ball", "Color_Replacer_ball_mini", "Color_Replacer_Main", "Color_Replacer_Shoot",
      "Color_Replacer_Hit", "Reticle_color_replacer", "Reticle_color_replacer_left", "Reticle_color_replacer_right",
      "ScorpionTracer", "Color_Bomb_Burst", "TurboSnakeTracer",
      // The developers' test effect, the O key's, which TheGame names.
      "fireball_explode",
  };
  for (int level = 1; level <= 4; ++level) {
    // Level numbers become two digits, so level 3 gives "Fireball_explodeLevel03"; five stems by
    // four levels add 20 names.
    const std::string n = "0" + std::to_string(level);
    for (const char* stem : {"Fireball_explodeLevel", "Lightning_mainLevel", "ReticleFireballRadiusLevel",
                             "ReticleColorCloudRadiusLevel", "ReticleLightningWidthLevel"}) {
      effects.push_back(stem + n);
    }
  }
  for (const std::string& name : effects) {
    EXPECT_NE(world.effects.FindEffectDefinition(name), nullptr) << name;
  }
  // Each mover animation must exist, have 8 frames and loop.
  for (const char* name : {"ScorpionMove", "trainblocker", "TurboSnakeWalk"}) {
    AnimSequence* sequence = world.anims.FindSequence(name);
    ASSERT_NE(sequence, nullptr) << name;
    EXPECT_EQ(sequence->GetFrameCount(), 8u) << name;
    EXPECT_TRUE(sequence->IsLooping()) << name;
  }
}

}  // namespace
}  // namespace tesk
