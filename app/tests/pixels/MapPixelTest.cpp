// The sample classic map drawn by the real renderer (OpenGL on the
// offscreen driver): the picture fills the play field, the bridge that the
// foreground mask lets through covers what the midground draws on the track
// beneath it, the track beside the bridge shows it, and the placeables stand
// where "Placeables.txt" puts them. The foreground layer, drawn only where
// something was drawn over the picture, gives the frame it gives drawn whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <functional>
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

// The real renderer, which may be told to answer that it cannot tell the
// area its draws reached (then the map's layers are drawn whole).
class AreaSwitchRenderer : public DX8Renderer {
 public:
  bool tellsArea = true;
  int areasTold = 0;
  DrawnArea EndDrawnArea(PixelArea* area) override {
    const DrawnArea drawn = DX8Renderer::EndDrawnArea(area);
    if (!tellsArea) return DrawnArea::kUnknown;
    ++areasTold;
    return drawn;
  }
};

bool IsRed(std::uint32_t rgb) { return rgb == 0xFF0000u; }
int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
bool Near(std::uint32_t rgb, int r, int g, int b, int tolerance) {
  return std::abs(Channel(rgb, 16) - r) <= tolerance && std::abs(Channel(rgb, 8) - g) <= tolerance &&
         std::abs(Channel(rgb, 0) - b) <= tolerance;
}

// The real renderer on an offscreen window of the play field's size, the
// sample data's folder, and frames of a map drawn through its render queue.
class MapPixelTest : public ::testing::Test {
 protected:
  static constexpr int kW = 910, kH = 512;

  void SetUp() override {
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    if (!binary) GTEST_SKIP() << "run through CTest";
    m_data = fs::path(binary) / "bin" / "data";
    if (!fs::exists(m_data / "maps" / "vale" / "Placeables.txt")) GTEST_SKIP() << "the sample data is not built";
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    m_window = gltest::CreatePlainWindow("MapPixelTest", 0, 0, kW, kH);
    ASSERT_NE(m_window, nullptr);
    SetRendererFactory([] { return new AreaSwitchRenderer; });
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
    m_renderer = static_cast<AreaSwitchRenderer*>(GetRendererSubsystem().Get());
    m_renderer->CreateInterface();
    ASSERT_FALSE(m_renderer->GetDevices().empty());
    RenderContext* context = m_renderer->AddRenderContext(m_window, false);
    ASSERT_NE(context, nullptr);
    m_renderer->SetDefaultRenderContext(context);
    if (!m_renderer->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
  }

  void TearDown() override {
    if (m_renderer) {
      m_renderer->Shutdown();
      GetRendererSubsystem().DeleteImplementation();
      SetRendererFactory({});
    }
    if (m_window) DestroyWindow(m_window);
  }

  void AddFolder(testing::MemoryFileSystem& files, const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(m_data / folder)) {
      if (entry.is_regular_file())
        files.Add(folder + "/" + entry.path().filename().string(), ReadBytes(entry.path()));
    }
  }

  // One frame of the map with `extras` queued beside it, its foreground
  // layer drawn whole (`tellsArea` false) or only where needed.
  std::vector<std::uint8_t> Frame(const Map& map, bool tellsArea,
                                  const std::function<void(RenderQueue&)>& extras = {}) {
    m_renderer->tellsArea = tellsArea;
    m_renderer->BeginRenderFrame();
    m_renderer->UpdateViewport();
    m_renderer->SetWindowOrthoProjection(false);
    m_renderer->Clear(Rgba(0, 0, 0, 255));
    RenderQueue queue;
    map.Draw(queue);
    if (extras) extras(queue);
    queue.DrawAndClear(map.HasReflections());
    std::vector<std::uint8_t> read;
    EXPECT_TRUE(m_renderer->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, read));
    return read;
  }

  // The frame with the foreground layer drawn only where needed is the
  // frame with it drawn whole, but for rounding: where the layer is left
  // out, a pixel keeps the picture as the background drew it, where the
  // layer drawn whole gave the picture again as the layer's own quads
  // sample it (their texture coordinates are worked out from other corners
  // than the background's, and may round the other way); such a pixel is
  // at most one level off in a channel, and they are rare. Answers the draw
  // calls each frame took.
  std::pair<std::uint64_t, std::uint64_t> ExpectSameFrames(const Map& map,
                                                           const std::function<void(RenderQueue&)>& extras = {}) {
    IDirect3DDevice8* device = m_renderer->GetD3DDevice();
    const std::uint64_t start = device->GetBatchCount();
    const std::vector<std::uint8_t> whole = Frame(map, false, extras);
    const std::uint64_t middle = device->GetBatchCount();
    const int told = m_renderer->areasTold;
    const std::vector<std::uint8_t> needed = Frame(map, true, extras);
    EXPECT_EQ(m_renderer->areasTold, told + 1) << "the foreground layer did not ask what was drawn under it";
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t a = gltest::RgbAt(whole, kW, x, y), b = gltest::RgbAt(needed, kW, x, y);
        if (a == b) continue;
        ++differing;
        const bool rounding = std::abs(Channel(a, 16) - Channel(b, 16)) <= 1 &&
                              std::abs(Channel(a, 8) - Channel(b, 8)) <= 1 &&
                              std::abs(Channel(a, 0) - Channel(b, 0)) <= 1;
        if (!rounding)
          ADD_FAILURE() << "at " << x << "," << y << std::hex << " " << a << " drawn whole, " << b
                        << " where needed";
      }
    EXPECT_LE(differing, kW * kH / 1000) << "pixels one level off";
    return {middle - start, device->GetBatchCount() - middle};
  }

  fs::path m_data;
  HWND m_window = nullptr;
  AreaSwitchRenderer* m_renderer = nullptr;
};

