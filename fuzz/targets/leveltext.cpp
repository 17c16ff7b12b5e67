// Fuzz target: the level editor's text-keeping rewrite of a level file
// (ReplaceTopLevelValues), as Save runs it on a file from the raw data. Any
// text, however its quotes, braces and comments end, gets its keys replaced
// without reaching past it; a rewrite with nothing to replace gives the text
// back byte for byte.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "tools/editor/LevelFileText.h"

using namespace tesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::AsText(data, size));
  if (ReplaceTopLevelValues(text, {}) != text) fuzz::Fail("a rewrite without values changed the text");
  const std::string edited = ReplaceTopLevelValues(
      text, {{"LevelDisplayName", "\"Ember Vale II\""}, {"TrackFile", "\"maps/vale/path.trk\""}, {"Map", "vale"}});
  if (edited.find("Ember Vale II") == std::string::npos) fuzz::Fail("the new display name is not in the text");
  return 0;
}
