/*
 * Reads the adventure tally, figure widgets and jar slots from a window picture by matching ink
 * against the tally font's own glyphs. The constructor looks up the count and description boxes
 * and loads the count style's figures; any failure goes into m_problem, and ReadTally then answers
 * a default row. FiguresOf parses the font definition, crops each digit's ink by alpha and caches
 * it per style. ReadTally and ReadNumber split inked columns into signs and pass each to
 * MatchFigure, which scores it with PixelDistance. The const readers fill the mutable caches
 * lazily, so each style, widget and display is read from the data only once.
 */
#include "app/tests/TallyJars.h"

#include <algorithm>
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

// Each corner is converted on its own, so the pixel width is the converted right edge minus the
// converted left edge rather than a scaled width.
PixelBox ToPixels(const CanvasBox& box) {
  return {PixelX(box.x), PixelY(box.y), PixelX(box.x + box.width), PixelY(box.y + box.height)};
}

// The font the style writes in ("Font" of its block in UIStyles.txt).
std::string FontOfStyle(const fs::path& data, const std::string& style) {
  // Finds "WidgetStyle <style>" and takes the first "Font" before the next "WidgetStyle"; an empty
  // string means no block named a font.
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

// The boxes are kept even when the figure count is wrong, so Problem() reports that while
// ReadNumber can still read other styles.
JarSight::JarSight(const fs::path& dataFolder, const std::string& tally) : m_data(dataFolder), m_screen(tally) {
  const std::optional<CanvasBox> count = WidgetBoxOf(dataFolder, tally, "TotalJars");
  const std::optional<CanvasBox> desc = WidgetBoxOf(dataFolder, tally, "JarsDesc");
  if (!count || !desc) {
    m_problem = "the screen " + tally + " has no TotalJars or JarsDesc";
    return;
  }
  m_count = *count;
  m_desc = *desc;
  const std::vector<Shape>& figures = FiguresOf(count->style);
  if (figures.size() != 10) {
    m_problem = "the style '" + count->style + "' gave " + std::to_string(figures.size()) + " figures";
  }
}

// An entry is inserted before the font is looked up, so a style without a font caches an empty
// list and is never retried.
const std::vector<JarSight::Shape>& JarSight::FiguresOf(const std::string& style) const {
  auto known = m_figures.find(style);
  if (known != m_figures.end()) return known->second;
  std::vector<Shape>& figures = m_figures[style];
  const std::string font = FontOfStyle(m_data, style);
  if (font.empty()) return figures;
  // The figures of the font's definition: their place on their page.
  const fs::path fonts = m_data / "locale/fonts";
  const std::string definition = ReadWholeFile(fonts / (font + "_Common.fontdef"));
  // Captures: 1 the digit, 2 the page number, 3 and 4 the position, 5 and 6 the size; static so it
  // is compiled once.
  static const std::regex figure(
      R"re(FontChar "([0-9])" \{ FontPage (\d+) Position \((\d+), (\d+)\) Size \((\d+), (\d+)\))re");
  for (std::sregex_iterator it(definition.begin(), definition.end(), figure), end; it != end; ++it) {
    const ImageData page = ReadPicture(fonts / (font + "_Common" + (*it)[2].str() + ".png"));
    const int px = std::stoi((*it)[3]), py = std::stoi((*it)[4]), w = std::stoi((*it)[5]), h = std::stoi((*it)[6]);
    // Figures whose page did not load or whose size is not positive are left out, so the list can
    // fall short of ten and callers reject it.
    if (page.GetWidth() == 0 || w <= 0 || h <= 0) continue;
    std::vector<bool> ink(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
      // A page pixel counts as ink when its alpha is above 128.
      for (int x = 0; x < w; ++x) ink[static_cast<std::size_t>(y * w + x)] = page.GetPixelColor(px + x, py + y).a > 128;
    }
    Shape shape{std::stoi((*it)[1]), {}, 0, 0};
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!ink[static_cast<std::size_t>(y * w + x)]) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // A glyph with no ink keeps width 0 and no ink; PixelDistance gives it distance 1.
    if (right >= left) {
      shape.width = right - left + 1;
      shape.height = bottom - top + 1;
      for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) shape.ink.push_back(ink[static_cast<std::size_t>(y * w + x)]);
      }
    }
    figures.push_back(std::move(shape));
  }
  return figures;
}

