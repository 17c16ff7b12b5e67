// The system pointer under the cursor system.
#include <gtest/gtest.h>

#include "compat/win32/Cursors.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "platform/win32/cursor/Win32CursorSystem.h"

namespace tesk {
namespace {

TEST(Win32CursorSystem, MovesThePointerCounterOnlyOnChanges) {
    {
        Win32CursorSystem cursors;
        cursors.SetSystemCursorShown(true);   // already shown: no call
        cursors.SetSystemCursorShown(false);
        cursors.SetSystemCursorShown(false);
        EXPECT_FALSE(IsSystemCursorShown());
        cursors.SetSystemCursorShown(true);
        cursors.SetSystemCursorShown(true);
        // Exactly back at 0: one more hide makes it -1.
        EXPECT_EQ(ShowCursor(false), -1);
        EXPECT_EQ(ShowCursor(true), 0);
        cursors.SetSystemCursorShown(false);
    }
    // A system that goes leaves the pointer shown.
    EXPECT_TRUE(IsSystemCursorShown());
}

TEST(Win32CursorSystem, IsWhatTheCursorSubsystemMakes) {
    CursorSubsystem& subsystem = GetCursorSubsystem();
    subsystem.Create();
    EXPECT_NE(dynamic_cast<Win32CursorSystem*>(subsystem.Get()), nullptr);
    subsystem.Destroy();
}

}  // namespace
}  // namespace tesk
