#pragma once
// Level data of the crossing-the-Nile mode: the river lines (each a track
// section that sends an endless stream of trains of its own length and
// speed), the win train (a fixed string of balls on its own stretch), the
// ball colours of the river trains, the powerups and treasures the level
// may release, and the bonus time the results pay against:
//
//   CrossingTheNileLevelData level(TeskPath("GameDataPath", "levels/CrossingTheNile/Vale01.lvl"));
//   for (const NileTrainLine& line : level.lines) ...
//   Scene* scene = level.CreateScene(behaviour);   // a SceneCrossingTheNile
//
// The constructor reads the file (CrossingTheNileLevelDataParser.h); a file
// that breaks the syntax, or whose win train names no known ball colour,
// leaves it as an exception naming the file, so the level is not played.

#include <string>
#include <vector>

#include "game/scenes/LevelData.h"

namespace tesk {

// One "TrainTrack" block: a river line.
struct NileTrainLine {
  std::string TrackSection;
  float Speed = 0.0f;
  int NumSpheresToSpawnWith = 0;
  float ColorSpawnStreak = 0.0f;
  float LengthWhenNextTrainSpawns = 0.0f;
  bool Spawnable = true;

  bool operator==(const NileTrainLine&) const = default;
};

// The "WinTrain" block.
struct NileWinTrain {
  std::string TrackSection;
  float Speed = 0.0f;
  std::vector<std::string> Flavors;

  bool operator==(const NileWinTrain&) const = default;
};

class CrossingTheNileLevelData : public LevelData {
 public:
  // Reads the file; see above for what throws.
  explicit CrossingTheNileLevelData(const TeskPath& levelFile);

  const char* GetModeName() const override { return "CrossingTheNile"; }
  // The river trains' colours with the win train's, sorted, once each.
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override { return AllowableTreasureFlavors; }
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  std::vector<std::string> AvailableGamePieceFlavors;
  std::vector<std::string> AllowablePowerups;
  std::vector<std::string> AllowableTreasureFlavors;
  std::vector<NileTrainLine> lines;
  NileWinTrain WinTrain;
  int BonusTime = 60;
};

}  // namespace tesk
