// The GL device layer drawn offscreen and read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/D3DX8.h"
#include "compat/d3d8/tests/GlTestSupport.h"

namespace tesk {
namespace {

struct ColourVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
struct TexturedVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;

    // The device's back buffer: the window's size, windowed, with a depth buffer.
    D3DPRESENT_PARAMETERS WindowedParameters() const {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kW;
        pp.BackBufferHeight = kH;
        pp.Windowed = true;
        pp.hDeviceWindow = m_window;
        pp.EnableAutoDepthStencil = true;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        return pp;
    }

    void SetUp() override {
        ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
        m_window = gltest::CreatePlainWindow("DeviceTest", 0, 0, kW, kH);
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = WindowedParameters();
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_device),
                  D3D_OK);
        if (!m_device->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
        UsePixelCanvas(m_device, kW, kH);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    }
    void TearDown() override {
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
        DestroyWindow(m_window);
    }

    // Pixel-exact 2D: canvas units are pixels, as the renderer sets it up,
    // blended by the source's alpha, nothing culled.
    static void UsePixelCanvas(IDirect3DDevice8* d, int width, int height) {
        D3DXMATRIX ortho;
        D3DXMatrixOrthoOffCenterRH(&ortho, 0.5f, width + 0.5f, height + 0.5f, 0.5f, 0.0f, 1000.0f);
        d->SetTransform(D3DTS_VIEW, &ortho);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }

    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(m_device->ReadRenderTarget(0, 0, kW, kH, rgba));
        return rgba;
    }
    static std::uint32_t Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
        return gltest::RgbAt(rgba, kW, x, y);
    }
    struct ExpectedPixel {
        int x, y;
        std::uint32_t rgb;
    };
    static void ExpectPixels(const std::vector<std::uint8_t>& rgba, std::initializer_list<ExpectedPixel> pixels) {
        for (const auto& p : pixels) EXPECT_EQ(Pixel(rgba, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
    }

    void Box(float x0, float y0, float x1, float y1, D3DCOLOR c) {
        ColourVertex v[4] = {{x0, y0, 0, c}, {x1, y0, 0, c}, {x1, y1, 0, c}, {x0, y1, 0, c}};
        m_device->SetTexture(0, nullptr);
        m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ColourVertex)), D3D_OK);
    }

    HWND m_window = nullptr;
    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
};

TEST_F(DeviceTest, FilledFanCoversExactlyItsPixelsWithTopLeftOrigin) {
    Box(10, 5, 20, 9, D3DCOLOR_ARGB(255, 255, 0, 0));
    // Its first and last pixels lit; none just beyond the left, right, top or bottom edge.
    ExpectPixels(Read(), {{10, 5, 0xFF0000u}, {19, 8, 0xFF0000u}, {9, 5, 0u}, {20, 5, 0u}, {10, 4, 0u}, {10, 9, 0u}});
}

TEST_F(DeviceTest, ViewportAndClearRectangleUseTopLeftOrigin) {
    D3DVIEWPORT8 vp;
    vp.X = 4;
    vp.Y = 2;
    vp.Width = 8;
    vp.Height = 6;
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 255, 0), 1.0f, 0);
    // The viewport's corner pixels cleared; none just beyond its edges.
    ExpectPixels(Read(), {{4, 2, 0x00FF00u}, {11, 7, 0x00FF00u}, {3, 2, 0u}, {4, 1, 0u}, {12, 7, 0u}, {11, 8, 0u}});
    vp.Width = kW;   // beyond the target
    EXPECT_EQ(m_device->SetViewport(&vp), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, DepthClipRectangleMasksDrawingAtZeroDepth) {
    m_device->SetRenderState(D3DRS_ZENABLE, 1);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    const D3DRECT inside{8, 8, 16, 16};
    ASSERT_EQ(m_device->Clear(1, &inside, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    Box(0, 0, kW, kH, D3DCOLOR_ARGB(255, 0, 0, 255));
    // Drawn only inside the rectangle whose depth lets the test pass.
    ExpectPixels(Read(), {{8, 8, 0x0000FFu}, {15, 15, 0x0000FFu}, {7, 8, 0u}, {16, 15, 0u}});
}

TEST_F(DeviceTest, TexturedTriangleModulatesAndAddsSpecular) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* bits = static_cast<std::uint32_t*>(locked.pBits);
    for (int i = 0; i < 4; ++i) bits[i] = D3DCOLOR_ARGB(255, 128, 200, 0);
    texture->UnlockRect(0);
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    const D3DCOLOR tint = D3DCOLOR_ARGB(255, 255, 128, 255), add = D3DCOLOR_ARGB(0, 0, 0, 100);
    TexturedVertex v[6] = {{0, 0, 0, tint, add, 0, 0}, {32, 0, 0, tint, add, 1, 0}, {32, 32, 0, tint, add, 1, 1},
                           {0, 0, 0, tint, add, 0, 0}, {32, 32, 0, tint, add, 1, 1}, {0, 32, 0, tint, add, 0, 1}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TexturedVertex)), D3D_OK);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const auto px = Read();
    const std::uint32_t p = Pixel(px, 5, 20);
    EXPECT_NEAR(int(p >> 16), 128, 2);           // 128 x 1.0 + 0
    EXPECT_NEAR(int((p >> 8) & 0xFF), 100, 2);   // 200 x 0.5 + 0
    EXPECT_NEAR(int(p & 0xFF), 100, 2);          // 0 x 1.0 + 100
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, StageOperationsCombineTheTextureAndTheDiffuseColourOfEachDraw) {
    // A texel (200, 100, 0) at alpha 128 and a diffuse colour (128, 255, 64),
    // opaque; each result is blended over black, so it shows its alpha too.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = D3DCOLOR_ARGB(128, 200, 100, 0);
    texture->UnlockRect(0);
    const D3DCOLOR diffuse = D3DCOLOR_ARGB(255, 128, 255, 64);
    const struct {
        bool textured;
        std::uint32_t colourOp, alphaOp;
        std::uint32_t expected;   // 0xRRGGBB
    } cases[] = {
        {true, D3DTOP_MODULATE, D3DTOP_MODULATE, 0x323200u},     // (100, 100, 0) at half alpha
        {true, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, 0xC86400u},  // the texel, opaque
        {true, D3DTOP_SELECTARG2, D3DTOP_MODULATE, 0x408020u},    // the diffuse colour at half alpha
        {true, D3DTOP_ADD, D3DTOP_SELECTARG1, 0x808020u},         // (255, 255, 64) at half alpha
        {false, D3DTOP_MODULATE, D3DTOP_MODULATE, 0x80FF40u},     // no texture: the diffuse colour
        {false, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 0xFFFFFFu}, // no texture reads as white
    };
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        m_device->SetTexture(0, c.textured ? texture : nullptr);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        const float x = 8.0f * static_cast<float>(i);
        const TexturedVertex v[4] = {{x, 0, 0, diffuse, 0, 0, 0}, {x + 8, 0, 0, diffuse, 0, 1, 0},
                                     {x + 8, 8, 0, diffuse, 0, 1, 1}, {x, 8, 0, diffuse, 0, 0, 1}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
    }
    // Two draws of one batch (stage 1 is not a state the batch is cut at):
    // only the second adds its specular colour.
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    const D3DCOLOR add = D3DCOLOR_ARGB(0, 0, 0, 100);
    for (int k = 0; k < 2; ++k) {
        m_device->SetTextureStageState(1, D3DTSS_COLOROP, k == 0 ? D3DTOP_DISABLE : D3DTOP_ADD);
        const float x = 8.0f * static_cast<float>(k);
        const TexturedVertex v[4] = {{x, 16, 0, diffuse, add, 0, 0}, {x + 8, 16, 0, diffuse, add, 1, 0},
                                     {x + 8, 24, 0, diffuse, add, 1, 1}, {x, 24, 0, diffuse, add, 0, 1}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
    }
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    const auto px = Read();
    auto expectNear = [&](int x, int y, std::uint32_t expected, const char* what) {
        const std::uint32_t p = Pixel(px, x, y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((expected >> shift) & 0xFF), 2) << what << " at " << x;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) expectNear(8 * static_cast<int>(i) + 4, 4, cases[i].expected, "case");
    expectNear(4, 20, 0xC86400u, "without the add");
    expectNear(12, 20, 0xC86464u, "with the add");
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, DrawsAfterStateChangesKeepTheirOrder) {
    // Many draws gathered into few batches: a later box still covers an earlier one.
    for (int i = 0; i < 100; ++i) Box(0, 0, 10, 10, D3DCOLOR_ARGB(255, 255, 0, 0));
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Box(0, 0, 10, 10, D3DCOLOR_ARGB(255, 0, 0, 255));
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Box(5, 0, 10, 10, D3DCOLOR_ARGB(255, 0, 255, 0));
    const auto px = Read();
    EXPECT_EQ(Pixel(px, 2, 2), 0xFF00FFu);   // red, then blue added
    EXPECT_EQ(Pixel(px, 7, 2), 0x00FF00u);
    EXPECT_LE(m_device->GetBatchCount(), 4u);
}

TEST_F(DeviceTest, BatchesBeyondTheStreamingBuffersCapacityDrawWhereTheyWereAsked) {
    // The vertices and indices of a frame's batches are appended to buffers
    // that get fresh storage only when full: enough batches to fill them
    // several times over, and one batch larger than they start, must each
    // still draw their own vertices. Cells of 8 x 8 pixels, painted over and
    // over, each batch on its own (the source factor alternates; opaque
    // colours overwrite either way).
    constexpr int kCols = kW / 8, kRows = kH / 8, kRounds = 40;
    auto colour = [](int round, int cell) {
        return D3DCOLOR_ARGB(255, (cell * 5) & 0xFF, (round * 6) & 0xFF, (255 - cell * 5) & 0xFF);
    };
    int drawn = 0;
    auto cellBox = [&](int cell, D3DCOLOR c) {
        const float x = static_cast<float>(cell % kCols * 8), y = static_cast<float>(cell / kCols * 8);
        m_device->SetRenderState(D3DRS_SRCBLEND, ++drawn % 2 ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
        Box(x, y, x + 8, y + 8, c);
    };
    const std::uint64_t batchesBefore = m_device->GetBatchCount();
    for (int round = 0; round + 1 < kRounds; ++round)
        for (int cell = 0; cell < kCols * kRows; ++cell) cellBox(cell, colour(round, cell));
    // One batch of 20000 triangles (720,000 bytes of vertices), all on cell 0.
    const D3DCOLOR big = D3DCOLOR_ARGB(255, 10, 200, 30);
    std::vector<ColourVertex> many;
    for (int i = 0; i < 10000; ++i) {
        const ColourVertex quad[6] = {{0, 0, 0, big}, {8, 0, 0, big}, {8, 8, 0, big},
                                      {0, 0, 0, big}, {8, 8, 0, big}, {0, 8, 0, big}};
        many.insert(many.end(), std::begin(quad), std::end(quad));
    }
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 20000, many.data(), sizeof(ColourVertex)), D3D_OK);
    for (int cell = 1; cell < kCols * kRows; ++cell) cellBox(cell, colour(kRounds - 1, cell));
    const auto px = Read();
    EXPECT_GE(m_device->GetBatchCount() - batchesBefore, static_cast<std::uint64_t>(kRounds * kCols * kRows - 1));
    EXPECT_EQ(Pixel(px, 3, 3), big & 0xFFFFFFu) << "the batch larger than the buffers";
    for (int cell = 1; cell < kCols * kRows; ++cell) {
        const int x = cell % kCols * 8, y = cell / kCols * 8;
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{4, 3}})
            ASSERT_EQ(Pixel(px, x + dx, y + dy), colour(kRounds - 1, cell) & 0xFFFFFFu)
                << "cell " << cell << " at " << x + dx << "," << y + dy;
    }
}

