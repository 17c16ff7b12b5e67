/*
 * Implements the painter's drawing and output helpers. ValueNoise and Rng both reseed and draw
 * from the engine's shared random generator, so the order in which they are made and used fixes
 * every value they give. A Canvas keeps straight, non-premultiplied float colours row by row, and
 * its shape methods feed a signed-distance function to the private Shape, which turns distance
 * into edge coverage for Blend. ToImage and AlphaToGray turn the floats into bytes, and Output
 * sends them through an engine codec to a file under the data folder. GeneratorMain wraps a
 * generator's paint callback and turns failures into exit codes.
 */
#include "data/generators/painter/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "data/generators/painter/DxtEncode.h"
#include "engine/core/Random.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/TeskException.h"
#include "engine/image/ImageCodecs.h"

namespace painter {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Rounds to the nearest byte after clamping: 0.5 gives 0.5 × 255 + 0.5 = 128.0, which becomes 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
// Smoothstep, 3t² − 2t³, for t in 0..1: its slope is zero at both ends, so joins between noise
// cells show no creases.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Coverage of a pixel by a shape from the signed distance of its centre
// (negative inside): a one-pixel-wide linear ramp across the edge.
float Coverage(float signedDistance) { return Clamp01(0.5f - signedDistance); }

// Answers the distance from (px, py) to the closed segment a–b. The projection parameter t is
// clamped, so points beyond an end measure to that end. A zero-length segment gives t = 0, which
// is the distance to a.
float SegmentDistance(float px, float py, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0f;
    t = Clamp01(t);
    const float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

Colour Mix(const Colour& a, const Colour& b, float t) {
    // Not clamped, so a t outside 0..1 extrapolates past a or b.
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---------------------------------------------------------------- noise

ValueNoise::ValueNoise(unsigned seed, int period) : m_period(std::max(1, period)) {
    // Reseeds the shared generator and then draws period² values from it, so this advances the
    // same sequence an Rng draws from.
    tesk::SeedRandom(seed);
    m_lattice.resize(static_cast<std::size_t>(m_period) * m_period);
    for (float& v : m_lattice) v = static_cast<float>(tesk::Random()) / static_cast<float>(tesk::kRandomMax);
}

float ValueNoise::At(float x, float y) const {
    // The four cell corners are blended bilinearly, weighted by the smoothstepped fractions tx and
    // ty.
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto wrap = [this](float v) {
        // C++ % keeps the sign of a negative operand, so it is corrected here. For x = −0.3 the
        // floor is −1, −1 % 64 is −1, and the index becomes 63, with x1 = 0.
        const int i = static_cast<int>(v) % m_period;
        return i < 0 ? i + m_period : i;
    };
    const int x0 = wrap(fx), y0 = wrap(fy), x1 = (x0 + 1) % m_period, y1 = (y0 + 1) % m_period;
    auto at = [this](int xi, int yi) { return m_lattice[static_cast<std::size_t>(yi) * m_period + xi]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

float ValueNoise::Fractal(float x, float y, int octaves) const {
    // Each octave doubles the frequency and halves the weight. Dividing by the summed weights
    // keeps the result in 0..1: for 3 octaves the total is 1 + 0.5 + 0.25 = 1.75.
    float sum = 0.0f, weight = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < std::max(1, octaves); ++i) {
        // The offsets of 17·i and 31·i move each octave to a different part of the lattice, so the
        // layers do not line up at the origin.
        sum += At(x * scale + 17.0f * i, y * scale + 31.0f * i) * weight;
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return sum / total;
}

Rng::Rng(unsigned seed) { tesk::SeedRandom(seed); }
int Rng::Next() { return tesk::Random(); }
float Rng::Uniform(float low, float high) {
    // Next() / kRandomMax lies in 0..1, so the result runs from low to high, with high itself
    // reached.
    return low + (high - low) * static_cast<float>(Next()) / static_cast<float>(tesk::kRandomMax);
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int width, int height, Colour fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill) {}

void Canvas::Fill(const Colour& c) { std::fill(m_pixels.begin(), m_pixels.end(), c); }

// Implements straight-alpha "source over". With a source alpha of a = 0.5 over an opaque pixel,
// outA = 1 and each channel becomes 0.5·src + 0.5·dst. Over a transparent pixel, outA = a and the
// colour is the source's alone.
void Canvas::Blend(int x, int y, const Colour& c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    Colour& d = At(x, y);
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f) {
        d = Colour{};
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
    d.a = outA;
}

void Canvas::VerticalGradient(const Colour& top, const Colour& bottom, int y0, int y1) {
    // A negative y1, as in the default of −1, means "to the bottom". Both ends are then clamped
    // into the canvas.
    if (y1 < 0) y1 = m_height;
    y0 = std::clamp(y0, 0, m_height);
    y1 = std::clamp(y1, 0, m_height);
    // The divisor is rows − 1, so the last row gets exactly `bottom`. For y0 = 0 and y1 = 5, rows
    // get t = 0, 0.25, 0.5, 0.75 and 1. The max(1, …) keeps a one-row span from dividing by zero.
    const float span = static_cast<float>(std::max(1, y1 - y0 - 1));
    for (int y = y0; y < y1; ++y) {
        const Colour c = Mix(top, bottom, static_cast<float>(y - y0) / span);
        for (int x = 0; x < m_width; ++x) At(x, y) = c;
    }
}

void Canvas::LinearGradient(Point from, const Colour& c0, Point to, const Colour& c1) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length2 = std::max(1e-6f, dx * dx + dy * dy);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Projects each pixel centre onto from→to and clamps, so pixels before `from` take c0
            // and pixels past `to` take c1. The 1e-6 floor keeps equal endpoints from dividing by
            // zero.
            const float t = Clamp01(((x + 0.5f - from.x) * dx + (y + 0.5f - from.y) * dy) / length2);
            Blend(x, y, Mix(c0, c1, t));
        }
}

void Canvas::RadialGradient(Point centre, float r, const Colour& inner, const Colour& outer) {
    // The bounding box has a margin of one pixel before and two after, to cover truncation toward
    // zero and the anti-aliased edge. It is clipped to the canvas.
    const int x0 = std::max(0, static_cast<int>(centre.x - r - 1)), x1 = std::min(m_width, static_cast<int>(centre.x + r + 2));
    const int y0 = std::max(0, static_cast<int>(centre.y - r - 1)), y1 = std::min(m_height, static_cast<int>(centre.y + r + 2));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The colour follows d / r from inner to outer. The coverage ramps from 1 to 0 as d
            // runs from r − 0.5 to r + 0.5.
            Blend(x, y, Mix(inner, outer, Clamp01(d / std::max(r, 1e-6f))), Coverage(d - r));
        }
}

void Canvas::AddNoise(const ValueNoise& noise, float scale, float amplitude, int octaves) {
    const float inv = 1.0f / std::max(scale, 1e-3f);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Fractal centres on 0.5, so n lies within ±amplitude/2. Alpha is left as it was.
            const float n = (noise.Fractal(x * inv, y * inv, octaves) - 0.5f) * amplitude;
            Colour& c = At(x, y);
            c.r = Clamp01(c.r + n);
            c.g = Clamp01(c.g + n);
            c.b = Clamp01(c.b + n);
        }
}

void Canvas::Shape(float x0, float y0, float x1, float y1, const Colour& c,
                   const std::function<float(float x, float y)>& signedDistance) {
    // The pixel box is widened by one on each side so the half-pixel anti-aliasing ramp outside
    // the bounds is still visited.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(m_width, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(m_height, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float cover = Coverage(signedDistance(x + 0.5f, y + 0.5f));
            if (cover > 0.0f) Blend(x, y, c, cover);
        }
}

