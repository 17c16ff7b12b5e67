/*
 * Reads a cursor definition file with the game-data parser. Parse opens the normalized game-data
 * path and sends every "Cursor" block to ParseCursor. ParseCursor fills one Cursor::Info from the
 * block's keys and hands it to the cursor system's AddCursor. A failed check throws
 * ValidationError, so that block adds nothing.
 */
#include "engine/platform/cursor/CursorFileParser.h"

#include "engine/core/StringHelpers.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {

void CursorFileParser::Parse(const std::string& fileName) {
    GameDataParser parser(TeskPath("GameDataPath", NormalizePath(fileName)));
    parser.AddBlockHandler("Cursor", [this](ParseBuffer& buffer) { ParseCursor(buffer); });
    parser.Parse();
}

void CursorFileParser::ParseCursor(ParseBuffer& buffer) {
    Cursor::Info info;
    {
        // All of the block's keys are read inside this scope, so the checks below see the finished
        // info.
        GameDataParser block(buffer);
        block.AddRequiredKey<std::string>("name", info.name, [](const std::string& name) {
            if (name.empty()) throw GameDataParser::ValidationError("Names cannot be empty.");
        });
        block.AddOptionalKey("pointerPosition", info.pointerPosition);
        // Both picture keys write the same fileName and set only the flag differently, so the
        // later key wins: animation "Spinner" followed by texture "ui/hand" gives a texture
        // cursor.
        auto fileName = [&info](bool isAnimation) {
            return [&info, isAnimation](ParseBuffer& b) {
                ReadDataValue(b, info.fileName);
                info.isAnimation = isAnimation;
            };
        };
        block.AddBlockHandler("texture", fileName(false));
        block.AddBlockHandler("animation", fileName(true));
        block.ParseBlock();
    }
    if (info.fileName.empty()) {
        throw GameDataParser::ValidationError("No filename specified for cursor '" + info.name +
                                              "', skipping cursor.");
    }
    // A nameless definition was reported above; nothing could choose it.
    if (info.name.empty()) return;
    m_system.AddCursor(info);
}

}  // namespace tesk
