// Reading a 1024 x 512 RGBA PNG from its file, decoding it and creating the
// device texture (Texture::Load), offscreen. Goal: under 15 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "compat/win32/Window.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

// A painted-looking picture: gradients with a little grain.
imagetests::Bytes Background(std::uint32_t w, std::uint32_t h) {
    // Each row holds four bytes per pixel in R, G, B, A order. Red rises by one every 4 columns
    // and green by one every 2 rows, blue stays near 120 and alpha is opaque. The seed is fixed,
    // so every run encodes the same picture and each iteration decodes the same bytes.
    imagetests::PngLayout layout;
    layout.width = w, layout.height = h;
    unsigned seed = 12345;
    for (std::uint32_t y = 0; y < h; ++y) {
        imagetests::Bytes row;
        for (std::uint32_t x = 0; x < w; ++x) {
            // A linear congruential step. Bits 16 to 18 of the new seed give a grain of 0 to 7,
            // added to all three colour channels of this pixel.
            seed = seed * 214013u + 2531011u;
            const int grain = static_cast<int>((seed >> 16) & 7);
            row.insert(row.end(), {static_cast<std::uint8_t>(x / 4 + grain), static_cast<std::uint8_t>(y / 2 + grain),
                                   static_cast<std::uint8_t>(120 + grain), 255});
        }
        layout.rows.push_back(row);
    }
    return imagetests::WritePng(layout);
}

void DecodeAndUploadPng(benchmark::State& state) {
    // The final 0 keeps any driver already set in the environment. Without one, SDL runs its video
    // offscreen, so the benchmark needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    WNDCLASSEXA cls;
    cls.lpszClassName = "TextureLoadBench";
    cls.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    RegisterClassExA(&cls);
    // The 64 x 64 popup only carries the render context; the benchmark never shows or reads what
    // is drawn in it.
    HWND window = CreateWindowExA(0, "TextureLoadBench", "bench", WS_POPUP, 0, 0, 64, 64);
    {
        // The picture sits in a test file system under the path that the registry lookup below
        // names without its extension.
        imagetests::TestFileSystem files;
        files.Put("gfx/background.png", Background(1024, 512));
        DX8Renderer renderer;
        renderer.CreateInterface();
        RenderContext* context = renderer.AddRenderContext(window, false);
        renderer.SetDefaultRenderContext(context);
        TextureManager registry(&renderer);
        // Any of a failed context, no device or a device without GL ends the run as skipped. The
        // registry and renderer are still shut down below.
        if (!context || !renderer.GetD3DDevice() || !renderer.GetD3DDevice()->HasGl()) {
            state.SkipWithError("no OpenGL 3.3");
        } else {
            // The registry owns the texture. The loop only releases and reloads it and never
            // deletes it.
            Texture* texture = registry.GetTexture(TeskPath("GameDataPath", "gfx/background"));
            for (auto _ : state) {
                // Releasing first means each Load must read, decode and create the device texture
                // again rather than find it already loaded. Flush keeps the device's work for the
                // upload inside the timed iteration.
                texture->Release();
                if (!texture->Load()) state.SkipWithError("the picture did not load");
                renderer.GetD3DDevice()->Flush();
            }
        }
        // The registry is shut down before the renderer whose devices its textures were created
        // on.
        registry.Shutdown();
        renderer.Shutdown();
    }
    DestroyWindow(window);
}
BENCHMARK(DecodeAndUploadPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