TEST_F(DeviceTest, DrawsThatReadNoLevelBelowTheSecondLookTheSameFromTheTwoLevelCopy) {
    // A 64 x 64 picture with its whole chain of levels, drawn whole at
    // several sizes with trilinear filtering: from 2 pixels a texel down to
    // 4 texels a pixel. Where a pixel steps over fewer than 1.75 texels the
    // draw reads the texture's copy of its first two levels, and every
    // pixel is as the whole chain draws it; beyond, the whole chain.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_GE(texture->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* texel = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
            texel[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            texel[1] = static_cast<std::uint8_t>((x ^ y) * 29);
            texel[2] = static_cast<std::uint8_t>(x * y * 7);
            texel[3] = 255;
        }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(texture->GenerateMipLevels(), D3D_OK);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (const auto stage : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
        m_device->SetTextureStageState(0, stage, D3DTEXF_LINEAR);
    auto draw = [&](float texelsPerPixel) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        const float size = 64.0f / texelsPerPixel;
        const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
        TexturedVertex v[4] = {{1.3f, 0.7f, 0, white, 0, 0, 0},
                               {1.3f + size, 0.7f, 0, white, 0, 1, 0},
                               {1.3f + size, 0.7f + size, 0, white, 0, 1, 1},
                               {1.3f, 0.7f + size, 0, white, 0, 0, 1}};
        m_device->SetTexture(0, texture);
        m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
        return Read();
    };
    const struct {
        float texelsPerPixel;
        bool fromTheCopy;
    } cases[] = {{0.5f, true}, {1.0f, true}, {1.3f, true}, {1.7f, true}, {1.8f, false}, {2.5f, false}, {4.0f, false}};
    for (const auto& c : cases) {
        SetTwoLevelCopiesForTesting(false);
        const std::vector<std::uint8_t> whole = draw(c.texelsPerPixel);
        SetTwoLevelCopiesForTesting(true);
        m_device->SetCounting(true);
        const std::vector<std::uint8_t> copied = draw(c.texelsPerPixel);
        m_device->Flush();
        EXPECT_EQ(m_device->GetCounts().twoLevelBatches, c.fromTheCopy ? 1u : 0u) << c.texelsPerPixel << " texels a pixel";
        m_device->SetCounting(false);
        EXPECT_TRUE(copied == whole) << c.texelsPerPixel << " texels a pixel: the pictures differ";
    }
    // A picture that changes after it was copied is drawn from its whole
    // chain from then on (copying it again at every change would read it
    // back each time), and shows the new picture.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memset(locked.pBits, 0x80, static_cast<std::size_t>(locked.Pitch) * 64);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(texture->GenerateMipLevels(), D3D_OK);
    m_device->SetCounting(true);
    EXPECT_EQ(Pixel(draw(1.0f), 10, 10), 0x808080u);
    EXPECT_EQ(m_device->GetCounts().twoLevelBatches, 0u);
    m_device->SetCounting(false);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, TheDisplayModeIsReadOnceAScene) {
    // The renderer asks for the mode with every projection it sets; asking
    // the display is a round trip to the window system. A change shows from
    // the next scene (or a Reset) on.
    const DEVMODEA modes[2] = {{32, 1024, 768, 60, 0}, {32, 800, 600, 75, 0}};
    FakeMonitor monitor{"Fake0", RECT{0, 0, 1024, 768}, 300, 220, modes, 2, 0};
    SetFakeMonitorsForTesting(&monitor, 1);
    struct Restore {
        ~Restore() { SetFakeMonitorsForTesting(nullptr, 0); }
    } restore;
    auto mode = [&] {
        D3DDISPLAYMODE m{};
        EXPECT_EQ(m_device->GetDisplayMode(&m), D3D_OK);
        return std::pair{m.Width, m.RefreshRate};
    };
    EXPECT_EQ(m_device->GetDisplayMode(nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(mode(), (std::pair{1024u, 60u}));
    monitor.desktopMode = 1;
    EXPECT_EQ(mode(), (std::pair{1024u, 60u})) << "within the scene the mode read at its start holds";
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(mode(), (std::pair{800u, 75u})) << "the next scene reads it again";
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    monitor.desktopMode = 0;
    D3DPRESENT_PARAMETERS pp = WindowedParameters();
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    EXPECT_EQ(mode(), (std::pair{1024u, 60u})) << "a reset reads it again";
}

TEST_F(DeviceTest, TextureFormatsReadTheirChannelsAsTheDesignLaysThemOut) {
    const struct {
        D3DFORMAT format;
        std::vector<std::uint8_t> texel;   // one texel as stored
        std::uint32_t expected;            // 0xRRGGBB over black with alpha blending
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0xFF}, 0x302010u},   // b, g, r, a
        {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0x302010u},   // the fourth byte is not alpha
        {D3DFMT_L8, {0x80}, 0x808080u},
        {D3DFMT_A8L8, {0xC8, 0x80}, 0x646464u},                     // grey 200 at half alpha
    };
    struct V {
        float x, y, z;
        D3DCOLOR diffuse;
        float u, v;
    };
    for (const auto& c : cases) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, c.texel.data(), c.texel.size());
        texture->UnlockRect(0);
        m_device->SetTexture(0, texture);
        m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
        V v[4] = {{0, 0, 0, white, 0, 0}, {8, 0, 0, white, 1, 0}, {8, 8, 0, white, 1, 1}, {0, 8, 0, white, 0, 1}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(V)), D3D_OK);
        const std::uint32_t p = Pixel(Read(), 4, 4);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 2) << "format " << c.format;
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A 32-bit picture whose texels are all grey is held by the device in one
// or two channels (one when they are all white); it draws, reads back and
// takes a new picture exactly as one held in four.
TEST_F(DeviceTest, GreyPicturesTakeLessOfTheDeviceAndLookAndReadBackTheSame) {
    using Layout = IDirect3DTexture8::GreyLayout;
    // Two texels as stored (b, g, r, a or x), drawn stretched over black
    // with alpha blending: the left and right ends show each texel.
    const struct {
        const char* what;
        D3DFORMAT format;
        std::vector<std::uint8_t> texels;
        Layout layout;
        std::uint32_t left, right;   // 0xRRGGBB
    } cases[] = {
        {"grey with alpha", D3DFMT_A8R8G8B8, {200, 200, 200, 128, 40, 40, 40, 255}, Layout::GreyAlpha, 0x646464u,
         0x282828u},
        {"opaque grey", D3DFMT_A8R8G8B8, {200, 200, 200, 255, 40, 40, 40, 255}, Layout::OpaqueGrey, 0xC8C8C8u,
         0x282828u},
        // A glyph sheet: white everywhere, only the alpha varies.
        {"white with alpha", D3DFMT_A8R8G8B8, {255, 255, 255, 128, 255, 255, 255, 0}, Layout::WhiteAlpha, 0x808080u,
         0x000000u},
        {"white and one grey texel", D3DFMT_A8R8G8B8, {255, 255, 255, 128, 254, 254, 254, 0}, Layout::GreyAlpha,
         0x808080u, 0x000000u},
        {"one coloured texel", D3DFMT_A8R8G8B8, {200, 200, 200, 255, 40, 41, 40, 255}, Layout::None, 0xC8C8C8u,
         0x282928u},
        {"grey without alpha", D3DFMT_X8R8G8B8, {200, 200, 200, 255, 40, 40, 40, 255}, Layout::Grey, 0xC8C8C8u,
         0x282828u},
        // The unused byte is read back as it was written: kept when not 255.
        {"grey, unused byte 0", D3DFMT_X8R8G8B8, {200, 200, 200, 0, 40, 40, 40, 0}, Layout::None, 0xC8C8C8u,
         0x282828u},
    };
    struct V {
        float x, y, z;
        D3DCOLOR diffuse;
        float u, v;
    };
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
    const V quad[4] = {{0, 0, 0, white, 0, 0}, {40, 0, 0, white, 1, 0}, {40, 8, 0, white, 1, 1}, {0, 8, 0, white, 0, 1}};
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    auto expectNear = [&](std::uint32_t p, std::uint32_t expected, const std::string& what) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1) << what;
    };
    auto draw = [&](IDirect3DTexture8* texture) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        m_device->SetTexture(0, texture);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
        return Read();
    };
    auto fill = [](IDirect3DTexture8* texture, const std::vector<std::uint8_t>& texels) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, texels.data(), texels.size());
        texture->UnlockRect(0);
    };
    for (const auto& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        fill(texture, c.texels);
        EXPECT_EQ(texture->GetGreyLayout(), c.layout) << c.what;
        const auto px = draw(texture);
        expectNear(Pixel(px, 1, 4), c.left, std::string(c.what) + ", left");
        expectNear(Pixel(px, 38, 4), c.right, std::string(c.what) + ", right");
        EXPECT_EQ(gltest::TextureLevel(texture), c.texels) << c.what;
        // A coloured picture in its place is held in four channels again,
        // with the format's own channel order; a grey one goes back to one.
        fill(texture, {0, 0, 255, 255, 255, 0, 0, 255});
        EXPECT_EQ(texture->GetGreyLayout(), Layout::None) << c.what;
        const auto coloured = draw(texture);
        expectNear(Pixel(coloured, 1, 4), 0xFF0000u, std::string(c.what) + ", coloured left");
        expectNear(Pixel(coloured, 38, 4), 0x0000FFu, std::string(c.what) + ", coloured right");
        fill(texture, c.texels);
        EXPECT_EQ(texture->GetGreyLayout(), c.layout) << c.what;
        expectNear(Pixel(draw(texture), 38, 4), c.right, std::string(c.what) + ", grey again");
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(DeviceTest, AddressingWrapsOrClampsBeyondTheTexture) {
    // Two texels across: red then green; drawn from u = 0 to u = 2.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    static_cast<std::uint32_t*>(locked.pBits)[0] = D3DCOLOR_ARGB(255, 255, 0, 0);
    static_cast<std::uint32_t*>(locked.pBits)[1] = D3DCOLOR_ARGB(255, 0, 255, 0);
    texture->UnlockRect(0);
    struct V {
        float x, y, z;
        D3DCOLOR diffuse;
        float u, v;
    };
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
    V v[4] = {{0, 0, 0, white, 0, 0}, {40, 0, 0, white, 2, 0}, {40, 4, 0, white, 2, 1}, {0, 4, 0, white, 0, 1}};
    m_device->SetTexture(0, texture);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (std::uint32_t mode : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP}) {
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, mode);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(V));
        const auto px = Read();
        EXPECT_EQ(Pixel(px, 2, 2), 0xFF0000u);
        EXPECT_EQ(Pixel(px, 12, 2), 0x00FF00u);
        // The second half repeats the picture (wrap) or stretches its last texel (clamp).
        EXPECT_EQ(Pixel(px, 22, 2), mode == D3DTADDRESS_WRAP ? 0xFF0000u : 0x00FF00u) << mode;
    }
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, LoadingASurfaceRectangleCopiesOnlyThatRectangle) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    const std::uint8_t source[2 * 3] = {1, 2, 3, 4, 5, 6};   // 3 wide, 2 high
    const D3DXRECT from{1, 0, 3, 2}, to{2, 1, 4, 3};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, &to, source, D3DFMT_L8, 3, &from, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(texture->GetMemoryCopyBytes(), 0u) << "the device holds the only copy";
    EXPECT_EQ(gltest::TextureLevel(texture), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 5, 6, 0, 0, 0, 0}));
    // A second rectangle lands beside the first: what the device holds is read back before it is written.
    const std::uint8_t more[1] = {9};
    const D3DXRECT one{0, 0, 1, 1}, corner{0, 0, 1, 1};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, &corner, more, D3DFMT_L8, 1, &one, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(gltest::TextureLevel(texture), (std::vector<std::uint8_t>{9, 0, 0, 0, 0, 0, 2, 3, 0, 0, 5, 6, 0, 0, 0, 0}));
    const D3DXRECT tooWide{0, 0, 3, 2};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, &to, source, D3DFMT_L8, 3, &tooWide, D3DX_FILTER_NONE),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, &to, source, D3DFMT_A8L8, 3, &from, D3DX_FILTER_NONE),
              D3DERR_INVALIDCALL);
    surface->Release();
    texture->Release();
}

