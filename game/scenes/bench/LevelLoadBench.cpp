// Loading the sample classic level from memory as a campaign does: the
// level file with its progression blocks, the scene of its mode, and the
// scene's load (the map "maps/vale": its picture and masks decoded, the
// track, the placeables with their pictures). Goal: under 150 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/Scene.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_LoadSampleClassicLevel(benchmark::State& state) {
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const fs::path data = fs::path(binary ? binary : "build") / "bin" / "data";
  if (!fs::exists(data / "maps" / "vale" / "Placeables.txt")) {
    state.SkipWithError("the sample data is not built (set ZEMTI_BINARY_DIR to the build folder)");
    return;
  }
  testing::MemoryFileSystem files;
  for (const char* folder : {"maps/vale", "gfx/placeables", "levels/Classic"}) {
    for (const auto& entry : fs::directory_iterator(data / folder)) {
      files.Add(std::string(folder) + "/" + entry.path().filename().string(), ReadBytes(entry.path()));
    }
  }
  files.Add("AnimDefs.txt", ReadBytes(data / "anims" / "placeables.animset"));
  RecordingRenderer renderer;
  InstallLevelMapMaker();
  GameCampaignBehavior behaviour("Freeplay");
  for (auto _ : state) {
    TextureManager textures(&renderer);
    AnimSystem anims;
    anims.LoadAnimDefs();
    std::unique_ptr<LevelData> level =
        LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Classic", "Vale01.lvl", false, "");
    std::unique_ptr<Scene> scene(level->CreateScene(behaviour));
    scene->Load(*level);
    if (!scene->GetMap() || !scene->GetMap()->GetTrack()) {
      state.SkipWithError("the level's map did not load");
      break;
    }
    benchmark::DoNotOptimize(scene->GetCollideables().size());
    scene.reset();
    textures.Shutdown();
  }
}
BENCHMARK(BM_LoadSampleClassicLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
