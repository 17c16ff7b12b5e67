// The generated sample data: every generator writes the same bytes on every
// run, the whole data folder stays small, the painter's pictures read back
// through the game's codecs, and the block encoder keeps colours close.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/generators/painter/DxtEncode.h"
#include "data/generators/painter/Painter.h"
#include "engine/image/DxtDecode.h"
#include "engine/image/ImageCodecs.h"
#include "testing/GameProcess.h"
#include "testing/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace painter;

fs::path BinaryDir() {
    const char* dir = std::getenv("ZEMTI_BINARY_DIR");
    return dir ? fs::path(dir) : fs::path(".");
}

// The listed generators: each a program and its arguments, "<data>"
// standing for the data folder.
std::vector<std::vector<std::string>> Generators() {
    std::ifstream list(BinaryDir() / "generators" / "generators.txt");
    std::vector<std::vector<std::string>> programs;
    for (std::string line; std::getline(list, line);) {
        if (line.empty()) continue;
        std::vector<std::string> words;
        std::size_t start = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            words.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        words.push_back(line.substr(start));
        programs.push_back(words);
    }
    return programs;
}

int RunGenerator(const std::vector<std::string>& generator, const std::string& folder) {
    std::vector<std::string> words;
    for (std::string word : generator) {
        for (std::size_t at = word.find("<data>"); at != std::string::npos; at = word.find("<data>", at + folder.size()))
            word.replace(at, 6, folder);
        words.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, words[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = tesk::testing::ReadWholeFile(entry.path());
    return files;
}

TEST(GeneratedData, EveryGeneratorWritesTheSameBytesTwice) {
    const auto programs = Generators();
    ASSERT_FALSE(programs.empty()) << "no generators listed under " << BinaryDir();
    tesk::testing::TempFolder folder;
    const fs::path first = folder.Path() / "first", second = folder.Path() / "second";
    for (const auto& program : programs) {
        ASSERT_EQ(RunGenerator(program, first.string()), 0) << program[0];
        ASSERT_EQ(RunGenerator(program, second.string()), 0) << program[0];
    }
    const auto a = Files(first), b = Files(second);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    }
}

TEST(GeneratedData, TheDataFolderStaysUnderFortyMegabytes) {
    const fs::path data = BinaryDir() / "bin" / "data";
    if (!fs::exists(data)) GTEST_SKIP() << "no built data folder";
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file()) total += entry.file_size();
    EXPECT_LT(total, std::uintmax_t{40} << 20);
}

// The sections of a built "path.trk": each a list of points in canvas
// units, y down.
std::map<std::string, std::vector<std::pair<float, float>>> TrackSections(const fs::path& file) {
    std::istringstream in(tesk::testing::ReadWholeFile(file));
    std::vector<std::pair<float, float>> verts;
    std::map<std::string, std::vector<std::pair<float, float>>> sections;
    bool inSections = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "Vert") {
            float x = 0, y = 0;
            words >> x >> y;
            verts.emplace_back(x, -y);
        } else if (first == "Sections") {
            inSections = true;
        } else if (inSections && first.size() > 2 && first.front() == '"') {
            std::string brace;
            words >> brace;
            auto& points = sections[first.substr(1, first.size() - 2)];
            for (std::size_t index = 0; words >> index;) points.push_back(verts.at(index));
        } else if (first == "}" && inSections) {
            inSections = false;
        }
    }
    return sections;
}

