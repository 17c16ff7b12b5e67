// fxgen: draws the pictures of animations and particle effects.
//
//   fxgen <data folder>
//
// gfx/particles/   softdot, spark, ring, smoke (single pictures) and the
//                  frame series ringpulse, twinkle_a, twinkle_b, smokepuff;
//                  reticlering, the aiming ring of the blast shots: a thin
//                  line 60 pixels from the middle of 128, drawn at scale
//                  radius / 60 for a blast of that radius
// gfx/balls/<set>/<flavour>0001..0016   rolling balls of the sets "normal"
//                  and "glass" for every flavour: a shaded sphere whose band
//                  turns one sixteenth of a turn per frame (the glass wild
//                  orb: twelve coloured stripes in place of the band)
// gfx/pushers/<kind>/<anim>0001..      the pushers (Normal, Red, Green,
//                  Final): Walk, Back1..Back3 and Death
//
// Everything is computed from this file and the game's own 15-bit random
// generator with fixed seeds, so every build writes the same bytes.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Colour {
  float r, g, b, a;
};

struct Picture {
  int width, height;
  std::vector<Colour> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), Colour{0, 0, 0, 0}) {}
  Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Source-over blend of a colour of coverage `a` onto the pixel.
void Blend(Colour& dst, const Colour& src) {
  const float a = Clamp01(src.a);
  const float out = a + dst.a * (1.0f - a);
  if (out <= 0.0f) return;
  dst.r = (src.r * a + dst.r * dst.a * (1.0f - a)) / out;
  dst.g = (src.g * a + dst.g * dst.a * (1.0f - a)) / out;
  dst.b = (src.b * a + dst.b * dst.a * (1.0f - a)) / out;
  dst.a = out;
}

bool WritePng(const std::filesystem::path& path, Picture& picture) {
  std::filesystem::create_directories(path.parent_path());
  FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Colour& c = picture.At(x, y);
      const float alpha = Clamp01(c.a);
      row[x * 4 + 0] = static_cast<png_byte>(std::lround(Clamp01(c.r) * 255.0f));
      row[x * 4 + 1] = static_cast<png_byte>(std::lround(Clamp01(c.g) * 255.0f));
      row[x * 4 + 2] = static_cast<png_byte>(std::lround(Clamp01(c.b) * 255.0f));
      row[x * 4 + 3] = static_cast<png_byte>(std::lround(alpha * 255.0f));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

std::string FrameName(const std::string& stem, int frame) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", frame);
  return stem + number + ".png";
}

// --- particles ---------------------------------------------------------------

Picture SoftDot(int size, float sharpness) {
  Picture p(size, size);
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x - c, y - c) / c;
      p.At(x, y) = {1, 1, 1, Clamp01(std::exp(-d * d * sharpness) - 0.02f)};
    }
  return p;
}

Picture Spark() {
  Picture p(32, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) {
      const float u = (x - 15.5f) / 16.0f, v = (y - 3.5f) / 4.0f;
      p.At(x, y) = {1, 1, 1, Clamp01((1.0f - u * u) * std::exp(-v * v * 3.0f))};
    }
  return p;
}

Picture Ring(int size, float radius, float width) {
  Picture p(size, size);
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = (std::hypot(x - c, y - c) - radius) / width;
      p.At(x, y) = {1, 1, 1, Clamp01(std::exp(-d * d))};
    }
  return p;
}

// A puff of smoke: a few soft blobs placed by the seeded generator.
Picture Smoke(int size, unsigned seed, float spread) {
  tesk::SeedRandom(seed);
  Picture p(size, size);
  const float c = (size - 1) / 2.0f;
  for (int blob = 0; blob < 7; ++blob) {
    const float bx = c + (tesk::Random() / 32767.0f - 0.5f) * size * 0.5f * spread;
    const float by = c + (tesk::Random() / 32767.0f - 0.5f) * size * 0.5f * spread;
    const float br = size * (0.18f + 0.12f * tesk::Random() / 32767.0f);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float d = std::hypot(x - bx, y - by) / br;
        Blend(p.At(x, y), {0.85f, 0.82f, 0.78f, 0.35f * std::exp(-d * d)});
      }
  }
  // The blobs reach past the picture's edge: faded out towards the edge,
  // a puff shows no straight cut where its square ends.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) p.At(x, y).a *= Clamp01((1.0f - std::hypot(x - c, y - c) / c) * 3.0f);
  return p;
}

// --- balls -------------------------------------------------------------------

struct Flavour {
  const char* name;
  Colour colour;
};

