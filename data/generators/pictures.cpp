// The pictures of the rendering engine's own sample set: the ball shadow,
// the ball highlight, and the Ember Vale backgrounds in every picture format
// the game reads (".jpg"; ".png" with a separate "_alpha" picture; a
// run-length ".tga"; ".dds" with DXT1 and with DXT5 blocks).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

const Colour kSkyTop = Colour::Bytes(52, 46, 92);
const Colour kSkyLow = Colour::Bytes(236, 150, 88);
const Colour kSand = Colour::Bytes(214, 170, 108);
const Colour kSandDark = Colour::Bytes(164, 112, 66);
const Colour kStone = Colour::Bytes(176, 104, 70);
const Colour kGroove = Colour::Bytes(98, 62, 40);
const Colour kRim = Colour::Bytes(240, 206, 150);

// Dunes: a sky, two rows of rolling sand hills and a carved track groove.
Canvas Dunes(int w, int h, unsigned seed) {
    Canvas c(w, h);
    c.VerticalGradient(kSkyTop, kSkyLow, 0, h / 2);
    c.VerticalGradient(kSand, kSandDark, h / 2, h);
    const ValueNoise hills(seed);
    for (int layer = 0; layer < 2; ++layer) {
        const Colour tone = Mix(kSand, kSandDark, 0.3f + 0.35f * layer);
        for (int x = 0; x < w; ++x) {
            const float top = h * (0.42f + 0.1f * layer) - h * 0.12f * hills.Fractal(x / 48.0f + layer * 9, 0.5f, 3);
            c.Rect(static_cast<float>(x), top, x + 1.0f, static_cast<float>(h), tone);
        }
    }
    c.AddNoise(ValueNoise(seed + 1), 6.0f, 0.08f);
    std::vector<Point> groove;
    for (int i = 0; i <= 24; ++i) {
        const float t = i / 24.0f;
        groove.push_back(Point{w * (0.05f + 0.9f * t), h * (0.72f + 0.12f * std::sin(t * 6.2831853f))});
    }
    c.PolylineWithRim(groove, h * 0.05f, kGroove, h * 0.012f, kRim);
    return c;
}

// Cliffs with pillars, cut out against a transparent sky.
Canvas Cliffs(int w, int h, unsigned seed) {
    Canvas c(w, h);
    const ValueNoise edge(seed);
    for (int x = 0; x < w; ++x) {
        const float top = h * (0.25f + 0.35f * edge.Fractal(x / 40.0f, 2.5f, 4));
        c.Rect(static_cast<float>(x), top, x + 1.0f, static_cast<float>(h), kStone);
    }
    for (int i = 0; i < 4; ++i) {
        const float x = w * (0.15f + 0.22f * i);
        c.Rect(x - 7, h * 0.18f, x + 7, static_cast<float>(h), Colour::Bytes(196, 132, 90));
        c.RectOutline(x - 7, h * 0.18f, x + 7, static_cast<float>(h), 1.5f, Colour::Bytes(90, 52, 34));
    }
    c.AddNoise(ValueNoise(seed + 3), 5.0f, 0.1f);
    return c;
}

// A slow river at dusk between sandbanks, in flat bands of colour (so that
// its run-length coding pays).
Canvas River(int w, int h, unsigned seed) {
    Canvas c(w, h);
    for (int band = 0; band < 8; ++band)
        c.Rect(0, h * band / 8.0f, static_cast<float>(w), h * (band + 1) / 8.0f, Mix(kSand, kSandDark, band / 7.0f));
    std::vector<Point> bed;
    for (int i = 0; i <= 20; ++i) {
        const float t = i / 20.0f;
        bed.push_back(Point{w * t, h * (0.5f + 0.18f * std::sin(t * 9.0f))});
    }
    c.PolylineWithRim(bed, h * 0.22f, Colour::Bytes(46, 92, 128), h * 0.03f, Colour::Bytes(120, 150, 120));
    Rng rng(seed);
    for (int i = 0; i < 12; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = h * 0.5f + rng.Uniform(-8, 8);
        c.Polyline({{x, y}, {x + rng.Uniform(8, 20), y}}, 1.5f, Colour::Bytes(200, 170, 120, 160));
    }
    return c;
}

