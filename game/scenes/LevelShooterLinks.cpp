/*
 * Gives each scene a classic ammunition chooser through the scene links. A ClassicAmmo built per
 * scene answers the chooser's questions about trains and allowed flavours from that scene and its
 * level data, and it forwards ammo requests to the chooser it owns. The chooser sees trains only
 * through TrainColours views, and those views exist only for trains that GetTrainOf can resolve,
 * which means trains made by MakeSceneTrain.
 */
#include "game/scenes/LevelShooterLinks.h"

#include "game/playfield/Train.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterAmmoSelectionStrategy.h"

namespace tesk {

namespace {

// Read-only view that the chooser gets of one playfield Train: each query is forwarded to that
// train. The view holds a reference, so the train must outlive it.
class TrainColours : public AmmoTrain {
 public:
  explicit TrainColours(Train& train) : m_train(train) {}
  Players GetPlayer() const override { return m_train.GetPlayer(); }
  void GetFlavorsPresent(FlavorCountTable& table, bool onTrackOnly, bool excludeForceBalls) const override {
    m_train.GetFlavorsPresent(table, onTrackOnly, excludeForceBalls);
  }
  bool IsLeadPieceInDanger() const override { return m_train.IsLeadPieceInDanger(); }
  float GetLeadDistanceToEnd() const override { return m_train.GetLeadDistanceToEnd(); }
  GamePieceFlavor FindDangerChainReactionFlavor(int count) const override {
    return m_train.GetLongestRunFlavor(count);
  }

 private:
  Train& m_train;
};

// The scene's trains and level as the chooser reads them; owns the chooser.
class ClassicAmmo : public SceneAmmoStrategy, public AmmoSelectionContext {
 public:
  // m_strategy is declared after m_scene, so the scene reference is already set when the chooser
  // is built with this object as its context.
  explicit ClassicAmmo(Scene& scene) : m_scene(scene), m_strategy(*this) {}
  std::vector<const AmmoTrain*> GetTrains() const override {
    // Every call rebuilds the views from the scene's current trains, so the pointers handed out by
    // an earlier call are released here. A scene that is not a SceneWithTrains, a null entry, or a
    // train not made by MakeSceneTrain adds no view.
    m_views.clear();
    std::vector<const AmmoTrain*> list;
    if (auto* trains = dynamic_cast<SceneWithTrains*>(&m_scene)) {
      for (const auto& train : trains->GetTrains()) {
        if (Train* real = train ? GetTrainOf(*train) : nullptr) m_views.push_back(std::make_unique<TrainColours>(*real));
      }
    }
    for (const auto& view : m_views) list.push_back(view.get());
    return list;
  }
  std::vector<std::string> GetAllowableFlavors() const override {
    // A scene without level data allows no flavour at all, and the list comes back empty.
    return m_scene.GetLevelData() ? m_scene.GetLevelData()->GetAllowableGamePieceFlavors() : std::vector<std::string>();
  }
  std::unique_ptr<SceneShot> NextAmmo(const GamePieceFlavor* current, Players player, int argument) override {
    return m_strategy.NextAmmo(current, player, argument);
  }
  bool AcceptsFlavor(const GamePieceFlavor* flavor, Players player, int argument) override {
    return m_strategy.AcceptsFlavor(flavor, player, argument);
  }
  const GamePieceFlavor* RandomFlavor(int a, int b) override { return m_strategy.RandomFlavor(a, b); }

 private:
  Scene& m_scene;
  ClassicShooterAmmoSelectionStrategy m_strategy;
  mutable std::vector<std::unique_ptr<TrainColours>> m_views;
};

}  // namespace

void InstallLevelShooterLinks() {
  // Replaces any maker the link held before. Each call builds a ClassicAmmo bound to the scene
  // passed in, and the scene must outlive it because only a reference is kept.
  GetSceneTrainLinks().makeClassicAmmoStrategy = [](Scene& scene) -> std::unique_ptr<SceneAmmoStrategy> {
    return std::make_unique<ClassicAmmo>(scene);
  };
}

}  // namespace tesk