TEST_F(DeviceTest, CountsDrawCallsBindsAndThePixelsDrawnAndBlendedInsideTheViewport) {
    m_device->SetCounting(true);
    Box(2, 2, 12, 12, D3DCOLOR_ARGB(128, 255, 0, 0));                  // blended: 100 pixels
    // Canvas units sit half a pixel right of and below pixel edges here: of
    // this box 4.5 x 8.5 pixels lie inside the 64 x 48 viewport.
    Box(60, 40, 80, 60, D3DCOLOR_ARGB(255, 0, 255, 0));
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);          // replaces: drawn, not blended
    Box(2, 20, 22, 25, D3DCOLOR_ARGB(255, 0, 0, 255));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    m_device->SetTexture(0, texture);
    const TexturedVertex v[4] = {{30, 10, 0, 0xFFFFFFFFu, 0, 0, 0}, {34, 10, 0, 0xFFFFFFFFu, 0, 1, 0},
                                 {34, 14, 0, 0xFFFFFFFFu, 0, 1, 1}, {30, 14, 0, 0xFFFFFFFFu, 0, 0, 1}};
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
    m_device->Flush();
    const DeviceCounts& counts = m_device->GetCounts();
    EXPECT_EQ(counts.primitives, 4u);
    EXPECT_EQ(counts.drawCalls, 3u) << "the two blended boxes share one batch";
    EXPECT_EQ(counts.textureBinds, 1u);
    EXPECT_NEAR(counts.pixelsDrawn, 100 + 4.5 * 8.5 + 100 + 16, 0.01);
    EXPECT_NEAR(counts.pixelsBlended, 100 + 4.5 * 8.5, 0.01);
    // Within a pixel clip only what lies inside it counts.
    m_device->SetTexture(0, nullptr);
    const D3DRECT clip{2, 20, 10, 22};
    m_device->SetPixelClip(&clip);
    Box(2, 20, 22, 25, D3DCOLOR_ARGB(255, 0, 0, 255));
    m_device->SetPixelClip(nullptr);
    m_device->Flush();
    EXPECT_NEAR(counts.pixelsDrawn, 100 + 4.5 * 8.5 + 100 + 16 + 8 * 2, 0.01) << "the clip's 8 x 2 pixels";
    m_device->SetCounting(false);
    EXPECT_EQ(m_device->GetCounts().drawCalls, 0u) << "counting starts again from zero";
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, DrawsThatCoverWithOpaqueColourAreNotBlendedAndLookTheSame) {
    // Over a blue target, each case one 8 x 8 quad in a batch of its own.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0);
    auto makeTexture = [&](D3DFORMAT format, int size, int picture, std::uint8_t alpha) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_device->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* texels = static_cast<std::uint32_t*>(locked.pBits);
        // A red picture of picture x picture texels at the top left; the rest
        // (padding) transparent black.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                texels[y * size + x] = x < picture && y < picture ? D3DCOLOR_ARGB(alpha, 255, 0, 0) : 0u;
        t->UnlockRect(0);
        return t;
    };
    IDirect3DTexture8* noAlpha = makeTexture(D3DFMT_X8R8G8B8, 4, 4, 0);   // the fourth byte is no alpha
    IDirect3DTexture8* opaque = makeTexture(D3DFMT_A8R8G8B8, 4, 4, 255);
    IDirect3DTexture8* half = makeTexture(D3DFMT_A8R8G8B8, 4, 4, 128);
    IDirect3DTexture8* padded = makeTexture(D3DFMT_A8R8G8B8, 4, 3, 255);   // a 3 x 3 picture in 4 x 4
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255), faded = D3DCOLOR_ARGB(128, 255, 255, 255);
    const struct {
        const char* what;
        IDirect3DTexture8* texture;
        D3DCOLOR diffuse;
        float uv0, uv1;
        std::uint32_t address, destinationBlend;
        bool blended;
        std::uint32_t centre;   // 0xRRGGBB at the quad's centre
    } cases[] = {
        {"no alpha in the format", noAlpha, white, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, false, 0xFF0000u},
        {"every texel opaque", opaque, white, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, false, 0xFF0000u},
        {"translucent texels", half, white, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, true, 0x80007Fu},
        {"a faded diffuse colour", opaque, faded, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, true, 0x80007Fu},
        {"an additive blend", opaque, white, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_ONE, true, 0xFF00FFu},
        {"untextured, opaque", nullptr, white, 0, 1, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, false, 0xFFFFFFu},
        {"inside a padded picture, clamped", padded, white, 0, 0.5f, D3DTADDRESS_CLAMP, D3DBLEND_INVSRCALPHA, false,
         0xFF0000u},
        {"wrapping round to the padding", padded, white, 0, 0.5f, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, true,
         0xFF0000u},
        {"reaching the padding", padded, white, 0, 1, D3DTADDRESS_CLAMP, D3DBLEND_INVSRCALPHA, true, 0xFF0000u},
    };
    m_device->SetCounting(true);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    double blendedBefore = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        m_device->SetTexture(0, c.texture);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
        m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        m_device->SetRenderState(D3DRS_DESTBLEND, c.destinationBlend);
        const float x = 8.0f * static_cast<float>(i % 8), y = 8.0f * static_cast<float>(i / 8);
        const TexturedVertex v[4] = {{x, y, 0, c.diffuse, 0, c.uv0, c.uv0},
                                     {x + 8, y, 0, c.diffuse, 0, c.uv1, c.uv0},
                                     {x + 8, y + 8, 0, c.diffuse, 0, c.uv1, c.uv1},
                                     {x, y + 8, 0, c.diffuse, 0, c.uv0, c.uv1}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
        m_device->Flush();
        const double blended = m_device->GetCounts().pixelsBlended - blendedBefore;
        blendedBefore = m_device->GetCounts().pixelsBlended;
        EXPECT_EQ(blended > 0, c.blended) << c.what;
        const std::uint32_t p = Pixel(Read(), static_cast<int>(x) + 4, static_cast<int>(y) + 4);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((c.centre >> shift) & 0xFF), 2) << c.what;
    }
    m_device->SetCounting(false);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetTexture(0, nullptr);
    for (IDirect3DTexture8* t : {noAlpha, opaque, half, padded}) t->Release();
}

