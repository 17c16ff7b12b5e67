/*
 * Battle level settings, read from a level file by BattleLevelDataParser unless the caller turns
 * parsing off, together with whether the battle is a thief battle and the thief's name. Most
 * settings come from the progression table and are read in one of two ways. The plain getters use
 * the exact entry and fall back to a per-setting default such as 1. The difficulty getters use the
 * entry found tolerantly by the level's name and fall back to zero. WriteFields writes the
 * progression back out as one "Level N" block per entry.
 */
#include "game/scenes/BattleLevelData.h"

#include "game/scenes/LevelFileParsers.h"
#include "game/scenes/SceneBattle.h"

namespace tesk {

// With parse false, nothing is read and the progression stays empty, so every getter returns its
// fallback.
BattleLevelData::BattleLevelData(const TeskPath& levelFile, bool parse, bool thiefBattle,
                                 std::string thiefName)
    : LevelData(levelFile), m_thiefBattle(thiefBattle), m_thiefName(std::move(thiefName)) {
  if (parse) {
    BattleLevelDataParser parser(*this);
    parser.Parse(levelFile);
  }
}

template <class T>
T BattleLevelData::Exact(T BattleProgressionData::*field, T none) const {
  const BattleProgressionData* entry = m_progression.FindExact();
  return entry ? entry->*field : none;
}

template <class T>
T BattleLevelData::Tolerant(T BattleProgressionData::*field) const {
  const BattleProgressionData* entry = m_progression.FindTolerant(m_name);
  return entry ? entry->*field : T{};
}

// With no exact entry, the list is empty.
std::vector<std::string> BattleLevelData::GetAllowableGamePieceFlavors() const {
  const BattleProgressionData* entry = m_progression.FindExact();
  return entry ? CollectFlavors(entry->GamePieceFlavorsByDifficulty) : std::vector<std::string>();
}

std::vector<std::string> BattleLevelData::GetAllowableTreasureFlavors() const {
  const BattleProgressionData* entry = m_progression.FindExact();
  return entry ? entry->AllowableTreasureFlavors : std::vector<std::string>();
}

// The scene is allocated with new and receives this data, the behaviour and the thief settings.
Scene* BattleLevelData::CreateScene(GameCampaignBehavior& behaviour) {
  return new SceneBattle(this, &behaviour, m_thiefBattle, m_thiefName);
}

int BattleLevelData::GetNumTrainsToSpawn() const {
  // Without an exact entry this answers 1, after the unsigned count is converted to int.
  return static_cast<int>(Exact(&BattleProgressionData::NumTrainsToSpawn, 1u));
}
int BattleLevelData::GetNumTrainsToSpawn(const GameDifficulty& difficulty) const {
  // The tolerant count plus the difficulty's extra trains. For example, 2 from the table and 1
  // extra gives 3, and with no entry only the extra remains.
  return static_cast<int>(Tolerant(&BattleProgressionData::NumTrainsToSpawn)) +
         difficulty.GetExtraTrainsToSpawnInFreePlayClassic();
}
int BattleLevelData::GetNumSpheresToSpawnWith() const {
  // The cast truncates the float, so 2.7 spheres becomes 2.
  return static_cast<int>(Exact(&BattleProgressionData::NumSpheresAsFloat, 1.0f));
}
// The difficulty is not consulted in this overload or in the similar ones below. Only the tolerant
// entry is used.
int BattleLevelData::GetNumSpheresToSpawnWith(const GameDifficulty&) const {
  return static_cast<int>(Tolerant(&BattleProgressionData::NumSpheresAsFloat));
}
int BattleLevelData::GetMaximumForceBalls() const {
  return static_cast<int>(Exact(&BattleProgressionData::MaximumForceBalls, 1u));
}
int BattleLevelData::GetMaximumForceBalls(const GameDifficulty&) const {
  return static_cast<int>(Tolerant(&BattleProgressionData::MaximumForceBalls));
}
int BattleLevelData::GetNumberOfMatchesBeforeForceBallCanSpawn() const {
  return Exact(&BattleProgressionData::NumberOfMatchesBeforeForceBallCanSpawn, 1);
}
int BattleLevelData::GetNumberOfMatchesBeforeForceBallCanSpawn(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::NumberOfMatchesBeforeForceBallCanSpawn);
}
float BattleLevelData::GetAIVelocity() const {
  return Exact(&BattleProgressionData::AIVelocity, 1.0f);
}
float BattleLevelData::GetAIVelocity(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::AIVelocity);
}
float BattleLevelData::GetAIMinProbability() const {
  return Exact(&BattleProgressionData::AIMinProbability, 1.0f);
}
float BattleLevelData::GetAIMinProbability(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::AIMinProbability);
}
float BattleLevelData::GetAIWeightPerMatchingBall() const {
  return Exact(&BattleProgressionData::AIWeightPerMatchingBall, 1.0f);
}
float BattleLevelData::GetAIWeightPerMatchingBall(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::AIWeightPerMatchingBall);
}
float BattleLevelData::GetAIMinDelay() const {
  return Exact(&BattleProgressionData::AIMinDelay, 1.0f);
}
float BattleLevelData::GetAIMinDelay(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::AIMinDelay);
}
float BattleLevelData::GetInitialSpawnVelocity() const {
  return Exact(&BattleProgressionData::InitialSpawnVelocity, 1.0f);
}
float BattleLevelData::GetInitialSpawnVelocity(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::InitialSpawnVelocity);
}
float BattleLevelData::GetReplacementSpawnVelocity() const {
  return Exact(&BattleProgressionData::ReplacementSpawnVelocity, 1.0f);
}
float BattleLevelData::GetReplacementSpawnVelocity(const GameDifficulty&) const {
  return Tolerant(&BattleProgressionData::ReplacementSpawnVelocity);
}