// A window narrower than the canvas crops its sides; a 5:4 one shows x 135
// to 775. Trains may roll in from beyond the canvas, but every track lies
// inside what a 5:4 window shows, with a ball's radius to spare, except
// where a section begins or ends off the canvas: that way in or out may
// cross a cropped strip, on the canvas for no longer than twice the strip's
// width (straight across it, not along it).
TEST(GeneratedData, EveryTrackStaysInsideWhatA5To4WindowShows) {
    const fs::path maps = BinaryDir() / "bin" / "data" / "maps";
    if (!fs::exists(maps)) GTEST_SKIP() << "no built data folder";
    constexpr float kRadius = 12.0f;
    constexpr float kLeft = (910.0f - 512.0f * 1.25f) * 0.5f + kRadius, kRight = 910.0f - kLeft;
    auto inside = [&](const std::pair<float, float>& p) { return p.first >= kLeft && p.first <= kRight; };
    auto offCanvas = [](const std::pair<float, float>& p) {
        return p.first < 0.0f || p.first > 910.0f || p.second < 0.0f || p.second > 512.0f;
    };
    int tracks = 0;
    for (const auto& entry : fs::directory_iterator(maps)) {
        const fs::path file = entry.path() / "path.trk";
        if (!fs::exists(file)) continue;
        ++tracks;
        for (const auto& section : TrackSections(file)) {
            const std::string& name = section.first;
            const std::vector<std::pair<float, float>>& points = section.second;
            std::size_t first = 0, last = points.size();
            if (!points.empty() && offCanvas(points.front()))
                while (first < last && !inside(points[first])) ++first;
            if (!points.empty() && offCanvas(points.back()))
                while (last > first && !inside(points[last - 1])) --last;
            // How far the ways in and out run on the canvas outside the part shown.
            auto lengthOnCanvas = [&](std::size_t from, std::size_t to) {
                float length = 0.0f;
                for (std::size_t i = from; i + 1 < to; ++i) {
                    if (offCanvas(points[i]) || offCanvas(points[i + 1])) continue;
                    length += std::hypot(points[i + 1].first - points[i].first, points[i + 1].second - points[i].second);
                }
                return length;
            };
            EXPECT_LE(lengthOnCanvas(0, first + 1), 2.0f * kLeft) << entry.path().filename() << " " << name << " way in";
            EXPECT_LE(lengthOnCanvas(last == 0 ? 0 : last - 1, points.size()), 2.0f * kLeft)
                << entry.path().filename() << " " << name << " way out";
            for (std::size_t i = first; i < last; ++i) {
                EXPECT_TRUE(inside(points[i])) << entry.path().filename() << " " << name << " point " << i << " at x "
                                               << points[i].first;
            }
        }
    }
    EXPECT_GE(tracks, 3);
}

TEST(GeneratedData, TheSamplePicturesReadBackInTheirFormats) {
    tesk::testing::TempFolder folder;
    for (const auto& program : Generators()) {
        if (fs::path(program[0]).filename() == "gen_pictures") {
            ASSERT_EQ(RunGenerator(program, folder.Path().string()), 0) << program[0];
        }
    }
    const struct {
        const char* file;
        tesk::ImageDataType type;
        int width, height;
    } cases[] = {
        {"gfx/ball_shadow/ball_shadow.png", tesk::IMAGE_DATA_RGBA, 32, 32},
        {"gfx/powerups/effects/ballhighlight.png", tesk::IMAGE_DATA_RGBA, 64, 64},
        {"gfx/backgrounds/dunes.jpg", tesk::IMAGE_DATA_RGB, 512, 256},
        {"gfx/backgrounds/cliffs.png", tesk::IMAGE_DATA_RGB, 512, 256},
        {"gfx/backgrounds/cliffs_alpha.png", tesk::IMAGE_DATA_GRAY, 512, 256},
        {"gfx/backgrounds/river.tga", tesk::IMAGE_DATA_RGBA, 256, 128},
        {"gfx/backgrounds/sandstone.dds", tesk::IMAGE_DATA_DXT1_TILED, 256, 256},
        {"gfx/backgrounds/dusk_glow.dds", tesk::IMAGE_DATA_DXT5_TILED, 128, 128},
    };
    for (const auto& c : cases) {
        const std::string bytes = tesk::testing::ReadWholeFile(folder.Path() / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const std::string extension = fs::path(c.file).extension().string().substr(1);
        auto codec = tesk::Factory<tesk::ImageDataLoadSave>::Create(extension);
        tesk::ImageData image;
        ASSERT_TRUE(codec->Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), c.file, image));
        EXPECT_EQ(image.GetDataType(), c.type) << c.file;
        EXPECT_EQ(image.GetWidth(), c.width) << c.file;
        EXPECT_EQ(image.GetHeight(), c.height) << c.file;
    }
    // The river is run-length coded: much smaller than its pixels.
    EXPECT_LT(fs::file_size(folder.Path() / "gfx/backgrounds/river.tga"), 256u * 128u * 4u / 2);
}

