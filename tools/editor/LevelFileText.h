#pragma once
// The text of a level file with some of its top-level keys given new
// values, everything else kept as it was written: comments, "#include"
// lines, blank lines, the keys the editor does not touch and the very way
// their values are written (a 0.55 stays 0.55). A value is the token after
// its key: a quoted text, a bare word or number, or a braced block.
//
//   std::string text = ReplaceTopLevelValues(original, {{"LevelDisplayName", "\"Ember Vale II\""}});
//   TopLevelOutline outline = OutlineTopLevel(original, {"LevelDisplayName"});
//   // outline.sets[0]: the file names it; outline.includes: {"Progression.inc"}
//
// Keys are compared without regard to case, only outside braces, quotes and
// comments; every top-level occurrence of a key gets the new value. A key
// the text does not hold at its top level is added at the end, on a line of
// its own (a value an included file gave stays below it).
#include <string>
#include <utility>
#include <vector>

namespace tesk {

std::string ReplaceTopLevelValues(const std::string& text,
                                  const std::vector<std::pair<std::string, std::string>>& values);

// What a level file's own text holds at its top level: for each of `keys`
// whether it is given a value there, and the names of the files that its
// "#include" directives outside braces name, in order, as written.
struct TopLevelOutline {
  std::vector<bool> sets;
  std::vector<std::string> includes;
};
TopLevelOutline OutlineTopLevel(const std::string& text, const std::vector<std::string>& keys);

}  // namespace tesk
