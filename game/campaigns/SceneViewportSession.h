#pragma once
// The campaigns' level session made of the scenes' SceneViewport: begins
// the level with its intro screens, runs it on the campaign's frame steps,
// draws it and hands input to the scene. The game installs it once at
// start-up:
//
//   InstallSceneViewportSession();     // campaigns now play their levels

#include <memory>

#include "game/campaigns/CampaignLevelSession.h"

namespace tesk {

void InstallSceneViewportSession();

std::unique_ptr<CampaignLevelSession> MakeSceneViewportSession(std::unique_ptr<Scene> scene, int stage, int level,
                                                               bool completesCampaign);

}  // namespace tesk