// The boxes of a screen's "HudText" labels shown from the start (canvas
// units: x0, y0, x1, y1), read from a screen file of the built data.
struct TextBox {
    std::string name;
    float x0, y0, x1, y1;
};
std::vector<TextBox> HudTexts(const fs::path& file, const std::string& screen) {
    std::istringstream in(tesk::testing::ReadWholeFile(file));
    std::vector<TextBox> boxes;
    bool inScreen = false, hudText = false, hidden = false;
    int depth = 0;
    TextBox box{};
    auto finish = [&] {
        if (!box.name.empty() && hudText && !hidden) boxes.push_back(box);
        box = TextBox{};
        hudText = hidden = false;
    };
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (depth == 0 && first == "screen") {
            std::string name;
            words >> name;
            inScreen = name == screen;
        }
        if (first == "{") ++depth;
        if (first == "}" && --depth == 1) finish();
        if (!inScreen || depth < 1) continue;
        if (first == "widget") {
            std::string kind, name;
            words >> kind >> name;
            if (kind == "Label") box.name = name;
        } else if (first == "mins") {
            words >> box.x0 >> box.y0;
        } else if (first == "size") {
            float w = 0, h = 0;
            words >> w >> h;
            box.x1 = box.x0 + w, box.y1 = box.y0 + h;
        } else if (first == "style") {
            hudText = line.find("\"HudText\"") != std::string::npos;
        } else if (first == "hidden") {
            hidden = true;
        }
    }
    return boxes;
}

// A level's display is read over its map. The play field is drawn 25 units
// smaller above and below than the canvas the display stands on (scaled
// about the canvas's centre), so a display text at canvas (x, y) lies over
// the field's point 455 + (x - 455) * 562 / 512, 256 + (y - 256) * 562 / 512.
// No track of a mode's map, 12 units to either side (most of a ball's
// radius: the boxes are wider than their texts), runs under one of its
// display's texts; in a battle neither does the rival's shooter,
// which roams the whole width at a tenth of the height of the level's play
// field, its margins included (-25 + 0.1 * 562 = 31.2), its body reaching
// 32 units above and below.
TEST(GeneratedData, NoTrackNorTheRivalPassesUnderTheDisplaysTexts) {
    const fs::path data = BinaryDir() / "bin" / "data";
    if (!fs::exists(data / "maps")) GTEST_SKIP() << "no built data folder";
    constexpr float kRadius = 12.0f, kScale = 562.0f / 512.0f;
    const struct {
        const char* map;
        const char* screens;
        const char* hud;
    } maps[] = {
        {"vale", "ClassicScreens.txt", "Classic_Hud"},         {"ValeFork", "ClassicScreens.txt", "Classic_Hud"},
        {"ValeCentipede", "ClassicScreens.txt", "Centipede_Hud"}, {"ValeSurvival", "SurvivalScreens.txt", "Survival_Hud"},
        {"ValeBattle", "BattleScreens.txt", "Battle_Hud"},     {"ValeNile", "NileScreens.txt", "CrossingTheNile_Hud"},
        {"ValeHunter", "TreasureHunterScreens.txt", "TreasureHunter_Hud"},
        {"ValePuzzle", "PuzzleScreens.txt", "Puzzle_Hud"},
    };
    for (const auto& m : maps) {
        std::vector<TextBox> texts = HudTexts(data / "UIScreens" / m.screens, m.hud);
        ASSERT_FALSE(texts.empty()) << m.hud;
        for (TextBox& t : texts) {
            t.x0 = 455.0f + (t.x0 - 455.0f) * kScale, t.x1 = 455.0f + (t.x1 - 455.0f) * kScale;
            t.y0 = 256.0f + (t.y0 - 256.0f) * kScale, t.y1 = 256.0f + (t.y1 - 256.0f) * kScale;
        }
        const fs::path track = data / "maps" / m.map / "path.trk";
        ASSERT_TRUE(fs::exists(track)) << track;
        for (const auto& [section, points] : TrackSections(track)) {
            for (const auto& [x, y] : points) {
                for (const TextBox& t : texts) {
                    const bool under = x > t.x0 - kRadius && x < t.x1 + kRadius && y > t.y0 - kRadius && y < t.y1 + kRadius;
                    EXPECT_FALSE(under) << m.map << " " << section << " at (" << x << ", " << y << ") under " << m.hud
                                        << " " << t.name;
                    if (under) break;
                }
            }
        }
        if (std::string(m.hud) == "Battle_Hud") {
            for (const TextBox& t : texts) {
                EXPECT_FALSE(t.y1 > 31.2f - 32.0f && t.y0 < 31.2f + 32.0f) << "the rival's shooter passes over " << t.name;
            }
        }
    }
}

