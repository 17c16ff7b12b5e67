/*
 * Sound2D reads one sound entry from the data catalogue, finds its file under sound/ with an
 * optional extension, and opens it through the active FMOD system without blocking. Music is
 * opened as a stream, other sounds as compressed samples. Play starts a paused channel, and
 * StartChannel then sets its volume and group and unpauses it. Channels stay in m_channels until
 * Stop clears them or RemoveStoppedChannels drops the finished ones. Starts are spaced by a replay
 * delay measured on a settable clock, which falls back to the time subsystem's master clock.
 */
#include "engine/fx/sound/Sound2D.h"

#include <limits>

#include "compat/fmodex/FmodEx.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/fx/sound/FmodExSoundSystem.h"
#include "engine/fx/sound/SoundGameVars.h"
#include "engine/platform/time/PlatformTimeSystem.h"

namespace tesk {

namespace {

// A function-local static, so the clock exists on first use; it stays empty until SetSoundClock
// stores one.
std::function<double()>& SoundClock() {
  static std::function<double()> clock;
  return clock;
}

std::string StripLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

// A case-insensitive suffix test: "music.FSB" ends with ".fsb", and a text shorter than the suffix
// never matches.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() &&
         NoCaseString(text.substr(text.size() - tail.size())) == NoCaseString(tail);
}

// Play errors: the sound's name, the code and its text, in red.
#define LogSoundError(format, name, result) \
  LogSystem::Get().LogColored(Rgba::kRed, format, (name).c_str(), static_cast<int>(result), \
                              GetFmodErrorString(result))

void LogOpenError(const std::string& file, int result) {
  LogSystem::Get().Log("Error %d opening sound file '%s' : %s\n", result, file.c_str(),
                       GetFmodErrorString(result));
}

}  // namespace

PlatformTimeSystem* FindTimeSystem() {
  // Found by name: the time system is made by the platform layer.
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Time System");
  // Null when no subsystem has that name or its implementation is not a PlatformTimeSystem.
  return subsystem ? dynamic_cast<PlatformTimeSystem*>(subsystem->GetImplementation()) : nullptr;
}

void SetSoundClock(std::function<double()> clock) { SoundClock() = std::move(clock); }

// A stored clock wins. Otherwise the master clock's total time is used, and 0.0 when neither
// exists.
double GetSoundClockTime() {
  if (SoundClock()) return SoundClock()();
  PlatformTimeSystem* time = FindTimeSystem();
  return time && time->GetSystemMasterClock() ? time->GetSystemMasterClock()->GetTotalTime() : 0.0;
}

// ---------------------------------------------------------------- reading

Sound2D::Sound2D(ParseBuffer& buffer, bool isMusic) : m_isMusic(isMusic) {
  // fileLine starts at the entry's line, and the file key's callback moves it to that key's line
  // for the missing-file message.
  const int entryLine = buffer.GetLineNumber();
  m_name = buffer.ReadString();
  std::string fileValue;
  int fileLine = entryLine;
  GameDataParser block(buffer);
  block.AddRequiredKey<std::string>("file", fileValue, [&fileLine, &buffer](const std::string&) {
    fileLine = buffer.GetLineNumber();
  });
  // A loop block must say "normal" in any case; any other word throws from ParseLoopMode.
  block.AddBlockHandler("loop", [this](ParseBuffer& b) { ParseLoopMode(b); });
  block.ParseBlock();
  // An empty file value leaves m_file empty and opens nothing.
  if (fileValue.empty()) return;
  m_file = FindSoundFile(fileValue);
  if (m_file.empty()) {
    // A missing file is a missing resource: reported with the place of the
    // entry, and the entry is left out; the catalogue reads on.
    LogSystem::Get().LogColored(
        Rgba::kRed,
        "Validation error occured on line number %d in file '%s' on key 'file': \n"
        "Could not locate file %s (the sound '%s' is left out)\n",
        fileLine, buffer.GetName().c_str(), fileValue.c_str(), m_name.c_str());
    return;
  }
  OpenSoundFile();
}

// Channels are stopped before the sound data they play is released.
Sound2D::~Sound2D() {
  Stop();
  if (m_sound) m_sound->release();
  m_sound = nullptr;
}

void Sound2D::ParseLoopMode(ParseBuffer& buffer) {
  const std::string word = buffer.ReadString();
  if (NoCaseString(word) != NoCaseString("normal")) {
    throw SyntaxErrorException("Invalid loop mode " + word);
  }
  m_loopMode = FMOD_LOOP_NORMAL;
}

