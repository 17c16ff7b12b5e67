#include "testing/DrivenGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <thread>

#include "testing/WindowCapture.h"

#ifdef ZEMTI_TESTING_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace tesk::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    if (fs::exists(path)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
}

fs::path FindFileBelow(const fs::path& folder, const std::string& name) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename() == name) return it->path();
  }
  return {};
}

DrivenGame::DrivenGame(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::string& outputName, const std::string& videoDriver,
                       const std::vector<std::string>& environment)
    : GameProcess(program, arguments, environment.empty() ? GameEnvironment(folder, videoDriver) : environment,
                  folder / "cwd", folder / outputName),
      m_folder(folder) {
  const std::vector<std::string> bound = WithStackKey({});
  m_stackKeyBound = std::search(arguments.begin(), arguments.end(), bound.begin(), bound.end()) != arguments.end();
}

std::vector<std::string> DrivenGame::WithStackKey(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-bind", kStackKey,
                                       "ShowScreenStack; Echo EndOfScreenStack; "
                                       "EchoWhenUIAtRest ScreensAtRest; EchoAfterPresent FramePresented"});
  return arguments;
}

std::string DrivenGame::Tool(const std::vector<std::string>& argv, std::chrono::seconds limit) const {
  return RunTool(argv, m_folder, limit);
}

