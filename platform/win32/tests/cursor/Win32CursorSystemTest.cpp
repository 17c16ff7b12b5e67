// The system pointer under the cursor system.
#include <gtest/gtest.h>

#include "compat/win32/Cursors.h"
#include "engine/files/PackWriter.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "platform/win32/cursor/Win32CursorSystem.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk {
namespace {

// SetSystemCursorShown calls ShowCursor only when the requested state differs from the current
// one. The check after the scope shows the display counter left where it started.
TEST(Win32CursorSystem, MovesThePointerCounterOnlyOnChanges) {
    {
        Win32CursorSystem cursors;
        cursors.SetSystemCursorShown(true);   // already shown: no call
        cursors.SetSystemCursorShown(false);
        cursors.SetSystemCursorShown(false);
        // Only one ShowCursor(false) was made by the two hides, so one show brings the counter
        // back.
        EXPECT_FALSE(IsSystemCursorShown());
        cursors.SetSystemCursorShown(true);
        cursors.SetSystemCursorShown(true);
        // Exactly back at 0: one more hide makes it -1.
        EXPECT_EQ(ShowCursor(false), -1);
        EXPECT_EQ(ShowCursor(true), 0);
        // This hide is undone by the destructor, as the check after the scope shows.
        cursors.SetSystemCursorShown(false);
    }
    // A system that goes leaves the pointer shown.
    EXPECT_TRUE(IsSystemCursorShown());
}

// The subsystem creates a Win32CursorSystem on this platform, checked through dynamic_cast on
// Get().
TEST(Win32CursorSystem, IsWhatTheCursorSubsystemMakes) {
    CursorSubsystem& subsystem = GetCursorSubsystem();
    subsystem.Create();
    EXPECT_NE(dynamic_cast<Win32CursorSystem*>(subsystem.Get()), nullptr);
    subsystem.Destroy();
}

// A 1 x 1 cursor file: one opaque white 32-bit pixel.
std::string TinyCursorFile() {
    std::string b("\0\0\2\0\1\0" "\1\1\0\0\0\0\0\0" "\x30\0\0\0" "\x16\0\0\0", 22);
    std::string header(40, '\0');
    header[0] = 40;
    header[4] = 1;
    header[8] = 2;
    header[12] = 1;
    header[14] = 32;
    return b + header + std::string("\xFF\xFF\xFF\xFF", 4) + std::string(4, '\0');
}

// Builds a data folder holding a loose ui/arrow.cur and a pack holding ui/hand.cur, both mounted
// under GameDataPath. Cursor textures come from a lookup that returns the same non-null pointer
// for any path.
class SystemCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The address of g_picture stands in for a texture, so every cursor gets one without any
        // file being read.
        SetCursorTextureLookup([](const TeskPath&) { return reinterpret_cast<Texture*>(&g_picture); });
        filetests::WriteNative(temp / "data/ui/arrow.cur", TinyCursorFile());
        // hand.png exists loose, but only a .cur file is looked for as the system cursor.
        filetests::WriteNative(temp / "data/ui/hand.png", "not read here");
        PackWriter writer;
        writer.AddFile("ui/hand.cur", TinyCursorFile());
        std::string bytes;
        ASSERT_TRUE(writer.Build(bytes));
        filetests::WriteNative(temp / "game/data.npk", bytes);
        fs.AddDirectoryTree("GameDataPath", temp / "data", false);
        fs.AddDirectoryTree("GamePath", temp / "game", false);
        fs.AddPackFile("GameDataPath", TeskPath("GamePath", "data.npk"));
        fs.SetReady(true);
    }
    // The lookup is reset so that no later case gets the g_picture pointer.
    void TearDown() override { SetCursorTextureLookup({}); }

    static inline char g_picture = 0;
    filetests::TempFolder temp;
    filetests::TestFileSystem fs;
};

// A cursor gets a system cursor only from a loose .cur file; one found only inside a pack leaves
// it drawn by the cursor system.
TEST_F(SystemCursorTest, ALooseCurFileBecomesTheClassCursorAndOneInAPackIsIgnored) {
    Win32CursorSystem cursors;
    cursors.AddCursor({"arrow", "ui/arrow.png", false, Vector2()});   // the extension is replaced
    cursors.AddCursor({"hand", "ui/hand", false, Vector2()});
    // Names are matched regardless of case.
    EXPECT_TRUE(cursors.HasSystemCursor("ARROW"));
    // hand.cur is found only inside the pack, so hand has no system cursor.
    EXPECT_FALSE(cursors.HasSystemCursor("hand"));
    ASSERT_TRUE(cursors.SetCursor("arrow"));
    EXPECT_NE(GetClassCursor(nullptr), nullptr);      // no render window here: the null window's class
    EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);   // shown by the system, not drawn
    ASSERT_TRUE(cursors.SetCursor("hand"));
    // A drawn cursor is reported by name, unlike the system one above.
    EXPECT_EQ(cursors.GetCurrentCursorName(), "hand");   // the drawn cursor
    // The class cursor set for the null window is cleared so that it does not carry into later
    // cases.
    SetClassCursor(nullptr, nullptr);
}

}  // namespace
}  // namespace tesk
