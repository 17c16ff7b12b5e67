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
    void Clear();
    void Add(const std::uint8_t* bytes, std::size_t size, const ScreenRect& area);
    std::size_t Size() const { return m_draws.size(); }
    const ScreenRect& AreaOf(std::size_t i) const { return m_draws[i].area; }
    bool Same(std::size_t i, const FrameDraws& other, std::size_t j) const;

private:
    struct Draw {
        std::uint64_t hash;
        std::size_t first, size;   // in m_bytes
        ScreenRect area;
    };
    std::vector<Draw> m_draws;
    std::vector<std::uint8_t> m_bytes;
};

// Rectangles (at most maxRects, overlapping rectangles merged) covering every
// pixel that may differ between a frame drawn as `last` and one drawn as
// `next`; none when the frames are drawn alike.
std::vector<ScreenRect> ChangedAreas(const FrameDraws& last, const FrameDraws& next, std::size_t maxRects);

// Merges rectangles that overlap, then the pairs whose union adds the least
// area, until at most maxRects are left. Empty ones are dropped.
std::vector<ScreenRect> MergeAreas(std::vector<ScreenRect> rects, std::size_t maxRects);

}  // namespace tesk
