// The adventure's campaign map and its pictures.
//
//   maps/CampaignMaps/Main/Main/: the map folder the campaign map loads:
//     "BACK_01"      the Ember Vale painted 2048 x 512 (one unit a pixel):
//                    dusk sky, far cliffs, dunes, the river, the trails
//                    between the cities and a landmark at every city;
//     "BACK_01_fgmask" the landmarks, drawn over the map's lower effects;
//     "MapInfo.txt"  the map's name;
//     "path.trk"     a named point "City_<Name>" per city (the MapLocation
//                    of CampaignMapInfo.txt) and one track section per path
//                    section, named by its MapPathSection, running from the
//                    path's CityA towards its CityB.
//   gfx/Campaign_Map/: the level icons (incomplete, inactive, complete,
//     current), the footprint, the question mark of a closed city, the
//     scryer's looks (Scryer/), every city's five pictures (Cities/,
//     Minimap/), the thief of the results' journey (Minimap/thief), the frames of the animations "Avatar" and
//     "ArtifactLocation" (anims/campaignmap.animset), and the pieces of the
//     map's screens (Hud/, SunDiscOfAten, CanopicJars/), the sun discs'
//     slot pictures (SunDiscs/);
//   anims/CampaignMap/: the frames of the thieves' and placed sun discs'
//     animations (the AnimationPath of their blocks);
//   gfx/artifacts/: the sun disc of the found-item page.
//
// The cities and paths below must agree with
// maps/CampaignMaps/Main/CampaignMapInfo.txt; the campaign data tests check
// that every MapLocation and MapPathSection is found in the generated map.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kMapWidth = 2048, kMapHeight = 512;
const std::string kMapFolder = "maps/CampaignMaps/Main/Main/";

enum class Landmark { Pyramid, Tower, Dome, Obelisk, Palms, Ziggurat, Gate, Tents, Lair };

// The cities stand in the upper two thirds of the map (y 100 to 330), their
// names with them: the map's help window, at the lower right of the screen
// whatever stretch of the map it shows, covers none of them.
struct City {
    const char* name;      // as in CampaignMapInfo.txt
    const char* file;      // lower-case picture stem
    Point at;              // map units, y down
    Landmark landmark;
    Colour tint;           // the city's own colour on its pictures
};

const City kCities[] = {
    {"Zemti", "zemti", {120, 245}, Landmark::Pyramid, Colour::Bytes(214, 160, 92)},
    {"Memphis", "memphis", {270, 297}, Landmark::Obelisk, Colour::Bytes(222, 190, 120)},
    {"Tyre", "tyre", {400, 218}, Landmark::Tower, Colour::Bytes(140, 170, 200)},
    {"Ugarit", "ugarit", {480, 126}, Landmark::Gate, Colour::Bytes(190, 140, 110)},
    {"Nineveh", "nineveh", {720, 113}, Landmark::Ziggurat, Colour::Bytes(176, 120, 86)},
    {"Babylon", "babylon", {870, 185}, Landmark::Ziggurat, Colour::Bytes(90, 120, 190)},
    {"Rey", "rey", {1020, 100}, Landmark::Dome, Colour::Bytes(110, 170, 160)},
    {"Persepolis", "persepolis", {1110, 238}, Landmark::Gate, Colour::Bytes(200, 170, 130)},
    {"Teyma", "teyma", {570, 291}, Landmark::Palms, Colour::Bytes(120, 170, 90)},
    {"Zafar", "zafar", {740, 330}, Landmark::Tents, Colour::Bytes(200, 110, 90)},
    {"Gerrah", "gerrah", {790, 251}, Landmark::Tower, Colour::Bytes(210, 200, 150)},
    {"Muscat", "muscat", {960, 323}, Landmark::Dome, Colour::Bytes(230, 230, 210)},
    {"Merv", "merv", {1320, 166}, Landmark::Dome, Colour::Bytes(70, 150, 170)},
    {"Samarkand", "samarkand", {1510, 120}, Landmark::Dome, Colour::Bytes(60, 110, 200)},
    {"Bactra", "bactra", {1570, 245}, Landmark::Tower, Colour::Bytes(180, 150, 120)},
    {"Kashgar", "kashgar", {1760, 113}, Landmark::Tents, Colour::Bytes(190, 90, 70)},
    {"Barbaricon", "barbaricon", {1790, 304}, Landmark::Palms, Colour::Bytes(100, 160, 110)},
    {"Hotan", "hotan", {1950, 192}, Landmark::Lair, Colour::Bytes(150, 60, 120)},
};

