#pragma once
// What the adventure's end-of-level tally says on its canopic jar row and
// its figure rows (the level's and the campaign's scores), and which jar
// slots of a level's display show a jar, read from pictures of the
// 1024 x 768 game window (DrivenGame::Picture). A count is written in the
// tally's own font: its ink is matched against the figures of that font's
// page in the data folder, shape for shape, so the test reads what the
// player reads.
//
//   const JarSight sight(dataFolder);            // the tally's layout and font
//   ImageData frame;
//   game.Picture(&frame);
//   const TallyJars row = sight.ReadTally(frame);   // row.count, row.caught
//   sight.ReadNumber(frame, "TotalScore");           // 61377 for "61,377"
//   const int lit = sight.CountShownJars(frame, "Classic_Hud");

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "engine/image/ImageData.h"

namespace tesk::testing {

struct TallyJars {
  int count = -1;        // the jars held; -1 when no single figure stands there
  bool caught = false;   // "A canopic jar was caught!" stands beside the count
  bool allFour = false;  // the row says all four are collected (no count)
};

class JarSight {
 public:
  // Reads the tally screen's layout ("EndOfLevelAdventureClassic" of the
  // data's screen files), its font's page and the level displays' slots.
  // Another screen's figure widgets read as well (ReadNumber on "Stats1").
  explicit JarSight(const std::filesystem::path& dataFolder, const std::string& tally = "EndOfLevelAdventureClassic");
  // Empty when everything needed was found; else what was missing.
  const std::string& Problem() const { return m_problem; }

  TallyJars ReadTally(const ImageData& window) const;
  // The number a figure widget of the tally shows ("LevelScore",
  // "ScoreWithoutLevel", "TotalScore", ...), its thousands' delimiters
  // passed over; nothing when the box is blank or a sign is not told apart.
  std::optional<std::uint64_t> ReadNumber(const ImageData& window, const std::string& widget) const;
  // Whether the widget's box shows any text (a row shown or left out).
  bool ShowsInk(const ImageData& window, const std::string& widget) const;
  // Whether two widgets' boxes of one size, in two pictures, show the same
  // text: their ink differs in at most a few pixels (a row that moved).
  bool SameInk(const ImageData& a, const std::string& widgetA, const ImageData& b, const std::string& widgetB) const;
  // How many of the display's four jar slots show a jar (its pale body),
  // not the dark empty slot; -1 for a display without jar slots.
  int CountShownJars(const ImageData& window, const std::string& hud) const;

 private:
  // A figure of a font: its ink on its page, cropped to its box.
  struct Shape {
    int figure = 0;
    std::vector<bool> ink;
    int width = 0, height = 0;
  };
  // The figure a sign's ink (cropped to its box, width x height) shows,
  // told apart clearly from every other; -1 when none is.
  static int MatchFigure(const std::vector<Shape>& figures, const std::vector<bool>& seen, int width, int height);
  // How much of a sign's ink (cropped to its box, width x height) differs
  // from a figure's drawn at that size, at the best of the nine placements
  // a pixel apart: 0 for the same ink, 1 for none alike.
  static float PixelDistance(const Shape& figure, const std::vector<bool>& seen, int width, int height);
  // The figures of the font a style writes in, read from its page once
  // per style.
  const std::vector<Shape>& FiguresOf(const std::string& style) const;
  // A widget's box on the tally screen, read from the data once.
  const std::optional<CanvasBox>& BoxOf(const std::string& widget) const;

  std::filesystem::path m_data;
  std::string m_screen;
  std::string m_problem;
  // The tally's count and the words beside it, in canvas units.
  CanvasBox m_count, m_desc;
  mutable std::map<std::string, std::vector<Shape>> m_figures;  // by style
  // The jar slots of each display asked about, read from the data once.
  mutable std::map<std::string, std::vector<CanvasBox>> m_slots;
  // The figure widgets' boxes, read from the data once.
  mutable std::map<std::string, std::optional<CanvasBox>> m_numberBoxes;
};

}  // namespace tesk::testing
