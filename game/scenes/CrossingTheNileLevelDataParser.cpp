/*
 * Reads a crossing-the-Nile level file key by key into the target level data. Parse opens the file
 * and sends each top-level key to ParseKey, which hands blocks to ParseFlavorList, ParseWordList,
 * ParseWinTrain or ParseTrainTrack. An unknown key is logged with its line, skipped, and makes
 * Parse return false while later keys are still read. Syntax errors are rethrown carrying the line
 * number and file name. m_file exists only during Parse, and m_keyLine holds the line of the key
 * being read, for messages.
 */
#include "game/scenes/CrossingTheNileLevelDataParser.h"

#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/GameDataParser.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/scenes/CrossingTheNileLevelData.h"

namespace tesk {
namespace {

// The lengths must match and the comparison ignores case: "mappath" matches "MapPath", but
// "MapPaths" does not.
bool Is(const std::string& key, std::string_view name) {
  return key.size() == name.size() && CompareNoCase(key, name) == 0;
}

void LogRed(const std::string& text) { LogSystem::Get().LogColored(Rgba::kRed, "%s\n", text.c_str()); }

template <class T>
T ReadValue(ParseBuffer& buffer) {
  // The value starts value-initialised, that is 0 or empty.
  T value{};
  ReadDataValue(buffer, value);
  return value;
}

// The line of the next thing to read, or of the last one read at the end
// of the text.
int LineHere(ParseBuffer& buffer) {
  buffer.PeekChar();
  const int line = buffer.GetLineNumber();
  // A negative line number means the buffer cannot tell; the line is then worked out by counting
  // newlines up to the position.
  if (line >= 0) return line;
  const std::string& text = buffer.GetText();
  std::size_t end = std::min(static_cast<std::size_t>(buffer.GetPosition()), text.size());
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == '\r')) {
    --end;
  }
  int count = 1;
  for (std::size_t i = 0; i < end; ++i) count += text[i] == '\n' ? 1 : 0;
  return count;
}

}  // namespace

bool CrossingTheNileLevelDataParser::Parse(const TeskPath& path) {
  m_file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  // A file that cannot be opened clears the level's name and returns false without throwing; the
  // level constructor then skips its win-train check.
  if (!m_file->IsValid()) {
    m_file.reset();
    m_target->SetName("");
    return false;
  }
  m_fileName = path.GetRelativePath();
  bool result = true;
  bool mapPathRead = false;
  try {
    while (!m_file->IsAtEnd()) {
      // The key's line is recorded before reading it, so the unknown-key message can name it.
      m_keyLine = LineHere(*m_file);
      const std::string key = m_file->ReadString();
      if (Is(key, "MapPath")) mapPathRead = true;
      // A failed key does not stop the loop, so one bad entry still lets the rest of the file
      // load.
      if (!ParseKey(key)) result = false;
    }
  } catch (const SyntaxErrorException& error) {
    // The line is taken before m_file is reset, because working it out needs the buffer.
    const int line = LineHere(*m_file);
    m_file.reset();
    throw SyntaxErrorException("Syntax error occured on line number " + std::to_string(line) + " in file '" +
                               m_fileName + "': \n" + error.GetMessage());
  }
  // MapPath is required; its absence is logged in red and makes Parse return false.
  if (!mapPathRead) {
    LogSystem::Get().LogColored(Rgba::kRed, "Error %s, no 'MapPath' found.\n", m_fileName.c_str());
    result = false;
  }
  m_file.reset();
  return result;
}

bool CrossingTheNileLevelDataParser::ParseKey(const std::string& key) {
  CrossingTheNileLevelData& level = *m_target;
  ParseFile& file = *m_file;
  if (Is(key, "MapPath")) {
    level.ReadMapPath(file);
  } else if (Is(key, "TrackFile")) {
    level.TrackFileField() = ReadValue<std::string>(file);
  } else if (Is(key, "LevelMusic")) {
    level.ReadLevelMusic(file);
  } else if (Is(key, "LevelDisplayName")) {
    level.DisplayNameField() = ReadValue<std::string>(file);
  } else if (Is(key, "AvailableGamePieceFlavors")) {
    // The opening line is kept so a missing '}' can be reported against the line where the block
    // began.
    const int opened = LineHere(file);
    file.ExpectChar('{');
    level.AvailableGamePieceFlavors = ParseFlavorList();
    ExpectBlockEnd(opened);
  } else if (Is(key, "AllowablePowerups")) {
    return ParseWordList(level.AllowablePowerups, "available powerups");
  } else if (Is(key, "AllowableTreasureFlavors")) {
    return ParseWordList(level.AllowableTreasureFlavors, "allowable treasure flavors");
  } else if (Is(key, "WinTrain")) {
    return ParseWinTrain();
  } else if (Is(key, "TrainTrack")) {
    return ParseTrainTrack();
  } else if (Is(key, "BonusTime")) {
    level.BonusTime = ReadValue<int>(file);
  } else {
    ReportUnknownKey(key);
    return false;
  }
  return true;
}

void CrossingTheNileLevelDataParser::ReportUnknownKey(const std::string& key) {
  LogSystem::Get().LogColored(Rgba::kRed, "Error %s line %u, unkown key %s.\n", m_fileName.c_str(),
                              static_cast<unsigned>(m_keyLine), key.c_str());
  const int afterKey = m_file->GetPosition();
  // A key followed by a block skips the whole block; otherwise the position goes back to just
  // after the key before the rest of the line is skipped.
  if (m_file->PeekChar() == '{') {
    m_file->SkipBlock();
  } else {
    m_file->SetPosition(afterKey);
    // The rest of the line, but not a block's closing brace on it: an
    // unknown key in a one-line block leaves the block whole.
    m_file->ReadUntilAny("\n}", true);
  }
}

