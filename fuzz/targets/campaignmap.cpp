// Fuzz target: the campaign map files as the campaign data's preload reads
// them: "maps/CampaignMaps/Main/CampaignMapInfo.txt" (the input), then
// "=== name" sections, among them
// "=== maps/CampaignMaps/Main/CampaignMapEffectInfo.txt" and files they
// include. Every record read must keep its lists within the data files'
// limit, directions and layers within their values, and the map's queries
// over what was read must answer within the records (a section's index on
// its path, the end city of a section, the walk along a path from one city
// to the other); freeing the data must leave nothing behind.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

constexpr char kMapFile[] = "maps/CampaignMaps/Main/CampaignMapInfo.txt";
constexpr char kEffectFile[] = "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt";

void CheckList(std::size_t size, const char* what, const std::string& owner) {
  if (size > kMaxDataListLength) fuzz::Fail("%s of '%s' holds %zu entries", what, owner.c_str(), size);
}

void CheckDirection(CardinalDirection direction, const std::string& owner) {
  if (direction < NORTH || direction > NO_DIRECTION) {
    fuzz::Fail("connection '%s' has direction %d", owner.c_str(), static_cast<int>(direction));
  }
}

void CheckRecords(const CampaignDataManager& data) {
  for (const CampaignDataManager::RegionInfo& region : data.GetRegions()) {
    CheckList(region.Cities.size(), "Cities", region.Name);
    CheckList(region.LevelPool.size(), "LevelPool", region.Name);
    CheckList(region.Puzzles.size(), "Puzzles", region.Name);
  }
  for (const CampaignDataManager::PathSectionInfo& section : data.GetPathSections()) {
    CheckList(section.LevelPool.size(), "LevelPool", section.Name);
  }
  for (const CampaignDataManager::PathInfo& path : data.GetPaths()) {
    CheckList(path.PathSections.size(), "PathSections", path.Name);
  }
  for (const auto* list : {&data.GetRegionConnections(), &data.GetCityConnections()}) {
    for (const MapConnection& link : *list) {
      CheckDirection(link.DirectionA, link.Name);
      CheckDirection(link.DirectionB, link.Name);
    }
  }
  for (const MapEffectInfo& effect : data.GetMapEffects()) {
    if (effect.Layer != 0 && effect.Layer != 1) fuzz::Fail("effect '%s' in layer %d", effect.Name.c_str(), effect.Layer);
  }
  for (const auto& disc : data.GetSunDiscs()) {
    if (!disc || data.GetSunDisc(disc->GetName()) == nullptr) fuzz::Fail("a sun disc cannot be found by its name");
  }
  for (const auto& thief : data.GetThieves()) {
    if (!thief || data.GetThief(thief->GetName()) == nullptr) fuzz::Fail("a thief cannot be found by its name");
  }
}

void CheckPathQueries(const CampaignDataManager& data) {
  // Bounded, so that a huge input stays quick.
  std::size_t asked = 0;
  for (const CampaignDataManager::PathInfo& path : data.GetPaths()) {
    if (++asked > 64) break;
    const CampaignDataManager::PathInfo between = data.GetPathBetweenCities(path.CityA, path.CityB);
    const int count = data.GetPathSectionCount(path.CityA, path.CityB);
    if (count != static_cast<int>(between.PathSections.size())) {
      fuzz::Fail("path '%s': %d sections counted, %zu held", path.Name.c_str(), count, between.PathSections.size());
    }
    // Walking from one city to the other meets at most every section once
    // before the walk ends or comes back to a name it met (names may repeat).
    std::string current;
    for (std::size_t step = 0; step <= between.PathSections.size() + 1; ++step) {
      current = data.GetNextPathSection(path.CityA, path.CityB, current);
      if (current.empty()) break;
    }
    std::size_t sectionsAsked = 0;
    for (const std::string& section : path.PathSections) {
      if (++sectionsAsked > 16) break;
      const int index = data.GetPathSectionIndex(section);
      const std::size_t held = data.GetPathForPathSection(section).PathSections.size();
      if (index < -1 || (index >= 0 && static_cast<std::size_t>(index) >= held)) {
        fuzz::Fail("section '%s' at index %d of a path of %zu", section.c_str(), index, held);
      }
      (void)data.GetPathEndCity(section);
      (void)data.GetPathSectionInfo(section);
    }
    (void)data.GetConnectedCities(path.CityA);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), kMapFile));
  CampaignDataManager campaign;
  Absorb([&] { campaign.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile)); });
  Absorb([&] { campaign.ParseCampaignMapEffectFile(TeskPath("GameDataPath", kEffectFile)); });
  CheckRecords(campaign);
  CheckPathQueries(campaign);
  return 0;
}
