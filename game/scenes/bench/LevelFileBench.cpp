// Reading a sample classic level (its included progression blocks) and the
// difficulty table, as a campaign's loader does for every level.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/tests/MemoryFileSystem.h"

namespace tesk {
namespace {

std::string SourceData(const std::string& name) {
  const std::filesystem::path root =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  std::ifstream in(root / "data" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ReadSampleClassicLevel(benchmark::State& state) {
  scenetests::MemoryFileSystem fs;
  scenetests::MemoryTree* tree = fs.Mount("GameDataPath");
  for (const char* name : {"levels/Classic/Vale01.lvl", "levels/Classic/Progression.inc",
                           GameDifficulty::kDataFileName}) {
    tree->Put(name, SourceData(name));
  }
  for (auto _ : state) {
    GameDifficulty difficulty;  // reads the difficulty table
    auto level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Classic",
                                          "Vale01.lvl", false, "");
    if (!level || level->GetName().empty()) state.SkipWithError("the sample level did not read");
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_ReadSampleClassicLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
