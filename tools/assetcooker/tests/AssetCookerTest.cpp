/*
 * Tests the cooker end to end on temporary game trees. Cooked pictures are loaded back through the
 * engine's own loader and their pixels compared, other files must arrive byte for byte, and
 * modification times decide what a later run rewrites. Case tables check letter-case mapping onto
 * existing data folders, name clashes, a failed write and folder discovery. Library tests call
 * AssetCooker::Run directly on a fixture tree. Program tests run the built program through the
 * shell with the launcher's argument line and inspect its exit status and captured streams.
 */
#include "tools/assetcooker/AssetCooker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/files/TeskPath.h"
#include "engine/image/DxtDecode.h"
#include "engine/image/Image.h"
#include "tools/assetcooker/CookerFileSystem.h"
#include "tools/assetcooker/tests/CookerTestSupport.h"

namespace tesk::cooker::tests {
namespace {

// RGBA bytes of a loaded picture, whatever form the reader gives it.
Bytes RgbaOf(const ImageData& image) {
    const ImageDataType type = image.GetDataType();
    const std::size_t count = std::size_t{image.GetWidth()} * image.GetHeight();
    // Block-compressed data is decoded whole into RGBA rather than read pixel by pixel.
    if (IsBlockCompressed(type))
        return DecodeDxt(image.GetPixels().data(), image.GetByteCount(), type, image.GetWidth(), image.GetHeight());
    // count is width times height, widened to size_t before multiplying; an 8x4 picture gives 32
    // pixels and 128 output bytes.
    Bytes out(count * 4);
    if (type == IMAGE_DATA_GRAY_TILED || type == IMAGE_DATA_GRAY_ALPHA_TILED) {
        // The reader hands these back untiled, in the layout of gray and gray-alpha.
        const unsigned bpp = type == IMAGE_DATA_GRAY_TILED ? 1 : 2;
        // The byte-count bound stops early if the buffer holds fewer than count * bpp bytes,
        // leaving the remaining output zero. For example, a 2x2 gray-alpha picture with only 6
        // bytes fills 3 pixels.
        for (std::size_t i = 0; i < count && (i + 1) * bpp <= image.GetByteCount(); ++i) {
            const std::uint8_t g = image.GetPixels()[i * bpp];
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = g;
            // Gray fills red, green and blue. Alpha comes from the second byte for gray-alpha and
            // is 255 otherwise.
            out[i * 4 + 3] = bpp == 2 ? image.GetPixels()[i * bpp + 1] : 255;
        }
        return out;
    }
    for (unsigned y = 0; y < image.GetHeight(); ++y)
        for (unsigned x = 0; x < image.GetWidth(); ++x) {
            const Rgba c = image.GetPixelColor(x, y);
            // The output is laid out row by row from the top, width pixels per row and 4 bytes per
            // pixel.
            std::uint8_t* p = &out[(std::size_t{y} * image.GetWidth() + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return out;
}

// Loads "<name>.dds" of the data folder the way a texture finds its file.
ImageData LoadCooked(const fs::path& dataFolder, const std::string& name) {
    // The cooker's file system is pointed at the data folder so the loader searches it under the
    // raw alias. It stays the active file system until this function returns.
    CookerFileSystem files(dataFolder.string());
    ImageData image;
    // The extension is passed separately, so `name` carries no ".dds" and may differ in case from
    // the file on disk.
    LoadImageWithExtension(image, TeskPath("RawGameDataPath", name), "dds");
    return image;
}

// Maps each entry's relative generic path to its write time. Equal snapshots before and after a
// run show that nothing was added or removed and no time changed.
std::map<std::string, fs::file_time_type> Snapshot(const fs::path& folder) {
    std::map<std::string, fs::file_time_type> times;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        times[entry.path().lexically_relative(folder).generic_string()] = entry.last_write_time();
    return times;
}

class AssetCookerTest : public ::testing::Test {
protected:
    // Each call builds a fresh cooker over the same fixture tree, so repeated calls in one test
    // act like successive runs.
    CookReport Cook() { return AssetCooker(tree.Raw(), tree.Data()).Run(); }
    GameTree tree;
};

double MeanDifference(const Bytes& a, const Bytes& b) {
    // A size mismatch or empty input returns 1e9, so any tolerance check fails instead of dividing
    // by zero.
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    // Mean absolute difference per byte over all channels; for example {10,20} against {13,20}
    // gives 1.5.
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

TEST_F(AssetCookerTest, PictureIsCookedAndLoadsBackAsATexture) {
    // A gray picture is stored without loss: it reads back exactly.
    ImageData source = Gray(8, 4, 0);
    // Each byte gets i*8 truncated to 8 bits, a ramp 0, 8, 16, ..., so a lost or misplaced byte
    // shows in the comparison.
    for (std::size_t i = 0; i < source.GetByteCount(); ++i) source.GetPixels()[i] = static_cast<std::uint8_t>(i * 8);
    tree.PutRaw("gfx/Ball.png", Encoded(source, "png"));
    const CookReport report = Cook();
    // The streamed message is evaluated only when the assertion fails, so failures.front() is read
    // only when the vector is non-empty.
    ASSERT_TRUE(report.failures.empty()) << report.failures.front().file << ": " << report.failures.front().reason;
    EXPECT_EQ(report.cooked, std::vector<std::string>{"gfx/Ball.dds"});
    // Only the .dds form reaches the data folder; the raw .png itself is not copied.
    EXPECT_FALSE(fs::exists(tree.Data() / "gfx/Ball.png"));

    // Loading by the lower-case name also checks that the file is found the way the game finds it.
    const ImageData cooked = LoadCooked(tree.Data(), "gfx/ball");
    ASSERT_EQ(cooked.GetWidth(), 8);
    ASSERT_EQ(cooked.GetHeight(), 4);
    EXPECT_EQ(RgbaOf(cooked), RgbaOf(source));
}

TEST_F(AssetCookerTest, ColourPictureLoadsBackWithinTheBlockEncodersBound) {
    // A smooth picture (the block encoders' quality is stated for those).
    const ImageData source = Gradient(16, 8, false, 3);
    tree.PutRaw("gfx/Sky.png", Encoded(source, "png"));
    const CookReport report = Cook();
    ASSERT_TRUE(report.failures.empty()) << report.failures.front().reason;
    const ImageData cooked = LoadCooked(tree.Data(), "gfx/sky");
    ASSERT_EQ(cooked.GetWidth(), 16);
    // The bound allows a mean error of up to 6 per byte over all four channels.
    EXPECT_LE(MeanDifference(RgbaOf(cooked), RgbaOf(source)), 6.0);
}

TEST_F(AssetCookerTest, AlphaPictureIsMergedIntoItsColourPictureNotCookedAlone) {
    // Left half opaque, right half clear: both survive any of the writer's formats.
    ImageData alpha = Gray(8, 8, 255);
    // Columns 4 to 7 of each row are set to 0, so with one byte per pixel, pixel (x,y) is clear
    // exactly when x >= 4.
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 4; x < 8; ++x) alpha.GetPixels()[y * 8 + x] = 0;
    // A gray colour picture with an alpha picture becomes gray-alpha, stored without loss.
    tree.PutRaw("gfx/shot.tga", Encoded(Gray(8, 8, 77), "tga"));
    tree.PutRaw("gfx/shot_alpha.png", Encoded(alpha, "png"));
    // An "_alpha" picture whose colour picture is only in the data folder goes
    // over as it is: the game pairs them there.
    tree.PutRaw("gfx/lonely_alpha.png", Encoded(Gray(4, 4, 200), "png"));

    const CookReport report = Cook();
    ASSERT_TRUE(report.failures.empty()) << report.failures.front().reason;
    // Neither alpha picture yields its own .dds: shot_alpha is folded into shot.dds, and
    // lonely_alpha is copied byte for byte.
    EXPECT_FALSE(fs::exists(tree.Data() / "gfx/shot_alpha.dds"));
    EXPECT_FALSE(fs::exists(tree.Data() / "gfx/lonely_alpha.dds"));
    EXPECT_EQ(ReadBytes(tree.Data() / "gfx/lonely_alpha.png"), ReadBytes(tree.Raw() / "gfx/lonely_alpha.png"));
    EXPECT_EQ(report.cooked, std::vector<std::string>{"gfx/shot.dds"});

    const Bytes got = RgbaOf(LoadCooked(tree.Data(), "gfx/shot"));
    ASSERT_EQ(got.size(), 8u * 8 * 4);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // Gray 77 must come back exactly in the red byte, and alpha must follow the mask
            // column by column.
            EXPECT_EQ(got[(y * 8 + x) * 4], 77) << x << "," << y;
            EXPECT_EQ(got[(y * 8 + x) * 4 + 3], x < 4 ? 255 : 0) << x << "," << y;
        }
}

TEST_F(AssetCookerTest, OtherFilesAreCopiedAndASecondRunWritesNothing) {
    tree.PutRaw("levels/Sphinx/level.lvl", "Level { Name \"Sphinx\" }\n");
    tree.PutRaw("ui/Menu.txt", "Screen {}\n");
    tree.PutRaw("gfx/map.png", Encoded(Gray(4, 4, 9), "png"));

    const CookReport first = Cook();
    ASSERT_TRUE(first.failures.empty()) << first.failures.front().reason;
    // Two copies, the .lvl and the .txt; the .png counts as cooked, not copied.
    EXPECT_EQ(first.copied.size(), 2u);
    EXPECT_EQ(ReadBytes(tree.Data() / "levels/Sphinx/level.lvl"), ReadBytes(tree.Raw() / "levels/Sphinx/level.lvl"));

    // With nothing newer in the raw tree, the second run must report nothing and leave every name
    // and time in the data folder unchanged.
    const auto before = Snapshot(tree.Data());
    const CookReport second = Cook();
    EXPECT_TRUE(second.cooked.empty());
    EXPECT_TRUE(second.copied.empty());
    EXPECT_TRUE(second.failures.empty());
    EXPECT_EQ(Snapshot(tree.Data()), before);
}

TEST_F(AssetCookerTest, OnlyWhatIsNewerThanItsCopyIsWrittenAgain) {
    const fs::path level = tree.PutRaw("levels/a.lvl", "old\n");
    const fs::path picture = tree.PutRaw("gfx/a.png", Encoded(Gray(4, 4, 30), "png"));
    const fs::path alpha = tree.PutRaw("gfx/a_alpha.png", Encoded(Gray(4, 4, 255), "png"));
    ASSERT_TRUE(Cook().failures.empty());

    struct Case {
        fs::path touched;
        std::vector<std::string> cooked, copied;
    };
    // Each case names the raw file made newer and exactly what the cook must then rewrite.
    // Touching the alpha picture rewrites a.dds because the cooked colour picture takes its alpha
    // from it.
    const Case cases[] = {
        {level, {}, {"levels/a.lvl"}},
        {picture, {"gfx/a.dds"}, {}},
        {alpha, {"gfx/a.dds"}, {}},  // a newer alpha picture cooks its colour picture again
    };
    for (const Case& c : cases) {
        // The file is aged by 60 before its cook and by -60 after, so the next case starts with
        // that file's time as it was.
        GameTree::Age(c.touched, 60);
        const CookReport report = Cook();
        EXPECT_EQ(report.cooked, c.cooked) << c.touched;
        EXPECT_EQ(report.copied, c.copied) << c.touched;
        GameTree::Age(c.touched, -60);
    }

    // The editor saves a level: the next cook plays the saved one.
    tree.PutRaw("levels/a.lvl", "saved\n");
    // The rewritten level is aged by 120 before the cook, which must then replace the old text of
    // its copy.
    GameTree::Age(level, 120);
    Cook();
    const Bytes copied = ReadBytes(tree.Data() / "levels/a.lvl");
    EXPECT_EQ(std::string(copied.begin(), copied.end()), "saved\n");
}

TEST_F(AssetCookerTest, DamagedPictureFailsAloneAndKeepsItsOldCopy) {
    Bytes damaged = Encoded(Gray(8, 8, 1), "png");
    // Halving the encoded bytes cuts the picture inside its data, so loading it fails.
    damaged.resize(damaged.size() / 2);
    const fs::path bad = tree.PutRaw("gfx/bad.png", damaged);
    tree.PutRaw("gfx/good.png", Encoded(Gray(4, 4, 2), "png"));
    tree.PutRaw("notes.txt", "kept\n");
    fs::create_directories(tree.Data() / "gfx");
    // An earlier .dds with known text; after the failed cook it must still read "previous".
    std::ofstream(tree.Data() / "gfx/bad.dds") << "previous";
    GameTree::Age(tree.Data() / "gfx/bad.dds", -60);

    const CookReport report = Cook();
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].file, bad.string());
    // The reason must fit on one line, matching the one-line failure format.
    EXPECT_EQ(report.failures[0].reason.find('\n'), std::string::npos);
    EXPECT_EQ(report.cooked, std::vector<std::string>{"gfx/good.dds"});
    EXPECT_EQ(report.copied, std::vector<std::string>{"notes.txt"});
    const Bytes kept = ReadBytes(tree.Data() / "gfx/bad.dds");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
    // Any name containing ".cooking-" left in the data tree would be a temporary file that was not
    // removed.
    for (const auto& entry : fs::recursive_directory_iterator(tree.Data()))
        EXPECT_EQ(entry.path().filename().string().find(".cooking-"), std::string::npos) << entry.path();
}

// Pictures of one name in two kinds: the loader would take one of them
// whatever the artist changed last, so neither is cooked, the old copy
// stays and the clash is named; a third picture beside them is cooked.
TEST_F(AssetCookerTest, PicturesOfOneNameInTwoKindsAreNamedAndNotCooked) {
    const fs::path png = tree.PutRaw("gfx/pair.png", Encoded(Gray(4, 4, 10), "png"));
    const fs::path tga = tree.PutRaw("gfx/pair.tga", Encoded(Gradient(4, 4, false), "tga"));
    GameTree::Age(png, -120);
    tree.PutRaw("gfx/single.png", Encoded(Gray(4, 4, 20), "png"));
    fs::create_directories(tree.Data() / "gfx");
    std::ofstream(tree.Data() / "gfx/pair.dds") << "previous";
    GameTree::Age(tree.Data() / "gfx/pair.dds", -300);

    const CookReport report = Cook();
    ASSERT_EQ(report.failures.size(), 1u);
    // The failure is filed under pair.png, and its reason names both raw files in that order.
    EXPECT_EQ(report.failures[0].file, png.string());
    EXPECT_NE(report.failures[0].reason.find("gfx/pair.png and gfx/pair.tga"), std::string::npos) << report.failures[0].reason;
    EXPECT_EQ(report.cooked, std::vector<std::string>{"gfx/single.dds"});
    const Bytes kept = ReadBytes(tree.Data() / "gfx/pair.dds");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
}

// The game finds a name in its data folder ignoring letter case, one
// component at a time: a raw file goes over the file the game reads for its
// name, in the folders the game reads, whatever case the raw tree spells
// them in; a new name keeps the raw spelling. Raw files whose names differ
// only by case are a clash: both are named, neither is written.
TEST_F(AssetCookerTest, FilesGoWhereTheGameReadsTheirNameWhateverItsLetterCase) {
    // Only the first four bytes of a cooked picture are compared, so "DDS " marks a written
    // picture without checking its pixels.
    const std::string dds = "DDS ";  // a cooked picture
    const Bytes picture = Encoded(Gray(4, 4, 40), "png");
    auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    // Each case first places files in the data folder and then adds raw files. After the cook it
    // checks how chosen data files start and which exact-case names must not exist. For a clash,
    // it also checks the raw names that one failure must mention.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> data;  // in the data folder before
        std::vector<std::pair<std::string, Bytes>> raw;
        std::vector<std::pair<std::string, std::string>> want;  // data file -> how it starts after
        std::vector<std::string> absent;                        // data names (exact case) not made
        std::vector<std::string> clash;                         // raw names one failure names
    };
    const Case cases[] = {
        {"existing folder in another case",
         {{"levels/Classic/Vale01.lvl", "old"}},
         {{"levels/classic/Vale01.lvl", text("new")}},
         {{"levels/Classic/Vale01.lvl", "new"}},
         {"levels/classic"},
         {}},
        {"existing file in another case",
         {{"levels/Classic/Vale01.lvl", "old"}},
         {{"LEVELS/classic/vale01.LVL", text("new")}},
         {{"levels/Classic/Vale01.lvl", "new"}},
         {"LEVELS", "levels/classic", "levels/Classic/vale01.LVL"},
         {}},
        {"new folder, spelt two ways in the raw tree",
         {{"levels/Classic/Vale01.lvl", "old"}},
         {{"levels/Fresh/a.lvl", text("a")}, {"levels/fresh/b.lvl", text("b")}},
         {{"levels/Fresh/a.lvl", "a"}, {"levels/Fresh/b.lvl", "b"}, {"levels/Classic/Vale01.lvl", "old"}},
         {"levels/fresh"},
         {}},
        {"two raw names differing by case",
         {{"levels/Classic/Vale01.lvl", "old"}},
         {{"levels/classic/Vale01.lvl", text("one")}, {"levels/Classic/vale01.lvl", text("two")}},
         {{"levels/Classic/Vale01.lvl", "old"}},
         {"levels/classic", "levels/Classic/vale01.lvl"},
         {"levels/Classic/vale01.lvl", "levels/classic/Vale01.lvl"}},
        {"picture cooked over its picture in another case",
         {{"GFX/ball.dds", "old"}},
         {{"gfx/Ball.png", picture}},
         {{"GFX/ball.dds", dds}},
         {"gfx", "GFX/Ball.dds"},
         {}},
        {"two raw pictures differing by case",
         {{"gfx/ball.dds", "old"}},
         {{"gfx/Ball.png", picture}, {"gfx/ball.png", picture}},
         {{"gfx/ball.dds", "old"}},
         {"gfx/Ball.dds"},
         {"gfx/Ball.png", "gfx/ball.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case keeps one case's files out of the next.
        GameTree game;
        for (const auto& [name, content] : c.data) {
            fs::create_directories((game.Data() / name).parent_path());
            std::ofstream(game.Data() / name) << content;
            GameTree::Age(game.Data() / name, -60);
        }
        for (const auto& [name, bytes] : c.raw) game.PutRaw(name, bytes);

        const CookReport report = AssetCooker(game.Raw(), game.Data()).Run();
        for (const auto& [name, start] : c.want) {
            const Bytes got = ReadBytes(game.Data() / name);
            // Only a prefix of length start.size() is compared; for example, "DDS " is compared
            // against the start of a whole cooked file.
            EXPECT_EQ(std::string(got.begin(), got.end()).substr(0, start.size()), start) << name;
        }
        // The exact spelling is checked, so these absences hold only on a file system that tells
        // names apart by case.
        for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(game.Data() / name)) << name;
        if (c.clash.empty()) {
            EXPECT_TRUE(report.failures.empty()) << report.failures.front().reason;
            continue;
        }
        ASSERT_EQ(report.failures.size(), 1u);
        for (const std::string& name : c.clash)
            EXPECT_NE(report.failures[0].reason.find(name), std::string::npos) << report.failures[0].reason;
        // In these clash cases nothing at all is written, so no cooked or copied name may be
        // reported.
        EXPECT_TRUE(report.cooked.empty());
        EXPECT_TRUE(report.copied.empty());
    }
}

TEST(WriteFileReplacing, FailureLeavesNoTemporaryFileAndReportsIt) {
    testing::TempFolder folder;
    const fs::path target = folder.Path() / "out" / "busy.dds";
    // A folder sitting at the target's own path makes the write fail.
    fs::create_directories(target / "inside");  // a folder where the file should go
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(target, Bytes{1, 2, 3}, error));
    EXPECT_NE(error.find("busy.dds"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // Only the blocking folder may remain in "out": exactly one entry means no temporary file was
    // left beside it.
    std::size_t items = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path() / "out")) ++items;
    EXPECT_EQ(items, 1u);

