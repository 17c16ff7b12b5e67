#pragma once
// What the adventure's end-of-level tally says on its canopic jar row, and
// which jar slots of a level's display show a jar, read from pictures of
// the 1024 x 768 game window (DrivenGame::Picture). The row's count is a
// figure in the tally's own font: its ink is matched against the figures
// of that font's page in the data folder, shape for shape, so the test
// reads what the player reads.
//
//   const JarSight sight(dataFolder);            // the tally's layout and font
//   ImageData frame;
//   game.Picture(&frame);
//   const TallyJars row = sight.ReadTally(frame);   // row.count, row.caught
//   const int lit = sight.CountShownJars(frame, "Classic_Hud");

#include <filesystem>
#include <map>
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
  explicit JarSight(const std::filesystem::path& dataFolder, const std::string& tally = "EndOfLevelAdventureClassic");
  // Empty when everything needed was found; else what was missing.
  const std::string& Problem() const { return m_problem; }

  TallyJars ReadTally(const ImageData& window) const;
  // How many of the display's four jar slots show a jar (its pale body),
  // not the dark empty slot; -1 for a display without jar slots.
  int CountShownJars(const ImageData& window, const std::string& hud) const;

 private:
  // A figure's ink, scaled to kRows rows with its width in proportion.
  struct Shape {
    int figure = 0;
    std::vector<float> cells;  // kRows x kColumns
  };
  static constexpr int kRows = 16;
  static constexpr int kColumns = 16;
  // growLeft, growRight: columns the ink's box takes in beside it.
  static std::vector<float> ShapeOf(const std::vector<bool>& ink, int width, int height, int growLeft = 0,
                                    int growRight = 0);

  std::filesystem::path m_data;
  std::string m_problem;
  // The tally's count and the words beside it, in canvas units.
  CanvasBox m_count, m_desc;
  std::vector<Shape> m_figures;
  // The jar slots of each display asked about, read from the data once.
  mutable std::map<std::string, std::vector<CanvasBox>> m_slots;
};

}  // namespace tesk::testing