TEST_F(MapPixelTest, TheSampleClassicMapDrawsItsLayersAndPlaceables) {
  testing::MemoryFileSystem files;
  AddFolder(files, "maps/vale");
  AddFolder(files, "gfx/placeables");
  files.Add("AnimDefs.txt", ReadBytes(m_data / "anims" / "placeables.animset"));
  TextureManager textures(m_renderer);
  // The level loader's channel: the map's pictures are wanted by the level.
  textures.SetLoadingChannel(1);
  AnimSystem anims;
  anims.LoadAnimDefs();
  std::vector<std::unique_ptr<GameObjectCollideable>> objects;
  Map map(TeskPath("GameDataPath", "maps/vale"), "path.trk", objects, 0);
  ASSERT_EQ(objects.size(), 5u);
  const auto objectsAndSquares = [&](RenderQueue& queue) {
    for (const auto& object : objects) object->EnqueueDraw(queue);
    // One under the bridge's deck, one on the track below the bridge.
    queue.Add(std::make_unique<RedSquare>(Vector2(706, 262)));
    queue.Add(std::make_unique<RedSquare>(Vector2(702, 330)));
  };
  {
    SCOPED_TRACE("the layers alone");
    ExpectSameFrames(map);
  }
  {
    SCOPED_TRACE("with the placeables and squares");
    ExpectSameFrames(map, objectsAndSquares);
  }
  const std::vector<std::uint8_t> pixels = Frame(map, true, objectsAndSquares);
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

// The adventure's map: its picture with the foreground mask, no midground.
// With nothing drawn over the picture the foreground layer is left out (it
// would give the picture again); with something drawn it is drawn where
// that reached, and hides what it must.
TEST_F(MapPixelTest, TheAdventureMapsForegroundLayerIsDrawnOnlyOverWhatWasDrawnOnThePicture) {
  const std::string folder = "maps/CampaignMaps/Main/Main";
  if (!fs::exists(m_data / folder / "BACK_01_fgmask.png")) GTEST_SKIP() << "no adventure map in the sample data";
  testing::MemoryFileSystem files;
  AddFolder(files, folder);
  TextureManager textures(m_renderer);
  textures.SetLoadingChannel(1);
  Map map{TeskPath("GameDataPath", folder)};
  const auto [wholeCalls, neededCalls] = ExpectSameFrames(map);
  EXPECT_LT(neededCalls, wholeCalls) << "the foreground layer was drawn over the picture alone";

  // A square under an opaque part of the mask (Babylon's ziggurat) and
  // one in the open sand: the mask hides the first in both frames.
  const auto squares = [](RenderQueue& queue) {
    queue.Add(std::make_unique<RedSquare>(Vector2(871, 156)));
    queue.Add(std::make_unique<RedSquare>(Vector2(400, 300)));
  };
  ExpectSameFrames(map, squares);
  const std::vector<std::uint8_t> pixels = Frame(map, true, squares);
  EXPECT_FALSE(IsRed(gltest::RgbAt(pixels, kW, 871, 156))) << std::hex << gltest::RgbAt(pixels, kW, 871, 156);
  EXPECT_TRUE(IsRed(gltest::RgbAt(pixels, kW, 400, 300))) << std::hex << gltest::RgbAt(pixels, kW, 400, 300);
  textures.Shutdown();
}

}  // namespace
}  // namespace tesk
