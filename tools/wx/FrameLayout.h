#pragma once
// The saved placement of a developer frame: its normal (not maximized)
// rectangle (the frame's top-left corner on the screen and the size of its
// inside, without the window manager's decorations) and whether it was
// maximized. One small binary record per frame,
// in "wxWidgets/<window name>.dat" of the user data folder:
//
//   uint32 version (1), int32 x, y, width, height, uint8 maximized
//
// little-endian, 21 bytes; a frame that stores more appends it after that.
//
//   std::string bytes = EncodeFrameLayout(layout);
//   if (auto read = DecodeFrameLayout(bytes)) Apply(ClampFrameLayout(*read, displays));
//
// Versions 0 and 1 are read; a later version, or a record cut short, gives
// nothing, so a strange file never moves a frame. Clamping puts a rectangle
// read from a file back onto one of the displays as they are now.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

struct FrameLayout {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool maximized = false;
};

struct DisplayArea {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DisplayArea&) const = default;
};

constexpr std::uint32_t kFrameLayoutVersion = 1;
constexpr std::size_t kFrameLayoutSize = 21;
// The smallest frame a layout may give: enough to find and grab it.
constexpr std::int32_t kFrameLayoutMinSize = 100;

std::string EncodeFrameLayout(const FrameLayout& layout);

// The record at the start of `bytes`; nothing for a later version or fewer
// than 21 bytes. `consumed` (when given) receives the bytes read.
std::optional<FrameLayout> DecodeFrameLayout(std::string_view bytes, std::size_t* consumed = nullptr);

// The rectangle moved and shrunk so that it lies wholly on the display it
// overlaps most (the first display when it overlaps none), no smaller than
// kFrameLayoutMinSize where the display allows. Displays of no size are
// passed over; without any other it is returned unchanged.
FrameLayout ClampFrameLayout(const FrameLayout& layout, const std::vector<DisplayArea>& displays);

}  // namespace tesk
