// The campaign data's start-up preload on the sample data, from memory: the
// campaign map, the adventure file, the level lists with every level file
// they name, and the map effects, then the profile request (no profile is
// open here). Goal: under 100 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/CampaignDataManager.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_PreloadSampleCampaignData(benchmark::State& state) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const fs::path data = fs::path(source ? source : "..") / "data";
  if (!fs::exists(data / "levels" / "adventure.campaign")) {
    state.SkipWithError("the sample data is not found (set ZEMTI_SOURCE_DIR to the source folder)");
    return;
  }
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  for (const char* folder : {"levels", "maps/CampaignMaps"}) {
    for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
      if (!entry.is_regular_file()) continue;
      tree.SetFile(fs::relative(entry.path(), data).generic_string(), ReadBytes(entry.path()));
    }
  }
  std::size_t cities = 0;
  std::size_t classicLevels = 0;
  for (auto _ : state) {
    CampaignDataManager manager;
    manager.Preload();
    cities = manager.GetCities().size();
    int unlocked = 0;
    classicLevels = manager.GetFreeplayLevels("classic", unlocked).size();
    benchmark::DoNotOptimize(cities);
  }
  if (cities == 0 || classicLevels == 0) state.SkipWithError("the sample campaign data read no city or no level");
  state.counters["cities"] = static_cast<double>(cities);
  state.counters["classic_levels"] = static_cast<double>(classicLevels);
}
BENCHMARK(BM_PreloadSampleCampaignData)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
