// The reader of "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt": one
// MapEffectInfo per "MapEffect" block, appended in file order, each in the
// layer above the map's cities and paths or below them.

#include <string>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignMapBlocks.h"

namespace tesk {

void CampaignDataManager::ParseCampaignMapEffectFile(const TeskPath& path) {
  const PlatformFileSystem* fs = GetFileSystem();
  if (!fs || !fs->DoesFileExist(path)) return;
  m_mapEffectsFullReported = false;
  GameDataParser parser(path);
  parser.AddBlockHandler("MapEffect", [this](ParseBuffer& buffer) { ParseCampaignMapEffect(buffer); });
  parser.Parse();
}

void CampaignDataManager::ParseCampaignMapEffect(ParseBuffer& buffer) {
  const int line = buffer.GetLineNumber();
  MapEffectInfo effect;
  effect.Name = ReadBlockName(buffer);
  if (m_mapEffects.size() >= kMaxMapEffects) {
    // Each effect plays and is drawn in every frame of the map.
    if (!m_mapEffectsFullReported) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Validation error occured on line number %d in file '%s': \nMap effect '%s' is one "
                                  "more than the %zu a map may play; it and the map effects after it are skipped.\n",
                                  line, buffer.GetName().c_str(), effect.Name.c_str(), kMaxMapEffects);
      m_mapEffectsFullReported = true;
    }
    buffer.SkipBlock();
    return;
  }
  std::string layer;
  GameDataParser block(buffer);
  block.AddRequiredKey("EffectName", effect.EffectName);
  block.AddRequiredKey("Position", effect.Position);
  block.AddRequiredKey("Velocity", effect.Velocity);
  block.AddRequiredKey("Layer", layer);
  block.ParseBlock();
  if (CompareNoCase(layer, "Above") == 0) {
    effect.Layer = 1;
  } else if (CompareNoCase(layer, "Below") == 0) {
    effect.Layer = 0;
  } else {
    // Drawn below the map's objects, as a "Below" effect.
    effect.Layer = 0;
    LogSystem::Get().LogColored(
        Rgba::kYellow, "CampaignDataManager::ParseCampaignMapEffect - Invalid layer specified in CampaignMapEffectInfo.txt.\n");
  }
  AddMapEffect(std::move(effect));
}

}  // namespace tesk
