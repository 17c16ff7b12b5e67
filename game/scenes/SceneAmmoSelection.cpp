/*
 * Lets the ammunition selection strategies read a scene's trains and level. SceneContext lists the
 * trains of a scene that has them, each wrapped in a TrainView, along with the level's allowed
 * flavours. Each strategy-on-scene class owns its own context and hands a reference to it to its
 * strategy base. MakeTreasureHunterAmmoStrategy builds one of these directly, while
 * InstallSceneAmmoStrategies stores factories for the classic, battle and Nile ones in the scene
 * train links.
 */
#include "game/scenes/SceneAmmoSelection.h"

#include <map>
#include <memory>

#include "game/playfield/Train.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterAmmoSelectionStrategy.h"

namespace tesk {

namespace {

// A playfield train as the strategies read it.
class TrainView : public AmmoTrain {
 public:
  explicit TrainView(const Train& train) : m_train(train) {}
  Players GetPlayer() const override { return m_train.GetPlayer(); }
  void GetFlavorsPresent(FlavorCountTable& table, bool onTrackOnly, bool excludeForceBalls) const override {
    m_train.GetFlavorsPresent(table, onTrackOnly, excludeForceBalls);
  }
  bool IsLeadPieceInDanger() const override { return m_train.IsLeadPieceInDanger(); }
  float GetLeadDistanceToEnd() const override { return m_train.GetLeadDistanceToEnd(); }
  // The count goes straight to the train's longest-run search, and the flavour of that run is the
  // answer.
  GamePieceFlavor FindDangerChainReactionFlavor(int count) const override {
    return m_train.GetLongestRunFlavor(count);
  }
  // Only ball colours: the pushers (a merged train has one in its middle)
  // weigh under no flavour and are left out.
  FlavorCountTable FindChainReactionFlavors() const override {
    FlavorCountTable weights;
    m_train.GetFlavorWeightsByPosition(weights);
    // Keeps only entries whose flavour is set.
    std::erase_if(weights, [](const auto& entry) { return !entry.first.IsSet(); });
    return weights;
  }

 private:
  const Train& m_train;
};

// The scene's trains and level. A view per train stays while the strategy
// lives, so a train the strategy holds on to stays readable.
class SceneContext : public AmmoSelectionContext {
 public:
  explicit SceneContext(Scene& scene) : m_scene(scene) {}
  std::vector<const AmmoTrain*> GetTrains() const override {
    std::vector<const AmmoTrain*> trains;
    // A scene that is not a SceneWithTrains has no trains, so it gets an empty list.
    auto* withTrains = dynamic_cast<SceneWithTrains*>(&m_scene);
    if (!withTrains) return trains;
    for (const auto& entry : withTrains->GetTrains()) {
      // Empty entries, and entries with no train behind them, are skipped.
      Train* train = entry ? GetTrainOf(*entry) : nullptr;
      if (!train) continue;
      // Views are keyed by train address, and a view made on one call is reused on later calls.
      // m_views is mutable so that this const method can fill it.
      auto& view = m_views[train];
      if (!view) view = std::make_unique<TrainView>(*train);
      trains.push_back(view.get());
    }
    return trains;
  }
  std::vector<std::string> GetAllowableFlavors() const override {
    const LevelData* level = m_scene.GetLevelData();
    // Without level data, no flavour is allowed.
    return level ? level->GetAllowableGamePieceFlavors() : std::vector<std::string>();
  }

 private:
  Scene& m_scene;
  mutable std::map<const Train*, std::unique_ptr<TrainView>> m_views;
};

// Listed as the first base, the holder is built before the strategy base. The context therefore
// exists when the strategy's constructor receives a reference to it.
struct ContextHolder {
  SceneContext context;
};

class ClassicOnScene : private ContextHolder, public ClassicShooterAmmoSelectionStrategy {
 public:
  explicit ClassicOnScene(Scene& scene)
      : ContextHolder{SceneContext(scene)}, ClassicShooterAmmoSelectionStrategy(context) {}
};

class BattleOnScene : private ContextHolder, public BattleAmmoSelectionStrategy {
 public:
  explicit BattleOnScene(Scene& scene)
      : ContextHolder{SceneContext(scene)}, BattleAmmoSelectionStrategy(context) {}
};

class NileOnScene : private ContextHolder, public NileShooterAmmoSelectionStrategy {
 public:
  explicit NileOnScene(Scene& scene)
      : ContextHolder{SceneContext(scene)}, NileShooterAmmoSelectionStrategy(context) {}
};

class TreasureHunterOnScene : private ContextHolder, public TreasureHunterAmmoSelectionStrategy {
 public:
  explicit TreasureHunterOnScene(Scene& scene)
      : ContextHolder{SceneContext(scene)}, TreasureHunterAmmoSelectionStrategy(context) {}
};

}  // namespace

std::unique_ptr<SceneAmmoStrategy> MakeTreasureHunterAmmoStrategy(Scene& scene) {
  return std::make_unique<TreasureHunterOnScene>(scene);
}

void InstallSceneAmmoStrategies() {
  // Each factory makes a new strategy bound to the scene it is given.
  GetSceneTrainLinks().makeClassicAmmoStrategy = [](Scene& scene) -> std::unique_ptr<SceneAmmoStrategy> {
    return std::make_unique<ClassicOnScene>(scene);
  };
  GetSceneTrainLinks().makeBattleAmmoStrategy = [](Scene& scene) -> std::unique_ptr<SceneAmmoStrategy> {
    return std::make_unique<BattleOnScene>(scene);
  };
  GetSceneTrainLinks().makeNileAmmoStrategy = [](Scene& scene) -> std::unique_ptr<SceneAmmoStrategy> {
    return std::make_unique<NileOnScene>(scene);
  };
}

}  // namespace tesk
