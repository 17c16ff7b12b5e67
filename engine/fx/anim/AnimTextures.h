#pragma once
// What animation sequences need of the texture registry: a texture by
// data-path name (without extension), the permanent flag, and tagging with
// the current loading channel. The texture registry answers while no other
// source is installed; tests install a fake.
//
//   class FakeTextures : public AnimTextureSource { ... };
//   FakeTextures textures;
//   ScopedAnimTextureSource use(&textures);
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureParams.h"

namespace tesk {

class Texture;

class AnimTextureSource {
 public:
  virtual ~AnimTextureSource() = default;
  // The texture of that name (registered when first asked for), or null.
  // tagWithChannel adds the current loading channel to a newly registered
  // texture.
  virtual Texture* GetTexture(const TeskPath& path, const TextureParams& params,
                              bool tagWithChannel) = 0;
  virtual void SetPermanent(Texture* texture) = 0;
  virtual bool IsPermanent(const Texture* texture) const = 0;
  // Adds the current loading channel (nothing while none is current).
  virtual void TagWithLoadingChannel(Texture* texture) = 0;
  virtual TextureParams GetDefaultParams() const { return TextureParams(); }
};

// The installed source; the texture registry's adapter when none is.
AnimTextureSource* GetAnimTextureSource();
// Installs a source (null removes it); answers the previous one.
AnimTextureSource* SetAnimTextureSource(AnimTextureSource* source);

class ScopedAnimTextureSource {
 public:
  explicit ScopedAnimTextureSource(AnimTextureSource* source)
      : m_previous(SetAnimTextureSource(source)) {}
  ~ScopedAnimTextureSource() { SetAnimTextureSource(m_previous); }
  ScopedAnimTextureSource(const ScopedAnimTextureSource&) = delete;
  ScopedAnimTextureSource& operator=(const ScopedAnimTextureSource&) = delete;

 private:
  AnimTextureSource* m_previous;
};

}  // namespace tesk
