#pragma once
// A developer window's question (a modal dialog) while the game plays on
// (private: toolkit headers). ShowModalOverTheGame shows the dialog as
// ShowModal does and returns its answer; meanwhile the game's frames go on
// from the dialog's own loop (the game keeps drawing and taking its input),
// and whenever the game window takes the keyboard (a click into it, which
// the window manager answers by stacking the game over everything) the
// question comes back over the game, leaving the keyboard with it.
//
//   wxMessageDialog dialog(parent, text, caption, wxYES_NO);
//   if (ShowModalOverTheGame(dialog) == wxID_YES) ...
#include <wx/dialog.h>

namespace tesk {

int ShowModalOverTheGame(wxDialog& dialog);

}  // namespace tesk
