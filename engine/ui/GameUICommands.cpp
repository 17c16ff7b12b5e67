// The screen stack's console commands.

#include <climits>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"

namespace tesk {

namespace {

// Only space, tab, carriage return and line feed count as blanks; any other character is part of a
// word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips blanks from both ends; an empty or all-blank string gives an empty result.
std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// Reads at most two blank-separated words and ignores the rest; a missing word comes back empty.
// For "  Menu  Fade extra" the result is ("Menu", "Fade"), and for "Menu" it is ("Menu", "").
std::pair<std::string, std::string> GameUI::SplitTwoWords(const std::string& arguments) {
  std::pair<std::string, std::string> words;
  std::size_t pos = 0;
  auto word = [&](std::string& out) {
    while (pos < arguments.size() && IsBlank(arguments[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < arguments.size() && !IsBlank(arguments[pos])) ++pos;
    out = arguments.substr(start, pos - start);
  };
  word(words.first);
  word(words.second);
  return words;
}

// Only a truly empty string gives the default of one; blanks alone, or text without digits, give
// zero. Parsing stops at the first non-digit, so "3x" gives 3.
unsigned GameUI::ParsePopCount(const std::string& arguments) {
  if (arguments.empty()) return 1;
  std::size_t pos = 0;
  while (pos < arguments.size() && IsBlank(arguments[pos])) ++pos;
  bool negative = false;
  if (pos < arguments.size() && (arguments[pos] == '-' || arguments[pos] == '+')) {
    negative = arguments[pos] == '-';
    ++pos;
  }
  long long value = 0;
  for (; pos < arguments.size() && arguments[pos] >= '0' && arguments[pos] <= '9'; ++pos) {
    // Capping at INT_MAX + 1 keeps value * 10 well inside long long however many digits follow,
    // and still lets "-2147483648" reach INT_MIN exactly. For example, "99999999999" caps at
    // 2147483648, and the clamp then lowers it to INT_MAX.
    value = std::min<long long>(value * 10 + (arguments[pos] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  value = std::clamp<long long>(value, INT_MIN, INT_MAX);
  // The count is unsigned: a negative number is a very large count.
  return static_cast<unsigned>(static_cast<int>(value));
}

// Returns true when the call was queued for RunDeferredCommands, with its raw arguments and in
// arrival order; false tells the caller to run the command now.
bool GameUI::DeferUntilBuilt(const std::string& name, const std::string& arguments) {
  if (m_screensBuilt) return false;
  m_deferredCommands.emplace_back(name, arguments);
  return true;
}

void GameUI::PrintRestNotices() {
  // Notices stay queued until the stack is at rest: screens built, a ready screen, an empty ghost
  // pool and every active screen's animation finished. The call that finds it so prints them all,
  // in queued order.
  if (m_restNotices.empty() || !m_screensBuilt || !GetCurrentReadyScreen() || !m_ghostPool.empty()) return;
  for (UIScreen* screen : m_activeStack) {
    if (!screen->IsAnimationFinished()) return;
  }
  std::vector<std::string> notices;
  notices.swap(m_restNotices);
  for (const std::string& notice : notices) LogSystem::Get().Log("%s\n", notice.c_str());
}

void GameUI::RunDeferredCommands() {
  if (m_deferredCommands.empty()) return;
  std::vector<std::pair<std::string, std::string>> commands;
  // The loop walks a local copy. A command queued while Execute runs lands in the emptied member
  // and waits for a later call, and without a CommandSystem the taken commands are dropped.
  commands.swap(m_deferredCommands);
  CommandSystem* system = CommandSystem::Get();
  for (const auto& [name, arguments] : commands) {
    if (system) system->Execute(name, arguments);
  }
}

// The first token ParseBuffer reads is the event name, and the trimmed remainder, when not empty,
// becomes the "Params" value; blank input fires nothing.
void GameUI::EventCommand(const std::string& arguments) {
  std::string text = Trim(arguments);
  // Quotes come off only as a pair at both ends, so a lone " stays as the text.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = Trim(text.substr(1, text.size() - 2));
  ParseBuffer buffer(text, "unnamed");
  const std::string name = buffer.ReadToken();
  if (name.empty()) return;
  const std::string rest = Trim(text.substr(static_cast<std::size_t>(buffer.GetPosition())));
  NamedParams params;
  if (!rest.empty()) params.Set("Params", rest);
  EventSystem::Get().FireEvent(name, &params);
}

// Each wrapper keeps the command name by value, so a queued call is replayed through
// CommandSystem::Execute under the same name and meets DeferUntilBuilt's check again.
void GameUI::RegisterCommands() {
  // Each command waits for the screens when they are not built yet.
  auto add = [this](CommandHandle& handle, const std::string& name, std::function<void(const std::string&)> run,
                    const std::string& help) {
    RegisterConsoleCommand(
        handle, name,
        [this, name, run](const std::string& arguments) {
          if (!DeferUntilBuilt(name, arguments)) run(arguments);
        },
        nullptr, help, "");
  };

  add(m_selectWidget, "SelectWidget",
      [this](const std::string& arguments) {
        UIScreen* screen = GetCurrentReadyScreen();
        if (!arguments.empty() && screen) screen->SetSelectedWidget(arguments);
      },
      "Select a widget on the current screen; usage is: SelectWidget <widgetName>");
  add(m_pushDialog, "PushDialog", [this](const std::string& arguments) { PushDialog(arguments, {}); },
      "Push a dialog screen open over the current screen; usage is: PushDialog <screenName>");
  // With no argument ParsePopCount yields one, so a bare PopDialog pops a single dialog.
  add(m_popDialog, "PopDialog", [this](const std::string& arguments) { PopDialogs(ParsePopCount(arguments)); },
      "Pop one or more dialogs off the active screen stack; usage is: PopDialog <numberOfScreensToPop>");
  add(m_gotoScreen, "GotoScreen",
      [this](const std::string& arguments) {
        const auto [target, transition] = SplitTwoWords(arguments);
        GotoScreen(target, transition, {}, true);
      },
      "Transition to another screen; usage is: GotoScreen <newScreenName> [<transitionScreenName>]");
  add(m_gotoScreenNoOuts, "GotoScreenNoOuts",
      [this](const std::string& arguments) {
        const auto [target, transition] = SplitTwoWords(arguments);
        GotoScreen(target, transition, {}, false);
      },
      "Transition to another screen without playing out anims; usage is: GotoScreen <newScreenName> "
      "[<transitionScreenName>]");
  add(m_playUIAnim, "PlayUIAnim",
      [this](const std::string& arguments) {
        const auto [animation, screen] = SplitTwoWords(arguments);
        // The command takes the animation first, but PlayUIAnim takes the screen first; the screen
        // name is empty when only one word is given.
        PlayUIAnim(screen, animation);
      },
      "Play a UI animation; usage is: PlayUIAnim <animName> [<screenName>]");
  // Stores the arguments untrimmed; DrawEditOverlay shows this name in braces in the edit key bar.
  add(m_newWidgetNameCommand, "NewWidgetName",
      [this](const std::string& arguments) { m_newWidgetName = arguments; },
      "Set the name for the next new widget; usage is: NewWidgetName <widgetName>");
  add(m_showScreenStack, "ShowScreenStack",
      [this](const std::string&) {
        // Printed from the first entry to the last, the last being what DrawDebugInfo reports as
        // the top active screen.
        for (UIScreen* screen : m_activeStack) {
          LogSystem::Get().LogColored(Rgba::kYellow, ">>>%s\n", screen->GetName().c_str());
        }
      },
      "Prints the screen stack to the console.");
  add(m_echoWhenAtRest, "EchoWhenUIAtRest",
      [this](const std::string& arguments) {
        // Queuing before the check means a stack already at rest prints this message at once,
        // after any older notices.
        m_restNotices.push_back(arguments);
        PrintRestNotices();
      },
      "Prints a message once the screen stack is at rest (no screen moving in or out, every animation played, "
      "the top screen taking input); usage is: EchoWhenUIAtRest <message>");
  // The first word names the screen and the second the animation, which may be empty; an unknown
  // screen only logs an error.
  auto setAnim = [this](const std::string& arguments, bool in) {
    const auto [screenName, animation] = SplitTwoWords(arguments);
    UIScreen* screen = FindScreen(screenName);
    if (!screen) {
      LogSystem::Get().LogColored(Rgba::kRed, "ERROR: No screen %s found\n", screenName.c_str());
      return;
    }
    if (in) {
      screen->SetInAnim(animation);
    } else {
      screen->SetOutAnim(animation);
    }
  };
  add(m_setScreenInAnim, "SetScreenInAnim", [setAnim](const std::string& arguments) { setAnim(arguments, true); },
      "Sets the desired screen's next \"In\" anim; usage is: SetScreenInAnim <screenName> <AnimName>");
  add(m_setScreenOutAnim, "SetScreenOutAnim",
      [setAnim](const std::string& arguments) { setAnim(arguments, false); },
      "Sets the desired screen's next \"Out\" anim; usage is: SetScreenOutAnim <screenName> <AnimName>");
  // Any text after the event name reaches the handlers as the Params value that EventCommand
  // builds.
  add(m_event, "Event", [this](const std::string& arguments) { EventCommand(arguments); },
      "Fires an event on the command system with no parameters");
  add(m_saveScreenStack, "SaveScreenStack", [this](const std::string&) { SaveScreenStack(); },
      "Saves the current screen stack in the UI to be transitioned to later");
  add(m_transitionToSaved, "TransitionToSavedScreenStack",
      [this](const std::string& arguments) { TransitionToSavedScreenStack(FindScreen(Trim(arguments))); },
      "Transitions to the previously saved screen stack with the given transition screen");
  add(m_clearBelow, "ClearScreenStackBelow",
      [this](const std::string& arguments) { ClearScreenStackBelow(Trim(arguments)); },
      "Clear the screen stack blow a given screen");
}

}  // namespace tesk
