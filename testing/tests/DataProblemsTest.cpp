/*
 * Tests FindDataProblems and DescribeDataProblems on log text. The first test wraps each sample
 * line between two ordinary lines and expects exactly one problem, whose kind and line match the
 * case. The second checks three things: ordinary lines give nothing, the description gives "kind:
 * line" for each problem in log order, and a list of expected substrings passes over the problems
 * that match.
 */
#include "testing/DataProblems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

// Lines as the engine and the game write them, each with the kind it tells
// of.
TEST(DataProblemsTest, EachKindOfMissingDataIsFoundByTheLineItsCodeWrites) {
  // Each case pairs a log line with the kind FindDataProblems must give it.
  struct Case {
    const char* line;
    const char* kind;
  };
  // Most kinds appear in several wordings, each as a case of its own, so every wording is checked
  // separately.
  const Case cases[] = {
      {"WARNING: Could not load image for texture 'gfx/ui/knob'", "texture"},
      {"Could not read image 'gfx/logo.png': the file is truncated", "texture"},
      {"Widget 'Logo', line 12, unkown texture 'gfx/none'.", "texture"},
      {"Tried to play sound 'Fanfare' that does not exist.", "sound"},
      {"Could not locate file sounds/x.ogg (the sound 'Boom' is left out)", "sound"},
      {"Unknown effect definition 'sparkle'", "effect"},
      {"Could not load animations for sequence 'Ball_Roll'", "animation"},
      {"Widget 'Spin', line 3, unkown animation 'spin'.", "animation"},
      {"Trying to set in anim name for screen Paused to Drop, anim not found", "animation"},
      {"The falling catchable's animation 'Gem' is missing; it falls as a plain disc.", "animation"},
      {"Font 'HudSmall' has no font file; its texts are not drawn.", "font"},
      {"WARNING: Font page 'locale/fonts/Menu_Common1' has no picture; the glyphs of font file 'x' on it are left "
       "empty.",
       "font"},
      {"Localized string '#PlayAgain' is missing; it shows as its key.", "string"},
      {"ERROR: No screen Shop found", "screen"},
      {"The screen \"AchievementNotice\" is missing: achievements are not shown.", "screen"},
      {"ERROR: SetSelectedWidget( \"OK\" ) - no such widget in screen \"Paused\".", "widget"},
      {"The dialog screen 'NewPlayer' has no widget 'InputText'.", "widget"},
      {"Unknown style 'Pill' defined on widget 'Help' on screen 'MainMenu'", "widget"},
      {"Could not find config file named 'Default.cfg'", "data error"},
      {"Validation error on line 4 of 'ShooterDefs.txt' on key 'speed': ", "data error"},
      {"GameUI: reading 'UIScreens/Shops.txt' stopped at line 9: Couldn't find expected '{' character.",
       "data error"},
      {"ERROR: Unknown command \"Lod\"; type HELP for a list of commands.", "data error"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's line to any failure reported inside this iteration.
    SCOPED_TRACE(c.line);
    // The lines "Loading..." and "Done." around the case must not count, and the found line must
    // come back without its newline.
    const std::vector<DataProblem> found = FindDataProblems(std::string("Loading...\n") + c.line + "\nDone.\n");
    // ASSERT ends the test on a wrong count before found[0] is read, and the description shows
    // what was found instead.
    ASSERT_EQ(found.size(), 1u) << DescribeDataProblems(found);
    EXPECT_EQ(found[0].kind, c.kind);
    EXPECT_EQ(found[0].line, c.line);
  }
}

TEST(DataProblemsTest, AnOrdinaryLogHasNoneAndExpectedLinesArePassedOver) {
  // The first line ends in "\r\n", so a Windows line ending must not make a line a problem either.
  const std::string ordinary =
      "Starting up subsystem 'Texture System'\r\n"
      "Parsing UI File 'UIScreens/MainMenu.txt'...\n"
      "GameUI: pushing screen MainMenu\n"
      "Setting ApplicationTimescale to 4x normal speed\n"
      "MessageBox answered Yes (policy safe)\n";
  EXPECT_TRUE(FindDataProblems(ordinary).empty()) << DescribeDataProblems(FindDataProblems(ordinary));

  const std::string log = ordinary +
                          "ERROR: Unknown command \"Bogus\"; type HELP for a list of commands.\n"
                          "Unknown effect definition 'nothing'\n";
  const std::vector<DataProblem> all = FindDataProblems(log);
  // One problem per bad line, and none from the ordinary lines that come before them.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(DescribeDataProblems(all),
            "data error: ERROR: Unknown command \"Bogus\"; type HELP for a list of commands.\n"
            "effect: Unknown effect definition 'nothing'\n");
  // The second argument lists expected text: the problem whose line contains "\"Bogus\"" is passed
  // over, and only the effect is left.
  const std::vector<DataProblem> rest = FindDataProblems(log, {"\"Bogus\""});
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].kind, "effect");
}

}  // namespace
}  // namespace tesk::testing
