#pragma once
// MapHelpStep: one map help as the campaign map shows it in its help window
// (lower right of the visible screen). The map builds a step for every
// accepted "DisplayMapHelp", queues it, and shows it when its turn comes:
//
//   MapHelpStep step;              // blank: type 3, nothing shown
//   step.type = MapHelpStep::kTimed;
//   step.duration = 2.0f;          // ends once elapsed exceeds 2 s
//
// Timed steps whose id is "DelayForTransition" or "DelayForRevealHiddenCity"
// double as the map's delays: their end fires an event (CampaignMap).

#include <cstdint>
#include <string>

namespace tesk {

struct MapHelpStep {
  enum Type : std::int32_t { kPersistent = 0, kMouseOver = 1, kTimed = 2, kBlank = 3 };

  std::string id;
  std::int32_t type = kBlank;
  std::string text;        // text key
  std::string prompt;      // text key appended to the text ("", "#WaitForIt", "#TryIt")
  std::string soundName;
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool shown = false;
  float duration = 0.0f;  // seconds
  float elapsed = 0.0f;   // seconds
  // While it is shown, a spoken help (one with a sound) holds the journeys:
  // a click on a city offers no travel. What was said up to a sun disc's
  // placement, and its answer, no longer does (CampaignMap::OnCityClicked).
  bool holdsJourneys = true;
};

}  // namespace tesk
