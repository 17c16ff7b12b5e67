/*
 * Connects the sound system's two volumes to the player profile. At static initialisation, a
 * creator for the chunk is registered under the chunk name. Each method first casts the subsystem
 * to SoundSystem2D. SetDefaults and Read return quietly when the cast fails, and Write throws.
 */
#include "engine/fx/sound/SoundSystem2DProfileChunk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/fx/sound/SoundGameVars.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/profile/ProfileChunkCreators.h"

namespace tesk {

namespace {

// The flag only makes the registration call run during this file's static initialisation; nothing
// reads it.
const bool s_registered = RegisterProfileChunkCreator(kSoundProfileChunkName, [] {
  return std::unique_ptr<ProfileChunk>(new SoundSystem2DProfileChunk);
});

}  // namespace

void SoundSystem2DProfileChunk::SetDefaults(SubsystemImplementation* implementation) {
  auto* sound = dynamic_cast<SoundSystem2D*>(implementation);
  if (!sound) return;
  sound->SetSoundEffectsVolume(DefaultSoundEffectsVolume.value);
  sound->SetMusicVolume(DefaultMusicVolume.value);
}

bool SoundSystem2DProfileChunk::Read(SubsystemImplementation* implementation, ProfileInput& input) {
  auto* sound = dynamic_cast<SoundSystem2D*>(implementation);
  if (!sound) return false;
  const float effects = input.ReadFloat();
  const float music = input.ReadFloat();
  // Both floats are read before the check, so one Failed test covers short input, and a non-zero
  // Remaining refuses extra bytes. For example, nine bytes leave one over.
  if (input.Failed() || input.Remaining() != 0) return false;
  if (!std::isfinite(effects) || !std::isfinite(music)) return false;
  sound->SetSoundEffectsVolume(std::clamp(effects, 0.0f, 1.0f));
  sound->SetMusicVolume(std::clamp(music, 0.0f, 1.0f));
  return true;
}

void SoundSystem2DProfileChunk::Write(SubsystemImplementation* implementation,
                                      ProfileOutput& output) {
  auto* sound = dynamic_cast<SoundSystem2D*>(implementation);
  if (!sound) throw std::runtime_error("the subsystem is not the sound system");
  output.WriteFloat(sound->GetSoundEffectsVolume());
  output.WriteFloat(sound->GetMusicVolume());
}

}  // namespace tesk
