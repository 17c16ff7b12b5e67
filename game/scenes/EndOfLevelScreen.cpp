/*
 * Picks the name of the end-of-level screen from a level's mode and campaign, and installs a
 * results callback in the session links that pushes that screen as a dialog. The callback reads
 * "Mode" and "Campaign" through Text, which takes either a stored string or a non-null text
 * pointer; a parameter that is missing reads as empty.
 */
#include "game/scenes/EndOfLevelScreen.h"

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneViewport.h"

namespace tesk {

namespace {

// A text parameter, stored as a string or as a pointer to text.
std::string Text(const NamedParams& params, const char* name) {
  std::string text;
  if (params.Get(name, &text) == NamedParams::kFound) return text;
  const char* pointer = nullptr;
  if (params.Get<const char*>(name, &pointer) == NamedParams::kFound && pointer) return pointer;
  return {};
}

}  // namespace

std::string ChooseEndOfLevelScreen(const std::string& modeName, const std::string& campaignName) {
  // The campaign is checked before the mode and ignores case, so an adventure level gets this
  // screen whatever its mode is.
  if (CompareNoCase(campaignName, "Adventure") == 0) return "EndOfLevelAdventureClassic";
  // The mode names are compared exactly, as the game writes them.
  struct Entry {
    const char* mode;
    const char* screen;
  };
  static const Entry kScreens[] = {
      {"Classic", "EndOfLevelFreePlayClassic"},
      {"Survival", "EndOfLevelFreePlaySurvival"},
      {"Centipede", "EndOfLevelFreePlayOnslaught"},
      {"CrossingTheNile", "EndOfLevelFreePlayCrossingTheNile"},
      {"Puzzle", "EndOfLevelPuzzleCampaign"},
      {"Battle", "EndOfLevelFreePlayBattle"},
  };
  for (const Entry& entry : kScreens) {
    if (modeName == entry.mode) return entry.screen;
  }
  // A mode that is not in the table, such as an empty "Mode", yields "" and the callback returns
  // without pushing anything.
  return {};
}

void InstallEndOfLevelScreen() {
  GetSessionLinks().showResults = [](const NamedParams& params, Scene&) {
    const std::string screen = ChooseEndOfLevelScreen(Text(params, "Mode"), Text(params, "Campaign"));
    if (screen.empty()) return;
    SessionScreens fallback;
    // With no linked screens, the lookup runs against a default-constructed SessionScreens that
    // lives only for this call.
    SessionScreens& screens = GetSessionLinks().screens ? *GetSessionLinks().screens : fallback;
    if (!screens.HasScreen(screen)) {
      LogSystem::Get().LogColored(Rgba::kRed, "There is no end-of-level screen '%s'.\n", screen.c_str());
      return;
    }
    screens.PushDialog(screen);
  };
}

}  // namespace tesk
