/*
 * Shared helpers for parsing map data files: line counting for error messages, block-end checks,
 * key and colour reading, and error text formatting. MapLineCounter keeps the last position and
 * line it counted, so reading forward through a buffer costs only the newlines since the last
 * call.
 */
#include "game/playfield/MapFileSyntax.h"

#include <algorithm>

#include "engine/core/ParseBuffer.h"

namespace tesk {

int MapLineCounter::LineAt(std::size_t position) {
  const std::string& text = m_buffer.GetText();
  position = std::min(position, text.size());
  if (position < m_position) {
    m_position = 0;
    m_line = 1;
  }
  m_line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(m_position),
                                        text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
  m_position = position;
  return m_line;
}

int MapLineCounter::Next() {
  m_buffer.SkipWhiteSpace();
  // Returns -1 at the end of the text, after skipping whitespace.
  if (m_buffer.IsAtEnd(true)) return -1;
  return LineAt(static_cast<std::size_t>(m_buffer.GetPosition()));
}

int MapLineCounter::Current() { return LineAt(static_cast<std::size_t>(m_buffer.GetPosition())); }

bool AtBlockEnd(ParseBuffer& buffer) {
  if (buffer.IsAtEnd()) return true;
  return buffer.PeekChar() == '}';
}

void ExpectBlockEnd(ParseBuffer& buffer, int openLine) {
  if (buffer.IsAtEnd()) {
    // Running out of text inside a block is reported together with the line where the block
    // opened.
    buffer.ThrowSyntaxError("missing } of the block opened on line " + std::to_string(openLine) + ".");
  }
  buffer.ExpectChar('}');
}

std::string ReadKeyBeforeEquals(ParseBuffer& buffer) {
  std::string key = buffer.ReadUntilAny("=");
  if (buffer.IsAtEnd(true)) buffer.ThrowSyntaxError("Couldn't find expected '=' after the key '" + key + "'.");
  buffer.ExpectChar('=');
  return key;
}

Rgba ReadRgbaThreeOrFour(ParseBuffer& buffer) {
  const bool parenthesised = buffer.PeekChar() == '(';
  if (parenthesised) buffer.ExpectChar('(');
  int channels[4] = {0, 0, 0, 255};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && buffer.PeekChar() == ',') buffer.ExpectChar(',');
    if (i == 3) {
      const char next = buffer.PeekChar();
      if (!(next == '-' || next == '+' || (next >= '0' && next <= '9'))) break;
    }
    channels[i] = buffer.ReadInt();
  }
  if (parenthesised) buffer.ExpectChar(')');
  // Each channel keeps only its low byte, so 300 reads as 44 and -1 as 255.
  return Rgba(static_cast<std::uint8_t>(channels[0] & 0xFF), static_cast<std::uint8_t>(channels[1] & 0xFF),
              static_cast<std::uint8_t>(channels[2] & 0xFF), static_cast<std::uint8_t>(channels[3] & 0xFF));
}

std::string MapFileErrorText(const std::string& fileName, int line, const std::string& message) {
  // Example: "Placeables.txt", 12 and "bad key" give "Placeables.txt(12): bad key".
  return fileName + "(" + std::to_string(line) + "): " + message;
}

}  // namespace tesk
