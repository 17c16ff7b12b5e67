#pragma once
// How the game's console commands read their argument text: words through
// the tokenizer (a buffer named "unnamed"; a missing word is ""), numbers
// by a plain decimal conversion (no digits give 0), and the "Load"
// command's level, mode and difficulty. Also the two flags that commands
// switch for the playfield and the powerups.
//
//   LoadCommandArguments load = ReadLoadCommand("Vale01 hard");   // classic, hard

#include <string>
#include <vector>

namespace tesk {

// The first `count` words (always `count` entries).
std::vector<std::string> ReadCommandWords(const std::string& arguments, std::size_t count);
// Leading blanks, a sign, digits; stops at anything else; clamped to int.
int ReadCommandNumber(const std::string& text);

struct LoadCommandArguments {
  std::string level;
  std::string mode = "classic";
  std::string difficulty = "medium";
  // A third word that names no difficulty (the difficulty stays).
  std::string invalidDifficulty;
  // False: a name is a path, or the text does not tokenize.
  bool valid = true;
};
LoadCommandArguments ReadLoadCommand(const std::string& arguments);

// "Powerups" and "TogglePathSections".
bool ArePowerupsEnabled();
bool IsPathSectionDrawingOn();

}  // namespace tesk