struct Path {
    const char* cityA;
    const char* cityB;
    int sections;
    float bend;  // sideways bow of the trail, in units (sign picks the side)
};

const Path kPaths[] = {
    {"Zemti", "Memphis", 1, 20},       {"Memphis", "Tyre", 2, -25},     {"Tyre", "Ugarit", 2, 20},
    {"Tyre", "Babylon", 3, -40},       {"Tyre", "Teyma", 2, 20},        {"Ugarit", "Nineveh", 2, -30},
    {"Nineveh", "Babylon", 1, 15},     {"Nineveh", "Rey", 3, -25},      {"Babylon", "Persepolis", 3, 30},
    {"Teyma", "Zafar", 4, -25},        {"Teyma", "Gerrah", 3, -30},     {"Gerrah", "Muscat", 2, 25},
    {"Zafar", "Muscat", 2, 20},        {"Rey", "Merv", 3, -35},         {"Persepolis", "Merv", 5, 40},
    {"Merv", "Samarkand", 2, -25},     {"Samarkand", "Bactra", 2, 25},  {"Bactra", "Barbaricon", 4, -30},
    {"Samarkand", "Kashgar", 5, -35},  {"Kashgar", "Hotan", 3, 30},
};

// Trails begin and end this far from a city's point, so that no two paths
// share a vertex (which would make the track join them) and the first level
// icon stands clear of the city's picture.
constexpr float kCityClearance = 30.0f;
constexpr int kPointsPerSection = 6;

const City& FindCity(const char* name) {
    for (const City& c : kCities)
        if (std::string(c.name) == name) return c;
    std::fprintf(stderr, "campaignmap: unknown city %s\n", name);
    std::exit(1);
}

// The trail of a path as a bowed curve from CityA to CityB, sampled evenly:
// sections * kPointsPerSection + 1 points.
std::vector<Point> Trail(const Path& path) {
    const Point a = FindCity(path.cityA).at, b = FindCity(path.cityB).at;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    const Point from{a.x + ux * kCityClearance, a.y + uy * kCityClearance};
    const Point to{b.x - ux * kCityClearance, b.y - uy * kCityClearance};
    const Point control{(from.x + to.x) * 0.5f - uy * path.bend * 2.0f, (from.y + to.y) * 0.5f + ux * path.bend * 2.0f};
    const int count = path.sections * kPointsPerSection;
    std::vector<Point> points;
    for (int i = 0; i <= count; ++i) {
        const float t = static_cast<float>(i) / count, s = 1.0f - t;
        points.push_back(Point{s * s * from.x + 2 * s * t * control.x + t * t * to.x,
                               s * s * from.y + 2 * s * t * control.y + t * t * to.y});
    }
    return points;
}

std::string SectionName(const Path& path, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "_%02d", index + 1);
    return std::string(path.cityA) + "_" + path.cityB + number;
}

// Numbers as the track file writes them: two decimals, no "-0.00".
std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    std::string s = text;
    return s == "-0.00" ? "0.00" : s;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// The track file stores y up: every y is negated on the way out.
std::string TrackText() {
    std::string verts = "Verts\n{\n", sections = "Sections\n{\n";
    int next = 0;
    for (const Path& path : kPaths) {
        const std::vector<Point> trail = Trail(path);
        const int first = next;
        for (const Point& p : trail) verts += "  Vert " + Num(p.x) + " " + Num(-p.y) + " 0.00\n";
        next += static_cast<int>(trail.size());
        for (int s = 0; s < path.sections; ++s) {
            sections += "  \"" + SectionName(path, s) + "\" {";
            for (int i = 0; i <= kPointsPerSection; ++i)
                sections += " " + std::to_string(first + s * kPointsPerSection + i);
            sections += " }\n";
        }
    }
    std::string text = "// Generated by data/generators/campaignmap.cpp: the adventure map's\n"
                       "// trails, one section per path section, and a point per city.\n";
    text += verts + "}\n" + sections + "}\nNamedPoints\n{\n";
    for (const City& c : kCities) text += "  \"City_" + std::string(c.name) + "\" " + Num(c.at.x) + " " + Num(-c.at.y) + "\n";
    return text + "}\n";
}

// --- landmarks ----------------------------------------------------------------------

const Colour kStone = Colour::Bytes(226, 196, 150);
const Colour kShade = Colour::Bytes(150, 108, 76);
const Colour kDark = Colour::Bytes(70, 44, 36);