// The artifact minigame tells a locked piece from a loose one by their
// pictures alone: a locked piece shows the artifact's own colours (never
// darker: a greyed piece looks set aside, not set), a loose piece is faded
// toward grey all over, not only along the rim along its edges that the
// locked one lacks (even where it lies next to its place), and both cover
// the same texels.
TEST(GeneratedData, ALockedArtifactPieceShowsTheArtifactAndALooseOneIsFadedWithADarkRim) {
    tesk::testing::TempFolder folder;
    bool ran = false;
    for (const auto& program : Generators()) {
        if (fs::path(program[0]).filename() == "gen_artifacts") {
            ASSERT_EQ(RunGenerator(program, folder.Path().string()), 0) << program[0];
            ran = true;
        }
    }
    if (!ran) GTEST_SKIP() << "gen_artifacts is not listed";
    auto decode = [](const fs::path& file, tesk::ImageData& image) {
        const std::string bytes = tesk::testing::ReadWholeFile(file);
        auto codec = tesk::Factory<tesk::ImageDataLoadSave>::Create("png");
        return !bytes.empty() &&
               codec->Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file.string(), image) &&
               image.GetDataType() == tesk::IMAGE_DATA_RGBA;
    };
    auto texel = [](const tesk::ImageData& image, int x, int y) {
        return image.GetPixels().data() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 4;
    };
    auto light = [](const std::uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    auto colourfulness = [](const std::uint8_t* p) {
        return static_cast<double>(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}));
    };
    const fs::path artifacts = folder.Path() / "gfx" / "artifacts";
    int pieces = 0;
    for (const auto& entry : fs::directory_iterator(artifacts)) {
        const std::string name = entry.path().stem().string();
        const std::size_t layerAt = name.find("_layer_");
        if (layerAt == std::string::npos || name.size() != layerAt + 9) continue;  // "<prefix>_layer_NN"
        ++pieces;
        tesk::ImageData loose, locked, whole;
        ASSERT_TRUE(decode(entry.path(), loose)) << name;
        ASSERT_TRUE(decode(artifacts / (name + "_locked.png"), locked)) << name;
        ASSERT_TRUE(decode(artifacts / (name.substr(0, layerAt) + ".png"), whole)) << name;
        ASSERT_EQ(locked.GetWidth(), loose.GetWidth()) << name;
        ASSERT_EQ(locked.GetHeight(), loose.GetHeight()) << name;
        const int w = loose.GetWidth(), h = loose.GetHeight();
        auto covered = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && texel(loose, x, y)[3] != 0; };
        double lockedLight = 0, wholeLight = 0, edgeDifference = 0, looseColour = 0, lockedColour = 0;
        int opaque = 0, edge = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(texel(locked, x, y)[3], texel(loose, x, y)[3]) << name << " at " << x << "," << y;
                if (!covered(x, y)) continue;
                ++opaque;
                lockedLight += light(texel(locked, x, y));
                wholeLight += light(texel(whole, x, y));
                looseColour += colourfulness(texel(loose, x, y));
                lockedColour += colourfulness(texel(locked, x, y));
                if (covered(x - 1, y) && covered(x + 1, y) && covered(x, y - 1) && covered(x, y + 1)) continue;
                ++edge;
                edgeDifference += std::abs(light(texel(locked, x, y)) - light(texel(loose, x, y)));
            }
        }
        ASSERT_GT(opaque, 0) << name;
        EXPECT_GE(lockedLight / opaque, wholeLight / opaque) << name << ": the locked piece is darker than the artifact";
        EXPECT_GE(edgeDifference / edge, 60.0) << name << ": the loose piece's edge looks as the locked one's";
        EXPECT_LE(looseColour, 0.5 * lockedColour) << name << ": the loose piece is as colourful as the locked one";
    }
    EXPECT_GE(pieces, 2);
}

