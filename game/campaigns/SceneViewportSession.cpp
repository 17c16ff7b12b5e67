#include "game/campaigns/SceneViewportSession.h"

#include "game/scenes/Scene.h"
#include "game/scenes/SceneViewport.h"

namespace tesk {

namespace {

class SceneViewportSession : public CampaignLevelSession {
 public:
  SceneViewportSession(std::unique_ptr<Scene> scene, int stage, int level, bool completesCampaign)
      : m_viewport(scene.release(), stage, level, completesCampaign) {}
  Scene* GetScene() override { return m_viewport.GetScene(); }
  void AdvanceToNextLevel() override { m_viewport.Start(); }
  void Update(double seconds) override {
    m_now += seconds;
    m_viewport.Update(m_now, seconds);
  }
  void Draw() override { m_viewport.Draw(); }
  bool OnInput(const InputEvent& event) override {
    // The scene takes input through its own handler once play begins.
    return false;
  }

 private:
  SceneViewport m_viewport;
  double m_now = 0.0;
};

}  // namespace

std::unique_ptr<CampaignLevelSession> MakeSceneViewportSession(std::unique_ptr<Scene> scene, int stage, int level,
                                                               bool completesCampaign) {
  if (!scene) return nullptr;
  return std::make_unique<SceneViewportSession>(std::move(scene), stage, level, completesCampaign);
}

void InstallSceneViewportSession() {
  // Every campaign plays its levels as stage 1, level 1; only the adventure
  // campaign's last level completes its campaign (it passes that itself).
  GetCampaignLevelSessionMaker() = [](std::unique_ptr<Scene> scene, int, int, bool, bool) {
    return MakeSceneViewportSession(std::move(scene), 1, 1, false);
  };
}

}  // namespace tesk
