#pragma once
// Message boxes over SDL. The installed handler shows a real SDL message box
// when someone can answer it: no answer policy is set in the environment
// (ZEMTI_MSGBOX_POLICY) and a desktop display exists (an X11 or Wayland
// video driver runs, or one is reachable). Otherwise, and when SDL cannot
// show the box, the request goes to the policy handler, which answers from
// the policy and logs it.
//
//   InstallSdlMessageBoxHandler();   // once, at start-up

#include "engine/core/MessageBox.h"

namespace tesk {

void InstallSdlMessageBoxHandler();
// The handler itself.
MessageBoxResult SdlMessageBoxHandler(const MessageBoxRequest& request);
// Whether a box could be shown to someone now.
bool CanShowSdlMessageBox();

}  // namespace tesk