// The balls of the glass set over the dark groove of the track, as the
// player sees them: how many of the six hue sectors (red, yellow, green,
// cyan, blue, magenta) each cover a tenth of a ball's clearly coloured
// pixels, in every one of its sixteen rolling frames. The wild orb shows
// four sectors or more in every frame (no frame looks grey or like an orb
// of one colour), each coloured orb two at most.
TEST(GeneratedData, TheGlassWildOrbShowsManyColoursInEveryFrameAndTheOthersOne) {
    const fs::path balls = BinaryDir() / "bin" / "data" / "gfx" / "balls" / "glass";
    if (!fs::exists(balls)) GTEST_SKIP() << "no built data folder";
    const double groove[3] = {78, 50, 34};
    auto sectors = [&](const fs::path& file) {
        const std::string bytes = tesk::testing::ReadWholeFile(file);
        auto codec = tesk::Factory<tesk::ImageDataLoadSave>::Create("png");
        tesk::ImageData image;
        if (bytes.empty() || !codec->Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            file.string(), image) ||
            image.GetDataType() != tesk::IMAGE_DATA_RGBA) {
            ADD_FAILURE() << file << " does not read";
            return -1;
        }
        int counts[6] = {0, 0, 0, 0, 0, 0}, coloured = 0;
        const std::uint8_t* p = image.GetPixels().data();
        for (std::size_t i = 0; i < image.GetPixels().size() / 4; ++i, p += 4) {
            if (p[3] < 128) continue;
            double c[3];
            for (int k = 0; k < 3; ++k) c[k] = (p[k] * p[3] + groove[k] * (255 - p[3])) / 255.0;
            const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
            if (hi < 60 || hi - lo < 0.35 * hi) continue;  // dark or greyish
            double hue = 0;
            if (hi == c[0]) hue = std::fmod((c[1] - c[2]) / (hi - lo) + 6.0, 6.0);
            else if (hi == c[1]) hue = (c[2] - c[0]) / (hi - lo) + 2.0;
            else hue = (c[0] - c[1]) / (hi - lo) + 4.0;
            ++counts[static_cast<int>(std::fmod(hue + 0.5, 6.0))];
            ++coloured;
        }
        int shown = 0;
        for (int count : counts) shown += count * 10 >= coloured && coloured > 0;
        return shown;
    };
    for (const char* flavour : {"Wild", "red", "green", "blue", "yellow", "purple"}) {
        for (int frame = 1; frame <= 16; ++frame) {
            const std::string name = std::string(flavour) + (frame < 10 ? "000" : "00") + std::to_string(frame);
            const int shown = sectors(balls / (name + ".png"));
            if (std::string(flavour) == "Wild") {
                EXPECT_GE(shown, 4) << name;
            } else {
                EXPECT_LE(shown, 2) << name;
                EXPECT_GE(shown, 1) << name;
            }
        }
    }
}

