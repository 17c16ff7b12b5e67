#pragma once
// Blend factors with the blend modes by name ("Normal", "Add", "Multiply"),
// and the alignment values with the keywords data files use for them
// ("top left", "vcenter hcenter", "center", ...).
#include <string>

namespace tesk {

enum BlendFactor {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_INV_SRC_COLOR = 3,
    BLEND_SRC_ALPHA = 4,
    BLEND_INV_SRC_ALPHA = 5,
    BLEND_DEST_COLOR = 6,
    BLEND_INV_DEST_COLOR = 7,
    BLEND_DEST_ALPHA = 8,
    BLEND_INV_DEST_ALPHA = 9,
};

// -1 none, 0 left / top, 1 centre, 2 right / bottom.
using HorizontalAlignment = int;
using VerticalAlignment = int;

// Case-insensitive; an unknown name is an assertion failure.
void GetBlendFactorsByName(const std::string& name, BlendFactor& source, BlendFactor& destination);
int GetHorizontalAlignmentByName(const std::string& text);
int GetVerticalAlignmentByName(const std::string& text);
std::string FormatAlignment(int horizontal, int vertical);

}  // namespace tesk
