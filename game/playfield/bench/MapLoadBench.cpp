// Loading the sample classic map "maps/vale" from memory: the picture and
// its two masks decoded, the track and its gameplay data, "MapInfo.txt" and
// "Placeables.txt" with the placeables' pictures and animations (goal:
// under 100 ms).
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
#include "game/playfield/GameObject.h"
#include "game/playfield/Map.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_LoadSampleClassicMap(benchmark::State& state) {
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const fs::path data = fs::path(binary ? binary : "build") / "bin" / "data";
  if (!fs::exists(data / "maps" / "vale" / "Placeables.txt")) {
    state.SkipWithError("the sample data is not built (set ZEMTI_BINARY_DIR to the build folder)");
    return;
  }
  testing::MemoryFileSystem files;
  for (const char* folder : {"maps/vale", "gfx/placeables"}) {
    for (const auto& entry : fs::directory_iterator(data / folder)) {
      files.Add(std::string(folder) + "/" + entry.path().filename().string(), ReadBytes(entry.path()));
    }
  }
  files.Add("AnimDefs.txt", ReadBytes(data / "anims" / "placeables.animset"));
  RecordingRenderer renderer;
  for (auto _ : state) {
    // A fresh registry each time, so every picture is decoded again.
    TextureManager textures(&renderer);
    AnimSystem anims;
    anims.LoadAnimDefs();
    std::vector<std::unique_ptr<GameObjectCollideable>> objects;
    Map map(TeskPath("GameDataPath", "maps/vale"), "path.trk", objects, 0);
    benchmark::DoNotOptimize(objects.size());
    textures.Shutdown();
  }
}
BENCHMARK(BM_LoadSampleClassicMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
