#pragma once
// Win32CursorSystem: the cursor system over the system pointer of
// compat/win32. It moves the pointer's display counter only when the shown
// state really changes, and tells the mouse whether the pointer is visible
// (a hidden pointer moves the mouse relatively).
//
// A cursor of "CustomCursors.txt" whose texture has a loose ".cur" file
// beside it (ui/hand -> ui/hand.cur, not inside a pack) is also loaded as a
// system cursor; choosing that name then makes it the game window's class
// cursor, shown by the system, and no drawn cursor is current.
#include <map>

#include "compat/win32/Cursors.h"
#include "engine/core/NoCaseString.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {

class Win32CursorSystem : public PlatformCursorSystem {
public:
    Win32CursorSystem();
    ~Win32CursorSystem() override;

    bool SetCursor(const std::string& name) override;
    void AddCursor(const Cursor::Info& info) override;
    void SetSystemCursorShown(bool shown) override;
    bool IsSystemCursorShown() const { return m_systemCursorShown; }
    bool HasSystemCursor(const std::string& name) const;

private:
    bool m_systemCursorShown = true;   // the pointer starts shown
    std::map<NoCaseString, HCURSOR> m_systemCursors;   // guarded by m_lock
};

}  // namespace tesk
