#pragma once
// The lines of the game's log that tell of data the game asked for and did
// not find (a texture, a sound, an effect, an animation, a font, a localized
// string shown as its own key, a screen, a widget) or could not read (a
// data file's error), each with its kind. An end-to-end test that plays
// the sample data hands its log to FindDataProblems and expects nothing:
//
//   const std::vector<DataProblem> problems = FindDataProblems(game.Log());
//   EXPECT_TRUE(problems.empty()) << DescribeDataProblems(problems);
//
// A test that feeds the game bad data on purpose names the lines it expects
// in `expected` (any line holding one of those texts is passed over).

#include <string>
#include <vector>

namespace tesk::testing {

struct DataProblem {
  // "texture", "sound", "effect", "animation", "font", "string", "screen",
  // "widget" or "data error".
  std::string kind;
  // The whole log line.
  std::string line;
};

// Every line of `log` (a log file's or an output stream's text) that tells
// of a missing or unreadable piece of data, in order, except the lines that
// hold one of `expected`.
std::vector<DataProblem> FindDataProblems(const std::string& log, const std::vector<std::string>& expected = {});

// The problems one per line ("texture: WARNING: Could not load ..."), for a
// failure message; "" when there are none.
std::string DescribeDataProblems(const std::vector<DataProblem>& problems);

}  // namespace tesk::testing
