#include "compat/win32/Cursors.h"

#include <SDL.h>

#include <atomic>

namespace tesk {

namespace {
std::atomic<int> g_displayCounter{0};
}  // namespace

int ShowCursor(bool show) {
    const int counter = show ? ++g_displayCounter : --g_displayCounter;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return counter;
}

bool IsSystemCursorShown() { return g_displayCounter >= 0; }

}  // namespace tesk
