#include "compat/d3d8/FrameChanges.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tesk {

namespace {

std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;   // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Beyond this many cells the middle of two frames is not paired draw by
// draw: every draw in it counts as changed (more pixels drawn, never wrong).
constexpr std::size_t kMostPairingCells = 1u << 16;

// More rectangles than this are not sorted out one by one: their bounding
// rectangle is drawn again.
constexpr std::size_t kMostRectsToMerge = 64;

// Merges overlapping rectangles until none overlap.
void MergeOverlapping(std::vector<ScreenRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].Overlaps(rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

}  // namespace

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
    ScreenRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.Empty() ? ScreenRect{} : r;
}

void FrameDraws::Clear() {
    m_draws.clear();
    m_bytes.clear();
}

void FrameDraws::Add(const std::uint8_t* bytes, std::size_t size, const ScreenRect& area) {
    m_draws.push_back(Draw{HashOf(bytes, size), m_bytes.size(), size, area});
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

bool FrameDraws::Same(std::size_t i, const FrameDraws& other, std::size_t j) const {
    const Draw& a = m_draws[i];
    const Draw& b = other.m_draws[j];
    return a.hash == b.hash && a.size == b.size &&
           std::memcmp(m_bytes.data() + a.first, other.m_bytes.data() + b.first, a.size) == 0;
}

std::vector<ScreenRect> ChangedAreas(const FrameDraws& last, const FrameDraws& next, std::size_t maxRects) {
    const std::size_t n = last.Size(), m = next.Size();
    // The same draws at the start and at the end pair up; most frames
    // differ in a few draws in between.
    std::size_t head = 0;
    while (head < n && head < m && last.Same(head, next, head)) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && last.Same(n - 1 - tail, next, m - 1 - tail)) ++tail;
    const std::size_t a = n - head - tail, b = m - head - tail;   // the middles' lengths
    std::vector<bool> pairedLast(a, false), pairedNext(b, false);
    if (a && b && a * b <= kMostPairingCells) {
        // The longest run of draws the two middles have in common, in order.
        std::vector<std::uint16_t> longest((a + 1) * (b + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return longest[i * (b + 1) + j]; };
        for (std::size_t i = a; i-- > 0;)
            for (std::size_t j = b; j-- > 0;)
                at(i, j) = last.Same(head + i, next, head + j) ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                               : std::max(at(i + 1, j), at(i, j + 1));
        for (std::size_t i = 0, j = 0; i < a && j < b;) {
            if (last.Same(head + i, next, head + j)) {
                pairedLast[i++] = true;
                pairedNext[j++] = true;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    std::vector<ScreenRect> changed;
    for (std::size_t i = 0; i < a; ++i)
        if (!pairedLast[i]) changed.push_back(last.AreaOf(head + i));
    for (std::size_t j = 0; j < b; ++j)
        if (!pairedNext[j]) changed.push_back(next.AreaOf(head + j));
    return MergeAreas(std::move(changed), maxRects);
}

std::vector<ScreenRect> MergeAreas(std::vector<ScreenRect> rects, std::size_t maxRects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const ScreenRect& r) { return r.Empty(); }),
                rects.end());
    if (rects.empty()) return rects;
    if (rects.size() > kMostRectsToMerge || maxRects <= 1) {
        ScreenRect all;
        for (const ScreenRect& r : rects) all = Union(all, r);
        return {all};
    }
    MergeOverlapping(rects);
    while (rects.size() > maxRects) {
        std::size_t bestI = 0, bestJ = 1;
        std::int64_t bestAdded = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const std::int64_t added = Union(rects[i], rects[j]).Area() - rects[i].Area() - rects[j].Area();
                if (added < bestAdded) bestAdded = added, bestI = i, bestJ = j;
            }
        rects[bestI] = Union(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        MergeOverlapping(rects);
    }
    return rects;
}

}  // namespace tesk
