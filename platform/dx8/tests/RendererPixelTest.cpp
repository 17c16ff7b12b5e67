// The renderer's primitives drawn offscreen on OpenGL and read back.
#include "testing/Sanitizers.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/core/TeskException.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8RenderContext.h"
#include "platform/dx8/DX8Renderer.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/platform/window/RenderWindowGameVars.h"
#include "engine/render/RendererGameVars.h"
#include "platform/win32/window/Win32WindowGameVars.h"
#include "engine/render/Texture.h"

namespace tesk {
namespace {

// At() returns 0xRRGGBB, so a pixel drawn in kRed reads 0xFF0000 and one in kBlue reads 0x0000FF.
constexpr Rgba kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

// Each test starts inside a frame that has begun, with the window's orthographic projection and a
// black clear, so an untouched pixel reads 0. TearDown shuts the renderer down before it destroys
// the window.
class PixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here ends SetUp at once. TearDown then finds r null and m_window still
        // nullptr.
        ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
        // The window fills the desktop mode, so half a display pixel is half a window pixel.
        MONITORINFOEXA info;
        DEVMODEA mode;
        ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
        ASSERT_TRUE(EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode));
        // Read() grabs an m_w x m_h block, so the test reads the whole window.
        m_w = static_cast<int>(mode.dmPelsWidth);
        m_h = static_cast<int>(mode.dmPelsHeight);
        // The renderer first, as the program starts them: it decides how the
        // window's drawable is made.
        r = std::make_unique<DX8Renderer>();
        // CreateInterface makes one device entry per adapter. With none, no context could be made.
        r->CreateInterface();
        ASSERT_FALSE(r->GetDevices().empty());
        m_window = gltest::CreatePlainWindow("PixelTest", 0, 0, m_w, m_h);
        ASSERT_NE(m_window, nullptr);
        m_context = r->AddRenderContext(m_window, false);
        ASSERT_NE(m_context, nullptr);
        r->SetDefaultRenderContext(m_context);
        // GTEST_SKIP in SetUp skips the test body; TearDown still runs and shuts the renderer
        // down.
        if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
        r->BeginRenderFrame();
        r->UpdateViewport();
        // The tests below assume one canvas unit is one window pixel, with y growing downwards
        // from the top left.
        r->SetWindowOrthoProjection(false);
        r->Clear(Rgba(0, 0, 0, 255));
    }
    // r stays null when SetUp fails before the renderer is made, so Shutdown is guarded.
    void TearDown() override {
        if (r) {
            r->Shutdown();
            r.reset();
        }
        DestroyWindow(m_window);
    }

    // The pixels are kept as 4 bytes per pixel in rows of m_w * 4 bytes. WritePng and RgbAt both
    // take that layout.
    void Read() { ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, m_w, m_h, m_pixels)); }
    // 0xRRGGBB of a pixel of the last read.
    std::uint32_t At(int x, int y) const { return gltest::RgbAt(m_pixels, m_w, x, y); }
    // Fills w * h texels with c; the default 4 x 4 picture is 64 bytes. The bytes are moved into
    // the raw texture.
    std::unique_ptr<DX8RawTexture> SolidTexture(Rgba c, unsigned w = 4, unsigned h = 4) {
        std::vector<std::uint8_t> rgba;
        for (unsigned i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        return std::make_unique<DX8RawTexture>(*r, w, h, std::move(rgba));
    }

    int m_w = 0, m_h = 0;
    HWND m_window = nullptr;
    std::unique_ptr<DX8Renderer> r;
    RenderContext* m_context = nullptr;
    std::vector<std::uint8_t> m_pixels;
};

// The scan runs 2 pixels past every side. It checks that the box covers the half-open range,
// columns 10 to 29 and rows 20 to 39, and not one pixel more.
TEST_F(PixelTest, FilledBoxCoversExactlyItsPixels) {
    r->DrawAABB2d(Vector2(10, 20), Vector2(30, 40), kRed, true);
    Read();
    for (int y = 18; y < 42; ++y)
        for (int x = 8; x < 32; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
            ASSERT_EQ(At(x, y), inside ? 0xFF0000u : 0u) << x << "," << y;
        }
}

// The box is 64 pixels wide, so 63 is its last pixel on each axis. The corner checks allow a
// little blending toward the neighbouring colours.
TEST_F(PixelTest, FourColourBoxPutsEachColourAtItsCorner) {
    r->DrawAABB2d(Vector2(0, 0), Vector2(64, 64), kRed, kGreen, kBlue, kWhite, true);   // TL, BR, BL, TR
    Read();
    EXPECT_GT(At(0, 0) >> 16, 0xF0u);                // red at the top left
    EXPECT_GT((At(63, 63) >> 8) & 0xFF, 0xF0u);       // green at the bottom right
    EXPECT_GT(At(0, 63) & 0xFF, 0xF0u);               // blue at the bottom left
    // The mask keeps the top three bits of each channel, so white passes with every channel at
    // 0xE0 or more.
    EXPECT_EQ(At(63, 0) & 0xE0E0E0u, 0xE0E0E0u);      // white at the top right
}

TEST_F(PixelTest, OutlineLightsItsCornersAndLeavesTheInsideEmpty) {
    // Lines at whole canvas coordinates run along pixel edges after the
    // half-pixel shift, so each corner lights one pixel of the 2 x 2 block
    // around it.
    r->DrawAABB2d(Vector2(10, 10), Vector2(20, 15), kGreen, false);
    Read();
    // Looks at the 2 x 2 block whose bottom-right pixel is (cx, cy), that is, columns cx-1 and cx
    // and rows cy-1 and cy.
    auto anyLit = [&](int cx, int cy) {
        for (int y = cy - 1; y <= cy; ++y)
            for (int x = cx - 1; x <= cx; ++x)
                if (At(x, y) == 0x00FF00u) return true;
        return false;
    };
    for (const auto& [x, y] : {std::pair{10, 10}, {20, 10}, {20, 15}, {10, 15}}) EXPECT_TRUE(anyLit(x, y)) << x << "," << y;
    // A closed 10 x 5 outline lights about 2 x 10 + 2 x 5 = 30 pixels. The 28 to 32 range allows
    // for how each corner is covered.
    int lit = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 25; ++x) {
            if (At(x, y) == 0) continue;
            ++lit;
            // Anything lit must lie in the one-pixel band around the outline's edges, columns 9 to
            // 20 and rows 9 to 15.
            EXPECT_FALSE(x > 10 && x < 19 && y > 10 && y < 14) << "inside at " << x << "," << y;
            EXPECT_TRUE(x >= 9 && x <= 20 && y >= 9 && y <= 15) << "outside at " << x << "," << y;
        }
    EXPECT_GE(lit, 28);   // the four sides, closed
    EXPECT_LE(lit, 32);
}

