// TheGame's answers to a level picked on a level-select screen: the
// campaign that plays it is made and becomes the current one.

#include <memory>
#include <string>

#include "engine/core/EventSystem.h"
#include "game/campaigns/FreeplayCampaign.h"
#include "game/campaigns/PuzzleCampaign.h"
#include "game/flow/TheGame.h"

namespace tesk {

namespace {
std::string StringParam(const NamedParams& params, const char* name) {
  const char* text = nullptr;
  if (params.Get(name, &text) == NamedParams::kFound && text) return text;
  return {};
}
}  // namespace

void TheGame::OnSelectedFreeplayCampaignLevel(const NamedParams& params) {
  SetCurrentCampaign(std::make_unique<FreeplayCampaign>(
      StringParam(params, "LevelName"), StringParam(params, "LevelMode"), StringParam(params, "Difficulty")));
}

void TheGame::OnSelectedPuzzleCampaignLevel(const NamedParams& params) {
  SetCurrentCampaign(std::make_unique<PuzzleCampaign>(StringParam(params, "LevelName")));
}

}  // namespace tesk
