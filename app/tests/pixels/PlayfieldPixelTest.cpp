// A row of balls of the sample ball set rolled along the sample track,
// drawn offscreen on OpenGL through the render queue and read back: each
// ball shows its flavour's colour where the track puts it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/render/RenderQueue.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"
#include "app/tests/pixels/SamplePictures.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using pixeltest::SamplePictures;

// Builds a DX8Renderer on an offscreen 910 x 512 window, begins a cleared frame, loads the ball
// animations over the generated frames, registers the "normal" ball set and builds the sample
// track, so that a test only has to place balls, draw them and read the target back.
class PlayfieldPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    if (!source || !binary) GTEST_SKIP() << "run through CTest";
    m_data = fs::path(source) / "data";
    m_built = fs::path(binary) / "bin" / "data";
    // Both the generated ball frames and the built track must exist, or the test skips before any
    // window or renderer is made.
    if (!fs::exists(m_built / "gfx" / "balls") || !fs::exists(m_built / "maps" / "vale" / "path.trk")) {
      GTEST_SKIP() << "the sample data has not been generated";
    }
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    m_window = gltest::CreatePlainWindow("PlayfieldPixelTest", 0, 0, kW, kH);
    ASSERT_NE(m_window, nullptr);
    r = std::make_unique<DX8Renderer>();
    r->CreateInterface();
    ASSERT_FALSE(r->GetDevices().empty());
    r->SetDefaultRenderContext(r->AddRenderContext(m_window, false));
    if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
    // The frame is begun and cleared to black in SetUp, so the test draws straight into it. With
    // source-alpha blending, a ball's transparent edges mix with black.
    r->BeginRenderFrame();
    r->UpdateViewport();
    r->SetWindowOrthoProjection(false);
    r->Clear(Rgba(0, 0, 0, 255));
    r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);

    // The shipped sequences over the generated ball frames.
    m_files = std::make_unique<testing::MemoryFileSystem>();
    // AnimDefs.txt is left empty; the ball sequences come from anims/balls.animset, added next.
    m_files->Add("AnimDefs.txt", "");
    m_files->Add("anims/balls.animset", pixeltest::ReadWholeText(m_data / "anims" / "balls.animset"));
    for (const auto& entry : fs::recursive_directory_iterator(m_built / "gfx" / "balls")) {
      // Only the frames' paths, relative to the built data folder, are registered, with no bytes;
      // SamplePictures reads the pictures from m_built itself.
      if (entry.is_regular_file()) m_files->Add(fs::relative(entry.path(), m_built).generic_string());
    }
    m_pictures = std::make_unique<SamplePictures>(*r, m_built);
    m_usePictures = std::make_unique<ScopedAnimTextureSource>(m_pictures.get());
    m_anims = std::make_unique<AnimSystem>();
    m_anims->LoadAnimDefs();
    // Every texture lookup through the playfield services answers null.
    GetPlayfieldServices().getTexture = [](const std::string&) -> Texture* { return nullptr; };
    // The ball set registry is global, so it is cleared before parsing here and again in TearDown,
    // keeping sets from leaking between tests.
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry())
        .ParseText(pixeltest::ReadWholeText(m_data / "GamePieceFlavors.txt"), "GamePieceFlavors.txt");
    ASSERT_TRUE(GetBallSetRegistry().SetCurrentSets("normal"));

    const TeskPath trackPath("GameDataPath", "maps/vale/path.trk");
    TrackFile file(trackPath, pixeltest::ReadWholeText(m_built / "maps" / "vale" / "path.trk"));
    ASSERT_TRUE(file.IsValid()) << file.GetError();
    const std::string gameplay = pixeltest::ReadWholeText(m_built / "maps" / "vale" / "pathGamePlayData.txt");
    m_track = std::make_unique<Track>(file, false, 0, &gameplay);
  }
  void TearDown() override {
    // Teardown runs in reverse order of construction: the balls before the track their positions
    // lie on, the animations before the picture source, and the renderer's Shutdown before it is
    // freed and the window destroyed.
    m_balls.clear();
    m_track.reset();
    GetBallSetRegistry().Clear();
    GetPlayfieldServices().getTexture = nullptr;
    m_anims.reset();
    m_usePictures.reset();
    m_pictures.reset();
    m_files.reset();
    if (r) r->Shutdown();
    r.reset();
    if (m_window) DestroyWindow(m_window);
  }

  // The mean colour of the 7 x 7 pixels around a point.
  void MeanAround(const Vector2& at, int& red, int& green, int& blue) const {
    // A radius of 3 covers 3 + 1 + 3 = 7 pixels on each axis.
    pixeltest::MeanColourAround(m_pixels, kW, kH, at, 3, red, green, blue);
  }

  static constexpr int kW = 910, kH = 512;
  fs::path m_data, m_built;
  HWND m_window = nullptr;
  std::unique_ptr<DX8Renderer> r;
  std::unique_ptr<testing::MemoryFileSystem> m_files;
  std::unique_ptr<SamplePictures> m_pictures;
  std::unique_ptr<ScopedAnimTextureSource> m_usePictures;
  std::unique_ptr<AnimSystem> m_anims;
  std::unique_ptr<Track> m_track;
  std::vector<std::unique_ptr<TrainBall>> m_balls;
  std::vector<std::uint8_t> m_pixels;
};