// Sandstone with a few stones and palms (DXT1: no alpha).
Canvas Sandstone(int w, int h, unsigned seed) {
    Canvas c(w, h);
    c.VerticalGradient(Colour::Bytes(222, 168, 112), Colour::Bytes(180, 120, 74));
    c.AddNoise(ValueNoise(seed), 10.0f, 0.12f, 4);
    Rng rng(seed + 5);
    for (int i = 0; i < 6; ++i) {
        const Point p{rng.Uniform(20, w - 20.0f), rng.Uniform(20, h - 20.0f)};
        c.ShadedDisc(p, rng.Uniform(6, 14), Colour::Bytes(150, 110, 90), 0.2f);
    }
    for (int i = 0; i < 3; ++i) {
        const float x = w * (0.2f + 0.3f * i), base = h * 0.9f;
        c.Polyline({{x, base}, {x + 4, base - h * 0.3f}}, 5, Colour::Bytes(110, 74, 40));
        for (int leaf = 0; leaf < 5; ++leaf) {
            const float a = -2.6f + leaf * 0.55f;
            c.Polyline({{x + 4, base - h * 0.3f}, {x + 4 + 22 * std::cos(a), base - h * 0.3f + 16 * std::sin(a) + 6}}, 3,
                       Colour::Bytes(62, 120, 58));
        }
    }
    return c;
}

// A warm glow fading to transparent (DXT5: smooth alpha).
Canvas DuskGlow(int w, int h) {
    Canvas c(w, h);
    c.RadialGradient(Point{w / 2.0f, h / 2.0f}, w / 2.0f, Colour::Bytes(255, 210, 140, 255),
                     Colour::Bytes(255, 120, 60, 0));
    return c;
}

// --- powerups ----------------------------------------------------------------

// The body of a falling powerup at an upgrade level (1..4): a sandstone
// scarab shell, its rim brighter and its studs more numerous with the level.
Canvas PowerupBody(int level) {
    Canvas c(48, 48);
    const Point centre{24, 24};
    const Colour shell = Mix(Colour::Bytes(150, 96, 56), Colour::Bytes(232, 186, 84), (level - 1) / 3.0f);
    c.ShadedDisc(centre, 21, shell, 0.4f);
    c.Ring(centre, 21, 2.5f, Colour::Bytes(90, 54, 30));
    c.Ring(centre, 17, 1.5f, Mix(Colour::Bytes(250, 226, 170), Colour::Bytes(255, 250, 220), (level - 1) / 3.0f));
    for (int i = 0; i < level; ++i) {
        const float a = -1.5707963f + (i - (level - 1) * 0.5f) * 0.45f;
        c.Disc(Point{24 + 19 * std::cos(a), 24 + 19 * std::sin(a)}, 2.2f, Colour::Bytes(255, 244, 200));
    }
    return c;
}