// Per the cases: a negative count picks a count from the radius (12 at 10, 28 at 100, 48 at 200).
// The cap brings radius 200 down to 32 but leaves 12 alone. A count given explicitly, 7, wins even
// when capped.
TEST(SegmentCount, DefaultCountsAndTheGradientCap) {
    const struct {
        float radius;
        int segments;
        bool capped;
        int expected;
    } cases[] = {{10, -1, false, 12}, {100, -1, false, 28}, {200, -1, false, 48},
                 {200, -1, true, 32}, {10, -1, true, 12},   {200, 7, true, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(DX8Renderer::SegmentCount(c.radius, c.segments, c.capped), c.expected) << c.radius;
}

TEST_F(PixelTest, GradientCircleOfRadius200HasThirtyTwoSides) {
    const Vector2 centre(m_w / 2.0f, m_h / 2.0f);
    // The circle needs 200 + 4 rows below and above the centre, so a display under 408 pixels tall
    // stops the test.
    const float radius = std::min(200.0f, m_h / 2.0f - 4);
    ASSERT_EQ(radius, 200.0f) << "display too small";
    r->DrawGradientCircle2d(centre, radius, kWhite, kWhite);
    Read();
    // Halfway between two rim points a 32-gon's edge lies at r cos(pi/32) = 199.04;
    // a 48-gon's would lie at 199.57.
    const float a = 3.14159265f / 32.0f;
    // Samples along the angle pi/32. If a rim point lies at angle 0, that angle is halfway between
    // it and the next rim point of a 32-gon. 197.5 lies inside the edge at 199.04, while 199.9 and
    // 200.5 lie beyond it.
    auto pixel = [&](float dist) {
        return At(static_cast<int>(std::floor(centre.x + dist * std::cos(a))),
                  static_cast<int>(std::floor(centre.y + dist * std::sin(a))));
    };
    EXPECT_EQ(pixel(197.5f), 0xFFFFFFu);
    EXPECT_EQ(pixel(200.5f), 0u);
    EXPECT_EQ(pixel(199.9f), 0u);
}

TEST_F(PixelTest, ArcOfAWholeNumberOfStepsIsDrawnToItsEnd) {
    auto texture = SolidTexture(kWhite);
    const Vector2 centre(100, 100);
    // 12 segments of 30 degrees; a 90-degree sweep is exactly three steps.
    r->DrawTexturedArc2d(texture.get(), centre, 50, 0, 90, kWhite, 12);
    Read();
    auto at = [&](float degrees, float dist) {
        const float a = degrees * 0.017453292f;
        return At(static_cast<int>(centre.x + dist * std::cos(a)), static_cast<int>(centre.y + dist * std::sin(a)));
    };
    // 15 degrees is inside the first step and 75 degrees inside the third. 105 is past the end and
    // -15 is before the start.
    EXPECT_EQ(at(15, 30), 0xFFFFFFu);
    EXPECT_EQ(at(75, 30), 0xFFFFFFu);   // the last step
    EXPECT_EQ(at(105, 30), 0u);
    EXPECT_EQ(at(-15, 30), 0u);
    // A negative sweep runs the other way.
    r->Clear(Rgba(0, 0, 0, 255));
    r->DrawTexturedArc2d(texture.get(), centre, 50, 0, -90, kWhite, 12);
    Read();
    // On the y-down canvas a negative angle lies above the centre, so -45 degrees is lit and +45
    // is not.
    EXPECT_EQ(at(-45, 30), 0xFFFFFFu);
    EXPECT_EQ(at(45, 30), 0u);
}

TEST_F(PixelTest, TexturedRectangleModulatesAndAddsInAddMode) {
    auto texture = SolidTexture(Rgba(200, 100, 0, 255));
    // Blue 100 is laid down first, so the added texture must leave it in place.
    r->DrawAABB2d(Vector2(0, 0), Vector2(40, 40), Rgba(0, 0, 100, 255), true);
    BlendFactor s, d;
    // Fills s and d with the factors named "Add".
    GetBlendFactorsByName("Add", s, d);
    r->SetBlendFactors(s, d);
    r->DrawTexturedRectFull2d(texture.get(), Vector2(0, 0), Vector2(40, 40), 0, Vector2(1, 1), Rgba(255, 255, 255, 128));
    // Normal blending is put back straight after the draw.
    GetBlendFactorsByName("Normal", s, d);
    r->SetBlendFactors(s, d);
    Read();
    const std::uint32_t p = At(20, 20);
    EXPECT_NEAR(int(p >> 16), 100, 2);          // 200 x 128/255 added to 0
    EXPECT_NEAR(int((p >> 8) & 0xFF), 50, 2);   // 100 x 128/255
    EXPECT_NEAR(int(p & 0xFF), 100, 2);         // background kept
}

TEST_F(PixelTest, TexturedTriangleGetsItsAddColour) {
    auto texture = SolidTexture(Rgba(100, 100, 100, 255));
    // The first triangle carries an add colour of blue 120, the second at x = 100 none. Grey 100
    // times white plus 120 gives blue 220, while red stays 100.
    r->DrawTexturedTriangle2d(texture.get(), Vector2(0, 0), Vector2(0, 0), Vector2(60, 0), Vector2(1, 0),
                              Vector2(0, 60), Vector2(0, 1), kWhite, Rgba(0, 0, 120, 0));
    r->DrawTexturedTriangle2d(texture.get(), Vector2(100, 0), Vector2(0, 0), Vector2(160, 0), Vector2(1, 0),
                              Vector2(100, 60), Vector2(0, 1), kWhite, Rgba(0, 0, 0, 0));
    Read();
    // (10, 10) and (110, 10) lie inside their triangles, since each has legs of 60 from its
    // corner.
    const std::uint32_t flashed = At(10, 10), plain = At(110, 10);
    EXPECT_NEAR(int(flashed & 0xFF), 220, 2);
    EXPECT_NEAR(int(flashed >> 16), 100, 2);
    EXPECT_NEAR(int(plain & 0xFF), 100, 2);   // the add colour does not outlive its draw
}

TEST_F(PixelTest, RotationAboutAPointTurnsWhatFollows) {
    r->PushViewMatrix();
    // The angle is a quarter turn in radians.
    r->RotateViewAboutPoint(1.5707964f, Vector2(100, 100));
    // (120, 100) turns to (100, 120) on the y-down canvas.
    r->DrawAABB2d(Vector2(118, 98), Vector2(122, 102), kRed, true);
    r->PopViewMatrix();
    Read();
    EXPECT_EQ(At(100, 120), 0xFF0000u);
    // After the turn nothing is left at the box's own place. (80, 100) would be lit only by a half
    // turn.
    EXPECT_EQ(At(120, 100), 0u);
    EXPECT_EQ(At(80, 100), 0u);
}

TEST_F(PixelTest, PushTranslatePopRestoresTheViewExactly) {
    D3DMATRIX before, after;
    // The view matrix is compared byte for byte, so even rounding left behind by the pop would
    // fail.
    r->GetD3DDevice()->GetTransform(D3DTS_VIEW, &before);
    r->PushViewMatrix();
    r->TranslateView(Vector3(13.25f, -7.5f, 0));
    r->ScaleViewAbout2d(Vector2(2, 3), Vector2(5, 5));
    r->PopViewMatrix();
    r->GetD3DDevice()->GetTransform(D3DTS_VIEW, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    r->PopViewMatrix();   // unbalanced: the view stays
    r->GetD3DDevice()->GetTransform(D3DTS_VIEW, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(PixelTest, AnOddLineCountIsRefusedAndDrawsNothing) {
    const Vector2 points[3] = {Vector2(0, 5), Vector2(50, 5), Vector2(0, 10)};
    // Three points cannot be split into pairs. Both calls throw, and the read after them shows
    // nothing drawn.
    EXPECT_THROW(r->DrawLines(points, 3, 1, kWhite), TeskException);
    EXPECT_THROW(r->DrawGradientLines(points, 3, 2, kWhite, kRed), TeskException);
    Read();
    EXPECT_EQ(At(25, 5), 0u);
    // Two points make one line along y = 5 from x 0 to 50, which lights (25, 5).
    r->DrawLines(points, 2, 1, kWhite);
    Read();
    EXPECT_EQ(At(25, 5), 0xFFFFFFu);
}

TEST_F(PixelTest, HardwareTextureLargerThanThePictureScalesTheCoordinates) {
    // 3 x 2 picture in a 4 x 2 texture (on a device that wants powers of
    // two): the right column is its last column again.
    SetPowerOfTwoTexturesForTesting(1);
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                      255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    DX8RawTexture texture(*r, 3, 2, rgba);
    r->DrawTexturedRectFull2d(&texture, Vector2(0, 0), Vector2(30, 20), 0, Vector2(1, 1), kWhite);
    Read();
    // Put back right after the read, so later tests get the device's own rule.
    SetPowerOfTwoTexturesForTesting(-1);
    // Three columns rounded up to a power of two give 4.
    EXPECT_EQ(texture.GetHardwareWidth(), 4u);
    // With u scaled to 3/4 of the texture, each picture column spans 10 of the 30 pixels. Pixel 2
    // falls in the first column and pixel 28 in the third.
    EXPECT_GT(At(2, 10) >> 16, 0xC0u);           // first column red
    EXPECT_GT(At(28, 10) & 0xFF, 0xC0u);         // last picture column blue at the right edge
}

// The two rectangles share the texture: one unique texture, bound once, and 2 x 2 = 4 triangles.
// The lines are 12 for the circle plus 4 for the box, 16 in all. The texture holds 64 x 64 x 4 =
// 16384 bytes, the same in both byte counts.
TEST_F(PixelTest, StatisticsCountBindsOnceAndEveryPrimitive) {
    ShowRenderStats.value = true;
    auto texture = SolidTexture(kWhite, 64, 64);
    r->BeginFrameStats();
    r->DrawTexturedRectFull2d(texture.get(), Vector2(0, 0), Vector2(8, 8), 0, Vector2(1, 1), kWhite);
    r->DrawTexturedRectFull2d(texture.get(), Vector2(8, 0), Vector2(16, 8), 0, Vector2(1, 1), kWhite);
    r->DrawCircle2d(Vector2(50, 50), 10, kRed);   // 12 lines
    r->DrawAABB2d(Vector2(0, 0), Vector2(4, 4), kRed, false);   // 4 lines
    const std::string stats = r->FormatRenderStats();
    ShowRenderStats.value = false;
    EXPECT_EQ(stats,
              "Render stats: 1 unique textures rendered on 4 triangles and 16 misc prims\n"
              "Texture stats: 16384 bytes in unique textures, 16384 bytes in texture changes\n");
}

// The depth buffer is switched on before the base SetUp makes the context, and switched off after
// its TearDown, so only these tests get one.
class DepthClipTest : public PixelTest {
protected:
    void SetUp() override {
        RenderCreateDepthBuffer.value = true;
        PixelTest::SetUp();
    }
    void TearDown() override {
        PixelTest::TearDown();
        RenderCreateDepthBuffer.value = false;
    }
};

TEST_F(DepthClipTest, ClipRectangleMasksDrawingAndIsCutAtTheWindow) {
    // The second vector is the size. Columns -10 to 29 are cut at the window to 0 to 29, and rows
    // run 20 to 49, as the reads below check.
    r->SetClipRectForWindow(IntVector2(-10, 20), IntVector2(40, 30));
    r->DrawAABB2d(Vector2(0, 0), Vector2(100, 100), kBlue, true);
    Read();
    EXPECT_EQ(At(0, 20), 0x0000FFu);
    EXPECT_EQ(At(29, 49), 0x0000FFu);
    EXPECT_EQ(At(30, 30), 0u);
    EXPECT_EQ(At(10, 19), 0u);
    EXPECT_EQ(At(10, 50), 0u);
    // Back to the whole window: everything drawn again.
    r->ResetClipRect();
    r->DrawAABB2d(Vector2(0, 0), Vector2(100, 100), kBlue, true);
    Read();
    EXPECT_EQ(At(60, 60), 0x0000FFu);
}

// Writes the window's pixels as an 8-bit RGBA PNG.
bool WritePng(const std::filesystem::path& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// libpng's simplified reader converts whatever the file holds into 8-bit RGBA. A row stride of 0
// means rows packed one after another, which matches the layout At() reads.
bool ReadPng(const std::filesystem::path& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

TEST_F(PixelTest, ScreenshotIsSavedAsPngWithTheDrawnPixels) {
    auto texture = SolidTexture(Rgba(0, 128, 255, 255));
    r->DrawAABB2d(Vector2(5, 5), Vector2(45, 25), kRed, true);
    r->DrawCircle2d(Vector2(100, 60), 30, kGreen);
    r->DrawTexturedRectCentered2d(texture.get(), Vector2(200, 60), Vector2(40, 40), 45, Vector2(1, 1), kWhite);
    const Vector2 line[2] = {Vector2(0, 100), Vector2(300, 100)};
    r->DrawLines(line, 2, 1, kWhite);
    Read();
    // The file goes to the directory in ZEMTI_BINARY_DIR when it is set, else to the system
    // temporary directory.
    const char* dir = std::getenv("ZEMTI_BINARY_DIR");
    const std::filesystem::path path =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / "renderer_screenshot.png";
    ASSERT_TRUE(WritePng(path, m_w, m_h, m_pixels));
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadPng(path, w, h, back));
    ASSERT_EQ(w, m_w);
    ASSERT_EQ(h, m_h);
    auto png = [&](int x, int y) { return gltest::RgbAt(back, w, x, y); };
    EXPECT_EQ(png(20, 15), 0xFF0000u);
    // The rim at angle 0 lies at x = 130. Any of the four pixels around it may be the one the line
    // lights.
    EXPECT_TRUE(png(129, 60) == 0x00FF00u || png(130, 60) == 0x00FF00u || png(129, 59) == 0x00FF00u ||
                png(130, 59) == 0x00FF00u);   // the circle's rim at angle 0
    EXPECT_EQ(png(200, 60), 0x0080FFu);   // the turned square's centre
    // The 40 x 40 square turned by 45 degrees reaches 20 x sqrt 2, about 28 units, from its centre
    // along the axes. So y = 35, 25 above the centre, is covered only when turned.
    EXPECT_EQ(png(200, 35), 0x0080FFu);   // a corner of the square turned by 45 degrees
    EXPECT_EQ(png(150, 100), 0xFFFFFFu);
    EXPECT_EQ(png(300, 300), 0u);
}

// Monitors of one desktop mode each, side by side from (0, 0), standing in
// for the real ones while the object lives: the renderer makes its adapters
// from them.
class FakeMonitors {
public:
    // Defaults: a 1920 x 1080 desktop of 32 bits at 60 Hz, shared by every monitor shown.
    explicit FakeMonitors(std::uint32_t width = 1920, std::uint32_t height = 1080, std::uint32_t bitsPerPixel = 32) {
        m_mode.dmPelsWidth = width;
        m_mode.dmPelsHeight = height;
        m_mode.dmBitsPerPel = bitsPerPixel;
        m_mode.dmDisplayFrequency = 60;
    }
    // Clearing the fakes lets later tests see the real monitors again.
    ~FakeMonitors() { SetFakeMonitorsForTesting(nullptr, 0); }
    FakeMonitors(const FakeMonitors&) = delete;
    FakeMonitors& operator=(const FakeMonitors&) = delete;

    // Puts up the first `count` (one or two) monitors.
    void Show(int count) {
        static const char* const names[] = {"DISPLAY1", "DISPLAY2"};
        const int w = static_cast<int>(m_mode.dmPelsWidth), h = static_cast<int>(m_mode.dmPelsHeight);
        // Monitor i covers x from i * w to (i + 1) * w. With the defaults the second one spans
        // 1920 to 3840.
        for (int i = 0; i < count; ++i) m_monitors[i] = {names[i], RECT{i * w, 0, (i + 1) * w, h}, 0, 0, &m_mode, 1, 0};
        SetFakeMonitorsForTesting(m_monitors, count);
    }

private:
    DEVMODEA m_mode;
    FakeMonitor m_monitors[2];
};

TEST(AdapterChoice, AWindowOnNoKnownAdapterIsDrawnByTheFirstDevice) {
    FakeMonitors monitors;
    monitors.Show(1);
    {
        DX8Renderer r;
        r.CreateInterface();
        ASSERT_EQ(r.GetDevices().size(), 1u);
        // A monitor plugged in after start-up has no adapter device.
        monitors.Show(2);
        // x = 2000 lies on the second monitor.
        HWND window = gltest::CreatePlainWindow("AdapterChoice", 2000, 100, 640, 480);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(r.GetAdapterIndexForWindow(window), -1);
        RenderContext* context = r.AddRenderContext(window, false);
        ASSERT_NE(context, nullptr);
        // With no adapter for the window, its context goes to the first device.
        EXPECT_EQ(static_cast<DX8RenderContext*>(context)->GetDevice(), r.GetDevices()[0]);
        EXPECT_FALSE(r.MoveRenderContextToWindowAdapter(context));
        r.Shutdown();
        DestroyWindow(window);
    }
}

// Both windows start at (0, 0) on the same monitor, so they share a device; the second gets
// surfaces of its own.
TEST_F(PixelTest, ASecondWindowGetsItsOwnSwapChainAndTakesOverWhenTheFirstGoes) {
    HWND second = gltest::CreatePlainWindow("PixelTest", 0, 0, 64, 48);
    ASSERT_NE(second, nullptr);
    auto* first = static_cast<DX8RenderContext*>(m_context);
    auto* other = static_cast<DX8RenderContext*>(r->AddRenderContext(second, false));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetDevice(), first->GetDevice());   // same adapter: no second device
    EXPECT_TRUE(first->IsDefault());
    EXPECT_FALSE(other->IsDefault());
    EXPECT_TRUE(other->HasSurfaces());

    // Each window is drawn separately.
    r->SetCurrentRenderContext(other);
    r->UpdateViewport();
    r->Clear(Rgba(0, 255, 0, 255));
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, 1, 1, px));
    // Byte 1 is green in the first pixel read.
    EXPECT_EQ(px[1], 255);
    r->SetCurrentRenderContext(nullptr);
    // Passing nullptr goes back to the default context. Its window was not cleared green.
    Read();
    EXPECT_EQ(At(0, 0), 0u);   // the first window was not cleared green

    r->RemoveRenderContext(m_context);
    m_context = nullptr;
    // Removing the default context hands the default role and the device's current context to the
    // one that is left.
    EXPECT_TRUE(other->IsDefault());
    EXPECT_TRUE(other->HasSurfaces());
    EXPECT_EQ(other->GetDevice()->GetCurrentRenderContext(), other);
    r->RemoveRenderContext(other);
    DestroyWindow(second);
}

TEST_F(PixelTest, DeviceStartsWithTheDefaultStatesAndAResetSetsThemAgain) {
    IDirect3DDevice8* d = r->GetD3DDevice();
    // Every value starts at 12345, so a state that never reaches value still fails the check.
    auto expectDefaults = [&](const char* when) {
        const struct {
            D3DRENDERSTATETYPE state;
            std::uint32_t value;
        } states[] = {
            {D3DRS_LIGHTING, 0},         {D3DRS_ZENABLE, 0},
            {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_CULLMODE, D3DCULL_NONE},
            {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        };
        for (const auto& s : states) {
            std::uint32_t value = 12345;
            d->GetRenderState(s.state, &value);
            EXPECT_EQ(value, s.value) << "render state " << s.state << " " << when;
        }
        const struct {
            std::uint32_t stage;
            D3DTEXTURESTAGESTATETYPE type;
            std::uint32_t value;
        } stages[] = {
            {0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR}, {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
            {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        };
        for (const auto& s : stages) {
            std::uint32_t value = 12345;
            d->GetTextureStageState(s.stage, s.type, &value);
            EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.type << " " << when;
        }
    };
    expectDefaults("after creation");
    // Whatever was changed since, a reset brings the table back.
    BlendFactor source, destination;
    // Fills source and destination with the factors named "Multiply".
    GetBlendFactorsByName("Multiply", source, destination);
    r->SetBlendFactors(source, destination);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetRenderState(D3DRS_LIGHTING, 1);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // The changes above all differ from the table, so the second check shows the reset set each
    // state again.
    r->GetCurrentDevice()->ResetDevice();
    expectDefaults("after a reset");
    EXPECT_TRUE(m_context->HasSurfaces());   // the context got its surfaces back
}

TEST_F(DepthClipTest, ADepthBufferSwitchesDepthTestingOn) {
    std::uint32_t z = 0;
    r->GetD3DDevice()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, 1u);
    EXPECT_TRUE(static_cast<DX8RenderContext*>(m_context)->GetPresentParameters().EnableAutoDepthStencil);
}

TEST_F(PixelTest, ViewOperationsActOnVerticesBeforeTheViewAlreadySet) {
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    // Each case starts from an identity view, so the cases do not add up.
    auto fromIdentity = [&] { r->GetD3DDevice()->SetTransform(D3DTS_VIEW, &identity); };
    const struct {
        const char* name;
        std::function<void()> apply;
        Vector3 point;
        Vector2 expected;
    } cases[] = {
        {"rotate a quarter turn about (10, 10)", [&] { r->RotateViewAboutPoint(1.5707964f, Vector2(10, 10)); },
         Vector3(20, 10, 0), Vector2(10, 20)},
        {"translate", [&] { r->TranslateView(Vector3(5, -3, 0)); }, Vector3(1, 1, 0), Vector2(6, -2)},
        {"scale about (5, 5)", [&] { r->ScaleViewAbout2d(Vector2(2, 3), Vector2(5, 5)); }, Vector3(6, 6, 0),
         Vector2(7, 8)},
        // Translated first, then turned: the later call acts first.
        {"translate then rotate",
         [&] {
             // The later call acts first. (1, 0) turns a quarter to (0, 1), then moves 10 along x
             // to (10, 1).
             r->TranslateView(Vector3(10, 0, 0));
             r->RotateView(1.5707964f, Vector3(0, 0, 1));
         },
         Vector3(1, 0, 0), Vector2(10, 1)},
        {"rotate about an axis of any length", [&] { r->RotateView(1.5707964f, Vector3(0, 0, 5)); },
         Vector3(1, 0, 0), Vector2(0, 1)},
        {"perspective", [&] { r->MultiplyViewByPerspective(-1, 1, -1, 1, 1, 100); }, Vector3(0.5f, 0.5f, -2),
         Vector2(0.25f, 0.25f)},
    };
    for (const auto& c : cases) {
        fromIdentity();
        c.apply();
        const Vector2 p = r->ProjectToScreen(c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
    }
}

TEST_F(PixelTest, ADisplayModeChangeWithoutAMainContextDoesNothing) {
    auto* context = static_cast<DX8RenderContext*>(m_context);
    const D3DPRESENT_PARAMETERS before = context->GetPresentParameters();
    ASSERT_EQ(r->GetMainContext(), nullptr);   // no render window in this program
    // The asked-for mode differs in size and windowing, so every field compared below would show a
    // change if one were made.
    r->ChangeDisplayMode(320, 200, true);
    EXPECT_EQ(context->GetPresentParameters().BackBufferWidth, before.BackBufferWidth);
    EXPECT_EQ(context->GetPresentParameters().BackBufferHeight, before.BackBufferHeight);
    EXPECT_EQ(context->GetPresentParameters().Windowed, before.Windowed);
    EXPECT_TRUE(context->HasSurfaces());
}

TEST(DeviceChoice, AnEightBitDesktopIsRefusedBeforeAnyDeviceExists) {
    // A single 1024 x 768 monitor at 8 bits per pixel.
    FakeMonitors monitors(1024, 768, 8);
    monitors.Show(1);
    HWND window = gltest::CreatePlainWindow("EightBit", 0, 0, 640, 480);
    {
        DX8Renderer r;
        r.CreateInterface();
        ASSERT_EQ(r.GetDevices().size(), 1u);
        try {
            r.AddRenderContext(window, false);
            ADD_FAILURE() << "an 8-bit desktop must be refused";
        } catch (const TeskException& e) {
            EXPECT_NE(std::string(e.what()).find("This game does not support 8 bit color quality. Please change your "
                                                 "display settings to 16 bit or above."),
                      std::string::npos)
                << e.what();
        }
        // The refusal comes before the device is made, and the adapter has no context left behind.
        EXPECT_EQ(r.GetDevices()[0]->GetD3DDevice(), nullptr);
        EXPECT_TRUE(r.GetDevices()[0]->GetContexts().empty());
        r.Shutdown();
    }
    DestroyWindow(window);
}

TEST_F(PixelTest, ALostDeviceSkipsFramesUntilItCanBeResetAndThenGetsItsStatesBack) {
    IDirect3DDevice8* d = r->GetD3DDevice();
    r->EndRenderFrame();   // the frame the fixture began
    auto frame = [&] {
        r->BeginRenderFrame();
        r->Clear(Rgba(0, 0, 0, 255));
        r->EndRenderFrame();
    };
    // Counts taken before the loss, to compare against below.
    const std::uint64_t scenes = d->GetSceneCount(), presents = d->GetPresentCount();

    d->SetLossForTesting(IDirect3DDevice8::LossForTesting::Lost);
    // The scene was already begun before the loss took effect, so the scene count rises by 1 while
    // the present count does not.
    frame();   // begun while still ready; its present fails
    EXPECT_FALSE(r->IsDeviceReady());
    EXPECT_EQ(d->GetSceneCount(), scenes + 1);
    EXPECT_EQ(d->GetPresentCount(), presents);
    for (int i = 0; i < 2; ++i) frame();   // lost: no scene begun, nothing presented
    EXPECT_FALSE(r->IsDeviceReady());
    EXPECT_EQ(d->GetSceneCount(), scenes + 1);
    EXPECT_EQ(d->GetPresentCount(), presents);

    // The device is lost while the cull mode is changed. The reset must bring the mode back to
    // none.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);   // lost with the device's states
    d->SetLossForTesting(IDirect3DDevice8::LossForTesting::Resettable);
    frame();   // skipped, then the end-of-frame check resets the device
    EXPECT_TRUE(r->IsDeviceReady());
    EXPECT_EQ(d->GetSceneCount(), scenes + 1);
    std::uint32_t cull = 0;
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<std::uint32_t>(D3DCULL_NONE));
    EXPECT_TRUE(m_context->HasSurfaces());

    frame();
    // The first frame after the reset begins a scene and presents it.
    EXPECT_EQ(d->GetSceneCount(), scenes + 2);
    EXPECT_EQ(d->GetPresentCount(), presents + 1);
    r->BeginRenderFrame();   // as the fixture leaves it
}

TEST(AdapterChoice, AWindowMovedToAnotherMonitorTakesItsContextToThatAdapter) {
    FakeMonitors monitors;
    monitors.Show(2);
    // The window starts at x = 100, on the first monitor.
    HWND window = gltest::CreatePlainWindow("AdapterMove", 100, 100, 640, 480);
    ASSERT_NE(window, nullptr);
    {
        DX8Renderer r;
        r.CreateInterface();
        ASSERT_EQ(r.GetDevices().size(), 2u);
        DX8Device* first = r.GetDevices()[0];
        DX8Device* second = r.GetDevices()[1];
        auto* context = static_cast<DX8RenderContext*>(r.AddRenderContext(window, false));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetDevice(), first);
        EXPECT_EQ(second->GetD3DDevice(), nullptr);   // no window there yet: no device
        EXPECT_FALSE(r.MoveRenderContextToWindowAdapter(context));   // still on its monitor

        // x = 2100 moves the window onto the second monitor, which starts at 1920.
        SetWindowPos(window, nullptr, 2100, 100, 640, 480, 0);
        EXPECT_EQ(r.GetAdapterIndexForWindow(window), 1);
        EXPECT_TRUE(r.MoveRenderContextToWindowAdapter(context));
        EXPECT_EQ(context->GetDevice(), second);
        EXPECT_NE(second->GetD3DDevice(), nullptr);   // made for its first context
        EXPECT_TRUE(first->GetContexts().empty());
        EXPECT_EQ(second->GetCurrentRenderContext(), context);
        EXPECT_TRUE(context->IsDefault());
        EXPECT_TRUE(context->HasSurfaces());
        EXPECT_FALSE(r.MoveRenderContextToWindowAdapter(context));
        r.Shutdown();
    }
    DestroyWindow(window);
}

TEST_F(PixelTest, PointsAreSquaresOfTheirSizeAroundTheirPosition) {
    r->DrawPoint(Vector2(20, 20), 4, kRed);
    const Vector2 more[2] = {Vector2(60, 20), Vector2(80, 40)};
    r->DrawPoints(more, 2, 1, kGreen);
    Read();
    auto litSquare = [&](int cx, int cy, std::uint32_t colour) {
        // Finds the bounding box of every pixel of the given colour within 6 pixels of (cx, cy).
        // It returns its width and height.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x)
                if (At(x, y) == colour) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        return IntVector2(maxX - minX + 1, maxY - minY + 1);
    };
    // A size of 4 gives a 4 x 4 square; the two points of size 1 give single pixels.
    EXPECT_EQ(litSquare(20, 20, 0xFF0000u), IntVector2(4, 4));
    EXPECT_EQ(litSquare(60, 20, 0x00FF00u), IntVector2(1, 1));
    EXPECT_EQ(litSquare(80, 40, 0x00FF00u), IntVector2(1, 1));
    // (40, 30) lies between the points, where nothing should be drawn.
    EXPECT_EQ(At(40, 30), 0u);
}

TEST_F(PixelTest, GradientLinesRepeatUpwardsAndRunFromTheStartColourToTheEnd) {
    const Vector2 line[2] = {Vector2(10.5f, 100.5f), Vector2(210.5f, 100.5f)};
    r->DrawGradientLines(line, 2, 3, kBlue, kRed);   // end colour, then start colour
    const Vector2 thin[2] = {Vector2(10.5f, 150.5f), Vector2(210.5f, 150.5f)};
    r->DrawGradientLines(thin, 2, 0, kBlue, kRed);   // below 1 counts as 1
    Read();
    auto litRows = [&](int x, int fromY, int toY) {
        std::vector<int> rows;
        for (int y = fromY; y <= toY; ++y)
            if (At(x, y) != 0) rows.push_back(y);
        return rows;
    };
    // The width-3 line at y = 100.5 lights row 100 and the two rows above it, not rows on both
    // sides.
    EXPECT_EQ(litRows(110, 90, 110), (std::vector<int>{98, 99, 100}));
    EXPECT_EQ(litRows(110, 140, 160), (std::vector<int>{150}));
    // Red, the last colour passed, shows at the start x = 10. Blue shows at the end x = 210.
    const std::uint32_t start = At(12, 100), end = At(208, 100);
    EXPECT_GT(start >> 16, 0xE0u);
    EXPECT_LT(start & 0xFF, 0x20u);
    EXPECT_GT(end & 0xFF, 0xE0u);
    EXPECT_LT(end >> 16, 0x20u);
}

// A texture with no device texture that always reports 256 bytes. It lets the bind counting be
// checked without any drawing.
class PlainTexture : public Texture {
public:
    PlainTexture() : Texture(Unregistered{}, TextureParams{}) { SetSize(8, 8, 256); }
    std::uint32_t GetMemoryUsage() const override { return 256; }
    bool IsLoaded() const override { return true; }
    bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
    void ReleaseHardwareTexture() override {}
};

// Binding the same texture again on the same device costs nothing: 256 bytes after three binds.
// After switching to the other adapter the same texture is counted again, giving 512.
TEST(AdapterChoice, ChangingTheCurrentAdapterForgetsTheBoundTexture) {
    FakeMonitors monitors;
    monitors.Show(2);
    ShowRenderStats.value = true;
    {
        DX8Renderer r;
        r.CreateInterface();
        ASSERT_EQ(r.GetDevices().size(), 2u);
        PlainTexture texture;
        r.BeginFrameStats();
        r.SetCurrentTexture(&texture);
        r.SetCurrentTexture(&texture);   // already bound: not counted again
        r.SetCurrentDevice(r.GetDevices()[0]);   // the same adapter: still bound
        r.SetCurrentTexture(&texture);
        EXPECT_NE(r.FormatRenderStats().find("256 bytes in texture changes"), std::string::npos) << r.FormatRenderStats();
        r.SetCurrentDevice(r.GetDevices()[1]);
        EXPECT_EQ(r.GetCurrentDeviceIndex(), 1u);
        r.SetCurrentTexture(&texture);   // bound again on the other adapter
        EXPECT_NE(r.FormatRenderStats().find("512 bytes in texture changes"), std::string::npos) << r.FormatRenderStats();
        r.Shutdown();
    }
    ShowRenderStats.value = false;
}

TEST_F(PixelTest, BlendFactorsReachTheDeviceAndAnUnknownOneIsFatal) {
    IDirect3DDevice8* d = r->GetD3DDevice();
    const struct {
        BlendFactor factor;
        std::uint32_t device;
    } cases[] = {{BLEND_ZERO, D3DBLEND_ZERO},
                 {BLEND_ONE, D3DBLEND_ONE},
                 {BLEND_SRC_COLOR, D3DBLEND_SRCCOLOR},
                 {BLEND_INV_SRC_COLOR, D3DBLEND_INVSRCCOLOR},
                 {BLEND_SRC_ALPHA, D3DBLEND_SRCALPHA},
                 {BLEND_INV_SRC_ALPHA, D3DBLEND_INVSRCALPHA},
                 {BLEND_DEST_COLOR, D3DBLEND_DESTCOLOR},
                 {BLEND_INV_DEST_COLOR, D3DBLEND_INVDESTCOLOR},
                 {BLEND_DEST_ALPHA, D3DBLEND_DESTALPHA},
                 {BLEND_INV_DEST_ALPHA, D3DBLEND_INVDESTALPHA}};
    for (const auto& c : cases) {
        // BLEND_ZERO as the destination shows that the source factor alone changes between cases.
        r->SetBlendFactors(c.factor, BLEND_ZERO);
        std::uint32_t source = 0, destination = 0;
        d->GetRenderState(D3DRS_SRCBLEND, &source);
        d->GetRenderState(D3DRS_DESTBLEND, &destination);
        EXPECT_EQ(source, c.device) << c.factor;
        EXPECT_EQ(destination, static_cast<std::uint32_t>(D3DBLEND_ZERO)) << c.factor;
    }
    try {
        // Factor 10 has no entry in the table above.
        r->SetBlendFactors(static_cast<BlendFactor>(10), BLEND_ONE);
        ADD_FAILURE() << "blend factor 10 must be refused";
    } catch (const TeskException& e) {
        EXPECT_NE(std::string(e.what()).find("`anonymous-namespace'::GetD3DBlendFactor : Invalid blend factor 10"),
                  std::string::npos)
            << e.what();
    }
}

// With no depth buffer, a 5 x 5 clip at (10, 10) masks nothing. Pixels inside it, outside it and
// at the origin all turn blue.
TEST_F(PixelTest, WithoutADepthBufferTheClipRectangleClipsNothing) {
    r->SetClipRectForWindow(IntVector2(10, 10), IntVector2(5, 5));
    r->DrawAABB2d(Vector2(0, 0), Vector2(40, 40), kBlue, true);
    Read();
    EXPECT_EQ(At(12, 12), 0x0000FFu);
    EXPECT_EQ(At(30, 30), 0x0000FFu);
    EXPECT_EQ(At(0, 0), 0x0000FFu);
}

// The game window and the renderer together, as the program starts them:
// the window's context becomes the renderer's main context and follows the
// window's mode changes.
TEST(WindowAndRenderer, TheMainContextFollowsTheWindowsModeChanges) {
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    // The flag is saved and set back at the end. RenderWidth and RenderHeight are set to 1024 x
    // 768 afterwards.
    const bool firstRun = IsTheInitialRunOfTheGame.value;
    IsTheInitialRunOfTheGame.value = false;
    RenderWidth.value = 640;
    RenderHeight.value = 480;
    RenderFullscreen.value = false;
    {
        DX8Renderer r;
        r.Startup();
        GameRenderWindowSubsystem& windows = GetGameRenderWindowSubsystem();
        windows.DoCreate();
        ASSERT_NE(GetRenderWindow(), nullptr);
        GameRenderWindow& w = *GetRenderWindow();
        w.Startup();
        auto* context = r.GetMainContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(static_cast<RenderContext*>(context), w.GetRenderContext());
        EXPECT_EQ(r.GetDefaultRenderContext(), w.GetRenderContext());
        // Without GL the renderer and window are let go before the skip. A skipped test leaves the
        // game variables as set above.
        if (!r.GetD3DDevice()->HasGl()) {
            r.Shutdown();
            windows.DeleteImplementation();
            GTEST_SKIP() << "no OpenGL 3.3 here";
        }

        w.ChangeMode(640, 480, true);
        ASSERT_TRUE(w.IsFullscreen());
        EXPECT_FALSE(context->GetPresentParameters().Windowed);
        // In fullscreen the back buffer follows the window's own size, not a fixed one.
        EXPECT_EQ(context->GetPresentParameters().BackBufferWidth, w.GetWidth());
        EXPECT_EQ(context->GetPresentParameters().BackBufferHeight, w.GetHeight());
        EXPECT_TRUE(context->HasSurfaces());

        w.ChangeMode(640, 480, false);
        EXPECT_TRUE(context->GetPresentParameters().Windowed);
        EXPECT_EQ(context->GetPresentParameters().BackBufferWidth, 640u);
        EXPECT_EQ(context->GetPresentParameters().BackBufferHeight, 480u);
        ASSERT_TRUE(context->HasSurfaces());

        // A frame as the game draws it: the canvas fills the 4:3 window's height.
        r.BeginRenderFrame();
        w.BeginFrameView(Rgba(0, 0, 0, 255));
        const AABB2d visible = w.GetVisibleRect();
        // The canvas is 512 tall and fills the 480-pixel window. The box covers the left half of
        // the visible area, full height, so (315, 475) is red and (325, 240) is not.
        r.DrawAABB2d(visible.mins, Vector2(visible.mins.x + visible.GetWidth() * 0.5f, 512), Rgba(255, 0, 0, 255),
                     true);
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(r.GetD3DDevice()->ReadRenderTarget(0, 0, 640, 480, px));
        // Reads byte 0, the red channel, of a 640-wide RGBA buffer.
        auto at = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 640 + x) * 4]; };
        EXPECT_EQ(at(5, 5), 255);
        EXPECT_EQ(at(315, 475), 255);
        EXPECT_EQ(at(325, 240), 0);
        r.EndRenderFrame();

        // In the game's order: the renderer lets go of the window before the
        // window (and its platform window) is deleted.
        w.Shutdown();
        r.Shutdown();
        windows.DeleteImplementation();
    }
    IsTheInitialRunOfTheGame.value = firstRun;
    RenderWidth.value = 1024;
    RenderHeight.value = 768;
}

// The game's window as the program makes it: its drawable holds a depth
// buffer only when the render contexts ask for one (a software driver draws
// a window without one as plain spans).
TEST(WindowAndRenderer, TheWindowHasADepthBufferOnlyWhenTheContextsAskForOne) {
    ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
    const bool firstRun = IsTheInitialRunOfTheGame.value;
    IsTheInitialRunOfTheGame.value = false;
    // Each pass makes a new renderer and window, with the depth buffer off and then on.
    for (bool depth : {false, true}) {
        RenderCreateDepthBuffer.value = depth;
        DX8Renderer r;
        r.Startup();
        GameRenderWindowSubsystem& windows = GetGameRenderWindowSubsystem();
        windows.DoCreate();
        ASSERT_NE(GetRenderWindow(), nullptr);
        GameRenderWindow& w = *GetRenderWindow();
        w.Startup();
        const bool gl = r.GetD3DDevice() && r.GetD3DDevice()->HasGl();
        int bits = -1;
        // Reads the depth size of the current GL context before shutdown lets the window go.
        if (gl) SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits);
        // In the game's order: the renderer lets go of the window before the
        // window (and its platform window) is deleted.
        w.Shutdown();
        r.Shutdown();
        windows.DeleteImplementation();
        if (!gl) GTEST_SKIP() << "no OpenGL 3.3 here";
        EXPECT_EQ(bits > 0, depth) << bits << " depth bits";
    }
    RenderCreateDepthBuffer.value = false;
    IsTheInitialRunOfTheGame.value = firstRun;
}

