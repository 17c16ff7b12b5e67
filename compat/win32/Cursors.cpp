/*
 * Keeps cursor state for the engine and mirrors it to SDL when the video subsystem is initialised.
 * A Win32Cursor owns its decoded picture and an SDL cursor that is made on first display. Callers
 * hold it as a raw HCURSOR from LoadCursorFromFileA until DestroyCursor deletes it. The current
 * cursor and the per-window class cursors are guarded by g_lock, while the display counter is a
 * separate atomic outside that lock.
 */
#include "compat/win32/Cursors.h"

#include <SDL.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "compat/win32/CursorFile.h"

namespace tesk {

struct Win32Cursor {
    CursorPicture picture;
    SDL_Cursor* sdl = nullptr;
};

namespace {

// Files larger than 1 << 20 bytes are refused before any reading.
constexpr std::streamoff kMaxCursorFileBytes = 1 << 20;

std::atomic<int> g_displayCounter{0};
std::mutex g_lock;
std::map<HWND, HCURSOR>& ClassCursors() {
    static std::map<HWND, HCURSOR> cursors;
    return cursors;
}
HCURSOR g_current = nullptr;

bool VideoRuns() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The SDL cursor of a picture, made on first use.
SDL_Cursor* SdlCursor(HCURSOR cursor) {
    if (!cursor || !VideoRuns()) return nullptr;
    if (!cursor->sdl) {
        CursorPicture& p = cursor->picture;
        // The surface borrows the picture's pixels and is freed as soon as the cursor is made; if
        // either step fails, sdl stays null and the next call tries again.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        if (!surface) return nullptr;
        cursor->sdl = SDL_CreateColorCursor(surface, p.hotspotX, p.hotspotY);
        SDL_FreeSurface(surface);
    }
    return cursor->sdl;
}

void Show(HCURSOR cursor) {
    if (!VideoRuns()) return;
    if (SDL_Cursor* sdl = SdlCursor(cursor))
        SDL_SetCursor(sdl);
    else
        SDL_SetCursor(SDL_GetDefaultCursor());
}

}  // namespace

int ShowCursor(bool show) {
    // Starting from 0, one ShowCursor(false) gives -1 and hides the pointer; one ShowCursor(true)
    // then brings it back to 0 and shows it.
    const int counter = show ? ++g_displayCounter : --g_displayCounter;
    if (VideoRuns()) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return counter;
}

bool IsSystemCursorShown() { return g_displayCounter >= 0; }

HCURSOR LoadCursorFromFileA(const char* fileName) {
    if (!fileName) return nullptr;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxCursorFileBytes) return nullptr;
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) return nullptr;
    auto cursor = std::make_unique<Win32Cursor>();
    if (!DecodeCursorFile(bytes, cursor->picture)) return nullptr;
    return cursor.release();
}

bool DestroyCursor(HCURSOR cursor) {
    if (!cursor) return false;
    std::lock_guard<std::mutex> lock(g_lock);
    // Every reference in the class map and the current slot is cleared before the delete, so none
    // of them keeps the freed pointer.
    for (auto& [window, classCursor] : ClassCursors())
        if (classCursor == cursor) classCursor = nullptr;
    if (g_current == cursor) {
        g_current = nullptr;
        Show(nullptr);
    }
    if (cursor->sdl) SDL_FreeCursor(cursor->sdl);
    delete cursor;
    return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> lock(g_lock);
    HCURSOR previous = g_current;
    g_current = cursor;
    Show(cursor);
    return previous;
}

HCURSOR GetClassCursor(HWND window) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = ClassCursors().find(window);
    return it == ClassCursors().end() ? nullptr : it->second;
}

HCURSOR SetClassCursor(HWND window, HCURSOR cursor) {
    std::lock_guard<std::mutex> lock(g_lock);
    // operator[] adds an entry for a window not yet seen, unlike the find in GetClassCursor, which
    // never inserts.
    HCURSOR& slot = ClassCursors()[window];
    HCURSOR previous = slot;
    slot = cursor;
    return previous;
}

}  // namespace tesk
