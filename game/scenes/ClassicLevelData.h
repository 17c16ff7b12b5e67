#pragma once
// Level data of the classic and centipede modes. A level file holds one
// block of values per progression level (the player's progress, 1 to 10);
// every accessor looks up the block of the player's current progression
// level (StatsLink) when it is called. Ball colours are given per
// difficulty; the number of trains and the colour-streak odds are scaled by
// the difficulty's tuning values:
//
//   ClassicLevelData level(TeskPath("GameDataPath", "levels/Classic/Vale01.lvl"), true);
//   TrainSpawnSettings spawn = level.FindDifficultyData(behaviour.GetDifficulty());
//   int trains = level.GetNumTrainsToSpawn(behaviour.GetDifficulty());
//
// A level without a block for the current progression level answers from
// the nearest block below it, else with zero values and empty lists; the
// first such answer of each progression level is logged in red, naming the
// level.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/scenes/GameDifficulty.h"
#include "game/scenes/LevelData.h"

namespace tesk {

// The values one new train is built from.
struct TrainSpawnSettings {
  unsigned int NumSpheresToSpawnWith = 0;
  float ColorSpawnStreak = 0.0f;
  std::vector<std::string> GamePieceFlavors;

  bool operator==(const TrainSpawnSettings&) const = default;
};

// Ball flavour names per difficulty index (0 to 3).
using FlavorsByDifficulty = std::map<int, std::vector<std::string>>;

// One Level block of a classic or centipede file.
struct ClassicProgressionData {
  TrainSpawnSettings spawn;  // its flavour list stays empty
  unsigned int NumTrainsToSpawn = 0;
  float MinSecondsBeforeNextTrainCanSpawn = 0.0f;
  FlavorsByDifficulty GamePieceFlavorsByDifficulty;
  std::vector<std::string> AllowableTreasureFlavors;

  bool operator==(const ClassicProgressionData&) const = default;
};

// Finding the block of the current progression level, with the tolerant
// fallback described above; shared by the classic-family level data.
template <class Entry>
class ProgressionTable {
 public:
  std::map<int, Entry>& Entries() { return m_entries; }
  const std::map<int, Entry>& Entries() const { return m_entries; }
  // The block of the current progression level, or null.
  const Entry* FindExact() const;
  // The block of the current progression level, else the nearest below
  // (logged once per level), else null (logged once per level).
  const Entry* FindTolerant(const std::string& levelName) const;

 private:
  std::map<int, Entry> m_entries;
  // Progression levels already reported as missing. Level data is read by
  // the main thread only once built.
  mutable std::set<int> m_reported;
};

class ClassicLevelData : public LevelData {
 public:
  // Reads the file when `parse` is set (the mode factory sets it).
  ClassicLevelData(const TeskPath& levelFile, bool parse);

  const char* GetModeName() const override { return "Classic"; }
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override;
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  // Without a block for the progression level: 1.
  int GetNumTrainsToSpawn() const;
  // The block's count plus the difficulty's extra trains.
  int GetNumTrainsToSpawn(const GameDifficulty& difficulty) const;
  float GetMinSecondsBeforeNextTrainCanSpawn() const;
  const std::vector<std::string>& GetTreasureFlavorList() const;
  // The spawn settings with the difficulty's flavour list and the streak
  // odds scaled by the difficulty; a difficulty without a list is logged.
  TrainSpawnSettings FindDifficultyData(const GameDifficulty& difficulty) const;

  std::map<int, ClassicProgressionData>& GetProgressionData() { return m_progression.Entries(); }
  const std::map<int, ClassicProgressionData>& GetProgressionData() const {
    return m_progression.Entries();
  }
  std::vector<std::string>& GetStartingTrackSectionSpawnOrder() { return m_spawnOrder; }
  const std::vector<std::string>& GetStartingTrackSectionSpawnOrder() const { return m_spawnOrder; }

 protected:
  ProgressionTable<ClassicProgressionData> m_progression;
  std::vector<std::string> m_spawnOrder;
};

class CentipedeLevelData : public ClassicLevelData {
 public:
  explicit CentipedeLevelData(const TeskPath& levelFile);

  const char* GetModeName() const override { return "Centipede"; }
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  double MushroomRespawnInterval = 0.0;
  int IdealMushroomCount = 0;
  int MinMushroomCount = 0;
  int MaxMushroomCount = 0;
};

// Shared by the classic-family level data: every flavour name of every
// difficulty, once each, in byte order.
std::vector<std::string> CollectFlavors(const FlavorsByDifficulty& flavors);
// The spawn settings for a difficulty (see FindDifficultyData).
TrainSpawnSettings MakeSpawnSettings(const TrainSpawnSettings& stored,
                                     const FlavorsByDifficulty& flavors,
                                     const GameDifficulty& difficulty,
                                     const std::string& levelName);
// Writes "AllowableGamePieceFlavors { BaseDifficulty <name> { ... } ... }".
void WriteFlavorsByDifficulty(GameDataList& list, const FlavorsByDifficulty& flavors);

}  // namespace tesk
