/*
 * Holds the freeplay and puzzle level-select managers' shared parts and their link to the running
 * game. GameLevelSelectSource forwards each question to the campaign data, statistics, textures or
 * screens, and answers with an empty, zero, false or null value when that system is absent.
 * LevelSelectList keeps a mode's entries together with lock and thumbnail lookups. The base
 * manager owns the source and the event subscriptions, sends one thumbnail's text, picture and
 * lock, and does the wrapping index arithmetic the pages use.
 */
#include "game/flow/levelselect/LevelSelectUIManager.h"

#include <boost/bind/bind.hpp>

#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/PuzzleLocks.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

// The running game's campaign data, statistics, textures and screens; each
// answers nothing when its system is not there.
class GameLevelSelectSource : public LevelSelectSource {
 public:
  // unlockedCount is reset first, so without campaign data the caller sees 0 levels and 0
  // unlocked.
  std::vector<LevelListEntry> GetFreeplayLevels(const std::string& mode, int& unlockedCount) override {
    unlockedCount = 0;
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetFreeplayLevels(mode, unlockedCount) : std::vector<LevelListEntry>{};
  }
  std::vector<LevelMapPath> GetLevelMapPaths(const std::string& mode) override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetLevelMapPaths(mode) : std::vector<LevelMapPath>{};
  }
  std::vector<LevelListEntry> GetPuzzleLevels() override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetPuzzleLevels() : std::vector<LevelListEntry>{};
  }
  // Without statistics the answer is 0.
  std::uint32_t GetReachedPuzzle() override {
    StatsManager* stats = GetStatsManager();
    return stats ? stats->GetPuzzleCampaignStat(1) : 0;
  }
  std::vector<std::string> GetUnlockedPuzzleLevelNames() override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetUnlockedPuzzleLevelNames() : std::vector<std::string>{};
  }
  std::map<std::string, TeskPath> GetPuzzleLevelThumbnails() override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetPuzzleLevelThumbnails() : std::map<std::string, TeskPath>{};
  }
  bool HasSphinx() override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data && data->HasSphinx();
  }
  PuzzleRegionProgress GetPuzzleRegionProgress(const std::string& puzzle) override {
    CampaignDataManager* data = GetCampaignDataManager();
    return data ? data->GetPuzzleRegionProgress(puzzle) : PuzzleRegionProgress{};
  }
  bool IsPuzzleSolved(const std::string& puzzle) override { return tesk::IsPuzzleSolved(puzzle); }
  Texture* GetThumbnail(const TeskPath& picture) override {
    TextureManager* textures = TextureManager::Get();
    return textures ? textures->GetTexture(picture) : nullptr;
  }
  void PushDialog(const std::string& screen) override {
    if (GameUI* ui = GetGameUI()) ui->PushDialog(screen);
  }
};

}  // namespace

std::unique_ptr<LevelSelectSource> MakeGameLevelSelectSource() {
  return std::make_unique<GameLevelSelectSource>();
}

// A name that is absent counts as locked. The lookup is an exact map match, unlike GetDisplayName.
bool LevelSelectList::IsUnlocked(const std::string& name) const {
  auto found = unlocked.find(name);
  return found != unlocked.end() && found->second;
}

Texture* LevelSelectList::GetThumbnail(const std::string& name) const {
  auto found = thumbnails.find(name);
  return found == thumbnails.end() ? nullptr : found->second;
}

// Matches names ignoring letter case and returns the first match. An unknown name gives an empty
// string.
std::string LevelSelectList::GetDisplayName(const std::string& name) const {
  for (const LevelListEntry& entry : entries) {
    if (CompareNoCase(entry.LevelName, name) == 0) return entry.DisplayName;
  }
  return {};
}

LevelSelectUIManager::LevelSelectUIManager(std::unique_ptr<LevelSelectSource> source) : m_source(std::move(source)) {}

// Disconnecting stops the handlers, which were bound to this object, from being called after it is
// gone.
LevelSelectUIManager::~LevelSelectUIManager() {
  for (EventConnection& connection : m_connections) connection.disconnect();
}

void LevelSelectUIManager::Subscribe(const char* event, void (LevelSelectUIManager::*handler)(const NamedParams&)) {
  m_connections.push_back(EventSystem::Get().RegisterMainThreadHandler(
      event, boost::bind(handler, this, boost::placeholders::_1)));
}

// Side "LeftFreeplayThumbnail" fires "PopulateLeftFreeplayThumbnailData", then
// "HideLeftFreeplayThumbnailLock" or "ShowLeftFreeplayThumbnailLock". The texture is null when the
// list has no thumbnail for the name.
void LevelSelectUIManager::SendThumbnail(const LevelSelectList& list, const std::string& name, const std::string& side) {
  NamedParams data;
  data.Set("Text", LocalizedString(list.GetDisplayName(name)));
  data.Set("Texture", list.GetThumbnail(name));
  EventSystem::Get().FireEvent("Populate" + side + "Data", &data);
  EventSystem::Get().FireEvent((list.IsUnlocked(name) ? "Hide" : "Show") + side + "Lock");
}

// Wraps below zero: with a modulus of 4, position 0 gives (4 + 0 - 1) % 4 = 3. A position beyond
// the range is clamped first, so 9 gives Clamp 3 and then 2.
int LevelSelectUIManager::StepBack(int position, int modulus) {
  if (modulus <= 0) return 0;
  return (modulus + Clamp(position, modulus) - 1) % modulus;
}

// Wraps past the end: with a modulus of 4, position 3 gives 0.
int LevelSelectUIManager::StepForward(int position, int modulus) {
  if (modulus <= 0) return 0;
  return (Clamp(position, modulus) + 1) % modulus;
}

// Takes a long long so that wide values can come in. A negative position or an empty range
// (modulus 0) gives 0, and anything at or past the modulus gives modulus - 1.
int LevelSelectUIManager::Clamp(long long position, int modulus) {
  if (modulus <= 0 || position < 0) return 0;
  return position >= modulus ? modulus - 1 : static_cast<int>(position);
}

}  // namespace tesk
