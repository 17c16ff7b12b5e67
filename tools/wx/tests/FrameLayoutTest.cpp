/*
 * Tests the 21-byte frame layout record and the clamping of a saved rectangle onto the current
 * displays. The record holds a version, then x, y, width and height as little-endian 32-bit
 * values, then one byte for maximized. The decode tests forge records through Record, and the
 * clamp tests compare every field against a table of cases.
 */
#include "tools/wx/FrameLayout.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Encodes the layout, then overwrites the four version bytes (little-endian) and the final
// maximized byte, so tests can build versions and flag bytes the encoder itself never writes.
std::string Record(std::uint32_t version, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   std::uint8_t maximized) {
  FrameLayout layout{x, y, w, h, maximized != 0};
  std::string bytes = EncodeFrameLayout(layout);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((version >> (8 * i)) & 0xFF);
  bytes[20] = static_cast<char>(maximized);
  return bytes;
}

TEST(FrameLayoutRecord, IsTwentyOneLittleEndianBytes) {
  const std::string bytes = EncodeFrameLayout(FrameLayout{-5, 0x01020304, 640, 480, true});
  ASSERT_EQ(bytes.size(), 21u);
  // Version 1 comes first; -5 is FB FF FF FF in two's complement, 640 (0x280) is 80 02, 480
  // (0x1E0) is E0 01, and maximized is 01.
  const std::string expected("\x01\x00\x00\x00"
                             "\xFB\xFF\xFF\xFF"
                             "\x04\x03\x02\x01"
                             "\x80\x02\x00\x00"
                             "\xE0\x01\x00\x00"
                             "\x01",
                             21);
  EXPECT_EQ(bytes, expected);
}

TEST(FrameLayoutRecord, VersionsZeroAndOneAreAppliedLaterOnesIgnored) {
  struct Case {
    std::uint32_t version;
    bool applied;
  };
  // Only versions 0 and 1 decode; 2 and the largest 32-bit value yield no layout at all rather
  // than a partial one.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{0xFFFFFFFFu, false}}) {
    const auto read = DecodeFrameLayout(Record(c.version, 10, 20, 300, 200, 1));
    ASSERT_EQ(read.has_value(), c.applied) << "version " << c.version;
    if (read) {
      EXPECT_EQ(read->x, 10);
      EXPECT_EQ(read->y, 20);
      EXPECT_EQ(read->width, 300);
      EXPECT_EQ(read->height, 200);
      EXPECT_TRUE(read->maximized);
    }
  }
}

TEST(FrameLayoutRecord, EveryTruncationAppliesNothing) {
  const std::string full = Record(1, 10, 20, 300, 200, 0);
  // Each prefix from 0 to 20 bytes, the empty string included, must fail to decode.
  for (std::size_t n = 0; n < full.size(); ++n) {
    EXPECT_FALSE(DecodeFrameLayout(full.substr(0, n)).has_value()) << n << " bytes";
  }
}

TEST(FrameLayoutRecord, BytesOfAnExtendedFrameFollowTheRecord) {
  std::size_t consumed = 0;
  // The decoder reports 21 consumed bytes and ignores what follows, so a longer frame can carry
  // more data after the record.
  const auto read = DecodeFrameLayout(Record(1, 1, 2, 300, 400, 0) + "extra", &consumed);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(consumed, 21u);
  EXPECT_EQ(read->height, 400);
}

TEST(FrameLayoutClamp, PutsTheRectangleOnADisplay) {
  const std::vector<DisplayArea> one{{0, 0, 1280, 1024}};
  const std::vector<DisplayArea> two{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  // A display answered with an empty work area (as the toolkit does under
  // some window managers) is no place to shrink a frame onto.
  const std::vector<DisplayArea> emptyFirst{{0, 0, 0, 0}, {0, 0, 2400, 1200}};
  struct Case {
    const char* what;
    FrameLayout in;
    const std::vector<DisplayArea>* displays;
    FrameLayout out;
  };
  // For example, 5000 on a 1280-wide display comes back to 1280 - 400 = 880. A 1200..1600 frame
  // overlaps the second display by 320 pixels against 80 on the first, so it moves to x = 1280
  // there. A width of 0 or -7 grows to the least size of 100.
  const Case cases[] = {
      {"inside stays", {100, 50, 400, 300, false}, &one, {100, 50, 400, 300, false}},
      {"far right comes back", {5000, 100, 400, 300, false}, &one, {880, 100, 400, 300, false}},
      {"above and left comes back", {-3000, -3000, 400, 300, false}, &one, {0, 0, 400, 300, false}},
      {"too big shrinks to the display", {-10, -10, 9000, 9000, true}, &one, {0, 0, 1280, 1024, true}},
      {"empty grows to the least size", {10, 10, 0, -7, false}, &one, {10, 10, 100, 100, false}},
      {"second display keeps it", {1500, 100, 400, 300, false}, &two, {1500, 100, 400, 300, false}},
      {"mostly on the second goes there", {1200, 0, 400, 300, false}, &two, {1280, 0, 400, 300, false}},
      {"a saved place stays beside an empty display", {700, 750, 388, 419, false}, &emptyFirst,
       {700, 750, 388, 419, false}},
      {"extreme values do not overflow",
       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, false},
       &one,
       {0, 0, 1280, 1024, false}},
  };
  for (const Case& c : cases) {
    const FrameLayout got = ClampFrameLayout(c.in, *c.displays);
    EXPECT_EQ(got.x, c.out.x) << c.what;
    EXPECT_EQ(got.y, c.out.y) << c.what;
    EXPECT_EQ(got.width, c.out.width) << c.what;
    EXPECT_EQ(got.height, c.out.height) << c.what;
    EXPECT_EQ(got.maximized, c.out.maximized) << c.what;
  }
}

// Displays of zero or negative size count as none, and with none the rectangle is returned
// unchanged.
TEST(FrameLayoutClamp, WithoutDisplaysOfAnySizeNothingChanges) {
  const FrameLayout in{-50, 9000, 10, 10, false};
  for (const std::vector<DisplayArea>& displays :
       {std::vector<DisplayArea>{}, std::vector<DisplayArea>{{0, 0, 0, 0}, {5, 5, -1, 300}}}) {
    const FrameLayout out = ClampFrameLayout(in, displays);
    EXPECT_EQ(out.x, -50);
    EXPECT_EQ(out.y, 9000);
    EXPECT_EQ(out.width, 10);
  }
}

}  // namespace
}  // namespace tesk
