/*
 * Holds the process-wide debug switches that the render queue reads, and the console commands that
 * change them. Pass switches sit in a fixed array indexed by pass value and start all on. Disabled
 * groups sit in a set of lower-case names, so lookups ignore case. TogglePass and ToggleGroup trim
 * their argument and list the current states when it is empty; otherwise they flip or reset the
 * switches. RenderQueue::ApplyDebugFilters reads the switches through IsPassEnabled and
 * GetDisabledGroups, and a namespace-scope object registers both commands through RegisterCommands
 * during static initialization.
 */
#include "game/playfield/render/RenderQueueDebug.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/engineCommon.h"

namespace tesk::RenderQueueDebug {
namespace {

// The array is a function-local static, so it exists with every switch on before its first reader
// runs, whatever order static objects in other files are built in.
std::array<bool, kNumSceneRenderPasses>& PassSwitches() {
  static std::array<bool, kNumSceneRenderPasses> switches = [] {
    std::array<bool, kNumSceneRenderPasses> all{};
    all.fill(true);
    return all;
  }();
  return switches;
}

// Holds only lower-case names, because ToggleGroup and IsGroupDisabled both lower-case a name
// before using the set.
std::set<std::string>& DisabledGroups() {
  static std::set<std::string> groups;
  return groups;
}

// Strips spaces, tabs and line ends from both ends. For example, "  Reflections\n" gives first 2
// and last 12, so substr(2, 11) is "Reflections". Text that is all whitespace gives an empty
// string, which the commands take as a request to list.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Sizes are compared first, so only a whole name matches; "All" never equals "AllOn".
bool EqualsNoCase(const std::string& a, const char* b) {
  const std::string_view other(b);
  return a.size() == other.size() && CompareNoCase(a, other) == 0;
}

// Its constructor hands both member handles to RegisterCommands, and the handles live as long as
// g_commands.
struct Commands {
  Commands() { RegisterCommands(togglePass, toggleGroup); }
  CommandHandle togglePass;
  CommandHandle toggleGroup;
};

Commands g_commands;

}  // namespace

const char* const kKnownDrawGroups[7] = {"FallingCatchable", "Pieces",       "Placeables",
                                         "ShooterAmmo",      "Reflectors",   "Switches",
                                         "FloatingGameText"};

// Out-of-range values, including kInvalidSceneRenderPass, answer enabled instead of reading
// outside the array.
bool IsPassEnabled(SceneRenderPass pass) {
  if (pass < 0 || pass >= kNumSceneRenderPasses) return true;
  return PassSwitches()[static_cast<std::size_t>(pass)];
}

// Out-of-range passes are ignored, so nothing is written outside the array.
void SetPassEnabled(SceneRenderPass pass, bool enabled) {
  if (pass < 0 || pass >= kNumSceneRenderPasses) return;
  PassSwitches()[static_cast<std::size_t>(pass)] = enabled;
}

const std::set<std::string>& GetDisabledGroups() { return DisabledGroups(); }

// The name is lower-cased first, so "Pieces" finds the stored entry "pieces".
bool IsGroupDisabled(const std::string& name) { return DisabledGroups().count(ToLower(name)) > 0; }

void ResetAll() {
  PassSwitches().fill(true);
  DisabledGroups().clear();
}

void TogglePass(const std::string& arguments) {
  LogSystem& log = LogSystem::Get();
  const std::string name = Trimmed(arguments);
  if (name.empty()) {
    log.Log(">>Passes:");
    log.Log(">>>>AllOn:    Turns all passes on");
    log.Log(">>>>AllOff:    Turns all passes off");
    for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
      log.Log(">>>>%s:    %s", SceneRenderPassNameTable[pass],
              PassSwitches()[static_cast<std::size_t>(pass)] ? "On" : "Off");
    }
    return;
  }
  if (EqualsNoCase(name, "AllOn")) {
    PassSwitches().fill(true);
  } else if (EqualsNoCase(name, "AllOff")) {
    PassSwitches().fill(false);
  } else {
    // Only a whole pass name matches, in any case. An unknown name logs one red line and changes
    // no switch.
    const SceneRenderPass pass = GetSceneRenderPassByName(name.c_str());
    if (pass == kInvalidSceneRenderPass) {
      log.LogColored(Rgba::kRed, "Invalid pass '%s'.", name.c_str());
      return;
    }
    // Inverts this one pass only. AllOn and AllOff above set every pass at once, which overrides
    // any earlier single toggles.
    SetPassEnabled(pass, !IsPassEnabled(pass));
  }
}

void ToggleGroup(const std::string& arguments) {
  LogSystem& log = LogSystem::Get();
  const std::string name = Trimmed(arguments);
  if (name.empty()) {
    log.Log(">>Groups:");
    log.Log(">>>>All:    Enable all groups");
    // Only the known groups are listed. A disabled name outside kKnownDrawGroups still takes
    // effect but does not appear here.
    for (const char* group : kKnownDrawGroups) {
      log.Log(">>>>%s:    %s", group, IsGroupDisabled(group) ? "Off" : "On");
    }
    return;
  }
  if (EqualsNoCase(name, "all")) {
    DisabledGroups().clear();
    return;
  }
  const std::string lower = ToLower(name);
  // erase answers 0 when the name was absent, so this one line removes a present name or inserts a
  // missing one. Any name is accepted, known or not.
  if (!DisabledGroups().erase(lower)) DisabledGroups().insert(lower);
}

void RegisterCommands(CommandHandle& togglePass, CommandHandle& toggleGroup) {
  RegisterConsoleCommand(togglePass, "TogglePass", &TogglePass, nullptr,
                         "Turns a render pass on or off, just type 'TogglePass' with no args for "
                         "list of all passes and their states.",
                         "");
  RegisterConsoleCommand(toggleGroup, "ToggleGroup", &ToggleGroup, nullptr,
                         "Turns a render group on or off, just type 'ToggleGroup' with no args for "
                         "list of all groups and their states.",
                         "");
}

}  // namespace tesk::RenderQueueDebug
