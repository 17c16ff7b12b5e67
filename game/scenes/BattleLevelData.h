#pragma once
// Level data of the battle mode: per progression level the trains' spawn
// values, force balls and the computer opponent's tuning. Same lookup rules
// as the classic level data (ClassicLevelData.h): the forms without
// arguments answer 1 (or 1.0) when the level has no block for the player's
// progression level; the forms taking a difficulty use the tolerant lookup.
//
//   BattleLevelData level(path, true, false, "");
//   float speed = level.GetAIVelocity(behaviour.GetDifficulty());

#include "game/scenes/ClassicLevelData.h"

namespace tesk {

// One Level block of a battle file.
struct BattleProgressionData {
  TrainSpawnSettings spawn;  // its flavour list stays empty
  unsigned int NumTrainsToSpawn = 0;
  unsigned int MaximumForceBalls = 0;
  float MinSecondsBeforeNextTrainCanSpawn = 0.0f;
  float NumSpheresAsFloat = 0.0f;
  float InitialSpawnVelocity = 0.0f;
  float ReplacementSpawnVelocity = 0.0f;
  int NumberOfMatchesBeforeForceBallCanSpawn = 0;
  float AIVelocity = 0.0f;
  float AIMinDelay = 0.0f;
  float AIMinProbability = 0.0f;
  float AIWeightPerMatchingBall = 0.0f;
  FlavorsByDifficulty GamePieceFlavorsByDifficulty;
  std::vector<std::string> AllowableTreasureFlavors;

  bool operator==(const BattleProgressionData&) const = default;
};

class BattleLevelData : public LevelData {
 public:
  BattleLevelData(const TeskPath& levelFile, bool parse, bool thiefBattle, std::string thiefName);

  const char* GetModeName() const override { return "Battle"; }
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override;
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  int GetNumTrainsToSpawn() const;
  int GetNumTrainsToSpawn(const GameDifficulty& difficulty) const;
  int GetNumSpheresToSpawnWith() const;
  int GetNumSpheresToSpawnWith(const GameDifficulty& difficulty) const;
  int GetMaximumForceBalls() const;
  int GetMaximumForceBalls(const GameDifficulty& difficulty) const;
  int GetNumberOfMatchesBeforeForceBallCanSpawn() const;
  int GetNumberOfMatchesBeforeForceBallCanSpawn(const GameDifficulty& difficulty) const;
  float GetAIVelocity() const;
  float GetAIVelocity(const GameDifficulty& difficulty) const;
  float GetAIMinProbability() const;
  float GetAIMinProbability(const GameDifficulty& difficulty) const;
  float GetAIWeightPerMatchingBall() const;
  float GetAIWeightPerMatchingBall(const GameDifficulty& difficulty) const;
  float GetAIMinDelay() const;
  float GetAIMinDelay(const GameDifficulty& difficulty) const;
  float GetInitialSpawnVelocity() const;
  float GetInitialSpawnVelocity(const GameDifficulty& difficulty) const;
  float GetReplacementSpawnVelocity() const;
  float GetReplacementSpawnVelocity(const GameDifficulty& difficulty) const;
  const std::vector<std::string>& GetTreasureFlavorList() const;
  TrainSpawnSettings FindDifficultyData(const GameDifficulty& difficulty) const;

  bool IsThiefBattle() const { return m_thiefBattle; }
  const std::string& GetThiefName() const { return m_thiefName; }
  std::map<int, BattleProgressionData>& GetProgressionData() { return m_progression.Entries(); }
  const std::map<int, BattleProgressionData>& GetProgressionData() const {
    return m_progression.Entries();
  }
  std::vector<std::string>& GetStartingTrackSectionSpawnOrder() { return m_spawnOrder; }
  const std::vector<std::string>& GetStartingTrackSectionSpawnOrder() const { return m_spawnOrder; }

 private:
  // The block's value through `field`, or `none` without a block.
  template <class T>
  T Exact(T BattleProgressionData::*field, T none) const;
  // The block's value through `field` with the tolerant lookup.
  template <class T>
  T Tolerant(T BattleProgressionData::*field) const;

  ProgressionTable<BattleProgressionData> m_progression;
  std::vector<std::string> m_spawnOrder;
  bool m_thiefBattle;
  std::string m_thiefName;
};

}  // namespace tesk
