/*
 * Builds the looping map-figure animation from one file entry under "GameDataPath", played at 18
 * frames a second; the caller owns the returned sequence.
 */
#include "game/campaigndata/MapFigureAnimation.h"

#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimSequence.h"

namespace tesk {

std::unique_ptr<AnimSequence> MakeMapFigureAnimation(const std::string& name, const std::string& animationPath) {
  AnimSequence::Info info;
  info.name = name;
  info.playbackRate = 18.0f;
  info.isLooping = true;
  info.fileEntries.push_back({TeskPath("GameDataPath", animationPath), false});
  return std::make_unique<AnimSequence>(info);
}

}  // namespace tesk
