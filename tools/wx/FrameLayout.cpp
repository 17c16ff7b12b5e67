/*
 * Packs a frame's placement into a fixed 21-byte little-endian record, reads that record back, and
 * fits a rectangle onto the current displays. Encoding writes the version, the four coordinates
 * and a flag byte. Decoding checks the length and the version before it reads any field. Clamping
 * picks the usable display the rectangle overlaps most, then trims the size and position to it,
 * using 64-bit sums so that edges beyond the int32 range cannot overflow.
 */
#include "tools/wx/FrameLayout.h"

#include <algorithm>
#include <cstring>

namespace tesk {

namespace {

// Writes the least significant byte first whatever the host's byte order, so 0x01020304 becomes
// the bytes 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // The caller makes sure at + 4 <= size. The cast to unsigned char first keeps a byte of 0x80 or
  // more from sign-extending into the higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// Area shared by the two rectangles, or 0 when they only touch or are apart; for example l
// {0,0,100,100} and d {50,50,200,200} give 50 * 50 = 2500.
std::int64_t Overlap(const FrameLayout& l, const DisplayArea& d) {
  const std::int64_t left = std::max<std::int64_t>(l.x, d.x);
  const std::int64_t top = std::max<std::int64_t>(l.y, d.y);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{l.x} + l.width, std::int64_t{d.x} + d.width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{l.y} + l.height, std::int64_t{d.y} + d.height);
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

}  // namespace

std::string EncodeFrameLayout(const FrameLayout& layout) {
  std::string out;
  out.reserve(kFrameLayoutSize);
  PutU32(out, kFrameLayoutVersion);
  // Negative coordinates round-trip through the modular casts: -10 is stored as 0xFFFFFFF6 and
  // read back as -10.
  PutU32(out, static_cast<std::uint32_t>(layout.x));
  PutU32(out, static_cast<std::uint32_t>(layout.y));
  PutU32(out, static_cast<std::uint32_t>(layout.width));
  PutU32(out, static_cast<std::uint32_t>(layout.height));
  out.push_back(layout.maximized ? 1 : 0);
  return out;
}

std::optional<FrameLayout> DecodeFrameLayout(std::string_view bytes, std::size_t* consumed) {
  // Zeroed first, so every failed decode reports that nothing was consumed.
  if (consumed) *consumed = 0;
  if (bytes.size() < kFrameLayoutSize) return std::nullopt;
  // Only a larger version is refused, so versions 0 and 1 both decode; bytes after the 21st are
  // left to the caller.
  if (GetU32(bytes, 0) > kFrameLayoutVersion) return std::nullopt;
  FrameLayout layout;
  layout.x = static_cast<std::int32_t>(GetU32(bytes, 4));
  layout.y = static_cast<std::int32_t>(GetU32(bytes, 8));
  layout.width = static_cast<std::int32_t>(GetU32(bytes, 12));
  layout.height = static_cast<std::int32_t>(GetU32(bytes, 16));
  // Any nonzero flag byte counts as maximized.
  layout.maximized = bytes[20] != 0;
  if (consumed) *consumed = kFrameLayoutSize;
  return layout;
}

FrameLayout ClampFrameLayout(const FrameLayout& layout, const std::vector<DisplayArea>& displays) {
  // A display of no size is no place to put a frame: clamped onto it, the
  // frame would shrink to a pixel at its corner.
  const DisplayArea* best = nullptr;
  // The first display with a size is the fallback when the rectangle overlaps none.
  for (const DisplayArea& d : displays) {
    if (d.width > 0 && d.height > 0) {
      best = &d;
      break;
    }
  }
  if (!best) return layout;
  std::int64_t bestOverlap = 0;
  for (const DisplayArea& d : displays) {
    if (d.width <= 0 || d.height <= 0) continue;
    const std::int64_t o = Overlap(layout, d);
    // The strict > keeps the earlier display when two overlap equally.
    if (o > bestOverlap) {
      bestOverlap = o;
      best = &d;
    }
  }
  const DisplayArea& d = *best;
  FrameLayout out = layout;
  // The minimum is kFrameLayoutMinSize, lowered to the display's size on a smaller display. A
  // display 60 wide gives minWidth 60; on a 1920-wide display, width 50 becomes 100 and width 3000
  // becomes 1920.
  const std::int32_t minWidth = std::min(kFrameLayoutMinSize, std::max(d.width, 1));
  const std::int32_t minHeight = std::min(kFrameLayoutMinSize, std::max(d.height, 1));
  out.width = std::clamp(layout.width, minWidth, std::max(d.width, minWidth));
  out.height = std::clamp(layout.height, minHeight, std::max(d.height, minHeight));
  // The largest x that keeps the right edge on the display: d.x 0, d.width 1920 and out.width 800
  // give 1120, so x 1500 becomes 1120 and x -200 becomes 0. The max with d.x keeps the clamp's
  // upper bound at or above its lower bound.
  const std::int64_t maxX = std::int64_t{d.x} + d.width - out.width;
  const std::int64_t maxY = std::int64_t{d.y} + d.height - out.height;
  out.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(layout.x, d.x, std::max<std::int64_t>(maxX, d.x)));
  out.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(layout.y, d.y, std::max<std::int64_t>(maxY, d.y)));
  return out;
}

}  // namespace tesk
