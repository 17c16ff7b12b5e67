#pragma once
// The built game on an X display, driven the way a player drives it: its
// window found and focused, keys and text typed into it, clicks at client
// points, screenshots read back, the window closed as a window manager's
// close button does. Everything waits by polling with generous limits (a
// loaded build machine may take many seconds for a frame) and no key that
// acts on the game is ever sent twice because an answer is slow (only the
// stack key, which asks and changes nothing, goes again).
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
#include <utility>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace tesk::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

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
  // How long a stack-key press waits for its report before the key goes
  // again, and how long the next press waits for such answers still owed.
  static constexpr std::chrono::seconds kStackAskAgainAfter{5};
  static constexpr std::chrono::seconds kStackOwedWait{3};
  // Kept for older callers; nothing waits a fixed time any more.
  static constexpr std::chrono::milliseconds kSettle{800};

  // Starts `program` with its user data under `folder` (see
  // GameEnvironment), both output streams in folder/outputName. With
  // `environment` given, the game runs with it instead (GameEnvironment's
  // entries changed as the test needs).
  DrivenGame(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, const std::string& outputName = "game.txt",
             const std::string& videoDriver = "x11", const std::vector<std::string>& environment = {});

  // `arguments` with the stack key's binding in front.
  static std::vector<std::string> WithStackKey(std::vector<std::string> arguments);

  // Waits until the program shows a window, then focuses it so that it gets
  // the keys; false when none appeared within `limit`. Keys, Type and Click
  // focus it again first when it lost the focus. The game window is the
  // program's first (developer tools' windows, made later, come after it).
  bool FindWindow(std::chrono::seconds limit = kPatience);

  // Other windows of the program (developer tools): the X id of a visible
  // window whose title is exactly `title`, once one shows; empty after
  // `limit`.
  std::string FindWindowByTitle(const std::string& title, std::chrono::seconds limit = kPatience);
  // Whether such a window is visible now.
  bool IsWindowWithTitleVisible(const std::string& title);
  // Focuses `window`, then sends keys to it; clicks button 1 at a point of it.
  void KeysToWindow(const std::string& window, const std::string& keys);
  void ClickInWindow(const std::string& window, int x, int y);
  // A picture of that window's client area (its child windows included).
  bool ScreenshotOf(const std::string& window, const std::filesystem::path& png);
  // Its client area on the screen; nothing when it cannot be read.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Geometry> GeometryOf(const std::string& window);
  // The same read from the X server itself: the client area's top-left
  // pixel on the screen and its size. (xdotool's answer counts a window
  // manager's frame offset twice in the position.)
  std::optional<Geometry> ClientAreaOf(const std::string& window) const;
  // The screen's size.
  std::optional<Geometry> ScreenArea() const;
  // Asks that window to close as a window manager's close button does.
  bool RequestCloseOf(const std::string& window);
  // Asks the window manager to put that window into (or out of) its
  // full-screen state, as its own full-screen action or a pager does.
  bool RequestFullscreenStateOf(const std::string& window, bool fullscreen);
  // The same for being maximized (both ways).
  bool RequestMaximizedStateOf(const std::string& window, bool maximized);
  // Developer mode opens the control panel beside the game; on a display
  // without room beside it, in the screen's corner that covers the least of
  // the game, behind the game window. Closes it as its close button does
  // (it only hides) and waits until it is gone; false when none showed
  // within `limit`.
  bool CloseControlPanel(std::chrono::seconds limit = kPatience);
  const std::string& Window() const { return m_window; }
  // Whether the game window has the X input focus now (false without X).
  bool HasKeyboardFocus() const;
  // Where the pointer stands now, in client pixels of the game window;
  // nothing without X.
  std::optional<std::pair<int, int>> PointerInWindow() const;
  // As the window manager tells them (_NET_CLIENT_LIST_STACKING,
  // _NET_ACTIVE_WINDOW): the managed windows bottom first, the window it
  // made active (0 for none), whether window `upper` stands over `lower`
  // (ids as FindWindowByTitle gives them), and all of it as text for a
  // failure's message.
  std::vector<unsigned long> StackingOrder() const;
  unsigned long ActiveWindowId() const;
  bool IsStackedOver(const std::string& upper, const std::string& lower) const;
  std::string DescribeStacking() const;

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

  // Presses the stack key and waits for the whole report: the screens'
  // names, bottom first; nothing when no report came within `limit`. A press
  // that brings no answer within kStackAskAgainAfter (then twice that, ...)
  // is sent again (a window of the game's developer tools may have taken
  // it); a later answer to such a press is never taken for the next
  // report.
  std::optional<std::vector<std::string>> Stack(std::chrono::seconds limit = kPatience);
  // Reads the stack until it is `expected` (screens build and animate over
  // several frames), then waits until the game says that its screens are at
  // rest (the entrances have played, the top screen takes input), so that
  // it gets the next key and a screenshot shows the finished screen; false
  // after `limit`. LastStack() is the last report.
  bool WaitForStack(const std::vector<std::string>& expected, std::chrono::seconds limit = kPatience);
  // A game just started, up to `stack`: its start-up has finished, its
  // window is found and `stack` is at rest (a box over the main menu,
  // say); false otherwise (LastStack() and Output() say where it stopped).
  bool StartsTo(const std::vector<std::string>& stack);
  // Alt+F4, then the game ends by itself with exit code 0.
  bool QuitsWithAltF4();
  // As WaitForStack, for a stack shown now that may be about to move on:
  // false as soon as another stack is shown (the caller reads that one).
  bool StaysAtRestAs(const std::vector<std::string>& expected, std::chrono::seconds limit);
  // After the thank-you box of a new player, which starts the adventure:
  // back on the main menu. The adventure comes up on its map (the main menu
  // alone that shows while the map loads is passed over) and is left with
  // Escape; without the campaign map it returns to the menus with a box
  // saying its map could not be loaded, which is closed.
  bool WaitForMenuAfterThankYou();
  // Leaves the adventure's map with Escape (saved, for the main menu); true
  // once the stack shows something else than the map (the caller waits for
  // the screens it expects). The map's display takes no key while its help
  // window fades in, which happens as the map arrives and again as it takes
  // the player's clicks, a second of the game's clock later, when the stack
  // may well have been seen at rest: a press that left the map as it was is
  // pressed again, but only while the map is all there is.
  bool LeaveTheAdventureMap();
  std::string LastStack() const;
  const std::vector<std::string>& LastStackNames() const { return m_lastStack; }

  // A screenshot of the window's client area as PNG, taken in this process
  // (see WindowCapture.h); false when it failed. With the stack key bound it
  // shows a frame that the game presented after the call.
  bool Screenshot(const std::filesystem::path& png);
  // The same picture kept in memory (RGB, see CaptureWindowPicture): no
  // file is written or decoded, so a test can look many times a second.
  // LastStackNames() is then the stack that frame showed.
  bool Picture(ImageData* picture);
  // The colour of a client pixel, from a fresh screenshot or from a file
  // (read by the engine's PNG codec). The last file read is kept decoded
  // until it changes, so that a test can look at many pixels of one
  // screenshot without decoding it again for each (which, on a loaded
  // machine, takes long enough for the game to play on unseen).
  std::optional<Rgb> Pixel(int x, int y);
  std::optional<Rgb> PixelOf(const std::filesystem::path& png, int x, int y) const;
  // How many pixels of the client box [x0, x1) x [y0, y1), every second one
  // each way, differ clearly (by more than 60 in the sum of their channels)
  // between two screenshots; each is read whole before the other.
  int DifferingPixels(const std::filesystem::path& a, const std::filesystem::path& b, int x0, int y0, int x1,
                      int y1) const;

  // Takes screenshots into `png` until `done` holds for one; false after
  // `limit`. A screenshot shows a frame presented after the call, so each
  // look is at a new frame.
  bool ScreenshotsUntil(const std::filesystem::path& png, std::chrono::seconds limit,
                        const std::function<bool(const std::filesystem::path&)>& done);

  // Asks the window to close the way a window manager does (the
  // WM_DELETE_WINDOW message); false when it could not be sent.
  bool RequestClose() { return RequestCloseOf(m_window); }

  // The game's log file (written with "-Developer 1"), as far as written.
  std::string Log() const;
  // With "-LogFrameTimes 1": waits until the log shows a frame started
  // `seconds` after the last one logged now, so that the game and its
  // windows have run that long since, whatever the machine's load; false
  // when no such frame came within `limit`.
  bool WaitForFramesSpanning(double seconds, std::chrono::seconds limit = kPatience);
  bool WaitForLog(const std::string& text, std::size_t count = 1, std::chrono::seconds limit = kPatience);

  // The mouse as a player moves it: to a client point of the window (an
  // absolute move; with the stack key bound, returns once the game has taken
  // the motion), or by an offset from where it is (a relative move, as a
  // mouse's own motion); button 1 (left) or 3 (right) pressed and released
  // where the pointer is.
  void MoveMouse(int x, int y);
  void MoveMouseBy(int dx, int dy);
  void ClickButton(int button = 1);
  // The button held down where the pointer is, and let go. A drag moves
  // the mouse between the two with MoveMouseHeld, which sends no key (the
  // stack key goes with xdotool's clearing of modifiers, which lets held
  // buttons go): wait on pictures (ScreenshotNow) instead.
  void PressButton(int button = 1);
  void ReleaseButton(int button = 1);
  void MoveMouseHeld(int x, int y);
  // A picture of the window as it is now, taken without asking the game
  // anything; false when it failed.
  bool ScreenshotNow(const std::filesystem::path& png);

  // A fresh game asks for a player's name over the main menu: types `name`
  // with Enter, then takes the thank-you box's Enter and leaves the
  // adventure that starts (WaitForMenuAfterThankYou); true once the main menu is
  // alone on the stack and at rest.
  bool NameTheFirstPlayer(const std::string& name);

 private:
  std::string Tool(const std::vector<std::string>& argv, std::chrono::seconds limit = kPatience) const;
  // Moves the pointer to the client point (x, y) of `window`, unless it is
  // there already.
  void MovePointerTo(const std::string& window, int x, int y) const;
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
  // Stack-key presses sent so far (answered or not).
  std::size_t m_stackPresses = 0;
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

// A game on an X server of its own with a screen of the given size
// ("800x600x24") and a window manager, for tests of where windows go;
// skipped without Xvfb (a shared display has the wrong size), openbox or
// xdotool.
class SizedScreenGameTest : public GameTest {
 protected:
  explicit SizedScreenGameTest(const std::string& screen) : display(screen) {}
  void SetUp() override;

  PrivateDisplay display;
};

}  // namespace tesk::testing
