/*
 * Reads classic, centipede and battle level files into their level data through GameDataParser.
 * ParseLevelFile opens the file, binds the head keys and a Progression handler, lets the mode add
 * keys, then parses the whole file. Each Level block inside Progression fills one progression
 * entry through BindLevelKeys overloads: classic and battle share the common keys, and battle adds
 * its own. FinishLevel then derives values from the finished entry. Count keys pass through AtMost
 * checks, and flavour lists through ReadFlavorsByDifficulty.
 */
#include "game/scenes/LevelFileParsers.h"

#include "engine/core/Log.h"
#include "engine/data/GameDataParser.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"

namespace tesk {
namespace {

// "AllowableGamePieceFlavors { BaseDifficulty <name> { flavours } ... }".
void ReadFlavorsByDifficulty(ParseBuffer& buffer, FlavorsByDifficulty& flavors,
                             const std::string& fileName) {
  GameDataParser block(buffer);
  block.SetExactKeys(true);
  block.AddBlockHandler("BaseDifficulty", [&](ParseBuffer& b) {
    const std::string name = b.ReadString();
    const int difficulty = GameDifficulty::FindDifficultyByName(name);
    if (difficulty == GameDifficulty::kUndefined) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Error parsing level data file %s, undefined difficulty block %s.",
                                  fileName.c_str(), name.c_str());
      // The list after an unknown name is skipped whole, so the block reads on at its next entry.
      b.SkipBlock();
      return;
    }
    std::vector<std::string> names = ReadBracedTexts(b);
    // Returning here keeps flavors[difficulty] from creating an empty entry for an empty list.
    if (names.empty()) return;
    std::vector<std::string>& list = flavors[difficulty];
    // Blocks of one difficulty add up; together they are one list.
    if (list.size() + names.size() > kMaxDataListLength) throw SyntaxErrorException(DataListTooLongMessage());
    list.insert(list.end(), names.begin(), names.end());
  });
  block.ParseBlock();
}

// The most balls a train may start with: more than the longest track
// holds, ball against ball.
constexpr unsigned int kMaxSpheresInATrain = 10000;
// The most trains a level may send; the difficulty's extra trains are
// added to it.
constexpr unsigned int kMaxTrainsToSpawn = 100000;

// A check for a count key: above `limit` it is refused, named with the
// limit, and the key's value is set back to `limit`.
std::function<void(const unsigned int&)> AtMost(unsigned int& variable, unsigned int limit,
                                                const char* what) {
  // The value is clamped before the throw, so the entry holds the limit whatever becomes of the
  // error. For 12000 balls the entry holds 10000, and the message names 12000.
  return [&variable, limit, what](const unsigned int& value) {
    if (value <= limit) return;
    const std::string read = std::to_string(value);
    variable = limit;
    throw GameDataParser::ValidationError(read + " is too many: at most " + std::to_string(limit) + " " + what +
                                          ".");
  };
}

// The keys a classic, centipede and battle Level block share.
template <class Entry>
void BindCommonLevelKeys(GameDataParser& block, Entry& entry, const std::string& fileName) {
  block.AddBlockHandler("AllowableGamePieceFlavors", [&entry, &fileName](ParseBuffer& b) {
    ReadFlavorsByDifficulty(b, entry.GamePieceFlavorsByDifficulty, fileName);
  });
  block.AddOptionalKey("NumSpheresToSpawnWith", entry.spawn.NumSpheresToSpawnWith,
                       AtMost(entry.spawn.NumSpheresToSpawnWith, kMaxSpheresInATrain, "balls in one train, more than the longest track holds"));
  block.AddOptionalKey("ColorSpawnStreak", entry.spawn.ColorSpawnStreak);
  block.AddOptionalKey("NumTrainsToSpawn", entry.NumTrainsToSpawn,
                       AtMost(entry.NumTrainsToSpawn, kMaxTrainsToSpawn, "trains in one level"));
  block.AddOptionalKey("MinSecondsBeforeNextTrainCanSpawn",
                       entry.MinSecondsBeforeNextTrainCanSpawn);
  block.AddOptionalKey("AllowableTreasureFlavors", entry.AllowableTreasureFlavors);
}

void BindLevelKeys(GameDataParser& block, ClassicProgressionData& entry,
                   const std::string& fileName) {
  BindCommonLevelKeys(block, entry, fileName);
}

void BindLevelKeys(GameDataParser& block, BattleProgressionData& entry,
                   const std::string& fileName) {
  BindCommonLevelKeys(block, entry, fileName);
  // Force balls share the per-train ball limit.
  block.AddOptionalKey("MaximumForceBalls", entry.MaximumForceBalls,
                       AtMost(entry.MaximumForceBalls, kMaxSpheresInATrain, "force balls in one level"));
  block.AddOptionalKey("InitialSpawnVelocity", entry.InitialSpawnVelocity);
  block.AddOptionalKey("ReplacementSpawnVelocity", entry.ReplacementSpawnVelocity);
  block.AddOptionalKey("NumberOfMatchesBeforeForceBallCanSpawn",
                       entry.NumberOfMatchesBeforeForceBallCanSpawn);
  block.AddOptionalKey("AIMinProbability", entry.AIMinProbability);
  block.AddOptionalKey("AIWeightPerMatchingBall", entry.AIWeightPerMatchingBall);
  block.AddOptionalKey("AIVelocity", entry.AIVelocity);
  block.AddOptionalKey("AIMinDelay", entry.AIMinDelay);
}

