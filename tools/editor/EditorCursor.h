#pragma once
// The mouse cursor while a developer window has the focus: the game's drawn
// cursor is switched off for the system pointer, made visible and locked
// visible so the game cannot hide it; losing the focus releases the lock.
// Asks the "Cursor System" subsystem, and does nothing while it is not
// running.
//
//   void OnActivate(wxActivateEvent& e) { ApplyEditorFocusToCursor(e.GetActive()); e.Skip(); }

namespace tesk {

class PlatformCursorSystem;

// The running "Cursor System", or null.
PlatformCursorSystem* FindReadyCursorSystem();

void ApplyEditorFocusToCursor(bool active);
// The same on a given cursor system (null: nothing).
void ApplyEditorFocusToCursor(PlatformCursorSystem* cursors, bool active);

}  // namespace tesk
