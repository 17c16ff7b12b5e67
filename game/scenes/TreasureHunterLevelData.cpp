/*
 * Builds a treasure-hunter level by running its file through the parser, then copies the speed
 * range into the base settings. FindDifficultyData hands those settings out with each difficulty's
 * colours. WriteFields writes the fields back as a data list, with the colour lists grouped in one
 * block keyed by difficulty name.
 */
#include "game/scenes/TreasureHunterLevelData.h"

#include "engine/core/Log.h"
#include "game/scenes/SceneTreasureHunter.h"
#include "game/scenes/TreasureHunterLevelDataParser.h"

namespace tesk {

TreasureHunterLevelData::TreasureHunterLevelData(const TeskPath& levelFile) : LevelData(levelFile) {
  TreasureHunterLevelDataParser parser(*this);
  // The answer is not checked: a refused file shows only as the empty name the parser sets, while
  // a syntax error thrown by Parse leaves this constructor.
  parser.Parse(levelFile);
  // The speed scales are copied only after parsing, so the base settings carry the file's values;
  // later changes to these fields do not reach the copy.
  baseSettings.MinSpeedScale = MinSpeedScale;
  baseSettings.MaxSpeedScale = MaxSpeedScale;
  baseSettings.startingSection = nullptr;
}

std::vector<std::string> TreasureHunterLevelData::GetAllowableGamePieceFlavors() const {
  return CollectFlavors(flavorsByDifficulty);
}

Scene* TreasureHunterLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  return new SceneTreasureHunter(this, &behaviour);
}

void TreasureHunterLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddNumber("LevelLengthSeconds", LevelLengthSeconds);
  list.AddNumber("MinSpeedScale", MinSpeedScale);
  list.AddNumber("MaxSpeedScale", MaxSpeedScale);
  list.AddNumber("MinDesiredTrains", MinDesiredTrains);
  list.AddNumber("IdealNumberOfTrains", IdealNumberOfTrains);
  list.AddNumber("MaxAllowedTrains", MaxAllowedTrains);
  list.AddNumber("ShortestSpawnInterval", ShortestSpawnInterval);
  list.AddNumber("LongestSpawnInterval", LongestSpawnInterval);
  list.AddNumber("BuildUpSpawnInterval", BuildUpSpawnInterval);
  GameDataList& block = list.AddBlock("AllowableGamePieceFlavors");
  for (const auto& [difficulty, names] : flavorsByDifficulty) {
    block.AddStringList(GameDifficulty::GetDifficultyName(difficulty), names);
  }
  list.AddStringList("AllowableTreasureFlavors", AllowableTreasureFlavors);
}

TreasureHunterTrainSettings TreasureHunterLevelData::FindDifficultyData(const GameDifficulty& difficulty) const {
  TreasureHunterTrainSettings settings = baseSettings;
  const auto found = flavorsByDifficulty.find(difficulty.GetDifficulty());
  // A difficulty missing from the map, or with an empty list, keeps the base flavors;
  // insert(...).second is true only the first time, so the red line is written once per
  // difficulty.
  if (found != flavorsByDifficulty.end() && !found->second.empty()) {
    settings.flavors = found->second;
  } else if (m_reported.insert(difficulty.GetDifficulty()).second) {
    // Once per difficulty: the scene asks at every train.
    LogSystem::Get().LogColored(Rgba::kRed, "Difficulty data for difficulty %s not found for level %s",
                                difficulty.GetCurrentDifficultyName(), m_name.c_str());
  }
  return settings;
}

}  // namespace tesk
