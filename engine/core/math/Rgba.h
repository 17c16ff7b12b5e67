#pragma once
// A colour of four bytes. In text three or four numbers, alpha 255 when
// omitted. The named colours are shared program-wide (the log uses them).

#include <cstdint>
#include <iosfwd>

namespace tesk {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  constexpr Rgba() = default;
  constexpr Rgba(std::uint8_t ar, std::uint8_t ag, std::uint8_t ab, std::uint8_t aa = 255)
      : r(ar), g(ag), b(ab), a(aa) {}

  constexpr bool operator==(const Rgba& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Rgba& o) const { return !(*this == o); }

  // Reads three or four numbers (alpha 255 when omitted) from the stream
  // with the tokenizer's colour reader; throws SyntaxErrorException on bad
  // text and leaves the colour as it was.
  void SetFromStream(std::istream& in);

  static const Rgba kWhite;
  static const Rgba kBlack;
  static const Rgba kRed;
  static const Rgba kGreen;
  static const Rgba kYellow;
  static const Rgba kLightGrey;  // (192, 192, 192): ordinary log lines
};

inline constexpr Rgba Rgba::kWhite{255, 255, 255, 255};
inline constexpr Rgba Rgba::kBlack{0, 0, 0, 255};
inline constexpr Rgba Rgba::kRed{255, 0, 0, 255};
inline constexpr Rgba Rgba::kGreen{0, 255, 0, 255};
inline constexpr Rgba Rgba::kYellow{255, 255, 0, 255};
inline constexpr Rgba Rgba::kLightGrey{192, 192, 192, 255};

}  // namespace tesk
