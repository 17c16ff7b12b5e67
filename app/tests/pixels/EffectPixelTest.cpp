// A particle burst drawn by the real renderer on OpenGL (offscreen) and read
// back: the particles land around the emitter in the effect's colour.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

// Every picture is a solid white square of 6 x 6 pixels on the device.
class WhiteSquares : public AnimTextureSource {
 public:
  explicit WhiteSquares(DX8Renderer& renderer) : m_renderer(renderer) {}
  Texture* GetTexture(const TeskPath& path, const TextureParams&, bool) override {
    auto& texture = m_textures[path.GetRelativePath()];
    // Looks up the path's slot by relative path; the first request for a path fills it with a 6 x
    // 6 texture of 6*6*4 = 144 bytes all 255 (opaque white), and later requests for the same path
    // get that same texture back.
    if (!texture) texture = std::make_unique<DX8RawTexture>(m_renderer, 6, 6, std::vector<std::uint8_t>(6 * 6 * 4, 255));
    return texture.get();
  }
  void SetPermanent(Texture*) override {}
  // Every texture counts as permanent and the other two hooks do nothing, so the textures stay
  // owned by m_textures until this source is destroyed.
  bool IsPermanent(const Texture*) const override { return true; }
  void TagWithLoadingChannel(Texture*) override {}

 private:
  DX8Renderer& m_renderer;
  std::map<std::string, std::unique_ptr<DX8RawTexture>> m_textures;
};

TEST(EffectPixelTest, ABurstDrawsItsParticlesAroundTheEmitter) {
  ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
  constexpr int kW = 320, kH = 240;
  HWND window = gltest::CreatePlainWindow("EffectPixelTest", 0, 0, kW, kH);
  ASSERT_NE(window, nullptr);
  SetRendererFactory([] { return new DX8Renderer; });
  GetRendererSubsystem().DeleteImplementation();
  GetRendererSubsystem().DoCreate();
  auto* renderer = static_cast<DX8Renderer*>(GetRendererSubsystem().Get());
  renderer->CreateInterface();
  ASSERT_FALSE(renderer->GetDevices().empty());
  RenderContext* context = renderer->AddRenderContext(window, false);
  ASSERT_NE(context, nullptr);
  renderer->SetDefaultRenderContext(context);
  if (!renderer->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
  {
    testing::MemoryFileSystem files;
    // Registers the picture's path with no bytes given; the pixels come from WhiteSquares,
    // installed two lines down.
    files.Add("gfx/dot.png");
    WhiteSquares squares(*renderer);
    // `use` is declared after `squares`, so it is destroyed first and never outlives the source it
    // points at.
    ScopedAnimTextureSource use(&squares);
    AnimSystem anims;
    EffectSystem effects;
    // 24 particles at speeds of 40 to 80, in any direction, tinted pure red from age 0, with
    // additive blending over the black clear.
    ParseBuffer text(R"(Version 2 EffectDefinition { EffectComponent ParticleEffect "burst" {
                          BlendMode add  ParticleLifespan 5  Texture "gfx/dot" 1
                          EmitterEvents { SpawnParticles { count 24 speed [40, 80] direction [0, 360] } }
                          ParticleEvents { RGB { age 0, rgb 255 0 0 } } } })",
                     "effects/burst.effect", ParseBuffer::kThrowSyntaxErrors);
    effects.AddDefinition(std::make_unique<EffectDefinition>("burst", text));
    // A fixed seed makes the speeds and directions drawn for the 24 particles the same on every
    // run.
    SeedRandom(5);
    EffectEmitter emitter(Vector2(160, 120));
    emitter.PlayEffect("burst");
    emitter.Update(0.5);
    // Every spawned particle is still alive after the half-second update.
    ASSERT_EQ(emitter.CountParticles(), 24u);

    renderer->BeginRenderFrame();
    renderer->UpdateViewport();
    renderer->SetWindowOrthoProjection(false);
    renderer->Clear(Rgba(0, 0, 0, 255));
    emitter.Draw();
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(renderer->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, pixels));
    int red = 0, stray = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t rgb = gltest::RgbAt(pixels, kW, x, y);
        const float d = std::hypot(x - 160.0f, y - 120.0f);
        if (rgb == 0) continue;
        // Particles travelled 20 to 40 units in half a second.
        if ((rgb & 0x00FFFF) == 0 && d > 14.0f && d < 46.0f) {
          ++red;
        } else {
          // Any lit pixel that is not pure red, or that lies outside the ring, is stray. For
          // example, 0x800000 at distance 30 counts as red, while 0x800100 counts as stray at any
          // distance.
          ++stray;
        }
      }
    EXPECT_GT(red, 24 * 9);  // most of every 6 x 6 square
    EXPECT_EQ(stray, 0);
  }
  renderer->Shutdown();
  GetRendererSubsystem().DeleteImplementation();
  SetRendererFactory({});
  DestroyWindow(window);
}

