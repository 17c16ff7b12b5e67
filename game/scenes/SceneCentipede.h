#pragma once
// SceneCentipede: the onslaught mode, a classic level whose map carries
// breakable mushrooms at numbered places along the track (from 1). Before
// play it grows mushrooms one by one up to the level's ideal count (or as
// many as the map holds); during play it regrows broken ones, sooner as
// fewer remain; each new place is drawn by weight, keeping mushrooms apart
// and away from the first places; after a win it breaks the rest in turn.
//
//   std::vector<int> w = MushroomPlaceWeights(highestPlace, {1, 2});  // w[1..3] == 0
//
// Main thread only.

#include <memory>
#include <vector>

#include "game/scenes/SceneClassic.h"

namespace tesk {

// The draw weight of every place 0..max(highest, 4) with mushrooms grown
// at the given places (places outside 1..highest are ignored).
std::vector<int> MushroomPlaceWeights(int highestPlace, const std::vector<int>& activePlaces);

class SceneCentipede : public SceneClassic {
 public:
  SceneCentipede(CentipedeLevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneCentipede() override;

  void Load(LevelData& levelData) override;
  const char* GetModeName() const override { return "Centipede"; }
  std::string GetHudScreenName() const override { return "Centipede_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Centipede_LevelIntro"; }
  void Update(double previous, double now) override;
  void OnVictory() override;
  void StartLevel() override;
  void UpdateStarting() override;
  void BeginFanfare() override;
  void UpdateFinish() override;

  // Collects the mushrooms among the collideables (after the map loaded).
  void CollectMushrooms();
  // Chooses, removes from the available list and answers the next
  // mushroom to grow, or null.
  SceneMushroom* ChooseNextMushroom();
  const std::vector<SceneMushroom*>& GetActiveMushrooms() const { return m_active; }
  const std::vector<SceneMushroom*>& GetAvailableMushrooms() const { return m_available; }
  int GetHighestPlace() const { return m_highestPlace; }
  double GetMushroomTimer() const { return m_timer; }
  double GetFillRatio() const { return m_fillRatio; }
  // The ideal count, no more than the map holds.
  int GetIdealCount() const;

 private:
  void GrowMushroom();
  void RecomputeFillRatio();
  void OnBreakMushroom(const NamedParams& params);

  CentipedeLevelData* m_centipede;
  std::vector<std::unique_ptr<SceneMushroom>> m_mushrooms;
  std::vector<SceneMushroom*> m_active;
  std::vector<SceneMushroom*> m_available;
  int m_highestPlace = 0;
  int m_mushroomCount = 0;
  double m_timer = 0.0;
  double m_fillRatio = 1.0;
};

}  // namespace tesk
