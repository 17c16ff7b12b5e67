// The GL device layer drawn offscreen and read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/D3DX8.h"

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

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        WNDCLASSEXA cls;
        cls.lpszClassName = "DeviceTest";
        cls.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
        RegisterClassExA(&cls);
        m_window = CreateWindowExA(0, "DeviceTest", "test", WS_POPUP, 0, 0, kW, kH);
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kW;
        pp.BackBufferHeight = kH;
        pp.Windowed = true;
        pp.hDeviceWindow = m_window;
        pp.EnableAutoDepthStencil = true;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_device),
                  D3D_OK);
        if (!m_device->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
        // Pixel-exact 2D: canvas units are pixels, as the renderer sets it up.
        D3DXMATRIX ortho;
        D3DXMatrixOrthoOffCenterRH(&ortho, 0.5f, kW + 0.5f, kH + 0.5f, 0.5f, 0.0f, 1000.0f);
        m_device->SetTransform(D3DTS_VIEW, &ortho);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    }
    void TearDown() override {
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
        DestroyWindow(m_window);
        // SDL video stays up: the GL driver is loaded once per test program.
    }

    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(m_device->ReadRenderTarget(0, 0, kW, kH, rgba));
        return rgba;
    }
    static std::uint32_t Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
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
    const auto px = Read();
    EXPECT_EQ(Pixel(px, 10, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(px, 19, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(px, 9, 5), 0u);
    EXPECT_EQ(Pixel(px, 20, 5), 0u);
    EXPECT_EQ(Pixel(px, 10, 4), 0u);
    EXPECT_EQ(Pixel(px, 10, 9), 0u);
}

TEST_F(DeviceTest, ViewportAndClearRectangleUseTopLeftOrigin) {
    D3DVIEWPORT8 vp;
    vp.X = 4;
    vp.Y = 2;
    vp.Width = 8;
    vp.Height = 6;
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 255, 0), 1.0f, 0);
    const auto px = Read();
    EXPECT_EQ(Pixel(px, 4, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(px, 11, 7), 0x00FF00u);
    EXPECT_EQ(Pixel(px, 3, 2), 0u);
    EXPECT_EQ(Pixel(px, 4, 1), 0u);
    EXPECT_EQ(Pixel(px, 12, 7), 0u);
    EXPECT_EQ(Pixel(px, 11, 8), 0u);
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
    const auto px = Read();
    EXPECT_EQ(Pixel(px, 8, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(px, 15, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(px, 7, 8), 0u);
    EXPECT_EQ(Pixel(px, 16, 15), 0u);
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

TEST(D3DXMaths, TextureRequirementsRoundToPowersOfTwoAndWidenColour) {
    std::uint32_t w = 100, h = 50, levels = 0;
    D3DFORMAT f = D3DFMT_R8G8B8;
    D3DXCheckTextureRequirements(nullptr, &w, &h, &levels, 0, &f, D3DPOOL_MANAGED);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 64u);
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(f, D3DFMT_X8R8G8B8);
    w = 2;
    h = 1;
    levels = 1;
    f = D3DFMT_DXT1;
    D3DXCheckTextureRequirements(nullptr, &w, &h, &levels, 0, &f, D3DPOOL_MANAGED);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(levels, 1u);
}

}  // namespace
}  // namespace tesk
