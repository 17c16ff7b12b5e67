/*
 * Plans drags for the artifact assembly test from the layer pictures. ReadLayer measures each
 * picture's opaque bounding box and picks a press texel and two check texels, all in picture
 * texels. PlanArtifactAssembly turns them into canvas points: press points in the scaled row, drop
 * and check points in the 1:1 outline. CanvasToWindow then maps canvas points to client pixels.
 */
#include "testing/ArtifactAssembly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "testing/WindowCapture.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

constexpr float kCanvasWidth = 910.0f;
constexpr float kCanvasHeight = 512.0f;
// The row starts at 0.85 × 512 = 435.2 canvas units and is 0.94 × 512 − 435.2 = 46.08 units high.
constexpr float kRowTop = 0.85f * kCanvasHeight;
constexpr float kRowHeight = 0.94f * kCanvasHeight - kRowTop;
constexpr float kOutlineCentreX = 455.0f;
constexpr float kOutlineCentreY = 216.0f;

// All coordinates are texels of one layer picture.
struct Layer {
  int width = 0, height = 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;  // opaque texels, inclusive
  int pickX = 0, pickY = 0;                    // the texel pressed
  int checkX = 0, checkY = 0;                  // a solid texel far from it
  Rgba checkColour;
  int check2X = 0, check2Y = 0;  // a solid texel far from that one
  Rgba check2Colour;
};

// Texels outside the picture count as transparent, so a neighbourhood square reaching past an edge
// is never solid.
bool Opaque(const ImageData& picture, int x, int y) {
  return x >= 0 && y >= 0 && x < picture.GetWidth() && y < picture.GetHeight() && picture.GetPixelColor(x, y).a != 0;
}

// The opaque texel nearest to the opaque part's centre whose neighbourhood
// is opaque too, so that a press rounded to whole pixels stays on the piece.
bool ReadLayer(const fs::path& file, Layer* layer) {
  const ImageData picture = ReadPicture(file);
  if (picture.IsEmpty()) return false;
  layer->width = picture.GetWidth();
  layer->height = picture.GetHeight();
  // The bounds start inverted so that the first opaque texel sets all four.
  layer->minX = layer->width, layer->minY = layer->height, layer->maxX = -1, layer->maxY = -1;
  double sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < layer->height; ++y) {
    for (int x = 0; x < layer->width; ++x) {
      if (!Opaque(picture, x, y)) continue;
      layer->minX = std::min(layer->minX, x), layer->maxX = std::max(layer->maxX, x);
      layer->minY = std::min(layer->minY, y), layer->maxY = std::max(layer->maxY, y);
      sumX += x, sumY += y, count += 1;
    }
  }
  if (count == 0) return false;
  const double cx = sumX / count, cy = sumY / count;
  // The solid square around a texel is (2 × margin + 1) texels wide, 7 × 7 first; narrower pieces
  // fall back to smaller margins, down to the texel alone.
  for (int margin : {3, 2, 1, 0}) {
    double best = std::numeric_limits<double>::max();
    for (int y = 0; y < layer->height; ++y) {
      for (int x = 0; x < layer->width; ++x) {
        bool solid = true;
        for (int dy = -margin; dy <= margin && solid; ++dy)
          for (int dx = -margin; dx <= margin && solid; ++dx) solid = Opaque(picture, x + dx, y + dy);
        const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // The strict comparison keeps the first texel in row order on ties.
        if (solid && d < best) best = d, layer->pickX = x, layer->pickY = y;
      }
    }
    // No texel has a full square at this margin, so the next, smaller margin is tried.
    if (best == std::numeric_limits<double>::max()) continue;
    // The solid texel farthest from the pressed one.
    double farthest = -1;
    for (int y = 0; y < layer->height; ++y) {
      for (int x = 0; x < layer->width; ++x) {
        bool solid = true;
        for (int dy = -margin; dy <= margin && solid; ++dy)
          for (int dx = -margin; dx <= margin && solid; ++dx) solid = Opaque(picture, x + dx, y + dy);
        const double d = (x - layer->pickX) * (x - layer->pickX) + (y - layer->pickY) * (y - layer->pickY);
        if (solid && d > farthest) farthest = d, layer->checkX = x, layer->checkY = y;
      }
    }
    layer->checkColour = picture.GetPixelColor(layer->checkX, layer->checkY);
    farthest = -1;
    for (int y = 0; y < layer->height; ++y) {
      for (int x = 0; x < layer->width; ++x) {
        bool solid = true;
        for (int dy = -margin; dy <= margin && solid; ++dy)
          for (int dx = -margin; dx <= margin && solid; ++dx) solid = Opaque(picture, x + dx, y + dy);
        const double d = (x - layer->checkX) * (x - layer->checkX) + (y - layer->checkY) * (y - layer->checkY);
        if (solid && d > farthest) farthest = d, layer->check2X = x, layer->check2Y = y;
      }
    }
    layer->check2Colour = picture.GetPixelColor(layer->check2X, layer->check2Y);
    return true;
  }
  return false;
}

}  // namespace

