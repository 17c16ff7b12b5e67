#pragma once
// Small readers shared by the campaign map files' block handlers, for the
// parts of a block that are not plain keys.
//
//   std::string name = ReadBlockName(buffer);        // City Memphis { ... }
//   ReadLevelPool(buffer, section.LevelPool);        // { Classic Vale01 Survival "Vale 02" }
//
// Both throw SyntaxErrorException (whatever the buffer's error mode), which
// the enclosing GameDataParser reports with the file, the line and the key.

#include <string>
#include <vector>

#include "game/campaigndata/CampaignRecords.h"

namespace tesk {

class ParseBuffer;

// The name after a block keyword: a quoted string or a bare word. A block
// written without a name ("{" follows at once) is skipped whole and is a
// syntax error.
std::string ReadBlockName(ParseBuffer& buffer);

// "{", then pairs of words (level type, level name), then "}"; each pair is
// appended. The end of the text before "}" and a type without its name are
// syntax errors (what was read before stays); so is a list longer than
// kMaxDataListLength.
void ReadLevelPool(ParseBuffer& buffer, std::vector<LevelReference>& pool);

}  // namespace tesk
