#pragma once
// The wx host: the GUI toolkit of the developer windows, run inside the
// game's process on the game's own loop. The subsystem "WxWidgets System"
// starts the toolkit at start-up when `Developer` is set, otherwise at the
// first request of a tool (EnsureWxStarted). Once started, the main loop
// hands the toolkit its pending events before each frame, and the host's
// per-frame update applies the layouts of newly made developer frames and
// runs the toolkit's idle processing (where render views draw).
//
//   if (!EnsureWxStarted()) return;   // no display: the tools stay off
//   auto* frame = new MyDeveloperFrame(...);
//
// With `Developer` false and no tool asked for, nothing of the toolkit is
// initialised and no display connection is made. A toolkit that cannot open
// a display is logged once and the tools stay off; the game goes on.
//
// The host and the tools built on it are part of the developer tools' module
// (tools/launch/DevToolsModule.h): in the game their subsystems start when it
// loads, at the first request of a tool; "at start-up" above means then.
namespace tesk {

// Starts the toolkit when it is not running yet; true when it runs.
bool EnsureWxStarted();
// Whether the toolkit runs.
bool IsWxStarted();
// Hands the toolkit the events waiting for it (at most a bounded number)
// and, when `idle`, runs its idle processing; nothing when it is not running.
void PumpWxEvents();
void RunWxIdle();

// A developer window asked for ("ShowControlPanel", "ShowGameEditor") can
// only be seen over a game in its window: a full-screen game stands in the
// window manager's full-screen layer over every other window. The game
// goes back to its window first (as Alt+Enter takes it there), saying so in
// the log with `what` was asked for; nothing when it is in its window.
void TakeTheGameOutOfFullScreenFor(const char* what);

}  // namespace tesk