constexpr Flavour kFlavours[] = {
    {"red", {0.86f, 0.16f, 0.12f, 1}},    {"green", {0.18f, 0.70f, 0.22f, 1}},
    {"blue", {0.16f, 0.34f, 0.88f, 1}},   {"yellow", {0.95f, 0.80f, 0.15f, 1}},
    {"purple", {0.58f, 0.22f, 0.74f, 1}}, {"Wild", {0.96f, 0.96f, 0.94f, 1}},
    {"ForceBall", {0.25f, 0.26f, 0.30f, 1}},
};

Colour Rainbow(float t) {
  return {0.5f + 0.5f * std::cos(2 * kPi * t), 0.5f + 0.5f * std::cos(2 * kPi * (t - 1.0f / 3)),
          0.5f + 0.5f * std::cos(2 * kPi * (t - 2.0f / 3)), 1};
}

// A ball of 32 x 32 pixels rolling towards +x: the band is the great circle
// across the rolling direction, turned by the frame's angle about the axis.
Picture Ball(const Flavour& flavour, bool glass, int frame) {
  constexpr int kSize = 32;
  Picture p(kSize, kSize);
  const float c = (kSize - 1) / 2.0f, r = kSize / 2.0f - 1.0f;
  const float angle = 2 * kPi * frame / 16.0f;
  const bool wild = std::string(flavour.name) == "Wild";
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // 2 x 2 samples per pixel for a soft edge.
      Colour sum{0, 0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        const float nx = (x - c + (s % 2 - 0.5f) * 0.5f) / r, ny = (y - c + (s / 2 - 0.5f) * 0.5f) / r;
        const float rr = nx * nx + ny * ny;
        if (rr > 1.0f) continue;
        const float nz = std::sqrt(1.0f - rr);
        // The point on the ball turned back by the rolling angle (about y).
        const float px = nx * std::cos(angle) - nz * std::sin(angle);
        const float pz = nx * std::sin(angle) + nz * std::cos(angle);
        Colour base = flavour.colour;
        const bool band = std::fabs(px) < 0.22f;
        const bool spot = pz > 0.0f && std::fabs(ny) < 0.25f && std::fabs(px - 0.6f) < 0.18f;
        if (wild && glass) {
          // Clear glass would show the ground through it, grey beside the
          // coloured orbs: the wild orb has twelve stripes, the six colours
          // twice round, turning as it rolls, so that most of them show in
          // every frame.
          const float turn = 0.5f + std::atan2(px, pz) / (2 * kPi);
          base = Rainbow(std::floor(turn * 12.0f) / 6.0f);
        } else if (band) {
          base = wild ? Rainbow(0.5f + std::atan2(ny, pz) / (2 * kPi))
                      : Colour{base.r * 0.55f + 0.35f, base.g * 0.55f + 0.35f, base.b * 0.55f + 0.35f, 1};
        } else if (spot) {
          base = {base.r * 0.5f, base.g * 0.5f, base.b * 0.5f, 1};
        }
        const float diffuse = 0.35f + 0.65f * std::max(0.0f, -0.45f * nx - 0.55f * ny + 0.70f * nz);
        const float specular = std::pow(std::max(0.0f, -0.35f * nx - 0.45f * ny + 0.82f * nz), glass ? 40.0f : 24.0f);
        const float rim = std::pow(1.0f - nz, 3.0f);
        Colour out{base.r * diffuse + specular * 0.8f - rim * 0.25f, base.g * diffuse + specular * 0.8f - rim * 0.25f,
                   base.b * diffuse + specular * 0.8f - rim * 0.25f, 1};
        if (glass) out.a = std::min(1.0f, (wild ? 0.85f : 0.55f) + 0.35f * rim + specular);
        sum.r += out.r * out.a;
        sum.g += out.g * out.a;
        sum.b += out.b * out.a;
        sum.a += out.a;
      }
      if (sum.a > 0.0f) p.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 4.0f};
    }
  return p;
}

// --- pushers -----------------------------------------------------------------

struct PusherKind {
  const char* name;
  Colour body, shell;
};

constexpr PusherKind kPushers[] = {
    {"Normal", {0.62f, 0.48f, 0.30f, 1}, {0.78f, 0.64f, 0.40f, 1}},
    {"Red", {0.55f, 0.16f, 0.12f, 1}, {0.82f, 0.30f, 0.20f, 1}},
    {"Green", {0.20f, 0.42f, 0.20f, 1}, {0.36f, 0.66f, 0.30f, 1}},
    {"Final", {0.30f, 0.16f, 0.40f, 1}, {0.92f, 0.74f, 0.22f, 1}},
};

