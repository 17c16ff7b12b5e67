/*
 * Reads a block's name and a list of level-type and level-name pairs from a ParseBuffer, throwing
 * SyntaxErrorException on bad input. The map block readers call ReadBlockName first, and
 * ReadLevelPool fills a record's pool from inside a block.
 */
#include "game/campaigndata/CampaignMapBlocks.h"

#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"

namespace tesk {

std::string ReadBlockName(ParseBuffer& buffer) {
  const char next = buffer.PeekChar();
  // A nameless block is skipped before the throw, so the buffer ends up past that block's closing
  // brace.
  if (next == '{') {
    buffer.SkipBlock();
    throw SyntaxErrorException("The block has no name; it is skipped.");
  }
  if (next == '\0') throw SyntaxErrorException("The text ends where a block's name belongs.");
  std::string name;
  ReadDataValue(buffer, name);
  return name;
}

void ReadLevelPool(ParseBuffer& buffer, std::vector<LevelReference>& pool) {
  if (buffer.PeekChar() != '{') throw SyntaxErrorException("Expected '{' to open the list of levels.");
  // Steps past the '{' checked just above.
  buffer.SetPosition(buffer.GetPosition() + 1);
  bool tooLong = false;
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // Read to the end of the text, the list would never close.
    if (next == '\0') throw SyntaxErrorException("The text ends inside the list of levels; '}' is missing.");
    LevelReference level;
    ReadDataValue(buffer, level.LevelType);
    next = buffer.PeekChar();
    // A type followed by the end of the list or of the text is missing its name.
    if (next == '}' || next == '\0') {
      // The list's own brace closes it, so that reading goes on after it.
      if (next == '}') buffer.SetPosition(buffer.GetPosition() + 1);
      throw SyntaxErrorException("The level type '" + level.LevelType + "' has no level name after it.");
    }
    ReadDataValue(buffer, level.LevelName);
    // The position passed is pool.size(), so pairs that were already in the pool before this list
    // count toward its length as well.
    if (KeepDataListEntry(buffer, pool.size(), tooLong)) pool.push_back(std::move(level));
  }
  // Steps past the '}' where the loop stopped.
  buffer.SetPosition(buffer.GetPosition() + 1);
  ThrowIfDataListTooLong(tooLong);
}

}  // namespace tesk
