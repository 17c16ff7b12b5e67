/*
 * Reads a brace-enclosed block of shape words into discs. A line counter decides which keys belong
 * to the current disc: keys are applied to a disc only while the counter reports the same line as
 * the disc's first key. An unknown shape word or key is logged with its line and skipped, so one
 * bad entry does not stop the block. The closing brace is checked last, with the line of the
 * opening brace.
 */
#include "game/playfield/CollisionDisc.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "game/playfield/MapFileSyntax.h"

namespace tesk {

std::vector<CollisionDisc> ReadCollisionData(ParseBuffer& buffer, MapLineCounter* lines) {
  std::optional<MapLineCounter> own;
  // Without a caller's counter, one is built over the buffer here and lasts only for this call.
  if (!lines) lines = &own.emplace(buffer);
  const int open = lines->Next();
  buffer.ExpectChar('{');
  std::vector<CollisionDisc> discs;
  while (!AtBlockEnd(buffer)) {
    const int wordLine = lines->Next();
    const std::string word = buffer.ReadString();
    if (CompareNoCase(word, "disc") != 0) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Error line %u, reading in collision data for collideable, unkown bounding volume %s.",
                                  static_cast<unsigned>(wordLine), word.c_str());
      // The rest of the line is dropped, so any keys after an unknown shape word are skipped with
      // it.
      buffer.ReadLine();
      continue;
    }
    CollisionDisc disc;
    const int line = lines->Next();
    // Each key is read only while the next token is still on the disc's first line. A disc whose
    // line yields no keys is still added, at offset default and radius 0.
    while (line != -1 && lines->Next() == line) {
      const std::string key = ReadKeyBeforeEquals(buffer);
      if (CompareNoCase(key, "offset") == 0) {
        disc.offset = buffer.ReadVector2();
      } else if (CompareNoCase(key, "radius") == 0) {
        disc.radius = buffer.ReadFloat();
      } else {
        LogSystem::Get().LogColored(Rgba::kRed,
                                    "Error line %u, reading in collision data for collideable, unkown disc key %s.",
                                    static_cast<unsigned>(lines->Current()), key.c_str());
        // Reads one token past the unknown key so the loop does not stop on it again.
        buffer.ReadString();
      }
    }
    discs.push_back(disc);
  }
  ExpectBlockEnd(buffer, open);
  return discs;
}

}  // namespace tesk