// A landmark standing on `base` (its foot), `size` units high.
void DrawLandmark(Canvas& c, Landmark kind, Point base, float size, const Colour& tint) {
    const float h = size, w = size;
    switch (kind) {
        case Landmark::Pyramid:
            FillPolygon(c, {{base.x - w * 0.7f, base.y}, {base.x, base.y - h}, {base.x + w * 0.7f, base.y}}, kStone);
            FillPolygon(c, {{base.x, base.y - h}, {base.x + w * 0.7f, base.y}, {base.x + w * 0.15f, base.y}}, kShade);
            break;
        case Landmark::Obelisk:
            FillPolygon(c, {{base.x - w * 0.12f, base.y}, {base.x - w * 0.08f, base.y - h * 0.85f},
                            {base.x, base.y - h}, {base.x + w * 0.08f, base.y - h * 0.85f}, {base.x + w * 0.12f, base.y}},
                        kStone);
            c.Rect(base.x, base.y - h * 0.85f, base.x + w * 0.1f, base.y, kShade.WithAlpha(0.6f));
            c.Rect(base.x - w * 0.4f, base.y - h * 0.3f, base.x - w * 0.25f, base.y, kStone);
            break;
        case Landmark::Tower:
            c.Rect(base.x - w * 0.22f, base.y - h, base.x + w * 0.22f, base.y, kStone);
            c.Rect(base.x + w * 0.05f, base.y - h, base.x + w * 0.22f, base.y, kShade);
            for (int i = 0; i < 3; ++i)
                c.Rect(base.x - w * 0.22f + i * w * 0.17f, base.y - h - w * 0.1f, base.x - w * 0.12f + i * w * 0.17f,
                       base.y - h, kStone);
            c.Rect(base.x - w * 0.06f, base.y - h * 0.6f, base.x + w * 0.02f, base.y - h * 0.45f, kDark);
            c.Rect(base.x - w * 0.5f, base.y - h * 0.45f, base.x - w * 0.22f, base.y, kShade);
            break;
        case Landmark::Dome:
            c.Rect(base.x - w * 0.4f, base.y - h * 0.45f, base.x + w * 0.4f, base.y, kStone);
            c.Disc({base.x, base.y - h * 0.45f}, w * 0.34f, tint);
            c.Rect(base.x - w * 0.4f, base.y - h * 0.45f, base.x + w * 0.4f, base.y, kStone);
            c.Rect(base.x + w * 0.45f, base.y - h, base.x + w * 0.55f, base.y, kStone);
            c.Rect(base.x - w * 0.1f, base.y - h * 0.25f, base.x + w * 0.1f, base.y, kDark);
            break;
        case Landmark::Ziggurat:
            for (int i = 0; i < 4; ++i) {
                const float half = w * (0.7f - i * 0.15f);
                c.Rect(base.x - half, base.y - h * (i + 1) * 0.25f, base.x + half, base.y - h * i * 0.25f,
                       i % 2 ? kShade : kStone);
            }
            c.Rect(base.x - w * 0.06f, base.y - h, base.x + w * 0.06f, base.y, tint.Scaled(0.8f));
            break;
        case Landmark::Gate:
            c.Rect(base.x - w * 0.55f, base.y - h, base.x - w * 0.25f, base.y, kStone);
            c.Rect(base.x + w * 0.25f, base.y - h, base.x + w * 0.55f, base.y, kStone);
            c.Rect(base.x - w * 0.6f, base.y - h * 1.1f, base.x + w * 0.6f, base.y - h * 0.85f, tint);
            c.Rect(base.x + w * 0.4f, base.y - h, base.x + w * 0.55f, base.y, kShade);
            break;
        case Landmark::Palms:
            for (int i = -1; i <= 1; ++i) {
                const Point foot{base.x + i * w * 0.35f, base.y};
                const Point top{foot.x + w * 0.08f, foot.y - h * (0.8f + 0.15f * (i == 0))};
                c.Polyline({foot, top}, w * 0.07f, Colour::Bytes(110, 76, 50));
                for (int leaf = 0; leaf < 5; ++leaf) {
                    const float angle = kPi * (1.05f + leaf * 0.225f);
                    c.Polyline({top, {top.x + std::cos(angle) * w * 0.3f, top.y + std::sin(angle) * w * 0.18f + w * 0.06f}},
                               w * 0.06f, Colour::Bytes(70, 120, 60));
                }
            }
            c.Disc({base.x, base.y}, w * 0.3f, Colour::Bytes(90, 150, 170, 200));
            break;
        case Landmark::Tents:
            for (int i = -1; i <= 1; ++i) {
                const float x = base.x + i * w * 0.38f, th = h * (0.55f + 0.2f * (i == 0));
                FillPolygon(c, {{x - w * 0.25f, base.y}, {x, base.y - th}, {x + w * 0.25f, base.y}},
                            i == 0 ? tint : Mix(tint, kStone, 0.5f));
                c.Rect(x - w * 0.04f, base.y - th * 0.4f, x + w * 0.04f, base.y, kDark);
            }
            break;
        case Landmark::Lair:
            FillPolygon(c, {{base.x - w * 0.8f, base.y}, {base.x - w * 0.3f, base.y - h}, {base.x + w * 0.4f, base.y - h * 0.8f},
                            {base.x + w * 0.8f, base.y}},
                        Colour::Bytes(96, 70, 70));
            c.Disc({base.x, base.y - h * 0.25f}, w * 0.22f, kDark);
            c.Disc({base.x, base.y - h * 0.3f}, w * 0.08f, tint);
            break;
    }
}

