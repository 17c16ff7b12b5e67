#pragma once
// The level editor's questions to the developer: what to do with a level's
// unsaved edits when its tab, the editor or the game closes, and those of a
// save (check a read-only level out, where to save a level whose file is
// gone). Each is a dialog over the editor, shown while the game plays and
// draws on and kept over the game window (ShowModalOverTheGame); when nobody
// can click (ZEMTI_MSGBOX_POLICY is set, as for tests and unattended runs)
// it is logged and answered as the game's message boxes are, the default
// answer keeping the edits. Private to the level editor (includes the
// toolkit).
//
//   if (AskAboutUnsavedEdits(window, "levels/classic/vale01.lvl") == UnsavedEditsAnswer::kCancel) ...
//   page->SetSavePrompts(DialogSavePrompts(page));
#include <wx/window.h>

#include <string>

#include "tools/editor/LevelSaver.h"

namespace tesk {

enum class UnsavedEditsAnswer { kSave, kDiscard, kCancel };

// The caption of the editor's own questions.
inline constexpr const char* kUnsavedEditsCaption = "Unsaved edits";

// Save / Discard / Cancel for the level `name` (its relative path), Save
// the default. Unattended: Save, or Discard under the policy "no".
UnsavedEditsAnswer AskAboutUnsavedEdits(wxWindow* parent, const std::string& name);

// The prompts of a save as dialogs over `parent`: the check-out question
// (unattended: No, and logged), the messages under their captions, where to
// save a level whose file is gone (told, then a file dialog; unattended:
// nowhere) and whether to save into a level file that exists there (No the
// default, which keeps it as it is).
SavePrompts DialogSavePrompts(wxWindow* parent);

}  // namespace tesk