// Tries the name as given, then with .ogg, .mp3 and .fsb, and returns the first path that exists.
// For "boom" that may be "sound/boom.ogg". Without a file system or a match it returns an empty
// string.
std::string Sound2D::FindSoundFile(const std::string& value) {
  PlatformFileSystem* files = GetFileSystem();
  if (!files) return "";
  for (const char* extension : {"", ".ogg", ".mp3", ".fsb"}) {
    const std::string candidate = "sound/" + value + extension;
    if (files->DoesFileExist(TeskPath("GameDataPath", StripLeadingSlashes(candidate))))
      return candidate;
  }
  return "";
}

bool Sound2D::IsLoaded() const {
  FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
  // Opening does not block, so a created sound counts as loaded only once its open state is READY.
  return m_sound && m_sound->getOpenState(&state) == FMOD_OK && state == FMOD_OPENSTATE_READY;
}

bool Sound2D::IsLooping() const { return m_loopMode == FMOD_LOOP_NORMAL; }

void Sound2D::OpenSoundFile() {
  FMOD::System* system = GetFmodSystem();
  // With no sound system the game is silent; m_sound stays null, so Play returns false.
  if (!system) return;
  if (EndsWithNoCase(m_file, ".fsb")) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Sound banks (.fsb) cannot be read on this platform: '%s' of the "
                                "sound '%s' is left out.\n",
                                m_file.c_str(), m_name.c_str());
    return;
  }
  PlatformFileSystem* files = GetFileSystem();
  std::string realPath;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // The file may sit inside a pack, so its real path plus the entry's offset and size are handed
  // to FMOD.
  if (!files || !files->GetRealFileLocation(TeskPath("GameDataPath", StripLeadingSlashes(m_file)),
                                            &realPath, &offset, &size)) {
    LogOpenError(m_file, FMOD_ERR_FILE_NOTFOUND);
    return;
  }
  // FMOD takes the offset and length as unsigned int. Values above its maximum (4294967295 where
  // it is 32 bits) are refused rather than truncated.
  constexpr std::uint64_t kLargest = std::numeric_limits<unsigned int>::max();
  if (offset > kLargest || size > kLargest) {
    LogOpenError(m_file, FMOD_ERR_FILE_BAD);
    return;
  }
  FMOD_CREATESOUNDEXINFO info;
  info.length = static_cast<unsigned int>(size);
  info.fileoffset = static_cast<unsigned int>(offset);
  // Music streams from its file, and other sounds stay compressed in memory. Both open without
  // blocking, so IsLoaded can be false for a while.
  const FMOD_MODE mode = m_loopMode | FMOD_LOWMEM | FMOD_UNICODE | FMOD_NONBLOCKING |
                         (m_isMusic ? FMOD_CREATESTREAM : FMOD_CREATECOMPRESSEDSAMPLE);
  // A pack entry of no bytes would read to the end of the pack.
  const FMOD_RESULT result = size == 0 ? FMOD_ERR_FILE_BAD
                                       : system->createSound(realPath.c_str(), mode, &info, &m_sound);
  if (result != FMOD_OK) {
    // A failed create leaves no sound behind, so Play and the destructor see null.
    m_sound = nullptr;
    LogOpenError(m_file, result);
  }
}

// ---------------------------------------------------------------- playing

