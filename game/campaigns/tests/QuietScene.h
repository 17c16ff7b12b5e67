#pragma once
// QuietScene: a scene that plays nothing, for the campaign tests that count
// what a campaign asks of its level session. Its mode name is the one given
// (classic unless told):
//
//   auto scene = std::make_unique<QuietScene>(&level, &behaviour);
//   auto puzzle = std::make_unique<QuietScene>(&level, &behaviour, "Puzzle");

#include <string>

#include "game/scenes/Scene.h"

namespace tesk::scenetests {

class QuietScene : public Scene {
 public:
  QuietScene(LevelData* level, GameCampaignBehavior* behaviour, const char* mode = "Classic")
      : Scene(level, behaviour), m_mode(mode) {}
  void StartGame() override {}
  const char* GetModeName() const override { return m_mode; }
  std::string GetHudScreenName() const override { return "Playing"; }
  std::string GetLevelIntroScreenName() const override { return ""; }
  void Update(double, double) override {}
  void EnqueueDraw(RenderQueue&) override {}
  void UpdateVisuals() override {}

 private:
  const char* m_mode;
};

}  // namespace tesk::scenetests
