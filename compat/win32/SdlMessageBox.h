#pragma once
// Message boxes over SDL. The installed handler shows a real SDL message box
// when someone can answer it: no answer policy is set in the environment
// (ZEMTI_MSGBOX_POLICY), no signal asked the program to end, and a desktop
// display exists (an X11 or Wayland video driver runs, or one is reachable).
// Otherwise, and when SDL cannot show the box, the request goes to the
// policy handler, which answers from the policy and logs it. A box showing
// when a signal asks the program to end closes with its safe answer.
//
//   InstallSdlMessageBoxHandler();   // once, at start-up

#include <string>

#include "engine/core/MessageBox.h"

namespace tesk {

void InstallSdlMessageBoxHandler();
// The handler itself.
MessageBoxResult SdlMessageBoxHandler(const MessageBoxRequest& request);
// Whether a box could be shown to someone now.
bool CanShowSdlMessageBox();

// The system's box lays out each line of its text on one line, however
// long: the text shown is broken into lines of at most `columns`
// characters (UTF-8 sequences counted as one), at blanks where there are
// any, else after a "/" (a long path), else anywhere. Line breaks in the
// text stay.
inline constexpr int kMessageBoxColumns = 72;
std::string WrapMessageBoxText(const std::string& text, int columns = kMessageBoxColumns);

}  // namespace tesk
