/*
 * Scopes the level's texture channel to one object. Construction opens channel 4, Commit decodes
 * and commits it at most once, and destruction without a commit sets the channel back to 0.
 */
#include "game/campaigns/LevelTextureLoading.h"

#include "engine/render/texture/TextureManager.h"

namespace tesk {

LevelTextureLoading::LevelTextureLoading() : m_textures(TextureManager::Get()) {
  if (m_textures) m_textures->SetLoadingChannel(kChannel);
}

LevelTextureLoading::~LevelTextureLoading() {
  // Later requests are no longer the level's.
  if (m_textures) m_textures->SetLoadingChannel(0);
}

void LevelTextureLoading::Commit() {
  if (!m_textures) return;
  m_textures->LoadChannelImages();
  m_textures->CommitRegisteredTextures();
  m_textures = nullptr;
}

}  // namespace tesk
