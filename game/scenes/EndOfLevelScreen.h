#pragma once
// The screen that ends a won level: which one the level's mode and campaign
// call for, and the stand-in for the end-of-level results that pushes it
// while the statistics' tally pages do not exist (no rank or found-item
// pages, no counting up, and so no final page of the adventure either). An
// adventure level gets "EndOfLevelAdventureClassic", any other level its
// mode's free-play screen; treasure-hunter and tug-of-war levels get none.
//
//   InstallEndOfLevelScreen();   // at start-up: the level session shows it
//   std::string name = ChooseEndOfLevelScreen("Classic", "Adventure");

#include <string>

namespace tesk {

// The screen's name, or "" when the mode has none.
std::string ChooseEndOfLevelScreen(const std::string& modeName, const std::string& campaignName);

// Makes the level session's results display push the chosen screen (the
// event's "Mode" and "Campaign" decide).
void InstallEndOfLevelScreen();

}  // namespace tesk