TEST_F(PixelTest, RoundShapesDrawTheirSegmentCounts) {
    auto texture = SolidTexture(kWhite);
    // With the statistics on, FormatRenderStats reports the triangles and misc primitives of each
    // draw since BeginFrameStats.
    ShowRenderStats.value = true;
    const struct {
        const char* name;
        std::function<void()> draw;
        const char* counts;
    } cases[] = {
        {"circle of radius 10", [&] { r->DrawCircle2d(Vector2(300, 300), 10, kRed); }, "0 triangles and 12 misc"},
        {"circle of radius 100", [&] { r->DrawCircle2d(Vector2(300, 300), 100, kRed); }, "0 triangles and 28 misc"},
        {"circle of radius 200", [&] { r->DrawCircle2d(Vector2(300, 300), 200, kRed); }, "0 triangles and 48 misc"},
        {"gradient circle of radius 200", [&] { r->DrawGradientCircle2d(Vector2(300, 300), 200, kRed, kBlue); },
         "32 triangles and 0 misc"},
        {"whole arc of radius 200", [&] { r->DrawTexturedArc2d(texture.get(), Vector2(300, 300), 200, 0, 360, kWhite); },
         "32 triangles and 0 misc"},
        {"arc of no sweep", [&] { r->DrawTexturedArc2d(texture.get(), Vector2(300, 300), 200, 0, 0, kWhite); },
         "0 triangles and 0 misc"},
        {"circle with a given count", [&] { r->DrawCircle2d(Vector2(300, 300), 200, kRed, 5); },
         "0 triangles and 5 misc"},
    };
    // BeginFrameStats restarts the counts, so each case sees only its own draw.
    for (const auto& c : cases) {
        r->BeginFrameStats();
        c.draw();
        EXPECT_NE(r->FormatRenderStats().find(c.counts), std::string::npos) << c.name << ": " << r->FormatRenderStats();
    }
    ShowRenderStats.value = false;
}

}  // namespace
}  // namespace tesk