void Canvas::Rect(float x0, float y0, float x1, float y1, const Colour& c) {
    Shape(x0, y0, x1, y1, c, [=](float x, float y) {
        // Signed distance to the box, taken as the largest of the four side distances. It is
        // negative inside, and exact along the sides though not past the corners.
        return std::max(std::max(x0 - x, x - x1), std::max(y0 - y, y - y1));
    });
}

void Canvas::RectOutline(float x0, float y0, float x1, float y1, float width, const Colour& c) {
    Shape(x0, y0, x1, y1, c, [=](float x, float y) {
        const float outside = std::max(std::max(x0 - x, x - x1), std::max(y0 - y, y - y1));
        // Keeps only a band `width` deep inside the box's edge. One pixel inside, outside = −1 and
        // the second term is 1 − 1.5 = −0.5, so the point is inside the band. Three pixels in, the
        // second term is 1.5, so the point is outside.
        return std::max(outside, -outside - width);
    });
}

void Canvas::Disc(Point centre, float r, const Colour& c) {
    Shape(centre.x - r, centre.y - r, centre.x + r, centre.y + r, c, [=](float x, float y) {
        return std::sqrt((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y)) - r;
    });
}

void Canvas::Ring(Point centre, float r, float width, const Colour& c) {
    const float reach = r + width / 2;
    Shape(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, c, [=](float x, float y) {
        const float d = std::sqrt((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y));
        // Distance from the circle of radius r, less half the width, gives a band centred on that
        // circle.
        return std::fabs(d - r) - width / 2;
    });
}

