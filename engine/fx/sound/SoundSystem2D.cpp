/*
 * Runs the catalogue's sounds on FMOD channel groups and keeps the volumes. Startup creates the
 * music and effects groups under the master group, stores the default volumes and registers the
 * event handlers. Preload then reads the catalogue on the loading thread and publishes it through
 * an atomic flag, and every lookup and Update waits for that flag. Each frame, Update pauses
 * everything while the application has a pause reason, otherwise advances the volume fades and
 * drops stopped channels. Playing by name goes FindSound, then StartSound, which sends effects
 * straight to their group and cross-fades music.
 */
#include "engine/fx/sound/SoundSystem2D.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "compat/fmodex/FmodEx.h"
#include "engine/core/Assert.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Interpolation.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/app/Application.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/fx/sound/FmodExSoundSystem.h"
#include "engine/fx/sound/Sound2D.h"
#include "engine/fx/sound/SoundGameVars.h"
#include "engine/platform/time/PlatformTimeSystem.h"

namespace tesk {

namespace {

Subsystem<SoundSystem2D> g_soundSubsystem(
    "SoundSystem2D", 4,
    // The profile system starts first when it is there, so that the
    // player's volumes can be read at start-up.
    {.dependencies = {"FileSystem", "FmodExSoundSystem"},
     .optionalDependencies = {"The Profile System"},
     .linked = {"Time System"}});

// Set by Startup. Shutdown and the destructor clear it only while it still points at their own
// instance, so a second instance being torn down leaves the running one in place.
SoundSystem2D* g_activeSoundSystem = nullptr;

constexpr const char* kCatalogueName = "GameSounds.txt";

// Non-finite input is caught before std::clamp, which would pass NaN through. Examples: NaN
// becomes 0, 1.7 becomes 1, and -0.2 becomes 0.
float ClampVolume(float volume) {
  if (!std::isfinite(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

// The found flag lets callers tell an absent parameter, returned as 0, from a real request for
// volume 0.
float ReadFloat(const NamedParams& params, const char* name, bool* found) {
  float value = 0.0f;
  *found = params.Get(name, &value) == NamedParams::kFound;
  return value;
}

}  // namespace

// Prefers the instance that ran Startup. Before Startup, or after Shutdown, it falls back to
// whatever the subsystem registration holds.
SoundSystem2D* GetSoundSystem() {
  if (g_activeSoundSystem) return g_activeSoundSystem;
  return g_soundSubsystem.Get();
}

// Each scoped_connection disconnects its handler when destroyed, so clearing this list unregisters
// every handler at once.
struct SoundSystem2D::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

// ---------------------------------------------------------------- fades

void VolumeFade::Advance(double dt) {
  elapsed += dt;
  // Linear by the elapsed fraction, clamped to [0,1]; a duration of 0 or less jumps straight to
  // the target. Example: start 0, target 0.8, duration 2 and elapsed 0.5 give t = 0.25 and volume
  // 0.2.
  const double t = duration > 0.0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
  const float volume = startVolume + (targetVolume - startVolume) * static_cast<float>(t);
  if (sound) sound->SetVolume(volume);
}

// ---------------------------------------------------------------- life cycle

SoundSystem2D::SoundSystem2D() : m_connections(std::make_unique<Connections>()) {}

// Handlers are disconnected first, so no event reaches a half-destroyed system. The fades go
// before the sounds their pointers refer to.
SoundSystem2D::~SoundSystem2D() {
  m_connections->list.clear();
  m_fades.clear();
  m_sounds.clear();
  if (g_activeSoundSystem == this) g_activeSoundSystem = nullptr;
}

// Order matters: the groups must exist before the default volumes are applied, or the volumes are
// only stored and never reach FMOD. The profile request is fired last, once the handlers and the
// defaults are in place.
void SoundSystem2D::Startup() {
  g_activeSoundSystem = this;
  CreateChannelGroups();
  ApplyDefaultVolumes();
  RegisterEventHandlers();
  NamedParams params;
  params.Set("Name", GetName().empty() ? std::string("SoundSystem2D") : GetName());
  EventSystem::Get().FireEvent("OnSubsystemStartupProfileRequested", &params);
}

// Without an FMOD system all three group pointers stay null, and every later group call checks for
// that.
void SoundSystem2D::CreateChannelGroups() {
  FMOD::System* system = GetFmodSystem();
  if (!system) return;
  FMOD_RESULT result = system->createChannelGroup("Music", &m_musicGroup);
  TESK_ASSERT(result == FMOD_OK, "SoundSystem2D", "Error creating music FMOD channel group. (%d) %s",
              result, GetFmodErrorString(result));
  result = system->createChannelGroup("SoundEffects", &m_effectsGroup);
  TESK_ASSERT(result == FMOD_OK, "SoundSystem2D",
              "Error creating sound effects FMOD channel group. (%d) %s", result,
              GetFmodErrorString(result));
  result = system->getMasterChannelGroup(&m_masterGroup);
  TESK_ASSERT(result == FMOD_OK, "SoundSystem2D",
              "Error getting the master FMOD channel group. (%d) %s", result,
              GetFmodErrorString(result));
  // Hanging both groups under the master lets SetMasterVolume, and pausing the master, reach music
  // and effects alike.
  result = m_masterGroup->addGroup(m_musicGroup);
  TESK_ASSERT(result == FMOD_OK, "SoundSystem2D",
              "Error adding the music FMOD channel group to the master FMOD channel group. (%d) %s",
              result, GetFmodErrorString(result));
  result = m_masterGroup->addGroup(m_effectsGroup);
  TESK_ASSERT(result == FMOD_OK, "SoundSystem2D",
              "Error adding the sound effects FMOD channel group to the master FMOD channel "
              "group. (%d) %s",
              result, GetFmodErrorString(result));
}

void SoundSystem2D::ApplyDefaultVolumes() {
  // A player without sound settings (or no player at all) hears the
  // defaults; the profile chunk replaces them when there are settings.
  SetSoundEffectsVolume(DefaultSoundEffectsVolume.value);
  SetMusicVolume(DefaultMusicVolume.value);
}

void SoundSystem2D::RegisterEventHandlers() {
  EventSystem& events = EventSystem::Get();
  // Every connection is kept, so that Shutdown or the destructor can drop all handlers together.
  auto add = [this, &events](const char* name, std::function<void(const NamedParams&)> handler) {
    m_connections->list.emplace_back(events.RegisterHandler(name, handler));
  };
  add("PlaySound", [this](const NamedParams& p) { OnPlaySound(p); });
  add("StopSound", [this](const NamedParams& p) { OnStopSound(p); });
  add("PlayMusicTrack", [this](const NamedParams& p) {
    std::string track;
    // The track goes through the same lookup as any sound and always uses the default play volume.
    // A name that belongs to an effect plays as an effect.
    if (p.Get("TrackName", &track) == NamedParams::kFound) PlaySoundAtVolume(track, m_defaultPlayVolume);
  });
  add("PauseMusic", [this](const NamedParams&) { PauseMusic(); });
  add("UnpauseMusic", [this](const NamedParams&) { UnpauseMusic(); });
  add("StopMusic", [this](const NamedParams&) { StopMusic(); });
  add("PauseSoundEffects", [this](const NamedParams&) { PauseSoundEffects(); });
  add("UnpauseSoundEffects", [this](const NamedParams&) { UnpauseSoundEffects(); });
  add("StopSoundEffects", [this](const NamedParams&) { StopSoundEffects(); });
  // A volume event without its "Value" changes nothing.
  add("ChangeSoundEffectsVolume", [this](const NamedParams& p) {
    bool found = false;
    const float value = ReadFloat(p, "Value", &found);
    if (found) SetSoundEffectsVolume(value);
  });
  add("ChangeMusicVolume", [this](const NamedParams& p) {
    bool found = false;
    const float value = ReadFloat(p, "Value", &found);
    if (found) SetMusicVolume(value);
  });
  add("ChangeMasterVolume", [this](const NamedParams& p) {
    bool found = false;
    const float value = ReadFloat(p, "Value", &found);
    if (found) SetMasterVolume(value);
  });
  // GetMusicVolume gives the remembered volume while music is off, so the slider shows the
  // player's setting rather than 0.
  add("ShowScreenOptions", [this](const NamedParams&) {
    NamedParams slider;
    slider.Set("Value", GetSoundEffectsVolume());
    EventSystem::Get().FireEvent("SetSoundEffectsVolumeSlider", &slider);
    slider.Set("Value", GetMusicVolume());
    EventSystem::Get().FireEvent("SetMusicVolumeSlider", &slider);
  });
  add("DisableMusic", [this](const NamedParams&) { DisableMusic(); });
  add("EnableMusic", [this](const NamedParams&) { SetMusicEnabled(true); });
}

void SoundSystem2D::Preload() { LoadGameSounds(); }

void SoundSystem2D::LoadGameSounds() {
  // Entries are collected in a local map and moved into m_sounds only at the end, so the main
  // thread never sees a half-built catalogue.
  std::map<NoCaseString, std::unique_ptr<Sound2D>> sounds;
  PlatformFileSystem* files = GetFileSystem();
  const TeskPath path("GameDataPath", kCatalogueName);
  if (!files || !files->DoesFileExist(path)) {
    LogSystem::Get().LogColored(Rgba::kRed, "The sound catalogue '%s' was not found; no sounds "
                                "will play.\n", kCatalogueName);
  } else {
    auto define = [&sounds](ParseBuffer& buffer, bool isMusic) {
      auto sound = std::make_unique<Sound2D>(buffer, isMusic);
      // Entries without a sound are dropped, so PlaySound later logs them as missing. A later
      // entry with the same name, compared without case, replaces the earlier one.
      if (!sound->HasSound()) return;
      const NoCaseString name(sound->GetName());
      sounds[name] = std::move(sound);
    };
    try {
      GameDataParser parser(path);
      parser.AddBlockHandler("Music", [&define](ParseBuffer& b) { define(b, true); });
      parser.AddBlockHandler("Sound", [&define](ParseBuffer& b) { define(b, false); });
      parser.Parse();
    } catch (const TeskException& error) {
      // Already reported; the entries read before the error stay.
      LogSystem::Get().LogColored(Rgba::kRed, "Reading '%s' stopped early: %s\n", kCatalogueName,
                                  error.GetMessage().c_str());
    }
  }
  // Reached even when the catalogue is missing or broken, so the flag is set on every path. The
  // release store pairs with the acquire load in IsCatalogueLoaded, so the moved map is visible
  // before the flag reads true.
  m_sounds = std::move(sounds);
  m_catalogueLoaded.store(true, std::memory_order_release);
}

void SoundSystem2D::Shutdown() {
  m_connections->list.clear();
  m_fades.clear();
  // The current track is cleared before the sounds it points into are destroyed.
  m_currentMusicTrack = nullptr;
  m_sounds.clear();
  if (g_activeSoundSystem == this) g_activeSoundSystem = nullptr;
}

// A source set by SetFrameStepSource takes priority. Otherwise the application clock's last step
// is used, and without a time system the step is 0, which holds every fade still.
double SoundSystem2D::GetFrameStep() const {
  if (m_frameStep) return m_frameStep();
  PlatformTimeSystem* time = FindTimeSystem();
  return time && time->GetApplicationClock() ? time->GetApplicationClock()->GetLastStep() : 0.0;
}

void SoundSystem2D::Update() {
  if (!IsCatalogueLoaded()) return;
  Application* application = GetApplication();
  // Repeated every frame while any pause reason exists; the fades do not advance in the meantime.
  if (application && application->GetFirstPauseReason()) {
    m_pausedByApplication = true;
    if (m_effectsGroup) m_effectsGroup->setPaused(true);
    if (m_musicGroup) m_musicGroup->setPaused(true);
    if (m_masterGroup) m_masterGroup->setPaused(true);
    return;
  }
  bool masterPaused = false;
  if (m_masterGroup) m_masterGroup->getPaused(&masterPaused);
  // Resumes only once the application pause has ended, the master is still paused and the pause
  // came from here. UnpauseAllSounds then clears all three groups, including one paused on its own
  // before.
  if (masterPaused && m_pausedByApplication) {
    m_pausedByApplication = false;
    UnpauseAllSounds();
  }
  const double dt = GetFrameStep();
  for (VolumeFade& fade : m_fades) fade.Advance(dt);
  // Advancing before erasing means a fade sets its exact target on its last frame, since t is
  // clamped to 1.
  std::erase_if(m_fades, [](const VolumeFade& fade) {
    if (!fade.IsDone()) return false;
    // An old music track is stopped, so that it does not go on decoding.
    if (fade.stopWhenDone && fade.sound) fade.sound->Stop();
    return true;
  });
  for (auto& [name, sound] : m_sounds) sound->RemoveStoppedChannels();
}

// ---------------------------------------------------------------- playing

Sound2D* SoundSystem2D::FindSound(const std::string& name) {
  // The match ignores case: "click" finds "Click".
  if (!IsCatalogueLoaded()) return nullptr;
  auto it = m_sounds.find(NoCaseString(name));
  return it == m_sounds.end() ? nullptr : it->second.get();
}

bool SoundSystem2D::PlaySound(const std::string& name) {
  return PlaySoundAtVolume(name, m_defaultPlayVolume);
}

bool SoundSystem2D::PlaySoundAtVolume(const std::string& name, float volume) {
  // An empty name and a missing FMOD system fail silently; only an unknown name is logged.
  if (name.empty()) return false;
  if (!GetFmodSystem()) return false;
  Sound2D* sound = FindSound(name);
  if (!sound) {
    LogSystem::Get().LogColored(Rgba::kRed, "Tried to play sound '%s' that does not exist.\n",
                                name.c_str());
    return false;
  }
  return StartSound(sound, volume);
}

// Effects start at the given volume. Music starts at 0 and a fade raises it to the volume over
// MusicCrossFadeSeconds, while a different current track fades to 0 over the same time and is then
// stopped. Example: with 2 s, track A at 0.8 and B requested at 1.0, A goes from 0.8 to 0 and B
// from 0 to 1 over 2 s. Requesting the current track again only re-aims its fade.
bool SoundSystem2D::StartSound(Sound2D* sound, float volume) {
  if (!sound->IsMusic()) return sound->Play(volume, m_effectsGroup);
  const double seconds = MusicCrossFadeSeconds.value;
  if (m_currentMusicTrack && m_currentMusicTrack != sound)
    AddVolumeFade(m_currentMusicTrack, 0.0f, seconds, true);
  m_currentMusicTrack = sound;
  AddVolumeFade(sound, volume, seconds, false);
  return sound->Play(0.0f, m_musicGroup);
}

// Keeps at most one fade per sound. A sound already fading has its fade restarted from its present
// volume instead of gaining a second fade that would fight the first.
void SoundSystem2D::AddVolumeFade(Sound2D* sound, float target, double duration, bool stopWhenDone) {
  for (VolumeFade& fade : m_fades) {
    if (fade.sound != sound) continue;
    fade.startVolume = sound->GetVolume();
    fade.targetVolume = target;
    fade.duration = duration;
    fade.elapsed = 0.0;
    fade.stopWhenDone = stopWhenDone;
    return;
  }
  VolumeFade fade;
  fade.sound = sound;
  fade.startVolume = sound->GetVolume();
  fade.targetVolume = target;
  fade.duration = duration;
  fade.stopWhenDone = stopWhenDone;
  m_fades.push_back(fade);
}

void SoundSystem2D::StopSound(const std::string& name) {
  if (Sound2D* sound = FindSound(name)) sound->Stop();
}

void SoundSystem2D::StopAllSounds() {
  if (!IsCatalogueLoaded()) return;
  for (auto& [name, sound] : m_sounds) sound->Stop();
}

bool SoundSystem2D::IsSoundPlaying(const std::string& name) {
  Sound2D* sound = FindSound(name);
  return sound && sound->IsPlaying();
}

void SoundSystem2D::SetPlayingSoundVolume(const std::string& name, float volume) {
  Sound2D* sound = FindSound(name);
  // Only a sound with a playing channel has its volume changed.
  if (sound && sound->IsPlaying()) sound->SetVolume(volume);
}

void SoundSystem2D::SetSoundFrequencyScale(const std::string& name, float scale) {
  if (Sound2D* sound = FindSound(name)) sound->SetFrequencyScale(scale);
}

void SoundSystem2D::OnPlaySound(const NamedParams& params) {
  std::string name;
  // The named form takes "Name" and an optional "Volume", which is used as given, even 0.
  if (params.Get("Name", &name) == NamedParams::kFound) {
    float volume = m_defaultPlayVolume;
    float given = 0.0f;
    if (params.Get("Volume", &given) == NamedParams::kFound) volume = given;
    PlaySoundAtVolume(name, volume);
    return;
  }
  // The text form is a name optionally followed by a volume. "Click 0.5" plays at 0.5. "Click",
  // "Click 0" and "Click abc" play at the default play volume, because atof gives 0 and only a
  // positive volume is kept.
  std::string text;
  if (params.Get("Params", &text) != NamedParams::kFound) return;
  ParseBuffer buffer(text, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  std::string volumeText;
  try {
    name = buffer.ReadString();
    if (!buffer.IsAtEnd()) volumeText = buffer.ReadString();
  } catch (const SyntaxErrorException&) {
    // A name that cannot be read plays nothing.
    if (name.empty()) return;
  }
  float volume = static_cast<float>(std::atof(volumeText.c_str()));
  if (!(volume > 0.0f)) volume = m_defaultPlayVolume;
  PlaySoundAtVolume(name, volume);
}

void SoundSystem2D::OnStopSound(const NamedParams& params) {
  std::string name;
  // The raw "Params" text is used whole as the name.
  if (params.Get("Name", &name) != NamedParams::kFound &&
      params.Get("Params", &name) != NamedParams::kFound)
    return;
  StopSound(name);
}

// ---------------------------------------------------------------- volumes

void SoundSystem2D::FireVolumeEvent(const char* event, float volume) {
  NamedParams params;
  params.Set("Volume", volume);
  EventSystem::Get().FireEvent(event, &params);
}

float SoundSystem2D::GetMusicVolume() const {
  return m_musicEnabled ? m_musicGroupVolume : m_rememberedMusicVolume;
}

// The clamped value is stored even without groups, and the event carries that stored value.
void SoundSystem2D::SetSoundEffectsVolume(float volume) {
  m_effectsVolume = ClampVolume(volume);
  if (m_effectsGroup) m_effectsGroup->setVolume(m_effectsVolume);
  FireVolumeEvent("SoundEffectsVolumeChanged", GetSoundEffectsVolume());
}

void SoundSystem2D::SetMusicVolume(float volume) {
  volume = ClampVolume(volume);
  // While music is off, the new volume is only remembered and the group stays silent; enabling
  // music applies it later.
  if (m_musicEnabled) {
    m_musicGroupVolume = volume;
    if (m_musicGroup) m_musicGroup->setVolume(volume);
  } else {
    m_rememberedMusicVolume = volume;
  }
  FireVolumeEvent("MusicVolumeChanged", GetMusicVolume());
}

void SoundSystem2D::SetMasterVolume(float volume) {
  m_masterVolume = ClampVolume(volume);
  if (m_masterGroup) m_masterGroup->setVolume(m_masterVolume);
  FireVolumeEvent("MasterVolumeChanged", m_masterVolume);
}

// Example: music at 0.3 is disabled, so remembered becomes 0.3 and the group goes to 0. A second
// call finds music already off and keeps the 0.3.
void SoundSystem2D::DisableMusic() {
  if (m_musicEnabled) {
    m_rememberedMusicVolume = m_musicGroupVolume;
    m_musicGroupVolume = 0.0f;
    if (m_musicGroup) m_musicGroup->setVolume(0.0f);
    FireVolumeEvent("MusicVolumeChanged", GetMusicVolume());
  }
  m_musicEnabled = false;
}

void SoundSystem2D::SetMusicEnabled(bool enabled) {
  if (!enabled) {
    DisableMusic();
    return;
  }
  if (m_musicEnabled) return;
  m_musicEnabled = true;
  // Restoring through SetMusicVolume clamps the value, applies it to the group and fires the
  // change event.
  SetMusicVolume(m_rememberedMusicVolume);
}

// ---------------------------------------------------------------- groups

void SoundSystem2D::PauseMusic() {
  if (m_musicGroup) m_musicGroup->setPaused(true);
}

void SoundSystem2D::UnpauseMusic() {
  if (m_musicGroup) m_musicGroup->setPaused(false);
}

void SoundSystem2D::PauseSoundEffects() {
  if (m_effectsGroup) m_effectsGroup->setPaused(true);
}

void SoundSystem2D::UnpauseSoundEffects() {
  if (m_effectsGroup) m_effectsGroup->setPaused(false);
}

void SoundSystem2D::StopSoundEffects() {
  // Stops every channel in the effects group at once.
  if (m_effectsGroup) m_effectsGroup->stop();
}

void SoundSystem2D::StopMusic() {
  // Goes through the catalogue rather than the music group and stops only entries marked as music.
  if (!IsCatalogueLoaded()) return;
  for (auto& [name, sound] : m_sounds)
    if (sound->IsMusic()) sound->Stop();
}

// Clears the pause on all three groups; Update calls this after an application pause ends.
void SoundSystem2D::UnpauseAllSounds() {
  if (m_effectsGroup) m_effectsGroup->setPaused(false);
  if (m_musicGroup) m_musicGroup->setPaused(false);
  if (m_masterGroup) m_masterGroup->setPaused(false);
}

}  // namespace tesk
