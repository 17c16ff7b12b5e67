/*
 * Builds classic and centipede level data, answers per-progression-level queries through
 * ProgressionTable, and writes the data back to a GameDataList. Accessors without a difficulty use
 * FindExact and return fixed fallbacks when no block exists. Accessors taking a difficulty use
 * FindTolerant, which is given m_name for its log messages. FindDifficultyData hands the chosen
 * block to MakeSpawnSettings, which merges the difficulty's flavour list and scales the streak
 * odds. CentipedeLevelData builds its base without parsing, runs its own parser, and appends its
 * mushroom fields when writing.
 */
#include "game/scenes/ClassicLevelData.h"

#include "game/scenes/SceneCentipede.h"

#include <set>

#include "engine/core/Log.h"
#include "game/scenes/LevelFileParsers.h"
#include "game/scenes/StatsLink.h"

namespace tesk {
namespace {

// A static empty list lets GetTreasureFlavorList return a reference even when no block exists; a
// local or temporary would dangle.
const std::vector<std::string>& NoNames() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

std::vector<std::string> CollectFlavors(const FlavorsByDifficulty& flavors) {
  std::set<std::string> names;
  // The set drops duplicates and sorts by bytes. Example: {0: [red, blue], 1: [blue, green]} gives
  // [blue, green, red].
  for (const auto& [difficulty, list] : flavors) names.insert(list.begin(), list.end());
  return {names.begin(), names.end()};
}

TrainSpawnSettings MakeSpawnSettings(const TrainSpawnSettings& stored,
                                     const FlavorsByDifficulty& flavors,
                                     const GameDifficulty& difficulty,
                                     const std::string& levelName) {
  TrainSpawnSettings result = stored;
  // The flavour map is keyed by the difficulty's index. When that index has no entry, the stored
  // list is kept as it is and a red line is logged.
  auto it = flavors.find(difficulty.GetDifficulty());
  if (it != flavors.end()) {
    result.GamePieceFlavors = it->second;
  } else {
    LogSystem::Get().LogColored(Rgba::kRed, "Difficulty data for difficulty %s not found for level %s",
                                difficulty.GetCurrentDifficultyName(), levelName.c_str());
  }
  // The streak is scaled whether or not a flavour list was found. Example: a streak of 2.0 with
  // multiplier 1.5 gives 3.0.
  result.ColorSpawnStreak *= difficulty.GetSpawnStreakOddsMultiplier();
  return result;
}

void WriteFlavorsByDifficulty(GameDataList& list, const FlavorsByDifficulty& flavors) {
  GameDataList& block = list.AddBlock("AllowableGamePieceFlavors");
  // Entries are written in ascending difficulty index, each under "BaseDifficulty " followed by
  // the difficulty's name.
  for (const auto& [difficulty, names] : flavors) {
    block.AddStringList(std::string("BaseDifficulty ") + GameDifficulty::GetDifficultyName(difficulty),
                        names);
  }
}

ClassicLevelData::ClassicLevelData(const TeskPath& levelFile, bool parse) : LevelData(levelFile) {
  // With parse false the object stays at its defaults, so a subclass can read the same file with
  // its own parser instead.
  if (parse) {
    ClassicLevelDataParser parser(*this);
    parser.Parse(levelFile);
  }
}

std::vector<std::string> ClassicLevelData::GetAllowableGamePieceFlavors() const {
  const ClassicProgressionData* entry = m_progression.FindExact();
  // With no block for the current progression level, the list is empty.
  return entry ? CollectFlavors(entry->GamePieceFlavorsByDifficulty) : std::vector<std::string>();
}

std::vector<std::string> ClassicLevelData::GetAllowableTreasureFlavors() const {
  const ClassicProgressionData* entry = m_progression.FindExact();
  return entry ? entry->AllowableTreasureFlavors : std::vector<std::string>();
}

Scene* ClassicLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  // The trace line is written only when an exact block exists; the scene is created in either
  // case.
  if (m_progression.FindExact()) {
    LogSystem::Get().LogLevel(kLogLevelTrace, "LEVEL: %s plays the tuning of progression level %d\n", m_name.c_str(),
                              StatsLink::GetLevelsPlayedTier());
  }
  return new SceneClassic(this, &behaviour);
}

int ClassicLevelData::GetNumTrainsToSpawn() const {
  const ClassicProgressionData* entry = m_progression.FindExact();
  return entry ? static_cast<int>(entry->NumTrainsToSpawn) : 1;
}

int ClassicLevelData::GetNumTrainsToSpawn(const GameDifficulty& difficulty) const {
  const ClassicProgressionData* entry = m_progression.FindTolerant(m_name);
  // A missing block counts as 0 trains before the difficulty's extra trains are added. Example: a
  // block of 3 with 2 extra gives 5; no block with 2 extra gives 2.
  const int count = entry ? static_cast<int>(entry->NumTrainsToSpawn) : 0;
  return count + difficulty.GetExtraTrainsToSpawnInFreePlayClassic();
}

float ClassicLevelData::GetMinSecondsBeforeNextTrainCanSpawn() const {
  const ClassicProgressionData* entry = m_progression.FindTolerant(m_name);
  return entry ? entry->MinSecondsBeforeNextTrainCanSpawn : 0.0f;
}

const std::vector<std::string>& ClassicLevelData::GetTreasureFlavorList() const {
  const ClassicProgressionData* entry = m_progression.FindTolerant(m_name);
  return entry ? entry->AllowableTreasureFlavors : NoNames();
}

TrainSpawnSettings ClassicLevelData::FindDifficultyData(const GameDifficulty& difficulty) const {
  const ClassicProgressionData* entry = m_progression.FindTolerant(m_name);
  // The static default block stands in when no block is found. It yields zero balls, a streak of 0
  // after scaling, and an empty flavour map, so the difficulty lookup is logged in red.
  static const ClassicProgressionData kDefaults;
  if (!entry) entry = &kDefaults;
  return MakeSpawnSettings(entry->spawn, entry->GamePieceFlavorsByDifficulty, difficulty, m_name);
}

void ClassicLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddStringList("StartingTrackSectionSpawnOrder", m_spawnOrder);
  // The spawn order is always written, but the Progression block is left out entirely when there
  // are no level blocks.
  if (m_progression.Entries().empty()) return;
  GameDataList& progression = list.AddBlock("Progression");
  for (const auto& [number, entry] : m_progression.Entries()) {
    // Blocks are named "Level N" and written in ascending order of N.
    GameDataList& level = progression.AddBlock("Level " + std::to_string(number));
    // Only the per-difficulty flavours are written; the spawn settings' own flavour list is not.
    WriteFlavorsByDifficulty(level, entry.GamePieceFlavorsByDifficulty);
    level.AddNumber("NumSpheresToSpawnWith", entry.spawn.NumSpheresToSpawnWith);
    level.AddNumber("ColorSpawnStreak", entry.spawn.ColorSpawnStreak);
    level.AddNumber("NumTrainsToSpawn", entry.NumTrainsToSpawn);
    level.AddNumber("MinSecondsBeforeNextTrainCanSpawn", entry.MinSecondsBeforeNextTrainCanSpawn);
    level.AddStringList("AllowableTreasureFlavors", entry.AllowableTreasureFlavors);
  }
}

CentipedeLevelData::CentipedeLevelData(const TeskPath& levelFile)
    : ClassicLevelData(levelFile, false) {
  CentipedeLevelDataParser parser(*this);
  parser.Parse(levelFile);
}

Scene* CentipedeLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  return new SceneCentipede(this, &behaviour);
}

void CentipedeLevelData::WriteFields(GameDataList& list) const {
  // The base fields are written first and the mushroom values after them.
  ClassicLevelData::WriteFields(list);
  list.AddNumber("IdealMushroomCount", IdealMushroomCount);
  list.AddNumber("MinMushroomCount", MinMushroomCount);
  list.AddNumber("MaxMushroomCount", MaxMushroomCount);
  list.AddNumber("MushroomRespawnInterval", MushroomRespawnInterval);
}

}  // namespace tesk
