#pragma once
// MapFileSyntax: the small reading helpers that the map folder's text files
// share ("Placeables.txt" with its action lists and collision blocks,
// "MapInfo.txt"): line numbers of the tokens read, the one-line key=value
// lists of actions and discs, and block ends that name where a cut-off block
// began.
//
//   MapLineCounter lines(buffer);
//   const int open = lines.Next();                  // line of the next token
//   buffer.ExpectChar('{');
//   while (!AtBlockEnd(buffer)) { ... }
//   ExpectBlockEnd(buffer, open);                    // "missing }" at the end of the text
//
// Errors are SyntaxErrorExceptions; the file readers add the file's name and
// the line of the error.

#include <cstddef>
#include <string>

#include "engine/core/math/Rgba.h"

namespace tesk {

class ParseBuffer;

// Counts the lines of a buffer's text incrementally: asking for later
// positions costs only the text between the two asks.
class MapLineCounter {
 public:
  explicit MapLineCounter(ParseBuffer& buffer) : m_buffer(buffer) {}
  // The 1-based line of the next token (white space skipped); -1 at the end
  // of the text.
  int Next();
  // The line of the current read position (nothing skipped).
  int Current();
  ParseBuffer& GetBuffer() { return m_buffer; }

 private:
  int LineAt(std::size_t position);
  ParseBuffer& m_buffer;
  std::size_t m_position = 0;
  int m_line = 1;
};

// True when the next character closes a block or the text has ended.
bool AtBlockEnd(ParseBuffer& buffer);
// Consumes the "}" of a block opened on `openLine`; at the end of the text
// throws "missing } of the block opened on line N".
void ExpectBlockEnd(ParseBuffer& buffer, int openLine);
// Reads a key of a key=value list: everything from the next non-blank
// character up to "=" (blanks before "=" belong to the key), which is
// consumed. A key that reaches the end of the text is a syntax error.
std::string ReadKeyBeforeEquals(ParseBuffer& buffer);
// A colour of three or four integers, parentheses and commas optional; the
// alpha is 255 when no fourth number follows.
Rgba ReadRgbaThreeOrFour(ParseBuffer& buffer);
// "maps/x/Placeables.txt(12): message": the form of every map-file error.
std::string MapFileErrorText(const std::string& fileName, int line, const std::string& message);

}  // namespace tesk
