/*
 * Connects a ShooterControllerAI to a scene. A private adapter lets the AI read the train scene's
 * trains and its difficulty's AI multipliers. AttachToScene hands the controller that adapter, the
 * scene's second shooter and the scene itself, or detaches the controller when the scene has no
 * trains.
 */
#include "game/scenes/SceneComputerPlayer.h"

#include <memory>

#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterControllerAI.h"

namespace tesk {

namespace {

class TrainSceneField : public ShooterAIField {
 public:
  explicit TrainSceneField(SceneWithTrains& scene) : m_scene(scene) {}

  std::size_t GetTrainCount() const override { return m_scene.GetTrains().size(); }
  const Train* GetTrain(std::size_t index) const override {
    const auto& trains = m_scene.GetTrains();
    // An index past the end or an empty slot gives null instead of failing.
    return index < trains.size() && trains[index] ? GetTrainOf(*trains[index]) : nullptr;
  }
  ShooterAIMultipliers GetMultipliers() const override {
    const GameCampaignBehavior* behaviour = m_scene.GetBehaviour();
    // With no behaviour, the multipliers are the default-constructed set.
    if (!behaviour) return {};
    const GameDifficulty& difficulty = behaviour->GetDifficulty();
    ShooterAIMultipliers scale;
    scale.minProbability = difficulty.GetAIMinProbabilityMultiplier();
    scale.velocity = difficulty.GetAIVelocityModifierMultiplier();
    scale.weightPerMatchingBall = difficulty.GetAIWeightPerMatchingBallMultiplier();
    scale.minDelay = difficulty.GetAIMinDelayMultiplier();
    return scale;
  }

 private:
  SceneWithTrains& m_scene;
};

}  // namespace

void AttachToScene(ShooterControllerAI& controller, Scene* scene) {
  auto* trainScene = dynamic_cast<SceneWithTrains*>(scene);
  if (!trainScene) {
    controller.Detach();
    return;
  }
  // The second shooter is cast to Shooter; if it is not one, the controller gets null there.
  controller.Attach(std::make_unique<TrainSceneField>(*trainScene), dynamic_cast<Shooter*>(trainScene->GetShooter2()),
                    trainScene);
}

}  // namespace tesk
