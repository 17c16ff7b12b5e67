// Textures from image files on the graphics device: pictures of each kind
// drawn through the renderer and read back, the upload's padding and byte
// order, memory use, and a texture the device refuses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/image/DdsTiledLevel.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "platform/dx8/DX8Renderer.h"
#include "platform/dx8/DX8Texture.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using imagetests::Bytes;

// Gives each test an offscreen window of kW x kH, a renderer bound to it as the default context,
// and a texture manager that reads pictures written into `files`. Tests draw into the window and
// read the pixels back.
class TexturePixel : public ::testing::Test {
protected:
    // The manager is built before the OpenGL check. TearDown still runs after GTEST_SKIP, so
    // whatever SetUp managed to create is shut down.
    void SetUp() override {
        ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
        m_window = gltest::CreatePlainWindow("TexturePixel", 0, 0, kW, kH);
        ASSERT_NE(m_window, nullptr);
        r = std::make_unique<DX8Renderer>();
        r->CreateInterface();
        ASSERT_FALSE(r->GetDevices().empty());
        RenderContext* context = r->AddRenderContext(m_window, false);
        ASSERT_NE(context, nullptr);
        r->SetDefaultRenderContext(context);
        registry = std::make_unique<TextureManager>(r.get());
        if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
    }
    // The manager is shut down and destroyed before the renderer it was built with.
    void TearDown() override {
        if (registry) registry->Shutdown();
        registry.reset();
        if (r) r->Shutdown();
        r.reset();
        DestroyWindow(m_window);
    }
    // Viewport and orthographic projection both cover the whole window, so draw coordinates are
    // window pixels. The clear to opaque black makes unlit pixels read as 0.
    void BeginDrawing() {
        r->BeginRenderFrame();
        r->SetViewport(IntVector2(0, 0), IntVector2(kW, kH));
        r->SetOrthoProjection(0, 0, static_cast<float>(kW), static_cast<float>(kH));
        r->Clear(Rgba(0, 0, 0, 255));
    }
    // Looks a texture up by its bare name under "GameDataPath"; the manager finds the file's
    // extension itself. Asking again for the same name returns the same texture, which later tests
    // rely on. The dynamic_cast gives null if the manager's texture is not a DX8Texture.
    DX8Texture* Get(const std::string& name, const TextureParams* params = nullptr) {
        return dynamic_cast<DX8Texture*>(registry->GetTexture(TeskPath("GameDataPath", name), params));
    }
    // Maps the whole texture (coordinates 0 to 1) onto a square of side `size` at (x, y). The
    // white tint lets texel colours through as they are.
    void Draw(Texture* t, float x, float y, float size) {
        r->DrawTexturedRect2d(t, Vector2(x, y), Vector2(x + size, y + size), Vector2(0, 0), Vector2(1, 1), 0,
                              Vector2(1, 1), Rgba(255, 255, 255, 255));
    }
    // Packs the read pixel as 0xRRGGBB; opaque red reads 0xFF0000.
    std::uint32_t At(int x, int y) const { return gltest::RgbAt(m_pixels, kW, x, y); }
    // An ASSERT inside this void helper ends only the helper, not the test calling it.
    void Read() { ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, m_pixels)); }

    static constexpr int kW = 160, kH = 120;
    imagetests::TestFileSystem files;
    HWND m_window = nullptr;
    std::unique_ptr<DX8Renderer> r;
    std::unique_ptr<TextureManager> registry;
    std::vector<std::uint8_t> m_pixels;
};