bool CrossingTheNileLevelDataParser::AtBlockEnd(int openedLine) {
  const char next = m_file->PeekChar();
  // PeekChar returning '\0' means the text has ended; an unclosed block becomes a syntax error,
  // which Parse reports with the line.
  if (next == '\0') {
    throw SyntaxErrorException("Couldn't find expected '}' character of the block opened on line " +
                               std::to_string(openedLine) + ".");
  }
  return next == '}';
}

void CrossingTheNileLevelDataParser::ExpectBlockEnd(int openedLine) {
  // AtBlockEnd is called only for its end-of-text throw. ExpectChar then rejects any character
  // other than '}'.
  AtBlockEnd(openedLine);
  m_file->ExpectChar('}');
}

std::vector<std::string> CrossingTheNileLevelDataParser::ParseFlavorList() {
  std::vector<std::string> names;
  bool tooLong = false;
  while (m_file->PeekChar() != '}' && m_file->PeekChar() != '\0') {
    const int line = LineHere(*m_file);
    std::string name = m_file->ReadString();
    // Names are checked against PLAYER_1's definitions. An unknown name is logged and dropped
    // without counting toward KeepDataListEntry.
    if (!GamePieceFlavor::GetDefForFlavorName(name, PLAYER_1)) {
      LogSystem::Get().LogColored(
          Rgba::kRed, "Error %s line %u, reading in available game piece flavors, no flavor found named %s.\n",
          m_fileName.c_str(), static_cast<unsigned>(line), name.c_str());
      continue;
    }
    // The name is read either way, so parsing moves on; KeepDataListEntry decides from the current
    // count and the shared tooLong flag whether it is stored.
    if (KeepDataListEntry(*m_file, names.size(), tooLong)) names.push_back(std::move(name));
  }
  return names;
}

bool CrossingTheNileLevelDataParser::ParseWordList(std::vector<std::string>& list, const char* what) {
  // Without '{' nothing is consumed and false is returned, so the top-level loop next reads what
  // follows as a key.
  if (m_file->PeekChar() != '{') {
    LogRed("Error parsing level data file " + m_fileName + ", " + what + " block missing beginning '{'.");
    return false;
  }
  m_file->ExpectChar('{');
  bool tooLong = false;
  while (m_file->PeekChar() != '}') {
    // End of text inside the list is logged and returns false instead of throwing.
    if (m_file->PeekChar() == '\0') {
      LogRed("Error parsing level data file " + m_fileName + ", " + what + " block missing ending '}'.");
      return false;
    }
    std::string word = m_file->ReadString();
    if (KeepDataListEntry(*m_file, list.size(), tooLong)) list.push_back(std::move(word));
  }
  m_file->ExpectChar('}');
  return true;
}

bool CrossingTheNileLevelDataParser::ParseWinTrain() {
  NileWinTrain& train = m_target->WinTrain;
  const int opened = LineHere(*m_file);
  m_file->ExpectChar('{');
  bool result = true;
  while (!AtBlockEnd(opened)) {
    m_keyLine = LineHere(*m_file);
    const std::string key = m_file->ReadString();
    if (Is(key, "TrackSection")) {
      train.TrackSection = ReadValue<std::string>(*m_file);
    } else if (Is(key, "Speed")) {
      train.Speed = ReadValue<float>(*m_file);
    } else if (Is(key, "Flavors")) {
      const int list = LineHere(*m_file);
      m_file->ExpectChar('{');
      // A repeated Flavors key replaces the earlier list. If every name is unknown the list ends
      // up empty, and the level constructor then throws.
      train.Flavors = ParseFlavorList();
      ExpectBlockEnd(list);
    } else {
      ReportUnknownKey(key);
      result = false;
    }
  }
  m_file->ExpectChar('}');
  return result;
}

bool CrossingTheNileLevelDataParser::ParseTrainTrack() {
  // The line is filled in locally and appended only after its '}' is read, so a throw inside the
  // block leaves lines unchanged. A block with unknown keys is still appended.
  NileTrainLine line;
  const int opened = LineHere(*m_file);
  m_file->ExpectChar('{');
  bool result = true;
  while (!AtBlockEnd(opened)) {
    m_keyLine = LineHere(*m_file);
    const std::string key = m_file->ReadString();
    if (Is(key, "TrackSection")) {
      line.TrackSection = ReadValue<std::string>(*m_file);
    } else if (Is(key, "Speed")) {
      line.Speed = ReadValue<float>(*m_file);
    } else if (Is(key, "NumSpheresToSpawnWith")) {
      line.NumSpheresToSpawnWith = ReadValue<int>(*m_file);
      // Every new train of the line is built with these: more than any
      // track holds would stall the game at each spawn.
      if (line.NumSpheresToSpawnWith < 0 || line.NumSpheresToSpawnWith > kMaxSpheresInATrain) {
        // This throw is caught by Parse and rethrown with the line number and file name.
        throw SyntaxErrorException(std::to_string(line.NumSpheresToSpawnWith) +
                                   " balls in a river train: from 0 to " + std::to_string(kMaxSpheresInATrain) +
                                   ".");
      }
    } else if (Is(key, "ColorSpawnStreak")) {
      line.ColorSpawnStreak = ReadValue<float>(*m_file);
    } else if (Is(key, "LengthWhenNextTrainSpawns")) {
      line.LengthWhenNextTrainSpawns = ReadValue<float>(*m_file);
    } else if (Is(key, "Spawnable")) {
      line.Spawnable = m_file->ReadBool();
    } else {
      ReportUnknownKey(key);
      result = false;
    }
  }
  m_file->ExpectChar('}');
  m_target->lines.push_back(line);
  return result;
}

}  // namespace tesk
