// Fuzz target: a developer frame's saved layout file ("wxWidgets/<name>.dat").
// The bytes are read as the record and, when read, clamped onto a few
// displays. A read must take exactly the record's 21 bytes, anything shorter
// or of a later version must give nothing, and a clamped rectangle must lie
// wholly on one display and be no smaller than the least size.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "tools/wx/FrameLayout.h"

using namespace tesk;
using tesk::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t consumed = 0;
  const auto read = DecodeFrameLayout(bytes, &consumed);
  if (!read) {
    if (consumed != 0) Fail("nothing read, yet %zu bytes taken", consumed);
    if (size >= kFrameLayoutSize && data[0] <= 1 && data[1] == 0 && data[2] == 0 && data[3] == 0)
      Fail("a whole record of version %u was refused", data[0]);
    return 0;
  }
  if (size < kFrameLayoutSize || consumed != kFrameLayoutSize) Fail("read from %zu bytes, took %zu", size, consumed);
  const std::vector<DisplayArea> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {-800, -600, 800, 600}};
  const FrameLayout placed = ClampFrameLayout(*read, displays);
  bool onOne = false;
  for (const DisplayArea& d : displays) {
    if (placed.x >= d.x && placed.y >= d.y && std::int64_t{placed.x} + placed.width <= std::int64_t{d.x} + d.width &&
        std::int64_t{placed.y} + placed.height <= std::int64_t{d.y} + d.height)
      onOne = true;
  }
  if (!onOne) Fail("%d,%d %dx%d lies on no display", placed.x, placed.y, placed.width, placed.height);
  if (placed.width < kFrameLayoutMinSize || placed.height < kFrameLayoutMinSize)
    Fail("%dx%d is below the least size", placed.width, placed.height);
  return 0;
}