// The icon of a powerup kind: a light symbol on a clear ground, drawn
// beneath nothing and tinted by the colour kinds, so mostly white.
Canvas PowerupIcon(const std::string& kind) {
    Canvas c(28, 28);
    const Colour ink = Colour::Bytes(255, 252, 240);
    const Colour dark = Colour::Bytes(60, 40, 30, 220);
    auto arrow = [&](float y, bool left) {
        const float tip = left ? 5 : 23, tail = left ? 23 : 5, back = left ? 11 : 17;
        c.Polyline({{tail, y}, {tip, y}}, 3.5f, ink);
        c.Polyline({{back, y - 6}, {tip, y}, {back, y + 6}}, 3.5f, ink);
    };
    if (kind == "reverse") {
        arrow(9, true);
        arrow(19, false);
    } else if (kind == "slow") {
        c.Ring(Point{14, 14}, 9, 3, ink);
        c.Polyline({{14, 14}, {14, 8}}, 2.5f, ink);
        c.Polyline({{14, 14}, {18, 16}}, 2.5f, ink);
    } else if (kind == "stop") {
        c.Rect(7, 7, 21, 21, ink);
        c.RectOutline(7, 7, 21, 21, 1.5f, dark);
    } else if (kind == "wild") {
        const Colour bands[] = {Colour::Bytes(230, 60, 50), Colour::Bytes(240, 200, 40), Colour::Bytes(60, 190, 70),
                                Colour::Bytes(60, 110, 230), Colour::Bytes(160, 70, 200)};
        for (int i = 0; i < 5; ++i) c.Ring(Point{14, 17}, 11.0f - i * 2.0f, 2.0f, bands[i]);
    } else if (kind == "colorbomb") {
        c.Disc(Point{13, 16}, 8, ink);
        c.Polyline({{18, 10}, {22, 5}}, 2.5f, ink);
        c.Disc(Point{23, 4}, 2, Colour::Bytes(255, 200, 80));
    } else if (kind == "colorsort") {
        for (int i = 0; i < 3; ++i) c.Rect(5, 5 + i * 7.0f, 23 - i * 5.0f, 9 + i * 7.0f, ink);
    } else if (kind == "fireball") {
        c.RadialGradient(Point{14, 16}, 10, Colour::Bytes(255, 250, 200), Colour::Bytes(240, 90, 20, 200));
        c.Polyline({{8, 10}, {11, 3}}, 3, Colour::Bytes(250, 150, 40));
        c.Polyline({{16, 8}, {19, 2}}, 3, Colour::Bytes(250, 150, 40));
    } else if (kind == "colorcloud") {
        for (const Point& p : {Point{9, 16}, Point{15, 11}, Point{20, 16}, Point{14, 18}}) c.Disc(p, 6, ink);
    } else if (kind == "speedshot") {
        c.Polyline({{5, 22}, {22, 5}}, 3.5f, ink);
        c.Polyline({{13, 5}, {22, 5}, {22, 14}}, 3.5f, ink);
    } else if (kind == "lightningbolt") {
        c.Polyline({{17, 3}, {9, 15}, {18, 13}, {10, 25}}, 3.5f, ink);
    } else if (kind == "matchhighlighter") {
        c.Ring(Point{14, 14}, 9, 2.5f, ink);
        c.Disc(Point{14, 14}, 4, ink);
    } else if (kind == "net") {
        for (int i = 0; i < 4; ++i) {
            c.Polyline({{5 + i * 6.0f, 5}, {5 + i * 6.0f, 23}}, 1.8f, ink);
            c.Polyline({{5, 5 + i * 6.0f}, {23, 5 + i * 6.0f}}, 1.8f, ink);
        }
    } else if (kind == "scorpion") {
        c.Disc(Point{12, 18}, 5, ink);
        c.Polyline({{15, 16}, {21, 12}, {21, 6}, {17, 4}}, 2.5f, ink);
        c.Polyline({{7, 16}, {3, 12}}, 2, ink);
        c.Polyline({{8, 21}, {4, 24}}, 2, ink);
    } else if (kind == "colorreplacer") {
        c.Disc(Point{10, 14}, 6, ink);
        c.Disc(Point{19, 14}, 6, ink.WithAlpha(0.55f));
        c.Polyline({{9, 23}, {19, 23}}, 2, ink);
    } else if (kind == "sandstorm") {
        for (int i = 0; i < 3; ++i) {
            const float y = 8 + i * 6.0f;
            c.Polyline({{4, y}, {10, y - 3}, {16, y}, {22, y - 3}, {25, y}}, 2.2f, Colour::Bytes(250, 220, 160));
        }
    } else if (kind == "trainblocker") {
        c.Disc(Point{14, 14}, 6, ink);
        for (int i = 0; i < 8; ++i) {
            const float a = i * 0.7853982f;
            c.Polyline({{14 + 6 * std::cos(a), 14 + 6 * std::sin(a)}, {14 + 11 * std::cos(a), 14 + 11 * std::sin(a)}},
                       2, ink);
        }
    }
    return c;
}

// The dark plate a powerup's icon stands on in the upgrade shop: the light
// icons would be lost on the pale parchment.
Canvas PowerupIconPlate() {
    Canvas c(64, 64);
    const Point centre{32, 32};
    c.RadialGradient(centre, 30, Colour::Bytes(78, 50, 34, 240), Colour::Bytes(40, 24, 16, 240));
    c.Ring(centre, 30, 2.5f, Colour::Bytes(150, 100, 56));
    return c;
}

// A chain lamp of the heads-up display: a white glass bead, tinted by the
// screen (dim while unlit).
Canvas ChainLamp() {
    Canvas c(32, 32);
    c.ShadedDisc(Point{16, 16}, 13, Colour::Bytes(235, 235, 235), 0.7f);
    c.Ring(Point{16, 16}, 13, 2, Colour::Bytes(90, 70, 60));
    return c;
}

