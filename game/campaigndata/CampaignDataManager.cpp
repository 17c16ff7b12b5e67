#include "game/campaigndata/CampaignDataManager.h"

#include <atomic>

namespace tesk {
namespace {

Subsystem<CampaignDataManager> g_campaignDataSubsystem(kCampaignDataSubsystemName, 4,
                                                       {.dependencies = {"FileSystem"},
                                                        .linked = {"Stats system"}});

std::atomic<CampaignDataManager*> g_current{nullptr};

}  // namespace

CampaignDataManager::CampaignDataManager() : m_previous(g_current.exchange(this)) {}

CampaignDataManager::~CampaignDataManager() {
  CampaignDataManager* self = this;
  g_current.compare_exchange_strong(self, m_previous);
}

CityInfo CampaignDataManager::GetCityInfo(const std::string& name) const {
  CityInfo city;
  city.name = name;
  city.displayName = name;
  return city;
}

void CampaignDataManager::HidePath(const std::string&) {}

void CampaignDataManager::HideCity(const std::string&) {}

CampaignDataManager* GetCampaignDataManager() { return g_current.load(); }

}  // namespace tesk
