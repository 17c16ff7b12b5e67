// "ReloadOtherCampaignData freeplay" on the sample data: both level-select
// managers rebuild their lists from the campaign data (every listed level
// file is read), ask for their thumbnails, have them decoded and put on the
// device, all while the caller waits. Each run starts with an empty texture
// registry, so the pictures are decoded every time. Goal: under 50 ms.
//
// The thumbnails are the generated map pictures under the build folder's
// "bin/data" (ZEMTI_BINARY_DIR). A map folder without its "thumb_back_01"
// gets its full-size background under that name instead (a heavier
// picture than the reduced one); without generated data the run still
// measures the lists and reports thumbnails = 0.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/NamedParams.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/flow/TheGame.h"
#include "game/flow/levelselect/FreeplayLevelSelectUIManager.h"
#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void AddFolder(MemoryFileTree& tree, const fs::path& root, const char* folder) {
  if (!fs::exists(root / folder)) return;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    if (entry.is_regular_file()) tree.SetFile(fs::relative(entry.path(), root).generic_string(), ReadBytes(entry.path()));
  }
}

void BM_ReloadOtherCampaignDataFreeplay(benchmark::State& state) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const fs::path data = fs::path(source ? source : "..") / "data";
  const fs::path generated = fs::path(binary ? binary : ".") / "bin" / "data";
  if (!fs::exists(data / "levels" / "alllevels.campaign")) {
    state.SkipWithError("the sample data is not found (set ZEMTI_SOURCE_DIR to the source folder)");
    return;
  }
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  AddFolder(tree, data, "levels");
  AddFolder(tree, data, "maps");
  AddFolder(tree, generated, "maps");
  if (fs::exists(generated / "maps")) {
    for (const auto& folder : fs::directory_iterator(generated / "maps")) {
      const bool hasThumbnail = fs::exists(folder.path() / "thumb_back_01.jpg") ||
                                fs::exists(folder.path() / "thumb_back_01.png");
      if (!hasThumbnail && fs::exists(folder.path() / "BACK_01.jpg")) {
        tree.SetFile(fs::relative(folder.path() / "thumb_back_01.jpg", generated).generic_string(),
                     ReadBytes(folder.path() / "BACK_01.jpg"));
      }
    }
  }
  CampaignDataManager campaignData;
  campaignData.Preload();

  RecordingRenderer renderer;
  TheGame game;
  game.SetLevelSelectUIManager("puzzle", std::make_unique<PuzzleLevelSelectUIManager>());
  auto freeplayManager = std::make_unique<FreeplayLevelSelectUIManager>();
  const FreeplayLevelSelectUIManager* freeplay = freeplayManager.get();
  game.SetLevelSelectUIManager("freeplay", std::move(freeplayManager));
  NamedParams params;
  params.Set("Params", std::string("freeplay"));

  std::size_t levels = 0;
  std::size_t thumbnails = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto textures = std::make_unique<TextureManager>(&renderer);
    game.SetOtherCampaignDataStale();
    state.ResumeTiming();
    game.ReloadOtherCampaignData(params);
    state.PauseTiming();
    levels = freeplay->GetCurrentList() ? freeplay->GetCurrentList()->entries.size() : 0;
    thumbnails = 0;
    if (freeplay->GetCurrentList()) {
      for (const auto& [name, texture] : freeplay->GetCurrentList()->thumbnails) {
        if (texture && texture->GetWidth() > 0) ++thumbnails;
      }
    }
    textures.reset();
    state.ResumeTiming();
  }
  if (levels == 0) state.SkipWithError("the sample data listed no classic level");
  state.counters["classic_levels"] = static_cast<double>(levels);
  state.counters["thumbnails"] = static_cast<double>(thumbnails);
}
BENCHMARK(BM_ReloadOtherCampaignDataFreeplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
