/*
 * Reads a survival level file into SurvivalLevelData one top-level key at a time. ParseKey hands
 * level-wide values to their readers and block keys to block parsers for the train construction
 * values, the per-difficulty upgrade tables and the two word lists. Each block parser requires
 * '{', loops over keys until it peeks '}', and treats a peeked '\0' as a missing closing brace.
 * Fail logs red and returns false, which every caller passes straight up so reading stops. Warn
 * logs orange and reading goes on, with an unknown key losing the rest of its line. Every refusal
 * leaves the level name empty.
 */
#include "game/scenes/SurvivalLevelDataParser.h"

#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/GameDataParser.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/SurvivalLevelData.h"

namespace tesk {
namespace {

// The colour of warnings, which let reading go on; refusals log in the engine's red.
const Rgba kOrange(255, 128, 0, 255);

// The most balls a train may start with: more than the longest track holds.
constexpr int kMaxSpheresInATrain = 10000;
// The highest train number an upgrade may name.
constexpr int kMaxTrainNumber = 100000;

// The message with the file's name for its first "%s" and `what` for its
// second.
std::string Fill(const char* format, const std::string& file, const std::string& what) {
  // Fills the first two "%s" in order, and `from` moves past each inserted value so a "%s" inside
  // the file name is never filled again. A format with one "%s" drops `what`, and an empty `what`
  // erases the second one.
  std::string text = format;
  const std::string* values[] = {&file, &what};
  std::size_t from = 0;
  for (const std::string* value : values) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, *value);
    from = at + value->size();
  }
  return text;
}

bool Is(const std::string& key, std::string_view name) {
  // The equal-length test first means only the whole key matches, in any letter case: "TrainX" is
  // not "Train".
  return key.size() == name.size() && CompareNoCase(key, name) == 0;
}

}  // namespace

bool SurvivalLevelDataParser::Parse(const TeskPath& path) {
  m_fileName = path.GetRelativePath();
  // Reset on each call, since the missing-block check below reads it after the loop.
  m_sawConstruction = false;
  m_file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  // An invalid file is refused by return value, without the exception a syntax error raises.
  if (!m_file->IsValid()) {
    m_file.reset();
    m_target->SetName("");
    return false;
  }
  bool ok = true;
  try {
    while (ok && !m_file->IsAtEnd()) ok = ParseKey(m_file->ReadString());
  } catch (const SyntaxErrorException& error) {
    // The tokenizer's message is bare: give it the file and the line.
    const int line = m_file->GetLineAt(m_file->GetPosition());
    // The line was taken from the buffer before this reset destroys it. The name is blanked before
    // the rethrow, as on every other refusal.
    m_file.reset();
    m_target->SetName("");
    throw SyntaxErrorException("Syntax error on line " + std::to_string(line) + " in file '" + m_fileName +
                               "': " + error.GetMessage());
  }
  // A file whose keys all read is still refused here when no TrainConstructionData block appeared.
  if (ok && !m_sawConstruction) {
    // The train values have no defaults: a level without them is refused.
    ok = Fail("Error parsing level data file %s, train construction data block missing.");
  }
  // Releases the file on every path that returns.
  m_file.reset();
  if (!ok) m_target->SetName("");
  return ok;
}

bool SurvivalLevelDataParser::ParseKey(const std::string& key) {
  SurvivalLevelData& target = *m_target;
  ParseBuffer& b = *m_file;
  // Plain values return true after reading. Block keys return their parser's result, and a false
  // there ends the loop in Parse.
  if (Is(key, "MapPath")) {
    target.ReadMapPath(b);
  } else if (Is(key, "TrackFile")) {
    ReadDataValue(b, target.TrackFileField());
  } else if (Is(key, "LevelMusic")) {
    target.ReadLevelMusic(b);
  } else if (Is(key, "LevelDisplayName")) {
    ReadDataValue(b, target.DisplayNameField());
  } else if (Is(key, "MinSecondsBeforeNextTrainCanSpawn")) {
    ReadDataValue(b, target.MinSecondsBeforeNextTrainCanSpawn);
  } else if (Is(key, "MaxSecondsUntilForceTrainToSpawn")) {
    ReadDataValue(b, target.MaxSecondsUntilForceTrainToSpawn);
  } else if (Is(key, "WinTimeSeconds")) {
    ReadDataValue(b, target.WinTimeSeconds);
  } else if (Is(key, "StartingTrackSectionSpawnOrder")) {
    return ParseSpawnOrder();
  } else if (Is(key, "AllowableTreasureFlavors")) {
    return ParseAllowableTreasureFlavors();
  } else if (Is(key, "TrainConstructionData")) {
    return ParseTrainConstructionData();
  } else if (Is(key, "TrainUpgradeData")) {
    return ParseTrainUpgradeData();
  } else {
    Warn("Error while parsing level data file %s, unknown key %s found.", key);
    SkipLine();
  }
  return true;
}

