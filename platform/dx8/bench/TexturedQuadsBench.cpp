// Frames of 10,000 textured quads through the renderer's primitive path,
// drawn offscreen at 1024 x 768 and presented. The frame rate is reported as
// the "fps" counter (iterations are frames).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "compat/win32/Window.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

void TexturedQuadFrames(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    WNDCLASSEXA cls;
    cls.lpszClassName = "QuadsBench";
    cls.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    RegisterClassExA(&cls);
    // The window is 1024 x 768, the size of the frames being measured.
    HWND window = CreateWindowExA(0, "QuadsBench", "bench", WS_POPUP, 0, 0, 1024, 768);
    {
        DX8Renderer renderer;
        renderer.CreateInterface();
        RenderContext* context = renderer.AddRenderContext(window, false);
        renderer.SetDefaultRenderContext(context);
        if (!context || !renderer.GetD3DDevice() || !renderer.GetD3DDevice()->HasGl()) {
            state.SkipWithError("no OpenGL 3.3");
        } else {
            // A 32 x 32 RGBA picture of 4096 bytes. Red is i * 7 cut to a byte, so it cycles
            // across the texels, and alpha is opaque so the per-quad colour alone sets the
            // blending.
            std::vector<std::uint8_t> rgba;
            for (int i = 0; i < 32 * 32; ++i)
                rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i), 200, 255});
            DX8RawTexture texture(renderer, 32, 32, rgba);
            // The argument from the BENCHMARK line below: 10,000 quads per frame, or 1.
            const int quads = static_cast<int>(state.range(0));
            for (auto _ : state) {
                renderer.BeginRenderFrame();
                renderer.UpdateViewport();
                // A 910 x 512 canvas is stretched over the 1024 x 768 window for every frame.
                renderer.SetOrthoProjectionForArea(Vector2(0, 0), Vector2(910, 512));
                renderer.Clear(Rgba(0, 0, 0, 255));
                for (int i = 0; i < quads; ++i) {
                    // The multipliers 37 and 53 scatter the quads. For example, quad 10 lands at
                    // (370, 40), since 530 % 490 = 40. The moduli keep a 16-unit quad inside the
                    // canvas: 880 + 16 < 910 and 490 + 16 < 512.
                    const float x = static_cast<float>((i * 37) % 880), y = static_cast<float>((i * 53) % 490);
                    // The rotation argument cycles through 0 to 359 and every quad has alpha 200,
                    // so each quad goes through rotation and blending.
                    renderer.DrawTexturedRect2d(&texture, Vector2(x, y), Vector2(x + 16, y + 16), Vector2(0, 0),
                                                Vector2(1, 1), static_cast<float>(i % 360), Vector2(1, 1),
                                                Rgba(255, 255, 255, 200));
                }
                // Each frame is ended and presented inside the timed loop, so the cost of
                // presenting counts in every frame.
                renderer.EndRenderFrame();
            }
            // kIsRate divides the iteration count by the elapsed time. With UseRealTime that time
            // is wall-clock time, so the counter reads frames per second.
            state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
            // Items are quads, so the items rate is quads per second.
            state.SetItemsProcessed(state.iterations() * quads);
        }
        renderer.Shutdown();
    }
    DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// Arg(1) times a frame with a single quad, to set against the 10,000-quad frame.
BENCHMARK(TexturedQuadFrames)->Arg(10000)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesk
