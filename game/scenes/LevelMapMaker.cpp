/*
 * Installs into the scene links a map maker that builds a Map from a level's map folder and track
 * file, passing the collideables and shooter count through.
 */
#include "game/scenes/LevelMapMaker.h"

#include "game/playfield/Map.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {

void InstallLevelMapMaker() {
  GetSceneLinks().makeMap = [](const LevelData& level,
                               std::vector<std::unique_ptr<GameObjectCollideable>>& collideables, int twoShooters) {
    const std::string& trackFile = level.GetTrackFile();
    // An empty TrackFile falls back to "path.trk", the level data's own default.
    return std::make_unique<Map>(level.GetMapPath(), trackFile.empty() ? std::string("path.trk") : trackFile,
                                 collideables, twoShooters);
  };
}

}  // namespace tesk
