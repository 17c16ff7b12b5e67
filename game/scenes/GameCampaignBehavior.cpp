/*
 * Stores a difficulty by its name; a name that matches none is logged in yellow and replaced by
 * index 1, Medium.
 */
#include "game/scenes/GameCampaignBehavior.h"

#include "engine/core/Log.h"

namespace tesk {

void GameCampaignBehavior::SetDifficulty(const std::string& name) {
  int index = GameDifficulty::FindDifficultyByName(name);
  if (index == GameDifficulty::kUndefined) {
    LogSystem::Get().LogColored(Rgba::kYellow, "Unknown game difficulty %s, defaulting to medium\n",
                                name.c_str());
    index = 1;
  }
  m_difficulty.SetDifficulty(index);
}

}  // namespace tesk
