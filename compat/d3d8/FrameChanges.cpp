#include "compat/d3d8/FrameChanges.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tesk {

namespace {

// Beyond this many cells two runs of draws (or pieces) are not paired one
// by one: every one of them counts as changed (more pixels drawn, never
// wrong).
constexpr std::size_t kMostPairingCells = 1u << 16;

// Rectangles beyond this many are first gathered by the cell of a coarse
// grid their centres fall in.
constexpr std::size_t kMostRectsToMerge = 48;
constexpr int kGridCell = 128;

// Pairs the elements of two sequences, a[0..n) and b[0..m), with `same(i,
// j)` telling equal ones: the longest common run, in order. Marks the
// paired ones; false (none paired) when the sequences are too long to pair
// one by one.
template <typename Same>
bool PairInOrder(std::size_t n, std::size_t m, Same same, std::vector<bool>& pairedA, std::vector<bool>& pairedB) {
    pairedA.assign(n, false);
    pairedB.assign(m, false);
    if (!n || !m) return true;
    if (n * m > kMostPairingCells) return false;
    std::vector<std::uint16_t> longest((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return longest[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = same(i, j) ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (same(i, j)) {
            pairedA[i++] = true;
            pairedB[j++] = true;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

// What the cost of drawing `a` and `b` again changes by when they are drawn
// as their union instead.
std::int64_t JoinCost(const ScreenRect& a, const ScreenRect& b) {
    return Union(a, b).Area() - a.Area() - b.Area() - kPartPixels;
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

std::uint64_t FrameDraws::Hash(const std::uint8_t* bytes, std::size_t size, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;   // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

void FrameDraws::Clear() {
    m_draws.clear();
    m_bytes.clear();
    m_pieces.clear();
}

void FrameDraws::Add(const std::uint8_t* bytes, std::size_t size, const ScreenRect& area, std::size_t stateBytes,
                     const std::vector<Piece>& pieces) {
    Draw d{Hash(bytes, size), Hash(bytes, std::min(stateBytes, size)), m_bytes.size(), size, area, m_pieces.size(), 0};
    if (pieces.size() > 1 && stateBytes) {
        d.pieces = pieces.size();
        m_pieces.insert(m_pieces.end(), pieces.begin(), pieces.end());
    }
    m_draws.push_back(d);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

bool FrameDraws::Same(std::size_t i, const FrameDraws& other, std::size_t j) const {
    const Draw& a = m_draws[i];
    const Draw& b = other.m_draws[j];
    return a.hash == b.hash && a.size == b.size &&
           std::memcmp(m_bytes.data() + a.first, other.m_bytes.data() + b.first, a.size) == 0;
}

bool FrameDraws::SameStates(std::size_t i, const FrameDraws& other, std::size_t j) const {
    const Draw& a = m_draws[i];
    const Draw& b = other.m_draws[j];
    return a.pieces && b.pieces && a.stateHash == b.stateHash;
}

const FrameDraws::Piece* FrameDraws::PiecesOf(std::size_t i, std::size_t* count) const {
    *count = m_draws[i].pieces;
    return m_pieces.data() + m_draws[i].firstPiece;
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
    std::vector<bool> pairedLast, pairedNext;
    PairInOrder(a, b, [&](std::size_t i, std::size_t j) { return last.Same(head + i, next, head + j); }, pairedLast,
                pairedNext);

    std::vector<ScreenRect> changed;
    // Between two paired draws (or the ends), runs of unpaired draws of
    // the same length are taken one for one: two with the same states are
    // told apart piece by piece.
    std::vector<bool> pairedPiece, otherPiece;
    auto changedPieces = [&](std::size_t i, std::size_t j) {
        std::size_t pn = 0, qn = 0;
        const FrameDraws::Piece* p = last.PiecesOf(i, &pn);
        const FrameDraws::Piece* q = next.PiecesOf(j, &qn);
        if (!PairInOrder(pn, qn, [&](std::size_t x, std::size_t y) { return p[x].hash == q[y].hash; }, pairedPiece,
                         otherPiece))
            return false;
        for (std::size_t x = 0; x < pn; ++x)
            if (!pairedPiece[x]) changed.push_back(p[x].area);
        for (std::size_t y = 0; y < qn; ++y)
            if (!otherPiece[y]) changed.push_back(q[y].area);
        return true;
    };
    for (std::size_t i = 0, j = 0; i < a || j < b;) {
        std::size_t runA = 0, runB = 0;
        while (i + runA < a && !pairedLast[i + runA]) ++runA;
        while (j + runB < b && !pairedNext[j + runB]) ++runB;
        if (runA == runB) {
            for (std::size_t k = 0; k < runA; ++k)
                if (!last.SameStates(head + i + k, next, head + j + k) || !changedPieces(head + i + k, head + j + k)) {
                    changed.push_back(last.AreaOf(head + i + k));
                    changed.push_back(next.AreaOf(head + j + k));
                }
        } else {
            for (std::size_t k = 0; k < runA; ++k) changed.push_back(last.AreaOf(head + i + k));
            for (std::size_t k = 0; k < runB; ++k) changed.push_back(next.AreaOf(head + j + k));
        }
        // Past the run and the pair that ends it.
        i += runA + (i + runA < a ? 1 : 0);
        j += runB + (j + runB < b ? 1 : 0);
    }
    return MergeAreas(std::move(changed), maxRects);
}

std::vector<ScreenRect> MergeAreas(std::vector<ScreenRect> rects, std::size_t maxRects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const ScreenRect& r) { return r.Empty(); }),
                rects.end());
    if (rects.empty()) return rects;
    maxRects = std::max<std::size_t>(maxRects, 1);
    if (rects.size() > kMostRectsToMerge) {
        // Many small ones (a moving chain of sprites): one for each cell of
        // a coarse grid, holding those whose centres fall in it.
        std::vector<std::pair<std::uint64_t, ScreenRect>> cells;
        for (const ScreenRect& r : rects) {
            const auto cx = static_cast<std::uint32_t>(std::max(0, (r.x0 + r.x1) / 2 / kGridCell));
            const auto cy = static_cast<std::uint32_t>(std::max(0, (r.y0 + r.y1) / 2 / kGridCell));
            cells.emplace_back((std::uint64_t{cy} << 32) | cx, r);
        }
        std::sort(cells.begin(), cells.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        rects.clear();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k && cells[k].first == cells[k - 1].first)
                rects.back() = Union(rects.back(), cells[k].second);
            else
                rects.push_back(cells[k].second);
        }
    }
    // Join the pair that saves the most (or, beyond maxRects, costs the
    // least) until no join saves anything.
    while (rects.size() > 1) {
        std::size_t bestI = 0, bestJ = 1;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const std::int64_t cost = JoinCost(rects[i], rects[j]);
                if (cost < best) best = cost, bestI = i, bestJ = j;
            }
        if (best >= 0 && rects.size() <= maxRects) break;
        rects[bestI] = Union(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    return rects;
}

}  // namespace tesk
