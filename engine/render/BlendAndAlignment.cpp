/*
 * Maps blend mode names to pairs of source and destination factors, and alignment keywords in data
 * text to the values -1, 0, 1 and 2; FormatAlignment turns those values back into keywords.
 */
#include "engine/render/BlendAndAlignment.h"

#include "engine/core/Assert.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/engineCommon.h"

namespace tesk {

// The NoCaseString comparison lets "add" and "ADD" match. An unknown name asserts and leaves both
// outputs unchanged.
void GetBlendFactorsByName(const std::string& name, BlendFactor& source, BlendFactor& destination) {
    const NoCaseString n(name);
    if (n == NoCaseString("Normal")) {
        source = BLEND_SRC_ALPHA;
        destination = BLEND_INV_SRC_ALPHA;
    } else if (n == NoCaseString("Add")) {
        source = BLEND_SRC_ALPHA;
        destination = BLEND_ONE;
    } else if (n == NoCaseString("Multiply")) {
        source = BLEND_ZERO;
        destination = BLEND_SRC_COLOR;
    } else {
        AssertionFailure(__LINE__, "PlatformRenderer", kAssertAllBuilds, "false",
                         "GetBlendFactorsByName : Unknown blend mode %s", name.c_str());
    }
}

namespace {
bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }
}  // namespace

// A bare "center" is tested first because it holds no side word. "top center" falls through to the
// last test and gives 1, while "vcenter" alone gives -1, since it holds neither hcenter nor top or
// bottom.
int GetHorizontalAlignmentByName(const std::string& text) {
    const std::string t = ToLower(text);
    if (t == "center") return 1;
    if (Has(t, "left")) return 0;
    if (Has(t, "right")) return 2;
    if (Has(t, "hcenter")) return 1;
    if (Has(t, "center") && (Has(t, "top") || Has(t, "bottom"))) return 1;
    return -1;
}

int GetVerticalAlignmentByName(const std::string& text) {
    const std::string t = ToLower(text);
    if (t == "center") return 1;
    if (Has(t, "top")) return 0;
    if (Has(t, "bottom")) return 2;
    if (Has(t, "vcenter")) return 1;
    if (Has(t, "center") && (Has(t, "left") || Has(t, "right"))) return 1;
    return -1;
}

// FormatAlignment(0, 1) gives "vcenter left", which both parsers read back as 0 and 1;
// FormatAlignment(-1, 0) gives just "top".
std::string FormatAlignment(int horizontal, int vertical) {
    if (horizontal == -1 && vertical == -1) return "None";
    auto word = [](int v, const char* a, const char* b, const char* centre) -> std::string {
        // A value outside -1..2 yields an empty word.
        return v == 0 ? a : v == 2 ? b : v == 1 ? centre : "";
    };
    std::string text = word(vertical, "top", "bottom", "vcenter");
    if (horizontal != -1 && vertical != -1) text += ' ';
    text += word(horizontal, "left", "right", "hcenter");
    return text;
}

}  // namespace tesk