    // The second call checks that missing parent folders are made, two levels deep here.
    EXPECT_TRUE(WriteFileReplacing(folder.Path() / "new/deeper/file.bin", Bytes{7, 8}, error)) << error;
    EXPECT_EQ(ReadBytes(folder.Path() / "new/deeper/file.bin"), (Bytes{7, 8}));
}

TEST(FindCookerFolders, FindsRawDataAndTheGameFoldersDataFolder) {
    struct Case {
        std::vector<std::string> folders;
        std::vector<std::string> files;
        const char* wantData;  // relative to the root; null: an error
    };
    // The cases cover: the usual layout with another bin folder under Tools; a lower-case raw
    // folder; each folder missing; and two data folders, settled by the game program or left
    // ambiguous.
    const Case cases[] = {
        {{"RawData", "bin/data", "Tools/AssetCooker/bin"}, {}, "bin/data"},
        {{"rawdata", "game/data"}, {}, "game/data"},
        {{"bin/data"}, {}, nullptr},                                        // no raw data
        {{"RawData", "bin"}, {}, nullptr},                                  // no data folder
        {{"RawData", "bin/data", "old/data"}, {"bin/zemti"}, "bin/data"},  // the one with the game
        {{"RawData", "bin/data", "old/data"}, {}, nullptr},                 // ambiguous
    };
    for (const Case& c : cases) {
        testing::TempFolder folder;
        for (const std::string& f : c.folders) fs::create_directories(folder.Path() / f);
        for (const std::string& f : c.files) std::ofstream(folder.Path() / f) << "x";
        fs::path raw, data;
        std::string error;
        const bool found = FindCookerFolders(folder.Path(), raw, data, error);
        // c.folders.back() identifies the case in the failure message.
        ASSERT_EQ(found, c.wantData != nullptr) << c.folders.back() << ": " << error;
        if (found) {
            EXPECT_EQ(data, folder.Path() / c.wantData);
            // The raw folder's name is compared in lower case because "rawdata" is accepted as
            // well as "RawData".
            std::string name = raw.filename().string();
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(name, "rawdata");
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// ------------------------------------------------------------ the program

struct CookerRun {
    // -1 marks a program that did not exit normally.
    int status = -1;
    std::string out, err;
};

CookerRun RunCooker(const fs::path& scratch, const std::string& arguments) {
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    // The program and paths are wrapped in single quotes for the shell. Standard output and
    // standard error go to separate files, so each stream can be checked alone.
    const std::string command = std::string("'") + ZEMTI_ASSET_COOKER_PROGRAM + "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    CookerRun run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status; WEXITSTATUS gives the exit code only when WIFEXITED says
    // the program exited normally.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes o = ReadBytes(out), e = ReadBytes(err);
    run.out.assign(o.begin(), o.end());
    run.err.assign(e.begin(), e.end());
    return run;
}

std::string LauncherArguments(const fs::path& root) {
    std::string game = root.string();
    // Every "/" becomes "\" as the launcher passes it, so "/tmp/a" arrives as "\tmp\a" and the
    // cooker's backslash handling is exercised too.
    std::replace(game.begin(), game.end(), '/', '\\');
    return "-game '" + game + "' -platform linux -pak false";
}

TEST(AssetCookerProgram, IsBuiltWhereTheDeveloperToolsLaunchIt) {
    // The launcher takes the raw data folder beside the game folder, drops its
    // last component (R), and runs R/Tools/AssetCooker/bin/<last component of R>/AssetCooker.
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    // For example, ZEMTI_BINARY_DIR "/b/out" gives raw "/b/out/RawData", r "/b/out" and leaf
    // "out", so the program is expected at "/b/out/Tools/AssetCooker/bin/out/AssetCooker".
    const std::string raw = std::string(binary) + "/RawData";
    const std::string r = raw.substr(0, raw.rfind('/'));
    const std::string leaf = r.substr(r.rfind('/') + 1);
    const fs::path program = r + "/Tools/AssetCooker/bin/" + leaf + "/AssetCooker";
    EXPECT_TRUE(fs::is_regular_file(program)) << program;
    // fs::equivalent checks that it is the very file these tests run, not just some file at that
    // path.
    EXPECT_TRUE(fs::equivalent(program, ZEMTI_ASSET_COOKER_PROGRAM));
}

TEST(AssetCookerProgram, CooksTheTreeOfTheLauncherLine) {
    GameTree tree;
    testing::TempFolder scratch;
    tree.PutRaw("gfx/logo.jpg", Encoded(Gray(8, 8, 120), "jpg"));
    tree.PutRaw("levels/one.lvl", "x\n");
    const CookerRun run = RunCooker(scratch.Path(), LauncherArguments(tree.Root()));
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    // Standard error must be empty on success because the program sends the engine's log lines to
    // standard output.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(tree.Data() / "gfx/logo.dds"));
    EXPECT_TRUE(fs::exists(tree.Data() / "levels/one.lvl"));
}

// An artist's broken picture, whatever is wrong with it: status 1, one
// line on standard error naming the file and what is wrong in words, and no
// engine assertion report on either stream; the good picture beside it is
// cooked.
TEST(AssetCookerProgram, ABrokenPictureGivesStatusOneAndOneClearLineNamingIt) {
    Bytes cut = Encoded(Gray(16, 16, 1), "png");
    cut.resize(cut.size() / 2);
    Bytes badJpeg = Encoded(Gray(8, 8, 1), "jpg");
    // The cases cover a PNG signature followed by text, truncated PNG, JPEG and TGA data, plain
    // text, and a five-byte TGA header.
    badJpeg.resize(40);
    Bytes cutTga = Encoded(Gradient(16, 16, false), "tga");
    cutTga.resize(cutTga.size() / 2);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"gfx/broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', ' ', 'd', 'a', 'm', 'a', 'g', 'e', 'd'}},
        {"gfx/cut.png", cut},
        {"gfx/text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
        {"gfx/cut.jpg", badJpeg},
        {"gfx/cut.tga", cutTga},
        {"gfx/header.tga", Bytes{0, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameTree tree;
        testing::TempFolder scratch;
        const fs::path broken = tree.PutRaw(c.name, c.bytes);
        tree.PutRaw("gfx/fine.png", Encoded(Gray(4, 4, 50), "png"));
        const CookerRun run = RunCooker(scratch.Path(), LauncherArguments(tree.Root()));
        EXPECT_EQ(run.status, 1);
        // Exactly one newline on standard error: the single failure line, with nothing from the
        // engine.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        const std::string named = "AssetCooker: " + broken.string() + ": not a readable picture: ";
        // rfind from position 0 succeeds only when the line starts with the expected prefix.
        EXPECT_EQ(run.err.rfind(named, 0), 0u) << run.err;
        // More than 4 characters after the prefix means a reason was actually given.
        EXPECT_GT(run.err.size(), named.size() + 4) << "no reason given: " << run.err;
        for (const std::string& stream : {run.out, run.err}) {
            EXPECT_EQ(stream.find("ASSERTION FAILURE"), std::string::npos) << stream;
            EXPECT_EQ(stream.find("Expression was"), std::string::npos) << stream;
        }
        // The engine's warnings on the way may name its units; the line
        // for the artist does not.
        EXPECT_EQ(run.err.find("ImageDataLoadSave"), std::string::npos) << run.err;
        // The good picture beside the broken one must still be cooked.
        EXPECT_TRUE(fs::exists(tree.Data() / "gfx/fine.dds"));
    }
}

TEST(AssetCookerProgram, BadCommandLineOrTreeGivesStatusOne) {
    GameTree tree;
    testing::TempFolder scratch;
    // Three argument lines that must fail: no -game, a platform other than linux, and a game
    // folder that does not exist.
    for (const std::string& arguments :
         {std::string("-platform linux"), "-game '" + tree.Root().string() + "' -platform win32",
          "-game '" + (tree.Root() / "missing").string() + "'"}) {
        const CookerRun run = RunCooker(scratch.Path(), arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        // Even a bad command line yields exactly one line on standard error.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace tesk::cooker::tests
