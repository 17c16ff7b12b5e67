/*
 * Defines the sound system's four float console variables and their defaults. The cross-fade time
 * and the replay delay pass true as the third argument; the two default volumes pass false.
 */
#include "engine/fx/sound/SoundGameVars.h"

namespace tesk {

GameVarStreamableType<float> MusicCrossFadeSeconds("MusicCrossFadeSeconds", 2.0f, true);
GameVarStreamableType<float> SoundReplayDelaySeconds("SoundReplayDelaySeconds", 0.001f, true);
GameVarStreamableType<float> DefaultSoundEffectsVolume("DefaultSoundEffectsVolume", 0.7f, false);
GameVarStreamableType<float> DefaultMusicVolume("DefaultMusicVolume", 0.3f, false);

}  // namespace tesk
