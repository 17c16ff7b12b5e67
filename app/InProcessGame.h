#pragma once
// InProcessGame: the whole program started inside a benchmark or test
// process, headless (SDL's offscreen video on the real OpenGL device, no
// sound, message boxes answered safely), with private data folders, and
// driven one frame at a time: console commands, keys and the mouse as SDL
// events, the screen stack read back. One per process (the application is
// a singleton). Frames run free: presents are not paced.
//
//   InProcessGame game;
//   if (!game.Started()) return;
//   game.Execute("Load", "Vale01 classic medium");
//   game.RunUntil([&] { return game.StackIs({"Playing", "Classic_Hud", "HowToPlayClassic"}); }, 20000);
//   game.PressKey(SDLK_RETURN);
//   IDirect3DDevice8* device = game.Device();
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/ConsoleSubsystems.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "compat/win32/Messages.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "game/flow/TheGame.h"
#include "platform/dx8/DX8Renderer.h"
#include "platform/win32/Win32Application.h"

namespace tesk {

class InProcessGame {
 public:
  // With `userFolder` the player's data lives there and stays after the
  // game (a later start finds it); without, in a temporary folder removed
  // at the end.
  explicit InProcessGame(const std::filesystem::path& userFolder = {}) {
    if (userFolder.empty()) {
      char pattern[] = "/tmp/zemti-inprocess-XXXXXX";
      if (!mkdtemp(pattern)) return;
      m_folder = pattern;
      m_removeFolder = true;
    } else {
      std::error_code made;
      std::filesystem::create_directories(userFolder, made);
      m_folder = std::filesystem::absolute(userFolder, made);
    }
    setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZEMTI_MSGBOX_POLICY", "safe", 0);
    SetFreeRunning(true);
    // The game's data lies beside the built program (build/bin/data).
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    for (const std::filesystem::path& bin :
         {binary ? std::filesystem::path(binary) / "bin" : std::filesystem::path(),
          self.parent_path().parent_path() / "bin"}) {
      if (!bin.empty() && std::filesystem::exists(bin / "data", error)) {
        std::filesystem::current_path(bin, error);
        break;
      }
    }
    (void)GetTheGameSubsystem().DoesExist();
    Win32Application& app = Win32Application::Get();
    if (!app.Startup()) return;
    m_started = true;
    Execute("PlayCinematics", "0");   // no intro
    // The start-up loading, then the first screens.
    RunUntil([] {
      for (auto* subsystem : GetSubsystemManager().GetStartList())
        if (!subsystem->IsPreloaded()) return false;
      return true;
    }, 100000, true);
  }

  ~InProcessGame() {
    if (m_started) {
      Win32Application& app = Win32Application::Get();
      app.RequestShutdown(false);
      app.RunFrame();
    }
    std::error_code error;
    if (m_removeFolder) std::filesystem::remove_all(m_folder, error);
  }

  InProcessGame(const InProcessGame&) = delete;
  InProcessGame& operator=(const InProcessGame&) = delete;

  bool Started() const { return m_started; }

  void Frame() { Win32Application::Get().RunFrame(); }

  // Runs frames (sleeping 1 ms between them when asked, so that loader
  // threads get on) until the condition holds; false when it did not within
  // the frames given.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames, bool sleep = true) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      PumpAndFrame();
      if (sleep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  // One frame as the main loop runs it: the window's messages first.
  void PumpAndFrame() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    Frame();
  }

  void Execute(const std::string& name, const std::string& arguments) {
    if (GetCommandSubsystem().IsReady()) GetCommandSubsystem().Get()->Execute(name, arguments);
  }

  std::vector<std::string> Stack() const {
    std::vector<std::string> names;
    if (GameUI* ui = GetGameUI())
      for (const UIScreen* screen : ui->GetActiveStack()) names.push_back(screen->GetName());
    return names;
  }
  bool StackIs(const std::vector<std::string>& names) const { return Stack() == names; }

  // No screen moving in or out and the top one taking input.
  bool AtRest() const {
    GameUI* ui = GetGameUI();
    if (!ui || !ui->GetCurrentReadyScreen()) return false;
    for (const UIScreen* screen : ui->GetActiveStack())
      if (!screen->IsAnimationFinished()) return false;
    return true;
  }

