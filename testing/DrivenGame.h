#pragma once
// The built game on an X display, driven the way a player drives it: its
// window found and focused, keys and text typed into it, clicks at client
// points, screenshots read back, the window closed as a window manager's
// close button does. Everything waits by polling with generous limits (a
// loaded build machine may take many seconds for a frame) and no key is ever
// sent twice because an answer is slow.
//
//   class MyEndToEnd : public tesk::testing::DrivenGameTest {};
//   TEST_F(MyEndToEnd, Plays) {
//     DrivenGame game(program, DrivenGame::WithStackKey({"-PlayCinematics", "0"}), folder);
//     ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, DrivenGame::kPatience));
//     ASSERT_TRUE(game.FindWindow()) << game.Output();
//     ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.Output();
//     game.Keys("alt+F4");
//     ASSERT_TRUE(game.Wait(DrivenGame::kPatience));
//   }
//
// The screen stack is read through a key bound on the command line to
// "ShowScreenStack" followed by an end marker (WithStackKey adds the binding).
// The same key asks the game to say when its screens are at rest and when
// the next frame has been presented, so that a test waits for the game's own
// word, never for a guessed time: WaitForStack returns once the screen takes
// keys, and Screenshot pictures a frame drawn after the call.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace tesk::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// GameEnvironment(folder, videoDriver), and under the leak checker a
// suppression for the desktop-bus library that SDL's X11 video loads (it
// keeps a buffer to the end of the process).
std::vector<std::string> DisplayGameEnvironment(const std::filesystem::path& folder,
                                                const std::string& videoDriver = "x11");

// Polls until `path` exists; false after `limit`.
bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit);

// The first file named `name` below `folder` (the game's user data folder
// has the company and title folders inside); empty when there is none.
std::filesystem::path FindFileBelow(const std::filesystem::path& folder, const std::string& name);

class DrivenGame : public GameProcess {
 public:
  // How long any one step may take before the test gives up on it: only a
  // test that is already failing waits this long. A level's start under the
  // sanitizers, with every core busy and twice as many tests as cores, has
  // taken over a minute.
  static constexpr std::chrono::seconds kPatience{240};
  // The key WithStackKey binds, and the line it ends each report with.
  static constexpr const char* kStackKey = "F5";
  static constexpr const char* kStackEnd = "CONSOLE: EndOfScreenStack\n";
  // What the game says, for each press of the stack key, once its screens
  // are at rest (none moving in or out, the top one taking input), and once
  // the next frame has been presented.
  static constexpr const char* kScreensAtRest = "CONSOLE: ScreensAtRest\n";
  static constexpr const char* kFramePresented = "CONSOLE: FramePresented\n";
  // Kept for older callers; nothing waits a fixed time any more.
  static constexpr std::chrono::milliseconds kSettle{800};

  // Starts `program` with its user data under `folder` (see
  // DisplayGameEnvironment), both output streams in folder/outputName.
  DrivenGame(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, const std::string& outputName = "game.txt",
             const std::string& videoDriver = "x11");

  // `arguments` with the stack key's binding in front.
  static std::vector<std::string> WithStackKey(std::vector<std::string> arguments);

  // Waits until the program shows a window, then focuses it so that it gets
  // the keys; false when none appeared within `limit`. Keys, Type and Click
  // focus it again first when it lost the focus.
  bool FindWindow(std::chrono::seconds limit = kPatience);
  const std::string& Window() const { return m_window; }

  // Sends keys in xdotool's names ("Return", "alt+F4", "ctrl+a Escape").
  void Keys(const std::string& keys);
  void Type(const std::string& text);
  // Moves the mouse to a client point of the window, then clicks button 1
  // (with the stack key bound, once the game has seen the motion).
  void Click(int x, int y);

  // Presses `key` once and waits until `text` stands in the output once more
  // than before.
  bool PressAndWaitFor(const std::string& key, const std::string& text, std::chrono::seconds limit = kPatience);
  // The same for the game's log (see Log()): a key whose effect the game
  // logs (a developer binding such as "ApplicationTimescale 0.1") is known
  // to have arrived.
  bool PressAndWaitForLog(const std::string& key, const std::string& text, std::chrono::seconds limit = kPatience);