bool Sound2D::Play(float volume, FMOD::ChannelGroup* group) {
  FMOD::System* system = GetFmodSystem();
  if (!m_sound || !group || !system) return false;
  const double now = GetSoundClockTime();
  // Starts are throttled: with a last start at 10.0 s and a delay of 0.1 s, a call at 10.05 s is
  // refused.
  if (m_lastStartTime + SoundReplayDelaySeconds.value > now) return false;
  // Kept so that a start which only finds the sound still loading can be undone below.
  const double previousStart = m_lastStartTime;
  m_lastStartTime = now;
  // A track is never started twice.
  if (m_isMusic && !m_channels.empty()) return true;

  FMOD::Channel* channel = nullptr;
  // Started paused, so the volume and group are set before the first sample plays.
  FMOD_RESULT result = system->playSound(FMOD_CHANNEL_FREE, m_sound, true, &channel);
  if (result == FMOD_OK && channel) {
    m_channels.push_back(channel);
    return StartChannel(volume, group);
  }
  // A sound made of subsounds is played through its first subsound instead.
  if (result == FMOD_ERR_SUBSOUNDS) {
    FMOD::Sound* subsound = nullptr;
    result = m_sound->getSubSound(0, &subsound);
    if (result != FMOD_OK || !subsound) {
      LogSoundError("Error trying to get subsound 0 from '%s'. (%d) %s\n", m_name, result);
      return false;
    }
    result = system->playSound(FMOD_CHANNEL_FREE, subsound, true, &channel);
    if (result != FMOD_OK) {
      LogSoundError("Error trying to play subsound 0 from '%s'. (%d) %s\n", m_name, result);
      return false;
    }
    m_channels.push_back(channel);
    return StartChannel(volume, group);
  }
  if (result == FMOD_ERR_NOTREADY) {
    // Still loading: not an error, and the next start is not held back.
    m_lastStartTime = previousStart;
    return false;
  }
  LogSoundError("Error trying to play sound '%s'. (%d) %s\n", m_name, result);
  // Only a bad-file result keeps the sound open; every other failure releases it.
  if (result != FMOD_ERR_FILE_BAD) {
    // The sound stays silent for the rest of the run; its data are freed.
    m_sound->release();
    m_sound = nullptr;
  }
  return false;
}

// Sets up the newest channel of the list and lets it play.
bool Sound2D::StartChannel(float volume, FMOD::ChannelGroup* group) {
  if (m_channels.empty()) return false;
  // back() is the channel Play has just pushed.
  FMOD::Channel* channel = m_channels.back();
  if (channel->setVolume(volume) != FMOD_OK)
    LogSystem::Get().LogColored(Rgba::kRed, "Error setting volume on instance of sound '%s'.\n",
                                m_name.c_str());
  channel->setChannelGroup(group);
  channel->setPaused(false);
  return true;
}

void Sound2D::Stop() {
  for (FMOD::Channel* channel : m_channels) {
    // The list is cleared after the loop whether each stop succeeded or not.
    if (channel->stop() != FMOD_OK) {
      // A channel that ended on its own since the last frame is no error.
      bool playing = false;
      if (channel->isPlaying(&playing) == FMOD_OK && playing)
        LogSystem::Get().LogColored(Rgba::kRed, "Error stoping instance of sound '%s'.\n",
                                    m_name.c_str());
    }
  }
  m_channels.clear();
}

void Sound2D::SetVolume(float volume) {
  for (FMOD::Channel* channel : m_channels) {
    bool playing = false;
    if (channel->setVolume(volume) != FMOD_OK && channel->isPlaying(&playing) == FMOD_OK)
      LogSystem::Get().LogColored(Rgba::kRed, "Error setting volume on instance of sound '%s'.\n",
                                  m_name.c_str());
  }
}

// Scales the sound's default frequency: a 44100 Hz sound with scale 0.5 sets its channels to 22050
// Hz. Nothing changes if the sound is not open or its defaults cannot be read.
void Sound2D::SetFrequencyScale(float scale) {
  if (!m_sound) return;
  float frequency = 0.0f;
  if (m_sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != FMOD_OK) return;
  for (FMOD::Channel* channel : m_channels) {
    bool playing = false;
    if (channel->setFrequency(frequency * scale) != FMOD_OK && channel->isPlaying(&playing) == FMOD_OK)
      LogSystem::Get().LogColored(Rgba::kRed, "Error setting frequency on instance of sound '%s'.\n",
                                  m_name.c_str());
  }
}

bool Sound2D::IsPlaying() const {
  for (FMOD::Channel* channel : m_channels) {
    bool playing = false;
    if (channel->isPlaying(&playing) == FMOD_OK && playing) return true;
  }
  return false;
}

// Reports only the first channel's volume, and 0 when there is no channel or the read fails.
float Sound2D::GetVolume() const {
  if (m_channels.empty()) return 0.0f;
  float volume = 0.0f;
  if (m_channels.front()->getVolume(&volume) != FMOD_OK) return 0.0f;
  return volume;
}

// Drops channels that have finished or whose state can no longer be read. Once a music channel is
// dropped, Play can start the track again.
void Sound2D::RemoveStoppedChannels() {
  std::erase_if(m_channels, [](FMOD::Channel* channel) {
    bool playing = false;
    return channel->isPlaying(&playing) != FMOD_OK || !playing;
  });
}

}  // namespace tesk
