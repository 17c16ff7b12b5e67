#pragma once
// SoundSystem2D: the game's sound subsystem "SoundSystem2D" (update priority
// 4, after "FileSystem" and "FmodExSoundSystem"). It reads the catalogue
// "GameSounds.txt" on the loading thread, plays its sounds by name on the
// "SoundEffects" group and its music tracks on the "Music" group (both below
// the master group), cross-fades music, keeps the effects, music and master
// volumes, remembers the music volume while music is switched off, pauses
// all sound while the application has a pause reason, and keeps the
// player's two volumes in the profile chunk "SoundSystem2D".
//
//   SoundSystem2D* sound = GetSoundSystem();
//   if (sound) sound->PlaySound("ButtonClick");
//   NamedParams params;  params.Set("Name", std::string("LevelComplete"));
//   EventSystem::Get().FireEvent("PlaySound", &params);          // the same, loosely
//
// Events handled: "PlaySound", "StopSound", "PlayMusicTrack", "PauseMusic",
// "UnpauseMusic", "StopMusic", "PauseSoundEffects", "UnpauseSoundEffects",
// "StopSoundEffects", "ChangeSoundEffectsVolume", "ChangeMusicVolume",
// "ChangeMasterVolume", "ShowScreenOptions", "DisableMusic", "EnableMusic".
// Events fired: "MasterVolumeChanged", "MusicVolumeChanged",
// "SoundEffectsVolumeChanged" (float "Volume"), "SetSoundEffectsVolumeSlider",
// "SetMusicVolumeSlider" (float "Value").
//
// Without sound (no driver) every play answers false quietly and the
// volumes are still kept, so that the player's settings survive a run
// without a sound device. Everything but the catalogue reading runs on the
// main thread; the catalogue is handed over when the Preload step ends, and
// sounds are looked up only after that.

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"

namespace FMOD {
class ChannelGroup;
}

namespace tesk {

class NamedParams;
class Sound2D;

// One running volume fade of one sound.
struct VolumeFade {
  Sound2D* sound = nullptr;
  float startVolume = 0.0f;
  float targetVolume = 0.0f;
  double duration = 0.0;
  double elapsed = 0.0;
  // The track is stopped once it has faded out (an old music track).
  bool stopWhenDone = false;

  // Moves the fade on by dt and sets the sound's volume.
  void Advance(double dt);
  bool IsDone() const { return duration <= elapsed; }
};

class SoundSystem2D : public SubsystemImplementation {
 public:
  SoundSystem2D();
  ~SoundSystem2D() override;

  void Startup() override;
  void Preload() override;
  void Shutdown() override;
  void Update() override;
  bool IsSingleton() const override { return true; }

  // --- playing by name ----------------------------------------------------------
  bool PlaySound(const std::string& name);
  bool PlaySoundAtVolume(const std::string& name, float volume);
  void StopSound(const std::string& name);
  void StopAllSounds();
  bool IsSoundPlaying(const std::string& name);
  void SetPlayingSoundVolume(const std::string& name, float volume);
  void SetSoundFrequencyScale(const std::string& name, float scale);
  // Null for an unknown name (or before the catalogue is read).
  Sound2D* FindSound(const std::string& name);

  // --- volumes ----------------------------------------------------------------------
  float GetSoundEffectsVolume() const { return m_effectsVolume; }
  // The remembered volume while music is off, else the music group's.
  float GetMusicVolume() const;
  float GetMasterVolume() const { return m_masterVolume; }
  void SetSoundEffectsVolume(float volume);
  void SetMusicVolume(float volume);
  void SetMasterVolume(float volume);
  void DisableMusic();
  void SetMusicEnabled(bool enabled);
  bool IsMusicEnabled() const { return m_musicEnabled; }

  // --- groups ---------------------------------------------------------------------
  void PauseMusic();
  void UnpauseMusic();
  void PauseSoundEffects();
  void UnpauseSoundEffects();
  void StopSoundEffects();
  void StopMusic();
  void UnpauseAllSounds();

  // --- for tests and tools ---------------------------------------------------------
  // Reads the catalogue now (the Preload step does this).
  void LoadGameSounds();
  bool IsCatalogueLoaded() const { return m_catalogueLoaded.load(std::memory_order_acquire); }
  std::size_t GetSoundCount() const { return m_sounds.size(); }
  const std::list<VolumeFade>& GetFades() const { return m_fades; }
  Sound2D* GetCurrentMusicTrack() const { return m_currentMusicTrack; }
  bool IsPausedByApplication() const { return m_pausedByApplication; }
  FMOD::ChannelGroup* GetMusicGroup() const { return m_musicGroup; }
  FMOD::ChannelGroup* GetEffectsGroup() const { return m_effectsGroup; }
  FMOD::ChannelGroup* GetMasterGroup() const { return m_masterGroup; }
  // The frame step the fades advance by (the application clock's last step
  // by default); empty restores the default.
  void SetFrameStepSource(std::function<double()> step) { m_frameStep = std::move(step); }

  // The event handlers.
  void OnPlaySound(const NamedParams& params);
  void OnStopSound(const NamedParams& params);

 private:
  struct Connections;

  void CreateChannelGroups();
  void ApplyDefaultVolumes();
  void RegisterEventHandlers();
  bool StartSound(Sound2D* sound, float volume);
  void AddVolumeFade(Sound2D* sound, float target, double duration, bool stopWhenDone);
  void FireVolumeEvent(const char* event, float volume);
  double GetFrameStep() const;

  std::map<NoCaseString, std::unique_ptr<Sound2D>> m_sounds;
  std::list<VolumeFade> m_fades;
  FMOD::ChannelGroup* m_masterGroup = nullptr;
  FMOD::ChannelGroup* m_effectsGroup = nullptr;
  FMOD::ChannelGroup* m_musicGroup = nullptr;
  Sound2D* m_currentMusicTrack = nullptr;
  bool m_musicEnabled = true;
  float m_rememberedMusicVolume = 0.0f;
  float m_defaultPlayVolume = 1.0f;
  bool m_pausedByApplication = false;
  // The groups' volumes, kept also when there are no groups.
  float m_effectsVolume = 1.0f;
  float m_musicGroupVolume = 1.0f;
  float m_masterVolume = 1.0f;
  std::atomic<bool> m_catalogueLoaded{false};
  std::function<double()> m_frameStep;
  std::unique_ptr<Connections> m_connections;
};

// The running sound system, or null.
SoundSystem2D* GetSoundSystem();

}  // namespace tesk
