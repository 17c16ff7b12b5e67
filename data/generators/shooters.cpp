// The shooters' skins and the aiming sprites.
//
// gfx/shooters/<name>/below0001..0009   the body under the held balls
// gfx/shooters/<name>/above0001..0009   the rim over them
// gfx/shooters/<name>/glow0001..0009    a white glow the game tints with the held ball
// gfx/shooters/<name>/shadow            the skin's shadow
//   Frames run from fully tilted left (0001) through upright (0005) to
//   fully tilted right (0009); 96 x 64 pixels, the primary ball's place
//   at (48, 26), the two small secondary places at (14, 42) and (82, 42).
// gfx/Hud/targetingIndicator, targetingIndicatorNextBall,
//   targetingIndicator_Reflector   the reticle, the next-ball marker beside
//   it and the bounce marker (white: the game tints them)
#include <cmath>
#include <cstdio>
#include <string>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFrames = 9;
constexpr Point kPrimary{48, 26};
constexpr Point kSecondary1{14, 42};
constexpr Point kSecondary2{82, 42};

struct Look {
    const char* name;
    Colour body;
    Colour trim;
    Colour jewel;
};

std::string Frame(const std::string& stem, int frame) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", frame);
    return stem + number;
}

// Tilt -1 (left) .. 1 (right): the upper parts lean by a few pixels.
Point Lean(Point p, float tilt) { return Point{p.x + tilt * (kHeight - p.y) * 0.25f, p.y}; }

Canvas Below(const Look& look, float tilt) {
    Canvas c(kWidth, kHeight);
    // Two arms carrying the small cups, and the body under the barrel.
    c.Polyline({Lean({20, 46}, tilt), Lean({48, 40}, tilt), Lean({76, 46}, tilt)}, 8, look.trim.Scaled(0.7f));
    for (Point cup : {kSecondary1, kSecondary2}) {
        const Point p = Lean(cup, tilt);
        c.Disc(p, 11, look.trim.Scaled(0.6f));
        c.Disc(p, 9, look.body.Scaled(0.5f));
    }
    const Point base = Lean({48, 50}, tilt);
    c.Disc(base, 14, look.body.Scaled(0.8f));
    c.Rect(base.x - 20, 50, base.x + 20, 62, look.body.Scaled(0.7f));
    c.RectOutline(base.x - 20, 50, base.x + 20, 62, 2, look.trim.Scaled(0.5f));
    const Point barrel = Lean(kPrimary, tilt);
    c.ShadedDisc(barrel, 21, look.body, 0.3f);
    c.Disc(barrel, 17, look.body.Scaled(0.35f));
    return c;
}

Canvas Above(const Look& look, float tilt) {
    Canvas c(kWidth, kHeight);
    const Point barrel = Lean(kPrimary, tilt);
    c.Ring(barrel, 18.5f, 3.5f, look.trim);
    c.Ring(barrel, 18.5f, 1.2f, look.trim.Scaled(1.2f));
    for (Point cup : {kSecondary1, kSecondary2}) c.Ring(Lean(cup, tilt), 9.5f, 2, look.trim);
    // Jewels on the rim, one on each side and one on the foot.
    for (float a : {-2.4f, -0.75f}) {
        c.ShadedDisc(Point{barrel.x + 19 * std::cos(a), barrel.y + 19 * std::sin(a)}, 3.2f, look.jewel, 0.8f);
    }
    c.ShadedDisc(Lean({48, 56}, tilt), 3.5f, look.jewel, 0.8f);
    return c;
}

Canvas Glow(float tilt) {
    Canvas c(kWidth, kHeight);
    const Point barrel = Lean(kPrimary, tilt);
    c.Ring(barrel, 23, 6, Colour::Bytes(255, 255, 255, 70));
    c.Ring(barrel, 22, 2, Colour::Bytes(255, 255, 255, 150));
    return c;
}

Canvas Shadow() {
    Canvas c(kWidth, 48);
    c.RadialGradient(Point{48, 24}, 40, Colour::Bytes(0, 0, 0, 120), Colour::Bytes(0, 0, 0, 0));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    return GeneratorMain(argc, argv, [](Output& out) {
        const Look looks[] = {
            {"normal", Colour::Bytes(176, 120, 70), Colour::Bytes(236, 196, 110), Colour::Bytes(40, 160, 200)},
            {"enemy", Colour::Bytes(70, 52, 70), Colour::Bytes(180, 60, 50), Colour::Bytes(230, 40, 30)},
            {"falcon", Colour::Bytes(40, 120, 120), Colour::Bytes(245, 210, 90), Colour::Bytes(240, 90, 40)},
        };
        for (const Look& look : looks) {
            const std::string dir = std::string("gfx/shooters/") + look.name + "/";
            for (int f = 0; f < kFrames; ++f) {
                const float tilt = -1.0f + 2.0f * f / (kFrames - 1);
                out.Png(Frame(dir + "below", f + 1), Below(look, tilt));
                out.Png(Frame(dir + "above", f + 1), Above(look, tilt));
                out.Png(Frame(dir + "glow", f + 1), Glow(tilt));
            }
            out.Png(dir + "shadow", Shadow());
        }

        // The reticle: a ring with four ticks; the next ball: a small dot
        // beside it; the bounce marker: a chevron pointing along the path.
        const Colour white = Colour::Bytes(255, 255, 255);
        Canvas reticle(48, 48);
        reticle.Ring(Point{24, 24}, 14, 3, white);
        for (int i = 0; i < 4; ++i) {
            const float a = i * 1.5707963f;
            reticle.Polyline({{24 + 16 * std::cos(a), 24 + 16 * std::sin(a)}, {24 + 22 * std::cos(a), 24 + 22 * std::sin(a)}},
                             3, white);
        }
        out.Png("gfx/Hud/targetingIndicator", reticle);
        Canvas next(48, 48);
        next.Disc(Point{41, 7}, 5.5f, white);
        next.Ring(Point{41, 7}, 5.5f, 1.2f, Colour::Bytes(60, 60, 60, 200));
        out.Png("gfx/Hud/targetingIndicatorNextBall", next);
        Canvas bounce(24, 24);
        bounce.Polyline({{5, 17}, {12, 7}, {19, 17}}, 3.5f, white);
        out.Png("gfx/Hud/targetingIndicator_Reflector", bounce);
    });
}