TEST_F(DeviceTest, EmptyCornersOfATextureAreFoundAlongTheirDiagonals) {
    // 16 x 16, transparent but for one texel; its place sets how far every
    // corner can be cut (one diagonal less than the first one that shows).
    const struct {
        int x, y;
        std::uint32_t cut;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 2}, {15, 12, 2}, {7, 7, 7}, {12, 12, 5}, {8, 0, 6}};
    for (const auto& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* texels = static_cast<std::uint32_t*>(locked.pBits);
        for (int i = 0; i < 16 * 16; ++i) texels[i] = D3DCOLOR_ARGB(0, 255, 255, 255);
        texels[c.y * 16 + c.x] = D3DCOLOR_ARGB(1, 255, 255, 255);
        t->UnlockRect(0);
        EXPECT_EQ(t->EmptyCornerCut(), c.cut) << "visible texel at " << c.x << "," << c.y;
        t->Release();
    }
}

TEST_F(DeviceTest, BlendedQuadsLeaveOutTheTexturesEmptyCornersAndLookTheSame) {
    // A soft disc (alpha 0 beyond its radius) in colours that change with
    // every texel, drawn as a fan (the device may cut the corners) and as a
    // list of the same two triangles (never cut) over a patterned target:
    // the pictures match and the fan covers fewer pixels where the corners
    // are empty.
    auto makeTexture = [&](float radius) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* texels = static_cast<std::uint32_t*>(locked.pBits);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float d = std::hypot(x - 7.5f, y - 7.5f);
                const auto a = static_cast<std::uint8_t>(d < radius ? std::min(255.0f, (radius - d) * 90.0f) : 0.0f);
                texels[y * 16 + x] = D3DCOLOR_ARGB(a, x * 16, y * 16, 255 - x * 8);
            }
        t->UnlockRect(0);
        return t;
    };
    IDirect3DTexture8* disc = makeTexture(7.0f);
    IDirect3DTexture8* full = makeTexture(12.0f);   // reaches the corners: nothing to cut
    ASSERT_GT(disc->EmptyCornerCut(), 1u);
    ASSERT_EQ(full->EmptyCornerCut(), 0u);
    const D3DCOLOR tint = D3DCOLOR_ARGB(200, 255, 220, 180);
    const struct {
        const char* what;
        IDirect3DTexture8* texture;
        float degrees, size;
        std::uint32_t address, destinationBlend, alphaOp;
        bool cut;
    } cases[] = {
        {"upright, wrapped", disc, 0, 40, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, true},
        {"turned, wrapped", disc, 33, 40, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, true},
        {"turned, clamped, additive", disc, 71, 44, D3DTADDRESS_CLAMP, D3DBLEND_ONE, D3DTOP_MODULATE, true},
        {"small", disc, 10, 12, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, true},
        {"the diffuse alpha alone", disc, 33, 40, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG2, false},
        {"corners that show", full, 33, 40, D3DTADDRESS_WRAP, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    };
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (const auto& c : cases) {
        m_device->SetTexture(0, c.texture);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        m_device->SetRenderState(D3DRS_DESTBLEND, c.destinationBlend);
        const float turn = c.degrees * 3.14159265f / 180.0f, cx = 32.3f, cy = 23.6f;
        auto corner = [&](float dx, float dy, float u, float v) {
            const float h = c.size / 2;
            return TexturedVertex{cx + (dx * std::cos(turn) - dy * std::sin(turn)) * h,
                                  cy + (dx * std::sin(turn) + dy * std::cos(turn)) * h, 0, tint, 0, u, v};
        };
        const TexturedVertex fan[4] = {corner(-1, -1, 0, 0), corner(1, -1, 1, 0), corner(1, 1, 1, 1),
                                       corner(-1, 1, 0, 1)};
        const TexturedVertex list[6] = {fan[0], fan[1], fan[2], fan[0], fan[2], fan[3]};
        auto draw = [&](bool asFan, double& pixels) {
            // Stripes, so that a blend of alpha 0 anywhere would show.
            for (int x = 0; x < kW; x += 4) Box(float(x), 0, float(x + 2), float(kH), D3DCOLOR_ARGB(255, 40, 90, 160));
            m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
            m_device->SetTexture(0, c.texture);
            m_device->SetCounting(true);
            const double before = m_device->GetCounts().pixelsDrawn;
            if (asFan)
                EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(TexturedVertex)), D3D_OK);
            else
                EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(TexturedVertex)), D3D_OK);
            m_device->Flush();
            pixels = m_device->GetCounts().pixelsDrawn - before;
            m_device->SetCounting(false);
            return Read();
        };
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        double fanPixels = 0, listPixels = 0;
        const std::vector<std::uint8_t> cutPicture = draw(true, fanPixels);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        const std::vector<std::uint8_t> wholePicture = draw(false, listPixels);
        EXPECT_EQ(fanPixels < listPixels - 1.0, c.cut) << c.what << ": " << fanPixels << " of " << listPixels;
        int worst = 0, where = -1;
        for (std::size_t i = 0; i < cutPicture.size(); ++i) {
            const int d = std::abs(int(cutPicture[i]) - int(wholePicture[i]));
            if (d > worst) worst = d, where = static_cast<int>(i / 4);
        }
        EXPECT_LE(worst, 1) << c.what << ": pixel " << where % kW << "," << where / kW;
    }
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetTexture(0, nullptr);
    disc->Release();
    full->Release();
}

