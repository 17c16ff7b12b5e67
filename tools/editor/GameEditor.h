#pragma once
// The level editor: the developer window "Zemti4 Level Editor" (1024 by 768)
// in which the raw data's level files are browsed, edited field by field,
// saved back (checked out first when read-only) and played at once. The
// subsystem "Zemti4 Level Editor" opens it on the event "ShowGameEditor":
//
//   zemti -Event ShowGameEditor        (or "Event ShowGameEditor" in the console)
//
// Opening it starts the GUI toolkit when it is not running yet; without a
// display it stays closed (the host logs why). The subsystem also adds the
// game's "Zemti4" page to the control panel.
namespace tesk {

inline constexpr const char* kGameEditorTitle = "Zemti4 Level Editor";

// Opens the editor as "ShowGameEditor" does.
void ShowGameEditor();

}  // namespace tesk
