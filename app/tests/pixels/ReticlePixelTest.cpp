// The aiming rings of the blast shots (the fireball's and the colour
// cloud's, one effect per upgrade level), drawn by the real renderer from
// the shipped effect files and the generated pictures, and read back: each
// is a thin line at the blast radius its level has in "PowerupRules.txt",
// so that a ball whose middle lies inside the ring is one the blast takes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"
#include "app/tests/pixels/SamplePictures.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// The "radius" of each level of a powerup in the rules file, in order.
std::vector<float> LevelRadii(const std::string& rules, const std::string& powerup) {
  std::vector<float> radii;
  const std::size_t start = rules.find("Powerup " + powerup + "\n");
  if (start == std::string::npos) return radii;
  const std::size_t end = rules.find("\nPowerup ", start + 1);
  std::istringstream words(rules.substr(start, end == std::string::npos ? std::string::npos : end - start));
  for (std::string word; words >> word;) {
    float radius = 0.0f;
    if (word == "radius" && words >> radius) radii.push_back(radius);
  }
  return radii;
}

// The median brightness (the largest channel) of the pixels at each whole
// distance from a point: a few stray sparks do not move it.
std::vector<int> RadialProfile(const std::vector<std::uint8_t>& rgba, int width, int height, float cx, float cy,
                               int reach) {
  std::vector<std::vector<int>> rings(static_cast<std::size_t>(reach) + 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int d = static_cast<int>(std::lround(std::hypot(x + 0.5f - cx, y + 0.5f - cy)));
      if (d > reach) continue;
      const std::uint32_t rgb = gltest::RgbAt(rgba, width, x, y);
      rings[static_cast<std::size_t>(d)].push_back(
          static_cast<int>(std::max({rgb >> 16, (rgb >> 8) & 0xFFu, rgb & 0xFFu})));
    }
  std::vector<int> profile;
  for (std::vector<int>& ring : rings) {
    if (ring.empty()) {
      profile.push_back(0);
      continue;
    }
    std::nth_element(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2), ring.end());
    profile.push_back(ring[ring.size() / 2]);
  }
  return profile;
}

TEST(ReticlePixelTest, EachBlastShotsRingIsAThinLineAtItsLevelsRadius) {
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  if (!binary || !source) GTEST_SKIP() << "run through CTest";
  const fs::path data = fs::path(source) / "data";
  const fs::path pictures = fs::path(binary) / "bin" / "data" / "gfx" / "particles";
  if (!fs::exists(pictures)) GTEST_SKIP() << "the sample pictures have not been generated";
  ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
  constexpr int kW = 400, kH = 300;
  constexpr float kX = 200.0f, kY = 150.0f;
  HWND window = gltest::CreatePlainWindow("ReticlePixelTest", 0, 0, kW, kH);
  ASSERT_NE(window, nullptr);
  SetRendererFactory([] { return new DX8Renderer; });
  GetRendererSubsystem().DeleteImplementation();
  GetRendererSubsystem().DoCreate();
  auto* renderer = static_cast<DX8Renderer*>(GetRendererSubsystem().Get());
  renderer->CreateInterface();
  RenderContext* context = renderer->AddRenderContext(window, false);
  ASSERT_NE(context, nullptr);
  renderer->SetDefaultRenderContext(context);
  if (!renderer->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
  {
    testing::MemoryFileSystem files;
    files.Add("AnimDefs.txt", pixeltest::ReadWholeText(data / "AnimDefs.txt"));
    for (const auto& entry : fs::directory_iterator(data / "effects" / "specialshots")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Reticle", 0) == 0) {
        files.Add("effects/specialshots/" + name, pixeltest::ReadWholeText(entry.path()));
      }
    }
    for (const auto& entry : fs::directory_iterator(pictures)) {
      files.Add("gfx/particles/" + entry.path().filename().string(), pixeltest::ReadWholeText(entry.path()));
    }
    TextureManager textures(renderer);
    AnimSystem anims;
    anims.LoadAnimDefs();
    EffectSystem effects;
    ASSERT_GT(effects.LoadEffectFiles(effects.GetEffectFolder(), effects.GetFilePattern()), 8);
    const std::string rules = pixeltest::ReadWholeText(data / "PowerupRules.txt");

    for (const char* powerup : {"Fireball", "ColorCloud"}) {
      const std::vector<float> radii = LevelRadii(rules, powerup);
      ASSERT_EQ(radii.size(), 4u) << powerup;
      for (int level = 1; level <= 4; ++level) {
        const std::string name = std::string("Reticle") + powerup + "RadiusLevel0" + std::to_string(level);
        const float radius = radii[static_cast<std::size_t>(level) - 1];
        SCOPED_TRACE(name + ", radius " + std::to_string(radius));
        SeedRandom(7);
        EffectEmitter emitter(Vector2(kX, kY));
        emitter.PlayEffect(name);
        ASSERT_GT(emitter.GetEffectCount(), 0u);
        emitter.Update(0.18);  // the ring at its brightest

        renderer->BeginRenderFrame();
        renderer->UpdateViewport();
        renderer->SetWindowOrthoProjection(false);
        renderer->Clear(Rgba(0, 0, 0, 255));
        emitter.Draw();
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(renderer->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, pixels));
        const std::vector<int> profile = RadialProfile(pixels, kW, kH, kX, kY, 145);
        const auto brightest = std::max_element(profile.begin(), profile.end());
        const int peak = static_cast<int>(brightest - profile.begin());
        ASSERT_GT(*brightest, 60) << "no ring drawn";
        EXPECT_NEAR(peak, radius, 2.0f);
        // The line: every distance where it shows at half its brightness
        // or more lies within 4 units of the radius, and nothing shows
        // beyond it.
        for (int d = 0; d < static_cast<int>(profile.size()); ++d) {
          if (std::fabs(d - radius) > 4.0f) EXPECT_LT(profile[static_cast<std::size_t>(d)] * 2, *brightest) << d;
          if (d > radius + 8.0f) EXPECT_LT(profile[static_cast<std::size_t>(d)] * 10, *brightest) << d;
        }
      }
    }
    textures.Shutdown();
  }
  renderer->Shutdown();
  GetRendererSubsystem().DeleteImplementation();
  SetRendererFactory({});
  DestroyWindow(window);
}

}  // namespace
}  // namespace tesk
