#pragma once
// The resampling weights of the image filters, built once per axis: linear
// taps (two source pixels for each destination pixel) and triangle weights
// (for each source pixel, the destination pixels it feeds and by how much).
// An axis either wraps around (the pixel left of 0 is the last one) or
// clamps to its edge.
//
//   std::vector<LinearTap> taps;
//   BuildLinearTaps(taps, 4, 2, false);   // {0, .5, 1, .5}, {2, .5, 3, .5}
//   std::vector<std::vector<TriangleWeight>> weights;
//   BuildTriangleWeights(weights, 256, 128, true);
//
// Both throw std::bad_alloc when memory runs out; the filters turn that into
// an out-of-memory result.
#include <cstdint>
#include <vector>

namespace tesk {

struct LinearTap {
    std::uint32_t tap0 = 0;
    float weight0 = 0.0f;
    std::uint32_t tap1 = 0;
    float weight1 = 0.0f;
};

struct TriangleWeight {
    std::uint32_t index = 0;  // destination pixel
    float weight = 0.0f;
};

// One entry per destination pixel of an axis of `source` pixels resampled
// to `destination` (both at least 1).
void BuildLinearTaps(std::vector<LinearTap>& taps, std::uint32_t source, std::uint32_t destination, bool wrap);

// One list per source pixel. The weights that reach one destination pixel
// add up to 1 (up to the sums of 0.00001 or less that are dropped).
void BuildTriangleWeights(std::vector<std::vector<TriangleWeight>>& weights, std::uint32_t source,
                          std::uint32_t destination, bool wrap);

}  // namespace tesk
