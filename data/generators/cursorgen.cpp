// cursorgen: draws the game's mouse cursors, an arrow, a pointing hand and
// the eight frames of a turning hourglass, as 32 x 32 pictures with soft
// edges: a dark outline around a warm sand body, lighter on the lit side.
//
//   cursorgen <output folder>      -> arrow.png, hand.png, uiedit_move.png, uiedit_scale.png,
//                                     busy0001.png ... busy0008.png
//
// The shapes are polygons and capsules sampled 4 x 4 times per pixel; the
// pictures are written through the game's own PNG codec (the painter's
// Output), and depend on nothing but this file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

namespace {

constexpr int kSize = 32;
constexpr int kSamples = 4;

struct Point {
    float x, y;
};

// Inside test of a shape at a point (canvas pixels).
using Shape = std::function<bool(float x, float y)>;

bool InPolygon(const std::vector<Point>& p, float x, float y) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    }
    return inside;
}

float DistanceToSegment(Point a, Point b, float x, float y) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = dx * dx + dy * dy;
    float t = len > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// Coverage of the shape grown by `grow` pixels (approximated by testing the
// shape at points around each sample).
float Coverage(const Shape& shape, int px, int py, float grow) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const float x = px + (sx + 0.5f) / kSamples, y = py + (sy + 0.5f) / kSamples;
            bool in = shape(x, y);
            for (int k = 0; !in && grow > 0 && k < 8; ++k) {
                const float a = k * 0.7853981634f;
                in = shape(x + grow * std::cos(a), y + grow * std::sin(a));
            }
            hits += in;
        }
    return static_cast<float>(hits) / (kSamples * kSamples);
}

std::vector<std::uint8_t> Paint(const Shape& shape) {
    std::vector<std::uint8_t> rgba(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float outline = Coverage(shape, x, y, 1.5f);
            const float body = Coverage(shape, x, y, 0.0f);
            // Lit from the top left: the body is lighter there.
            const float light = std::clamp(1.0f - (x + y) / (2.0f * kSize), 0.0f, 1.0f);
            const float r = 40 + body * (180 + 35 * light - 40);
            const float g = 26 + body * (140 + 45 * light - 26);
            const float b = 18 + body * (90 + 40 * light - 18);
            std::uint8_t* p = &rgba[(y * kSize + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(std::min(r, 255.0f)));
            p[1] = static_cast<std::uint8_t>(std::lround(std::min(g, 255.0f)));
            p[2] = static_cast<std::uint8_t>(std::lround(std::min(b, 255.0f)));
            p[3] = static_cast<std::uint8_t>(std::lround(outline * 255.0f));
        }
    return rgba;
}

void Write(painter::Output& out, const std::string& name, const std::vector<std::uint8_t>& rgba) {
    painter::Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint8_t* p = &rgba[(y * kSize + x) * 4];
            canvas.At(x, y) = painter::Colour::Bytes(p[0], p[1], p[2], p[3]);
        }
    out.Png(name, canvas);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    painter::Output out(argv[1]);

    // The arrow: its tip at the top-left pixel (the hot spot (0, 0)).
    const std::vector<Point> arrow = {{1.5f, 1.5f}, {1.5f, 22}, {6.5f, 17.5f}, {10, 25.5f}, {13.5f, 24},
                                      {10.2f, 16.5f}, {17, 16.5f}};
    const Shape arrowShape = [&](float x, float y) { return InPolygon(arrow, x, y); };

    // The hand: a palm, three folded fingers and the index finger pointing
    // up (its tip is the hot spot, about (0.34, 0.06)).
    const Shape handShape = [](float x, float y) {
        if (DistanceToSegment({11, 3.5f}, {11, 16}, x, y) < 2.6f) return true;        // index finger
        for (float fx : {15.5f, 19.5f, 23.5f})
            if (DistanceToSegment({fx, 13}, {fx, 17}, x, y) < 2.3f) return true;       // folded fingers
        if (DistanceToSegment({6, 17}, {9, 21}, x, y) < 2.4f) return true;            // thumb
        return x >= 8.5f && x <= 25.8f && y >= 14 && y <= 26 &&
               DistanceToSegment({12, 25}, {22.5f, 25}, x, y) < 5.5f + (25 - y);     // palm
    };

    try {
        Write(out, "arrow", Paint(arrowShape));
        Write(out, "hand", Paint(handShape));

        // The edit mode's cursors: a cross of four arrows (moving a widget)
        // and a double arrow along the diagonal (resizing it), both with
        // their hot spot in the middle.
        const Shape moveShape = [](float x, float y) {
            if (DistanceToSegment({16, 5}, {16, 27}, x, y) < 1.6f) return true;
            if (DistanceToSegment({5, 16}, {27, 16}, x, y) < 1.6f) return true;
            for (const std::vector<Point>& head :
                 {std::vector<Point>{{16, 1.5f}, {21, 7.5f}, {11, 7.5f}}, std::vector<Point>{{16, 30.5f}, {11, 24.5f}, {21, 24.5f}},
                  std::vector<Point>{{1.5f, 16}, {7.5f, 11}, {7.5f, 21}}, std::vector<Point>{{30.5f, 16}, {24.5f, 21}, {24.5f, 11}}})
                if (InPolygon(head, x, y)) return true;
            return false;
        };
        const Shape scaleShape = [](float x, float y) {
            if (DistanceToSegment({8, 8}, {24, 24}, x, y) < 1.8f) return true;
            return InPolygon({{3, 3}, {13, 4.5f}, {4.5f, 13}}, x, y) || InPolygon({{29, 29}, {19, 27.5f}, {27.5f, 19}}, x, y);
        };
        Write(out, "uiedit_move", Paint(moveShape));
        Write(out, "uiedit_scale", Paint(scaleShape));

        // The hourglass turns half a turn over its eight frames.
        const std::vector<Point> hourglass = {{-8, -12}, {8, -12}, {1.5f, 0}, {8, 12}, {-8, 12}, {-1.5f, 0}};
        for (int frame = 0; frame < 8; ++frame) {
            const float angle = frame * 3.14159265f / 8.0f;
            const float c = std::cos(angle), s = std::sin(angle);
            std::vector<Point> turned;
            for (const Point& p : hourglass) turned.push_back({16 + p.x * c - p.y * s, 16 + p.x * s + p.y * c});
            const Shape shape = [&](float x, float y) { return InPolygon(turned, x, y); };
            Write(out, "busy000" + std::to_string(frame + 1), Paint(shape));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cursorgen: %s\n", e.what());
        return 1;
    }
    std::printf("cursorgen: arrow, hand and busy written to %s\n", out.Root().c_str());
    return 0;
}
