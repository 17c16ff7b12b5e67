/*
 * Reads a crossing-the-Nile level in the constructor through its parser, then refuses a level
 * whose win train ended up with no ball colour. Flavour queries merge the river and win-train
 * colours. WriteFields writes back the same keys and blocks the parser reads, with one TrainTrack
 * block per river line.
 */
#include "game/scenes/CrossingTheNileLevelData.h"

#include <set>

#include "engine/core/TeskException.h"
#include "game/scenes/CrossingTheNileLevelDataParser.h"
#include "game/scenes/SceneCrossingTheNile.h"

namespace tesk {

CrossingTheNileLevelData::CrossingTheNileLevelData(const TeskPath& levelFile) : LevelData(levelFile) {
  CrossingTheNileLevelDataParser parser(*this);
  parser.Parse(levelFile);
  // A win train without a ball could never be cleared nor run its course:
  // the level would have no end.
  if (!m_name.empty() && WinTrain.Flavors.empty()) {
    throw TeskException("The win train of " + levelFile.GetRelativePath() + " has no known ball colour.",
                        "Level file error");
  }
}

std::vector<std::string> CrossingTheNileLevelData::GetAllowableGamePieceFlavors() const {
  // The set sorts and removes duplicates. Example: river colours [red, blue] with win colours
  // [blue] give [blue, red].
  std::set<std::string> names(AvailableGamePieceFlavors.begin(), AvailableGamePieceFlavors.end());
  names.insert(WinTrain.Flavors.begin(), WinTrain.Flavors.end());
  return {names.begin(), names.end()};
}

Scene* CrossingTheNileLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  return new SceneCrossingTheNile(this, &behaviour);
}

void CrossingTheNileLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddStringList("AvailableGamePieceFlavors", AvailableGamePieceFlavors);
  list.AddStringList("AllowablePowerups", AllowablePowerups);
  list.AddStringList("AllowableTreasureFlavors", AllowableTreasureFlavors);
  GameDataList& win = list.AddBlock("WinTrain");
  win.AddString("TrackSection", WinTrain.TrackSection);
  win.AddNumber("Speed", WinTrain.Speed);
  win.AddStringList("Flavors", WinTrain.Flavors);
  // Lines are written in stored order; the parser appends one line per TrainTrack block.
  for (const NileTrainLine& line : lines) {
    GameDataList& block = list.AddBlock("TrainTrack");
    block.AddString("TrackSection", line.TrackSection);
    block.AddNumber("Speed", line.Speed);
    block.AddNumber("NumSpheresToSpawnWith", line.NumSpheresToSpawnWith);
    block.AddNumber("ColorSpawnStreak", line.ColorSpawnStreak);
    block.AddNumber("LengthWhenNextTrainSpawns", line.LengthWhenNextTrainSpawns);
    block.AddNumber("Spawnable", line.Spawnable ? 1 : 0);
  }
  list.AddNumber("BonusTime", BonusTime);
}

}  // namespace tesk
