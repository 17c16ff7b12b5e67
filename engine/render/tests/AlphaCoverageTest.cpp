// The see-through cells of large pictures, by which the map's mask layers
// draw only what can show.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/texture/AlphaCoverage.h"

namespace tesk {
namespace {

// A width x height RGBA picture, alpha 0 but for the given rectangles' alphas.
struct Patch {
    int x0, y0, x1, y1;
    std::uint8_t alpha;
};
// Fills every byte with 90, then zeroes each fourth (alpha) byte, so only the patches' pixels have
// alpha; a patch covers the half-open ranges x0 to x1 and y0 to y1.
std::vector<std::uint8_t> Picture(int width, int height, std::initializer_list<Patch> patches) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 90);
    for (int i = 3; i < static_cast<int>(rgba.size()); i += 4) rgba[i] = 0;
    for (const Patch& p : patches)
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = p.alpha;
    return rgba;
}

TEST(AlphaCoverage, CellsAreEmptyOpaqueOrMixedAndSpansJoinNeighboursAlongARow) {
    // 100 x 70 in cells of 32: 4 columns (the last 4 pixels wide), 3 rows (the last 6 high).
    const auto rgba = Picture(100, 70, {{0, 0, 64, 32, 255}, {40, 40, 41, 41, 1}, {98, 66, 100, 70, 200}});
    // With cells of 32, columns = ceil(100 / 32) = 4 and rows = ceil(70 / 32) = 3; the 64 x 32
    // opaque patch fills cells (0,0) and (1,0), the one alpha-1 pixel at (40,40) makes cell (1,1)
    // mixed, and the corner patch makes cell (3,2) mixed.
    const AlphaCoverage c = AlphaCoverage::FromRgba(rgba.data(), 100, 70, 32);
    ASSERT_TRUE(c.IsKnown());
    ASSERT_EQ(c.GetColumns(), 4);
    ASSERT_EQ(c.GetRows(), 3);
    EXPECT_EQ(c.At(0, 0), AlphaCoverage::kOpaque);
    EXPECT_EQ(c.At(1, 0), AlphaCoverage::kOpaque);
    EXPECT_EQ(c.At(2, 0), AlphaCoverage::kEmpty);
    EXPECT_EQ(c.At(1, 1), AlphaCoverage::kMixed) << "one pixel of alpha 1 makes a cell visible";
    EXPECT_EQ(c.At(3, 2), AlphaCoverage::kMixed);
    // Spans run along rows: the two opaque neighbours in row 0 join into one span 0 to 64, and the
    // last span is cut at the picture's 100 x 70 edge instead of the cell's 128 x 96.
    const std::vector<AlphaCoverage::Span> spans = c.VisibleSpans();
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ((std::vector<int>{spans[0].x0, spans[0].y0, spans[0].x1, spans[0].y1}), (std::vector<int>{0, 0, 64, 32}));
    EXPECT_EQ((std::vector<int>{spans[1].x0, spans[1].y0, spans[1].x1, spans[1].y1}), (std::vector<int>{32, 32, 64, 64}));
    EXPECT_EQ((std::vector<int>{spans[2].x0, spans[2].y0, spans[2].x1, spans[2].y1}), (std::vector<int>{96, 64, 100, 70}))
        << "clipped to the picture";
    // Visible pixels are whole span areas, not only pixels with alpha: 2048 + 1024 + 24.
    EXPECT_EQ(c.VisiblePixels(), 64 * 32 + 32 * 32 + 4 * 6);
}

TEST(AlphaCoverage, NoPicturesOrCellsMeansNotKnown) {
    const auto rgba = Picture(4, 4, {});
    // A null picture, a zero width or a cell size of zero gives no coverage; an all-transparent
    // picture yields no spans.
    EXPECT_FALSE(AlphaCoverage::FromRgba(nullptr, 4, 4, 32).IsKnown());
    EXPECT_FALSE(AlphaCoverage::FromRgba(rgba.data(), 0, 4, 32).IsKnown());
    EXPECT_FALSE(AlphaCoverage::FromRgba(rgba.data(), 4, 4, 0).IsKnown());
    const AlphaCoverage clear = AlphaCoverage::FromRgba(rgba.data(), 4, 4, 32);
    EXPECT_TRUE(clear.VisibleSpans().empty());
}

}  // namespace
}  // namespace tesk
