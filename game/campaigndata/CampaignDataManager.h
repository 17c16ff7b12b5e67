#pragma once
// CampaignDataManager: the adventure's campaign data as the statistics ask
// for it. This is the least form of it: it reads no "CampaignMapInfo.txt"
// yet, so every non-empty city name is a city (spelled as asked), hiding a
// path or a city changes nothing, and there are no sun discs. The code that
// reads the campaign map's data replaces the bodies behind the same calls.
//
//   if (CampaignDataManager* data = GetCampaignDataManager()) {
//     CityInfo city = data->GetCityInfo("Memphis");   // city.name == "Memphis"
//     data->HideCity("Hotan");
//   }
//
// The running manager is the most recently made one that still exists (the
// subsystem "CampaignData System" makes one at start-up; a test may make its
// own). Main thread, and the start-up loading thread while the profile is read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/app/Subsystem.h"

namespace tesk {

inline constexpr char kCampaignDataSubsystemName[] = "CampaignData System";

// A city of the campaign map. An unknown city is a record with an empty name.
struct CityInfo {
  std::string name;
  std::string displayName;
  std::string mapLocation;
  std::string textureLarge;
  std::string textureSmall;
  std::string textureHighlight;
  std::string textureMinimap;
  bool visible = true;
  std::string artifactFragment;
  // Written by the campaign map: 0 closed, 1 visited, 2 reachable.
  std::int32_t state = 0;
};

class CampaignDataManager : public SubsystemImplementation {
 public:
  CampaignDataManager();
  ~CampaignDataManager() override;

  void Startup() override {}
  void Preload() override {}
  void Shutdown() override {}
  void Update() override {}

  // The city of that name (ignoring case); an empty record for an empty name.
  CityInfo GetCityInfo(const std::string& name) const;
  // Clear the Visible flag of every path or city of that name.
  void HidePath(const std::string& pathName);
  void HideCity(const std::string& cityName);
  // The names of the sun discs, in the data's order.
  std::vector<std::string> GetSunDiscNames() const { return {}; }

  // The adventure's progression list: per "Level" line of its
  // "ProgressionSettings" block, in file order, the count of levels played
  // that reaches it (4294967295 for a line whose progression level is not
  // 1..10). Null while no list is loaded (this form reads none).
  const std::vector<std::uint32_t>* GetLevelList() const { return m_hasLevelList ? &m_levelList : nullptr; }
  void SetLevelList(std::vector<std::uint32_t> list) {
    m_levelList = std::move(list);
    m_hasLevelList = true;
  }

 private:
  CampaignDataManager* m_previous = nullptr;
  std::vector<std::uint32_t> m_levelList;
  bool m_hasLevelList = false;
};

// The running campaign data, or null when none exists.
CampaignDataManager* GetCampaignDataManager();

}  // namespace tesk
