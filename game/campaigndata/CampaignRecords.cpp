/*
 * Turns data-file words into the campaign records' enum values and compares level references,
 * always ignoring case through CompareNoCase; an unrecognised word gives NO_DIRECTION or
 * MAP_HELP_OTHER.
 */
#include "game/campaigndata/CampaignRecords.h"

#include "engine/core/NoCaseString.h"

namespace tesk {

CardinalDirection DirectionFromText(const std::string& word) {
  static constexpr struct {
    const char* word;
    CardinalDirection direction;
  } kDirections[] = {{"north", NORTH}, {"east", EAST}, {"south", SOUTH}, {"west", WEST}};
  for (const auto& entry : kDirections) {
    if (CompareNoCase(word, entry.word) == 0) return entry.direction;
  }
  return NO_DIRECTION;
}

bool operator==(const LevelReference& a, const LevelReference& b) {
  // A level matches only when both its type and its name match.
  return CompareNoCase(a.LevelType, b.LevelType) == 0 && CompareNoCase(a.LevelName, b.LevelName) == 0;
}

MapHelpType MapHelpTypeFromText(const std::string& word) {
  if (CompareNoCase(word, "Persistent") == 0) return MAP_HELP_PERSISTENT;
  if (CompareNoCase(word, "MouseOver") == 0) return MAP_HELP_MOUSE_OVER;
  if (CompareNoCase(word, "Timed") == 0) return MAP_HELP_TIMED;
  return MAP_HELP_OTHER;
}

}  // namespace tesk