// The falling powerups' bodies, the sixteen kinds' icons with the shop's plate
// under them, and the HUD's chain lamp.
void PaintPowerupPictures(Output& out) {
    out.Png("gfx/powerups/chain_lamp", ChainLamp());
    out.Png("gfx/powerups/icon_plate", PowerupIconPlate());
    for (int level = 1; level <= 4; ++level) out.Png("gfx/powerups/fall/base_0" + std::to_string(level), PowerupBody(level));
    for (const char* kind : {"reverse", "slow", "stop", "wild", "colorbomb", "colorsort", "fireball", "colorcloud",
                             "speedshot", "lightningbolt", "matchhighlighter", "net", "scorpion", "colorreplacer",
                             "sandstorm", "trainblocker"}) {
        out.Png(std::string("gfx/powerups/icons/") + kind, PowerupIcon(kind));
    }
}

// The heads-up display's ring of a running powerup, in three pictures drawn
// over one another: a dark backing disc, the golden ring (a full annulus
// whose sector the game cuts to the time left; the annulus reaches the
// picture's edge, as the sector's texture spans the ring's whole square)
// and a glassy rim over the icon. Backing and rim are 64 x 74 with the
// ring's centre 5 pixels below theirs, where the game draws the ring.
void PaintPowerupRingPictures(Output& out) {
    const Point centre{32, 42};
    Canvas back(64, 74);
    back.RadialGradient(centre, 29, Colour::Bytes(70, 44, 30, 215), Colour::Bytes(34, 20, 14, 200));
    back.Ring(centre, 29, 2, Colour::Bytes(20, 12, 8, 230));
    out.Png("gfx/Hud/powerup_ring_back", back);

    Canvas ring(64, 64);
    ring.Ring(Point{32, 32}, 28, 8, Colour::Bytes(255, 204, 84));
    ring.Ring(Point{32, 32}, 31, 1.5f, Colour::Bytes(255, 246, 200));
    ring.Ring(Point{32, 32}, 24.5f, 1.5f, Colour::Bytes(170, 110, 40));
    out.Png("gfx/Hud/powerup_ring", ring);

    Canvas glass(64, 74);
    glass.Ring(centre, 29, 2.5f, Colour::Bytes(150, 100, 56));
    glass.Disc(Point{24, 33}, 7, Colour::Bytes(255, 255, 255, 60));
    glass.Disc(Point{22, 31}, 3, Colour::Bytes(255, 255, 255, 110));
    out.Png("gfx/Hud/powerup_ring_glass", glass);
}

}  // namespace

int main(int argc, char** argv) {
    return GeneratorMain(argc, argv, [](Output& out) {
        // The soft shadow under every ball.
        Canvas shadow(32, 32);
        shadow.RadialGradient(Point{16, 16}, 15, Colour::Bytes(0, 0, 0, 150), Colour::Bytes(0, 0, 0, 0));
        out.Png("gfx/ball_shadow/ball_shadow", shadow);

        // The glow drawn around highlighted balls.
        Canvas highlight(64, 64);
        highlight.RadialGradient(Point{32, 32}, 31, Colour::Bytes(255, 255, 220, 0), Colour::Bytes(255, 240, 160, 0));
        highlight.Ring(Point{32, 32}, 26, 6, Colour::Bytes(255, 244, 190, 200));
        highlight.Ring(Point{32, 32}, 26, 2, Colour::Bytes(255, 255, 255, 255));
        out.Png("gfx/powerups/effects/ballhighlight", highlight);

        // The speed shot's aim beam, drawn from the shooter up to the aim
        // point in the held ball's tint: white, brightest along its middle.
        Canvas beam(64, 128);
        for (int y = 0; y < beam.Height(); ++y) {
            for (int x = 0; x < beam.Width(); ++x) {
                const float across = std::fabs((x + 0.5f) / beam.Width() - 0.5f) * 2.0f;
                const float alpha = std::max(0.0f, 1.0f - across * across * 1.6f) * 150.0f;
                beam.At(x, y) = Colour::Bytes(255, 255, 255, static_cast<int>(alpha));
            }
        }
        out.Png("gfx/powerups/effects/speedShotAimer", beam);

        PaintPowerupPictures(out);
        PaintPowerupRingPictures(out);

        out.Jpg("gfx/backgrounds/dunes", Dunes(512, 256, 11));
        out.PngWithAlphaPicture("gfx/backgrounds/cliffs", Cliffs(512, 256, 23));
        out.Tga("gfx/backgrounds/river", River(256, 128, 37), true);
        out.Dds("gfx/backgrounds/sandstone", Sandstone(256, 256, 41), false);
        out.Dds("gfx/backgrounds/dusk_glow", DuskGlow(128, 128), true);
    });
}
