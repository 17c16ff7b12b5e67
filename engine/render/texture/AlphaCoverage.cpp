/*
 * Sorts the square cells of an RGBA picture into empty, opaque or mixed by their alpha, then
 * describes the non-empty cells as pixel rectangles. FromRgba sets two flags per cell from every
 * pixel and then turns the flags into a Cell value. VisibleSpans joins runs of non-empty cells
 * within each row of cells, and VisiblePixels adds up the spans' areas.
 */
#include "engine/render/texture/AlphaCoverage.h"

#include <algorithm>

namespace tesk {

AlphaCoverage AlphaCoverage::FromRgba(const std::uint8_t* rgba, int width, int height, int cellSize) {
    AlphaCoverage coverage;
    // Bad input returns a grid with cell size 0 and no rows, so IsKnown is false and VisibleSpans
    // is empty.
    if (!rgba || width <= 0 || height <= 0 || cellSize <= 0) return coverage;
    coverage.m_cellSize = cellSize;
    coverage.m_width = width;
    coverage.m_height = height;
    // Rounds up: width 70 with cells of 32 gives 3 columns, and the last column covers only pixels
    // 64 to 69.
    coverage.m_columns = (width + cellSize - 1) / cellSize;
    coverage.m_rows = (height + cellSize - 1) / cellSize;
    // Each cell starts unseen; bit 1: a pixel with alpha > 0, bit 2: one with alpha < 255.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(coverage.m_columns) * coverage.m_rows, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        std::uint8_t* cells = &seen[static_cast<std::size_t>(y / cellSize) * coverage.m_columns];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t a = row[x * 4 + 3];
            cells[x / cellSize] |= static_cast<std::uint8_t>((a != 0 ? 1 : 0) | (a != 255 ? 2 : 0));
        }
    }
    coverage.m_cells.resize(seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        coverage.m_cells[i] = !(seen[i] & 1) ? kEmpty : !(seen[i] & 2) ? kOpaque : kMixed;
    return coverage;
}

std::vector<AlphaCoverage::Span> AlphaCoverage::VisibleSpans() const {
    std::vector<Span> spans;
    for (int row = 0; row < m_rows; ++row) {
        int column = 0;
        while (column < m_columns) {
            if (At(column, row) == kEmpty) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < m_columns && At(column, row) != kEmpty) ++column;
            // Clipping keeps partial edge cells inside the picture: a span ending at column 3 of a
            // 70-wide picture gets x1 = min(96, 70) = 70.
            spans.push_back({first * m_cellSize, row * m_cellSize, std::min(column * m_cellSize, m_width),
                             std::min((row + 1) * m_cellSize, m_height)});
        }
    }
    return spans;
}

long AlphaCoverage::VisiblePixels() const {
    long pixels = 0;
    for (const Span& span : VisibleSpans()) pixels += static_cast<long>(span.x1 - span.x0) * (span.y1 - span.y0);
    return pixels;
}

}  // namespace tesk
