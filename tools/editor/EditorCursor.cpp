/*
 * Applies the editor's focus rule to the running cursor subsystem, which is found by name; each
 * entry point does nothing when that subsystem is absent.
 */
#include "tools/editor/EditorCursor.h"

#include "engine/core/app/SubsystemManager.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {

PlatformCursorSystem* FindReadyCursorSystem() {
  SubsystemImplementation* found = GetSubsystemManager().FindSubsystemByName("Cursor System");
  // A registered subsystem that is not ready counts as absent.
  if (found == nullptr || !found->IsReady()) return nullptr;
  return dynamic_cast<PlatformCursorSystem*>(found);
}

void ApplyEditorFocusToCursor(bool active) { ApplyEditorFocusToCursor(FindReadyCursorSystem(), active); }

void ApplyEditorFocusToCursor(PlatformCursorSystem* cursors, bool active) {
  if (cursors == nullptr) return;
  if (active) {
    cursors->SetCursor("");
    cursors->SetCursorVisible(true);
    // The lock comes after visibility is set, so it holds the cursor visible.
    cursors->SetVisibilityLocked(true);
  } else {
    cursors->SetVisibilityLocked(false);
  }
}

}  // namespace tesk