// --- the map picture -----------------------------------------------------------------

Canvas PaintBackground() {
    Canvas c(kMapWidth, kMapHeight);
    // Sky at dusk over the far cliffs, then the sand down to the bottom.
    c.VerticalGradient(Colour::Bytes(64, 44, 78), Colour::Bytes(236, 150, 92), 0, 70);
    c.VerticalGradient(Colour::Bytes(222, 176, 116), Colour::Bytes(186, 128, 78), 70, kMapHeight);
    Rng rng(4311);
    std::vector<Point> ridge{{0, kMapHeight}};
    for (int x = 0; x <= kMapWidth; x += 32) ridge.push_back({static_cast<float>(x), 58.0f + rng.Uniform(-14, 10)});
    ridge.push_back({static_cast<float>(kMapWidth), static_cast<float>(kMapHeight)});
    FillPolygon(c, ridge, Colour::Bytes(150, 96, 74));
    c.VerticalGradient(Colour::Bytes(214, 168, 110), Colour::Bytes(186, 128, 78), 96, kMapHeight);
    // Dune shadows: long soft bands.
    for (int i = 0; i < 14; ++i) {
        const float cx = rng.Uniform(0, kMapWidth), cy = rng.Uniform(120, kMapHeight);
        c.RadialGradient({cx, cy}, rng.Uniform(90, 180), Colour::Bytes(150, 98, 60, 70), Colour::Bytes(150, 98, 60, 0));
    }
    c.AddNoise(ValueNoise(4312), 40.0f, 0.08f);
    // The slow river from the upper left down across the valley.
    std::vector<Point> river;
    for (int x = -20; x <= kMapWidth + 20; x += 16)
        river.push_back({static_cast<float>(x), 230.0f + 70.0f * std::sin(x * 0.004f) + 25.0f * std::sin(x * 0.013f)});
    c.Polyline(river, 26, Colour::Bytes(170, 140, 100));
    c.Polyline(river, 18, Colour::Bytes(70, 116, 138));
    c.Polyline(river, 6, Colour::Bytes(120, 170, 180, 140));
    // Stones and scrub.
    for (int i = 0; i < 120; ++i) {
        const Point p{rng.Uniform(0, kMapWidth), rng.Uniform(100, kMapHeight - 4)};
        c.Disc(p, rng.Uniform(1.5f, 4.0f), Colour::Bytes(120, 86, 60, 160));
    }
    // The trails: a worn, lighter band under where the footprints go.
    // The road to the hidden city is not worn yet: only the lair shows, half
    // lost in blowing sand.
    for (const Path& path : kPaths) {
        if (std::string(path.cityB) == "Hotan") continue;
        const Point a = FindCity(path.cityA).at, b = FindCity(path.cityB).at;
        std::vector<Point> trail = Trail(path);
        trail.insert(trail.begin(), a);
        trail.push_back(b);
        c.Polyline(trail, 9, Colour::Bytes(236, 206, 156, 110));
    }
    // Every city's landmark stands just behind its point.
    for (const City& city : kCities) {
        c.RadialGradient(city.at, 34, Colour::Bytes(240, 214, 160, 160), Colour::Bytes(240, 214, 160, 0));
        DrawLandmark(c, city.landmark, {city.at.x, city.at.y - 14}, 40, city.tint);
        if (city.landmark == Landmark::Lair)
            c.RadialGradient({city.at.x, city.at.y - 24}, 60, Colour::Bytes(214, 170, 112, 190),
                             Colour::Bytes(214, 170, 112, 0));
    }
    return c;
}

