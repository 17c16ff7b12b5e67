/*
 * Loads a loose ".cur" file next to each registered cursor texture as a system cursor, and when
 * such a cursor is chosen makes it the game window's class cursor instead of a drawn one. The
 * system-cursor map is read and written under m_lock, but the file is loaded outside the lock, so
 * the final emplace settles a race for the same name. While the object lives, the mouse asks it
 * through an installed query whether the pointer is visible. A factory registered at load time
 * creates the instance.
 */
#include "platform/win32/cursor/Win32CursorSystem.h"

#include <cstdint>

#include "engine/core/StringHelpers.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "platform/win32/input/Win32Mouse.h"

namespace tesk {

Win32CursorSystem::Win32CursorSystem() {
    Win32Mouse::SetCursorVisibleQuery([this] { return IsCursorVisible(); });
}

Win32CursorSystem::~Win32CursorSystem() {
    // The query captures this, so it is cleared before anything else is torn down.
    Win32Mouse::SetCursorVisibleQuery({});
    for (auto& [name, cursor] : m_systemCursors) DestroyCursor(cursor);
    // Leave the pointer as the desktop expects it.
    if (!m_systemCursorShown) ShowCursor(true);
}

void Win32CursorSystem::SetSystemCursorShown(bool shown) {
    // Skipping an unchanged state keeps the display counter balanced, since two hides in a row
    // would need two shows.
    if (shown == m_systemCursorShown) return;
    ShowCursor(shown);
    m_systemCursorShown = shown;
}

bool Win32CursorSystem::HasSystemCursor(const std::string& name) const {
    ScopedLock lock(m_lock);
    return m_systemCursors.count(NoCaseString(name)) != 0;
}

void Win32CursorSystem::AddCursor(const Cursor::Info& info) {
    PlatformCursorSystem::AddCursor(info);
    if (info.name.empty() || HasSystemCursor(info.name)) return;
    std::string file = NormalizePath(info.fileName);
    const auto dot = file.rfind('.');
    // The extension is stripped only when the last dot lies after the last slash: "ui/hand.png"
    // becomes "ui/hand", while "ui.v2/hand" stays as it is.
    if (dot != std::string::npos && file.find('/', dot) == std::string::npos) file.erase(dot);
    PlatformFileSystem* fileSystem = GetFileSystem();
    if (!fileSystem) return;
    std::string realName;
    // offset starts nonzero, so any location that does not report offset 0 is refused.
    std::uint64_t offset = 1, size = 0;
    // Only a loose file: one inside a pack cannot be handed to the system.
    if (!fileSystem->GetRealFileLocation(TeskPath("GameDataPath", file + ".cur"), &realName, &offset, &size) ||
        offset != 0)
        return;
    HCURSOR cursor = LoadCursorFromFileA(realName.c_str());
    if (!cursor) return;
    ScopedLock lock(m_lock);
    // When another thread stored the name first, its cursor is kept and the one just loaded is
    // destroyed.
    if (!m_systemCursors.emplace(NoCaseString(info.name), cursor).second) DestroyCursor(cursor);
}

bool Win32CursorSystem::SetCursor(const std::string& name) {
    GameRenderWindow* window = GetRenderWindow();
    const HWND handle = window ? window->GetWindowHandle() : nullptr;
    HCURSOR cursor = nullptr;
    if (!name.empty()) {
        ScopedLock lock(m_lock);
        auto it = m_systemCursors.find(NoCaseString(name));
        if (it != m_systemCursors.end()) cursor = it->second;
    }
    if (cursor) {
        const HCURSOR before = GetClassCursor(handle);
        // The swap counts as applied when the returned previous class cursor equals the one read
        // just before; the cursor is then shown at once and no drawn cursor stays current.
        if (SetClassCursor(handle, cursor) == before) {
            ::tesk::SetCursor(cursor);
            return PlatformCursorSystem::SetCursor("");
        }
    }
    return PlatformCursorSystem::SetCursor(name);
}

namespace {
[[maybe_unused]] const bool g_registered = [] {
    SetCursorSystemFactory([]() -> PlatformCursorSystem* { return new Win32CursorSystem; });
    return true;
}();
}  // namespace

}  // namespace tesk