// Checks that a PNG with a separate alpha picture, a JPEG and a DXT5 file, all loaded through one
// channel, each land in their own 40-pixel square.
TEST_F(TexturePixel, PngWithAlphaJpegAndDxt5DrawWhereTheyAreDrawn) {
    // Red with a separate alpha picture: opaque on the left half, clear on the right.
    files.Put("gfx/cut.png", imagetests::RgbPng(8, 8, 255, 0, 0));
    // Eight gray rows, each four 255s then four 0s: the left four columns are opaque and the right
    // four clear.
    imagetests::PngLayout alpha;
    alpha.width = 8, alpha.height = 8, alpha.colourType = PNG_COLOR_TYPE_GRAY;
    alpha.rows.assign(8, Bytes{255, 255, 255, 255, 0, 0, 0, 0});
    files.Put("gfx/cut_alpha.png", imagetests::WritePng(alpha));
    // JPEG is lossy, so its green is checked with a tolerance further down rather than exactly.
    files.Put("gfx/photo.jpg", imagetests::WriteJpeg(16, 16, 3, JCS_RGB, false, {0, 200, 0}));
    Bytes blocks;
    // An 8 x 8 DXT picture is 2 x 2 blocks of 4 x 4, so four identical blocks are needed.
    for (int i = 0; i < 4; ++i) {
        const Bytes b = imagetests::SolidBlock(0x001F, 255);   // pure blue, opaque
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    files.Put("gfx/glow.dds", imagetests::DxtDds(kFourCCDXT5, 8, 8, blocks, true));

    // Textures requested after SetLoadingChannel(1) are only loaded by LoadChannelImages and put
    // on the device by CommitRegisteredTextures. IsLoaded is checked only after both calls.
    registry->SetLoadingChannel(1);
    Texture* cut = Get("gfx/cut");
    Texture* photo = Get("gfx/photo");
    Texture* glow = Get("gfx/glow");
    registry->LoadChannelImages();
    registry->CommitRegisteredTextures();
    ASSERT_TRUE(cut->IsLoaded() && photo->IsLoaded() && glow->IsLoaded());

    BeginDrawing();
    // A white box under the cut-out, so its clear half shows white instead of the black clear
    // colour.
    r->DrawAABB2d(Vector2(0, 0), Vector2(40, 40), Rgba(255, 255, 255, 255), true);
    r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    Draw(cut, 0, 0, 40);
    Draw(photo, 50, 0, 40);
    Draw(glow, 100, 0, 40);
    Read();
    // Pixel 8 of a 40-pixel draw is texel 1.6, in the opaque half. Pixel 32 is texel 6.4, in the
    // clear half.
    EXPECT_EQ(At(8, 20), 0xFF0000u) << "the opaque half of the cut-out";
    EXPECT_EQ(At(32, 20), 0xFFFFFFu) << "the clear half shows the white box";
    const std::uint32_t green = At(70, 20);
    EXPECT_LT(green >> 16, 8u);
    EXPECT_NEAR(static_cast<int>((green >> 8) & 0xFF), 200, 6);
    EXPECT_EQ(At(120, 20), 0x0000FFu);
    // The pictures are drawn 40 high, so row 60 must stay at the clear colour.
    EXPECT_EQ(At(120, 60), 0u) << "nothing below the pictures";
}

// A device that wants powers of two for the whole test (ours takes any size).
struct PowerOfTwoDevice {
    // Forces power-of-two textures; -1 restores the default in the destructor, even when an ASSERT
    // leaves the test early.
    PowerOfTwoDevice() { SetPowerOfTwoTexturesForTesting(1); }
    ~PowerOfTwoDevice() { SetPowerOfTwoTexturesForTesting(-1); }
};

// Pixel (x, y) of a w x h RGB picture is (x, y, 7).
imagetests::PngLayout Ramp(int w, int h) {
    // Each channel is stored in a byte, so the ramp is exact only for w and h up to 256.
    imagetests::PngLayout layout;
    layout.width = w, layout.height = h, layout.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < h; ++y) {
        Bytes row;
        for (int x = 0; x < w; ++x) row.insert(row.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
        layout.rows.push_back(row);
    }
    return layout;
}

// A 100 x 50 picture on a power-of-two device becomes 128 x 64, with a one-texel border beyond the
// picture filled by clamping or wrapping.
TEST_F(TexturePixel, UploadPadsThePictureToTheDeviceSize) {
    PowerOfTwoDevice powerOfTwo;
    const imagetests::PngLayout layout = Ramp(100, 50);
    files.Put("gfx/clamped.png", imagetests::WritePng(layout));
    files.Put("gfx/wrapped.png", imagetests::WritePng(layout));
    TextureParams wrap;
    wrap.m_clampU = wrap.m_clampV = false;
    for (bool clamp : {true, false}) {
        DX8Texture* t = clamp ? Get("gfx/clamped") : Get("gfx/wrapped", &wrap);
        ASSERT_TRUE(t->Load());
        // The next powers of two at or above 100 and 50.
        ASSERT_EQ(t->GetHardwareWidth(), 128u);
        ASSERT_EQ(t->GetHardwareHeight(), 64u);
        IDirect3DTexture8* hw = t->GetD3DTexture(0);
        ASSERT_NE(hw, nullptr);
        const std::vector<std::uint8_t> level = gltest::TextureLevel(hw);
        ASSERT_FALSE(level.empty());
        const std::uint8_t* bits = level.data();
        const int pitch = hw->Pitch();
        // Four bytes per texel over the padded width of 128.
        ASSERT_EQ(pitch, 128 * 4);
        auto texel = [&](int x, int y) {
            const std::uint8_t* p = bits + y * pitch + x * 4;
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        // The device holds texels in blue, green, red, alpha order. Ramp pixel (x, y, 7) therefore
        // reads back as {7, y, x, 255}.
        auto picture = [](int x, int y) { return std::vector<int>{7, y, x, 255}; };   // blue, green, red, 255
        EXPECT_EQ(texel(5, 6), picture(5, 6));
        // Column 100 is just past the picture: clamping copies column 99, wrapping copies column
        // 0.
        EXPECT_EQ(texel(100, 10), clamp ? picture(99, 10) : picture(0, 10)) << clamp;
        EXPECT_EQ(texel(30, 50), clamp ? picture(30, 49) : picture(30, 0)) << clamp;
        EXPECT_EQ(texel(100, 50), clamp ? picture(99, 49) : picture(0, 0)) << clamp;
        // Column 101 is already zero, so the border is exactly one texel wide.
        EXPECT_EQ(texel(101, 10), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(texel(127, 49), (std::vector<int>{0, 0, 0, 0}));
        // Memory use counts the picture's own 100 * 50 * 4 = 20000 bytes, not the 128 * 64 * 4
        // bytes on the device.
        EXPECT_EQ(t->GetMemoryUsage(), 100u * 50u * 4u);
    }
}

// Our device takes pictures of one level at their own size (no padding to
// powers of two, a third less memory on average) unless they wrap: they
// look exactly as the padded ones did, stretched so that the filtering
// across every edge shows.
TEST_F(TexturePixel, PicturesKeepTheirOwnSizeWhereTheyClampAndDrawAsWhenPadded) {
    // A sharp edge at the right and at the bottom of the picture.
    imagetests::PngLayout layout = Ramp(10, 6);
    // Column 9 gets red and green of 250, far above the ramp's 8 or less, making a sharp right
    // edge.
    for (auto& row : layout.rows) row[9 * 3] = 250, row[9 * 3 + 1] = 250;
    // Row 5's blue goes from 7 to 200, making a sharp bottom edge.
    for (int x = 0; x < 10; ++x) layout.rows[5][x * 3 + 2] = 200;
    // Only the fully clamped picture keeps its 10 x 6; wrapping on either axis pads both axes to
    // 16 x 8.
    const struct {
        const char* name;
        bool clampU, clampV;
        unsigned width, height;   // on our device
    } cases[] = {
        {"clamped", true, true, 10, 6},
        {"wrappedU", false, true, 16, 8},
        {"wrappedV", true, false, 16, 8},
        {"wrapped", false, false, 16, 8},
    };
    // Index 0 holds the frame drawn at the textures' own size, index 1 the frame with padding
    // forced.
    std::vector<std::uint8_t> drawn[2];
    for (bool padded : {false, true}) {
        // Forcing is switched on only for the second pass and switched off again at the end of
        // each pass.
        if (padded) SetPowerOfTwoTexturesForTesting(1);
        BeginDrawing();
        r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
        float x = 0;
        for (const auto& c : cases) {
            // The "_padded" suffix gives the second pass its own names, so the manager loads new
            // textures instead of returning the first pass's.
            const std::string name = std::string("gfx/") + c.name + (padded ? "_padded" : "");
            files.Put(name + ".png", imagetests::WritePng(layout));
            TextureParams params;
            params.m_clampU = c.clampU;
            params.m_clampV = c.clampV;
            DX8Texture* t = Get(name, &params);
            ASSERT_TRUE(t->Load());
            EXPECT_EQ(t->GetHardwareWidth(), padded ? 16u : c.width) << name;
            EXPECT_EQ(t->GetHardwareHeight(), padded ? 8u : c.height) << name;
            // Memory use stays 10 * 6 * 4 = 240 bytes whatever the device size.
            EXPECT_EQ(t->GetMemoryUsage(), 10u * 6u * 4u) << name;
            Draw(t, x, 0, 36);   // 3.6 pixels a texel: every edge is filtered
            x += 40;
        }
        Read();
        drawn[padded ? 1 : 0] = m_pixels;
        SetPowerOfTwoTexturesForTesting(-1);
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    int worst = 0;
    // Compares every byte of the two frames; filtering at either size may differ by at most 1.
    for (std::size_t i = 0; i < drawn[0].size(); ++i)
        worst = std::max(worst, std::abs(int(drawn[0][i]) - int(drawn[1][i])));
    EXPECT_LE(worst, 1);
    // The clamped copy's right edge keeps its last column; the wrapped one's
    // blends toward its first.
    m_pixels = drawn[0];
    // x = 35 is at the right edge of the clamped copy (0 to 36); its last column keeps red near
    // 250.
    EXPECT_GT(At(35, 10) >> 16, 0xF0u);
    // x = 75 is the same spot in the U-wrapped copy at 40. Its red blends toward column 0's red of
    // 0, so it stays below 0xE0.
    EXPECT_LT(At(40 + 35, 10) >> 16, 0xE0u);
}

// Checks the byte order and channel count of uploaded texels, and the memory counted before load,
// after load with mip maps, and after release.
TEST_F(TexturePixel, ByteOrderAndMemoryUse) {
    imagetests::PngLayout red;
    red.width = 1, red.height = 1, red.rows = {Bytes{255, 0, 0, 128}};
    files.Put("gfx/red.png", imagetests::WritePng(red));
    imagetests::PngLayout grayAlpha;
    grayAlpha.width = 1, grayAlpha.height = 1, grayAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.rows = {Bytes{200, 10}};
    files.Put("gfx/ga.png", imagetests::WritePng(grayAlpha));
    files.Put("gfx/big.png", imagetests::RgbaPng(64, 64));

    DX8Texture* r1 = Get("gfx/red");
    ASSERT_TRUE(r1->Load());
    const std::vector<std::uint8_t> redLevel = gltest::TextureLevel(r1->GetD3DTexture(0));
    ASSERT_GE(redLevel.size(), 4u);
    const std::uint8_t* p = redLevel.data();
    // The RGBA texel (255, 0, 0, 128) is stored as blue, green, red, alpha.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 255, 128}));
    DX8Texture* ga = Get("gfx/ga");
    ASSERT_TRUE(ga->Load());
    const std::vector<std::uint8_t> grayLevel = gltest::TextureLevel(ga->GetD3DTexture(0));
    ASSERT_GE(grayLevel.size(), 2u);
    const std::uint8_t* q = grayLevel.data();
    // Gray-alpha stays two bytes per texel rather than growing to four.
    EXPECT_EQ((std::vector<int>{q[0], q[1]}), (std::vector<int>{200, 10}));

    TextureParams mips;
    mips.m_mipMaps = true;
    DX8Texture* big = Get("gfx/big", &mips);
    // Get alone does not load, so nothing is counted yet.
    EXPECT_EQ(big->GetMemoryUsage(), 0u) << "not loaded yet";
    ASSERT_TRUE(big->Load());
    // 21845 is 64 * 64 * 4 = 16384 times four thirds in integer arithmetic. That is one more than
    // the exact sum of all levels down to 1 x 1 (21844).
    EXPECT_EQ(big->GetMemoryUsage(), 21845u);
    EXPECT_GT(big->GetD3DTexture(0)->GetLevelCount(), 1u);
    big->Release();
    EXPECT_EQ(big->GetMemoryUsage(), 0u);
}

// With block-compression support switched off, DXT5 pictures must be decoded before upload.
TEST_F(TexturePixel, BlockPicturesWithoutDriverSupportAreDecoded) {
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        const Bytes b = imagetests::SolidBlock(0xF800, 255);   // pure red
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    files.Put("gfx/red5.dds", imagetests::DxtDds(kFourCCDXT5, 8, 8, blocks, true));
    // A block picture that needs padding (6 x 6 in 8 x 8) is decoded too.
    files.Put("gfx/small5.dds", imagetests::DxtDds(kFourCCDXT5, 6, 6, blocks, true));
    // 0 switches support off for these textures; -1 below restores the default before any
    // assertion can leave early.
    SetS3tcForTesting(0);
    Texture* red = Get("gfx/red5");
    Texture* small = Get("gfx/small5");
    // No Load call: the first bind during drawing loads these textures.
    BeginDrawing();
    Draw(red, 0, 0, 40);
    Draw(small, 50, 0, 40);
    Read();
    SetS3tcForTesting(-1);
    EXPECT_EQ(At(20, 20), 0xFF0000u);
    EXPECT_EQ(At(70, 20), 0xFF0000u);
}

TEST_F(TexturePixel, AReloadedTextureDrawsItsNewPicture) {
    files.Put("gfx/swap.png", imagetests::RgbPng(4, 4, 255, 0, 0));
    Texture* swap = Get("gfx/swap");
    BeginDrawing();
    Draw(swap, 0, 0, 20);
    Read();
    EXPECT_EQ(At(10, 10), 0xFF0000u);
    // The file changes while the texture is still bound.
    files.Put("gfx/swap.png", imagetests::RgbPng(4, 4, 0, 0, 255));
    // Moves the file's time forward by five seconds, so ReloadTextures sees it as newer even if
    // both writes fell in the same second.
    std::filesystem::last_write_time(files.Data() / "gfx/swap.png",
                                     std::filesystem::last_write_time(files.Data() / "gfx/swap.png") + std::chrono::seconds(5));
    registry->ReloadTextures();
    // No new clear is needed: the blue picture covers the same square the red one did.
    Draw(swap, 0, 0, 20);
    Read();
    EXPECT_EQ(At(10, 10), 0x0000FFu);
}

TEST_F(TexturePixel, TheSampleBackgroundsDrawInEveryFormat) {
    // Sample pictures are searched under the build directory named by ZEMTI_BINARY_DIR, or under
    // the current directory when it is unset.
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    const std::filesystem::path data = std::filesystem::path(binary ? binary : ".") / "bin" / "data";
    if (!std::filesystem::exists(data / "gfx/backgrounds")) GTEST_SKIP() << "no sample data built";
    // Adds the built sample data under "GameDataPath", so the bare names below resolve to the
    // .jpg, .png, .tga and .dds files.
    files.AddDirectoryTree("GameDataPath", data.string(), false);
    const struct {
        const char* name;
        const char* file;
        int width, height;
    } cases[] = {
        {"gfx/backgrounds/dunes", "gfx/backgrounds/dunes.jpg", 512, 256},
        {"gfx/backgrounds/cliffs", "gfx/backgrounds/cliffs.png", 512, 256},
        {"gfx/backgrounds/river", "gfx/backgrounds/river.tga", 256, 128},
        {"gfx/backgrounds/sandstone", "gfx/backgrounds/sandstone.dds", 256, 256},
        {"gfx/backgrounds/dusk_glow", "gfx/backgrounds/dusk_glow.dds", 128, 128},
    };
    registry->SetLoadingChannel(1);
    for (const auto& c : cases) Get(c.name);
    registry->LoadChannelImages();
    registry->CommitRegisteredTextures();
    BeginDrawing();
    r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    float x = 0;
    for (const auto& c : cases) {
        DX8Texture* t = Get(c.name);
        ASSERT_TRUE(t->IsLoaded()) << c.name;
        EXPECT_EQ(t->GetImageFilePath().GetRelativePath(), c.file);
        EXPECT_EQ(t->GetWidth(), c.width) << c.name;
        EXPECT_EQ(t->GetHeight(), c.height) << c.name;
        Draw(t, x, 0, 30);
        x += 32;
    }
    Read();
    // Sand and stone are warm: more red than blue.
    for (int k : {0, 2, 3}) {
        const std::uint32_t c = At(32 * k + 15, 25);
        EXPECT_GT(c >> 16, (c & 0xFF) + 20) << k;
    }
    // The cliffs' sky is cut out by their alpha picture; the glow is brightest in its middle.
    EXPECT_EQ(At(32 + 15, 2), 0u);
    // Square 4 starts at x = 128: its middle is bright red and its corner dark.
    EXPECT_GT(At(4 * 32 + 15, 15) >> 16, 0xC0u);
    EXPECT_LT(At(4 * 32 + 1, 1) >> 16, 0x40u);
}

// Textures without a picture share one placeholder on the device: many
// missing pictures cost one texture, and each still draws the placeholder
// (magenta edge) after another one is released.
TEST_F(TexturePixel, MissingPicturesShareOnePlaceholder) {
    testing::LogCapture log;
    std::vector<DX8Texture*> missing;
    // Fifty names with no file behind them; each is loaded at its first bind during drawing.
    for (int i = 0; i < 50; ++i) missing.push_back(Get("gfx/none_" + std::to_string(i)));
    TextureParams mipped;
    mipped.m_mipMaps = true;
    // A missing picture with mip maps gets a placeholder of its own.
    DX8Texture* withMips = Get("gfx/none_mipped", &mipped);
    BeginDrawing();
    for (DX8Texture* t : missing) Draw(t, 0, 0, 64);
    Draw(withMips, 80, 0, 64);
    IDirect3DTexture8* shared = missing.front()->GetD3DTexture(0);
    ASSERT_NE(shared, nullptr);
    for (DX8Texture* t : missing) EXPECT_EQ(t->GetD3DTexture(0), shared);
    EXPECT_NE(withMips->GetD3DTexture(0), nullptr);
    EXPECT_NE(withMips->GetD3DTexture(0), shared);  // made with its mip maps
    // Together the first and last account for one 128 x 128 RGBA texture, so the shared texture is
    // not charged to each user in full.
    EXPECT_EQ(missing.front()->GetMemoryUsage() + missing.back()->GetMemoryUsage(), 128u * 128u * 4u);

    // Releasing one user must leave the shared placeholder usable by the others.
    missing.front()->Release();
    // Unbinding makes the next draw bind the texture again rather than reuse the current binding.
    r->SetCurrentTexture(nullptr);
    r->Clear(Rgba(0, 0, 0, 255));
    Draw(missing.back(), 0, 0, 64);
    Read();
    EXPECT_EQ(At(0, 0), 0xFF00FFu) << std::hex << At(0, 0);  // the magenta edge
}

// A texture the device refuses must report the failure once and not retry its load at every bind.
TEST_F(TexturePixel, ARefusedTextureIsNotReadAgainOnEveryBind) {
    // A picture in the engine's tiled RGBA format, which the device cannot take.
    DDSHeader header;
    header.SetWidth(4);
    header.SetHeight(4);
    header.SetPitch(128);
    header.SetFormatCode(0x1A200186);
    Bytes file;
    WriteDDSHeader(file, header);
    // Fills the level with the byte 100, as many bytes as TiledLevelBytes gives for a 4 x 4
    // picture of this format.
    file.insert(file.end(), TiledLevelBytes(0x1A200186, 4, 4), 100);
    files.Put("gfx/tiled.dds", file);
    testing::LogCapture log;
    Texture* tiled = Get("gfx/tiled");
    BeginDrawing();
    // Unbinding after each draw makes all four draws bind the texture again.
    for (int i = 0; i < 4; ++i) {
        Draw(tiled, 0, 0, 10);
        r->SetCurrentTexture(nullptr);
    }
    int reports = 0, failures = 0;
    for (const std::string& line : log.Texts()) {
        reports += line.find("Invalid pixel format 6 for image 'gfx/tiled'") != std::string::npos;
        failures += line.find("could not be created on the graphics device") != std::string::npos;
    }
    // One report and one device failure across four binds: the refusal is remembered.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(tiled->IsLoaded());
}

// Pictures the DDS writer made, loaded and drawn as textures: gray-alpha
// (tiled, 16-bit units swapped), DXT1 with transparent texels and DXT3
// (tiled blocks), each over a red box.
Bytes WrittenDds(const ImageData& picture) {
    // The EXPECT does not stop the function: a failed encode still returns whatever `file` holds.
    ImageDataLoadSaveDDS codec;
    Bytes file;
    EXPECT_TRUE(codec.Encode(picture, "written.dds", file));
    return file;
}

// An 8 x 8 picture of `left` on its left half and `right` on its right
// half (pixels of the bytes given).
ImageData Halves(ImageDataType type, const Bytes& left, const Bytes& right) {
    // Columns 0 to 3 take `left` and columns 4 to 7 take `right`. The two must be the same number
    // of bytes, one pixel each.
    Bytes pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels.insert(pixels.end(), (x < 4 ? left : right).begin(), (x < 4 ? left : right).end());
    return ImageData(pixels, type, 8, 8);
}

TEST_F(TexturePixel, PicturesTheDdsWriterMadeDrawTheirColours) {
    // Gray 200 opaque on the left and gray 90 fully clear on the right.
    files.Put("gfx/ga.dds", WrittenDds(Halves(IMAGE_DATA_GRAY_ALPHA, {200, 255}, {90, 0})));
    files.Put("gfx/gray.dds", WrittenDds(Halves(IMAGE_DATA_GRAY, {40}, {220})));
    files.Put("gfx/cut.dds", WrittenDds(Halves(IMAGE_DATA_RGBA, {0, 255, 0, 255}, {0, 0, 255, 0})));
    files.Put("gfx/soft.dds", WrittenDds(Halves(IMAGE_DATA_RGBA, {0, 0, 255, 255}, {0, 0, 255, 128})));

    registry->SetLoadingChannel(1);
    Texture* ga = Get("gfx/ga");
    Texture* gray = Get("gfx/gray");
    Texture* cut = Get("gfx/cut");
    Texture* soft = Get("gfx/soft");
    registry->LoadChannelImages();
    registry->CommitRegisteredTextures();
    ASSERT_TRUE(ga->IsLoaded() && gray->IsLoaded() && cut->IsLoaded() && soft->IsLoaded());

    BeginDrawing();
    // A red strip under all four squares shows through wherever a texel is transparent.
    r->DrawAABB2d(Vector2(0, 0), Vector2(160, 40), Rgba(255, 0, 0, 255), true);
    r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    Draw(ga, 0, 0, 40);
    Draw(gray, 40, 0, 40);
    Draw(cut, 80, 0, 40);
    Draw(soft, 120, 0, 40);
    Read();
    EXPECT_EQ(At(8, 20), 0xC8C8C8u) << "opaque gray 200";
    EXPECT_EQ(At(32, 20), 0xFF0000u) << "clear half shows the red box";
    // x = 48 is 8 pixels into the second square, in the half of gray 40 = 0x28. x = 72 is in the
    // half of 220 = 0xDC.
    EXPECT_EQ(At(48, 20), 0x282828u);
    EXPECT_EQ(At(72, 20), 0xDCDCDCu);
    EXPECT_EQ(At(88, 20), 0x00FF00u) << "opaque DXT1 texels";
    EXPECT_EQ(At(112, 20), 0xFF0000u) << "transparent DXT1 texels";
    EXPECT_EQ(At(128, 20), 0x0000FFu) << "opaque DXT3 texels";
    const std::uint32_t half = At(152, 20);
    // Blue at alpha 128 over red gives roughly half of each. DXT3 stores alpha in four bits, hence
    // the tolerance of 12.
    EXPECT_NEAR(static_cast<int>(half >> 16), 127, 12) << std::hex << half;
    EXPECT_EQ((half >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 12) << std::hex << half;
}

}  // namespace
}  // namespace tesk
