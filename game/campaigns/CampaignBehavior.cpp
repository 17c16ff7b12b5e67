/*
 * Chooses the behaviour class by a case-insensitive name match, then sets the difficulty on
 * whichever class was built.
 */
#include "game/campaigns/CampaignBehavior.h"

#include "engine/core/StringHelpers.h"

namespace tesk {

std::unique_ptr<GameCampaignBehavior> CreateGameCampaignBehavior(const std::string& name,
                                                                 const std::string& difficulty) {
  std::unique_ptr<GameCampaignBehavior> behaviour;
  // Only a whole-name match gets the adventure behaviour: "Adventure" matches, "adventure2" does
  // not.
  if (CompareNoCaseCString(name, "adventure") == 0) {
    behaviour = std::make_unique<AdventureGameCampaignBehavior>(name);
  } else {
    behaviour = std::make_unique<GameCampaignBehavior>(name);
  }
  behaviour->SetDifficulty(difficulty);
  return behaviour;
}

}  // namespace tesk
