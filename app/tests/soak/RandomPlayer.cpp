/*
 * Drives a running in-process game with random input: each Act call rolls once and may move or
 * click the mouse, press a key, drop window focus and later restore it, or issue a console command
 * such as loading a level, giving powerups or switching player. Every choice comes from one engine
 * seeded at construction, so a seed yields one sequence of draws. Note counts each action by kind,
 * logs the last 40 non-move actions and folds each action into a running digest. Save actions
 * raise a flag that TakeSaved reports and clears.
 */
#include "app/tests/soak/RandomPlayer.h"

#include <SDL.h>

#include "app/InProcessGame.h"
#include "engine/core/EventSystem.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"

namespace tesk {
namespace {

// Keys a player presses: the menus' and dialogs' keys and those the levels
// bind (aim, fire, swap, pause).
const SDL_Keycode kKeys[] = {SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE, SDLK_TAB,  SDLK_UP, SDLK_DOWN,
                             SDLK_LEFT,   SDLK_RIGHT,  SDLK_p,     SDLK_BACKSPACE, SDLK_a, SDLK_1};

// Screens as the menus change to them: whole screens by GotoScreen, boxes
// pushed over the screen shown with what their buttons fire beside.
const char* const kScreenLines[] = {
    "GotoScreen MainMenu",
    "GotoScreen ModeSelect",
    "PushDialog Options; event RefreshOptions",
    "PushDialog Credits",
    "PushDialog Profiles",
    "PushDialog Stats1; Event ShowScreenStats1",
    "PushDialog PowerupUpgrades; Event RefreshPowerupUpgradeScreen",
    "PushDialog TreasureRoom; Event ShowScreenTreasureRoom",
    "PushDialog BallSetShop; Event SelectBallSetForPurchase glass",
    "PushDialog ShooterShop; Event SelectShooterForPurchase Falcon",
    "Event UINoticeText #WelcomeMessage; PushDialog Notice",
    "PushDialog Help"};

const char* const kDifficulties[] = {"easy", "medium", "hard"};

const char* const kPowerups[] = {"Reverse",  "Slow",      "Stop",       "Wild",       "ColorBomb",
                                 "ColorSort", "Fireball", "ColorCloud", "SpeedShot",  "LightningBolt",
                                 "MatchHighlighter", "Net", "Scorpion", "ColorReplacer", "Sandstorm",
                                 "TrainBlocker"};

// Freeplay and the puzzles start from their menus (ModeSelect), not by name.
const char* const kCampaigns[] = {"sample_linear"};

// The element count of a built-in array, as an int at compile time, fit for Roll's argument; for
// example, Count(kKeys) is 12.
template <typename T, std::size_t N>
constexpr int Count(const T (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

const std::vector<std::string>& RandomPlayer::Levels() {
  // Built once, on the first call. Command appends a difficulty to an entry to form the Load
  // arguments, for example "Vale02 puzzle hard".
  static const std::vector<std::string> levels = {
      "Vale01 classic",  "Vale02 classic",  "Vale03 classic",         "Vale01 battle",
      "Vale01 centipede", "Vale01 crossingthenile", "Vale01 puzzle",   "Vale02 puzzle",
      "Vale03 puzzle",   "Vale01 survival", "Vale02 survival",        "Vale03 survival",
      "Vale01 endless",  "Vale01 treasurehunter"};
  return levels;
}

RandomPlayer::RandomPlayer(InProcessGame& game, std::uint32_t seed) : m_game(game), m_random(seed) {}

// A uniform draw from 0 to below - 1, both ends included, so below must be at least 1. Every
// random choice passes through here in call order, so adding or reordering a call shifts every
// later draw for a seed.
int RandomPlayer::Roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

// Counts the action by kind, logs it unless it is a mouse move, and hashes its text into the
// digest.
void RandomPlayer::Note(const std::string& kind, const std::string& detail) {
  ++m_counts[kind];
  if (kind != "move") {
    m_recent.push_back("frame " + std::to_string(m_frame) + ": " + kind + " " + detail);
    if (m_recent.size() > 40) m_recent.pop_front();
  }
  // Each byte of "kind detail;" is xored in, then the digest is multiplied by a fixed odd
  // constant. The digest therefore depends on the content and order of every noted action, moves
  // included.
  for (const char c : kind + " " + detail + ";") {
    m_digest ^= static_cast<unsigned char>(c);
    m_digest *= 1099511628211ull;
  }
}

// Reports whether a save was issued since the last call and clears the flag, so each save is
// reported once.
bool RandomPlayer::TakeSaved() {
  const bool saved = m_saved;
  m_saved = false;
  return saved;
}

// Queues a key-down event, then a key-up event, both with the same keysym and modifiers. Without a
// window, the window id is 0.
void RandomPlayer::PressKey(int key, std::uint16_t modifiers) {
  SDL_Window* window = m_game.Window();
  const Uint32 id = window ? SDL_GetWindowID(window) : 0;
  for (const Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = id;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }
}

void RandomPlayer::Act(long frame) {
  m_frame = frame;
  SDL_Window* window = m_game.Window();
  int width = 800, height = 600;
  if (window) SDL_GetWindowSize(window, &width, &height);

  // A pending focus loss ends at the first frame at or after m_focusBackAt. The value -1 means
  // none is pending.
  if (m_focusBackAt >= 0 && frame >= m_focusBackAt) {
    m_focusBackAt = -1;
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    event.window.windowID = window ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&event);
    Note("focus-gained", "");
  }

  // Points are drawn on a fixed grid and scaled to the window, so that the
  // choices, and the digest, do not depend on the window's size.
  const auto point = [&](int& x, int& y) {
    x = Roll(1024);
    y = Roll(768);
    return std::to_string(x) + "," + std::to_string(y);
  };
  // Maps a grid value to pixels by integer division; for example, x 512 on the 1024 grid in an
  // 800-wide window gives 400.
  const auto scaled = [](int value, int grid, int size) { return value * size / grid; };
  // Out of 1000: 0-299 move, 300-359 click, 360-399 key, 400-402 Alt+Enter, 403-404 focus loss,
  // 405-411 command. Rolls of 412 and above do nothing this frame.
  const int roll = Roll(1000);
  int x = 0, y = 0;
  if (roll < 300) {
    Note("move", point(x, y));
    m_game.MoveMouse(scaled(x, 1024, width), scaled(y, 768, height));
  } else if (roll < 360) {
    Note("click", point(x, y));
    m_game.Click(scaled(x, 1024, width), scaled(y, 768, height));
  } else if (roll < 400) {
    const int key = kKeys[Roll(Count(kKeys))];
    PressKey(key, KMOD_NONE);
    Note("key", SDL_GetKeyName(key));
  } else if (roll < 403) {
    PressKey(SDLK_RETURN, KMOD_LALT);
    Note("alt+enter", "");
  } else if (roll < 405 && m_focusBackAt < 0) {
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = window ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&event);
    // Focus returns between 1 and 120 frames later.
    m_focusBackAt = frame + 1 + Roll(120);
    Note("focus-lost", "");
  } else if (roll < 412) {
    Command();
  }
}

void RandomPlayer::Command() {
  std::string name, arguments;
  // Twelve equal outcomes: screen lines and level loads take two each, every other case takes one,
  // and 11 falls to the default campaign start.
  switch (Roll(12)) {
    case 0:
    case 1: {
      const std::string line = kScreenLines[Roll(Count(kScreenLines))];
      Note("screen", line);
      // The line is noted even when there is no command system to run it.
      if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteCommandString(line);
      return;
    }
    case 2:
    case 3:
      name = "Load";
      arguments = Levels()[static_cast<std::size_t>(Roll(static_cast<int>(Levels().size())))] + " " +
                  kDifficulties[Roll(Count(kDifficulties))];
      break;
    case 4:
      name = "RestartLevel";
      break;
    case 5:
      name = "NextLevel";
      break;
    case 6:
      name = Roll(2) ? "Pause" : "Unpause";
      break;
    case 7:
      name = "GivePowerup";
      arguments = kPowerups[Roll(Count(kPowerups))];
      break;
    case 8:
      name = "GiveCoins";
      arguments = std::to_string(1 + Roll(500));
      break;
    case 9:
      SwitchPlayer();
      return;
    case 10:
      name = "Event";
      arguments = "SaveProfile";
      m_saved = true;
      break;
    default:
      name = "StartNewCampaign";
      arguments = kCampaigns[Roll(Count(kCampaigns))];
      break;
  }
  Note(name, arguments);
  m_game.Execute(name, arguments);
}

// As the players' dialog does it: the entry chosen, then committed; the
// dialog opened first when it is not the screen on top.
void RandomPlayer::SwitchPlayer() {
  // The choice is drawn whatever the game shows, so that one seed makes one
  // sequence of draws.
  const int pick = Roll(1000);
  Note("switch-player", std::to_string(pick));
  const std::vector<std::string> stack = m_game.Stack();
  // When the players' box is not on top, this call only opens it and switches nobody; a later call
  // makes the choice. These log lines bypass Note, so they change neither the counts nor the
  // digest.
  if (stack.empty() || stack.back() != "Profiles") {
    m_recent.push_back("  (the players' box opened)");
    m_game.Execute("PushDialog", "Profiles");
    return;
  }
  ProfileSystem* profiles = GetProfileSystem();
  ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
  if (!list || list->GetNames().empty()) return;
  const auto& names = list->GetNames();
  // The draw is folded onto the names; for example, pick 437 with 3 names gives 437 % 3 = 2, the
  // third name.
  const std::string name = names[static_cast<std::size_t>(pick) % names.size()].str();
  m_recent.push_back("  (chose " + name + ")");
  NamedParams params;
  params.Set("String", name);
  // The selection is fired before the commit. The switch is then flagged as a save for TakeSaved.
  EventSystem::Get().FireEvent("OnSelectedProfile", &params);
  EventSystem::Get().FireEvent("CommitSelectedProfile");
  m_saved = true;
}

}  // namespace tesk