std::vector<fs::path> ArtifactLayerPictures(const fs::path& dataFolder, const std::string& prefix, int fragments) {
  std::vector<fs::path> files;
  for (int i = 1; i <= fragments; ++i) {
    char number[12];
    // Pads to two digits, so fragment 2 of "scryer" gives scryer_layer_02.png.
    std::snprintf(number, sizeof number, "%02d", i);
    files.push_back(dataFolder / "gfx" / "artifacts" / (prefix + "_layer_" + number + ".png"));
  }
  return files;
}

std::vector<PieceDrag> PlanArtifactAssembly(const std::vector<fs::path>& layerPictures, std::string* why) {
  std::vector<Layer> layers;
  for (const fs::path& file : layerPictures) {
    Layer layer;
    if (!ReadLayer(file, &layer)) {
      // A picture that cannot be read gives this same message, and the whole plan is dropped.
      if (why) *why = "no opaque texel to press in " + file.string();
      return {};
    }
    layers.push_back(layer);
  }
  // The row: each piece's opaque part kRowHeight high, side by side, the
  // whole row centred on the canvas.
  std::vector<float> left;
  float cursor = 0.0f;
  for (const Layer& l : layers) {
    left.push_back(cursor);
    // Each piece takes its opaque width scaled to the row height; an opaque part 100 × 50 texels
    // takes 2 × 46.08 = 92.16 units.
    const float opaqueW = static_cast<float>(l.maxX + 1 - l.minX);
    const float opaqueH = static_cast<float>(l.maxY + 1 - l.minY);
    cursor += opaqueW / opaqueH * kRowHeight;
  }
  // A row wider than the canvas gets a negative shift and overhangs both sides equally.
  const float shift = (kCanvasWidth - cursor) * 0.5f;
  std::vector<PieceDrag> drags;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    const float scale = kRowHeight / static_cast<float>(l.maxY + 1 - l.minY);  // canvas units per texel
    PieceDrag drag;
    // The added 0.5 aims at the texel's centre rather than its corner.
    drag.press.x = shift + left[i] + (static_cast<float>(l.pickX - l.minX) + 0.5f) * scale;
    drag.press.y = kRowTop + (static_cast<float>(l.pickY - l.minY) + 0.5f) * scale;
    // The whole layer picture, not just its opaque box, is centred on the outline centre. For a
    // 200 × 100 picture with pick (50, 40), the drop is 455 − 100 + 50.5 = 405.5 and 216 − 50 +
    // 40.5 = 206.5.
    drag.drop.x = kOutlineCentreX - l.width * 0.5f + static_cast<float>(l.pickX) + 0.5f;
    drag.drop.y = kOutlineCentreY - l.height * 0.5f + static_cast<float>(l.pickY) + 0.5f;
    drag.check.x = kOutlineCentreX - l.width * 0.5f + static_cast<float>(l.checkX) + 0.5f;
    drag.check.y = kOutlineCentreY - l.height * 0.5f + static_cast<float>(l.checkY) + 0.5f;
    drag.checkR = l.checkColour.r, drag.checkG = l.checkColour.g, drag.checkB = l.checkColour.b;
    drag.check2.x = kOutlineCentreX - l.width * 0.5f + static_cast<float>(l.check2X) + 0.5f;
    drag.check2.y = kOutlineCentreY - l.height * 0.5f + static_cast<float>(l.check2Y) + 0.5f;
    drag.check2R = l.check2Colour.r, drag.check2G = l.check2Colour.g, drag.check2B = l.check2Colour.b;
    drags.push_back(drag);
  }
  return drags;
}

// The height always maps to 512 units, and the width is cropped equally at both sides. In a 960 ×
// 720 window the scale is 1.40625, the visible width is 682.67 and the crop is 113.67, so canvas x
// 455 lands at pixel 480. In a 1280 × 720 window the visible width is capped at 910, so nothing is
// cropped.
WindowPoint CanvasToWindow(const CanvasPoint& p, int windowWidth, int windowHeight) {
  const float scale = static_cast<float>(windowHeight) / kCanvasHeight;
  const float visibleWidth = std::min(kCanvasWidth, static_cast<float>(windowWidth) / scale);
  const float left = (kCanvasWidth - visibleWidth) * 0.5f;
  return WindowPoint{static_cast<int>(std::lround((p.x - left) * scale)), static_cast<int>(std::lround(p.y * scale))};
}

}  // namespace tesk::testing
