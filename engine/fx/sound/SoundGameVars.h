#pragma once
// The sound system's console variables (all floats, "(No description)"):
//   "MusicCrossFadeSeconds"      2.0    saved  both halves of a music cross-fade
//   "SoundReplayDelaySeconds"    0.001  saved  least time between two starts of one sound
//   "DefaultSoundEffectsVolume"  0.7           effects volume of a player without sound settings
//   "DefaultMusicVolume"         0.3           music volume of a player without sound settings

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarStreamableType<float> MusicCrossFadeSeconds;
extern GameVarStreamableType<float> SoundReplayDelaySeconds;
extern GameVarStreamableType<float> DefaultSoundEffectsVolume;
extern GameVarStreamableType<float> DefaultMusicVolume;

}  // namespace tesk
