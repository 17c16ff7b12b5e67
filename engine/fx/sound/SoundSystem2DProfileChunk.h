#pragma once
// The sound system's part of a player profile: the chunk "SoundSystem2D",
// version 1, 8 bytes, little-endian: the sound-effects volume and the music
// volume (the remembered one while music is off), two 32-bit floats.
//
// Write always stores both volumes, also while the game runs without a
// sound device, so that the player's settings survive such a run. Read
// takes exactly 8 bytes (anything else is refused, and the profile system
// then applies the defaults), refuses values that are not numbers, and
// clamps the volumes to 0..1. SetDefaults applies "DefaultSoundEffectsVolume"
// and "DefaultMusicVolume".

#include <cstdint>

#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

inline constexpr char kSoundProfileChunkName[] = "SoundSystem2D";
inline constexpr std::uint32_t kSoundProfileChunkVersion = 1;

class SoundSystem2DProfileChunk : public ProfileChunk {
 public:
  void SetDefaults(SubsystemImplementation* implementation) override;
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kSoundProfileChunkVersion; }
};

}  // namespace tesk