TallyJars JarSight::ReadTally(const ImageData& window) const {
  TallyJars row;
  // With a problem the row stays at count -1 and both flags false.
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
  // right becomes the last inked column of the count box, or -1 when the box is blank.
  int right = static_cast<int>(columns.size()) - 1;
  while (right >= 0 && columns[static_cast<std::size_t>(right)] == 0) --right;
  int wordsEnd = desc.x1;  // the words beside the count end before it
  if (right >= 0) {
    int left = right, gap = 0;
    // Walks left, moving left to each inked column, and stops after seven empty columns in a row;
    // with ink in columns 40 to 50 and nothing in 33 to 39, the walk ends at 33 with left at 40.
    for (int x = right; x >= 0 && gap <= 6; --x) {
      if (columns[static_cast<std::size_t>(x)] > 0) {
        left = x;
        gap = 0;
      } else {
        ++gap;
      }
    }
    const int x0 = count.x0 + left, width = right - left + 1, height = count.y1 - count.y0;
    // The words are counted only up to 8 pixels before the count, so the count's own ink is not
    // taken for words.
    wordsEnd = std::min(wordsEnd, x0 - 8);
    std::vector<bool> seen;
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (ink(x0 + x, count.y0 + y)) top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    for (int y = top; y <= bottom; ++y) {
      for (int x = 0; x < width; ++x) seen.push_back(ink(x0 + x, count.y0 + y));
    }
    // One figure is narrower than it is tall.
    if (bottom >= top && width < (bottom - top + 1)) {
      row.count = MatchFigure(FiguresOf(m_count.style), seen, width, bottom - top + 1);
    }
  }
  int words = 0;
  for (int y = desc.y0; y < desc.y1; ++y) {
    for (int x = desc.x0; x < wordsEnd; ++x) words += ink(x, y);
  }
  // The description counts as written when more than 60 of its pixels are ink; a blank count box
  // then means all four, an inked one a caught jar.
  const bool said = words > 60;
  row.allFour = said && right < 0;
  row.caught = said && right >= 0;
  return row;
}

float JarSight::PixelDistance(const Shape& figure, const std::vector<bool>& seen, int width, int height) {
  // A figure with no ink, or an empty sign, matches nothing.
  if (figure.width <= 0 || width <= 0 || height <= 0) return 1.0f;
  // The figure drawn at the sign's size: a pixel is ink where most of the
  // part of the page it covers is.
  std::vector<bool> drawn(static_cast<std::size_t>(width * height));
  constexpr int kSamples = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int inked = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Each sign pixel is sampled at 4 x 4 points mapped onto the figure's box; with figure
          // width 10 and sign width 5, x 0 and sx 0 give (0 + 0.125) * 10 / 5 = 0.25, page column
          // 0.
          const int px = static_cast<int>((x + (sx + 0.5f) / kSamples) * figure.width / width);
          const int py = static_cast<int>((y + (sy + 0.5f) / kSamples) * figure.height / height);
          inked += figure.ink[static_cast<std::size_t>(py * figure.width + px)];
        }
      }
      // A pixel is ink when at least 8 of its 16 samples are.
      drawn[static_cast<std::size_t>(y * width + x)] = inked * 2 >= kSamples * kSamples;
    }
  }
  // The drawn figure is compared shifted by -1, 0 and 1 in each direction; pixels shifted in from
  // outside count as blank, and the fewest differences win.
  int fewest = width * height;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int differing = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int sx = x + dx, sy = y + dy;
          const bool other =
              sx >= 0 && sy >= 0 && sx < width && sy < height && drawn[static_cast<std::size_t>(sy * width + sx)];
          differing += seen[static_cast<std::size_t>(y * width + x)] != other;
        }
      }
      fewest = std::min(fewest, differing);
    }
  }
  // The result is the fraction of sign pixels that differ at the best shift.
  return static_cast<float>(fewest) / static_cast<float>(width * height);
}

int JarSight::MatchFigure(const std::vector<Shape>& figures, const std::vector<bool>& seen, int width,
                          int height) {
  // A distance equal to the best counts as second, so a tie is rejected; the figure is accepted
  // only when best is under 0.7 of second, so best 0.10 against second 0.20 passes (0.10 < 0.14)
  // while 0.15 does not.
  float best = 1.0f, second = 1.0f;
  int found = -1;
  for (const Shape& shape : figures) {
    const float distance = PixelDistance(shape, seen, width, height);
    if (distance < best) {
      second = best;
      best = distance;
      found = shape.figure;
    } else {
      second = std::min(second, distance);
    }
  }
  // Told apart clearly from every other figure.
  return best < 0.7f * second ? found : -1;
}

