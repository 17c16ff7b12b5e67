// The reader of "maps/CampaignMaps/Main/CampaignMapInfo.txt": one record
// (or sun disc, or thief) per block, appended in file order. Errors inside
// the file are reported by the block reader with the file, the line and the
// key; a report the user continues keeps the block's record with what was
// read, a declined one ends the block and then the file. Cities past the
// map's limit are reported once and skipped.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignMapBlocks.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"

namespace tesk {

// With no file system or no file, nothing is read and nothing is reported. The cities-full flag is
// reset on each read, so each read reports the limit at most once. MapName is an optional
// top-level key.
void CampaignDataManager::ParseCampaignMapInfo(const TeskPath& path) {
  const PlatformFileSystem* fs = GetFileSystem();
  if (!fs || !fs->DoesFileExist(path)) return;
  m_mapCitiesFullReported = false;
  GameDataParser parser(path);
  parser.AddOptionalKey("MapName", m_mapInfoName);
  // A table of top-level block keywords and their member handlers; every row is registered in the
  // same way, as a required block handler, so a new block kind needs one row here and its handler.
  const struct {
    const char* keyword;
    void (CampaignDataManager::*handler)(ParseBuffer&);
  } blocks[] = {
      {"Region", &CampaignDataManager::ParseRegion},
      {"City", &CampaignDataManager::ParseCity},
      {"PathSection", &CampaignDataManager::ParsePathSection},
      {"Path", &CampaignDataManager::ParsePath},
      {"SunDisc", &CampaignDataManager::ParseSunDisc},
      {"CanopicJar", &CampaignDataManager::ParseCanopicJar},
      {"Thief", &CampaignDataManager::ParseThief},
      {"RegionMapping", &CampaignDataManager::ParseRegionMapping},
      {"CityMapping", &CampaignDataManager::ParseCityMapping},
  };
  for (const auto& block : blocks) {
    // The member pointer is captured by value because block is a loop variable; this->*handler
    // calls it on this manager.
    parser.AddRequiredBlockHandler(block.keyword,
                                   [this, handler = block.handler](ParseBuffer& buffer) { (this->*handler)(buffer); });
  }
  parser.Parse();
}

void CampaignDataManager::ParseRegion(ParseBuffer& buffer) {
  RegionInfo region;
  region.Name = ReadBlockName(buffer);
  std::string bonus;
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", region.DisplayName);
  block.AddRequiredKey("Cities", region.Cities);
  // LevelPool is required here but optional in a PathSection, and Puzzles is optional; both fill
  // the region's own lists.
  block.AddRequiredBlockHandler("LevelPool", [&](ParseBuffer& b) { ReadLevelPool(b, region.LevelPool); });
  block.AddBlockHandler("Puzzles", [&](ParseBuffer& b) { ReadDataValue(b, region.Puzzles); });
  block.AddOptionalKey("Bonus", bonus);
  block.ParseBlock();
  // This is called before AddRegion moves the region, while region.Name still holds the name. A
  // missing Bonus passes an empty string.
  SetRegionBonusLevel(region.Name, bonus);
  AddRegion(std::move(region));
}

void CampaignDataManager::ParseCity(ParseBuffer& buffer) {
  // The line is taken before the name is read, so the report points to where the block's name
  // starts.
  const int line = buffer.GetLineNumber();
  CityInfo city;
  city.Name = ReadBlockName(buffer);
  // Once the limit is reached, each further City block is skipped whole, and only the first one is
  // reported.
  if (m_cities.size() >= kMaxMapCities) {
    // Each city is laid out, updated and drawn in every frame of the map.
    if (!m_mapCitiesFullReported) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Validation error occured on line number %d in file '%s': \nCity '%s' is one more "
                                  "than the %zu a map may hold; it and the cities after it are skipped.\n",
                                  line, buffer.GetName().c_str(), city.Name.c_str(), kMaxMapCities);
      m_mapCitiesFullReported = true;
    }
    // Skipping the block's body lets the parser go on with the blocks after it.
    buffer.SkipBlock();
    return;
  }
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", city.DisplayName);
  block.AddRequiredKey("MapLocation", city.MapLocation);
  block.AddRequiredKey("TextureLarge", city.TextureLarge);
  block.AddRequiredKey("TextureSmall", city.TextureSmall);
  block.AddRequiredKey("TextureHighlight", city.TextureHighlight);
  block.AddRequiredKey("TextureInactive", city.TextureInactive);
  block.AddRequiredKey("TextureMinimap", city.TextureMinimap);
  block.AddRequiredKey("Visible", city.Visible);
  block.AddOptionalKey("ArtifactFragment", city.ArtifactFragment);
  block.AddOptionalKey("Thief", city.Thief);
  block.AddRequiredKey("LevelName", city.LevelName);
  block.AddOptionalKey("LevelType", city.LevelType);
  block.AddOptionalKey("AlternateLevelName", city.AlternateLevelName);
  block.AddOptionalKey("AlternateLevelType", city.AlternateLevelType);
  block.AddOptionalKey("Sound", city.Sound);
  block.ParseBlock();
  AddCity(std::move(city));
}