TEST_F(DeviceTest, DrawnBoundsHoldEveryPixelTheDrawsTouchedAndLittleMore) {
    // Each case draws in white over black while the device keeps the area:
    // every lit pixel lies inside it, and it reaches at most three pixels
    // beyond the lit ones (within the viewport).
    struct PointVertex {
        float x, y, z, size;
        D3DCOLOR diffuse;
    };
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
    const struct {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"a box", [&] { Box(10, 5, 20, 9, white); }},
        {"two boxes apart", [&] { Box(3, 30, 6, 33, white); Box(40, 4, 44, 8, white); }},
        {"a box beyond the viewport", [&] { Box(50, 40, 90, 70, white); }},
        {"a box moved by the view", [&] {
             D3DXMATRIX ortho;
             D3DXMatrixOrthoOffCenterRH(&ortho, 0.5f - 12, kW + 0.5f - 12, kH + 0.5f - 7, 0.5f - 7, 0.0f, 1000.0f);
             m_device->SetTransform(D3DTS_VIEW, &ortho);
             Box(10, 5, 20, 9, white);   // drawn at 22, 12
         }},
        {"a point six pixels wide", [&] {
             const PointVertex p{30, 30, 0, 6, white};
             m_device->SetTexture(0, nullptr);
             m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
             ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof p), D3D_OK);
         }},
        {"a line", [&] {
             const ColourVertex v[2] = {{5, 40, 0, white}, {25, 44, 0, white}};
             m_device->SetTexture(0, nullptr);
             m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
             ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(ColourVertex)), D3D_OK);
         }},
    };
    D3DXMATRIX ortho;
    D3DXMatrixOrthoOffCenterRH(&ortho, 0.5f, kW + 0.5f, kH + 0.5f, 0.5f, 0.0f, 1000.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_device->SetTransform(D3DTS_VIEW, &ortho);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        m_device->BeginDrawnBounds();
        c.draw();
        D3DRECT bounds{};
        ASSERT_TRUE(m_device->EndDrawnBounds(&bounds));
        const std::vector<std::uint8_t> rgba = Read();
        int lit[4] = {kW, kH, -1, -1};   // the lit pixels' extent, x2 and y2 inclusive
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (Pixel(rgba, x, y) == 0u) continue;
                EXPECT_TRUE(x >= bounds.x1 && x < bounds.x2 && y >= bounds.y1 && y < bounds.y2)
                    << "lit at " << x << "," << y << " outside " << bounds.x1 << "," << bounds.y1 << " - "
                    << bounds.x2 << "," << bounds.y2;
                lit[0] = std::min(lit[0], x), lit[1] = std::min(lit[1], y);
                lit[2] = std::max(lit[2], x), lit[3] = std::max(lit[3], y);
            }
        ASSERT_GE(lit[2], 0) << "nothing was lit";
        EXPECT_GE(bounds.x1, std::max(0, lit[0] - 3));
        EXPECT_GE(bounds.y1, std::max(0, lit[1] - 3));
        EXPECT_LE(bounds.x2, std::min(kW, lit[2] + 4));
        EXPECT_LE(bounds.y2, std::min(kH, lit[3] + 4));
    }
    m_device->SetTransform(D3DTS_VIEW, &ortho);
}

