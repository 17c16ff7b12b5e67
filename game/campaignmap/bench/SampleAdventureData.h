#pragma once
// The built sample data in memory for the map's benchmarks: a recording
// renderer with its texture manager, the effects and animations, the
// adventure's campaign data read, and a fresh player standing in its
// starting city. Load() says why when the build holds no adventure map
// (set ZEMTI_BINARY_DIR to the build folder when running from elsewhere).
//
//   SampleAdventureData data;
//   std::string why;
//   if (!data.Load(why)) { state.SkipWithError(why.c_str()); return; }
//   CampaignMap map(data.MapName());

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/stats/StatsManager.h"

namespace tesk {

class SampleAdventureData {
 public:
  bool Load(std::string& why) {
    namespace fs = std::filesystem;
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    const fs::path data = fs::path(binary ? binary : "..") / "bin" / "data";
    if (!fs::exists(data / "levels" / "adventure.campaign")) {
      why = "the built sample data is not found (set ZEMTI_BINARY_DIR to the build folder)";
      return false;
    }
    MemoryFileTree& tree = m_files.AddMemoryTree("GameDataPath");
    for (const char* folder : {"levels", "maps/CampaignMaps", "gfx", "effects", "anims"}) {
      if (!fs::exists(data / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        if (!entry.is_regular_file()) continue;
        tree.SetFile(fs::relative(entry.path(), data).generic_string(), ReadBytes(entry.path()));
      }
    }
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
    m_textures = std::make_unique<TextureManager>(GetRenderer());
    if (fs::exists(data / "AnimDefs.txt")) tree.SetFile("AnimDefs.txt", ReadBytes(data / "AnimDefs.txt"));
    m_effects.LoadEffectFiles(TeskPath("GameDataPath", "effects"), "(?i:.+\\.effect)");
    m_anims.LoadAnimDefs();
    m_data.Preload();
    m_mapName = m_data.GetMapName();
    if (m_mapName.empty() || !fs::exists(data / "maps/CampaignMaps/Main" / m_mapName / "MapInfo.txt")) {
      why = "the sample data holds no adventure map folder ('" + m_mapName + "')";
      return false;
    }
    m_stats.Startup();
    NamedParams reached;
    reached.Set("CityName", m_data.GetStartingCity());
    EventSystem::Get().FireEvent("CityReached", &reached);
    return true;
  }
  ~SampleAdventureData() {
    if (m_textures) m_textures->Shutdown();
    m_textures.reset();
    GetRendererSubsystem().DeleteImplementation();
  }

  const std::string& MapName() const { return m_mapName; }

 private:
  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  MemoryFileSystem m_files;
  EffectSystem m_effects;
  AnimSystem m_anims;
  CampaignDataManager m_data;
  StatsManager m_stats;
  std::unique_ptr<TextureManager> m_textures;
  std::string m_mapName;
};

}  // namespace tesk
