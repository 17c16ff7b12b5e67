#include "app/tests/TallyJars.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>

#include "app/tests/AdventureSteps.h"
#include "app/tests/CanvasPixels.h"
#include "testing/GameProcess.h"
#include "testing/WindowCapture.h"

namespace tesk::testing {

namespace fs = std::filesystem;

namespace {

// The tally's text (dark brown) against its parchment.
bool IsInk(const Rgba& p) { return p.r + p.g + p.b < 330; }

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
};

PixelBox ToPixels(const CanvasBox& box) {
  return {PixelX(box.x), PixelY(box.y), PixelX(box.x + box.width), PixelY(box.y + box.height)};
}

// The font the style writes in ("Font" of its block in UIStyles.txt).
std::string FontOfStyle(const fs::path& data, const std::string& style) {
  const std::vector<std::string> w = DataFileWords(ReadWholeFile(data / "UIStyles.txt"));
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] != "WidgetStyle" || w[i + 1] != style) continue;
    for (std::size_t j = i + 2; j + 1 < w.size() && w[j] != "WidgetStyle"; ++j) {
      if (w[j] == "Font") return w[j + 1];
    }
  }
  return std::string();
}

}  // namespace

std::vector<float> JarSight::ShapeOf(const std::vector<bool>& ink, int width, int height, int growLeft, int growRight) {
  // The ink's own box, scaled to kRows rows; the width keeps its proportion.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!ink[static_cast<std::size_t>(y * width + x)]) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  std::vector<float> cells(kRows * kColumns, 0.0f);
  if (right < 0) return cells;
  left = std::max(0, left - growLeft);
  right = std::min(width - 1, right + growRight);
  const float scale = static_cast<float>(kRows) / static_cast<float>(bottom - top + 1);
  std::vector<float> weight(cells.size(), 0.0f);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int row = std::min(kRows - 1, static_cast<int>((y - top + 0.5f) * scale));
      const int column = static_cast<int>((x - left + 0.5f) * scale);
      if (column >= kColumns) continue;
      const std::size_t cell = static_cast<std::size_t>(row * kColumns + column);
      weight[cell] += 1.0f;
      if (ink[static_cast<std::size_t>(y * width + x)]) cells[cell] += 1.0f;
    }
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (weight[i] > 0.0f) cells[i] /= weight[i];
  }
  return cells;
}

JarSight::JarSight(const fs::path& dataFolder, const std::string& tally) : m_data(dataFolder) {
  const std::optional<CanvasBox> count = WidgetBoxOf(dataFolder, tally, "TotalJars");
  const std::optional<CanvasBox> desc = WidgetBoxOf(dataFolder, tally, "JarsDesc");
  if (!count || !desc) {
    m_problem = "the screen " + tally + " has no TotalJars or JarsDesc";
    return;
  }
  m_count = *count;
  m_desc = *desc;
  const std::string font = FontOfStyle(dataFolder, count->style);
  if (font.empty()) {
    m_problem = "no font for the style '" + count->style + "'";
    return;
  }
  // The figures of the font's definition: their place on their page.
  const fs::path fonts = dataFolder / "locale/fonts";
  const std::string definition = ReadWholeFile(fonts / (font + "_Common.fontdef"));
  static const std::regex figure(
      R"re(FontChar "([0-9])" \{ FontPage (\d+) Position \((\d+), (\d+)\) Size \((\d+), (\d+)\))re");
  for (std::sregex_iterator it(definition.begin(), definition.end(), figure), end; it != end; ++it) {
    const ImageData page = ReadPicture(fonts / (font + "_Common" + (*it)[2].str() + ".png"));
    const int px = std::stoi((*it)[3]), py = std::stoi((*it)[4]), w = std::stoi((*it)[5]), h = std::stoi((*it)[6]);
    if (page.GetWidth() == 0 || w <= 0 || h <= 0) continue;
    std::vector<bool> ink(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) ink[static_cast<std::size_t>(y * w + x)] = page.GetPixelColor(px + x, py + y).a > 128;
    }
    m_figures.push_back({std::stoi((*it)[1]), ShapeOf(ink, w, h)});
  }
  if (m_figures.size() != 10) m_problem = "the font " + font + " gave " + std::to_string(m_figures.size()) + " figures";
}

