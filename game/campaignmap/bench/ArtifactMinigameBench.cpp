// The artifact minigame on the sample data's chariot (12 pieces of 128 x 128
// pictures), from memory: opening it, which reads every layer picture for
// its opaque bounds (goal: under 30 ms), and one frame while a piece is
// dragged, update and draw into a recording renderer (goal: under 0.5 ms).
// Skipped with a message when the built sample data is not found.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/files/MemoryFileTree.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaignmap/ArtifactMinigame.h"
#include "game/campaignmap/tests/TestInputSystem.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The built sample data's artifacts and effects in memory, the catalogue read.
class SampleArtifacts {
 public:
  bool Load(std::string& why) {
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    const fs::path data = fs::path(binary ? binary : "..") / "bin" / "data";
    if (!fs::exists(data / "Artifacts.txt") || !fs::exists(data / "gfx" / "artifacts")) {
      why = "the built sample data is not found (set ZEMTI_BINARY_DIR to the build folder)";
      return false;
    }
    MemoryFileTree& tree = m_files.AddMemoryTree("GameDataPath");
    tree.SetFile("Artifacts.txt", ReadBytes(data / "Artifacts.txt"));
    for (const char* folder : {"gfx/artifacts", "gfx/particles", "effects/artifacts"}) {
      if (!fs::exists(data / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        if (!entry.is_regular_file()) continue;
        tree.SetFile(fs::relative(entry.path(), data).generic_string(), ReadBytes(entry.path()));
      }
    }
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
    m_textures = std::make_unique<TextureManager>(GetRenderer());
    m_effects.LoadEffectFiles(TeskPath("GameDataPath", "effects"), "(?i:.+\\.effect)");
    m_artifacts.Load("Artifacts.txt");
    if (!m_artifacts.GetArtifact("Chariot")) {
      why = "the sample catalogue has no Chariot";
      return false;
    }
    return true;
  }
  ~SampleArtifacts() {
    if (m_textures) m_textures->Shutdown();
    m_textures.reset();
    GetRendererSubsystem().DeleteImplementation();
  }

 private:
  MemoryFileSystem m_files;
  EffectSystem m_effects;
  ArtifactsManager m_artifacts;
  std::unique_ptr<TextureManager> m_textures;
};

void BM_OpenChariotMinigame(benchmark::State& state) {
  SampleArtifacts sample;
  std::string why;
  if (!sample.Load(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    ArtifactMinigame game("Chariot");
    benchmark::DoNotOptimize(game.GetPieces().data());
  }
}
BENCHMARK(BM_OpenChariotMinigame)->Unit(benchmark::kMillisecond);

void BM_ChariotMinigameFrameWhileDragging(benchmark::State& state) {
  SampleArtifacts sample;
  std::string why;
  if (!sample.Load(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  maptests::TestInputSystem mouse;
  ArtifactMinigame game("Chariot");
  game.Begin();
  const ArtifactMinigame::Piece& first = *game.GetPieces().front();
  const AABB2d& b = first.opaqueBounds;
  const Vector2 grab = first.position + Vector2(first.size.x * (b.mins.x + b.maxs.x) * 0.5f,
                                                first.size.y * (b.mins.y + b.maxs.y) * 0.5f);
  mouse.MoveTo(static_cast<int>(grab.x), static_cast<int>(grab.y));
  mouse.Frame();
  mouse.Press();
  mouse.Frame();
  // Hunt for an opaque texel near the middle of the piece if the middle is clear.
  for (int dy = -8; dy <= 8 && !game.GetHeldPiece(); dy += 2) {
    for (int dx = -8; dx <= 8 && !game.GetHeldPiece(); dx += 2) {
      mouse.Release();
      mouse.MoveTo(static_cast<int>(grab.x) + dx, static_cast<int>(grab.y) + dy);
      mouse.Press();
      mouse.Frame();
    }
  }
  if (!game.GetHeldPiece()) {
    state.SkipWithError("no piece could be picked");
    return;
  }
  auto* renderer = static_cast<RecordingRenderer*>(GetRenderer());
  int step = 1;
  for (auto _ : state) {
    mouse.MoveTo(static_cast<int>(grab.x) + step, static_cast<int>(grab.y));
    step = -step;
    mouse.Frame();
    game.Update(1.0f / 60.0f);
    game.Draw();
    renderer->ClearCalls();
  }
  state.counters["pieces"] = static_cast<double>(game.GetPieces().size());
}
BENCHMARK(BM_ChariotMinigameFrameWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
