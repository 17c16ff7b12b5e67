// The canopic jars of the end-of-stage award (gfx/CanopicJars/):
//
//   Award/jar<nn>_<frame>  the looping animations "CanopicJar01".."04"
//                          (anims/canopicjars.animset): a small jar, 28 x 42,
//                          that a band of light sweeps across; frame 1 is the
//                          plain jar the award rests on;
//   slot                   the empty place of a jar in the heads-up
//                          displays, where the jar lands.
#include <cmath>
#include <cstdio>
#include <string>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr int kFrames = 8;
constexpr int kWidth = 28, kHeight = 42;

// The lids of the four jars, as on the campaign map's jar pictures.
const Colour kLids[] = {Colour::Bytes(200, 170, 120), Colour::Bytes(120, 150, 110), Colour::Bytes(110, 130, 170),
                        Colour::Bytes(170, 110, 90)};

void PaintJar(Canvas& c, const Colour& lid) {
    FillPolygon(c, {{6, 17}, {22, 17}, {24, 26}, {20, 40}, {8, 40}, {4, 26}}, Colour::Bytes(210, 190, 150));
    FillPolygon(c, {{14, 17}, {22, 17}, {24, 26}, {20, 40}, {14, 40}}, Colour::Bytes(176, 150, 110));
    c.Rect(7, 24, 21, 27, Colour::Bytes(60, 90, 140));
    c.Rect(9, 14, 19, 18, Colour::Bytes(120, 90, 60));
    c.Disc({14, 10}, 6.5f, lid);
    c.Disc({12, 9}, 1, Colour::Bytes(30, 20, 10));
    c.Disc({16, 9}, 1, Colour::Bytes(30, 20, 10));
}

void PaintAwardFrames(Output& out) {
    for (int jar = 0; jar < 4; ++jar) {
        char stem[64];
        std::snprintf(stem, sizeof stem, "gfx/CanopicJars/Award/jar%02d_", jar + 1);
        for (int f = 0; f < kFrames; ++f) {
            Canvas c(kWidth, kHeight);
            PaintJar(c, kLids[jar]);
            if (f > 0) {
                // A slanted band of light crossing the jar from left to right.
                const float x = -6.0f + (kWidth + 12.0f) * static_cast<float>(f - 1) / (kFrames - 2);
                Canvas glint(kWidth, kHeight);
                FillPolygon(glint, {{x, 4}, {x + 5, 4}, {x + 1, 40}, {x - 4, 40}}, Colour::Bytes(255, 250, 220, 150));
                for (int y = 0; y < kHeight; ++y) {
                    for (int px = 0; px < kWidth; ++px) {
                        // Only where the jar itself is painted.
                        if (c.At(px, y).a > 0.5f && glint.At(px, y).a > 0.0f) c.Blend(px, y, glint.At(px, y));
                    }
                }
            }
            out.Png(NumberedFrame(stem, f + 1), c);
        }
    }
}

void PaintSlot(Output& out) {
    Canvas c(32, 46);
    FillPolygon(c, {{8, 19}, {24, 19}, {26, 28}, {22, 42}, {10, 42}, {6, 28}}, Colour::Bytes(40, 26, 18, 150));
    c.Disc({16, 12}, 7, Colour::Bytes(40, 26, 18, 150));
    out.Png("gfx/CanopicJars/slot", c);
}

}  // namespace

int main(int argc, char** argv) {
    return GeneratorMain(argc, argv, [](Output& out) {
        PaintAwardFrames(out);
        PaintSlot(out);
    });
}
