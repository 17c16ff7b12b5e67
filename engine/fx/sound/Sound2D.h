#pragma once
// Sound2D: one entry of the sound catalogue "GameSounds.txt": its name, its
// file under "sound/", whether it is music (streamed) or an effect (decoded
// into memory), whether it loops, its sound-layer sound and the channels it
// has started. SoundSystem2D owns the entries and calls them on the main
// thread; an entry is read (and its file opened, without waiting for it to
// load) on the loading thread.
//
//   ParseBuffer& buffer = ...;                 // after the keyword "Sound"
//   Sound2D click(buffer, false);              // reads: Click { file ui/click }
//   if (click.HasSound()) click.Play(0.8f, effectsGroup);
//
// The file is looked up as given, then with ".ogg", ".mp3" and ".fsb"
// appended, under "GameDataPath". A file that is not there is reported with
// the catalogue's name and line and leaves the entry without a sound; so
// does a ".fsb" bank (not readable on this platform) and a file the sound
// layer refuses. Other mistakes in the entry (an unknown key, a bad loop
// word) are data errors reported by the data-file parser.

#include <functional>
#include <string>
#include <vector>

namespace FMOD {
class Channel;
class ChannelGroup;
class Sound;
}  // namespace FMOD

namespace tesk {

class ParseBuffer;
class PlatformTimeSystem;

class Sound2D {
 public:
  // Reads the entry's name and block from the buffer and opens the file.
  Sound2D(ParseBuffer& buffer, bool isMusic);
  ~Sound2D();
  Sound2D(const Sound2D&) = delete;
  Sound2D& operator=(const Sound2D&) = delete;

  // Starts the sound on the group at the volume; see the .cpp for the rules.
  bool Play(float volume, FMOD::ChannelGroup* group);
  void Stop();
  void SetVolume(float volume);
  // Every channel plays at the sound's own rate times scale.
  void SetFrequencyScale(float scale);
  bool IsPlaying() const;
  // Volume of the first channel; 0 without channels.
  float GetVolume() const;
  void RemoveStoppedChannels();

  bool HasSound() const { return m_sound != nullptr; }
  // The sound has finished loading and can start.
  bool IsLoaded() const;
  bool IsMusic() const { return m_isMusic; }
  bool IsLooping() const;
  const std::string& GetName() const { return m_name; }
  // The resolved file relative to "GameDataPath" ("sound/click.ogg").
  const std::string& GetFile() const { return m_file; }
  std::size_t GetChannelCount() const { return m_channels.size(); }

  // "sound/" + value + the first extension that exists ("" first), or ""
  // when none does.
  static std::string FindSoundFile(const std::string& value);

 private:
  void ParseLoopMode(ParseBuffer& buffer);
  void OpenSoundFile();
  bool StartChannel(float volume, FMOD::ChannelGroup* group);

  FMOD::Sound* m_sound = nullptr;
  bool m_isMusic = false;
  unsigned int m_loopMode = 1;  // FMOD_LOOP_OFF, or FMOD_LOOP_NORMAL
  std::string m_name;
  std::string m_file;
  // Never started: the first start is never held back by the replay delay.
  double m_lastStartTime = -1.0e300;
  std::vector<FMOD::Channel*> m_channels;
};

// The clock of the replay delay: seconds of the system master clock (0
// without a time system). Tests put their own clock in; empty restores it.
void SetSoundClock(std::function<double()> clock);
double GetSoundClockTime();
// The running time system, or null.
PlatformTimeSystem* FindTimeSystem();

}  // namespace tesk