TEST_F(DeviceTest, DrawnBoundsTellNothingDrawnAndAClearReachesTheWholeViewport) {
    D3DRECT bounds{1, 2, 3, 4};
    EXPECT_FALSE(m_device->EndDrawnBounds(&bounds)) << "not kept: nothing to tell";
    m_device->BeginDrawnBounds();
    EXPECT_FALSE(m_device->EndDrawnBounds(&bounds)) << "nothing drawn";
    // Once told, the bounds are no longer kept.
    m_device->BeginDrawnBounds();
    Box(10, 5, 20, 9, D3DCOLOR_ARGB(255, 255, 0, 0));
    ASSERT_TRUE(m_device->EndDrawnBounds(&bounds));
    Box(40, 30, 50, 40, D3DCOLOR_ARGB(255, 255, 0, 0));
    EXPECT_FALSE(m_device->EndDrawnBounds(&bounds));
    // A clear may reach anywhere in the viewport.
    D3DVIEWPORT8 vp{4, 2, 40, 30, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    m_device->BeginDrawnBounds();
    const D3DRECT small{10, 10, 12, 12};
    ASSERT_EQ(m_device->Clear(1, &small, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0), D3D_OK);
    ASSERT_TRUE(m_device->EndDrawnBounds(&bounds));
    EXPECT_EQ(bounds.x1, 4);
    EXPECT_EQ(bounds.y1, 2);
    EXPECT_EQ(bounds.x2, 44);
    EXPECT_EQ(bounds.y2, 32);
}

TEST_F(DeviceTest, APixelClipKeepsDrawsInsideItAndDrawsThemTheSameThere) {
    // A textured, blended quad over the whole target, drawn without a clip
    // and with one: inside the clip the pictures match pixel for pixel,
    // outside it the clipped draw left the target as it was; a clip partly
    // beyond the viewport keeps to the viewport; without a clip again the
    // whole quad draws.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* texels = static_cast<std::uint32_t*>(locked.pBits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texels[y * 16 + x] = D3DCOLOR_ARGB(100 + x * 9, x * 16, y * 16, 255 - x * 8);
    texture->UnlockRect(0);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    const TexturedVertex v[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0, 0}, {kW, 0, 0, 0xFFFFFFFFu, 0, 1, 0},
                                 {kW, kH, 0, 0xFFFFFFFFu, 0, 1, 1}, {0, kH, 0, 0xFFFFFFFFu, 0, 0, 1}};
    auto frame = [&](const D3DRECT* clip) {
        m_device->SetPixelClip(nullptr);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 20, 40, 60), 1.0f, 0);
        m_device->SetPixelClip(clip);
        m_device->SetTexture(0, texture);
        m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
        return Read();
    };
    const std::vector<std::uint8_t> whole = frame(nullptr);
    const struct {
        D3DRECT clip;
        D3DRECT inside;   // the clip within the viewport
    } cases[] = {
        {{10, 5, 30, 20}, {10, 5, 30, 20}},
        {{-10, 40, 30, 90}, {0, 40, 30, kH}},
        {{20, 20, 20, 30}, {20, 20, 20, 30}},   // empty
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> clipped = frame(&c.clip);
        int inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool in = x >= c.inside.x1 && x < c.inside.x2 && y >= c.inside.y1 && y < c.inside.y2;
                inside += in;
                ASSERT_EQ(Pixel(clipped, x, y), in ? Pixel(whole, x, y) : 0x14283Cu)
                    << "at " << x << "," << y << " with the clip " << c.clip.x1 << "," << c.clip.y1;
            }
        EXPECT_EQ(inside, (c.inside.x2 - c.inside.x1) * (c.inside.y2 - c.inside.y1));
    }
    m_device->SetPixelClip(nullptr);
    const std::vector<std::uint8_t> again = frame(nullptr);
    EXPECT_EQ(again, whole);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, FlatProjectionsInterpolateOnTheScreenAndLookTheSame) {
    // The same turned quad with varied corner colours over a varied
    // picture, once through the 2D projection (w 1: the values are
    // interpolated on the screen) and once through the same projection
    // scaled by two (w 2 everywhere: the same screen positions, the values
    // interpolated perspective-correct): the same pixels.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<std::uint32_t*>(locked.pBits)[y * 16 + x] =
                D3DCOLOR_ARGB(255, (x * 37 + y * 11) & 255, ((x ^ y) * 29) & 255, (x * y * 7) & 255);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    const TexturedVertex v[4] = {{5.3f, 3.1f, 0, D3DCOLOR_ARGB(255, 255, 40, 90), 0, 0, 0},
                                 {58.2f, 9.7f, 0, D3DCOLOR_ARGB(200, 30, 255, 120), 0, 1, 0},
                                 {50.6f, 44.4f, 0, D3DCOLOR_ARGB(255, 90, 60, 255), 0, 1, 1},
                                 {2.2f, 38.9f, 0, D3DCOLOR_ARGB(160, 255, 255, 255), 0, 0, 1}};
    D3DMATRIX flat{};
    ASSERT_EQ(m_device->GetTransform(D3DTS_VIEW, &flat), D3D_OK);
    auto doubled = [](D3DMATRIX m) {
        for (auto& row : m.m)
            for (float& e : row) e *= 2.0f;
        return m;
    };
    auto draw = [&](const D3DMATRIX& m) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 20, 40, 60), 1.0f, 0);
        m_device->SetTransform(D3DTS_VIEW, &m);
        for (IDirect3DTexture8* t : {static_cast<IDirect3DTexture8*>(nullptr), texture}) {
            m_device->SetTexture(0, t);
            EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
        }
        return Read();
    };
    const std::vector<std::uint8_t> onTheScreen = draw(flat);
    EXPECT_TRUE(onTheScreen == draw(doubled(flat))) << "the flat and the perspective draw differ";
    EXPECT_NE(Pixel(onTheScreen, 30, 24), 0x14283Cu) << "nothing was drawn";
    // A projection whose w grows across the screen is no flat one, though
    // w is 1 at the left edge: its values stay perspective-correct.
    D3DMATRIX receding = flat;
    receding.m[0][3] = 0.004f;
    EXPECT_TRUE(draw(receding) == draw(doubled(receding))) << "a receding projection was drawn as a flat one";
    m_device->SetTransform(D3DTS_VIEW, &flat);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, LargeOpaqueDrawsRepeatedFromFrameToFrameAreCopiedAndLookTheSame) {
    // Pictures of varied opaque texels, drawn with filtering: each case
    // draws the same quad over three frames, kept from the second on where
    // it is worth it, then with a new picture over two frames (kept again),
    // then clipped otherwise, then moved; every frame must read back exactly
    // as drawn without keeping.
    const bool freeRunning = IsFreeRunning();
    SetFreeRunning(true);
    IDirect3DTexture8* large = nullptr;   // more texels than the target has pixels
    IDirect3DTexture8* small = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &large), D3D_OK);
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &small), D3D_OK);
    auto paint = [&](IDirect3DTexture8* texture, int size, int seed) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                static_cast<std::uint32_t*>(locked.pBits)[y * size + x] =
                    D3DCOLOR_ARGB(255, (x * 37 + y * 11 + seed) & 255, ((x ^ y) * 29 + seed) & 255, (x * y * 7) & 255);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    paint(large, 64, 0);
    paint(small, 16, 0);
    m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    auto quad = [&](IDirect3DTexture8* texture, float cx, float cy, float w, float h, float turn, float alpha) {
        const float c = std::cos(turn), s = std::sin(turn);
        const D3DCOLOR diffuse = D3DCOLOR_ARGB(static_cast<int>(alpha * 255.0f), 255, 255, 255);
        TexturedVertex v[4];
        const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0] * w / 2, y = corners[i][1] * h / 2;
            v[i] = {cx + x * c - y * s, cy + x * s + y * c, 0, diffuse, 0, corners[i][2], corners[i][3]};
        }
        m_device->SetTexture(0, texture);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
    };
    const D3DRECT clip{9, 5, 41, 30};
    const struct {
        const char* what;
        bool fromSmall;
        float cx, cy, w, h, turn, alpha;
        const D3DRECT* clip;
        bool kept;
    } cases[] = {
        {"a backdrop with its edges between pixels", false, 32.2f, 24.1f, 64.9f, 48.3f, 0, 1, nullptr, true},
        {"turned, covering most of the target", false, 31.0f, 23.5f, 50.0f, 40.0f, 0.4f, 1, nullptr, false},
        {"inside a pixel clip", false, 30.6f, 20.3f, 60.0f, 40.0f, 0, 1, &clip, true},
        {"too small to be worth keeping", false, 20.0f, 20.0f, 20.0f, 20.0f, 0, 1, nullptr, false},
        {"blended over what is below", false, 32.0f, 24.0f, 64.0f, 48.0f, 0, 0.5f, nullptr, false},
        {"magnified from fewer texels than it covers", true, 32.2f, 24.1f, 64.9f, 48.3f, 0, 1, nullptr, false},
    };
    for (const auto& c : cases) {
        IDirect3DTexture8* texture = c.fromSmall ? small : large;
        const int size = c.fromSmall ? 16 : 64;
        auto frame = [&](bool keeping, float shift, const D3DRECT* otherClip = nullptr) {
            SetKeepingRepeatedDrawsForTesting(keeping);
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 20, 40, 60), 1.0f, 0);
            m_device->SetPixelClip(otherClip ? otherClip : c.clip);
            quad(texture, c.cx + shift, c.cy, c.w, c.h, c.turn, c.alpha);
            m_device->SetPixelClip(nullptr);
            m_device->Flush();
            std::vector<std::uint8_t> picture = Read();
            EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            return picture;
        };
        // Counted only in the last frame: the device keeps draws whether
        // or not it counts them.
        const std::vector<std::uint8_t> drawn = frame(false, 0);
        for (int i = 0; i < 3; ++i) {
            m_device->SetCounting(i == 2);
            EXPECT_TRUE(frame(true, 0) == drawn) << c.what << ": frame " << i + 1 << " differs";
        }
        EXPECT_EQ(m_device->GetCounts().keptDrawCopies, c.kept ? 1u : 0u) << c.what;
        m_device->SetCounting(false);
        // A new picture, then the quad clipped otherwise, then moved by a
        // pixel and a bit: each drawn anew, not copied from what was kept.
        paint(texture, size, 100);
        const std::vector<std::uint8_t> repainted = frame(false, 0);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(frame(true, 0) == repainted) << c.what << ": the new picture differs";
        const D3DRECT wider{3, 2, 60, 45};
        const std::vector<std::uint8_t> reclipped = frame(false, 0, &wider);
        EXPECT_TRUE(frame(true, 0, &wider) == reclipped) << c.what << ": the quad clipped otherwise differs";
        const std::vector<std::uint8_t> moved = frame(false, 1.3f);
        m_device->SetCounting(true);
        EXPECT_TRUE(frame(true, 1.3f) == moved) << c.what << ": the moved quad differs";
        EXPECT_EQ(m_device->GetCounts().keptDrawCopies, 0u) << c.what;
        m_device->SetCounting(false);
        paint(texture, size, 0);
    }
    SetKeepingRepeatedDrawsForTesting(true);
    SetFreeRunning(freeRunning);
    m_device->SetTexture(0, nullptr);
    large->Release();
    small->Release();
}