void FinishLevel(ClassicProgressionData&) {}
void FinishLevel(BattleProgressionData& entry) {
  // Derived only once the whole block is parsed, so the key may appear anywhere in the block.
  entry.NumSpheresAsFloat = static_cast<float>(entry.spawn.NumSpheresToSpawnWith);
}

// "Progression { Level <n> { ... } ... }": the first block of a number
// stands, later ones of that number are skipped.
template <class Entry>
void ReadProgression(ParseBuffer& buffer, std::map<int, Entry>& progression,
                     const std::string& fileName) {
  GameDataParser levels(buffer);
  levels.SetExactKeys(true);
  levels.AddRequiredBlockHandler("Level", [&](ParseBuffer& b) {
    int number = 0;
    ReadDataValue(b, number);
    // A repeated number skips its block whole, so the first block's values stand and are not
    // merged with the later ones.
    if (progression.count(number)) {
      b.SkipBlock();
      return;
    }
    // operator[] makes a default entry, so any key that a block leaves out keeps the entry's
    // default.
    Entry& entry = progression[number];
    GameDataParser block(b);
    block.SetExactKeys(true);
    BindLevelKeys(block, entry, fileName);
    block.ParseBlock();
    FinishLevel(entry);
  });
  levels.ParseBlock();
}

// The head keys and the classic family's keys, then the whole file.
template <class Data>
bool ParseLevelFile(std::unique_ptr<ParseFile>& file, const TeskPath& path, Data& target,
                    std::vector<std::string>& spawnOrder,
                    const std::function<void(GameDataParser&)>& bindModeKeys) {
  file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  // A file that cannot be opened raises nothing: the level's name is set empty, and callers take
  // that as the sign of a missing file.
  if (!file->IsValid()) {
    file.reset();
    target.SetName("");
    return false;
  }
  const std::string fileName = path.GetRelativePath();
  {
    GameDataParser parser(*file);
    parser.SetExactKeys(true);
    parser.AddBlockHandler("MapPath", [&target](ParseBuffer& b) { target.ReadMapPath(b); });
    parser.AddBlockHandler("LevelMusic", [&target](ParseBuffer& b) { target.ReadLevelMusic(b); });
    parser.AddBlockHandler("Progression", [&](ParseBuffer& b) {
      ReadProgression(b, target.GetProgressionData(), fileName);
    });
    parser.AddOptionalKey("StartingTrackSectionSpawnOrder", spawnOrder);
    parser.AddOptionalKey("LevelDisplayName", target.DisplayNameField());
    parser.AddOptionalKey("TrackFile", target.TrackFileField());
    // Classic binds nothing here and centipede adds its mushroom keys. Battle passes no binder at
    // all.
    if (bindModeKeys) bindModeKeys(parser);
    parser.Parse();
  }
  // An exception from Parse skips this reset; the next Parse's make_unique then replaces the file.
  file.reset();
  return true;
}

}  // namespace

bool ClassicLevelDataParser::Parse(const TeskPath& path) {
  // The lambda reaches the virtual BindModeKeys, so a subclass such as the centipede parser adds
  // its keys in this same pass.
  return ParseLevelFile(m_file, path, *m_target, m_target->GetStartingTrackSectionSpawnOrder(),
                        [this](GameDataParser& parser) { BindModeKeys(parser); });
}

CentipedeLevelDataParser::CentipedeLevelDataParser(CentipedeLevelData& target)
    : ClassicLevelDataParser(target), m_centipede(&target) {}

void CentipedeLevelDataParser::BindModeKeys(GameDataParser& parser) {
  // Each key is optional, so a file without it keeps the value the level data already holds.
  parser.AddOptionalKey("IdealMushroomCount", m_centipede->IdealMushroomCount);
  parser.AddOptionalKey("MinMushroomCount", m_centipede->MinMushroomCount);
  parser.AddOptionalKey("MaxMushroomCount", m_centipede->MaxMushroomCount);
  parser.AddOptionalKey("MushroomRespawnInterval", m_centipede->MushroomRespawnInterval);
}

bool BattleLevelDataParser::Parse(const TeskPath& path) {
  // Battle binds no head keys of its own; its extra keys sit in each Level block.
  return ParseLevelFile(m_file, path, *m_target, m_target->GetStartingTrackSectionSpawnOrder(),
                        nullptr);
}

}  // namespace tesk
