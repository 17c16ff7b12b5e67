#include "game/flow/levelselect/OtherCampaignDataLoader.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/render/texture/TextureManager.h"
#include "game/flow/levelselect/LevelSelectUIManager.h"

namespace tesk {

OtherCampaignDataLoader::OtherCampaignDataLoader(Managers managers, std::function<void(bool)> done)
    : m_managers(std::move(managers)), m_done(std::move(done)) {}

void OtherCampaignDataLoader::Run() {
  bool succeeded = true;
  TextureManager* textures = TextureManager::Get();
  // The thumbnails get a channel of their own: the menus' pictures (channel
  // 1) stay wanted, and the previous lists' thumbnails are forgotten.
  if (textures) textures->SetLoadingChannel(kThumbnailChannel);
  try {
    for (const auto& [key, manager] : m_managers) {
      if (!manager) continue;
      if (CompareNoCase(key, "freeplay") == 0 || CompareNoCase(key, "puzzle") == 0) manager->Populate();
    }
    // The thumbnails the managers asked for are decoded here, off the main thread.
    if (textures) textures->LoadChannelImages();
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "Loading the level lists failed: %s\n", error.what());
    succeeded = false;
  } catch (...) {
    LogSystem::Get().LogColored(Rgba::kRed, "Loading the level lists failed: an unknown error.\n");
    succeeded = false;
  }
  // Later requests are no longer the lists'.
  if (textures) textures->SetLoadingChannel(0);
  if (m_done) m_done(succeeded);
}

}  // namespace tesk