bool SurvivalLevelDataParser::ParseTrainConstructionData() {
  ParseBuffer& b = *m_file;
  if (b.PeekChar() != '{') return Fail("Error parsing level data file %s, train construction data block missing beginning '{'.");
  b.ExpectChar('{');
  // Set once the block opens; a second block overwrites only the values it names.
  m_sawConstruction = true;
  SurvivalTrainSettings& settings = m_target->BaseTrainSettings;
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return Fail("Error parsing level data file %s, train construction data block missing ending '}'.");
    const std::string key = b.ReadString();
    if (Is(key, "NumSpheresToSpawnWith")) {
      int count = 0;
      ReadDataValue(b, count);
      // A count outside 0..10000 refuses the whole file rather than being clamped.
      if (count < 0 || count > kMaxSpheresInATrain) {
        return Fail("Error parsing level data file %s, NumSpheresToSpawnWith must lie between 0 and %s.",
                    std::to_string(kMaxSpheresInATrain));
      }
      settings.NumSpheresToSpawnWith = count;
    } else if (Is(key, "ColorSpawnStreak")) {
      float streak = 0.0f;
      ReadDataValue(b, streak);
      // The negated test also catches NaN. Out-of-range values are clamped, not refused: 1.5
      // becomes 1.0, while -0.2 and NaN become 0.0.
      if (!(streak >= 0.0f && streak <= 1.0f)) {
        Warn("Warning while parsing level data file %s, ColorSpawnStreak must be a float percentage between 0.0 and 1.0.");
        streak = streak > 1.0f ? 1.0f : 0.0f;
      }
      settings.ColorSpawnStreak = streak;
    } else {
      Warn("Error while parsing level data file %s, unknown train construction key %s found.", key);
      SkipLine();
    }
  }
  b.ExpectChar('}');
  return true;
}

bool SurvivalLevelDataParser::ParseTrainUpgradeData() {
  ParseBuffer& b = *m_file;
  if (b.PeekChar() != '{') return Fail("Error parsing level data file %s, train upgrade data block missing beginning '{'.");
  b.ExpectChar('{');
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return Fail("Error parsing level data file %s, train upgrade data block missing ending '}'.");
    const std::string name = b.ReadString();
    // Difficulty names are the keys of this block, and the index found keys both of the target's
    // tables.
    const int difficulty = GameDifficulty::FindDifficultyByName(name);
    if (difficulty == GameDifficulty::kUndefined) {
      b.SkipBlock();
      return Fail("Error parsing level data file %s, undefined difficulty block %s.", name);
    }
    // A difficulty name must open its block: anything else is a syntax error.
    b.ExpectChar('{');
    if (!ParseDifficultyBlock(difficulty, name)) return false;
  }
  b.ExpectChar('}');
  return true;
}

