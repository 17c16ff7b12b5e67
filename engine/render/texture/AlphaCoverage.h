#pragma once
// AlphaCoverage: which parts of a picture are see-through, on a grid of
// square cells: each cell is empty (every pixel's alpha 0), opaque (every
// alpha 255) or mixed. Drawers of large blended pictures (a map's mask
// layers) draw only the cells that are not empty: what an empty cell blends
// leaves the screen as it was.
//
//   AlphaCoverage coverage = AlphaCoverage::FromRgba(pixels, width, height, 32);
//   for (const AlphaCoverage::Span& span : coverage.VisibleSpans()) ... // runs of non-empty cells
#include <cstdint>
#include <vector>

namespace tesk {

class AlphaCoverage {
public:
    enum Cell : std::uint8_t { kEmpty = 0, kMixed = 1, kOpaque = 2 };
    // A run of non-empty cells along one row of cells, in pixels.
    struct Span {
        int x0, y0, x1, y1;
    };

    // From RGBA pixels (alpha the fourth byte), rows `width` pixels long.
    static AlphaCoverage FromRgba(const std::uint8_t* rgba, int width, int height, int cellSize);

    bool IsKnown() const { return m_cellSize > 0; }
    int GetCellSize() const { return m_cellSize; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    Cell At(int column, int row) const { return static_cast<Cell>(m_cells[static_cast<std::size_t>(row) * m_columns + column]); }
    // The non-empty cells, joined along each row, clipped to the picture.
    std::vector<Span> VisibleSpans() const;
    // Pixels of the picture in non-empty cells.
    long VisiblePixels() const;

private:
    int m_cellSize = 0, m_columns = 0, m_rows = 0, m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_cells;
};

}  // namespace tesk
