// The scissor writer: the viewport as the rectangle, render state 50's
// intersection, the window-scissor words and the plain and tiled packets.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gpu/GpuCommandBuffer.h"
#include "engine/gpu/GpuStateTables.h"
#include "engine/gpu/tests/GpuTestSupport.h"

namespace tesk {
namespace {

using gpu_test::TestDevice;
using Words = std::vector<std::uint32_t>;

// Packs a point the way the packets and window-scissor words hold it, y in the high 16 bits and x
// in the low 16: Corner(10, 20) is 0x0014000A.
constexpr std::uint32_t Corner(std::uint32_t x, std::uint32_t y) { return (y << 16) | x; }

// Every test opens a 400-word segment first, because scissor writes emit command packets and
// WriteCommandWord throws when no segment is open.
class GpuScissorTest : public ::testing::Test {
 protected:
  GpuScissorTest() {
    StartNewSegment(device, 400);
    // x, y, width and height are each truncated before they are added: 10.7 + 100.9 gives a right
    // edge of 10 + 100 = 110, not 111.
    device.Viewport = {10.7f, 20.2f, 100.9f, 50.0f};  // (10, 20) to (110, 70)
  }
  // The words written since `from` (the cursor before).
  Words Since(std::uint32_t from) const { return test.Words(from + 4, (device.Cursor - from) / 4); }