const std::vector<std::string>& BattleLevelData::GetTreasureFlavorList() const {
  // The static empty list keeps the returned reference valid when no entry is found.
  static const std::vector<std::string> none;
  const BattleProgressionData* entry = m_progression.FindTolerant(m_name);
  return entry ? entry->AllowableTreasureFlavors : none;
}

TrainSpawnSettings BattleLevelData::FindDifficultyData(const GameDifficulty& difficulty) const {
  // Without a tolerant entry, the spawn settings are built from a default-constructed entry rather
  // than failing.
  static const BattleProgressionData kDefaults;
  const BattleProgressionData* entry = m_progression.FindTolerant(m_name);
  if (!entry) entry = &kDefaults;
  return MakeSpawnSettings(entry->spawn, entry->GamePieceFlavorsByDifficulty, difficulty, m_name);
}

void BattleLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddStringList("StartingTrackSectionSpawnOrder", m_spawnOrder);
  // An empty progression writes no Progression block at all.
  if (m_progression.Entries().empty()) return;
  GameDataList& progression = list.AddBlock("Progression");
  for (const auto& [number, entry] : m_progression.Entries()) {
    // Each block is named after its entry's number, e.g. "Level 3".
    GameDataList& level = progression.AddBlock("Level " + std::to_string(number));
    WriteFlavorsByDifficulty(level, entry.GamePieceFlavorsByDifficulty);
    level.AddNumber("NumSpheresToSpawnWith", entry.spawn.NumSpheresToSpawnWith);
    level.AddNumber("ColorSpawnStreak", entry.spawn.ColorSpawnStreak);
    level.AddNumber("NumTrainsToSpawn", entry.NumTrainsToSpawn);
    level.AddNumber("MinSecondsBeforeNextTrainCanSpawn", entry.MinSecondsBeforeNextTrainCanSpawn);
    level.AddStringList("AllowableTreasureFlavors", entry.AllowableTreasureFlavors);
    level.AddNumber("MaximumForceBalls", entry.MaximumForceBalls);
    level.AddNumber("InitialSpawnVelocity", entry.InitialSpawnVelocity);
    level.AddNumber("ReplacementSpawnVelocity", entry.ReplacementSpawnVelocity);
    level.AddNumber("NumberOfMatchesBeforeForceBallCanSpawn",
                    entry.NumberOfMatchesBeforeForceBallCanSpawn);
    level.AddNumber("AIMinProbability", entry.AIMinProbability);
    level.AddNumber("AIWeightPerMatchingBall", entry.AIWeightPerMatchingBall);
    level.AddNumber("AIVelocity", entry.AIVelocity);
    level.AddNumber("AIMinDelay", entry.AIMinDelay);
  }
}

}  // namespace tesk
