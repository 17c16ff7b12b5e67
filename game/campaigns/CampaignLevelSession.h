#pragma once
// CampaignLevelSession: what a campaign needs of the level session that
// plays one scene (the session itself, with its stages, intro screens and
// results, lives with the scenes): begin the level, update and draw it
// every frame, and offer it the player's input (the scene's input hook,
// then the player's shooter). The session owns the scene.
//
// The module that has the session installs its maker once at start-up:
//
//   GetCampaignLevelSessionMaker() = [](std::unique_ptr<Scene> scene, int players, int stage,
//                                       bool practice, bool replay) { return ...; };
//
// With no maker installed a campaign cannot play its level: it logs that
// and finishes (MakeCampaignLevelSession answers null).

#include <functional>
#include <memory>

namespace tesk {

struct InputEvent;
class Scene;

class CampaignLevelSession {
 public:
  virtual ~CampaignLevelSession() = default;
  virtual Scene* GetScene() = 0;
  // Shows the level's intro and starts play.
  virtual void AdvanceToNextLevel() = 0;
  // `seconds`: the game clock's last frame step.
  virtual void Update(double seconds) = 0;
  virtual void Draw() = 0;
  // True: consumed.
  virtual bool OnInput(const InputEvent& event) = 0;
  // Where the campaign is, counted from 0 (level -1: a bonus level), for the
  // heads-up display; set before AdvanceToNextLevel.
  virtual void SetStageAndLevel(int /*stageIndex*/, int /*levelIndex*/) {}
};

using CampaignLevelSessionMaker = std::function<std::unique_ptr<CampaignLevelSession>(
    std::unique_ptr<Scene> scene, int players, int stage, bool practice, bool replay)>;

CampaignLevelSessionMaker& GetCampaignLevelSessionMaker();

// The installed maker's session for the scene; null without a maker or a scene.
std::unique_ptr<CampaignLevelSession> MakeCampaignLevelSession(std::unique_ptr<Scene> scene, int players,
                                                               int stage, bool practice, bool replay);

}  // namespace tesk