  SDL_Window* Window() const {
    for (Uint32 id = 1; id < 16; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
  }

  void PressKey(SDL_Keycode key) {
    SDL_Window* window = Window();
    for (Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
      SDL_Event event{};
      event.key.type = type;
      event.key.windowID = window ? SDL_GetWindowID(window) : 0;
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.sym = key;
      event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      SDL_PushEvent(&event);
    }
  }

  void TypeText(const std::string& text) {
    SDL_Window* window = Window();
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = window ? SDL_GetWindowID(window) : 0;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    SDL_PushEvent(&event);
  }

  void MoveMouse(int x, int y) {
    SDL_Window* window = Window();
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = window ? SDL_GetWindowID(window) : 0;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }

  void Click(int x, int y) {
    MoveMouse(x, y);
    LeftButton(true, x, y);
    LeftButton(false, x, y);
  }

  // The pointer put at a window point the way a real mouse moves it: SDL's
  // own pointer state follows (the game reads the pointer from it between
  // events; the offscreen video has no pointer of its own, so SDL moves its
  // state and reports the motion itself).
  void WarpMouse(int x, int y) {
    if (SDL_Window* window = Window()) SDL_WarpMouseInWindow(window, x, y);
  }

  // The first button pressed (down) or let go at a window point; a drag
  // moves the mouse between the two.
  void LeftButton(bool down, int x, int y) {
    SDL_Window* window = Window();
    SDL_Event event{};
    event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window ? SDL_GetWindowID(window) : 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  // The graphics device the game draws with; null before it exists.
  IDirect3DDevice8* Device() const {
    auto* renderer = dynamic_cast<DX8Renderer*>(GetRenderer());
    return renderer ? renderer->GetD3DDevice() : nullptr;
  }

  // The main menu with a player named (a fresh game asks for a name over
  // it, then thanks the player).
  bool ReachMainMenu() {
    const auto onMainMenu = [&] {
      const auto stack = Stack();
      return !stack.empty() && stack.front() == "MainMenu";
    };
    if (!RunUntil(onMainMenu, kPatienceFrames)) return false;
    // Without a player the name box comes over the menu a few frames after
    // the menu itself: it is waited for, not taken as absent.
    const ProfileSystem* profiles = GetProfileSystem();
    const bool noPlayers =
        profiles && profiles->GetProfileList() && profiles->GetProfileList()->GetNames().empty();
    if (RunUntil([&] { return StackIs({"MainMenu", "NewPlayer"}) || (!noPlayers && StackIs({"MainMenu"})); },
                 kPatienceFrames) &&
        StackIs({"MainMenu", "NewPlayer"})) {
      // Keys reach a box only once it has come in and takes input.
      if (!RunUntil([&] { return AtRest(); }, kPatienceFrames)) return false;
      TypeText("Bench");
      PumpAndFrame();
      PressKey(SDLK_RETURN);
      if (!RunUntil([&] { return StackIs({"MainMenu", "NewPlayer", "ThankYouKindred"}) && AtRest(); },
                    kPatienceFrames))
        return false;
      PressKey(SDLK_RETURN);
      // The thank-you box calls the adventure in: the main menu shows alone
      // for a few frames, then the map comes (or a box saying it cannot).
      // The map is left with Escape once it takes keys.
      const std::vector<std::string> map = {"CampaignMap", "CampaignMapHud"}, box = {"MainMenu", "MessageBox"};
      if (!RunUntil([&] { return StackIs(map) || StackIs(box); }, kPatienceFrames)) return false;
      if (StackIs(box)) {
        if (!RunUntil([&] { return AtRest(); }, kPatienceFrames)) return false;
        PressKey(SDLK_RETURN);
      } else {
        for (int tries = 0; StackIs(map); ++tries) {
          if (tries == 100 || !RunUntil([&] { return AtRest(); }, kPatienceFrames)) return false;
          PressKey(SDLK_ESCAPE);
          RunUntil([&] { return !StackIs(map); }, 30);
        }
      }
    }
    return RunUntil([&] { return StackIs({"MainMenu"}); }, kPatienceFrames);
  }

  // The sample classic level loaded from the main menu, its how-to-play
  // box over it, as "Play" starts it.
  bool LoadSampleLevel() {
    if (!ReachMainMenu()) return false;
    // The menu's entrance ends first: a screen still animating is left on
    // the stack under the level.
    for (int i = 0; i < 120; ++i) {
      PumpAndFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Execute("Load", "Vale01 classic medium");
    return RunUntil([&] { return StackIs({"Playing", "Classic_Hud", "HowToPlayClassic"}); }, kPatienceFrames);
  }

  // The level in play: the how-to-play box closed with Return.
  bool StartPlaying() {
    PressKey(SDLK_RETURN);
    return RunUntil([&] { return StackIs({"Playing", "Classic_Hud"}); }, kPatienceFrames);
  }

  // Frames (with their 1 ms sleeps) given to anything awaited: long enough
  // for a machine ten times slower than a busy one.
  static constexpr int kPatienceFrames = 60000;

 private:
  std::filesystem::path m_folder;
  bool m_removeFolder = false;
  bool m_started = false;
};

}  // namespace tesk
