/*
 * Keeps a case-insensitive table from campaign kind to maker function, guarded by one mutex, and
 * uses it to turn a campaign file into a campaign object. CreateCampaignFromFile opens the file to
 * learn its kind and accepts only the linear and adventure kinds. It then looks up the maker under
 * the lock and, once a campaign has been made, hands that campaign the rest of the buffer to
 * parse.
 */
#include "game/campaigns/CampaignFactory.h"

#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignFile.h"
#include "game/campaigns/CampaignBase.h"

namespace tesk {
namespace {

std::mutex g_makersLock;

// A function-local static, so the table exists before its first use; both callers reach it only
// while holding g_makersLock.
std::map<NoCaseString, CampaignMaker>& Makers() {
  static std::map<NoCaseString, CampaignMaker> makers;
  return makers;
}

CampaignMaker FindMaker(const std::string& kind) {
  std::lock_guard<std::mutex> hold(g_makersLock);
  auto found = Makers().find(NoCaseString(kind));
  // Returns the maker by value, so it runs after the lock is released; an unknown kind yields an
  // empty maker.
  return found == Makers().end() ? CampaignMaker{} : found->second;
}

}  // namespace

void RegisterCampaignMaker(const std::string& kind, CampaignMaker maker) {
  std::lock_guard<std::mutex> hold(g_makersLock);
  // An empty maker removes the entry, after which FindMaker answers empty for that kind.
  if (maker) {
    Makers()[NoCaseString(kind)] = std::move(maker);
  } else {
    Makers().erase(NoCaseString(kind));
  }
}

std::unique_ptr<CampaignBase> CreateCampaignFromFile(const TeskPath& path) {
  std::string kind;
  std::unique_ptr<ParseBuffer> buffer = OpenCampaignFile(path, kind);
  if (!buffer) return nullptr;
  const bool adventure = IsCampaignKind(kind, kAdventureCampaignKind);
  if (!adventure && !IsCampaignKind(kind, kLinearCampaignKind)) {
    LogSystem::Get().LogColored(Rgba::kRed, "'%s' is not a valid campaign file.", path.GetRelativePath().c_str());
    return nullptr;
  }
  CampaignMaker maker = FindMaker(kind);
  std::unique_ptr<CampaignBase> campaign = maker ? maker() : nullptr;
  if (!campaign) {
    LogSystem::Get().LogColored(Rgba::kRed, "'%s' is a campaign of the kind '%s', which this game cannot play yet.",
                                path.GetRelativePath().c_str(), kind.c_str());
    return nullptr;
  }
  // Recent levels are cleared only after a maker has produced a campaign, so a refused file leaves
  // them as they were.
  if (adventure) {
    if (CampaignDataManager* data = GetCampaignDataManager()) data->ClearRecentLevels();
  }
  campaign->Parse(*buffer);
  return campaign;
}

}  // namespace tesk