void Canvas::ShadedDisc(Point centre, float r, const Colour& base, float specular) {
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const int x0 = std::max(0, static_cast<int>(centre.x - r - 1)), x1 = std::min(m_width, static_cast<int>(centre.x + r + 2));
    const int y0 = std::max(0, static_cast<int>(centre.y - r - 1)), y1 = std::min(m_height, static_cast<int>(centre.y + r + 2));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Makes (nx, ny) the unit-sphere coordinates of the pixel centre, and nz its height on
            // the sphere. Then (√d2 − 1)·r is the pixel distance to the edge, used for coverage.
            const float nx = (x + 0.5f - centre.x) / r, ny = (y + 0.5f - centre.y) / r;
            const float d2 = nx * nx + ny * ny;
            const float cover = Coverage((std::sqrt(d2) - 1.0f) * r);
            if (cover <= 0.0f) continue;
            const float nz = std::sqrt(std::max(0.0f, 1.0f - d2));
            // The light vector (−0.45, −0.55, 0.70) has a length of about 1, so this dot product
            // is a Lambert term near 0..1.
            const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            // Reflection of the light about the normal, seen from the front.
            const float rz = 2.0f * (nx * lx + ny * ly + nz * lz) * nz - lz;
            const float shine = rz > 0.0f ? std::pow(rz, 24.0f) * specular : 0.0f;
            // Darkens the outer fifth of the radius, by up to 35% at the edge. On top of the
            // lighting, 0.25 is an ambient floor.
            const float rim = Smooth(Clamp01((std::sqrt(d2) - 0.8f) / 0.2f)) * 0.35f;
            const float light = 0.25f + 0.75f * diffuse;
            Colour c{base.r * light * (1.0f - rim) + shine, base.g * light * (1.0f - rim) + shine,
                     base.b * light * (1.0f - rim) + shine, base.a};
            c.r = Clamp01(c.r), c.g = Clamp01(c.g), c.b = Clamp01(c.b);
            Blend(x, y, c, cover);
        }
}