// The map's foreground mask: the landmarks, so that the drifting effects of
// the lower layer pass behind them (and in front of the sand and sky).
Canvas ForegroundMask() {
    Canvas landmarks(kMapWidth, kMapHeight);
    for (const City& city : kCities) DrawLandmark(landmarks, city.landmark, {city.at.x, city.at.y - 14}, 40, city.tint);
    Canvas mask(kMapWidth, kMapHeight, Colour::Bytes(0, 0, 0));
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x) {
            const float a = landmarks.At(x, y).a;
            mask.At(x, y) = Colour{a, a, a, 1.0f};
        }
    return mask;
}

// --- the pictures of gfx/Campaign_Map -------------------------------------------------

// A round medallion with the city's landmark on it.
Canvas Medallion(const City& city, int size, const Colour& rim, bool grey) {
    Canvas c(size, size);
    const float r = size * 0.5f;
    const Colour face = grey ? Colour::Bytes(120, 116, 110) : Mix(city.tint, Colour::Bytes(250, 230, 190), 0.55f);
    c.Disc({r, r}, r - 1, rim);
    c.Disc({r, r}, r - 4, face);
    Canvas inside(size, size);
    DrawLandmark(inside, city.landmark, {r, r + size * 0.3f}, size * 0.5f, grey ? Colour::Bytes(100, 100, 100) : city.tint);
    if (grey) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Colour& p = inside.At(x, y);
                const float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
                p = Colour{l * 0.8f, l * 0.8f, l * 0.8f, p.a};
            }
    }
    c.Stamp(inside, 0, 0);
    return c;
}

// The city panel's picture: the landmark large against the dusk.
Canvas LargePicture(const City& city) {
    Canvas c(256, 160);
    c.VerticalGradient(Colour::Bytes(70, 50, 84), Colour::Bytes(240, 160, 96), 0, 100);
    c.VerticalGradient(Colour::Bytes(220, 172, 112), Colour::Bytes(170, 118, 72), 100, 160);
    c.AddNoise(ValueNoise(5000 + static_cast<unsigned>(city.at.x)), 20.0f, 0.06f);
    c.Disc({200, 60}, 18, Colour::Bytes(255, 210, 140, 200));
    DrawLandmark(c, city.landmark, {128, 128}, 90, city.tint);
    c.RectOutline(1, 1, 255, 159, 3, Colour::Bytes(90, 60, 40));
    return c;
}

