// The cursor while the editor has the focus: asked of the "Cursor System"
// (not of the input system), and left alone when that is not running.
#include "tools/editor/EditorCursor.h"

#include <gtest/gtest.h>

#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk::editortests {
namespace {

class SpyCursors : public PlatformCursorSystem {
 protected:
  void SetSystemCursorShown(bool) override {}
};

TEST(EditorCursor, FocusShowsAndLocksThePointerAndLosingItReleasesTheLock) {
  SpyCursors cursors;
  cursors.SetCursorVisible(false);
  ApplyEditorFocusToCursor(&cursors, true);
  EXPECT_TRUE(cursors.IsCursorVisible());
  EXPECT_TRUE(cursors.IsVisibilityLocked());
  EXPECT_EQ(cursors.GetCurrentCursorName(), "");
  cursors.SetCursorVisible(false);  // the game tries to hide it
  EXPECT_TRUE(cursors.IsCursorVisible());
  ApplyEditorFocusToCursor(&cursors, false);
  EXPECT_FALSE(cursors.IsVisibilityLocked());
}

TEST(EditorCursor, WithoutARunningCursorSystemNothingHappens) {
  EXPECT_EQ(FindReadyCursorSystem(), nullptr);
  ApplyEditorFocusToCursor(true);
  ApplyEditorFocusToCursor(false);
}

}  // namespace
}  // namespace tesk::editortests
