#include "game/campaigns/SceneViewportSession.h"

#include "game/scenes/Scene.h"
#include "game/scenes/SceneComputerPlayer.h"
#include "game/scenes/SceneViewport.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterControllerHuman.h"

namespace tesk {

namespace {

// Shots the player fires join the scene's projectiles.
class SceneShotSink : public ShotSink {
 public:
  explicit SceneShotSink(Scene& scene) : m_scene(scene) {}
  void AddProjectile(std::unique_ptr<SceneShot> shot) override { m_scene.AddProjectile(std::move(shot)); }

 private:
  Scene& m_scene;
};

class SceneViewportSession : public CampaignLevelSession {
 public:
  SceneViewportSession(std::unique_ptr<Scene> scene, int stage, int level, bool completesCampaign)
      : m_viewport(scene.release(), stage, level, completesCampaign), m_sink(*m_viewport.GetScene()) {}
  Scene* GetScene() override { return m_viewport.GetScene(); }
  void AdvanceToNextLevel() override {
    m_viewport.Start();
    if (auto* shooter = dynamic_cast<Shooter*>(m_viewport.GetScene()->GetShooter1())) {
      m_human.Attach(shooter, &m_sink);
    }
    // The top shooter's computer player; it stays idle outside battle.
    AttachToScene(m_ai, m_viewport.GetScene());
  }
  void Update(double seconds) override {
    if (Playing()) {
      m_human.Update(seconds);
      m_ai.Update(seconds);
    }
    m_now += seconds;
    m_viewport.Update(m_now, seconds);
  }
  void Draw() override { m_viewport.Draw(); }
  void SetStageAndLevel(int stageIndex, int levelIndex) override { m_viewport.SetStageAndLevel(stageIndex, levelIndex); }
  bool OnInput(const InputEvent& event) override {
    if (!Playing()) return false;
    return m_viewport.GetScene()->OnInputEvent(event) || m_human.OnInputEvent(event);
  }

 private:
  bool Playing() const { return m_viewport.GetState() == SceneViewport::kPlaying; }

  SceneViewport m_viewport;
  SceneShotSink m_sink;
  ShooterControllerHuman m_human;
  ShooterControllerAI m_ai;
  double m_now = 0.0;
};

}  // namespace

std::unique_ptr<CampaignLevelSession> MakeSceneViewportSession(std::unique_ptr<Scene> scene, int stage, int level,
                                                               bool completesCampaign) {
  if (!scene) return nullptr;
  return std::make_unique<SceneViewportSession>(std::move(scene), stage, level, completesCampaign);
}

void InstallSceneViewportSession() {
  // Every campaign plays its levels as the first level of the first stage
  // (indexes count from 0, so the top bar reads "1 - 1"); only the adventure
  // campaign's last level completes its campaign (it passes that itself).
  GetCampaignLevelSessionMaker() = [](std::unique_ptr<Scene> scene, int, int, bool, bool completesCampaign) {
    return MakeSceneViewportSession(std::move(scene), 0, 0, completesCampaign);
  };
}

}  // namespace tesk
