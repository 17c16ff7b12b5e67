#pragma once
// An X server of a test's own (Xvfb on a free display number), so that a test
// driving the game's window with synthetic keys never shares the display with
// other tests that open windows at the same time.
//
//   PrivateDisplay display;
//   if (!display.Use()) GTEST_SKIP() << "no Xvfb";   // sets DISPLAY for this process
//   ... start the game and xdotool: they inherit DISPLAY ...

#include <sys/types.h>

#include <string>

namespace tesk::testing {

class PrivateDisplay {
 public:
  // Starts "Xvfb -displayfd" with one screen of the given size and depth and
  // waits until it accepts connections. Name() is ":N", or "" when the
  // server could not be started (no Xvfb on PATH).
  explicit PrivateDisplay(const std::string& screen = "1280x1024x24");
  ~PrivateDisplay();  // stops the server
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& Name() const { return m_name; }
  // The X server's process id (-1 when none was started).
  pid_t Pid() const { return m_pid; }

  // Points this process's DISPLAY at the server; false when there is none.
  bool Use() const;

  // Starts a window manager (openbox) on the server and waits until it
  // manages windows, so that the game's window gets a frame, fullscreen
  // states and WM_DELETE_WINDOW the way a desktop gives them. False when
  // there is no server or no openbox; the window manager ends with the server.
  bool StartWindowManager();
  // Whether a window manager has announced itself on the server
  // (_NET_SUPPORTING_WM_CHECK on its root window).
  bool WindowManagerRuns() const;

 private:
  pid_t m_pid = -1;
  pid_t m_windowManager = -1;
  std::string m_name;
};

}  // namespace tesk::testing
