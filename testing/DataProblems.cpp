#include "testing/DataProblems.h"

#include <sstream>

namespace tesk::testing {

namespace {

struct Sign {
  const char* kind;
  // A text the engine or the game puts in such a line (matched as it
  // stands, case and all).
  const char* text;
};

// What the engine and the game log when a piece of data is missing or
// unreadable. The more particular kinds come first: a line is counted once,
// for the first sign it holds.
const Sign kSigns[] = {
    // Pictures (Texture, the UI's widgets and styles, the cursors).
    {"texture", "Could not load image for texture"},
    {"texture", "Could not read image '"},
    {"texture", "could not be created on the graphics device"},
    {"texture", "unkown texture '"},
    {"texture", "Unknown texture '"},
    {"texture", "Alpha picture '"},
    {"texture", "missing texture"},
    {"texture", "Could not load cursor texture"},
    // Sounds (the catalogue and its entries, and what plays them).
    {"sound", "that does not exist."},
    {"sound", "The sound catalogue '"},
    {"sound", "the sound '"},
    {"sound", "opening sound file '"},
    {"sound", "unknown sound"},
    // Effects.
    {"effect", "Unknown effect definition '"},
    {"effect", "Failed to load effect file"},
    {"effect", "Unknown effect"},
    // Animations (sequences, the UI's animations and a screen's in and out).
    {"animation", "Could not load animations for sequence '"},
    {"animation", "Skipped the rest of sequence file '"},
    {"animation", "unkown animation '"},
    {"animation", "Unknown animation '"},
    {"animation", ", anim not found"},
    {"animation", "animation '"},
    // Fonts.
    {"font", "WARNING: Font file '"},
    {"font", "WARNING: Font page '"},
    {"font", "has no font file"},
    // Localized strings shown as their own keys.
    {"string", "Localized string '"},
    {"string", "Could not read the string file '"},
    // Screens.
    {"screen", "ERROR: No screen "},
    {"screen", "is missing: achievements are not shown"},
    // Widgets and their styles.
    {"widget", "no such widget"},
    {"widget", "has no widget '"},
    {"widget", "': 'InputText' is not a text box"},
    {"widget", "Failed to load widget"},
    {"widget", "Unknown style '"},
    {"widget", "Invalid text horizontal alignment"},
    {"widget", "Invalid text vertical alignment"},
    // Any other data file that could not be found or read as written.
    {"data error", "Could not find config file named '"},
    {"data error", "Could not find included file '"},
    {"data error", "Syntax error"},
    {"data error", "Validation error"},
    {"data error", "Parse error"},
    {"data error", "ASSERTION FAILURE"},
    {"data error", "stopped at line"},
    {"data error", "could not be read"},
    {"data error", "Could not find"},
    {"data error", "Cannot find"},
    {"data error", "Can't find"},
    {"data error", "not found"},
    {"data error", "is not a valid"},
    {"data error", "is unknown"},
    {"data error", "ERROR"},
    {"data error", "Error"},
};

bool Expected(const std::string& line, const std::vector<std::string>& expected) {
  for (const std::string& text : expected) {
    if (!text.empty() && line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<DataProblem> FindDataProblems(const std::string& log, const std::vector<std::string>& expected) {
  std::vector<DataProblem> problems;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Expected(line, expected)) continue;
    for (const Sign& sign : kSigns) {
      if (line.find(sign.text) != std::string::npos) {
        problems.push_back({sign.kind, line});
        break;
      }
    }
  }
  return problems;
}

std::string DescribeDataProblems(const std::vector<DataProblem>& problems) {
  std::string text;
  for (const DataProblem& problem : problems) text += problem.kind + ": " + problem.line + "\n";
  return text;
}

}  // namespace tesk::testing
