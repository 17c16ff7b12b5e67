#pragma once
// Helpers shared by the readers of the screen and style files: line numbers
// for messages, errors that name the file and the line, and skipping an entry
// that is reported and left out. Every reader of those files stops at the
// end of the text with one of these errors instead of reading on.

#include <string>

#include "engine/core/math/Rgba.h"

namespace tesk {

class ParseBuffer;

// The 1-based line of the next significant byte, or of the last line at the
// end of the text.
int GetUIParseLine(ParseBuffer& buffer);
// Fails (assertion failure, so a TeskException leaves the reader) with the
// message followed by " (file '<name>', line <n>)".
[[noreturn]] void FailUIParse(ParseBuffer& buffer, const char* unit, const std::string& message);
// Logs the message with the file and line in red; reading goes on. The line
// is the next significant byte's unless given.
void ReportUIParse(ParseBuffer& buffer, const std::string& message, int line = -1);
// Fails with "Unexpected end of the text while reading <what>" at the end.
void RequireMoreText(ParseBuffer& buffer, const char* unit, const std::string& what);
// A colour of three or four numbers (alpha 255 when the fourth is not a
// number), parentheses and commas optional: "255 0 0", "(255, 0, 0, 128)".
Rgba ReadUIColor(ParseBuffer& buffer);
// Skips the value of an entry that was reported: a braced block when one
// follows on the line (or begins the next one), otherwise the rest of the
// line up to a closing brace.
void SkipUnknownEntry(ParseBuffer& buffer);

}  // namespace tesk
