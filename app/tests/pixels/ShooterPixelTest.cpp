// The sample shooter holding two balls, with the aiming reticle, drawn
// offscreen on OpenGL and read back: the held balls' colours show at the
// skin's ammunition places, the reticle takes the held ball's colour.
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
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterVisuals.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/TargetingIndicator.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"
#include "app/tests/pixels/SamplePictures.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using pixeltest::SamplePictures;

// Builds one offscreen frame per test. SetUp opens the renderer on a black frame, registers the
// sample animsets and frames, installs the sample pictures as the texture source, and loads the
// ball sets and skins. The test draws into that frame and reads it back, and TearDown restores the
// globals.
class ShooterPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    // GTEST_SKIP inside SetUp ends SetUp and skips the test body, leaving r and m_window null;
    // TearDown allows for both.
    if (!source || !binary) GTEST_SKIP() << "run through CTest";
    m_data = fs::path(source) / "data";
    m_built = fs::path(binary) / "bin" / "data";
    if (!fs::exists(m_built / "gfx" / "balls") || !fs::exists(m_built / "gfx" / "shooters")) {
      GTEST_SKIP() << "the sample data has not been generated";
    }
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    m_window = gltest::CreatePlainWindow("ShooterPixelTest", 0, 0, kW, kH);
    ASSERT_NE(m_window, nullptr);
    r = std::make_unique<DX8Renderer>();
    r->CreateInterface();
    ASSERT_FALSE(r->GetDevices().empty());
    r->SetDefaultRenderContext(r->AddRenderContext(m_window, false));
    if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
    // The frame is begun, cleared to opaque black and set to alpha blending here, once. The test
    // draws straight into it without beginning another frame.
    r->BeginRenderFrame();
    r->UpdateViewport();
    r->SetWindowOrthoProjection(false);
    r->Clear(Rgba(0, 0, 0, 255));
    r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);

    // The shipped sequences over the generated frames.
    m_files = std::make_unique<testing::MemoryFileSystem>();
    m_files->Add("AnimDefs.txt", "");
    for (const char* set : {"balls", "shooters"}) {
      m_files->Add(std::string("anims/") + set + ".animset", pixeltest::ReadWholeText(m_data / "anims" / (std::string(set) + ".animset")));
      for (const auto& entry : fs::recursive_directory_iterator(m_built / "gfx" / set)) {
        // Each generated frame is added by path alone, relative to the built data folder with
        // forward slashes, for example gfx/balls/.... The pixels come from SamplePictures, which
        // reads the PNG under the same root.
        if (entry.is_regular_file()) m_files->Add(fs::relative(entry.path(), m_built).generic_string());
      }
    }
    m_pictures = std::make_unique<SamplePictures>(*r, m_built);
    // The scoped source must be destroyed before the pictures it points to; TearDown keeps this by
    // resetting m_usePictures first.
    m_usePictures = std::make_unique<ScopedAnimTextureSource>(m_pictures.get());
    m_anims = std::make_unique<AnimSystem>();
    m_anims->LoadAnimDefs();
    // Playfield drawing asks for textures by name, and this sends the request to the same pictures
    // under GameDataPath. The lambda captures this, so TearDown clears it.
    GetPlayfieldServices().getTexture = [this](const std::string& name) {
      return m_pictures->GetTexture(TeskPath("GameDataPath", name), TextureParams{}, false);
    };
    GetShooterServices().isCursorShown = [] { return false; };
    // The ball set registry is global. It is cleared before parsing so an earlier test's sets do
    // not remain, and cleared again in TearDown.
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry())
        .ParseText(pixeltest::ReadWholeText(m_data / "GamePieceFlavors.txt"), "GamePieceFlavors.txt");
    ASSERT_TRUE(GetBallSetRegistry().SetCurrentSets("normal"));
    m_store.LoadText(pixeltest::ReadWholeText(m_data / "ShooterDefs.txt"), "ShooterDefs.txt");
  }
  void TearDown() override {
    // Resets the shooter services to a default-built struct, which undoes the cursor hook set in
    // SetUp.
    GetShooterServices() = ShooterServices();
    GetBallSetRegistry().Clear();
    GetPlayfieldServices().getTexture = nullptr;
    // Release runs in reverse order of creation: the renderer goes after the pictures that hold
    // textures built on it, and the window goes last.
    m_anims.reset();
    m_usePictures.reset();
    m_pictures.reset();
    m_files.reset();
    if (r) r->Shutdown();
    r.reset();
    if (m_window) DestroyWindow(m_window);
  }

  // The mean colour of the 5 x 5 pixels around a point.
  void MeanAround(const Vector2& at, int& red, int& green, int& blue) const {
    // Pixels past the frame's edges are left out of the mean, so near an edge fewer than 25 pixels
    // count.
    pixeltest::MeanColourAround(m_pixels, kW, kH, at, 2, red, green, blue);
  }
  static std::string Describe(const char* what, const Vector2& at, int red, int green, int blue) {
    return std::string(what) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
           "): " + std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue);
  }

  static constexpr int kW = 910, kH = 512;
  fs::path m_data, m_built;
  HWND m_window = nullptr;
  std::unique_ptr<DX8Renderer> r;
  std::unique_ptr<testing::MemoryFileSystem> m_files;
  std::unique_ptr<SamplePictures> m_pictures;
  std::unique_ptr<ScopedAnimTextureSource> m_usePictures;
  std::unique_ptr<AnimSystem> m_anims;
  ShooterStore m_store;
  // Filled by ReadRenderTarget in the test with the RGBA bytes of the whole kW x kH frame.
  std::vector<std::uint8_t> m_pixels;
};