void CampaignDataManager::ParsePathSection(ParseBuffer& buffer) {
  PathSectionInfo section;
  section.Name = ReadBlockName(buffer);
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", section.DisplayName);
  block.AddRequiredKey("MapPathSection", section.MapPathSection);
  block.AddOptionalKey("ArtifactFragment", section.ArtifactFragment);
  block.AddOptionalKey("Thief", section.Thief);
  block.AddOptionalKey("LevelType", section.LevelType);
  block.AddOptionalKey("LevelName", section.LevelName);
  // Optional here; pairs from every LevelPool block in the section are appended to the same pool.
  block.AddBlockHandler("LevelPool", [&](ParseBuffer& b) { ReadLevelPool(b, section.LevelPool); });
  block.ParseBlock();
  AddPathSection(std::move(section));
}

void CampaignDataManager::ParsePath(ParseBuffer& buffer) {
  PathInfo path;
  path.Name = ReadBlockName(buffer);
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", path.DisplayName);
  block.AddRequiredKey("CityA", path.CityA);
  block.AddRequiredKey("CityB", path.CityB);
  block.AddRequiredKey("PathSections", path.PathSections);
  // Flags read by handlers of their own: a repeat keeps the last value.
  block.AddRequiredBlockHandler("Visible", [&](ParseBuffer& b) { ReadDataValue(b, path.Visible); });
  block.AddRequiredBlockHandler("Blocked", [&](ParseBuffer& b) { ReadDataValue(b, path.Blocked); });
  block.ParseBlock();
  AddPath(std::move(path));
}

void CampaignDataManager::ParseSunDisc(ParseBuffer& buffer) {
  const std::string name = ReadBlockName(buffer);
  std::string displayName, animationPath, effectEmitter, texturePath, normal, highlight, disabled;
  int unlockAfter = 0;  // a missing count whose report was continued
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", displayName);
  block.AddRequiredKey("AnimationPath", animationPath);
  block.AddRequiredKey("EffectEmitter", effectEmitter);
  block.AddRequiredKey("UnlockAfter", unlockAfter);
  block.AddRequiredKey("TexturePath", texturePath);
  block.AddRequiredKey("TextureNormal", normal);
  block.AddRequiredKey("TextureHighlight", highlight);
  block.AddRequiredKey("TextureDisabled", disabled);
  block.ParseBlock();
  // Each texture is TexturePath joined to its name by plain concatenation, so TexturePath
  // "ui/sun/" and TextureNormal "disc_n" give "ui/sun/disc_n".
  AddSunDisc(std::make_unique<SunDisc>(name, displayName, animationPath, effectEmitter, unlockAfter,
                                       texturePath + normal, texturePath + highlight, texturePath + disabled));
}

void CampaignDataManager::ParseCanopicJar(ParseBuffer& buffer) {
  CanopicJarInfo jar;
  jar.Name = ReadBlockName(buffer);
  std::string texturePath, normal, highlight;
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", jar.DisplayName);
  block.AddRequiredKey("TexturePath", texturePath);
  block.AddOptionalKey("TextureNormal", normal);
  block.AddOptionalKey("TextureHighlight", highlight);
  block.ParseBlock();
  // The same concatenation is used here; a missing optional texture name leaves just TexturePath.
  jar.TextureNormal = texturePath + normal;
  jar.TextureHighlight = texturePath + highlight;
  AddCanopicJar(std::move(jar));
}

void CampaignDataManager::ParseThief(ParseBuffer& buffer) {
  const std::string name = ReadBlockName(buffer);
  std::string displayName, animationPath, effectEmitter, levelName, canopicJar;
  int placement = 0;  // missing numbers whose reports were continued
  int speed = 0;
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", displayName);
  block.AddRequiredKey("AnimationPath", animationPath);
  block.AddRequiredKey("EffectEmitter", effectEmitter);
  block.AddRequiredKey("Placement", placement);
  block.AddRequiredKey("Speed", speed);
  block.AddRequiredKey("LevelName", levelName);
  block.AddRequiredKey("CanopicJar", canopicJar);
  block.ParseBlock();
  AddThief(std::make_unique<Thief>(name, displayName, animationPath, effectEmitter, placement, speed, levelName,
                                   canopicJar));
}

namespace {

// One "RegionMapping" or "CityMapping" block; its ends are named by the keys
// given.
MapConnection ReadMapConnection(ParseBuffer& buffer, const char* endAKey, const char* endBKey) {
  MapConnection connection;
  connection.Name = ReadBlockName(buffer);
  std::string directionA, directionB;
  GameDataParser block(buffer);
  // EndA and DirectionA are required, while Distance, DirectionB and EndB are optional.
  block.AddRequiredKey(endAKey, connection.EndA);
  block.AddRequiredKey("DirectionA", directionA);
  block.AddOptionalKey("Distance", connection.Distance);
  block.AddOptionalKey("DirectionB", directionB);
  block.AddOptionalKey(endBKey, connection.EndB);
  block.ParseBlock();
  // Directions are read as text and converted only after the block is parsed; a missing DirectionB
  // is converted from an empty text.
  connection.DirectionA = DirectionFromText(directionA);
  connection.DirectionB = DirectionFromText(directionB);
  return connection;
}

}  // namespace

// Region and city links share one reader and differ only in the names of their end keys.
void CampaignDataManager::ParseRegionMapping(ParseBuffer& buffer) {
  AddRegionConnection(ReadMapConnection(buffer, "RegionA", "RegionB"));
}

void CampaignDataManager::ParseCityMapping(ParseBuffer& buffer) {
  AddCityConnection(ReadMapConnection(buffer, "CityA", "CityB"));
}

}  // namespace tesk