TEST_F(DeviceTest, FramesDrawnAgainOnlyWhereTheyChangedLookAsDrawnWhole) {
    // Two devices on windows of their own draw the same frames: one holds
    // each frame back and draws again only the parts that changed from the
    // frame before, the other draws every frame whole. After each present
    // their back buffers must be the same, byte for byte.
    const bool freeRunning = IsFreeRunning();
    SetFreeRunning(true);
    constexpr int kWide = 160, kHigh = 120;
    struct Side {
        HWND window = nullptr;
        IDirect3DDevice8* device = nullptr;
        IDirect3DTexture8* backdrop = nullptr;
        IDirect3DTexture8* sprite = nullptr;
    };
    auto paint = [](IDirect3DTexture8* texture, int size, int seed, int alpha) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                static_cast<std::uint32_t*>(locked.pBits)[y * size + x] = D3DCOLOR_ARGB(
                    alpha, (x * 37 + y * 11 + seed) & 255, ((x ^ y) * 29 + seed) & 255, (x * y * 7 + seed) & 255);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    auto make = [&](const char* name, int mode, Side& side) {
        side.window = gltest::CreatePlainWindow(name, 0, 0, kWide, kHigh);
        ASSERT_NE(side.window, nullptr);
        D3DPRESENT_PARAMETERS pp = WindowedParameters();
        pp.BackBufferWidth = kWide;
        pp.BackBufferHeight = kHigh;
        pp.hDeviceWindow = side.window;
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, side.window, 0, &pp, &side.device), D3D_OK);
        IDirect3DDevice8* d = side.device;
        UsePixelCanvas(d, kWide, kHigh);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        // The backdrop has more texels than it covers pixels: it is kept
        // once it repeats, and copied from the kept picture in the parts.
        ASSERT_EQ(d->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &side.backdrop), D3D_OK);
        ASSERT_EQ(d->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &side.sprite), D3D_OK);
        paint(side.backdrop, 256, 0, 255);
        paint(side.sprite, 16, 0, 200);
        // The first present decides how the device presents its frames.
        SetDrawingChangedPartsForTesting(mode);
        ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        SetDrawingChangedPartsForTesting(-1);
    };
    Side parts, whole;
    make("ChangedPartsTest", 1, parts);
    make("WholeFramesTest", 0, whole);
    ASSERT_FALSE(HasFailure());

    auto box = [](IDirect3DDevice8* d, float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0) {
        ColourVertex v[4] = {{x0, y0, z, c}, {x1, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}};
        d->SetTexture(0, nullptr);
        d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ColourVertex)), D3D_OK);
    };
    auto quad = [](IDirect3DDevice8* d, IDirect3DTexture8* t, float x0, float y0, float x1, float y1, int alpha) {
        const D3DCOLOR c = D3DCOLOR_ARGB(alpha, 255, 255, 255);
        TexturedVertex v[4] = {{x0, y0, 0, c, 0, 0, 0}, {x1, y0, 0, c, 0, 1, 0}, {x1, y1, 0, c, 0, 1, 1},
                               {x0, y1, 0, c, 0, 0, 1}};
        d->SetTexture(0, t);
        d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)), D3D_OK);
    };
    // Frame f: 0-2 the same; the sprite moves at 3 and 4; its picture is
    // painted anew before 5 and in the middle of 8; two overlapping boxes
    // change places at 6; the sprite is gone at 7; 9 clears to another
    // colour; 10 starts without a clear (an opaque backdrop over all).
    auto frame = [&](Side& side, int f) {
        IDirect3DDevice8* d = side.device;
        if (f == 5) paint(side.sprite, 16, 90, 200);
        if (f != 10)
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                     f == 9 ? D3DCOLOR_ARGB(255, 90, 10, 10) : D3DCOLOR_ARGB(255, 10, 20, 30), 1.0f, 0);
        quad(d, side.backdrop, 0, 0, kWide, kHigh * 0.8f, 255);
        const D3DRECT clip{15, 18, 66, 50};
        d->SetPixelClip(&clip);
        box(d, 20.5f, 20.5f, 70.5f, 60.5f, D3DCOLOR_ARGB(120, 255, 0, 0));
        d->SetPixelClip(nullptr);
        const float x = 10.0f + 7.3f * static_cast<float>(std::clamp(f - 2, 0, 2));
        if (f != 7) quad(d, side.sprite, x, 70.2f, x + 24.0f, 94.2f, 220);
        if (f == 8) {
            paint(side.sprite, 16, 160, 200);
            quad(d, side.sprite, 120, 10, 150, 40, 255);
        }
        // A diagonal row of small boxes gathered into one batch: one of
        // them moves at 3 and 4.
        for (int i = 0; i < 8; ++i) {
            const float shift = i == 5 ? 3.0f * static_cast<float>(std::clamp(f - 2, 0, 2)) : 0.0f;
            box(d, i * 19.0f + shift, i * 14.0f, i * 19.0f + 9 + shift, i * 14.0f + 9, D3DCOLOR_ARGB(255, 30 * i, 250, 90));
        }
        const bool swapped = f >= 6;
        box(d, 90, 60, 130, 100, D3DCOLOR_ARGB(150, 0, swapped ? 0 : 255, swapped ? 255 : 0));
        box(d, 110, 80, 150, 115, D3DCOLOR_ARGB(150, 0, swapped ? 255 : 0, swapped ? 0 : 255));
        // A depth-tested box, and one in a viewport of its own.
        d->SetRenderState(D3DRS_ZENABLE, 1);
        box(d, 40, 95, 80, 118, D3DCOLOR_ARGB(255, 200, 200, 0), 0.5f);
        d->SetRenderState(D3DRS_ZENABLE, 0);
        D3DVIEWPORT8 full{0, 0, static_cast<std::uint32_t>(kWide), static_cast<std::uint32_t>(kHigh), 0, 1};
        D3DVIEWPORT8 corner{100, 0, 60, 30, 0, 1};
        d->SetViewport(&corner);
        box(d, 10, 10, 60, 40, D3DCOLOR_ARGB(255, 0, 90, 90));
        d->SetViewport(&full);
        EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    auto read = [&](Side& side) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(side.device->ReadRenderTarget(0, 0, kWide, kHigh, rgba));
        return rgba;
    };
    auto redrawnArea = [&]() {
        std::int64_t area = 0;
        for (const D3DRECT& r : parts.device->GetRedrawnParts())
            area += std::int64_t{r.x2 - r.x1} * (r.y2 - r.y1);
        return area;
    };
    // Each device draws its frames in a row of its own: a draw is kept when
    // it comes in two frames running, of all the devices' presents.
    std::vector<std::vector<std::uint8_t>> drawnInParts;
    std::vector<std::int64_t> redrawn;
    parts.device->SetCounting(true);
    for (int f = 0; f <= 10; ++f) {
        // Frame 1 repeats frame 0 in a window the window system has just
        // shown again: all of it is handed over.
        if (f == 1) NoteWindowExposed(parts.window);
        frame(parts, f);
        drawnInParts.push_back(read(parts));
        redrawn.push_back(redrawnArea());
    }
    EXPECT_GT(parts.device->GetCounts().keptDrawCopies, 0u) << "the backdrop is copied in the changed parts";
    parts.device->SetCounting(false);
    for (int f = 0; f <= 10; ++f) {
        frame(whole, f);
        const std::vector<std::uint8_t> drawnWhole = read(whole);
        int differing = 0;
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
                differing += gltest::RgbAt(drawnInParts[f], kWide, x, y) != gltest::RgbAt(drawnWhole, kWide, x, y);
        EXPECT_EQ(differing, 0) << "pixels of frame " << f << " differ";
        const std::int64_t area = redrawn[f];
        if (f == 1) {
            EXPECT_EQ(area, kWide * kHigh) << "an exposed window gets all of its picture";
        }
        if (f == 2) {
            EXPECT_EQ(area, 0) << "the same frame again is not drawn again";
        }
        if (f == 3 || f == 4) {
            EXPECT_GT(area, 0) << "frame " << f;
            EXPECT_LT(area, kWide * kHigh / 5) << "only the sprite and a box moved in frame " << f;
        }
        if (f >= 9) {
            EXPECT_EQ(area, kWide * kHigh) << "frame " << f << " is drawn whole";
        }
    }
    EXPECT_EQ(whole.device->GetRedrawnParts().size(), 1u);
    for (Side* side : {&parts, &whole}) {
        side->device->SetTexture(0, nullptr);
        side->backdrop->Release();
        side->sprite->Release();
        side->device->Release();
        DestroyWindow(side->window);
    }
    SetFreeRunning(freeRunning);
}

