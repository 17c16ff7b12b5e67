/*
 * Holds the single process-wide session maker and builds sessions through it, answering null when
 * no maker is installed or no scene is given.
 */
#include "game/campaigns/CampaignLevelSession.h"

#include "game/scenes/Scene.h"

namespace tesk {

CampaignLevelSessionMaker& GetCampaignLevelSessionMaker() {
  static CampaignLevelSessionMaker maker;
  return maker;
}

std::unique_ptr<CampaignLevelSession> MakeCampaignLevelSession(std::unique_ptr<Scene> scene, int players,
                                                               int stage, bool practice, bool replay) {
  CampaignLevelSessionMaker& maker = GetCampaignLevelSessionMaker();
  if (!maker || !scene) return nullptr;
  return maker(std::move(scene), players, stage, practice, replay);
}

}  // namespace tesk