bool SurvivalLevelDataParser::ParseDifficultyBlock(int difficulty, const std::string& name) {
  ParseBuffer& b = *m_file;
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return Fail("Error parsing level data file %s, difficulty block %s missing ending '}'.", name);
    const std::string key = b.ReadString();
    if (Is(key, "ColorSpawnStreakDelta")) {
      float delta = 0.0f;
      ReadDataValue(b, delta);
      // Clamped like the streak: -2 becomes -1.0, while 0.3 and NaN become 0.0. A later delta for
      // the same difficulty replaces the earlier one.
      if (!(delta >= -1.0f && delta <= 0.0f)) {
        Warn("Warning while parsing level data file %s, ColorSpawnStreakDelta must be a float percentage between -1.0 and 0.0.");
        delta = delta < -1.0f ? -1.0f : 0.0f;
      }
      m_target->StreakDeltaByDifficulty[difficulty] = delta;
    } else if (Is(key, "Train")) {
      int train = 0;
      ReadDataValue(b, train);
      // Numbers 1..100000 are stored as index train - 1, so "Train 1" becomes index 0.
      if (train < 1 || train > kMaxTrainNumber) {
        return Fail("Error parsing level data file %s, train number %s must lie between 1 and 100000.",
                    std::to_string(train));
      }
      if (b.PeekChar() != '{') return Fail("Error parsing level data file %s, train upgrade data block missing beginning '{'.");
      b.ExpectChar('{');
      if (!ParseTrainBlock(difficulty, train)) return false;
    } else {
      Warn("Error while parsing level data file %s, unknown train upgrade key %s found.", key);
      SkipLine();
    }
  }
  b.ExpectChar('}');
  return true;
}

bool SurvivalLevelDataParser::ParseTrainBlock(int difficulty, int train) {
  ParseBuffer& b = *m_file;
  // operator[] creates the difficulty and the train entry even if the block adds nothing. For a
  // repeated train number it returns the existing list, which then grows, and std::map keeps this
  // reference valid.
  std::vector<std::string>& names = m_target->AddedFlavorsByDifficulty[difficulty][train - 1];
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') {
      return Fail("Error parsing level data file %s, the block of train %s missing ending '}'.", std::to_string(train));
    }
    const std::string key = b.ReadString();
    if (Is(key, "AddFlavor")) {
      // Each list is capped at kMaxDataListLength; one name more refuses the file.
      if (names.size() >= kMaxDataListLength) return Fail("Error parsing level data file %s, %s", DataListTooLongMessage());
      names.push_back(b.ReadString());
    } else {
      Warn("Error while parsing level data file %s, unknown train upgrade key %s found.", key);
      SkipLine();
    }
  }
  b.ExpectChar('}');
  return true;
}

bool SurvivalLevelDataParser::ParseAllowableTreasureFlavors() {
  return ParseWordList(m_target->AllowableTreasureFlavors,
                       "Error parsing level data file %s, allowable treasure flavors block missing beginning '{'.",
                       "Error parsing level data file %s, allowable treasure flavors block missing ending '}'.");
}

bool SurvivalLevelDataParser::ParseSpawnOrder() {
  return ParseWordList(m_target->StartingTrackSectionSpawnOrder,
                       "Error parsing level data file %s, spawn order block missing beginning '{'.",
                       "Error parsing level data file %s, spawn order block missing ending '}'.");
}

bool SurvivalLevelDataParser::ParseWordList(std::vector<std::string>& list, const char* notOpened,
                                            const char* notClosed) {
  ParseBuffer& b = *m_file;
  // Every token up to '}' is an entry, with no key names. A repeated block appends to the list
  // already read.
  if (b.PeekChar() != '{') return Fail(notOpened);
  b.ExpectChar('{');
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return Fail(notClosed);
    if (list.size() >= kMaxDataListLength) return Fail("Error parsing level data file %s, %s", DataListTooLongMessage());
    list.push_back(b.ReadString());
  }
  b.ExpectChar('}');
  return true;
}

bool SurvivalLevelDataParser::Fail(const char* format) const { return Fail(format, {}); }

bool SurvivalLevelDataParser::Fail(const char* format, const std::string& what) const {
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", Fill(format, m_fileName, what).c_str());
  return false;
}

void SurvivalLevelDataParser::Warn(const char* format, const std::string& what) const {
  LogSystem::Get().LogColored(kOrange, "%s\n", Fill(format, m_fileName, what).c_str());
}

// Drops the rest of the current line, taking the unknown key's value with it.
void SurvivalLevelDataParser::SkipLine() { m_file->ReadLine(); }

}  // namespace tesk