  // test must be declared before device. Members are initialized in declaration order, so the
  // reference binds to an already constructed TestDevice.
  TestDevice test;
  GpuDevice& device = test.device;
};

// state50 is the value stored for render state 50, stored is the rectangle handed to
// SetScissorRect, and expected is the rectangle the packets must carry.
struct ScissorCase {
  const char* what;
  std::uint32_t state50;
  GpuRect stored;
  GpuRect expected;
};

// With state 50 at 0 the viewport alone is used. At 1 the left and top edges take the larger value
// and the right and bottom edges the smaller one: (0,0,50,50) with (10,20,110,70) gives
// (10,20,50,50). In the disjoint case the right edge min(110,300) falls below left 200, so it is
// held at 200 and the rectangle comes out empty.
TEST_F(GpuScissorTest, ViewportIsTheRectangleAndState50IntersectsIt) {
  const ScissorCase cases[] = {
      {"off", 0, {0, 0, 50, 50}, {10, 20, 110, 70}},
      {"on", 1, {0, 0, 50, 50}, {10, 20, 50, 50}},
      {"inside", 1, {30, 30, 40, 40}, {30, 30, 40, 40}},
      {"disjoint: empty, never reversed", 1, {200, 200, 300, 300}, {200, 200, 200, 200}},
  };
  for (const ScissorCase& c : cases) {
    device.Stored50 = c.state50;
    // The presets put flag bits beside junk coordinate bits. The expectations show bits 31 and 15
    // kept and the 15-bit coordinate fields replaced.
    device.WindowScissorTopLeft = 0x80008000u | 0x12345;
    device.WindowScissorBottomRight = 0x80000000u;
    const std::uint32_t from = device.Cursor;
    SetScissorRect(device, c.stored);
    const GpuRect& e = c.expected;
    // Four words per rectangle: the header word, a zero word, the top-left corner and the
    // bottom-right corner.
    EXPECT_EQ(Since(from), (Words{0x00022080u, 0, Corner(e.left, e.top), Corner(e.right, e.bottom)})) << c.what;
    EXPECT_EQ(device.WindowScissorTopLeft, 0x80008000u | Corner(e.left, e.top)) << c.what;
    EXPECT_EQ(device.WindowScissorBottomRight, 0x80000000u | Corner(e.right, e.bottom)) << c.what;
    // ScissorRight keeps the caller's right edge, not the clipped one, so a later state-50 write
    // can intersect it again.
    EXPECT_EQ(device.ScissorRight, c.stored.right);
  }
}

// Writing 1 to state 50 rebuilds the packets from the rectangle last passed to SetScissorRect:
// (0,0,50,50) clipped to the viewport gives (10,20,50,50).
TEST_F(GpuScissorTest, State50ReappliesTheStoredRectangle) {
  SetScissorRect(device, GpuRect{0, 0, 50, 50});
  const std::uint32_t from = device.Cursor;
  GpuRenderStates()[50].write(device, 1);
  EXPECT_EQ(Since(from), (Words{0x00022080u, 0, Corner(10, 20), Corner(50, 50)}));
  EXPECT_EQ(GpuRenderStates()[50].read(device), 1u);
}

// Worked numbers: left -30 is held at 0 and right -30 + 1e9 is held at the field maximum. Bottom 5
// + 20000 = 20005 fits a 15-bit window field (at most 32767) but not a 14-bit packet field, so the
// packet word carries 0x3FFF.
TEST_F(GpuScissorTest, CoordinatesOutsideTheFieldsAreHeldAtTheirEnds) {
  device.Viewport = {-30.0f, 5.0f, 1e9f, 20000.0f};
  const std::uint32_t from = device.Cursor;
  SetScissorRect(device, GpuRect{});
  // The window words take 15 bits, the packets 14.
  EXPECT_EQ(device.WindowScissorTopLeft, Corner(0, 5));
  EXPECT_EQ(device.WindowScissorBottomRight, Corner(0x7FFF, 20005));
  EXPECT_EQ(Since(from), (Words{0x00022080u, 0, Corner(0, 5), Corner(0x3FFF, 0x3FFF)}));
}

// Tile i is gated by predicate bits 3 << (2*i) and gets the rectangle clipped to the tile. Its
// offset word holds the tile origin negated in 15 bits: 0x8000 - 64 = 0x7FC0. Tile 2 starts at y
// 64, below the rectangle's bottom of 60, so it gets zero corners. The sequence opens with
// 0xC0006100 and closes by restoring PredicateWord and WordAfterPredicate.
TEST_F(GpuScissorTest, TilingWritesOnePredicatedRectanglePerTile) {
  device.Flags |= kGpuFlagTilingAlways;
  device.TileCount = 3;
  device.Tiles[0] = {0, 0, 64, 64, 0, 0};
  device.Tiles[1] = {64, 0, 128, 64, 64, 0};
  device.Tiles[2] = {0, 64, 64, 128, 0, 64};  // below the rectangle: empty
  device.PredicateWord = 0xAB;
  device.WordAfterPredicate = 0xCD;
  const std::uint32_t from = device.Cursor;
  WriteScissorPackets(device, 10, 20, 110, 60);
  const Words expected = {
      0xC0006100u, 0,
      0xC0006000u, 3, 0xC0032D01u, 0x00040080u, 0, Corner(10, 20), Corner(64, 60),
      0xC0006000u, 3u << 2, 0xC0032D01u, 0x00040080u, Corner(0x7FC0, 0), Corner(64, 20), Corner(110, 60),
      0xC0006000u, 3u << 4, 0xC0032D01u, 0x00040080u, Corner(0, 0x7FC0), 0, 0,
      0xC0006000u, 0xAB, 0xC0006100u, 0xCD};
  EXPECT_EQ(Since(from), expected);
}

// A second rectangle needs kGpuFlagAuxiliary as well as kGpuFlagTileSecondRect. It adds 6 words
// per tile: a predicate write, a header, and the unclipped rectangle (1,2)-(3,4).
TEST_F(GpuScissorTest, TilesGetTheSecondRectangleWhenBothFlagsAreSet) {
  device.Flags |= kGpuFlagTilingAlways | kGpuFlagTileSecondRect;
  device.TileCount = 1;
  device.Tiles[0] = {0, 0, 64, 64, 0, 0};
  std::uint32_t from = device.Cursor;
  WriteScissorPackets(device, 1, 2, 3, 4);
  EXPECT_EQ(Since(from).size(), 2u + 7u + 4u);  // bit 26 clear: no second rectangle
  device.Flags |= kGpuFlagAuxiliary;
  from = device.Cursor;
  WriteScissorPackets(device, 1, 2, 3, 4);
  const Words words = Since(from);
  ASSERT_EQ(words.size(), 2u + 13u + 4u);
  EXPECT_EQ(Words(words.begin() + 9, words.begin() + 15),
            (Words{0xC0006000u, 1, 0xC0022D01u, 0x00040081u, Corner(1, 2), Corner(3, 4)}));
}

// With kGpuFlagTilingWhenBound, tiled packets (first word 0xC0006100) appear only when color
// target 0 is the TilingSet. Any other target, or none, gets the plain header 0x00022080.
TEST_F(GpuScissorTest, TilingWhenBoundNeedsTheTilingSetAsTarget) {
  GpuResourceHeader tiled{}, other{};
  device.Flags |= kGpuFlagTilingWhenBound;
  device.TilingSet = &tiled;
  device.TileCount = 1;
  device.Tiles[0] = {0, 0, 64, 64, 0, 0};
  struct Case { GpuResourceHeader* target; std::uint32_t firstWord; };
  for (const Case& c : {Case{&other, 0x00022080u}, Case{nullptr, 0x00022080u}, Case{&tiled, 0xC0006100u}}) {
    device.ColorTarget[0] = c.target;
    const std::uint32_t from = device.Cursor;
    WriteScissorPackets(device, 1, 2, 3, 4);
    EXPECT_EQ(test.Memory(from + 4), c.firstWord);
  }
}

// Twenty calls with 16 tiles and second rectangles outgrow the open segment, so a KickOff must
// happen between tiles (NextFence advances) without the device falling into out-of-memory.
TEST_F(GpuScissorTest, ManyTilesKickOffBetweenTilesAndStayInTheirSegments) {
  device.Flags |= kGpuFlagTilingAlways | kGpuFlagTileSecondRect | kGpuFlagAuxiliary;
  device.TileCount = 40;  // more than there are predicate bits: 16 are used
  for (auto& tile : device.Tiles) tile = {0, 0, 64, 64, 0, 0};
  const std::uint32_t fence = device.NextFence;
  for (int i = 0; i < 20; ++i) WriteScissorPackets(device, 1, 2, 3, 4);
  EXPECT_GT(device.NextFence, fence);
  EXPECT_EQ(device.Flags & kGpuFlagOutOfMemory, 0u);
}

}  // namespace
}  // namespace tesk
