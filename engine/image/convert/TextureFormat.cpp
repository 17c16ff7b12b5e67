/*
 * Holds one compile-time table row per FormatId giving element bits, block size, component kind
 * and the bit range of each of the four components, and answers the per-format queries of
 * TextureFormat.h from it. The rows are turned at compile time into ComponentLayout masks and
 * shifts (kLayouts), so run-time lookups are plain indexing. Every public lookup indexes with the
 * low 6 bits of its argument, so a full format code can be passed in place of its FormatId and the
 * index stays within the 64 rows.
 */
#include "engine/image/convert/TextureFormat.h"

#include <array>
#include <bit>

namespace tesk {
namespace {

// One component: storage word, highest and lowest bit. hi < lo: absent.
struct Field {
    // Index of the storage word that holds the component within the pixel. Only W sets it nonzero,
    // for formats whose components each fill a word of their own, such as four 16-bit words.
    std::uint32_t word = 0;
    // hi of -1 with lo of 0 is the absent marker that None uses, so MaskOf yields 0 for it.
    int hi = -1;
    int lo = 0;
};

// F places a component in word 0, which covers every format packed into a single word.
constexpr Field F(int hi, int lo) { return Field{0, hi, lo}; }
constexpr Field W(std::uint32_t word, int hi, int lo) { return Field{word, hi, lo}; }
constexpr Field None{};

// Source form of one table row. bitsPerPixel and bitsPerWord are copied unchanged into the
// ComponentLayout; block rows carry word size 0 and no components.
struct Row {
    std::uint8_t bitsPerElement;
    std::uint8_t blockWidth;
    std::uint8_t blockHeight;
    std::uint32_t kind;
    std::uint32_t bitsPerPixel;
    std::uint32_t bitsPerWord;
    Field c[4];
};

// Short aliases keep the table columns narrow.
constexpr std::uint32_t I = LAYOUT_INTEGER;
constexpr std::uint32_t Fl = LAYOUT_FLOAT;
constexpr std::uint32_t B = LAYOUT_BLOCK;
constexpr std::uint32_t I3 = LAYOUT_INTEGER_ALT;

// clang-format off
constexpr Row kRows[FORMAT_ID_COUNT] = {
    /*  0 */ {  1, 1, 1, I,    1,  8, {F(7, 7), F(7, 7), F(7, 7), F(7, 7)}},
    /*  1 */ {  1, 1, 1, I,    1,  8, {F(0, 0), F(0, 0), F(0, 0), F(0, 0)}},
    /*  2 */ {  8, 1, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /*  3 */ { 16, 1, 1, I,   16, 16, {F(4, 0), F(9, 5), F(14, 10), F(15, 15)}},
    /*  4 */ { 16, 1, 1, I,   16, 16, {F(4, 0), F(10, 5), F(15, 11), None}},
    /*  5 */ { 16, 1, 1, I,   16, 16, {F(4, 0), F(9, 5), F(15, 10), None}},
    /*  6 */ { 32, 1, 1, I,   32, 32, {F(7, 0), F(15, 8), F(23, 16), F(31, 24)}},
    /*  7 */ { 32, 1, 1, I,   32, 32, {F(9, 0), F(19, 10), F(29, 20), F(31, 30)}},
    /*  8 */ {  8, 1, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /*  9 */ {  8, 1, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /* 10 */ { 16, 1, 1, I,   16, 16, {F(7, 0), F(15, 8), None, None}},
    /* 11 */ { 16, 2, 1, B,   16,  0, {None, None, None, None}},
    /* 12 */ { 16, 2, 1, B,   16,  0, {None, None, None, None}},
    /* 13 */ { 32, 1, 1, I,    0,  0, {None, None, None, None}},
    /* 14 */ { 32, 1, 1, I,   32, 32, {F(7, 0), F(15, 8), F(23, 16), F(31, 24)}},
    /* 15 */ { 16, 1, 1, I,   16, 16, {F(3, 0), F(7, 4), F(11, 8), F(15, 12)}},
    /* 16 */ { 32, 1, 1, I,   32, 32, {F(10, 0), F(21, 11), F(31, 22), None}},
    /* 17 */ { 32, 1, 1, I,   32, 32, {F(9, 0), F(20, 10), F(31, 21), None}},
    /* 18 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 19 */ {  8, 4, 4, B,    8,  0, {None, None, None, None}},
    /* 20 */ {  8, 4, 4, B,    8,  0, {None, None, None, None}},
    /* 21 */ { 64, 1, 1, B,    0,  0, {None, None, None, None}},
    /* 22 */ { 32, 1, 1, I,   32, 32, {F(31, 8), F(7, 0), None, None}},
    /* 23 */ { 32, 1, 1, I3,  32, 32, {F(31, 8), F(7, 0), None, None}},
    /* 24 */ { 16, 1, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 25 */ { 32, 1, 1, I,   32, 32, {F(15, 0), F(31, 16), None, None}},
    /* 26 */ { 64, 1, 1, I,   64, 16, {W(0, 15, 0), W(1, 15, 0), W(2, 15, 0), W(3, 15, 0)}},
    /* 27 */ { 16, 1, 1, Fl,  16, 16, {F(15, 0), None, None, None}},
    /* 28 */ { 32, 1, 1, Fl,  32, 32, {F(15, 0), F(31, 16), None, None}},
    /* 29 */ { 64, 1, 1, Fl,  64, 16, {W(0, 15, 0), W(1, 15, 0), W(2, 15, 0), W(3, 15, 0)}},
    /* 30 */ { 16, 1, 1, Fl,  16, 16, {F(15, 0), None, None, None}},
    /* 31 */ { 32, 1, 1, Fl,  32, 32, {F(15, 0), F(31, 16), None, None}},
    /* 32 */ { 64, 1, 1, Fl,  64, 16, {W(0, 15, 0), W(1, 15, 0), W(2, 15, 0), W(3, 15, 0)}},
    /* 33 */ { 32, 1, 1, I,   32, 32, {F(31, 0), None, None, None}},
    /* 34 */ { 64, 1, 1, I,   64, 32, {W(0, 31, 0), W(1, 31, 0), None, None}},
    /* 35 */ {128, 1, 1, I,  128, 32, {W(0, 31, 0), W(1, 31, 0), W(2, 31, 0), W(3, 31, 0)}},
    /* 36 */ { 32, 1, 1, Fl,  32, 32, {F(31, 0), None, None, None}},
    /* 37 */ { 64, 1, 1, Fl,  64, 32, {W(0, 31, 0), W(1, 31, 0), None, None}},
    /* 38 */ {128, 1, 1, Fl, 128, 32, {W(0, 31, 0), W(1, 31, 0), W(2, 31, 0), W(3, 31, 0)}},
    /* 39 */ {  8, 4, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /* 40 */ { 16, 2, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 41 */ { 16, 1, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 42 */ { 32, 1, 1, I,   32, 32, {F(15, 0), F(31, 16), None, None}},
    /* 43 */ {  8, 1, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /* 44 */ {  8, 4, 1, I,    8,  8, {F(7, 0), None, None, None}},
    /* 45 */ { 16, 1, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 46 */ { 16, 1, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 47 */ { 16, 1, 1, I,   16, 16, {F(15, 0), None, None, None}},
    /* 48 */ { 32, 1, 1, I,   32, 32, {F(15, 0), F(31, 16), None, None}},
    /* 49 */ {  8, 4, 4, B,    8,  0, {None, None, None, None}},
    /* 50 */ { 32, 1, 1, I,   32, 32, {F(7, 0), F(15, 8), F(23, 16), F(31, 24)}},
    /* 51 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 52 */ {  8, 4, 4, B,    8,  0, {None, None, None, None}},
    /* 53 */ {  8, 4, 4, B,    8,  0, {None, None, None, None}},
    /* 54 */ { 32, 1, 1, I,   32, 32, {F(9, 0), F(19, 10), F(29, 20), F(31, 30)}},
    /* 55 */ { 32, 1, 1, I,   32, 32, {F(10, 0), F(21, 11), F(31, 22), None}},
    /* 56 */ { 32, 1, 1, I,   32, 32, {F(9, 0), F(20, 10), F(31, 21), None}},
    /* 57 */ { 96, 1, 1, Fl,  96, 32, {W(0, 31, 0), W(1, 31, 0), W(2, 31, 0), None}},
    /* 58 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 59 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 60 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 61 */ {  4, 4, 4, B,    4,  0, {None, None, None, None}},
    /* 62 */ { 32, 1, 1, I,   32, 32, {F(7, 0), F(15, 8), F(23, 16), F(31, 24)}},
    /* 63 */ { 32, 1, 1, Fl,  32, 32, {F(9, 0), F(19, 10), F(29, 20), F(31, 30)}},
};
// clang-format on

constexpr std::uint32_t MaskOf(const Field& f) {
    // hi < lo marks an absent component (None has hi -1), and an absent component gets mask 0.
    if (f.hi < f.lo) return 0;
    const int width = f.hi - f.lo + 1;
    // The shift runs in 64 bits so that a full-width field works: F(31, 0) gives width 32 and ones
    // 0xFFFFFFFF, where a 32-bit 1 << 32 would be undefined. F(15, 11) gives width 5, ones 0x1F
    // and mask 0xF800.
    const std::uint64_t ones = (std::uint64_t{1} << width) - 1;
    return static_cast<std::uint32_t>(ones << f.lo);
}

constexpr ComponentLayout LayoutOf(const Row& r) {
    ComponentLayout l{};
    l.kind = r.kind;
    l.bitsPerPixel = r.bitsPerPixel;
    l.bitsPerWord = r.bitsPerWord;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t mask = MaskOf(r.c[k]);
        // An absent component gets word 0 and shift 0 as well as mask 0, so all of its layout
        // fields are zero.
        l.word[k] = mask ? r.c[k].word : 0;
        l.mask[k] = mask;
        l.shift[k] = mask ? static_cast<std::uint32_t>(r.c[k].lo) : 0;
    }
    return l;
}

// Evaluated at compile time through the constexpr kLayouts, so each row becomes a layout once.
constexpr std::array<ComponentLayout, FORMAT_ID_COUNT> BuildLayouts() {
    std::array<ComponentLayout, FORMAT_ID_COUNT> out{};
    for (std::uint32_t i = 0; i < FORMAT_ID_COUNT; ++i) out[i] = LayoutOf(kRows[i]);
    return out;
}

constexpr std::array<ComponentLayout, FORMAT_ID_COUNT> kLayouts = BuildLayouts();

}  // namespace

std::uint32_t GetBitsPerElement(std::uint32_t formatId) {
    return kRows[formatId & 0x3Fu].bitsPerElement;
}

void GetBlockSize(std::uint32_t formatId, std::uint32_t* blockWidth, std::uint32_t* blockHeight) {
    const Row& r = kRows[formatId & 0x3Fu];
    if (blockWidth) *blockWidth = r.blockWidth;
    if (blockHeight) *blockHeight = r.blockHeight;
}

std::uint32_t GetBlockBytes(std::uint32_t formatId) {
    const Row& r = kRows[formatId & 0x3Fu];
    // Row 18 gives 4 bits x 4 x 4 / 8 = 8 bytes per block; row 6 gives 32 x 1 x 1 / 8 = 4.
    return std::uint32_t{r.bitsPerElement} * r.blockWidth * r.blockHeight / 8;
}

const ComponentLayout& GetComponentLayout(std::uint32_t formatId) { return kLayouts[formatId & 0x3Fu]; }

std::uint32_t ComponentFieldBits(const ComponentLayout& layout, int component) {
    // Components outside 0..3 return 0 before any indexing.
    if (component < 0 || component > 3) return 0;
    // Shifting the mask down to bit 0 leaves a run of ones whose bit width is the field width.
    // Mask 0xF800 with shift 11 gives 0x1F, which is 5 bits; the mask 0 of an absent component
    // gives 0.
    return static_cast<std::uint32_t>(std::bit_width(layout.mask[component] >> layout.shift[component]));
}

bool HasStorageWord(std::uint32_t formatId) {
    const ComponentLayout& l = GetComponentLayout(formatId);
    // Both tests matter: row 13 is of integer kind but has word size 0, and row 21 is of block
    // kind, so each returns false.
    return l.kind != LAYOUT_BLOCK && l.bitsPerWord != 0;
}

}  // namespace tesk