TEST_F(ShooterPixelTest, TheSampleShooterShowsItsBallsAtTheAmmoPlacesAndTheReticleTakesTheirColour) {
  const ShooterDescription* skin = m_store.FindDefinition("Normal");
  ASSERT_NE(skin, nullptr);
  Shooter shooter(1, PLAYER_1, *skin);
  // Both reloads must succeed. The checks below expect the first ball, red, at the primary place
  // and the second, blue, at both secondary places.
  ASSERT_TRUE(shooter.Reload(BallProjectile::Make(GamePieceFlavor::FromName("Red", PLAYER_1))));
  ASSERT_TRUE(shooter.Reload(BallProjectile::Make(GamePieceFlavor::FromName("Blue", PLAYER_1))));
  ASSERT_NE(shooter.GetVisuals().GetBelowFrame(), nullptr) << "the skin's frames were not found";
  shooter.SetVisible(true);
  TargetingIndicator indicator(&shooter);
  const Vector2 target(455.0f, 150.0f);
  indicator.SetOrigin(target);

  ScopedObjectRenderer use(r.get());
  shooter.Draw();
  indicator.Draw();
  // The frame is read once, after both draws, and every check below samples this copy.
  ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, m_pixels));

  const Vector2 at = shooter.GetPosition();
  int red, green, blue;
  const Vector2 primary = at + skin->primaryAmmoOffset;
  MeanAround(primary, red, green, blue);
  // Red must beat each other channel by more than 60 in the 5 x 5 mean; for example, 180 90 70
  // passes, while 180 130 70 fails on green.
  EXPECT_TRUE(red > green + 60 && red > blue + 60) << Describe("the red primary", primary, red, green, blue);
  for (const Vector2& offset : {skin->secondaryAmmoOffset1, skin->secondaryAmmoOffset2}) {
    const Vector2 secondary = at + offset;
    MeanAround(secondary, red, green, blue);
    EXPECT_TRUE(blue > red + 60 && blue > green + 30) << Describe("the blue secondary", secondary, red, green, blue);
  }
  // The reticle's ring (radius 14 in its 48-pixel picture) in the held
  // ball's red; its middle stays clear.
  const Vector2 ring = target + Vector2(14.0f, 0.0f);
  MeanAround(ring, red, green, blue);
  EXPECT_TRUE(red > 100 && red > green + 60 && red > blue + 60) << Describe("the reticle", ring, red, green, blue);
  MeanAround(target, red, green, blue);
  // The three channel means must sum to under 30, meaning the cleared black shows through the
  // ring's hollow.
  EXPECT_LT(red + green + blue, 30) << Describe("the reticle's middle", target, red, green, blue);
  // The next-ball marker beside it in blue.
  const Vector2 next = target + Vector2(17.0f, -17.0f);
  MeanAround(next, red, green, blue);
  EXPECT_TRUE(blue > red + 60) << Describe("the next-ball marker", next, red, green, blue);
}

}  // namespace
}  // namespace tesk
