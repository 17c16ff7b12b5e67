#pragma once
// The records of the adventure's campaign map and campaign file: plain
// texts, flags and lists named after the data-file keys that fill them.
// CampaignDataManager owns the lists of them and hands out copies; a lookup
// that finds nothing answers a default record (every text and list empty,
// flags false, numbers 0), so callers test `Name` (or the texts they need).
//
//   CityInfo city = GetCampaignDataManager()->GetCityInfo("memphis");
//   if (!city.Name.empty() && city.Visible) ShowMarker(city.MapLocation);
//   LevelReference level{"Classic", "Vale01"};
//   level == LevelReference{"CLASSIC", "vale01"};   // true: case is ignored
//
// Names are compared ignoring case (ASCII letters) everywhere in the
// campaign data unless a query says otherwise.

#include <cstdint>
#include <string>

#include "engine/core/math/Vector2.h"

namespace tesk {

// A compass direction on the campaign map.
enum CardinalDirection : std::int32_t { NORTH = 0, EAST = 1, SOUTH = 2, WEST = 3, NO_DIRECTION = 4 };

// "north", "east", "south" or "west" in any case; any other word, the empty
// one included, is NO_DIRECTION.
CardinalDirection DirectionFromText(const std::string& word);

// A level named by its game mode (the level type) and its name. Its file is
// "levels/<LevelType>/<LevelName>.lvl" under "GameDataPath".
struct LevelReference {
  std::string LevelType;
  std::string LevelName;
};
// The same level: both texts equal ignoring case.
bool operator==(const LevelReference& a, const LevelReference& b);

// One "City" block of "CampaignMapInfo.txt".
struct CityInfo {
  std::string Name;
  std::string DisplayName;
  std::string MapLocation;  // the city's position name on the map
  std::string TextureLarge;
  std::string TextureSmall;
  std::string TextureInactive;
  std::string TextureHighlight;
  std::string TextureMinimap;
  bool Visible = false;  // ShowCity / HideCity change it in memory only
  std::string Thief;
  std::string LevelName;
  std::string LevelType;
  // Played instead of the level once the city has been visited.
  std::string AlternateLevelName;
  std::string AlternateLevelType;
  std::string ArtifactFragment;
  // Layout state the campaign map writes each time it lays the map out:
  // 0, 1 (a visited city) or 2. Never read from the file.
  std::uint32_t MapState = 0;
  std::string Sound;
};

// One "RegionMapping" (regions) or "CityMapping" (cities) block.
struct MapConnection {
  std::string Name;
  std::string EndA;
  CardinalDirection DirectionA = NO_DIRECTION;
  std::int32_t Distance = 0;
  CardinalDirection DirectionB = NO_DIRECTION;  // NO_DIRECTION when not given
  std::string EndB;
};

// One "CanopicJar" block; each texture is "TexturePath" joined with its own
// name (the bare path when the name is not given).
struct CanopicJarInfo {
  std::string Name;
  std::string DisplayName;
  std::string TextureNormal;
  std::string TextureHighlight;
};

// One "Story" block of the adventure campaign file (the block's name is its key).
struct StoryInfo {
  std::string Text;
  std::string EventToPopulateFrom;
  std::string ScreenName;
  std::string Transition;
};

// One "Tutorial" block of the adventure campaign file.
struct TutorialInfo {
  std::string Text;
  std::string EventToPopulateFrom;
  std::string ScreenName;
};

// How a map help shows: its "Type" word ignoring case; any other word is
// MAP_HELP_OTHER.
enum MapHelpType : std::int32_t {
  MAP_HELP_PERSISTENT = 0,  // "Persistent"
  MAP_HELP_MOUSE_OVER = 1,  // "MouseOver"
  MAP_HELP_TIMED = 2,       // "Timed"
  MAP_HELP_OTHER = 3,
};
MapHelpType MapHelpTypeFromText(const std::string& word);

// One "MapHelp" block of the adventure campaign file.
struct MapHelpInfo {
  std::string Text;
  MapHelpType Type = MAP_HELP_PERSISTENT;
  float Duration = 0.0f;
  std::string SoundName;
};

// One "MapEffect" block of "CampaignMapEffectInfo.txt".
struct MapEffectInfo {
  std::string Name;
  std::string EffectName;
  Vector2 Position;
  Vector2 Velocity;
  std::int32_t Layer = 0;  // 1 above the map's objects ("Above"), else 0 ("Below")
};

}  // namespace tesk