TallyJars JarSight::ReadTally(const ImageData& window) const {
  TallyJars row;
  if (!m_problem.empty()) return row;
  const PixelBox count = ToPixels(m_count);
  const PixelBox desc = ToPixels(m_desc);
  const auto ink = [&](int x, int y) { return IsInk(window.GetPixelColor(x, y)); };

  // The count stands at the right of its box, on its own: the last run of
  // inked columns, up to a gap wider than between two figures.
  std::vector<int> columns;
  for (int x = count.x0; x < count.x1; ++x) {
    int n = 0;
    for (int y = count.y0; y < count.y1; ++y) n += ink(x, y);
    columns.push_back(n);
  }
  int right = static_cast<int>(columns.size()) - 1;
  while (right >= 0 && columns[static_cast<std::size_t>(right)] == 0) --right;
  int wordsEnd = desc.x1;  // the words beside the count end before it
  if (right >= 0) {
    int left = right, gap = 0;
    for (int x = right; x >= 0 && gap <= 6; --x) {
      if (columns[static_cast<std::size_t>(x)] > 0) {
        left = x;
        gap = 0;
      } else {
        ++gap;
      }
    }
    const int x0 = count.x0 + left, width = right - left + 1, height = count.y1 - count.y0;
    wordsEnd = std::min(wordsEnd, x0 - 8);
    // The figure with a column of parchment either side: a smoothed edge
    // that falls just short of ink on the screen may be ink on the font's
    // page, so the shape is also matched one column wider on either side.
    const int wide = width + 2;
    std::vector<bool> seen(static_cast<std::size_t>(wide * height));
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool on = ink(x0 + x, count.y0 + y);
        seen[static_cast<std::size_t>(y * wide + x + 1)] = on;
        if (on) top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // One figure is narrower than it is tall.
    if (bottom >= top && width < (bottom - top + 1)) {
      std::vector<std::vector<float>> shapes;
      for (int growLeft = 0; growLeft <= 1; ++growLeft) {
        for (int growRight = 0; growRight <= 1; ++growRight) {
          shapes.push_back(ShapeOf(seen, wide, height, growLeft, growRight));
        }
      }
      float best = std::numeric_limits<float>::max(), second = best;
      int bestFigure = -1;
      for (const Shape& figure : m_figures) {
        float distance = std::numeric_limits<float>::max();
        for (const std::vector<float>& shape : shapes) {
          float d = 0.0f;
          for (std::size_t i = 0; i < shape.size(); ++i) d += std::abs(shape[i] - figure.cells[i]);
          distance = std::min(distance, d);
        }
        if (distance < best) {
          second = best;
          best = distance;
          bestFigure = figure.figure;
        } else {
          second = std::min(second, distance);
        }
      }
      // Told apart clearly from every other figure.
      if (best < 0.7f * second) row.count = bestFigure;
    }
  }
  int words = 0;
  for (int y = desc.y0; y < desc.y1; ++y) {
    for (int x = desc.x0; x < wordsEnd; ++x) words += ink(x, y);
  }
  const bool said = words > 60;
  row.allFour = said && right < 0;
  row.caught = said && right >= 0;
  return row;
}

int JarSight::CountShownJars(const ImageData& window, const std::string& hud) const {
  auto slots = m_slots.find(hud);
  if (slots == m_slots.end()) {
    std::vector<CanvasBox> read;
    for (int n = 1; n <= 4; ++n) {
      if (const std::optional<CanvasBox> slot = WidgetBoxOf(m_data, hud, "CanopicJarSlot0" + std::to_string(n)))
        read.push_back(*slot);
    }
    slots = m_slots.emplace(hud, std::move(read)).first;
  }
  if (slots->second.empty()) return -1;
  int shown = 0;
  for (const CanvasBox& slot : slots->second) {
    // The middle of the slot: the dark empty slot, or a jar's pale body.
    const PixelBox box = ToPixels(slot);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    int pale = 0, all = 0;
    for (int y = box.y0 + h * 35 / 100; y < box.y0 + h * 75 / 100; ++y) {
      for (int x = box.x0 + w * 30 / 100; x < box.x0 + w * 70 / 100; ++x) {
        const Rgba p = window.GetPixelColor(x, y);
        pale += p.r + p.g + p.b > 420;
        ++all;
      }
    }
    shown += all > 0 && pale * 10 > all * 4;
  }
  return shown;
}

}  // namespace tesk::testing
