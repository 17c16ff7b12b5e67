// A particle burst drawn by the real renderer on OpenGL (offscreen) and read
// back: the particles land around the emitter in the effect's colour.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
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
    if (!texture) texture = std::make_unique<DX8RawTexture>(m_renderer, 6, 6, std::vector<std::uint8_t>(6 * 6 * 4, 255));
    return texture.get();
  }
  void SetPermanent(Texture*) override {}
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
    files.Add("gfx/dot.png");
    WhiteSquares squares(*renderer);
    ScopedAnimTextureSource use(&squares);
    AnimSystem anims;
    EffectSystem effects;
    ParseBuffer text(R"(Version 2 EffectDefinition { EffectComponent ParticleEffect "burst" {
                          BlendMode add  ParticleLifespan 5  Texture "gfx/dot" 1
                          EmitterEvents { SpawnParticles { count 24 speed [40, 80] direction [0, 360] } }
                          ParticleEvents { RGB { age 0, rgb 255 0 0 } } } })",
                     "effects/burst.effect", ParseBuffer::kThrowSyntaxErrors);
    effects.AddDefinition(std::make_unique<EffectDefinition>("burst", text));
    SeedRandom(5);
    EffectEmitter emitter(Vector2(160, 120));
    emitter.PlayEffect("burst");
    emitter.Update(0.5);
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

}  // namespace
}  // namespace tesk
