// The adventure tally's canopic jar row as the end-to-end tests read it:
// frames made of a real tally's jar row (app/tests/frames/, cut from
// 1024 x 768 frames of the game window at x 300, y 612) laid on parchment,
// read with the sample data's screens and font. The figure is told from its
// shape, not its width: a "1" beside the words reads 1, a "0" reads 0.

#include "app/tests/TallyJars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/WindowCapture.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

// A 1024 x 768 frame of parchment with the row laid where it was, its top
// left corner at (x, y) (none for an empty file name).
ImageData TallyWithRow(const std::string& file, int atX = 300, int atY = 612) {
  ImageData frame;
  std::uint8_t* out = frame.Allocate(1024 * 768 * 3, IMAGE_DATA_RGB, 1024, 768);
  for (int i = 0; i < 1024 * 768; ++i) {
    out[3 * i] = 230;
    out[3 * i + 1] = 200;
    out[3 * i + 2] = 160;
  }
  if (file.empty()) return frame;
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const ImageData row = ReadPicture(fs::path(source ? source : ".") / "app" / "tests" / "frames" / file);
  EXPECT_FALSE(row.IsEmpty()) << file;
  for (int y = 0; y < row.GetHeight(); ++y) {
    for (int x = 0; x < row.GetWidth(); ++x) {
      const Rgba c = row.GetPixelColor(x, y);
      std::uint8_t* p = out + 3 * ((atY + y) * 1024 + atX + x);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return frame;
}

fs::path BuiltData() {
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "bin" / "data";
}

TEST(TallyJars, TheRowsCountAndWordsAreReadAsThePlayerReadsThem) {
  if (!fs::exists(BuiltData() / "locale/fonts")) GTEST_SKIP() << "the sample data is not built";
  const JarSight sight(BuiltData());
  ASSERT_EQ(sight.Problem(), "");
  struct Case {
    const char* file;
    int count;
    bool caught;
  };
  const Case cases[] = {
      {"tally-jars-0.png", 0, false},
      // The same "0" a pixel to the right on the screen: its smoothed left
      // edge falls short of ink.
      {"tally-jars-0-offset.png", 0, false},
      {"tally-jars-0-caught.png", 0, true},
      {"tally-jars-1.png", 1, false},
      {"tally-jars-1-caught.png", 1, true},
      {"tally-jars-3.png", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TallyJars row = sight.ReadTally(TallyWithRow(c.file));
    EXPECT_EQ(row.count, c.count);
    EXPECT_EQ(row.caught, c.caught);
    EXPECT_FALSE(row.allFour);
  }
  // A row with nothing on it: no count, no words.
  const TallyJars blank = sight.ReadTally(TallyWithRow(""));
  EXPECT_EQ(blank.count, -1);
  EXPECT_FALSE(blank.caught);
}

// The figures of the score rows under a linear campaign's tally (cut at
// x 500, y 430 of its frame): the level score and the total in their large
// style, the campaign's so far, the coins and the next rank in the small
// one, read figure by figure past their thousands' delimiters; a row left
// blank reads nothing.
TEST(TallyJars, TheScoreRowsFiguresAreReadAsThePlayerReadsThem) {
  if (!fs::exists(BuiltData() / "locale/fonts")) GTEST_SKIP() << "the sample data is not built";
  const JarSight sight(BuiltData());
  const ImageData frame = TallyWithRow("tally-linear-scores.png", 500, 430);
  struct Case {
    const char* widget;
    std::optional<std::uint64_t> number;
  } const cases[] = {
      {"LevelScore", 5600},  {"ScoreWithoutLevel", 5600}, {"TotalScore", 11200},
      {"TotalCoins", 0},     {"NextRank", 60000},         {"CoinsScore", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    EXPECT_EQ(sight.ReadNumber(frame, c.widget), c.number);
  }
  EXPECT_TRUE(sight.ShowsInk(frame, "TotalScore"));
  EXPECT_FALSE(sight.ShowsInk(TallyWithRow(""), "TotalScore"));
}

}  // namespace
}  // namespace tesk::testing