  // Presses the stack key once and waits for the whole report: the screens'
  // names, bottom first; nothing when no report came within `limit`.
  std::optional<std::vector<std::string>> Stack(std::chrono::seconds limit = kPatience);
  // Reads the stack until it is `expected` (screens build and animate over
  // several frames), then waits until the game says that its screens are at
  // rest (the entrances have played, the top screen takes input), so that
  // it gets the next key and a screenshot shows the finished screen; false
  // after `limit`. LastStack() is the last report.
  bool WaitForStack(const std::vector<std::string>& expected, std::chrono::seconds limit = kPatience);
  std::string LastStack() const;

  // A screenshot of the window's client area as PNG, taken in this process
  // (see WindowCapture.h); false when it failed. With the stack key bound it
  // shows a frame that the game presented after the call.
  bool Screenshot(const std::filesystem::path& png);
  // The colour of a client pixel, from a fresh screenshot or from a file
  // (read by the engine's PNG codec). The last file read is kept decoded
  // until it changes, so that a test can look at many pixels of one
  // screenshot without decoding it again for each (which, on a loaded
  // machine, takes long enough for the game to play on unseen).
  std::optional<Rgb> Pixel(int x, int y);
  std::optional<Rgb> PixelOf(const std::filesystem::path& png, int x, int y) const;

  // Takes screenshots into `png` until `done` holds for one; false after
  // `limit`. A screenshot shows a frame presented after the call, so each
  // look is at a new frame.
  bool ScreenshotsUntil(const std::filesystem::path& png, std::chrono::seconds limit,
                        const std::function<bool(const std::filesystem::path&)>& done);

  // Asks the window to close the way a window manager does (the
  // WM_DELETE_WINDOW message); false when it could not be sent.
  bool RequestClose();

  // The game's log file (written with "-Developer 1"), as far as written.
  std::string Log() const;
  bool WaitForLog(const std::string& text, std::size_t count = 1, std::chrono::seconds limit = kPatience);

  // The mouse as a player moves it: to a client point of the window (an
  // absolute move; with the stack key bound, returns once the game has taken
  // the motion), or by an offset from where it is (a relative move, as a
  // mouse's own motion); button 1 (left) or 3 (right) pressed and released
  // where the pointer is.
  void MoveMouse(int x, int y);
  void MoveMouseBy(int dx, int dy);
  void ClickButton(int button = 1);

  // A fresh game asks for a player's name over the main menu: types `name`
  // with Enter, then takes the thank-you box's Enter; true once the main
  // menu is alone on the stack and at rest.
  bool NameTheFirstPlayer(const std::string& name);

 private:
  std::string Tool(const std::vector<std::string>& argv, std::chrono::seconds limit = kPatience) const;
  // Gives the window the input focus again when it lost it.
  void Focus();
  // Waits until the game has answered every stack-key press so far with
  // `line` (kScreensAtRest or kFramePresented).
  bool WaitForAnswers(const char* line, std::chrono::seconds limit);

  // The picture PixelOf read last, and the file it came from as it was then.
  struct DecodedPicture {
    std::filesystem::path file;
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    ImageData picture;
  };
  const ImageData& Decoded(const std::filesystem::path& png) const;

  std::filesystem::path m_folder;
  mutable DecodedPicture m_decoded;
  std::string m_window;
  std::vector<std::string> m_lastStack;
  bool m_stackKeyBound = false;
};

// A test that drives the game on an X server of its own: skipped without
// xdotool or Xvfb (or, without Xvfb, a DISPLAY to share).
class DrivenGameTest : public GameTest {
 protected:
  void SetUp() override;

  PrivateDisplay display;
};

// A DrivenGameTest whose display runs a window manager (openbox), as a
// player's desktop does; skipped where there is none.
class WindowManagedGameTest : public DrivenGameTest {
 protected:
  void SetUp() override;
};

}  // namespace tesk::testing
