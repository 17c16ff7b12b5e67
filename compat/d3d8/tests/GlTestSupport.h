#pragma once
// What the tests that draw on the device layer share: SDL video on the
// offscreen driver (real OpenGL without a screen), a plain window to draw in,
// and the colour of one pixel of a read-back render target.
//
//   ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
//   HWND window = gltest::CreatePlainWindow("MyTest", 0, 0, 64, 48);
//   ... draw, then device->ReadRenderTarget(0, 0, 64, 48, rgba) ...
//   EXPECT_EQ(gltest::RgbAt(rgba, 64, 10, 5), 0xFF0000u);
//
// SDL video stays up once started: the GL driver is loaded once per test
// program, and ends, in order, after the program's last test (ShutdownVideo),
// so that none of its threads still runs when the leak checker looks at the
// exiting process.

#include <SDL.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "compat/d3d8/D3D8.h"
#include "compat/win32/Window.h"

namespace tesk::gltest {

// Ends the video after the last test of the program (windows the tests
// left open are destroyed by then or keep it up: see ShutdownVideo).
class VideoShutdownEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ShutdownVideo(); }
};

inline ::testing::Environment* const g_videoShutdown =
    ::testing::AddGlobalTestEnvironment(new VideoShutdownEnvironment);

// Starts SDL's video, on the offscreen driver unless SDL_VIDEODRIVER names
// another; false (with SDL_GetError) when it cannot.
inline bool StartOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Registers a window class whose procedure handles nothing.
inline void RegisterPlainWindowClass(const char* className) {
    WNDCLASSEXA cls;
    cls.lpszClassName = className;
    cls.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    RegisterClassExA(&cls);
}

// A pop-up window of such a class, registered first; nullptr on failure.
inline HWND CreatePlainWindow(const char* className, int x, int y, int w, int h) {
    RegisterPlainWindowClass(className);
    return CreateWindowExA(0, className, className, WS_POPUP, x, y, w, h);
}

// 0xRRGGBB of the pixel (x, y) of RGBA rows `width` pixels wide.
inline std::uint32_t RgbAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// Level 0 of a texture as the device holds it (read back through a
// read-only lock), `Pitch()` bytes a row; empty when it cannot be locked.
inline std::vector<std::uint8_t> TextureLevel(IDirect3DTexture8* texture) {
    D3DLOCKED_RECT locked;
    D3DSURFACE_DESC desc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return {};
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    std::vector<std::uint8_t> level(bits, bits + static_cast<std::size_t>(locked.Pitch) * desc.Height);
    texture->UnlockRect(0);
    return level;
}

}  // namespace tesk::gltest
