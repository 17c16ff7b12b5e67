#pragma once
// Support of the pixel tests that draw the sample game's own pictures:
// whole files read from the build's data folder, and the sample PNG
// pictures handed to the animation registry as device textures, without the
// texture registry (the tests draw on an offscreen renderer of their own),
// and the mean colour around a point of a frame read back.
//
//   SamplePictures pictures(renderer, binaryDir / "bin" / "data");
//   anims.SetTextureSource(&pictures);
//   std::string text = ReadWholeText(sourceDir / "data" / "ShooterDefs.txt");

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/core/math/Vector2.h"
#include "engine/fx/anim/AnimSystem.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk::pixeltest {

inline std::string ReadWholeText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mean colour of the (2 radius + 1)² pixels of a read-back RGBA frame
// around a point (pixels outside the frame left out; 0 0 0 when none is in).
inline void MeanColourAround(const std::vector<std::uint8_t>& rgba, int width, int height, const Vector2& at,
                             int radius, int& red, int& green, int& blue) {
  long sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      const int px = static_cast<int>(at.x) + x, py = static_cast<int>(at.y) + y;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const std::uint32_t rgb = gltest::RgbAt(rgba, width, px, py);
      sum[0] += (rgb >> 16) & 255;
      sum[1] += (rgb >> 8) & 255;
      sum[2] += rgb & 255;
      ++n;
    }
  red = n ? static_cast<int>(sum[0] / n) : 0;
  green = n ? static_cast<int>(sum[1] / n) : 0;
  blue = n ? static_cast<int>(sum[2] / n) : 0;
}

// The sample pictures (name + ".png" under `root`) as device textures.
class SamplePictures : public AnimTextureSource {
 public:
  SamplePictures(DX8Renderer& renderer, std::filesystem::path root)
      : m_renderer(renderer), m_root(std::move(root)) {}
  Texture* GetTexture(const TeskPath& path, const TextureParams&, bool) override {
    auto& texture = m_textures[path.GetRelativePath()];
    if (!texture) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      const std::filesystem::path file = m_root / (path.GetRelativePath() + ".png");
      if (!png_image_begin_read_from_file(&image, file.c_str())) return nullptr;
      image.format = PNG_FORMAT_RGBA;
      std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
      if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return nullptr;
      texture = std::make_unique<DX8RawTexture>(m_renderer, image.width, image.height, std::move(rgba));
    }
    return texture.get();
  }
  void SetPermanent(Texture*) override {}
  bool IsPermanent(const Texture*) const override { return true; }
  void TagWithLoadingChannel(Texture*) override {}

 private:
  DX8Renderer& m_renderer;
  std::filesystem::path m_root;
  std::map<std::string, std::unique_ptr<DX8RawTexture>> m_textures;
};

}  // namespace tesk::pixeltest
