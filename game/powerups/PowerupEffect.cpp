/*
 * Implements the duration announcement for effects and a sound facade. Each facade operation calls
 * the installed function when one is set, otherwise the running sound system, and does nothing (or
 * answers false) when there is none.
 */
#include "game/powerups/PowerupEffect.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/sound/SoundSystem2D.h"

namespace tesk {

PowerupEffect::PowerupEffect(const std::string& name, double duration) {
  // A zero or negative duration posts nothing.
  if (duration > 0.0) SetDuration(name, duration);
}

void PowerupEffect::SetDuration(const std::string& name, double seconds) {
  NamedParams params;
  params.Set("Name", name);
  params.Set("Duration", seconds);
  EventSystem::Get().FireEvent("OnPowerupEffectTimeChange", &params);
}

bool PowerupEffectSounds::IsPlaying(const std::string& name) const {
  if (isPlaying) return isPlaying(name);
  SoundSystem2D* sound = GetSoundSystem();
  return sound && sound->IsSoundPlaying(name);
}

void PowerupEffectSounds::Play(const std::string& name) const {
  if (play) {
    play(name);
  } else if (SoundSystem2D* sound = GetSoundSystem()) {
    sound->PlaySound(name);
  }
}

void PowerupEffectSounds::Stop(const std::string& name) const {
  if (stop) {
    stop(name);
  } else if (SoundSystem2D* sound = GetSoundSystem()) {
    sound->StopSound(name);
  }
}

PowerupEffectSounds& GetPowerupEffectSounds() {
  // One shared instance, created on first call; fakes installed on it stay until replaced.
  static PowerupEffectSounds sounds;
  return sounds;
}

}  // namespace tesk