void Canvas::Polyline(const std::vector<Point>& points, float width, const Colour& c) {
    if (points.empty()) return;
    // The bounding box of all points is widened by half the width, so round ends and joins fit in
    // the scanned area.
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const float half = width / 2;
    Shape(x0 - half, y0 - half, x1 + half, y1 + half, c, [&points, half](float x, float y) {
        // Starting from the degenerate segment at points[0] makes a single point draw as a disc of
        // diameter `width`.
        float best = SegmentDistance(x, y, points[0], points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            best = std::min(best, SegmentDistance(x, y, points[i - 1], points[i]));
        return best - half;
    });
}

void Canvas::PolylineWithRim(const std::vector<Point>& points, float width, const Colour& inner, float rimWidth,
                             const Colour& rim) {
    // The rim line is width + 2·rimWidth wide and is drawn first. The inner line then covers its
    // middle, leaving rimWidth showing on each side.
    Polyline(points, width + 2 * rimWidth, rim);
    Polyline(points, width, inner);
}

void Canvas::Stamp(const Canvas& other, int x, int y) {
    for (int sy = 0; sy < other.Height(); ++sy)
        for (int sx = 0; sx < other.Width(); ++sx) Blend(x + sx, y + sy, other.At(sx, sy));
}

Canvas Canvas::Resized(int width, int height) const {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The output starts transparent, so a pixel with zero weight stays transparent.
    Canvas out(width, height);
    const float sx = static_cast<float>(m_width) / static_cast<float>(width);
    const float sy = static_cast<float>(m_height) / static_cast<float>(height);
    // Overlap of source cell [i, i + 1) with [from, to).
    auto overlap = [](int i, float from, float to) {
        // Gives the length of source cell i that lies inside [from, to). When shrinking 4 → 3
        // pixels, sx = 4/3, and output pixel 1 spans [1.333, 2.667). That takes 0.667 of cell 1
        // and 0.667 of cell 2, averaged equally.
        return std::max(0.0f, std::min(to, static_cast<float>(i + 1)) - std::max(from, static_cast<float>(i)));
    };
    for (int y = 0; y < height; ++y) {
        const float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const float x0 = x * sx, x1 = (x + 1) * sx;
            Colour sum{0, 0, 0, 0};
            float weight = 0.0f;
            // The loops start at the truncated span start and stop at the span end or the canvas
            // edge. The 2-D weight is the product of the x and y overlaps.
            for (int j = static_cast<int>(y0); j < m_height && j < y1; ++j) {
                const float wy = overlap(j, y0, y1);
                for (int i = static_cast<int>(x0); i < m_width && i < x1; ++i) {
                    const float w = wy * overlap(i, x0, x1);
                    if (w <= 0.0f) continue;
                    const Colour& c = At(i, j);
                    sum.r += c.r * w;
                    sum.g += c.g * w;
                    sum.b += c.b * w;
                    sum.a += c.a * w;
                    weight += w;
                }
            }
            if (weight > 0.0f) out.At(x, y) = Colour{sum.r / weight, sum.g / weight, sum.b / weight, sum.a / weight};
        }
    }
    return out;
}

