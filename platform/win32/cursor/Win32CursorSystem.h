#pragma once
// Win32CursorSystem: the cursor system over the system pointer of
// compat/win32. It moves the pointer's display counter only when the shown
// state really changes, and tells the mouse whether the pointer is visible
// (a hidden pointer moves the mouse relatively).
//
// Cursor files (".cur") beside a cursor's texture are not read on this
// platform: every cursor of "CustomCursors.txt" is drawn by the renderer.
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {

class Win32CursorSystem : public PlatformCursorSystem {
public:
    Win32CursorSystem();
    ~Win32CursorSystem() override;

    void SetSystemCursorShown(bool shown) override;
    bool IsSystemCursorShown() const { return m_systemCursorShown; }

private:
    bool m_systemCursorShown = true;   // the pointer starts shown
};

}  // namespace tesk
