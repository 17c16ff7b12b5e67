#pragma once
// Which pixels of a frame can differ from the last one, told from the two
// frames' lists of draws alone, without reading a pixel.
//
// The device describes each draw (and clear) of a frame as the bytes that
// decide its pixels (states, texture generation, vertices) and the rectangle
// of pixels it may touch, into a FrameDraws. ChangedAreas pairs the draws of
// the new frame, in order, with equal draws of the last one: a pixel that no
// unpaired draw of either frame may touch is made by the same draws in the
// same order in both, so it is the same. The areas of the unpaired draws,
// merged into a few rectangles, are all that must be drawn again (and
// handed to the window).
//
// A draw gathered from several pieces (one a call: a sprite, a glyph, a
// ball) may tell its pieces too. Two unpaired draws in the same place
// between paired ones, with the same states, are then told apart piece by
// piece: only the pieces that moved or changed are drawn again, not all
// that the whole batch spans.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesk {

// Pixels of the target, top-left origin, x1 and y1 exclusive.
struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t Area() const { return Empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
    bool Overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool operator==(const ScreenRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
ScreenRect Union(const ScreenRect& a, const ScreenRect& b);
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);

// The draws of one frame, each as its describing bytes and its area.
class FrameDraws {
public:
    // One piece of a draw: a hash of what decides its pixels, and its area.
    struct Piece {
        std::uint64_t hash;
        ScreenRect area;
    };

    void Clear();
    // `stateBytes`: how many of the first bytes describe the draw's states
    // (the rest its vertices); `pieces`, when it has more than one, in the
    // order they are drawn.
    void Add(const std::uint8_t* bytes, std::size_t size, const ScreenRect& area, std::size_t stateBytes = 0,
             const std::vector<Piece>& pieces = {});
    std::size_t Size() const { return m_draws.size(); }
    const ScreenRect& AreaOf(std::size_t i) const { return m_draws[i].area; }
    bool Same(std::size_t i, const FrameDraws& other, std::size_t j) const;
    // Whether draws i and other's j have the same states and both tell
    // their pieces.
    bool SameStates(std::size_t i, const FrameDraws& other, std::size_t j) const;
    const Piece* PiecesOf(std::size_t i, std::size_t* count) const;

    static std::uint64_t Hash(const std::uint8_t* bytes, std::size_t size, std::uint64_t seed = 0);

private:
    struct Draw {
        std::uint64_t hash, stateHash;
        std::size_t first, size;   // in m_bytes
        ScreenRect area;
        std::size_t firstPiece, pieces;   // in m_pieces
    };
    std::vector<Draw> m_draws;
    std::vector<std::uint8_t> m_bytes;
    std::vector<Piece> m_pieces;
};

// Rectangles (at most maxRects) covering every pixel that may differ
// between a frame drawn as `last` and one drawn as `next`; none when the
// frames are drawn alike.
std::vector<ScreenRect> ChangedAreas(const FrameDraws& last, const FrameDraws& next, std::size_t maxRects);

// A few rectangles covering all of `rects`: two are joined where drawing
// their union costs less than drawing both, each part drawn again costing
// as much as kPartPixels pixels besides its own; then the pairs whose union
// adds the least, until at most maxRects are left. Empty ones are dropped.
// The rectangles may overlap (their common pixels are drawn twice, alike).
constexpr std::int64_t kPartPixels = 16384;
std::vector<ScreenRect> MergeAreas(std::vector<ScreenRect> rects, std::size_t maxRects);

}  // namespace tesk
