#pragma once
// FontKey: names a font in the font system's registry: the font's name
// (letter case ignored, so "engine" finds the font loaded as "Engine") and
// flags (bit 0: all digits advance by the same width). Keys order by flags,
// then by name ignoring case.
//
//   Font* hud = GetFontSystem()->GetFont(FontKey("Zemti3", FontKey::kEqualDigitWidths));
#include <cstdint>
#include <string>

#include "engine/core/NoCaseString.h"

namespace tesk {

struct FontKey {
    static constexpr std::uint32_t kEqualDigitWidths = 1;

    FontKey() = default;
    FontKey(NoCaseString fontName, std::uint32_t fontFlags = 0) : name(std::move(fontName)), flags(fontFlags) {}
    FontKey(const char* fontName, std::uint32_t fontFlags = 0) : name(fontName), flags(fontFlags) {}

    NoCaseString name;
    std::uint32_t flags = 0;

    bool operator<(const FontKey& other) const {
        if (flags != other.flags) return flags < other.flags;
        return name < other.name;
    }
    bool operator==(const FontKey& other) const { return flags == other.flags && name == other.name; }
};

}  // namespace tesk