// Every map folder's thumbnail is its background reduced: a small JPEG that
// reads back, with the background's colours (its mean colour within a few
// steps, the same bright and dark halves).
TEST(GeneratedData, EveryMapHasAThumbnailOfItsBackground) {
    const fs::path maps = BinaryDir() / "bin" / "data" / "maps";
    if (!fs::exists(maps)) GTEST_SKIP() << "no built data folder";
    auto decode = [](const fs::path& file, tesk::ImageData& image) {
        const std::string bytes = tesk::testing::ReadWholeFile(file);
        auto codec = tesk::Factory<tesk::ImageDataLoadSave>::Create("jpg");
        return !bytes.empty() &&
               codec->Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file.string(), image);
    };
    // Mean of each channel over the left or right half of the picture.
    auto mean = [](const tesk::ImageData& image, bool right, int channel) {
        const int w = image.GetWidth(), h = image.GetHeight(), bpp = 3;
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = right ? w / 2 : 0; x < (right ? w : w / 2); ++x)
                sum += image.GetPixels()[(static_cast<std::size_t>(y) * w + x) * bpp + channel];
        return sum / (static_cast<double>(h) * (w / 2));
    };
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(maps)) {
        const fs::path back = entry.path() / "BACK_01.jpg";
        if (!fs::exists(back)) continue;
        ++checked;
        tesk::ImageData background, thumb;
        ASSERT_TRUE(decode(back, background)) << back;
        ASSERT_TRUE(decode(entry.path() / "thumb_back_01.jpg", thumb)) << entry.path().filename();
        ASSERT_EQ(thumb.GetDataType(), tesk::IMAGE_DATA_RGB);
        EXPECT_EQ(thumb.GetWidth(), 228) << entry.path().filename();
        EXPECT_EQ(thumb.GetHeight(), 128) << entry.path().filename();
        for (bool right : {false, true})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(mean(thumb, right, channel), mean(background, right, channel), 4.0)
                    << entry.path().filename() << (right ? " right" : " left") << " channel " << channel;
    }
    EXPECT_GE(checked, 3);
}

TEST(Painter, ShapesLandWhereTheyAreDrawn) {
    Canvas c(32, 32);
    c.Disc(Point{16, 16}, 8.5f, Colour::Bytes(255, 0, 0));
    EXPECT_FLOAT_EQ(c.At(16, 16).r, 1.0f);
    EXPECT_FLOAT_EQ(c.At(16, 16).a, 1.0f);
    EXPECT_FLOAT_EQ(c.At(2, 2).a, 0.0f);
    // The edge is soft: a pixel half inside is half covered.
    const float edge = c.At(24, 16).a;
    EXPECT_GT(edge, 0.2f);
    EXPECT_LT(edge, 0.8f);

    Canvas g(4, 9);
    g.VerticalGradient(Colour::Bytes(0, 0, 0), Colour::Bytes(255, 255, 255));
    EXPECT_FLOAT_EQ(g.At(0, 0).r, 0.0f);
    EXPECT_FLOAT_EQ(g.At(0, 8).r, 1.0f);
    EXPECT_NEAR(g.At(3, 4).r, 0.5f, 1e-6f);

    Canvas line(40, 10);
    line.PolylineWithRim({{5, 5}, {35, 5}}, 2, Colour::Bytes(0, 0, 255), 2, Colour::Bytes(0, 255, 0));
    EXPECT_GT(line.At(20, 5).b, 0.9f);    // the inner line
    EXPECT_GT(line.At(20, 2).g, 0.5f);    // the rim beside it
    EXPECT_FLOAT_EQ(line.At(20, 9).a, 0.0f);

    Canvas sphere(32, 32);
    sphere.ShadedDisc(Point{16, 16}, 14, Colour::Bytes(200, 40, 40));
    // Lit from the upper left: brighter there than at the lower right.
    EXPECT_GT(sphere.At(10, 10).r, sphere.At(22, 22).r);
}