namespace {

// The numeric X ids in xdotool's answer, lowest first.
std::vector<unsigned long> WindowIds(const std::string& found) {
  std::vector<unsigned long> ids;
  std::size_t at = 0;
  while (at < found.size()) {
    std::size_t end = found.find('\n', at);
    if (end == std::string::npos) end = found.size();
    const std::string line = found.substr(at, end - at);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids.push_back(std::stoul(line));
    at = end + 1;
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

bool DrivenGame::FindWindow(std::chrono::seconds limit) {
  const std::string pid = std::to_string(Pid());
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    // The game's window is made on the program's first display connection,
    // so it has the lowest id of its windows.
    const std::vector<unsigned long> ids = WindowIds(Tool({"xdotool", "search", "--onlyvisible", "--pid", pid}));
    if (!ids.empty()) {
      m_window = std::to_string(ids.front());
      break;
    }
    if (std::chrono::steady_clock::now() > end || Ended()) return false;
    std::this_thread::sleep_for(200ms);
  }
  Focus();
  return true;
}

bool DrivenGame::IsWindowWithTitleVisible(const std::string& title) {
  const std::string pid = std::to_string(Pid());
  return !WindowIds(Tool({"xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^" + title + "$"})).empty();
}

std::string DrivenGame::FindWindowByTitle(const std::string& title, std::chrono::seconds limit) {
  const std::string pid = std::to_string(Pid());
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    const std::vector<unsigned long> ids =
        WindowIds(Tool({"xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^" + title + "$"}));
    if (!ids.empty()) return std::to_string(ids.front());
    if (std::chrono::steady_clock::now() > end || Ended()) return {};
    std::this_thread::sleep_for(200ms);
  }
}

namespace {

// xdotool's key command for a sequence of keys in its names: each key one
// argument (given as one, "F9 Escape" is no key at all and nothing is sent).
std::vector<std::string> KeyCommand(const std::string& keys) {
  std::vector<std::string> command = {"xdotool", "key", "--clearmodifiers", "--delay", "80"};
  std::istringstream words(keys);
  for (std::string key; words >> key;) command.push_back(key);
  return command;
}

}  // namespace

void DrivenGame::KeysToWindow(const std::string& window, const std::string& keys) {
  Tool({"xdotool", "windowactivate", "--sync", window});
  Tool({"xdotool", "windowfocus", "--sync", window});
  Tool(KeyCommand(keys));
}

void DrivenGame::ClickInWindow(const std::string& window, int x, int y) {
  MovePointerTo(window, x, y);
  Tool({"xdotool", "click", "1"});
}

bool DrivenGame::ScreenshotOf(const std::string& window, const fs::path& png) {
  if (window.empty()) return false;
  std::error_code ignored;
  fs::remove(png, ignored);
  if (m_decoded.file == png) m_decoded = DecodedPicture{};
  return CaptureWindow(std::stoul(window), png);
}

std::optional<DrivenGame::Geometry> DrivenGame::GeometryOf(const std::string& window) {
  const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
  Geometry g;
  int found = 0;
  auto read = [&](const char* key, int& out) {
    const std::size_t at = shell.find(std::string(key) + "=");
    if (at == std::string::npos) return;
    out = std::atoi(shell.c_str() + at + std::strlen(key) + 1);
    ++found;
  };
  read("X", g.x);
  read("Y", g.y);
  read("WIDTH", g.width);
  read("HEIGHT", g.height);
  if (found != 4) return std::nullopt;
  return g;
}

std::optional<DrivenGame::Geometry> DrivenGame::ClientAreaOf(const std::string& window) const {
#ifdef ZEMTI_TESTING_HAVE_X11
  if (window.empty()) return std::nullopt;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  std::optional<Geometry> out;
  const ::Window id = static_cast<::Window>(std::stoul(window));
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  if (XGetWindowAttributes(display, id, &attributes) &&
      XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    out = Geometry{x, y, attributes.width, attributes.height};
  }
  XCloseDisplay(display);
  return out;
#else
  (void)window;
  return std::nullopt;
#endif
}

std::optional<DrivenGame::Geometry> DrivenGame::ScreenArea() const {
#ifdef ZEMTI_TESTING_HAVE_X11
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const Geometry out{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
  XCloseDisplay(display);
  return out;
#else
  return std::nullopt;
#endif
}

bool DrivenGame::HasKeyboardFocus() const {
  if (m_window.empty()) return false;
#ifdef ZEMTI_TESTING_HAVE_X11
  if (Display* display = XOpenDisplay(nullptr)) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    return std::to_string(focus) == m_window;
  }
#endif
  return false;
}

namespace {

// The X ids an xprop answer of the root window lists ("... # 0x80000f, 0x400006").
std::vector<unsigned long> RootWindowIds(const std::string& answer) {
  std::vector<unsigned long> ids;
  const std::size_t hash = answer.find('#');
  if (hash == std::string::npos) return ids;
  for (std::size_t at = answer.find("0x", hash); at != std::string::npos; at = answer.find("0x", at + 2)) {
    ids.push_back(std::strtoul(answer.c_str() + at, nullptr, 16));
  }
  return ids;
}

}  // namespace

bool DrivenGame::WaitForFramesSpanning(double seconds, std::chrono::seconds limit) {
  const auto lastFrameTime = [this]() -> double {
    const std::string log = Log();
    const std::string mark = "Frame start time = ";
    const std::size_t at = log.rfind(mark);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + mark.size());
  };
  const auto end = std::chrono::steady_clock::now() + limit;
  double start = -1.0;
  while ((start = lastFrameTime()) < 0.0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  while (lastFrameTime() < start + seconds) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::vector<unsigned long> DrivenGame::StackingOrder() const {
  return RootWindowIds(Tool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}));
}

unsigned long DrivenGame::ActiveWindowId() const {
  const std::vector<unsigned long> ids = RootWindowIds(Tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"}));
  return ids.empty() ? 0 : ids.front();
}

bool DrivenGame::IsStackedOver(const std::string& upper, const std::string& lower) const {
  if (upper.empty() || lower.empty()) return false;
  const std::vector<unsigned long> order = StackingOrder();
  const auto up = std::find(order.begin(), order.end(), std::stoul(upper));
  const auto low = std::find(order.begin(), order.end(), std::stoul(lower));
  return up != order.end() && low != order.end() && up > low;
}

std::string DrivenGame::DescribeStacking() const {
  return "stacking (bottom first): " + Tool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}) +
         "active: " + Tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
}

void DrivenGame::Focus() {
  if (m_window.empty() || HasKeyboardFocus()) return;
  // Waits until the window is mapped, then until it has the focus.
  Tool({"xdotool", "windowfocus", "--sync", m_window});
}

