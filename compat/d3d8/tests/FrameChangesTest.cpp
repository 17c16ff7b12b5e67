// Which parts of a frame are drawn again, told from its draws and the last
// frame's: every pixel an unpaired draw of either frame may touch, and no
// more than a few rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/d3d8/FrameChanges.h"

namespace tesk {
namespace {

// A draw: what it draws (a letter for its states and picture) and where;
// as on the device, both are in its description.
struct Draw {
    char what;
    ScreenRect area;
};

FrameDraws Frame(const std::vector<Draw>& draws) {
    FrameDraws frame;
    for (const Draw& d : draws) {
        std::vector<std::uint8_t> bytes(24, static_cast<std::uint8_t>(d.what));
        const auto* at = reinterpret_cast<const std::uint8_t*>(&d.area);
        bytes.insert(bytes.end(), at, at + sizeof d.area);
        frame.Add(bytes.data(), bytes.size(), d.area);
    }
    return frame;
}

bool Covers(const std::vector<ScreenRect>& parts, const ScreenRect& r) {
    for (const ScreenRect& p : parts)
        if (p.x0 <= r.x0 && p.y0 <= r.y0 && p.x1 >= r.x1 && p.y1 >= r.y1) return true;
    return false;
}

std::int64_t AreaOf(const std::vector<ScreenRect>& parts) {
    std::int64_t area = 0;
    for (const ScreenRect& p : parts) area += p.Area();
    return area;
}

const ScreenRect kScreen{0, 0, 640, 480};
const ScreenRect kA{10, 10, 30, 30}, kB{100, 100, 140, 120}, kC{20, 20, 60, 60}, kD{300, 200, 320, 220};

TEST(FrameChanges, TheUnpairedDrawsOfBothFramesAreDrawnAgainAndNothingElse) {
    const struct {
        const char* what;
        std::vector<Draw> last, next;
        std::vector<ScreenRect> mustCover;   // each inside one part
        std::int64_t mostArea;               // of all the parts
    } cases[] = {
        {"the same frame", {{'c', kScreen}, {'a', kA}, {'b', kB}}, {{'c', kScreen}, {'a', kA}, {'b', kB}}, {}, 0},
        {"a sprite moved: where it was and where it is",
         {{'c', kScreen}, {'a', kA}, {'b', kB}},
         {{'c', kScreen}, {'a', kD}, {'b', kB}},
         {kA, kD},
         kA.Area() + kD.Area()},
        {"a sprite added in the middle", {{'c', kScreen}, {'b', kB}}, {{'c', kScreen}, {'a', kA}, {'b', kB}}, {kA},
         kA.Area()},
        {"a sprite gone from the end", {{'c', kScreen}, {'b', kB}, {'d', kD}}, {{'c', kScreen}, {'b', kB}}, {kD},
         kD.Area()},
        {"two overlapping sprites drawn the other way round",
         {{'c', kScreen}, {'a', kA}, {'x', kC}},
         {{'c', kScreen}, {'x', kC}, {'a', kA}},
         {kA},
         Union(kA, kC).Area()},
        {"a new clear changes everything", {{'c', kScreen}, {'a', kA}}, {{'C', kScreen}, {'a', kA}}, {kScreen},
         kScreen.Area()},
        {"nothing drawn after a frame", {{'c', kScreen}, {'a', kA}}, {}, {kScreen}, kScreen.Area()},
    };
    for (const auto& c : cases) {
        const std::vector<ScreenRect> parts = ChangedAreas(Frame(c.last), Frame(c.next), 8);
        for (const ScreenRect& r : c.mustCover) EXPECT_TRUE(Covers(parts, r)) << c.what;
        EXPECT_LE(AreaOf(parts), c.mostArea) << c.what;
        if (c.mustCover.empty()) {
            EXPECT_TRUE(parts.empty()) << c.what;
        }
    }
}

// A batch of pieces (sprites drawn with the same states): its description
// holds the states' letter and every piece; each piece its own hash.
struct Batch {
    char states;
    std::vector<Draw> pieces;
};

FrameDraws BatchFrame(const std::vector<Batch>& batches) {
    FrameDraws frame;
    for (const Batch& b : batches) {
        std::vector<std::uint8_t> bytes(24, static_cast<std::uint8_t>(b.states));
        std::vector<FrameDraws::Piece> pieces;
        ScreenRect area;
        for (const Draw& p : b.pieces) {
            std::vector<std::uint8_t> piece(8, static_cast<std::uint8_t>(p.what));
            const auto* at = reinterpret_cast<const std::uint8_t*>(&p.area);
            piece.insert(piece.end(), at, at + sizeof p.area);
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            pieces.push_back({FrameDraws::Hash(piece.data(), piece.size()), p.area});
            area = Union(area, p.area);
        }
        frame.Add(bytes.data(), bytes.size(), area, 24, pieces);
    }
    return frame;
}

TEST(FrameChanges, ABatchWithTheSameStatesIsToldApartPieceByPiece) {
    // A row of sprites across the screen in one batch: drawn again only
    // where a piece moved, changed or went, while its states stay the same.
    const ScreenRect p1{0, 0, 10, 10}, p2{300, 200, 310, 210}, p3{600, 400, 610, 410}, moved{305, 200, 315, 210};
    const Batch row{'s', {{'a', p1}, {'b', p2}, {'c', p3}}};
    const struct {
        const char* what;
        std::vector<Batch> next;
        std::vector<ScreenRect> mustCover;
        std::int64_t mostArea;
    } cases[] = {
        {"one sprite moved", {{'k', {{'k', kScreen}}}, {'s', {{'a', p1}, {'b', moved}, {'c', p3}}}}, {p2, moved},
         Union(p2, moved).Area()},
        {"one sprite gone", {{'k', {{'k', kScreen}}}, {'s', {{'a', p1}, {'c', p3}}}}, {p2}, p2.Area()},
        {"one sprite changed where it is", {{'k', {{'k', kScreen}}}, {'s', {{'a', p1}, {'B', p2}, {'c', p3}}}}, {p2},
         p2.Area()},
        {"the batch's states changed: all it spans",
         {{'k', {{'k', kScreen}}}, {'t', {{'a', p1}, {'b', p2}, {'c', p3}}}},
         {Union(p1, p3)},
         Union(p1, p3).Area()},
    };
    const FrameDraws last = BatchFrame({{'k', {{'k', kScreen}}}, row});
    for (const auto& c : cases) {
        const std::vector<ScreenRect> parts = ChangedAreas(last, BatchFrame(c.next), 8);
        for (const ScreenRect& r : c.mustCover) EXPECT_TRUE(Covers(parts, r)) << c.what;
        EXPECT_LE(AreaOf(parts), c.mostArea) << c.what;
    }
}

TEST(FrameChanges, ManyChangesBecomeAFewRectanglesHoldingThemAll) {
    // Forty sparkles moving in a row of their own, then frames with more
    // draws than the pairing looks through one by one: every changed draw
    // stays covered.
    std::vector<Draw> last{{'c', kScreen}}, next{{'c', kScreen}};
    std::vector<ScreenRect> moved;
    for (int i = 0; i < 40; ++i) {
        const ScreenRect was{i * 15, 400, i * 15 + 6, 406}, is{i * 15 + 3, 402, i * 15 + 9, 408};
        last.push_back({static_cast<char>('A' + i), was});
        next.push_back({static_cast<char>('A' + i), is});
        moved.push_back(was);
        moved.push_back(is);
    }
    for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
        const std::vector<ScreenRect> parts = ChangedAreas(Frame(last), Frame(next), most);
        EXPECT_LE(parts.size(), most);
        for (const ScreenRect& r : moved) EXPECT_TRUE(Covers(parts, r)) << most << " parts";
    }
    std::vector<Draw> longLast, longNext;
    for (int i = 0; i < 600; ++i) {
        longLast.push_back({static_cast<char>(i % 250), ScreenRect{i % 600, 0, i % 600 + 4, 4}});
        longNext.push_back({static_cast<char>((i * 7) % 250), ScreenRect{i % 600, 10, i % 600 + 4, 14}});
    }
    const std::vector<ScreenRect> parts = ChangedAreas(Frame(longLast), Frame(longNext), 8);
    for (const Draw& d : longLast) EXPECT_TRUE(Covers(parts, d.area));
    for (const Draw& d : longNext) EXPECT_TRUE(Covers(parts, d.area));
}

TEST(FrameChanges, MergingJoinsOverlapsAndTheCheapestPairsFirst) {
    // Overlapping rectangles become one; of three apart, the two nearest
    // are joined when only two may be left.
    const std::vector<ScreenRect> overlapping = MergeAreas({{0, 0, 10, 10}, {5, 5, 15, 15}, {14, 14, 20, 20}}, 8);
    ASSERT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(overlapping[0], (ScreenRect{0, 0, 20, 20}));
    const std::vector<ScreenRect> apart = MergeAreas({{0, 0, 10, 10}, {12, 0, 22, 10}, {400, 400, 410, 410}}, 2);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_TRUE(Covers(apart, ScreenRect{0, 0, 22, 10}));
    EXPECT_TRUE(Covers(apart, ScreenRect{400, 400, 410, 410}));
    EXPECT_EQ(AreaOf(apart), 220 + 100);
    EXPECT_TRUE(MergeAreas({{5, 5, 5, 9}, {3, 3, 2, 8}}, 8).empty());
}

}  // namespace
}  // namespace tesk
