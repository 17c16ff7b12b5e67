#pragma once
// TreasureHunterLevelData: a treasure-hunter level. For the level's length
// in seconds short trains (a hovering pusher and two balls) enter at the
// track's starting sections, each at a random speed between the level's
// two speed scales; the level file names the ball colours per difficulty,
// the treasures cleared trains drop, how many trains the scene keeps on the
// track and how long it waits between them:
//
//   TreasureHunterLevelData level(TeskPath("GameDataPath", "levels/TreasureHunter/Vale01.lvl"));
//   if (level.GetName().empty()) ...                     // the file could not be read
//   TreasureHunterTrainSettings s = level.FindDifficultyData(behaviour.GetDifficulty());
//
// A difficulty without a colour list is reported once (red, naming the
// level); its trains get no colours. Built on a loader thread, read on the
// main thread afterwards.

#include <set>
#include <string>
#include <vector>

#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/LevelData.h"

namespace tesk {

class TrackSection;

// What one new treasure-hunter train is built from.
struct TreasureHunterTrainSettings {
  float MinSpeedScale = 0.0f;
  float MaxSpeedScale = 0.0f;
  std::vector<std::string> flavors;
  // Where the train enters; null in the level data's own copy.
  TrackSection* startingSection = nullptr;
};

class TreasureHunterLevelData : public LevelData {
 public:
  // Reads the file; a file that cannot be read, or whose blocks are broken,
  // leaves the level's name empty (reported, naming the file). A value that
  // is not a number throws, naming the file and the line.
  explicit TreasureHunterLevelData(const TeskPath& levelFile);

  const char* GetModeName() const override { return "TreasureHunter"; }
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override { return AllowableTreasureFlavors; }
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  void WriteFields(GameDataList& list) const override;

  // The base settings with the difficulty's colours.
  TreasureHunterTrainSettings FindDifficultyData(const GameDifficulty& difficulty) const;

  TreasureHunterTrainSettings baseSettings;
  float LevelLengthSeconds = 0.0f;
  float MinSpeedScale = 0.0f;
  float MaxSpeedScale = 0.0f;
  int MinDesiredTrains = 0;
  // Read and kept; no rule uses it.
  int IdealNumberOfTrains = 0;
  int MaxAllowedTrains = 0;
  double ShortestSpawnInterval = 0.0;
  double LongestSpawnInterval = 0.0;
  double BuildUpSpawnInterval = 0.0;
  FlavorsByDifficulty flavorsByDifficulty;
  std::vector<std::string> AllowableTreasureFlavors;

 private:
  // Difficulties already reported as having no colours.
  mutable std::set<int> m_reported;
};

}  // namespace tesk