void PaintIcons(Output& out) {
    const std::string dir = "gfx/Campaign_Map/";
    auto icon = [&](const char* name, const Colour& fill, const Colour& ring) {
        Canvas c(24, 24);
        c.Disc({12, 12}, 10.5f, Colour::Bytes(50, 30, 20, 200));
        c.Disc({12, 12}, 9, ring);
        c.Disc({12, 12}, 6, fill);
        out.Png(dir + name, c);
    };
    icon("Level_incomplete", Colour::Bytes(250, 236, 200), Colour::Bytes(200, 120, 50));
    icon("Level_inactive", Colour::Bytes(150, 146, 140), Colour::Bytes(90, 86, 80));
    {
        Canvas c(24, 24);
        c.Disc({12, 12}, 10.5f, Colour::Bytes(50, 30, 20, 200));
        c.ShadedDisc({12, 12}, 9, Colour::Bytes(230, 180, 50));
        c.Polyline({{7, 12}, {11, 16}, {17, 8}}, 2.5f, Colour::Bytes(80, 50, 10));
        out.Png(dir + "Level_complete", c);
    }
    {
        Canvas c(32, 32);
        c.Ring({16, 16}, 12, 4, Colour::Bytes(255, 255, 255));
        c.Disc({16, 16}, 7, Colour::Bytes(210, 40, 30));
        out.Png(dir + "Level_current", c);
    }
    {
        // A pair of bare footprints walking up (the map turns them along the
        // trail); drawn at 0.3 of this size.
        Canvas c(48, 48);
        const Colour print = Colour::Bytes(92, 58, 36, 220);
        for (int side = 0; side < 2; ++side) {
            const float x = side ? 30.0f : 18.0f, y = side ? 14.0f : 30.0f;
            c.Disc({x, y + 4}, 5, print);
            c.Disc({x, y - 3}, 4, print);
            for (int toe = 0; toe < 3; ++toe) c.Disc({x - 3 + toe * 3.0f, y - 10}, 1.6f, print);
        }
        out.Png(dir + "Level_footprint", c);
    }
    {
        Canvas c(64, 64);
        c.Disc({32, 32}, 30, Colour::Bytes(60, 40, 30, 200));
        c.Disc({32, 32}, 26, Colour::Bytes(200, 170, 120));
        c.Ring({32, 24}, 10, 6, Colour::Bytes(90, 50, 30));
        c.Rect(12, 24, 32, 34, Colour::Bytes(200, 170, 120));
        c.Polyline({{42, 26}, {32, 36}, {32, 42}}, 6, Colour::Bytes(90, 50, 30));
        c.Disc({32, 52}, 3.5f, Colour::Bytes(90, 50, 30));
        out.Png(dir + "Question_Mark", c);
    }
    // The scryer: an eye in a bronze ring, its hotspot in the middle.
    auto scryer = [&](const char* name, const Colour& iris, const Colour& glow) {
        Canvas c(64, 64);
        if (glow.a > 0) c.RadialGradient({32, 32}, 31, glow, glow.WithAlpha(0));
        c.Ring({32, 32}, 22, 6, Colour::Bytes(170, 120, 50));
        c.Ring({32, 32}, 22, 2, Colour::Bytes(240, 200, 110));
        FillPolygon(c, {{14, 32}, {32, 20}, {50, 32}, {32, 44}}, Colour::Bytes(245, 240, 225));
        c.Disc({32, 32}, 7, iris);
        c.Disc({32, 32}, 3, Colour::Bytes(20, 14, 10));
        c.Disc({30, 30}, 1.5f, Colour::Bytes(255, 255, 255));
        out.Png(dir + "Scryer/" + name, c);
    };
    {
        Canvas c(64, 64);
        c.Ring({32, 32}, 22, 6, Colour::Bytes(150, 110, 60));
        c.Ring({32, 32}, 22, 2, Colour::Bytes(210, 180, 110));
        c.Disc({32, 32}, 3, Colour::Bytes(240, 220, 180));
        out.Png(dir + "Scryer/Scryer_Default", c);
    }
    scryer("Scryer_Eye", Colour::Bytes(60, 120, 170), Colour{});
    scryer("Scryer_Active", Colour::Bytes(60, 170, 120), Colour::Bytes(120, 255, 180, 120));
    scryer("Scryer_Detect", Colour::Bytes(200, 80, 40), Colour::Bytes(255, 160, 80, 140));
}

void PaintCities(Output& out) {
    for (const City& city : kCities) {
        const std::string stem = std::string("gfx/Campaign_Map/Cities/") + city.file;
        out.Png(stem + "_small", Medallion(city, 40, Colour::Bytes(110, 70, 40), false));
        out.Png(stem + "_inactive", Medallion(city, 40, Colour::Bytes(70, 66, 60), true));
        Canvas highlight(48, 48);
        highlight.RadialGradient({24, 24}, 24, Colour::Bytes(255, 220, 120, 230), Colour::Bytes(255, 200, 90, 0));
        highlight.Stamp(Medallion(city, 40, Colour::Bytes(250, 200, 80), false), 4, 4);
        out.Png(stem + "_highlight", highlight);
        out.Jpg(stem + "_large", LargePicture(city));
        // The city on the journey of the adventure's results.
        out.Png(std::string("gfx/Campaign_Map/Minimap/") + city.file,
                Medallion(city, 64, Colour::Bytes(110, 70, 40), false));
    }
    {
        // The thief on the journey: a dark hood with two red eyes.
        Canvas c(24, 24);
        c.Disc({12, 13}, 10.5f, Colour::Bytes(20, 16, 14, 220));
        c.Disc({12, 13}, 9, Colour::Bytes(60, 44, 60));
        c.Disc({12, 15}, 5.5f, Colour::Bytes(16, 12, 10));
        c.Disc({10, 15}, 1.4f, Colour::Bytes(240, 40, 30));
        c.Disc({14, 15}, 1.4f, Colour::Bytes(240, 40, 30));
        out.Png("gfx/Campaign_Map/Minimap/thief", c);
    }
}

