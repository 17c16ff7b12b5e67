// The subsystem steps of "CampaignData System": the start-up preload that
// reads the campaign data files, the hooks it installs for the layers
// below, and the release of the level data at shutdown.

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/scenes/CampaignDataLink.h"
#include "game/shooter/Treasures.h"

namespace tesk {

namespace {

const char* const kCampaignDataFiles[] = {
    "maps/CampaignMaps/Main/CampaignMapInfo.txt",
    "levels/adventure.campaign",
    "levels/alllevels.campaign",
    "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt",
};

}  // namespace

void CampaignDataManager::Startup() {
  // The scenes and the catchables ask for the artifacts that change play.
  CampaignDataLink::SetHasScarab([] {
    const CampaignDataManager* data = GetCampaignDataManager();
    return data && data->HasScarab();
  });
  SetCowOfHathorAnswer([] {
    const CampaignDataManager* data = GetCampaignDataManager();
    return data && data->HasCowOfHathor();
  });
}

void CampaignDataManager::Shutdown() {
  CampaignDataLink::SetHasScarab(nullptr);
  SetCowOfHathorAnswer(nullptr);
}

void CampaignDataManager::Preload() {
  // The four files in their order; each reader skips a missing file. A file
  // with an error the reader could not go past is reported with its name
  // and the next one is still read, and the player's recent levels are
  // always asked for: otherwise the next save would write the list empty.
  for (std::size_t i = 0; i < std::size(kCampaignDataFiles); ++i) {
    const TeskPath path("GameDataPath", kCampaignDataFiles[i]);
    try {
      switch (i) {
        case 0: ParseCampaignMapInfo(path); break;
        case 1: ParseAdventureCampaign(path); break;
        case 2: ParseLinearCampaign(path); break;
        default: ParseCampaignMapEffectFile(path); break;
      }
    } catch (const TeskException& error) {
      LogSystem::Get().LogColored(Rgba::kRed, "%s: the campaign data could not be read: %s\n", kCampaignDataFiles[i],
                                  error.GetMessage().c_str());
    } catch (const std::exception& error) {
      LogSystem::Get().LogColored(Rgba::kRed, "%s: the campaign data could not be read: %s\n", kCampaignDataFiles[i],
                                  error.what());
    }
  }
  RequestStartupProfileChunk(kCampaignDataSubsystemName);
}

void CampaignDataManager::BeginShutdown() { ReleaseLevelData(); }

}  // namespace tesk
