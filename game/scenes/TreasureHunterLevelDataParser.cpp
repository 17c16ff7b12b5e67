/*
 * Reads a treasure-hunter level file into the target level data, one top-level key at a time.
 * Parse opens the file with syntax errors thrown and hands each key to ParseKey; a false answer
 * empties the level's name. Number and head keys go straight into the target's fields. The two
 * flavour blocks check their braces here and share ReadNamesToClosingBrace for their word lists. A
 * syntax error anywhere in the loop is rethrown with the file, line and key added. m_file lives
 * only for one Parse call.
 */
#include "game/scenes/TreasureHunterLevelDataParser.h"

#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/GameDataParser.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/TreasureHunterLevelData.h"

namespace tesk {
namespace {

// Equal lengths are required besides the case-free comparison, so "MapPathX" never counts as
// "MapPath".
bool Is(const std::string& key, std::string_view name) {
  return key.size() == name.size() && CompareNoCase(key, name) == 0;
}

const Rgba kOrange(255, 128, 0, 255);

}  // namespace

bool TreasureHunterLevelDataParser::Fail(const std::string& what) const {
  LogSystem::Get().LogColored(Rgba::kRed, "Error parsing level data file %s, %s", m_fileName.c_str(), what.c_str());
  return false;
}

bool TreasureHunterLevelDataParser::Parse(const TeskPath& path) {
  m_fileName = path.GetRelativePath();
  m_file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  if (!m_file->IsValid()) {
    m_file.reset();
    m_target->SetName("");
    return false;
  }
  std::string key;
  // keyLine holds the line where the current key began; the message uses it when the buffer
  // reports a negative line number.
  int keyLine = 1;
  try {
    while (!m_file->IsAtEnd()) {
      keyLine = m_file->GetLineNumber();
      key = m_file->ReadString();
      if (!ParseKey(key)) {
        m_file.reset();
        m_target->SetName("");
        return false;
      }
    }
  } catch (const SyntaxErrorException& error) {
    // The tokenizer names neither the file nor the line: both are added.
    const int line = m_file->GetLineNumber();
    const std::string message = "Syntax error occured on line number " + std::to_string(line < 0 ? keyLine : line) +
                                " in file '" + m_fileName + "' on key '" + key + "': \n" + error.GetMessage();
    m_file.reset();
    throw SyntaxErrorException(message);
  }
  m_file.reset();
  return true;
}

bool TreasureHunterLevelDataParser::ParseKey(const std::string& key) {
  ParseBuffer& b = *m_file;
  TreasureHunterLevelData& t = *m_target;
  if (Is(key, "MapPath")) {
    t.ReadMapPath(b);
  } else if (Is(key, "LevelDisplayName")) {
    t.DisplayNameField() = b.ReadString();
  } else if (Is(key, "TrackFile")) {
    t.TrackFileField() = b.ReadString();
  } else if (Is(key, "LevelMusic")) {
    t.ReadLevelMusic(b);
  } else if (Is(key, "LevelLengthSeconds")) {
    ReadDataValue(b, t.LevelLengthSeconds);
  } else if (Is(key, "MinSpeedScale")) {
    ReadDataValue(b, t.MinSpeedScale);
  } else if (Is(key, "MaxSpeedScale")) {
    ReadDataValue(b, t.MaxSpeedScale);
  } else if (Is(key, "MinDesiredTrains")) {
    ReadDataValue(b, t.MinDesiredTrains);
  } else if (Is(key, "IdealNumberOfTrains")) {
    ReadDataValue(b, t.IdealNumberOfTrains);
  } else if (Is(key, "MaxAllowedTrains")) {
    ReadDataValue(b, t.MaxAllowedTrains);
  } else if (Is(key, "ShortestSpawnInterval")) {
    ReadDataValue(b, t.ShortestSpawnInterval);
  } else if (Is(key, "LongestSpawnInterval")) {
    ReadDataValue(b, t.LongestSpawnInterval);
  } else if (Is(key, "BuildUpSpawnInterval")) {
    ReadDataValue(b, t.BuildUpSpawnInterval);
  } else if (Is(key, "AllowableGamePieceFlavors")) {
    return ParseGamePieceFlavors();
  } else if (Is(key, "AllowableTreasureFlavors")) {
    return ParseAllowableTreasureFlavors();
  } else {
    LogSystem::Get().LogColored(kOrange, "Error while parsing level data file %s, unknown key %s found.",
                                m_fileName.c_str(), key.c_str());
    // Skipping the rest of the line lets parsing continue after an unknown key instead of refusing
    // the file.
    b.ReadLine();
  }
  return true;
}

namespace {

// Names up to the closing brace (consumed), appended to `list`; false when
// the text ends first. A list past kMaxDataListLength is a syntax error.
bool ReadNamesToClosingBrace(ParseBuffer& b, std::vector<std::string>& list) {
  // A '\0' from PeekChar counts as the end of the text; the size check runs before each push, so
  // at most kMaxDataListLength names are kept.
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return false;
    if (list.size() >= kMaxDataListLength) throw SyntaxErrorException(DataListTooLongMessage());
    list.push_back(b.ReadString());
  }
  b.ExpectChar('}');
  return true;
}

}  // namespace

bool TreasureHunterLevelDataParser::ParseGamePieceFlavors() {
  ParseBuffer& b = *m_file;
  // Peeking first turns a missing opening brace into a red report that refuses the file, rather
  // than the syntax error ExpectChar would throw.
  if (b.PeekChar() != '{') return Fail("allowable game piece flavors block missing beginning '{'.");
  b.ExpectChar('{');
  for (char next = b.PeekChar(); next != '}'; next = b.PeekChar()) {
    if (next == '\0') return Fail("allowable game piece flavors block missing ending '}'.");
    const std::string name = b.ReadString();
    const int difficulty = GameDifficulty::FindDifficultyByName(name);
    // An unknown difficulty name refuses the whole file, not only its own block.
    if (difficulty == GameDifficulty::kUndefined) {
      b.SkipBlock();
      return Fail("undefined difficulty block " + name + ".");
    }
    // No peek here: a difficulty name not followed by "{" throws, and Parse rewraps that error
    // with the line number.
    b.ExpectChar('{');
    // operator[] creates the difficulty's entry, so a repeated name appends to the same list:
    // "Easy { red } Easy { blue }" gives Easy both colours.
    if (!ReadNamesToClosingBrace(b, m_target->flavorsByDifficulty[difficulty])) {
      return Fail("difficulty block " + name + " missing ending '}'.");
    }
  }
  b.ExpectChar('}');
  return true;
}

bool TreasureHunterLevelDataParser::ParseAllowableTreasureFlavors() {
  ParseBuffer& b = *m_file;
  if (b.PeekChar() != '{') return Fail("allowable treasure flavors block missing beginning '{'.");
  b.ExpectChar('{');
  // A second AllowableTreasureFlavors block appends its names to the first.
  if (!ReadNamesToClosingBrace(b, m_target->AllowableTreasureFlavors)) {
    return Fail("allowable treasure flavors block missing ending '}'.");
  }
  return true;
}

}  // namespace tesk
