#include "game/scenes/SceneTargetingIndicator.h"

#include "game/scenes/SceneTrainLinks.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/TargetingIndicator.h"

namespace tesk {

namespace {

class ShooterTargeting : public SceneTargeting {
 public:
  explicit ShooterTargeting(Shooter* shooter) : m_indicator(shooter) {}

  void ClearPath() override {
    SceneTargeting::ClearPath();
    m_indicator.ClearPathPoints();
  }
  void AddPathPoint(const Vector2& position, float angle, bool clockwise) override {
    SceneTargeting::AddPathPoint(position, angle, clockwise);
    m_indicator.AddPathPoint(position, angle, clockwise);
  }
  void SetOrigin(const Vector2& origin) override {
    SceneTargeting::SetOrigin(origin);
    m_indicator.SetOrigin(origin);
  }
  // The size is the struck piece's depth scale (1 for anything else): the
  // reticle shrinks with the balls far up the track.
  void SetReticleSize(float size) override {
    SceneTargeting::SetReticleSize(size);
    m_indicator.SetScale(size);
  }
  void SetTraceLength(float angle) override {
    SceneTargeting::SetTraceLength(angle);
    m_indicator.SetAngle(angle);
  }
  // The frame's step reaches the indicator here (the per-frame visuals
  // pass none): a changed ball restarts the reticle effect, which runs on.
  void CheckAmmoChanged(double step) override { m_indicator.Update(static_cast<float>(step)); }
  void Draw() override { m_indicator.Draw(); }

  TargetingIndicator& GetIndicator() { return m_indicator; }

 private:
  TargetingIndicator m_indicator;
};

}  // namespace

std::unique_ptr<SceneTargeting> MakeSceneTargetingIndicator(SceneShooter* shooter) {
  auto* real = dynamic_cast<Shooter*>(shooter);
  if (!real) return nullptr;
  return std::make_unique<ShooterTargeting>(real);
}

void InstallSceneTargetingIndicator() { GetSceneTrainLinks().makeTargeting = &MakeSceneTargetingIndicator; }

}  // namespace tesk