// The shipped red ball burst, its pictures read by the texture registry from
// the generated sample data: tinted particles appear around the emitter.
TEST(EffectPixelTest, TheShippedBallBurstDrawsInItsTint) {
  namespace fs = std::filesystem;
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  // The two folders come from the environment, so run by hand without them the test skips.
  if (!binary || !source) GTEST_SKIP() << "run through CTest";
  const fs::path pictures = fs::path(binary) / "bin" / "data" / "gfx" / "particles";
  if (!fs::exists(pictures)) GTEST_SKIP() << "the sample pictures have not been generated";
  // Reads a whole file as bytes, so the memory file system gets the file exactly as it is on disk.
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
  constexpr int kW = 320, kH = 240;
  HWND window = gltest::CreatePlainWindow("EffectSamplePixelTest", 0, 0, kW, kH);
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
    // The memory files mirror the data folder's layout: AnimDefs.txt at the root, the burst files
    // under effects/bursts, and the generated pictures under gfx/particles.
    const fs::path data = fs::path(source) / "data";
    files.Add("AnimDefs.txt", read(data / "AnimDefs.txt"));
    for (const char* name : {"ball_burst_red.effect", "ball_burst_body.txt"}) {
      files.Add(std::string("effects/bursts/") + name, read(data / "effects" / "bursts" / name));
    }
    for (const auto& entry : fs::directory_iterator(pictures)) {
      files.Add("gfx/particles/" + entry.path().filename().string(), read(entry.path()));
    }
    TextureManager textures(renderer);
    AnimSystem anims;
    anims.LoadAnimDefs();
    EffectSystem effects;
    // Exactly one effect is loaded from the two files under effects/bursts, so only one of them
    // matches the effect folder and pattern.
    ASSERT_EQ(effects.LoadEffectFiles(effects.GetEffectFolder(), effects.GetFilePattern()), 1);
    SeedRandom(11);
    EffectEmitter emitter(Vector2(160, 120));
    emitter.PlayEffect("ball_burst_red");
    emitter.Update(0.2);
    ASSERT_GT(emitter.CountParticles(), 10u);

    renderer->BeginRenderFrame();
    renderer->UpdateViewport();
    renderer->SetWindowOrthoProjection(false);
    renderer->Clear(Rgba(0, 0, 0, 255));
    emitter.Draw();
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(renderer->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, pixels));
    int reddish = 0, far = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t rgb = gltest::RgbAt(pixels, kW, x, y);
        const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        // Reddish means a red channel above 60 that beats green and blue by more than 30 each. For
        // example, (120, 70, 70) counts and (120, 100, 70) does not.
        if (r > 60 && r > g + 30 && r > b + 30) ++reddish;
        // Any lit pixel more than 100 units from the emitter counts as far.
        if (rgb != 0 && std::hypot(x - 160.0f, y - 120.0f) > 100.0f) ++far;
      }
    EXPECT_GT(reddish, 100);
    EXPECT_EQ(far, 0);  // nothing flew further than 0.2 s allows
    // The texture manager is shut down while the renderer it was built with is still running.
    textures.Shutdown();
  }
  renderer->Shutdown();
  GetRendererSubsystem().DeleteImplementation();
  SetRendererFactory({});
  DestroyWindow(window);
}

}  // namespace
}  // namespace tesk
