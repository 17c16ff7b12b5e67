#pragma once
// SurvivalLevelData: the level of the survival mode, read from a level file
// of the "Survival" folder. Trains come without end; each is built from the
// level's train construction values, and a difficulty's upgrade table adds
// ball colours from a given train on (train index 0 is the first train):
//
//   SurvivalLevelData level(TeskPath("GameDataPath", "levels/Survival/Vale01.lvl"));
//   if (level.GetName().empty()) ...            // unreadable or refused file
//   SurvivalTrainSettings s = level.FindDifficultyData(behaviour.GetDifficulty());
//   bool coloured = s.HasColoursForTrain(1);    // the first train has a colour
//
// A file the reader refuses keeps what was read before the fault and has an
// empty level name. Built on a loader thread and only read afterwards.

#include <map>
#include <string>
#include <vector>

#include "game/scenes/LevelData.h"

namespace tesk {

class GameDifficulty;

// Ball flavour names by train index (0: the first train).
using FlavorsByTrain = std::map<int, std::vector<std::string>>;

// What a new survival train is built from.
struct SurvivalTrainSettings {
  int NumSpheresToSpawnWith = 0;
  float ColorSpawnStreak = 0.0f;
  float ColorSpawnStreakDelta = 0.0f;
  FlavorsByTrain AddedFlavors;

  // Whether train number `trainNumber` (1 for the first) gets at least one
  // flavour name: some entry below its index names one.
  bool HasColoursForTrain(int trainNumber) const;
  bool operator==(const SurvivalTrainSettings&) const = default;
};

class SurvivalLevelData : public LevelData {
 public:
  // Reads the file (SurvivalLevelDataParser); a syntax error in it leaves
  // the constructor as an exception.
  explicit SurvivalLevelData(const TeskPath& levelFile);

  const char* GetModeName() const override { return "Survival"; }
  // Every "AddFlavor" name of every difficulty and train, once, in byte order.
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override { return AllowableTreasureFlavors; }
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  // The base settings with the difficulty's added flavours and streak delta;
  // a difficulty missing from either table is logged in red.
  SurvivalTrainSettings FindDifficultyData(const GameDifficulty& difficulty) const;

  SurvivalTrainSettings BaseTrainSettings;
  // Difficulty index (Easy 0 .. Insane 3) -> flavours added by train index.
  std::map<int, FlavorsByTrain> AddedFlavorsByDifficulty;
  std::map<int, float> StreakDeltaByDifficulty;
  float MinSecondsBeforeNextTrainCanSpawn = 0.0f;
  float MaxSecondsUntilForceTrainToSpawn = 0.0f;
  float WinTimeSeconds = 0.0f;
  // Read and kept; the track keeps its own starting-section order.
  std::vector<std::string> StartingTrackSectionSpawnOrder;
  std::vector<std::string> AllowableTreasureFlavors;
};

}  // namespace tesk
