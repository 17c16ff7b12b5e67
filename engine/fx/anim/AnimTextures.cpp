/*
 * Keeps the process-wide animation texture source in an atomic pointer and falls back to a
 * stateless adapter over the TextureManager singleton while none is installed.
 * SetAnimTextureSource swaps the pointer and returns the old one, so a caller such as
 * ScopedAnimTextureSource can put it back.
 */
#include "engine/fx/anim/AnimTextures.h"

#include <atomic>

#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {
namespace {
// Null means no source is installed; being atomic, a swap on one thread and a lookup on another
// each see a whole pointer.
std::atomic<AnimTextureSource*> g_source{nullptr};

// The texture registry, used while no other source is installed.
class RegistrySource : public AnimTextureSource {
 public:
  Texture* GetTexture(const TeskPath& path, const TextureParams& params, bool tagWithChannel) override {
    TextureManager* registry = TextureManager::Get();
    // Answers null rather than failing while the registry singleton does not exist.
    return registry ? registry->GetTexture(path, &params, tagWithChannel) : nullptr;
  }
  void SetPermanent(Texture* texture) override {
    if (texture) texture->SetPermanent();
  }
  bool IsPermanent(const Texture* texture) const override { return texture && texture->IsPermanent(); }
  void TagWithLoadingChannel(Texture* texture) override {
    if (TextureManager* registry = TextureManager::Get()) registry->TagWithCurrentChannel(texture);
  }
};
}  // namespace

AnimTextureSource* GetAnimTextureSource() {
  // Built on first call and holds no state; it only forwards to the registry.
  static RegistrySource registry;
  AnimTextureSource* source = g_source.load();
  return source ? source : &registry;
}

AnimTextureSource* SetAnimTextureSource(AnimTextureSource* source) { return g_source.exchange(source); }

}  // namespace tesk