// Reducing a canvas averages the area each new pixel covers: sharp halves
// stay apart, a pixel straddling the border gets the mix of what it covers,
// and sizes that do not divide evenly lose no colour at the edges.
TEST(Painter, ResizedAveragesTheAreaEachPixelCovers) {
    const Colour red = Colour::Bytes(255, 0, 0), blue = Colour::Bytes(0, 0, 255);
    Canvas halves(8, 4);
    halves.Rect(0, 0, 4, 4, red);
    halves.Rect(4, 0, 8, 4, blue);
    const struct {
        int width, height, x, y;
        float r, b;
    } cases[] = {
        {4, 2, 0, 0, 1.0f, 0.0f},   // halved: the left half stays red
        {4, 2, 3, 1, 0.0f, 1.0f},   // and the right half blue
        {3, 1, 1, 0, 0.5f, 0.5f},   // the middle of three covers both halves equally
        {3, 1, 0, 0, 1.0f, 0.0f},   // an uneven size: the first third is all red
        {3, 1, 2, 0, 0.0f, 1.0f},   // the last third all blue
        {1, 1, 0, 0, 0.5f, 0.5f},   // one pixel: the mean of the whole
        {16, 8, 7, 3, 1.0f, 0.0f},  // enlarged: each pixel takes the one it lies in
        {16, 8, 8, 3, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const Canvas out = halves.Resized(c.width, c.height);
        ASSERT_EQ(out.Width(), c.width);
        ASSERT_EQ(out.Height(), c.height);
        EXPECT_NEAR(out.At(c.x, c.y).r, c.r, 1e-5f) << c.width << "x" << c.height << " at " << c.x;
        EXPECT_NEAR(out.At(c.x, c.y).b, c.b, 1e-5f) << c.width << "x" << c.height << " at " << c.x;
        EXPECT_NEAR(out.At(c.x, c.y).a, 1.0f, 1e-5f) << c.width << "x" << c.height << " at " << c.x;
    }
    // A size of zero is taken as one pixel, not a canvas without pixels.
    const Canvas tiny = halves.Resized(0, 0);
    EXPECT_EQ(tiny.Width(), 1);
    EXPECT_EQ(tiny.Height(), 1);
}

TEST(Painter, NoiseAndRandomNumbersRepeat) {
    const ValueNoise a(5), b(5), other(6);
    float difference = 0;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.At(i * 0.37f, i * 0.11f), b.At(i * 0.37f, i * 0.11f));
        difference += std::abs(a.At(i * 0.37f, i * 0.11f) - other.At(i * 0.37f, i * 0.11f));
        const float f = a.Fractal(i * 0.5f, 3.0f, 4);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_GT(difference, 0.5f);
    Rng first(9);
    const int x = first.Next(), y = first.Next();
    Rng again(9);
    EXPECT_EQ(again.Next(), x);
    EXPECT_EQ(again.Next(), y);
}

TEST(Painter, BlockEncodingKeepsColoursClose) {
    Canvas c(16, 8);
    c.LinearGradient(Point{0, 0}, Colour::Bytes(200, 30, 30), Point{16, 8}, Colour::Bytes(30, 60, 220));
    c.Rect(0, 0, 8, 4, Colour::Bytes(20, 200, 40, 128));
    const tesk::ImageData rgba = c.ToImage(tesk::IMAGE_DATA_RGBA);
    for (bool dxt5 : {false, true}) {
        const tesk::ImageData blocks = EncodeDxt(rgba, dxt5);
        EXPECT_EQ(blocks.GetByteCount(), dxt5 ? 128u : 64u);
        const std::vector<std::uint8_t> back =
            tesk::DecodeDxt(blocks.GetPixels().data(), blocks.GetByteCount(), dxt5 ? tesk::IMAGE_DATA_DXT5 : tesk::IMAGE_DATA_DXT1, 16, 8);
        ASSERT_EQ(back.size(), rgba.GetByteCount());
        int worst = 0;
        for (std::size_t i = 0; i < back.size(); ++i) {
            if (i % 4 == 3 && !dxt5) continue;
            worst = std::max(worst, std::abs(int(back[i]) - int(rgba.GetPixels()[i])));
        }
        EXPECT_LE(worst, 40) << (dxt5 ? "DXT5" : "DXT1");
    }
}

}  // namespace
