#pragma once
// GameDifficulty: which of the four difficulties is current ("Easy" 0,
// "Medium" 1, "Hard" 2, "Insane" 3; -1 none chosen, named "UNDEFINED") and
// the tuning values the game scales by difficulty. The values live in
// console variables named after the difficulty and the quantity
// ("EasyScoreMultiplier", "InsaneAIMinDelayMultiplier", ...), 19 quantities
// and 76 variables with built-in defaults. "DifficultyGameVariables.txt" in
// the game data folder sets all 76 at once and is read again by every
// default construction:
//
//   GameDifficulty difficulty;                 // reloads the file, undefined
//   difficulty.SetDifficulty(GameDifficulty::FindDifficultyByName("hard"));
//   float m = difficulty.GetScoreMultiplier();   // the HardScoreMultiplier value
//   GameDifficulty quick = GameDifficulty::FromName("Easy");   // no file read
//
// Accessors read the variables at every call, so a value changed at the
// console counts at once; an undefined difficulty answers fixed values.
// Progression levels (the player's progress bucketed into 1 to 10) key the
// per-level blocks of level files.

#include <string>

#include "engine/files/TeskPath.h"

namespace tesk {

class GameDifficulty {
 public:
  // Progression levels 1 to 10 are valid.
  using ProgressionLevel = int;
  static constexpr int kNumDifficulties = 4;
  static constexpr int kUndefined = -1;
  static constexpr const char* kDataFileName = "DifficultyGameVariables.txt";

  // Undefined; reloads "DifficultyGameVariables.txt" (GameDataPath). A file
  // with a missing, unknown or repeated key or a bad value is reported with
  // its file and line and changes no variable.
  GameDifficulty();
  // Reads the file into the 76 variables: all or nothing. An absent file
  // changes nothing, silently.
  static void LoadVariables(const TeskPath& path);

  static GameDifficulty FromName(const std::string& name);
  // 0 to 3 for the names (ignoring case), else -1.
  static int FindDifficultyByName(const std::string& name);
  static bool IsDifficultyName(const std::string& name);
  // The name of index 0 to 3; "UNDEFINED" for any other index.
  static const char* GetDifficultyName(int index);
  static bool IsValidProgressionLevel(int level) { return level >= 1 && level <= 10; }

  int GetDifficulty() const { return m_difficulty; }
  void SetDifficulty(int difficulty) { m_difficulty = difficulty; }
  // The current difficulty's name; "UNDEFINED" outside 0 to 3.
  const char* GetCurrentDifficultyName() const { return GetDifficultyName(m_difficulty); }

  float GetScoreMultiplier() const;
  float GetTrainSpeedMultiplier() const;
  float GetSurvivalTrainSpeedMultiplier() const;
  float GetSurvivalTrainSpeedIncreasePerSecond() const;
  float GetSpawnStreakOddsMultiplier() const;
  int GetExtraTrainsToSpawnInFreePlayClassic() const;
  int GetGoldenScarabNumCoins() const;
  int GetNumberOfMatchesBeforeForceBallIsSpawnedIncrement() const;
  float GetPushBackForceIncrement() const;
  float GetPushBackSecondsIncrement() const;
  float GetForceBallForceMultiplier() const;
  int GetPlacementIncrement() const;
  int GetThresholdIncrement() const;
  float GetScryeRadiusMultiplier() const;
  float GetAIMinProbabilityMultiplier() const;
  float GetAIVelocityModifierMultiplier() const;
  float GetAIWeightPerMatchingBallMultiplier() const;
  float GetAIMinDelayMultiplier() const;

 private:
  struct FromNameTag {};
  explicit GameDifficulty(FromNameTag) {}

  int m_difficulty = kUndefined;
};

}  // namespace tesk
