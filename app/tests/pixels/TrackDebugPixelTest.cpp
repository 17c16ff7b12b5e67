// The sample tracks' debug view drawn by the real renderer (OpenGL on the
// offscreen driver) lies on the groove painted into each map's background:
// the picture and the track file come from one generator and must agree.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/ImageData.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

fs::path DataFolder() {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  return fs::path(dir ? dir : ".") / "bin" / "data";
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The groove colour the track generator paints (before JPEG compression).
constexpr int kGroove[3] = {92, 56, 36};

bool IsGroove(const ImageData& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight()) return false;
  const std::uint8_t* p = &picture.GetPixels()[(static_cast<std::size_t>(y) * picture.GetWidth() + x) * 3];
  for (int c = 0; c < 3; ++c) {
    if (std::abs(p[c] - kGroove[c]) > 28) return false;
  }
  return true;
}

class TrackDebugPixels : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    m_window = gltest::CreatePlainWindow("TrackDebugPixels", 0, 0, 910, 512);
    ASSERT_NE(m_window, nullptr);
    r = std::make_unique<DX8Renderer>();
    r->CreateInterface();
    ASSERT_FALSE(r->GetDevices().empty());
    RenderContext* context = r->AddRenderContext(m_window, false);
    ASSERT_NE(context, nullptr);
    r->SetDefaultRenderContext(context);
    if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
    r->BeginRenderFrame();
    r->UpdateViewport();
    r->SetWindowOrthoProjection(false);
    r->Clear(Rgba(0, 0, 0, 255));
  }
  void TearDown() override {
    if (r) {
      r->Shutdown();
      r.reset();
    }
    if (m_window) DestroyWindow(m_window);
  }

  HWND m_window = nullptr;
  std::unique_ptr<DX8Renderer> r;
};

TEST_P(TrackDebugPixels, DebugLinesLieOnThePaintedGroove) {
  const fs::path folder = DataFolder() / "maps" / GetParam();
  TrackFile file(TeskPath("GameDataPath", std::string("maps/") + GetParam() + "/path.trk"),
                 ReadBytes(folder / "path.trk"));
  ASSERT_TRUE(file.IsValid()) << file.GetError();
  const std::string data = ReadBytes(folder / "pathGamePlayData.txt");
  Track track(file, true, 0, &data);

  const std::string jpeg = ReadBytes(folder / "BACK_01.jpg");
  ImageData picture;
  ASSERT_TRUE(ImageDataLoadSaveJPG().Decode(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size(),
                                            "BACK_01.jpg", picture));
  ASSERT_EQ(picture.GetWidth(), 910);
  ASSERT_EQ(picture.GetHeight(), 512);
  ASSERT_EQ(picture.GetBytesPerPixel(), 3);

  TrackSection::s_drawPathSections = true;
  track.DrawDebug(r.get());
  TrackSection::s_drawPathSections = false;
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, 910, 512, frame));

  // The middle of every segment on the screen: drawn in its section's
  // colour, and groove in the picture; a point well off the track is not.
  // Where sections meet or cross, a neighbour's line or a vertex dot may
  // lie over a segment's middle.
  auto isDebugColour = [](std::uint32_t rgb) {
    if (rgb == 0x00FF00u) return true;
    for (const Rgba& c : Track::kDebugColours) {
      if (rgb == ((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b)) return true;
    }
    return false;
  };
  int samples = 0, drawn = 0, drawnByAny = 0, onGroove = 0, offTrackGroove = 0;
  const std::vector<TrackSection*>& sections = track.GetSections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Rgba colour = Track::kDebugColours[i % 6];
    const std::uint32_t expected = (std::uint32_t(colour.r) << 16) | (std::uint32_t(colour.g) << 8) | colour.b;
    const TrackSection& s = *sections[i];
    for (std::size_t k = 0; k + 1 < s.m_vertices.size(); ++k) {
      const Vector3& a = s.m_vertices[k]->point;
      const Vector3& b = s.m_vertices[k + 1]->point;
      const int x = static_cast<int>(std::floor((a.x + b.x) * 0.5f));
      const int y = static_cast<int>(std::floor((a.y + b.y) * 0.5f));
      if (x < 2 || y < 2 || x >= 908 || y >= 510) continue;  // the way in starts off screen
      ++samples;
      // The device draws lines one pixel wide: look at the pixels around
      // the middle.
      bool exact = false, any = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const std::uint32_t rgb = gltest::RgbAt(frame, 910, x + dx, y + dy);
          exact = exact || rgb == expected;
          any = any || isDebugColour(rgb);
        }
      }
      drawn += exact ? 1 : 0;
      drawnByAny += any ? 1 : 0;
      if (IsGroove(picture, x, y)) ++onGroove;
      // 60 units to the side of the segment, beyond groove and rim.
      Vector2 side(-(b.y - a.y), b.x - a.x);
      side.Normalize();
      const int sx = static_cast<int>(x + side.x * 60.0f), sy = static_cast<int>(y + side.y * 60.0f);
      if (IsGroove(picture, sx, sy) && gltest::RgbAt(frame, 910, sx, sy) == 0) ++offTrackGroove;
    }
  }
  ASSERT_GT(samples, 50);
  EXPECT_GE(drawn, samples * 8 / 10) << "of " << samples;
  EXPECT_GE(drawnByAny, samples * 97 / 100) << "of " << samples;
  EXPECT_GE(onGroove, samples * 95 / 100) << "of " << samples;
  // Neighbouring laps can lie 60 units away; most side points are sand.
  EXPECT_LE(offTrackGroove, samples / 3) << "of " << samples;
}

INSTANTIATE_TEST_SUITE_P(SampleMaps, TrackDebugPixels, ::testing::Values("vale", "ValeFork"));

}  // namespace
}  // namespace tesk
