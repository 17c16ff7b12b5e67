#pragma once
// LevelTextureLoading: the textures a level asks for while it is built are
// registered under the levels' loading channel, then decoded and put on the
// graphics device before its first frame, so that none is first loaded while
// it is drawn. Textures no loader wants any more are released then.
//
//   LevelTextureLoading textures;   // from here, requests are the level's
//   BuildTheLevel();
//   textures.Commit();              // decode and hand over (main thread)
//
// Without a commit the channel is closed again when the object goes.

#include <cstdint>

namespace tesk {

class TextureManager;

class LevelTextureLoading {
 public:
  // Menus and freeplay levels use channel 1; a level played on its own
  // keeps its textures apart from the menus' (the menus' stay loaded).
  static constexpr std::uint32_t kChannel = 4;

  LevelTextureLoading();
  ~LevelTextureLoading();
  LevelTextureLoading(const LevelTextureLoading&) = delete;
  LevelTextureLoading& operator=(const LevelTextureLoading&) = delete;

  void Commit();

 private:
  TextureManager* m_textures;
};

}  // namespace tesk
