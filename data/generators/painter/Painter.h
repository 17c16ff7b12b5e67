#pragma once
// The painter: deterministic drawing helpers for the data generators, which
// paint the sample game's pictures at build time into build/bin/data.
//
// A generator is a small program (data/generators/<name>.cpp) that paints
// on Canvases and saves them through the game's own image codecs:
//
//   #include "data/generators/painter/Painter.h"
//   using namespace painter;
//
//   int main(int argc, char** argv) {
//     return GeneratorMain(argc, argv, [](Output& out) {
//       Canvas c(64, 64);                                    // transparent
//       c.ShadedDisc(32, 32, 28, Colour::Bytes(200, 40, 30)); // a lit sphere
//       out.Png("gfx/myball", c);                            // gfx/myball.png (RGBA)
//       Canvas sky(256, 128);
//       sky.VerticalGradient(Colour::Bytes(40, 60, 120), Colour::Bytes(240, 170, 90));
//       sky.AddNoise(ValueNoise(7), 16.0f, 0.05f);
//       out.Jpg("gfx/mysky", sky);                           // gfx/mysky.jpg
//     });
//   }
//
// and one line in data/generators/CMakeLists.txt:
//
//   zemti_generator(mypictures SOURCES mypictures.cpp)
//
// which builds the program and runs it as part of the default build
// (whenever it or its DEPENDS change) with the data folder as its argument;
// the files land in build/bin/data. Every generator is also run twice by the
// determinism test, which compares the two outputs byte for byte.
//
// Rules: the same program must write the same bytes every time. Take every
// random value from ValueNoise or Rng (seeded with a constant; the game's
// 15-bit generator underneath), never from the time, the address of
// anything, or the order of an unordered container. Keep pictures small
// (the whole data folder stays under 40 MB).
//
// Colours are floats 0..1, not premultiplied; drawing blends "source over"
// with anti-aliased edges (coverage by distance to the shape's edge).
// Coordinates are pixels, x to the right, y down; pixel centres at +0.5.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"

namespace painter {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
    static Colour Bytes(int r, int g, int b, int a = 255) {
        return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    Colour WithAlpha(float alpha) const { return Colour{r, g, b, alpha}; }
    // Each colour channel scaled (alpha kept).
    Colour Scaled(float f) const { return Colour{r * f, g * f, b * f, a}; }
};
Colour Mix(const Colour& a, const Colour& b, float t);   // t = 0 gives a

struct Point {
    float x = 0, y = 0;
};

// Smooth value noise over a lattice of random values (seeded, so repeatable).
class ValueNoise {
public:
    explicit ValueNoise(unsigned seed, int period = 64);
    // 0..1, smooth, repeating every `period` units in x and y.
    float At(float x, float y) const;
    // Sum of `octaves` layers, each half the size and weight of the last; 0..1.
    float Fractal(float x, float y, int octaves) const;

private:
    int m_period;
    std::vector<float> m_lattice;
};

// Random numbers for generators: the game's 15-bit generator (engine/core/
// Random.h), seeded by the constructor. The generator's state is the
// thread's, so making another Rng or ValueNoise starts a new sequence; a
// program that makes them in a fixed order gets the same numbers every run.
class Rng {
public:
    explicit Rng(unsigned seed);
    int Next();                            // 0..32767
    float Uniform(float low, float high);  // low..high
};

class Canvas {
public:
    Canvas(int width, int height, Colour fill = Colour{});
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Colour& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const Colour& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    void Fill(const Colour& c);
    // Blends `c` over pixel (x, y) with the given coverage (0..1); outside is ignored.
    void Blend(int x, int y, const Colour& c, float coverage = 1.0f);

