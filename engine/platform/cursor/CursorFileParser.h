#pragma once
// CursorFileParser: reads "CustomCursors.txt", the drawn cursors of the game
// data, into a cursor system:
//
//   Cursor { name "arrow" texture "ui/cursors/arrow" pointerPosition (0, 0) }
//   Cursor { name "busy"  animation "CursorBusy"     pointerPosition (0.5, 0.5) }
//
// "name" is required and must not be empty; one of "texture" (a data path
// without extension) and "animation" (an animation sequence name) gives the
// picture, the later one winning when both appear. Errors are reported with
// the file and line through the data-file parser (the user may go on, and
// the cursor is skipped).
#include <string>

#include "engine/platform/cursor/Cursor.h"

namespace tesk {

class ParseBuffer;
class PlatformCursorSystem;

class CursorFileParser {
public:
    explicit CursorFileParser(PlatformCursorSystem& system) : m_system(system) {}

    // Reads the file (a game-data path, cleaned).
    void Parse(const std::string& fileName);
    // One "Cursor" block.
    void ParseCursor(ParseBuffer& buffer);

private:
    PlatformCursorSystem& m_system;
};

}  // namespace tesk
