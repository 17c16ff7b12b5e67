// Fuzz target: ".campaign" files (later "=== name" sections are the level
// files they list, such as "levels/classic/a.lvl", and files they include).
// The file is made into a campaign as the console commands make one (a
// linear file read by the linear campaign's own reader), then
// read by the start-up readers as the adventure's file and as the level
// lists; every question of the freeplay and puzzle screens is asked of what
// was read. Findings beyond the sanitizers': a level listed without its
// data, a freeplay list that loses or repeats levels, more unlocked levels
// than listed, a puzzle not found at its own place, a linear campaign
// accepted without steps or with a step outside its lists.

#include <cstdint>
#include <string>

#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/LinearCampaign.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

const char kFile[] = "levels/fuzz.campaign";

// The adventure's stand-in: reads the rest of its file with the block
// reader, as the campaigns made from files do.
class ReadingCampaign : public CampaignBase {
 public:
  void Start() override {}
  void Update() override {}
  void End() override {}
  void Parse(ParseBuffer& buffer) override {
    if (buffer.IsAtEnd()) return;
    GameDataParser parser(buffer);
    parser.AddBlockHandler("Progression", [](ParseBuffer& b) { b.SkipBlock(); });
    parser.Parse();
  }
  std::string GetName() const override { return "fuzz"; }
};

// Every step of a linear campaign read points into its own lists.
void CheckSteps(const CampaignBase* campaign) {
  const auto* linear = dynamic_cast<const LinearCampaign*>(campaign);
  if (!linear) return;
  if (linear->GetSteps().empty()) fuzz::Fail("a linear campaign without steps was accepted");
  for (const LinearCampaignStep& step : linear->GetSteps()) {
    const std::size_t held = step.Kind == "level" ? linear->GetLevels().size() : linear->GetStoryScreens().size();
    if (step.Index < 0 || static_cast<std::size_t>(step.Index) >= held) {
      fuzz::Fail("%s step %d of %zu", step.Kind.c_str(), step.Index, held);
    }
  }
}

void AskEverything(CampaignDataManager& data) {
  for (const char* mode : {"classic", "survival", "puzzle", "battle"}) {
    int unlocked = -1;
    const std::size_t listed = data.GetFreeplayLevels(mode, unlocked).size();
    const std::size_t withMaps = data.GetLevelMapPaths(mode).size();
    if (unlocked < 0 || static_cast<std::size_t>(unlocked) > listed) {
      fuzz::Fail("mode '%s': %d of %zu levels unlocked", mode, unlocked, listed);
    }
    // Names that differ only in case count once in the freeplay list.
    if (listed > withMaps) fuzz::Fail("mode '%s': %zu freeplay levels of %zu listed", mode, listed, withMaps);
  }
  const std::vector<std::string> puzzles = data.GetPuzzleLevelNames();
  for (std::size_t i = 0; i < puzzles.size(); ++i) {
    const int found = data.GetPuzzleLevelIndex(puzzles[i]);
    if (data.GetPuzzleLevelName(static_cast<int>(i)) != puzzles[i] || found < 0 ||
        static_cast<std::size_t>(found) > i ||
        CompareNoCase(puzzles[static_cast<std::size_t>(found)], puzzles[i]) != 0) {
      fuzz::Fail("puzzle '%s' at %zu is found at %d", puzzles[i].c_str(), i, found);
    }
  }
  if (!data.GetPuzzleLevelName(-1).empty() || !data.GetPuzzleLevelName(static_cast<int>(puzzles.size())).empty()) {
    fuzz::Fail("a puzzle outside the list");
  }
  if (data.GetPuzzleLevelThumbnails().size() > puzzles.size()) fuzz::Fail("more thumbnails than puzzles");
  if (data.GetUnlockedPuzzleLevels().size() > 0 && puzzles.empty()) fuzz::Fail("puzzles unlocked without a list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), kFile));
  const TeskPath path("GameDataPath", kFile);
  // Every map played, the Sphinx found: every query takes its longest way.
  AdventureProgressLink::Install({.hasPlayedMap = [](const std::string&) { return true; }});
  RegisterLinearCampaignMaker();
  RegisterCampaignMaker(kAdventureCampaignKind, [] { return std::make_unique<ReadingCampaign>(); });
  {
    CampaignDataManager campaignData;
    Absorb([&] {
      std::unique_ptr<CampaignBase> campaign = CreateCampaignFromFile(path);
      CheckSteps(campaign.get());
    });
    Absorb([&] { campaignData.ParseAdventureCampaign(path); });
    Absorb([&] { campaignData.ParseLinearCampaign(path); });
    AskEverything(campaignData);
    campaignData.ReleaseLevelData();
    AskEverything(campaignData);
  }
  RegisterCampaignMaker(kLinearCampaignKind, {});
  RegisterCampaignMaker(kAdventureCampaignKind, {});
  AdventureProgressLink::Remove();
  return 0;
}