std::optional<std::uint64_t> JarSight::ReadNumber(const ImageData& window, const std::string& widget) const {
  const std::optional<CanvasBox>& box = BoxOf(widget);
  if (!box) return std::nullopt;
  const std::vector<Shape>& figures = FiguresOf(box->style);
  // All ten figures are needed, or a digit could go unread.
  if (figures.size() != 10) return std::nullopt;
  const PixelBox area = ToPixels(*box);
  const int height = area.y1 - area.y0;
  const auto ink = [&](int x, int y) { return IsInk(window.GetPixelColor(x, y)); };
  // The signs, left to right: runs of inked columns between columns of
  // parchment.
  struct Sign {
    int x0, x1, top, bottom;
  };
  std::vector<Sign> signs;
  for (int x = area.x0; x < area.x1; ++x) {
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
      if (ink(x, area.y0 + y)) top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (bottom < 0) continue;
    // A sign continues only on the very next column, so a single column without ink starts a new
    // sign; top and bottom are relative to the box's top.
    if (!signs.empty() && signs.back().x1 == x) {
      Sign& last = signs.back();
      last.x1 = x + 1;
      last.top = std::min(last.top, top);
      last.bottom = std::max(last.bottom, bottom);
    } else {
      signs.push_back({x, x + 1, top, bottom});
    }
  }
  int tallest = 0;
  for (const Sign& sign : signs) tallest = std::max(tallest, sign.bottom - sign.top + 1);
  if (signs.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const Sign& sign : signs) {
    // The thousands' delimiter: a small mark low in the row.
    if (sign.bottom - sign.top + 1 < tallest * 6 / 10) continue;
    const int width = sign.x1 - sign.x0, tall = sign.bottom - sign.top + 1;
    // A sign as wide as the tallest sign is taken for figures run together, and the whole number
    // fails.
    if (width >= tallest) return std::nullopt;  // not one figure
    std::vector<bool> seen(static_cast<std::size_t>(width * tall));
    for (int y = 0; y < tall; ++y) {
      for (int x = 0; x < width; ++x) {
        seen[static_cast<std::size_t>(y * width + x)] = ink(sign.x0 + x, area.y0 + sign.top + y);
      }
    }
    const int figure = MatchFigure(figures, seen, width, tall);
    if (figure < 0) return std::nullopt;
    // Figures accumulate left to right: 6, 1, 3, 7, 7 give 61377.
    value = value * 10 + static_cast<std::uint64_t>(figure);
  }
  return value;
}

const std::optional<CanvasBox>& JarSight::BoxOf(const std::string& widget) const {
  auto box = m_numberBoxes.find(widget);
  // A missing widget is cached as nullopt too, so it is not looked up again; boxes come from the
  // screen given to the constructor.
  if (box == m_numberBoxes.end()) box = m_numberBoxes.emplace(widget, WidgetBoxOf(m_data, m_screen, widget)).first;
  return box->second;
}

bool JarSight::ShowsInk(const ImageData& window, const std::string& widget) const {
  const std::optional<CanvasBox>& box = BoxOf(widget);
  if (!box) return false;
  const PixelBox area = ToPixels(*box);
  int inked = 0;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) inked += IsInk(window.GetPixelColor(x, y));
  }
  // More than 10 ink pixels count as text, so stray specks do not.
  return inked > 10;
}

bool JarSight::SameInk(const ImageData& a, const std::string& widgetA, const ImageData& b,
                       const std::string& widgetB) const {
  const std::optional<CanvasBox>& boxA = BoxOf(widgetA);
  const std::optional<CanvasBox>& boxB = BoxOf(widgetB);
  if (!boxA || !boxB) return false;
  const PixelBox pa = ToPixels(*boxA), pb = ToPixels(*boxB);
  // The two boxes must have the same size in pixels, or the texts are not compared.
  if (pa.x1 - pa.x0 != pb.x1 - pb.x0 || pa.y1 - pa.y0 != pb.y1 - pb.y0) return false;
  int inked = 0, differing = 0;
  for (int y = 0; y < pa.y1 - pa.y0; ++y) {
    for (int x = 0; x < pa.x1 - pa.x0; ++x) {
      const bool inkA = IsInk(a.GetPixelColor(pa.x0 + x, pa.y0 + y));
      const bool inkB = IsInk(b.GetPixelColor(pb.x0 + x, pb.y0 + y));
      inked += inkA;
      differing += inkA != inkB;
    }
  }
  // Same when fewer than 5% of A's ink pixels differ; with 200 inked, fewer than 10 differing.
  return inked > 10 && differing * 20 < inked;
}

int JarSight::CountShownJars(const ImageData& window, const std::string& hud) const {
  auto slots = m_slots.find(hud);
  if (slots == m_slots.end()) {
    std::vector<CanvasBox> read;
    // Looks up CanopicJarSlot01 to CanopicJarSlot04, skips the ones absent, and caches the list
    // even when empty, which yields -1.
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
    // Only the middle of the slot is sampled: 30% to 70% across, 35% to 75% down.
    for (int y = box.y0 + h * 35 / 100; y < box.y0 + h * 75 / 100; ++y) {
      for (int x = box.x0 + w * 30 / 100; x < box.x0 + w * 70 / 100; ++x) {
        const Rgba p = window.GetPixelColor(x, y);
        pale += p.r + p.g + p.b > 420;
        ++all;
      }
    }
    // A slot shows a jar when over 40% of the sampled pixels are pale, with r + g + b above 420.
    shown += all > 0 && pale * 10 > all * 4;
  }
  return shown;
}

}  // namespace tesk::testing
