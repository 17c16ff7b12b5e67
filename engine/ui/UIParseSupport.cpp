/*
 * Implements the shared parse helpers. Line lookup peeks ahead without moving the reader, and both
 * FailUIParse and ReportUIParse append the file name and that line, the first through an assertion
 * failure and the second through a red log line. The colour and skip helpers consume input in the
 * loose forms that the screen and style readers accept.
 */
#include "engine/ui/UIParseSupport.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"

namespace tesk {

int GetUIParseLine(ParseBuffer& buffer) {
  // Counted up to the next significant byte without moving the reader.
  const int saved = buffer.GetPosition();
  buffer.SkipWhiteSpace();
  const int line = buffer.GetLineAt(buffer.GetPosition());
  buffer.SetPosition(saved);
  return line;
}

void FailUIParse(ParseBuffer& buffer, const char* unit, const std::string& message) {
  const int line = GetUIParseLine(buffer);
  // The condition text and __LINE__ belong to this helper; the UI file and its line travel only
  // inside the formatted message.
  AssertionFailure(__LINE__, unit, kAssertAllBuilds, "false", "%s (file '%s', line %d)",
                   message.c_str(), buffer.GetName().c_str(), line);
}

void ReportUIParse(ParseBuffer& buffer, const std::string& message, int line) {
  // A negative line means none was given, so the next significant byte's line is looked up.
  if (line < 0) line = GetUIParseLine(buffer);
  std::string text = message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  LogSystem::Get().LogColored(Rgba::kRed, "%s (file '%s', line %d)\n", text.c_str(),
                              buffer.GetName().c_str(), line);
}

void RequireMoreText(ParseBuffer& buffer, const char* unit, const std::string& what) {
  if (buffer.IsAtEnd()) FailUIParse(buffer, unit, "Unexpected end of the text while reading " + what);
}

Rgba ReadUIColor(ParseBuffer& buffer) {
  // A closing parenthesis is demanded only when an opening one was read.
  const bool open = buffer.PeekChar() == '(';
  if (open) buffer.ExpectChar('(');
  int channels[4] = {0, 0, 0, 255};
  for (int k = 0; k < 4; ++k) {
    // Commas between channels are optional.
    if (k > 0 && buffer.PeekChar() == ',') buffer.ExpectChar(',');
    // The alpha is read only when the next character can start a number, so "255 0 0 }" stops the
    // loop and keeps alpha 255.
    if (k == 3) {
      const char next = buffer.PeekChar();
      if (!(next >= '0' && next <= '9') && next != '-' && next != '+') break;
    }
    channels[k] = buffer.ReadInt();
  }
  if (open) buffer.ExpectChar(')');
  // The uint8_t casts keep each value modulo 256, so 300 becomes 44.
  return Rgba(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
              static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
}

void SkipUnknownEntry(ParseBuffer& buffer) {
  // Consumes the rest of the entry up to the first line feed or brace.
  const std::string rest = buffer.ReadUntilAny("\n}{", true);
  if (buffer.IsAtEnd(true)) return;
  const std::string& text = buffer.GetText();
  // The byte the scan stopped at decides what follows.
  const char stop = text[static_cast<std::size_t>(buffer.GetPosition())];
  if (stop == '{') {
    buffer.SkipBlock();
    return;
  }
  // A line that ends with only blanks and is followed by a '{' has its block skipped, as in
  // "foo\n{ ... }". Any other stop, including a '}', is left in place so the enclosing reader
  // still sees its closing brace.
  if (stop == '\n' && rest.find_first_not_of(" \t\r") == std::string::npos &&
      buffer.PeekChar() == '{') {
    buffer.SkipBlock();
  }
}

}  // namespace tesk
