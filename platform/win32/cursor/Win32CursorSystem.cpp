#include "platform/win32/cursor/Win32CursorSystem.h"

#include "compat/win32/Cursors.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "platform/win32/input/Win32Mouse.h"

namespace tesk {

Win32CursorSystem::Win32CursorSystem() {
    Win32Mouse::SetCursorVisibleQuery([this] { return IsCursorVisible(); });
}

Win32CursorSystem::~Win32CursorSystem() {
    Win32Mouse::SetCursorVisibleQuery({});
    // Leave the pointer as the desktop expects it.
    if (!m_systemCursorShown) ShowCursor(true);
}

void Win32CursorSystem::SetSystemCursorShown(bool shown) {
    if (shown == m_systemCursorShown) return;
    ShowCursor(shown);
    m_systemCursorShown = shown;
}

namespace {
[[maybe_unused]] const bool g_registered = [] {
    SetCursorSystemFactory([]() -> PlatformCursorSystem* { return new Win32CursorSystem; });
    return true;
}();
}  // namespace

}  // namespace tesk
