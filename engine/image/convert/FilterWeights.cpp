/*
 * Builds the per-axis resampling tables that the filters use. BuildLinearTaps maps each
 * destination pixel center back into source space and takes the two source pixels whose centers
 * lie on either side of it. BuildTriangleWeights works the other way: it spreads each source
 * pixel's tent, two source pixels wide, over the destination pixels it covers. Both replace the
 * vector's previous contents, and indices that fall past an edge wrap or clamp according to
 * `wrap`.
 */
#include "engine/image/convert/FilterWeights.h"

#include <algorithm>
#include <cmath>

namespace tesk {

void BuildLinearTaps(std::vector<LinearTap>& taps, std::uint32_t source, std::uint32_t destination, bool wrap) {
    taps.assign(destination, LinearTap{});
    const float scale = static_cast<float>(source) / static_cast<float>(destination);
    // With wrap, a negative index becomes source - 1 and one at or past source becomes 0; without
    // wrap, each becomes the nearer edge pixel.
    const auto place = [&](std::int64_t t) -> std::uint32_t {
        if (t < 0) return wrap ? source - 1 : 0;
        if (t >= static_cast<std::int64_t>(source)) return wrap ? 0 : source - 1;
        return static_cast<std::uint32_t>(t);
    };
    for (std::uint32_t i = 0; i < destination; ++i) {
        // Adding 0.5 makes c the right-hand pixel of the two neighbours and w0 the left pixel's
        // weight: 4 to 2 gives scale 2, then x = 1.5 for i = 0, so c = 1, w0 = 0.5 and the taps
        // are 0 and 1.
        const float x = (static_cast<float>(i) + 0.5f) * scale + 0.5f;
        // x is at least 0.5, so truncation is the floor.
        const auto c = static_cast<std::int64_t>(x);
        const float w0 = static_cast<float>(c + 1) - x;
        taps[i] = LinearTap{place(c - 1), w0, place(c), 1.0f - w0};
    }
}

void BuildTriangleWeights(std::vector<std::vector<TriangleWeight>>& weights, std::uint32_t source,
                          std::uint32_t destination, bool wrap) {
    weights.assign(source, {});
    const double e = static_cast<double>(destination) / static_cast<double>(source);
    const double f = 0.5 / e;
    const double d = destination;
    for (std::uint32_t i = 0; i < source; ++i) {
        std::vector<TriangleWeight>& list = weights[i];
        bool open = false;
        TriangleWeight pending;
        const auto finish = [&] {
            if (open && pending.weight > 0.00001f) list.push_back(pending);
            open = false;
        };
        for (int k = 0; k < 2; ++k) {
            // k = 0 is the rising half of the tent (from source center i - 1 to i) and k = 1 the
            // falling half; [start, end) is that half in destination coordinates, and L is the
            // position across it.
            const double o = static_cast<double>(i) + k - 0.5;
            double start = e * o, end = e * o + e;
            if (!wrap) {
                start = std::max(start, 0.0);
                end = std::min(end, d);
            }
            if (end <= start) continue;
            for (auto n = static_cast<std::int64_t>(std::floor(start)); static_cast<double>(n) < end; ++n) {
                const double lo = std::max(start, static_cast<double>(n));
                const double hi = std::min(end, static_cast<double>(n + 1));
                if (hi <= lo) continue;
                double L = (lo + hi) * f - o;
                if (!wrap) {
                    // At a clamped edge the half that lies outside gets full weight. For example,
                    // 2 to 1 clamped gives pixel 0 the weights 0.25 + 0.25 and pixel 1 the same,
                    // and these add up to 1.
                    if (o < 0) L = 1.0;
                    if (static_cast<double>(source) <= o + 1) L = 0.0;
                }
                const float add = static_cast<float>((k == 0 ? L : 1.0 - L) * (hi - lo));
                std::int64_t cell = n;
                if (cell < 0) cell += destination;
                if (cell >= static_cast<std::int64_t>(destination)) cell -= destination;
                const auto index = static_cast<std::uint32_t>(cell);
                // Pieces from consecutive steps that land on the same destination pixel merge into
                // one entry before finish applies its threshold.
                if (open && pending.index == index) {
                    pending.weight += add;
                } else {
                    finish();
                    pending = TriangleWeight{index, add};
                    open = true;
                }
            }
        }
        finish();
    }
}

}  // namespace tesk