    // Replaces rows y0..y1 (exclusive) with a top-to-bottom blend of the two colours.
    void VerticalGradient(const Colour& top, const Colour& bottom, int y0 = 0, int y1 = -1);
    // Blends a gradient from `from` (colour c0) to `to` (c1) over the whole canvas.
    void LinearGradient(Point from, const Colour& c0, Point to, const Colour& c1);
    // Blends a disc of radius r whose colour runs from `inner` at the centre to `outer` at the rim.
    void RadialGradient(Point centre, float r, const Colour& inner, const Colour& outer);
    // Adds (noise - 0.5) x amplitude to the colour channels; `scale` is the noise's feature size in pixels.
    void AddNoise(const ValueNoise& noise, float scale, float amplitude, int octaves = 3);

    void Rect(float x0, float y0, float x1, float y1, const Colour& c);
    void RectOutline(float x0, float y0, float x1, float y1, float width, const Colour& c);
    void Disc(Point centre, float r, const Colour& c);
    // A ring of the given width centred on the circle of radius r.
    void Ring(Point centre, float r, float width, const Colour& c);
    // A sphere lit from the upper left: diffuse shading of `base`, a specular
    // highlight and a darker rim.
    void ShadedDisc(Point centre, float r, const Colour& base, float specular = 0.6f);
    // A thick line through the points with round joins and ends.
    void Polyline(const std::vector<Point>& points, float width, const Colour& c);
    // A groove along the points: a rim of `rimWidth` on each side drawn first,
    // then the inner line.
    void PolylineWithRim(const std::vector<Point>& points, float width, const Colour& inner, float rimWidth,
                         const Colour& rim);
    // Draws `other` over this canvas with its top-left corner at (x, y).
    void Stamp(const Canvas& other, int x, int y);
    // The whole canvas scaled to width x height (both at least 1): each new
    // pixel is the average of the part of this canvas it covers, weighted by
    // area, so a reduced picture keeps its colours and stays smooth.
    Canvas Resized(int width, int height) const;

    // The pixels as RGBA, RGB or gray (luminance) bytes.
    tesk::ImageData ToImage(tesk::ImageDataType type) const;
    // The alpha channel as a gray picture.
    tesk::ImageData AlphaToGray() const;

private:
    // Blends c over every pixel whose centre lies within `reach` of the
    // shape, with coverage from the signed distance the function answers.
    void Shape(float x0, float y0, float x1, float y1, const Colour& c,
               const std::function<float(float x, float y)>& signedDistance);

    int m_width, m_height;
    std::vector<Colour> m_pixels;
};

// Fills a polygon (its corners in order) over the canvas, the coverage of
// each pixel sampled 4 x 4.
void FillPolygon(Canvas& c, const std::vector<Point>& poly, const Colour& colour);

// Writes pictures under the data folder given on the generator's command
// line. Names are relative, "/"-separated, without extension. Each writer
// stops the generator with a message when the file cannot be written.
class Output {
public:
    explicit Output(std::string root) : m_root(std::move(root)) {}
    void Png(const std::string& name, const Canvas& c, tesk::ImageDataType type = tesk::IMAGE_DATA_RGBA);
    // The colour as name.png (RGB) and the alpha as name_alpha.png (gray).
    void PngWithAlphaPicture(const std::string& name, const Canvas& c);
    void Jpg(const std::string& name, const Canvas& c, int quality = 85);
    void Tga(const std::string& name, const Canvas& c, bool runLength = true);
    // DXT1 (no alpha) or DXT5 blocks; the size should be a multiple of 4.
    void Dds(const std::string& name, const Canvas& c, bool dxt5);
    // Any bytes (text files, data made by other means).
    void Bytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

// The file name (without extension) of an animation's frame: the stem and
// the frame's number in four digits, "gfx/treasures/ankh_coin0001".
std::string NumberedFrame(const std::string& stem, int index);

// Runs `paint` with the folder named by argv[1]; answers the exit code
// (1 with a message when painting failed, 2 for a wrong command line).
int GeneratorMain(int argc, char** argv, const std::function<void(Output&)>& paint);

}  // namespace painter