void DrivenGame::Keys(const std::string& keys) {
  Focus();
  Tool(KeyCommand(keys));
}

void DrivenGame::Type(const std::string& text) {
  Focus();
  Tool({"xdotool", "type", "--delay", "120", text});
}

namespace {

// The client point of `window` where the pointer stands now (nothing
// without X or when it cannot be read).
std::optional<std::pair<int, int>> PointerIn(const std::string& window) {
#ifdef ZEMTI_TESTING_HAVE_X11
  if (window.empty()) return std::nullopt;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = -1, windowY = -1;
  unsigned int buttons = 0;
  const bool read = XQueryPointer(display, static_cast<::Window>(std::stoul(window)), &root, &child, &rootX, &rootY,
                                  &windowX, &windowY, &buttons);
  XCloseDisplay(display);
  if (!read) return std::nullopt;
  return std::make_pair(windowX, windowY);
#else
  (void)window;
  return std::nullopt;
#endif
}

// Whether the pointer stands at the client point (x, y) of `window` now.
bool PointerAt(const std::string& window, int x, int y) { return PointerIn(window) == std::make_pair(x, y); }

}  // namespace

std::optional<std::pair<int, int>> DrivenGame::PointerInWindow() const { return PointerIn(m_window); }

// xdotool's --sync waits until the pointer has left where it was: asked for
// the point where it already stands, it waits out its own limit (about
// 15 s) before it gives up. A click on the same button as the last one (two
// dialogs in a row) needs no move.
void DrivenGame::MovePointerTo(const std::string& window, int x, int y) const {
  if (PointerAt(window, x, y)) return;
  Tool({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y)});
}

void DrivenGame::MoveMouse(int x, int y) {
  Focus();
  MovePointerTo(m_window, x, y);
  // The stack key's answer comes after the game has taken the motion that
  // went before it.
  if (m_stackKeyBound) Stack();
}

void DrivenGame::Click(int x, int y) {
  // The press lands where the game sees the pointer.
  MoveMouse(x, y);
  Tool({"xdotool", "click", "1"});
}

bool DrivenGame::WaitForAnswers(const char* line, std::chrono::seconds limit) {
  return WaitForOutput(line, CountOccurrences(Output(), kStackEnd), limit);
}

bool DrivenGame::PressAndWaitFor(const std::string& key, const std::string& text, std::chrono::seconds limit) {
  const std::size_t before = CountOccurrences(Output(), text);
  Keys(key);
  return WaitForOutput(text, before + 1, limit);
}

bool DrivenGame::PressAndWaitForLog(const std::string& key, const std::string& text, std::chrono::seconds limit) {
  const std::size_t before = CountOccurrences(Log(), text);
  Keys(key);
  return WaitForLog(text, before + 1, limit);
}

std::optional<std::vector<std::string>> DrivenGame::Stack(std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  auto left = [&end] {
    return std::max(std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now()), 0s);
  };
  // A press sent again below may still be answered: its report must not be
  // taken for this press's. Reports that stay away are taken as lost.
  std::size_t before = CountOccurrences(Output(), kStackEnd);
  if (m_stackPresses > before) {
    WaitForOutput(kStackEnd, m_stackPresses, std::min(left(), kStackOwedWait));
    before = CountOccurrences(Output(), kStackEnd);
  }
  m_stackPresses = before;
  // A press can be lost: a developer window that appears between the focus
  // check and the press takes it. Without an answer the key goes again,
  // after longer and longer waits, so that a game that is only slow (a
  // sanitizer build on a busy machine) is not flooded with reports.
  std::chrono::seconds wait = kStackAskAgainAfter;
  for (;;) {
    Keys(kStackKey);
    ++m_stackPresses;
    const std::chrono::seconds step = std::min(wait, left());
    if (WaitForOutput(kStackEnd, before + 1, step)) break;
    if (left() <= 0s || Ended()) return std::nullopt;
    wait *= 2;
  }
  // The report is what stands between the previous end marker and this one.
  const std::string output = Output();
  std::size_t from = 0;
  for (std::size_t i = 0; i < before; ++i) from = output.find(kStackEnd, from) + std::string(kStackEnd).size();
  const std::size_t to = output.find(kStackEnd, from);
  const std::string report = output.substr(from, to - from);
  std::vector<std::string> names;
  static const std::regex line(R"(CONSOLE: >>>(\S+))");
  for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) names.push_back((*it)[1]);
  m_lastStack = names;
  return names;
}

