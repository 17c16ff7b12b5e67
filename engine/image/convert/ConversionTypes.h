#pragma once
// The small value types the texture conversion functions share: a rectangle
// and a point in pixels (or elements), and a pixel of four floats, the form
// every converted pixel passes through.
//
//   ConversionRect r{0, 0, 64, 32};   // right and bottom are exclusive
//   ConversionPoint at{16, 8};
#include <cstdint>

namespace tesk {

struct ConversionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct ConversionPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct FloatPixel {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

}  // namespace tesk
