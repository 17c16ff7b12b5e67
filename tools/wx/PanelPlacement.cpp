#include "tools/wx/PanelPlacement.h"

#include <algorithm>
#include <vector>

namespace tesk {

namespace {

std::int64_t Overlap1d(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Onto the screen along one axis; a panel longer than the screen keeps its
// start on it.
std::int64_t OntoScreen(std::int64_t at, std::int64_t length, std::int64_t start, std::int64_t screenLength) {
  return std::max(start, std::min(at, start + screenLength - length));
}

}  // namespace

std::int64_t CoveredArea(const DisplayArea& game, const PanelPlace& at, std::int32_t width, std::int32_t height) {
  const std::int64_t x = Overlap1d(at.x, std::int64_t{at.x} + width, game.x, std::int64_t{game.x} + game.width);
  const std::int64_t y = Overlap1d(at.y, std::int64_t{at.y} + height, game.y, std::int64_t{game.y} + game.height);
  return x * y;
}

bool GameHidesThePanel(const DisplayArea& game, const DisplayArea& panel) {
  const std::int64_t area = std::int64_t{panel.width} * panel.height;
  if (panel.width <= 0 || panel.height <= 0) return false;
  const std::int64_t covered = CoveredArea(game, PanelPlace{panel.x, panel.y}, panel.width, panel.height);
  return (area - covered) * 10 < area;
}

PanelPlace PlaceBesideTheGame(const DisplayArea& game, std::int32_t width, std::int32_t height,
                              const DisplayArea& screen) {
  const std::int64_t gameRight = std::int64_t{game.x} + game.width;
  const std::int64_t gameBottom = std::int64_t{game.y} + game.height;
  const std::int64_t screenRight = std::int64_t{screen.x} + screen.width;
  const std::int64_t screenBottom = std::int64_t{screen.y} + screen.height;
  struct Candidate {
    std::int64_t x, y;
  };
  // Beside the game first; then every pair of the places where the panel
  // covers least along each axis (its edges against the game's or the
  // screen's), which holds the least of all.
  std::vector<Candidate> candidates = {
      {gameRight, game.y}, {game.x - width, game.y}, {game.x, gameBottom}, {game.x, game.y - height}};
  const std::int64_t xs[] = {gameRight, game.x - width, screenRight - width, screen.x};
  const std::int64_t ys[] = {gameBottom, game.y - height, screenBottom - height, screen.y};
  for (std::int64_t x : xs) {
    for (std::int64_t y : ys) candidates.push_back({x, y});
  }

  PanelPlace best;
  std::int64_t bestCovered = -1;
  for (const Candidate& c : candidates) {
    const PanelPlace at{static_cast<std::int32_t>(OntoScreen(c.x, width, screen.x, screen.width)),
                        static_cast<std::int32_t>(OntoScreen(c.y, height, screen.y, screen.height))};
    const std::int64_t covered = CoveredArea(game, at, width, height);
    if (bestCovered < 0 || covered < bestCovered) {
      best = at;
      bestCovered = covered;
    }
  }
  return best;
}

}  // namespace tesk