bool DrivenGame::WaitForStack(const std::vector<std::string>& expected, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
    if (left <= 0s) return false;
    // A report that does not come in time (Stack has asked again meanwhile)
    // ends the wait.
    const std::optional<std::vector<std::string>> stack = Stack(left);
    if (!stack) return false;
    if (*stack == expected) {
      // A screen that has just arrived plays its entrance animation and
      // takes no input until its hand-off; the game says when every
      // animation has played. Should the stack move on meanwhile, the
      // answer comes for whatever stack is then shown: read it again.
      const auto rest = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
      if (!WaitForAnswers(kScreensAtRest, std::max(rest, 1s))) return false;
      const std::optional<std::vector<std::string>> settled = Stack(std::max(rest, 1s));
      if (settled && *settled == expected) return true;
      continue;
    }
    // Asks again once the game has drawn what it did after the last report.
    WaitForAnswers(kFramePresented, left);
  }
}

bool DrivenGame::StartsTo(const std::vector<std::string>& stack) {
  return Started() && WaitForOutput("Finished starting up", 1, kPatience) && FindWindow() && WaitForStack(stack);
}

bool DrivenGame::QuitsWithAltF4() {
  Keys("alt+F4");
  return Wait(kPatience) && ExitCode() == 0;
}

bool DrivenGame::StaysAtRestAs(const std::vector<std::string>& expected, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::optional<std::vector<std::string>> stack = Stack(limit);
  if (!stack || *stack != expected) return false;
  const auto rest = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
  if (!WaitForAnswers(kScreensAtRest, std::max(rest, 1s))) return false;
  const std::optional<std::vector<std::string>> settled = Stack(std::max(rest, 1s));
  return settled && *settled == expected;
}

std::string DrivenGame::LastStack() const {
  std::string text = "screen stack:";
  for (const std::string& name : m_lastStack) text += " " + name;
  return text;
}

bool DrivenGame::Screenshot(const fs::path& png) {
  if (m_window.empty()) return false;
  std::error_code ignored;
  fs::remove(png, ignored);
  if (m_decoded.file == png) m_decoded = DecodedPicture{};
  // A frame the game presented after this call: what the test waited for is
  // on the window.
  if (m_stackKeyBound && (!Stack() || !WaitForAnswers(kFramePresented, kPatience))) return false;
  return CaptureWindow(std::stoul(m_window), png);
}

bool DrivenGame::Picture(ImageData* picture) {
  if (m_window.empty()) return false;
  if (m_stackKeyBound && (!Stack() || !WaitForAnswers(kFramePresented, kPatience))) return false;
  return CaptureWindowPicture(std::stoul(m_window), picture);
}

std::optional<Rgb> DrivenGame::Pixel(int x, int y) {
  const fs::path shot = m_folder / "pixel.png";
  if (!Screenshot(shot)) return std::nullopt;
  return PixelOf(shot, x, y);
}

const ImageData& DrivenGame::Decoded(const fs::path& png) const {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(png, error);
  const std::uintmax_t size = error ? 0 : fs::file_size(png, error);
  if (error) {
    m_decoded = DecodedPicture{};
    return m_decoded.picture;
  }
  if (m_decoded.file != png || m_decoded.written != written || m_decoded.size != size) {
    m_decoded = DecodedPicture{png, written, size, ReadPicture(png)};
  }
  return m_decoded.picture;
}

