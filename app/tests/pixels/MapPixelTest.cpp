// The sample classic map drawn by the real renderer (OpenGL on the
// offscreen driver): the picture fills the play field, the bridge that the
// foreground mask lets through covers what the midground draws on the track
// beneath it, the track beside the bridge shows it, and the placeables stand
// where "Placeables.txt" puts them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/GameObject.h"
#include "game/playfield/Map.h"
#include "game/playfield/render/RenderQueue.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A ball stand-in: a red square in the midground balls' pass.
class RedSquare : public RenderQueue::RenderCommand {
 public:
  explicit RedSquare(Vector2 centre) : m_centre(centre) {}
  void Execute() override {
    GetRenderer()->DrawAABB2d(m_centre - Vector2(12, 12), m_centre + Vector2(12, 12), Rgba(255, 0, 0, 255), true);
  }
  SceneRenderPass GetPass() const override { return MidgroundBalls; }
  float GetDepth() const override { return 0.0f; }

 private:
  Vector2 m_centre;
};

bool IsRed(std::uint32_t rgb) { return rgb == 0xFF0000u; }
int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
bool Near(std::uint32_t rgb, int r, int g, int b, int tolerance) {
  return std::abs(Channel(rgb, 16) - r) <= tolerance && std::abs(Channel(rgb, 8) - g) <= tolerance &&
         std::abs(Channel(rgb, 0) - b) <= tolerance;
}

TEST(MapPixelTest, TheSampleClassicMapDrawsItsLayersAndPlaceables) {
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  if (!binary) GTEST_SKIP() << "run through CTest";
  const fs::path data = fs::path(binary) / "bin" / "data";
  if (!fs::exists(data / "maps" / "vale" / "Placeables.txt")) GTEST_SKIP() << "the sample data is not built";
  ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
  constexpr int kW = 910, kH = 512;
  HWND window = gltest::CreatePlainWindow("MapPixelTest", 0, 0, kW, kH);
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
    for (const char* folder : {"maps/vale", "gfx/placeables"}) {
      for (const auto& entry : fs::directory_iterator(data / folder)) {
        files.Add(std::string(folder) + "/" + entry.path().filename().string(), ReadBytes(entry.path()));
      }
    }
    files.Add("AnimDefs.txt", ReadBytes(data / "anims" / "placeables.animset"));
    TextureManager textures(renderer);
    // The level loader's channel: the map's pictures are wanted by the level.
    textures.SetLoadingChannel(1);
    AnimSystem anims;
    anims.LoadAnimDefs();
    std::vector<std::unique_ptr<GameObjectCollideable>> objects;
    Map map(TeskPath("GameDataPath", "maps/vale"), "path.trk", objects, 0);
    ASSERT_EQ(objects.size(), 5u);

    renderer->BeginRenderFrame();
    renderer->UpdateViewport();
    renderer->SetWindowOrthoProjection(false);
    renderer->Clear(Rgba(0, 0, 0, 255));
    RenderQueue queue;
    map.Draw(queue);
    for (const auto& object : objects) object->EnqueueDraw(queue);
    // One under the bridge's deck, one on the track below the bridge.
    queue.Add(std::make_unique<RedSquare>(Vector2(706, 262)));
    queue.Add(std::make_unique<RedSquare>(Vector2(702, 330)));
    queue.DrawAndClear(map.HasReflections());
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(renderer->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, pixels));
    auto at = [&](int x, int y) { return gltest::RgbAt(pixels, kW, x, y); };

    // The picture fills the field: sky at the top, sand below, nothing black.
    EXPECT_TRUE(Near(at(20, 5), 60, 48, 96, 40)) << std::hex << at(20, 5);
    EXPECT_TRUE(Near(at(300, 470), 190, 140, 90, 45)) << std::hex << at(300, 470);
    // The deck covers the square under it; the track beside it shows its square.
    EXPECT_FALSE(IsRed(at(706, 262))) << std::hex << at(706, 262);
    EXPECT_TRUE(Near(at(706, 262), 124, 78, 44, 40)) << std::hex << at(706, 262);
    EXPECT_TRUE(IsRed(at(702, 330))) << std::hex << at(702, 330);
    // The torch post stands at (872, 70), 24 x 64: its dark wood at its foot.
    EXPECT_TRUE(Near(at(873, 95), 96, 62, 36, 40)) << std::hex << at(873, 95);
    // The river strip across the bottom is water-coloured (blue over green).
    const std::uint32_t river = at(520, 500);
    EXPECT_GT(Channel(river, 0), Channel(river, 16)) << std::hex << river;
    textures.Shutdown();
  }
  renderer->Shutdown();
  GetRendererSubsystem().DeleteImplementation();
  SetRendererFactory({});
  DestroyWindow(window);
}

}  // namespace
}  // namespace tesk