// "Avatar": the traveller, a cloaked figure bobbing as it walks (8 frames);
// "ArtifactLocation": a golden ring pulsing over a found fragment (8 frames).
void PaintAnimations(Output& out) {
    for (int f = 0; f < 8; ++f) {
        const float phase = f * 2.0f * kPi / 8.0f;
        const float bob = std::sin(phase) * 1.5f;
        Canvas c(32, 48);
        c.Disc({16, 45}, 7, Colour::Bytes(0, 0, 0, 80));
        FillPolygon(c, {{8, 44}, {16, 16 + bob}, {24, 44}}, Colour::Bytes(150, 40, 36));
        FillPolygon(c, {{16, 16 + bob}, {24, 44}, {18, 44}}, Colour::Bytes(110, 26, 26));
        c.ShadedDisc({16, 12 + bob}, 6, Colour::Bytes(200, 150, 110), 0.3f);
        c.Polyline({{23, 46}, {26, 10 + bob}}, 2, Colour::Bytes(110, 76, 50));
        out.Png(NumberedFrame("gfx/Campaign_Map/Avatar/avatar", f + 1), c);

        Canvas m(48, 48);
        const float r = 12.0f + 6.0f * (0.5f + 0.5f * std::sin(phase));
        m.Ring({24, 24}, r, 3, Colour::Bytes(255, 210, 80, static_cast<int>(250 - 8 * r)));
        m.Disc({24, 24}, 5, Colour::Bytes(255, 230, 140));
        m.Disc({23, 23}, 2, Colour::Bytes(255, 255, 255));
        out.Png(NumberedFrame("gfx/Campaign_Map/ArtifactLocation/marker", f + 1), m);
    }
}

// The heads-up display's pieces: an artifact slot's frame and its
// selection ring, the Sun Disc of Aten's slot picture, and the four canopic
// jars of the jar dialog.
void PaintHudPieces(Output& out) {
    const std::string dir = "gfx/Campaign_Map/";
    {
        Canvas c(48, 48);
        c.Disc({24, 24}, 23, Colour::Bytes(60, 38, 26, 220));
        c.Ring({24, 24}, 21, 3, Colour::Bytes(190, 140, 70));
        out.Png(dir + "Hud/slot", c);
        Canvas ring(48, 48);
        ring.Ring({24, 24}, 21, 4, Colour::Bytes(255, 220, 110));
        out.Png(dir + "Hud/slot_selected", ring);
    }
    {
        Canvas c(64, 64);
        for (int ray = 0; ray < 12; ++ray) {
            const float a = ray * kPi / 6.0f;
            c.Polyline({{32, 32}, {32 + 30 * std::cos(a), 32 + 30 * std::sin(a)}}, 3, Colour::Bytes(250, 190, 60, 200));
        }
        c.ShadedDisc({32, 32}, 17, Colour::Bytes(240, 170, 40));
        out.Png(dir + "SunDiscOfAten", c);
    }
    const Colour lids[] = {Colour::Bytes(200, 170, 120), Colour::Bytes(120, 150, 110), Colour::Bytes(110, 130, 170),
                           Colour::Bytes(170, 110, 90)};
    for (int jar = 0; jar < 4; ++jar) {
        Canvas c(64, 96);
        FillPolygon(c, {{14, 40}, {50, 40}, {54, 60}, {46, 90}, {18, 90}, {10, 60}}, Colour::Bytes(210, 190, 150));
        FillPolygon(c, {{32, 40}, {50, 40}, {54, 60}, {46, 90}, {32, 90}}, Colour::Bytes(176, 150, 110));
        c.Rect(16, 56, 48, 62, Colour::Bytes(60, 90, 140));
        c.Rect(20, 34, 44, 42, Colour::Bytes(120, 90, 60));
        c.Disc({32, 24}, 14, lids[jar]);
        c.Disc({27, 21}, 2, Colour::Bytes(30, 20, 10));
        c.Disc({37, 21}, 2, Colour::Bytes(30, 20, 10));
        char name[48];
        std::snprintf(name, sizeof name, "CanopicJars/canopicjar%02d", jar + 1);
        out.Png(dir + name, c);
        Canvas lit(64, 96);
        lit.RadialGradient({32, 56}, 40, Colour::Bytes(255, 220, 120, 200), Colour::Bytes(255, 200, 90, 0));
        lit.Stamp(c, 0, 0);
        out.Png(dir + name + "_highlight", lit);
    }
}