std::optional<Rgb> DrivenGame::PixelOf(const fs::path& png, int x, int y) const {
  const ImageData& picture = Decoded(png);
  if (picture.IsEmpty() || x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight()) {
    return std::nullopt;
  }
  const Rgba c = picture.GetPixelColor(x, y);
  return Rgb{c.r, c.g, c.b};
}

int DrivenGame::DifferingPixels(const fs::path& a, const fs::path& b, int x0, int y0, int x1, int y1) const {
  auto read = [&](const fs::path& png) {
    std::vector<std::optional<Rgb>> pixels;
    for (int y = y0; y < y1; y += 2) {
      for (int x = x0; x < x1; x += 2) pixels.push_back(PixelOf(png, x, y));
    }
    return pixels;
  };
  const std::vector<std::optional<Rgb>> first = read(a);
  const std::vector<std::optional<Rgb>> second = read(b);
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::optional<Rgb>& p = first[i];
    const std::optional<Rgb>& q = second[i];
    if (p && q && std::abs(p->r - q->r) + std::abs(p->g - q->g) + std::abs(p->b - q->b) > 60) ++differing;
  }
  return differing;
}

bool DrivenGame::CloseControlPanel(std::chrono::seconds limit) {
  constexpr const char* kPanelTitle = "Tesk Control Panel";
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::string panel = FindWindowByTitle(kPanelTitle, limit);
  if (panel.empty() || !RequestCloseOf(panel)) return false;
  while (IsWindowWithTitleVisible(kPanelTitle)) {
    if (std::chrono::steady_clock::now() > end || Ended()) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

namespace {

#ifdef ZEMTI_TESTING_HAVE_X11
// Sends a client message of `type` about `window` (an X id): to the window
// itself, or to the root window, where the window manager listens. `fill`
// writes the message's five longs (the display is there for atoms).
bool SendClientMessage(const std::string& window, const char* type, bool toRoot,
                       const std::function<void(Display*, long* data)>& fill) {
  if (window.empty()) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<::Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  fill(display, event.xclient.data.l);
  const Status sent =
      toRoot ? XSendEvent(display, DefaultRootWindow(display), False,
                          SubstructureRedirectMask | SubstructureNotifyMask, &event)
             : XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}
#endif

// Asks the window manager to add (or remove) one or two of a window's
// states (_NET_WM_STATE), as a pager asked by the user does.
bool RequestWindowState(const std::string& window, bool on, const char* first, const char* second) {
#ifdef ZEMTI_TESTING_HAVE_X11
  return SendClientMessage(window, "_NET_WM_STATE", true, [&](Display* display, long* data) {
    data[0] = on ? 1 : 0;  // add / remove
    data[1] = static_cast<long>(XInternAtom(display, first, False));
    data[2] = second ? static_cast<long>(XInternAtom(display, second, False)) : 0;
    data[3] = 2;  // asked for by the user, through a pager
  });
#else
  (void)window, (void)on, (void)first, (void)second;
  return false;
#endif
}

}  // namespace

bool DrivenGame::RequestCloseOf(const std::string& window) {
#ifdef ZEMTI_TESTING_HAVE_X11
  return SendClientMessage(window, "WM_PROTOCOLS", false, [](Display* display, long* data) {
    data[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    data[1] = CurrentTime;
  });
#else
  return false;
#endif
}

bool DrivenGame::RequestFullscreenStateOf(const std::string& window, bool fullscreen) {
  return RequestWindowState(window, fullscreen, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

bool DrivenGame::RequestMaximizedStateOf(const std::string& window, bool maximized) {
  return RequestWindowState(window, maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

std::string DrivenGame::Log() const {
  const fs::path log = FindFileBelow(m_folder / "data", "application.log");
  return log.empty() ? std::string() : ReadWholeFile(log);
}

bool DrivenGame::WaitForLog(const std::string& text, std::size_t count, std::chrono::seconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    if (CountOccurrences(Log(), text) >= count) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
}

void DrivenGame::MoveMouseBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;  // --sync would wait for a motion (above)
  // "--" so that a negative offset is not taken for an option.
  Tool({"xdotool", "mousemove_relative", "--sync", "--", std::to_string(dx), std::to_string(dy)});
}

void DrivenGame::ClickButton(int button) { Tool({"xdotool", "click", std::to_string(button)}); }
void DrivenGame::PressButton(int button) { Tool({"xdotool", "mousedown", std::to_string(button)}); }
void DrivenGame::ReleaseButton(int button) { Tool({"xdotool", "mouseup", std::to_string(button)}); }
void DrivenGame::MoveMouseHeld(int x, int y) {
  MovePointerTo(m_window, x, y);
}
bool DrivenGame::ScreenshotNow(const fs::path& png) {
  return !m_window.empty() && CaptureWindow(std::stoul(m_window), png);
}

bool DrivenGame::NameTheFirstPlayer(const std::string& name) {
  if (!WaitForStack({"MainMenu", "NewPlayer"})) return false;
  Type(name);
  Keys("Return");
  if (!WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) return false;
  Keys("Return");
  return WaitForMenuAfterThankYou();
}

bool DrivenGame::WaitForMenuAfterThankYou() {
  const std::vector<std::string> menu = {"MainMenu"}, box = {"MainMenu", "MessageBox"},
                                 map = {"CampaignMap", "CampaignMapHud"};
  // The transition over the main menu calls the adventure in, then moves
  // out while the map loads: the main menu alone shows for a few frames
  // before the map comes. The adventure always ends on its map or on a box.
  for (auto end = std::chrono::steady_clock::now() + kPatience;;) {
    const std::optional<std::vector<std::string>> stack = Stack();
    if (!stack || std::chrono::steady_clock::now() > end) return false;
    if (*stack == box) {
      // Without its map the adventure comes back with a box saying so.
      if (!WaitForStack(box)) return false;
      Keys("Return");
      return WaitForStack(menu);
    }
    if (*stack == map) break;
    WaitForAnswers(kFramePresented, kPatience);
  }
  // On its map the adventure is left with Escape (saved).
  return LeaveTheAdventureMap() && WaitForStack(menu);
}

bool DrivenGame::LeaveTheAdventureMap() {
  const std::vector<std::string> map = {"CampaignMap", "CampaignMapHud"};
  if (!WaitForStack(map)) return false;
  for (auto end = std::chrono::steady_clock::now() + kPatience;;) {
    Keys("Escape");
    for (int look = 0; look < 10; ++look) {
      const std::optional<std::vector<std::string>> stack = Stack();
      if (!stack || std::chrono::steady_clock::now() > end) return false;
      if (*stack != map) return true;
    }
  }
}

bool DrivenGame::ScreenshotsUntil(const std::filesystem::path& png, std::chrono::seconds limit,
                                  const std::function<bool(const std::filesystem::path&)>& done) {
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    if (Screenshot(png) && done(png)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void WindowManagedGameTest::SetUp() {
  DrivenGameTest::SetUp();
  if (IsSkipped() || program.empty()) return;
  if (!display.StartWindowManager()) GTEST_SKIP() << "needs openbox";
}

void SizedScreenGameTest::SetUp() {
  if (!display.Use()) GTEST_SKIP() << "needs Xvfb";
  if (!display.StartWindowManager()) GTEST_SKIP() << "needs openbox";
  GameTest::SetUp();
  if (program.empty()) return;
  if (RunTool({"sh", "-c", "command -v xdotool"}, folder).empty()) GTEST_SKIP() << "needs xdotool";
}

void DrivenGameTest::SetUp() {
  // A display of its own: other tests' windows never take its keys.
  if (!display.Use() && !std::getenv("DISPLAY")) GTEST_SKIP() << "needs Xvfb or an X display";
  GameTest::SetUp();
  if (program.empty()) return;
  if (RunTool({"sh", "-c", "command -v xdotool"}, folder).empty()) GTEST_SKIP() << "needs xdotool";
}

}  // namespace tesk::testing