TEST_F(DeviceTest, PresentsAreHeldToTheRefreshRateWhereNothingWaitsUnlessFreeRunning) {
    // The offscreen driver has no refresh to wait for: 60 Hz holds, so seven
    // presents span at least six periods.
    SetFreeRunning(false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 7; ++i) ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const auto paced = std::chrono::steady_clock::now() - start;
    EXPECT_GE(paced, std::chrono::milliseconds(6 * 1000 / 60 - 2));
    SetFreeRunning(true);
    EXPECT_TRUE(IsFreeRunning());
    SetFreeRunning(false);
    EXPECT_FALSE(IsFreeRunning());
}

TEST(D3DXMaths, RowVectorTransformsComposeLeftToRight) {
    D3DXMATRIX t, r, m;
    D3DXMatrixTranslation(&t, 10, 0, 0);
    D3DXMatrixRotationZ(&r, 1.5707964f);
    D3DXMatrixMultiply(&m, &t, &r);   // translate first, then rotate
    D3DXVECTOR4 p{1, 0, 0, 1}, out;
    D3DXVec4Transform(&out, &p, &m);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.y, 11.0f, 1e-5f);
}

TEST(D3DXMaths, OrthoOffCenterMapsEdgesToClipSpace) {
    D3DXMATRIX o;
    D3DXMatrixOrthoOffCenterRH(&o, 0, 910, 512, 0, 0, 1000);
    const struct {
        float x, y, cx, cy;
    } cases[] = {{0, 0, -1, 1}, {910, 512, 1, -1}, {455, 256, 0, 0}};
    for (const auto& c : cases) {
        D3DXVECTOR4 p{c.x, c.y, 0, 1}, out;
        D3DXVec4Transform(&out, &p, &o);
        EXPECT_NEAR(out.x, c.cx, 1e-5f);
        EXPECT_NEAR(out.y, c.cy, 1e-5f);
        EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    }
}

TEST(D3DXMaths, TextureRequirementsRoundWhatNeedsItAndWidenColour) {
    const struct {
        std::uint32_t w, h, levels;
        D3DFORMAT format;
        bool powerOfTwoDevice;
        std::uint32_t wantW, wantH, wantLevels;
        D3DFORMAT wantFormat;
    } cases[] = {
        // One level, not in blocks: its own size on our device.
        {100, 50, 1, D3DFMT_R8G8B8, false, 100, 50, 1, D3DFMT_X8R8G8B8},
        {3, 1, 1, D3DFMT_L8, false, 3, 1, 1, D3DFMT_L8},
        // A device that wants powers of two.
        {100, 50, 1, D3DFMT_R8G8B8, true, 128, 64, 1, D3DFMT_X8R8G8B8},
        // Mip chains are made in powers of two all the same.
        {100, 50, 0, D3DFMT_A8R8G8B8, false, 128, 64, 8, D3DFMT_A8R8G8B8},
        {100, 50, 0, D3DFMT_R8G8B8, true, 128, 64, 8, D3DFMT_X8R8G8B8},
        // Block pictures: powers of two of at least 4.
        {2, 1, 1, D3DFMT_DXT1, false, 4, 4, 1, D3DFMT_DXT1},
        {12, 20, 1, D3DFMT_DXT5, false, 16, 32, 1, D3DFMT_DXT5},
    };
    for (const auto& c : cases) {
        SetPowerOfTwoTexturesForTesting(c.powerOfTwoDevice ? 1 : -1);
        std::uint32_t w = c.w, h = c.h, levels = c.levels;
        D3DFORMAT f = c.format;
        D3DXCheckTextureRequirements(nullptr, &w, &h, &levels, 0, &f, D3DPOOL_MANAGED);
        SetPowerOfTwoTexturesForTesting(-1);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " format " << c.format;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " format " << c.format;
        EXPECT_EQ(levels, c.wantLevels) << c.w << "x" << c.h << " format " << c.format;
        EXPECT_EQ(f, c.wantFormat) << c.w << "x" << c.h;
    }
    // No level count asked: rounded, as before the device said otherwise.
    std::uint32_t w = 100, h = 50;
    D3DFORMAT f = D3DFMT_A8R8G8B8;
    D3DXCheckTextureRequirements(nullptr, &w, &h, nullptr, 0, &f, D3DPOOL_MANAGED);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 64u);
}

}  // namespace
}  // namespace tesk