TEST_F(PlayfieldPixelTest, RolledBallsShowTheirFlavoursWhereTheTrackPutsThem) {
  // Five balls a few diameters apart, rolled 300 units in small steps.
  const char* flavours[] = {"Red", "Green", "Blue", "Yellow", "Purple"};
  for (int i = 0; i < 5; ++i) {
    auto ball = std::make_unique<TrainBall>(GamePieceFlavor::FromName(flavours[i], PLAYER_1));
    ASSERT_NE(ball->GetAnimation(), nullptr) << flavours[i];
    TrackPosition p(m_track->GetFirstSection());
    // The balls start 0, 100, 200, 300 and 400 units along the first section.
    p.Advance(100.0f * i);
    ball->SetTrackPosition(p);
    ball->SetVelocity(120.0f);
    m_balls.push_back(std::move(ball));
  }
  // 150 steps of 2 units move each ball 300 units, so the balls end at 300 to 700 units along the
  // track.
  for (int step = 0; step < 150; ++step) {
    for (auto& ball : m_balls) {
      TrackPosition p = ball->GetTrackPosition();
      p.Advance(2.0f);
      ball->SetTrackPosition(p);
      ball->Update(1.0 / 60.0);
    }
  }
  ScopedObjectRenderer use(r.get());
  RenderQueue queue;
  for (auto& ball : m_balls) ball->EnqueueDraw(queue);
  // false: the balls are drawn without reflections.
  queue.DrawAndClear(false);
  ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, m_pixels));

  for (std::size_t i = 0; i < m_balls.size(); ++i) {
    const Vector2 at = m_balls[i]->GetPosition();
    // The 16-pixel margin keeps the 7 x 7 sample window well inside the target.
    ASSERT_TRUE(at.x >= 16 && at.y >= 16 && at.x < kW - 16 && at.y < kH - 16) << flavours[i] << " off screen";
    int red, green, blue;
    MeanAround(at, red, green, blue);
    const std::string what = std::string(flavours[i]) + " at (" + std::to_string(at.x) + ", " +
                             std::to_string(at.y) + "): " + std::to_string(red) + " " + std::to_string(green) +
                             " " + std::to_string(blue);
    switch (i) {
      // Each flavour must dominate its channels by a margin. For example, a mean of (200, 40, 40)
      // passes for Red, and Yellow needs both red and green to beat blue by more than 60.
      case 0: EXPECT_TRUE(red > green + 40 && red > blue + 40) << what; break;
      case 1: EXPECT_TRUE(green > red + 40 && green > blue + 40) << what; break;
      case 2: EXPECT_TRUE(blue > red + 40 && blue > green + 40) << what; break;
      case 3: EXPECT_TRUE(red > blue + 60 && green > blue + 60) << what; break;
      case 4: EXPECT_TRUE(red > green + 30 && blue > green + 30) << what; break;
    }
  }
  // Between the balls and beside the track: nothing drawn.
  const Vector2 a = m_balls[0]->GetPosition(), b = m_balls[1]->GetPosition();
  int red, green, blue;
  // The midpoint of the first two balls, 100 units apart along the track, should be almost black,
  // with a channel sum below 30.
  MeanAround((a + b) * 0.5f, red, green, blue);
  EXPECT_LT(red + green + blue, 30) << "between the first two balls";
  // (40, 40) is about 57 pixels diagonally off the first ball's centre.
  MeanAround(a + Vector2(40.0f, 40.0f), red, green, blue);
  EXPECT_LT(red + green + blue, 30) << "beside the first ball";
}

}  // namespace
}  // namespace tesk