tesk::ImageData Canvas::ToImage(tesk::ImageDataType type) const {
    // Packs the pixels in their order in memory, row by row. Width and height are narrowed to 16
    // bits for the ImageData header.
    const std::size_t bpp = tesk::BytesPerPixelOf(type);
    tesk::ImageData image;
    std::uint8_t* p = image.Allocate(m_pixels.size() * bpp, type, static_cast<std::uint16_t>(m_width),
                                     static_cast<std::uint16_t>(m_height));
    for (const Colour& c : m_pixels) {
        switch (type) {
            // Gray is luminance with the Rec. 601 weights 0.299, 0.587 and 0.114.
            case tesk::IMAGE_DATA_GRAY: *p++ = ToByte(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); break;
            case tesk::IMAGE_DATA_GRAY_ALPHA:
                *p++ = ToByte(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
                *p++ = ToByte(c.a);
                break;
            case tesk::IMAGE_DATA_RGB: *p++ = ToByte(c.r), *p++ = ToByte(c.g), *p++ = ToByte(c.b); break;
            // Types not named here are written as four bytes, R, G, B and A.
            default: *p++ = ToByte(c.r), *p++ = ToByte(c.g), *p++ = ToByte(c.b), *p++ = ToByte(c.a); break;
        }
    }
    return image;
}

tesk::ImageData Canvas::AlphaToGray() const {
    tesk::ImageData image;
    std::uint8_t* p = image.Allocate(m_pixels.size(), tesk::IMAGE_DATA_GRAY, static_cast<std::uint16_t>(m_width),
                                     static_cast<std::uint16_t>(m_height));
    for (const Colour& c : m_pixels) *p++ = ToByte(c.a);
    return image;
}

namespace {

// Even-odd crossing test. A ray to the right of (x, y) toggles `inside` at each edge whose ends
// lie on opposite sides of the horizontal at y. That condition also keeps the division from seeing
// b.y == a.y.
bool InsidePolygon(const std::vector<Point>& poly, float x, float y) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// Fills a polygon, its coverage sampled 4 x 4 per pixel.
void FillPolygon(Canvas& c, const std::vector<Point>& poly, const Colour& colour) {
  // The sentinels are replaced by the first corner, so the scan covers the polygon's bounding box
  // clipped to the canvas.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Point& p : poly) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(c.Height() - 1, static_cast<int>(y1)); ++y) {
    for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(c.Width() - 1, static_cast<int>(x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        // Sixteen sample points sit at the centres of a 4 × 4 grid inside the pixel. For example,
        // 12 samples inside gives a coverage of 0.75.
        for (int sx = 0; sx < 4; ++sx) hits += InsidePolygon(poly, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
      }
      if (hits) c.Blend(x, y, colour, hits / 16.0f);
    }
  }
}

// ---------------------------------------------------------------- output

namespace {

void Save(const std::string& root, const std::string& file, tesk::ImageDataLoadSave& codec,
          const tesk::ImageData& image) {
    std::vector<std::uint8_t> bytes;
    // The codec receives the file name along with the image. An encoding failure becomes a
    // runtime_error, which GeneratorMain reports.
    if (!codec.Encode(image, file, bytes)) throw std::runtime_error("cannot encode " + file);
    // A temporary Output on the same root does the write, so directories are created and write
    // failures are thrown just as for Bytes.
    Output(root).Bytes(file, bytes);
}

}  // namespace

void Output::Png(const std::string& name, const Canvas& c, tesk::ImageDataType type) {
    tesk::ImageDataLoadSavePNG codec;
    Save(m_root, name + ".png", codec, c.ToImage(type));
}

void Output::PngWithAlphaPicture(const std::string& name, const Canvas& c) {
    tesk::ImageDataLoadSavePNG codec;
    Save(m_root, name + ".png", codec, c.ToImage(tesk::IMAGE_DATA_RGB));
    Save(m_root, name + "_alpha.png", codec, c.AlphaToGray());
}

void Output::Jpg(const std::string& name, const Canvas& c, int quality) {
    tesk::ImageDataLoadSaveJPG codec(quality);
    Save(m_root, name + ".jpg", codec, c.ToImage(tesk::IMAGE_DATA_RGB));
}

void Output::Tga(const std::string& name, const Canvas& c, bool runLength) {
    tesk::ImageDataLoadSaveTGA codec(runLength);
    Save(m_root, name + ".tga", codec, c.ToImage(tesk::IMAGE_DATA_RGBA));
}

void Output::Dds(const std::string& name, const Canvas& c, bool dxt5) {
    tesk::ImageDataLoadSaveDDS codec;
    // The canvas is first converted to RGBA bytes, and EncodeDxt builds the DXT1 or DXT5 blocks
    // that the DDS codec then wraps.
    Save(m_root, name + ".dds", codec, EncodeDxt(c.ToImage(tesk::IMAGE_DATA_RGBA), dxt5));
}

void Output::Bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path target = std::filesystem::path(m_root) / name;
    std::error_code ignored;
    // A failure to create the folders is ignored here, because it shows up as a failure of the
    // write below.
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::string why;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // If the write fails, the reason placed in `why` goes into the thrown message along with the
    // full target path.
    if (!tesk::WriteFileAtomically(target, view, &why))
        throw std::runtime_error("cannot write " + target.string() + ": " + why);
}

int GeneratorMain(int argc, char** argv, const std::function<void(Output&)>& paint) {
    // Exactly one argument, the data folder, is accepted. Anything else prints the usage line and
    // returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argc > 0 ? argv[0] : "generator");
        return 2;
    }
    try {
        Output out(argv[1]);
        paint(out);
    } catch (const tesk::TeskException& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.GetMessage().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

std::string NumberedFrame(const std::string& stem, int index) {
    char number[16];
    // Zero-pads to four digits: index 7 gives "0007". Larger numbers take more digits, and 16
    // bytes holds any int.
    std::snprintf(number, sizeof number, "%04d", index);
    return stem + number;
}

}  // namespace painter