void Disc(Picture& p, float cx, float cy, float rx, float ry, const Colour& colour) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
      if (d < 1.0f) Blend(p.At(x, y), {colour.r, colour.g, colour.b, colour.a * Clamp01((1.0f - d) * rx)});
    }
}

// A scarab-like pusher seen from above, 48 x 48, facing +x. `phase` moves
// the legs, `cracks` marks the shell, `fade` (0..1) shrinks and fades it.
Picture Pusher(const PusherKind& kind, float phase, int cracks, float fade) {
  Picture p(48, 48);
  const float scale = 1.0f - 0.6f * fade, alpha = 1.0f - fade;
  const float cx = 24, cy = 24;
  const Colour outline{0.12f, 0.09f, 0.06f, alpha};
  for (int leg = 0; leg < 3; ++leg) {
    const float lx = cx + (leg - 1) * 8.0f * scale + std::sin(phase + leg * 2.1f) * 3.0f * scale;
    Disc(p, lx, cy - 14 * scale, 2.5f * scale, 5 * scale, outline);
    Disc(p, lx, cy + 14 * scale, 2.5f * scale, 5 * scale, outline);
  }
  Disc(p, cx, cy, 17 * scale, 13 * scale, outline);
  Disc(p, cx, cy, 15.5f * scale, 11.5f * scale, {kind.body.r, kind.body.g, kind.body.b, alpha});
  Disc(p, cx - 2 * scale, cy - 3 * scale, 11 * scale, 6 * scale, {kind.shell.r, kind.shell.g, kind.shell.b, alpha});
  Disc(p, cx + 15 * scale, cy, 5 * scale, 5 * scale, outline);  // the head
  for (int crack = 0; crack < cracks; ++crack) {
    const float x0 = cx - 8 * scale + crack * 7 * scale;
    for (int k = 0; k < 10; ++k) {
      Disc(p, x0 + k * 0.6f * scale, cy - 6 * scale + k * 1.2f * scale, 0.9f, 0.9f, outline);
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fxgen <data folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path particles = root / "gfx" / "particles";
  bool ok = true;
  auto write = [&](const std::filesystem::path& path, Picture picture) { ok = WritePng(path, picture) && ok; };

  write(particles / "softdot.png", SoftDot(32, 3.0f));
  write(particles / "spark.png", Spark());
  write(particles / "ring.png", Ring(32, 11.0f, 2.5f));
  write(particles / "reticlering.png", Ring(128, 60.0f, 1.6f));
  write(particles / "smoke.png", Smoke(32, 101, 1.0f));
  for (int f = 1; f <= 8; ++f) {
    write(particles / FrameName("ringpulse", f), Ring(32, 3.0f + f * 1.5f, 1.0f + f * 0.25f));
    write(particles / FrameName("smokepuff", f), Smoke(32, 202, 0.4f + f * 0.1f));
  }
  for (int f = 1; f <= 6; ++f) {
    const float t = std::sin(kPi * f / 7.0f);
    write(particles / FrameName("twinkle_a", f), SoftDot(16, 12.0f - 9.0f * t));
    write(particles / FrameName("twinkle_b", f), Ring(16, 2.0f + 4.0f * t, 1.2f));
  }

  for (const char* set : {"normal", "glass"}) {
    for (const Flavour& flavour : kFlavours) {
      for (int f = 1; f <= 16; ++f) {
        write(root / "gfx" / "balls" / set / FrameName(flavour.name, f), Ball(flavour, std::string(set) == "glass", f - 1));
      }
    }
  }

  for (const PusherKind& kind : kPushers) {
    const std::filesystem::path folder = root / "gfx" / "pushers" / kind.name;
    for (int f = 1; f <= 8; ++f) write(folder / FrameName("walk", f), Pusher(kind, 2 * kPi * f / 8.0f, 0, 0.0f));
    for (int stage = 1; stage <= 3; ++stage) {
      for (int f = 1; f <= 4; ++f) {
        write(folder / FrameName("back" + std::to_string(stage), f), Pusher(kind, -2 * kPi * f / 4.0f, stage, 0.0f));
      }
    }
    for (int f = 1; f <= 8; ++f) write(folder / FrameName("death", f), Pusher(kind, 0.0f, 3, f / 8.0f));
  }
  if (!ok) std::fprintf(stderr, "fxgen: could not write every picture under %s\n", root.string().c_str());
  return ok ? 0 : 1;
}
