/*
 * Reads a puzzle level file key by key into its PuzzleLevelData, writing each value straight into
 * the target, so whatever was read before an error stays there. Errors come in three strengths: a
 * logged error where reading goes on and the result turns false, a treasure-list error that ends
 * reading, and a SyntaxErrorException that propagates with the file and line. Size caps on lists,
 * train count and total balls turn oversized input into exceptions rather than unbounded growth.
 */
#include "game/scenes/PuzzleLevelDataParser.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "game/scenes/PuzzleLevelData.h"

namespace tesk {

namespace {

bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// The line of the next thing to read; at the end of the text, the last line.
unsigned int LineOf(ParseBuffer& buffer) {
  // A negative line number falls back to the line at the buffer's current position.
  const int line = buffer.GetLineNumber();
  return static_cast<unsigned int>(line >= 0 ? line : buffer.GetLineAt(buffer.GetPosition()));
}

[[noreturn]] void ThrowMissingEnd(const char* what, int opened) {
  throw SyntaxErrorException(std::string("Couldn't find expected '}' character of the ") + what +
                             " opened on line " + std::to_string(opened) + ".");
}

}  // namespace

bool PuzzleLevelDataParser::Parse(const TeskPath& path) {
  // The file is held only for this call and is reset on every way out, including the rethrow
  // below.
  m_file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  // A file that cannot be opened clears the level's name and returns false without parsing.
  if (!m_file->IsValid()) {
    m_file.reset();
    m_target->SetName("");
    return false;
  }
  bool result = false;
  try {
    result = Parse(*m_file);
  } catch (...) {
    m_file.reset();
    throw;
  }
  m_file.reset();
  return result;
}

bool PuzzleLevelDataParser::Parse(ParseBuffer& buffer) {
  bool result = true;
  // line keeps the line where the current key began, for the unknown-key message.
  unsigned int line = 1;
  try {
    while (!buffer.IsAtEnd()) {
      line = LineOf(buffer);
      const std::string key = buffer.ReadString();
      if (Is(key, "MapPath")) {
        m_target->ReadMapPath(buffer);
      } else if (Is(key, "TrackFile")) {
        m_target->TrackFileField() = buffer.ReadString();
      } else if (Is(key, "LevelMusic")) {
        m_target->ReadLevelMusic(buffer);
      } else if (Is(key, "LevelDisplayName")) {
        m_target->DisplayNameField() = buffer.ReadString();
      } else if (Is(key, "Ammo")) {
        ParseAmmo(buffer);
      } else if (Is(key, "Train")) {
        if (!ParseTrain(buffer)) result = false;
      } else if (Is(key, "AllowableTreasureFlavors")) {
        // A bad treasure list returns false at once, and any keys after it are never read.
        if (!ParseAllowableTreasureFlavors(buffer)) return false;
      } else {
        LogSystem::Get().LogColored(Rgba::kRed, "Error line %u, reading in puzzle data, unknown key %s.", line,
                                    key.c_str());
        // An unknown key skips its whole braced block if one follows, otherwise the rest of its
        // line.
        if (buffer.PeekChar() == '{') {
          buffer.SkipBlock();
        } else {
          buffer.ReadLine();
        }
        result = false;
      }
    }
  } catch (const SyntaxErrorException& error) {
    // The tokenizer's bare message, with where it happened.
    throw SyntaxErrorException("Syntax error occured on line number " + std::to_string(LineOf(buffer)) +
                               " in file '" + buffer.GetName() + "': " + error.GetMessage());
  }
  // False if any Train block or unknown key was reported, even when reading reached the end.
  return result;
}

void PuzzleLevelDataParser::ParseAmmo(ParseBuffer& buffer) {
  std::vector<std::string>& ammo = m_target->Ammo();
  const std::vector<std::string> read = ReadBracedTexts(buffer);
  // The cap counts entries from earlier Ammo keys too, since repeated Ammo blocks append.
  if (ammo.size() + read.size() > kMaxDataListLength) throw SyntaxErrorException(DataListTooLongMessage());
  ammo.insert(ammo.end(), read.begin(), read.end());
}

bool PuzzleLevelDataParser::ParseTrain(ParseBuffer& buffer) {
  // The train cap is checked before the block is read, so the block after the thousandth throws.
  if (m_target->Trains().size() >= kMaxTrains) {
    throw SyntaxErrorException("Too many Train blocks: at most " + std::to_string(kMaxTrains) + ".");
  }
  PuzzleTrainData train;
  bool result = true;
  buffer.PeekChar();
  // The result of the peek is not used; the line is taken after it and names where an unclosed
  // block began.
  const int opened = buffer.GetLineNumber();
  buffer.ExpectChar('{');
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // '\0' is the end of the text, meaning the block was never closed.
    if (next == '\0') ThrowMissingEnd("Train block", opened);
    const std::string word = buffer.ReadString();
    if (Is(word, "TrackSegment")) {
      train.TrackSegment = buffer.ReadString();
    } else if (Is(word, "TrackSegmentOffset")) {
      const unsigned int line = LineOf(buffer);
      const float offset = buffer.ReadFloat();
      // Written this way so that NaN also fails, along with negatives and infinities; a rejected
      // offset leaves 0 and marks the result false.
      if (!(offset >= 0.0f) || !std::isfinite(offset)) {
        LogSystem::Get().LogColored(
            Rgba::kRed, "Error line %u, puzzle train construction defintion, negative TrackSegmentOffset defined",
            line);
        result = false;
      } else {
        train.TrackSegmentOffset = offset;
      }
    } else if (Is(word, "FlavorList")) {
      const std::vector<std::string> read = ReadBracedTexts(buffer);
      if (train.FlavorList.size() + read.size() > kMaxDataListLength) {
        throw SyntaxErrorException(DataListTooLongMessage());
      }
      // The total counts the trains already stored plus this one. If earlier trains hold 16000
      // entries and this list brings 400, 16400 exceeds kMaxBallsInAll and the whole parse throws.
      std::size_t inAll = train.FlavorList.size() + read.size();
      for (const PuzzleTrainData& other : m_target->Trains()) inAll += other.FlavorList.size();
      if (inAll > kMaxBallsInAll) {
        throw SyntaxErrorException("The Train blocks hold more than " + std::to_string(kMaxBallsInAll) +
                                   " balls in all, more than a level may.");
      }
      train.FlavorList.insert(train.FlavorList.end(), read.begin(), read.end());
    }
    // Any other word is passed over on its own.
  }
  buffer.ExpectChar('}');
  // Only a block closed with '}' is stored; a thrown error leaves this train out.
  m_target->Trains().push_back(std::move(train));
  return result;
}

bool PuzzleLevelDataParser::ParseAllowableTreasureFlavors(ParseBuffer& buffer) {
  const std::string fileName = buffer.GetName();
  // The '{' is checked before ExpectChar so that a missing one is logged and returns false instead
  // of throwing.
  if (buffer.PeekChar() != '{') {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Error parsing level data file %s, allowable treasure flavors block missing "
                                "beginning '{'.",
                                fileName.c_str());
    return false;
  }
  buffer.ExpectChar('{');
  std::vector<std::string>& flavors = m_target->TreasureFlavors();
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // Names read before the end of the text stay in the level, because they go straight into its
    // list.
    if (next == '\0') {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Error parsing level data file %s, allowable treasure flavors block missing "
                                  "ending '}'.",
                                  fileName.c_str());
      return false;
    }
    std::string name = buffer.ReadString();
    // The cap is checked before each push, so the list never exceeds kMaxDataListLength.
    if (flavors.size() >= kMaxDataListLength) throw SyntaxErrorException(DataListTooLongMessage());
    flavors.push_back(std::move(name));
  }
  buffer.ExpectChar('}');
  return true;
}

}  // namespace tesk
