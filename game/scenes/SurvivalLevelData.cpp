/*
 * Backs the survival level. The constructor fills the fields by running the parser over the file,
 * FindDifficultyData merges the base train settings with one difficulty's tables, and WriteFields
 * writes the same fields back in the block layout the parser reads, with 1-based train numbers
 * made from the stored indices.
 */
#include "game/scenes/SurvivalLevelData.h"

#include <set>

#include "engine/core/Log.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/SceneSurvival.h"
#include "game/scenes/SurvivalLevelDataParser.h"

namespace tesk {

bool SurvivalTrainSettings::HasColoursForTrain(int trainNumber) const {
  // The map iterates in ascending index, so train n looks only at indices 0 to n-1. An entry may
  // hold an empty list because a Train block without AddFlavor still creates it. With {1:
  // ["red"]}, train 1 answers false and train 2 answers true.
  for (const auto& [index, names] : AddedFlavors) {
    if (index >= trainNumber) break;
    if (!names.empty()) return true;
  }
  return false;
}

SurvivalLevelData::SurvivalLevelData(const TeskPath& levelFile) : LevelData(levelFile) {
  SurvivalLevelDataParser parser(*this);
  // Parse's result is dropped: a refused file shows only as the empty name it leaves, and a syntax
  // error propagates out of this constructor.
  parser.Parse(levelFile);
}

std::vector<std::string> SurvivalLevelData::GetAllowableGamePieceFlavors() const {
  std::set<std::string> names;
  for (const auto& [difficulty, trains] : AddedFlavorsByDifficulty) {
    for (const auto& [train, list] : trains) names.insert(list.begin(), list.end());
  }
  return {names.begin(), names.end()};
}

Scene* SurvivalLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  return new SceneSurvival(this, &behaviour);
}

SurvivalTrainSettings SurvivalLevelData::FindDifficultyData(const GameDifficulty& difficulty) const {
  // Each table is looked up on its own, so a difficulty missing from one keeps the base value for
  // that part and logs once per missing table.
  SurvivalTrainSettings settings = BaseTrainSettings;
  const int index = difficulty.GetDifficulty();
  auto flavors = AddedFlavorsByDifficulty.find(index);
  if (flavors != AddedFlavorsByDifficulty.end()) {
    settings.AddedFlavors = flavors->second;
  } else {
    LogSystem::Get().LogColored(Rgba::kRed, "Difficulty data for difficulty %s not found for level %s",
                                difficulty.GetCurrentDifficultyName(), m_name.c_str());
  }
  auto delta = StreakDeltaByDifficulty.find(index);
  if (delta != StreakDeltaByDifficulty.end()) {
    settings.ColorSpawnStreakDelta = delta->second;
  } else {
    LogSystem::Get().LogColored(Rgba::kRed, "Difficulty data for difficulty %s not found for level %s",
                                difficulty.GetCurrentDifficultyName(), m_name.c_str());
  }
  return settings;
}

void SurvivalLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddNumber("MinSecondsBeforeNextTrainCanSpawn", MinSecondsBeforeNextTrainCanSpawn);
  list.AddNumber("MaxSecondsUntilForceTrainToSpawn", MaxSecondsUntilForceTrainToSpawn);
  list.AddNumber("WinTimeSeconds", WinTimeSeconds);
  list.AddStringList("StartingTrackSectionSpawnOrder", StartingTrackSectionSpawnOrder);
  list.AddStringList("AllowableTreasureFlavors", AllowableTreasureFlavors);
  GameDataList& construction = list.AddBlock("TrainConstructionData");
  construction.AddNumber("NumSpheresToSpawnWith", BaseTrainSettings.NumSpheresToSpawnWith);
  construction.AddNumber("ColorSpawnStreak", BaseTrainSettings.ColorSpawnStreak);
  GameDataList& upgrades = list.AddBlock("TrainUpgradeData");
  // The union of both tables' keys gives a difficulty with only a delta, or only flavours, its own
  // block, written in ascending index.
  std::set<int> difficulties;
  for (const auto& [difficulty, trains] : AddedFlavorsByDifficulty) difficulties.insert(difficulty);
  for (const auto& [difficulty, delta] : StreakDeltaByDifficulty) difficulties.insert(difficulty);
  for (int difficulty : difficulties) {
    GameDataList& block = upgrades.AddBlock(GameDifficulty::GetDifficultyName(difficulty));
    if (auto delta = StreakDeltaByDifficulty.find(difficulty); delta != StreakDeltaByDifficulty.end()) {
      block.AddNumber("ColorSpawnStreakDelta", delta->second);
    }
    auto trains = AddedFlavorsByDifficulty.find(difficulty);
    if (trains == AddedFlavorsByDifficulty.end()) continue;
    for (const auto& [train, names] : trains->second) {
      GameDataList& entry = block.AddBlock("Train " + std::to_string(train + 1));
      for (const std::string& name : names) entry.AddString("AddFlavor", name);
    }
  }
}

}  // namespace tesk