// A sun disc: a golden disc with twelve rays, turned by `turn` radians;
// `glow` adds a halo, `grey` the used-up look.
Canvas SunDiscPicture(int size, float turn, bool glow, bool grey) {
    Canvas c(size, size);
    const float m = size * 0.5f;
    const Colour ray = grey ? Colour::Bytes(120, 110, 100, 200) : Colour::Bytes(250, 190, 60, 210);
    const Colour body = grey ? Colour::Bytes(130, 120, 110) : Colour::Bytes(240, 170, 40);
    if (glow) c.RadialGradient({m, m}, m, Colour::Bytes(255, 230, 140, 200), Colour::Bytes(255, 200, 90, 0));
    for (int r = 0; r < 12; ++r) {
        const float a = turn + r * kPi / 6.0f;
        const float reach = (r % 2 == 0 ? 0.94f : 0.78f) * m;
        c.Polyline({{m, m}, {m + reach * std::cos(a), m + reach * std::sin(a)}}, size / 20.0f, ray);
    }
    c.ShadedDisc({m, m}, m * 0.52f, body, grey ? 0.2f : 0.6f);
    c.Ring({m, m}, m * 0.52f, size / 32.0f, grey ? Colour::Bytes(90, 80, 70) : Colour::Bytes(170, 100, 20));
    return c;
}

// The thieves and sun discs of the map: "anims/CampaignMap/Thief" (a dark
// hooded figure running with a sack, 8 frames) and "anims/CampaignMap/SunDisc"
// (a placed disc turning, 8 frames), looping; each disc's three slot
// pictures; the disc of the found-item page ("Sundiskanim") and the found
// Sun Disc of Aten.
void PaintThievesAndDiscs(Output& out) {
    for (int f = 0; f < 8; ++f) {
        const float phase = f * 2.0f * kPi / 8.0f;
        const float stride = std::sin(phase) * 5.0f;
        const float bob = std::fabs(std::sin(phase)) * 2.0f;
        Canvas c(40, 48);
        c.Disc({20, 45}, 8, Colour::Bytes(0, 0, 0, 90));
        c.Polyline({{18, 32 - bob}, {18 + stride, 46}}, 3, Colour::Bytes(40, 30, 30));
        c.Polyline({{22, 32 - bob}, {22 - stride, 46}}, 3, Colour::Bytes(30, 22, 22));
        FillPolygon(c, {{12, 34 - bob}, {20, 10 - bob}, {28, 34 - bob}}, Colour::Bytes(52, 40, 60));
        c.Disc({20, 11 - bob}, 6, Colour::Bytes(40, 30, 46));
        c.Disc({22, 11 - bob}, 1.5f, Colour::Bytes(255, 220, 90));
        c.ShadedDisc({30, 22 - bob + stride * 0.3f}, 6, Colour::Bytes(170, 130, 70), 0.3f);
        out.Png(NumberedFrame("anims/CampaignMap/Thief", f + 1), c);
        out.Png(NumberedFrame("anims/CampaignMap/SunDisc", f + 1), SunDiscPicture(48, phase / 6.0f, f % 4 < 2, false));
    }
    for (int disc = 1; disc <= 3; ++disc) {
        const std::string stem = "gfx/Campaign_Map/SunDiscs/sundisc" + std::to_string(disc);
        const float turn = disc * 0.17f;
        out.Png(stem, SunDiscPicture(48, turn, false, false));
        out.Png(stem + "_highlight", SunDiscPicture(48, turn, true, false));
        out.Png(stem + "_disabled", SunDiscPicture(48, turn, false, true));
    }
    out.Png("gfx/artifacts/Sundiskanim/Sundiskanim_0000", SunDiscPicture(128, 0.0f, true, false));
    out.Png("gfx/artifacts/Sun_Disc_of_Aten_Found", SunDiscPicture(256, 0.1f, true, false));
}

}  // namespace

int main(int argc, char** argv) {
    return GeneratorMain(argc, argv, [](Output& out) {
        out.Jpg(kMapFolder + "BACK_01", PaintBackground(), 88);
        out.Png(kMapFolder + "BACK_01_fgmask", ForegroundMask(), tesk::IMAGE_DATA_GRAY);
        out.Bytes(kMapFolder + "MapInfo.txt",
                  Bytes("// Generated by data/generators/campaignmap.cpp.\nMapName \"Main\"\n"));
        out.Bytes(kMapFolder + "path.trk", Bytes(TrackText()));
        PaintIcons(out);
        PaintCities(out);
        PaintAnimations(out);
        PaintHudPieces(out);
        PaintThievesAndDiscs(out);
    });
}
