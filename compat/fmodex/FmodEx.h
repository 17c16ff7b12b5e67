#pragma once
// The sound library calls the engine's sound code makes, in the shape it
// expects: a System that owns the output and 32 voices, ChannelGroups (a
// master group and named groups below it, each with a volume and a pause
// flag), Sounds (decoded samples for effects, streams for music) and the
// Channels that play them. Output goes to the SDL2 audio device through our
// own mixer (44.1 kHz, stereo, 32-bit float); ".ogg" files are decoded with
// libvorbisfile and ".mp3" files with libmpg123. A sound may be read from a
// byte range of a bigger file (a data pack).
//
//   FMOD::System* system = nullptr;
//   FMOD_System_Create(&system);
//   int drivers = 0;
//   if (system->getNumDrivers(&drivers) != FMOD_OK || drivers == 0) { ...silent... }
//   system->init(32, FMOD_INIT_NORMAL, nullptr);
//   FMOD::Sound* sound = nullptr;
//   system->createSound("/data/click.ogg", FMOD_CREATECOMPRESSEDSAMPLE, nullptr, &sound);
//   FMOD::Channel* channel = nullptr;
//   system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
//   channel->setVolume(0.5f);
//   channel->setPaused(false);
//   ...
//   sound->release();
//   system->release();
//
// A Channel pointer names one start of a sound: once that voice has ended,
// been stopped or been taken for a newer start, every call on the old
// pointer answers FMOD_ERR_INVALID_HANDLE and changes nothing. Every call
// is safe from any thread (one lock guards the mixer); the device's mixing
// thread takes the same lock.
//
// With FMOD_OUTPUTTYPE_NOSOUND (set before init) no device is opened and
// nothing mixes on its own: mixOutput renders the next block on demand,
// which is how the mixer is tested without a device.

#include <cstdint>

enum FMOD_RESULT : int {
  FMOD_OK = 0,
  FMOD_ERR_FILE_BAD = 19,         // the file's data could not be decoded
  FMOD_ERR_FILE_NOTFOUND = 23,    // the file (or its byte range) could not be opened
  FMOD_ERR_FORMAT = 25,           // a kind of file this layer cannot read
  FMOD_ERR_INVALID_HANDLE = 36,   // a channel that has ended or was taken for another start
  FMOD_ERR_INVALID_PARAM = 37,
  FMOD_ERR_MEMORY = 43,           // the decoded sound would be too long
  FMOD_ERR_NOTREADY = 46,         // the sound is still being loaded
  FMOD_ERR_OUTPUT_CREATEBUFFER = 56,
  FMOD_ERR_OUTPUT_INIT = 59,      // the audio device could not be opened
  FMOD_ERR_SUBSOUNDS = 73,
  FMOD_ERR_UNINITIALIZED = 81,    // init has not run (or failed)
};

// The text for a result code ("Unknown error." for codes this layer does not
// produce).
const char* FMOD_ErrorString(FMOD_RESULT result);

// The version this layer reports and the engine requires.
constexpr unsigned int FMOD_VERSION = 0x00041608;

using FMOD_MODE = unsigned int;
constexpr FMOD_MODE FMOD_DEFAULT = 0x00000000;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x00000001;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x00000002;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x00000080;           // decoded while it plays
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x00000200; // decoded once, kept in memory
constexpr FMOD_MODE FMOD_NONBLOCKING = 0x00010000;            // createSound returns at once
constexpr FMOD_MODE FMOD_UNICODE = 0x01000000;   // accepted; names are UTF-8 here
constexpr FMOD_MODE FMOD_LOWMEM = 0x08000000;    // accepted; no effect here

using FMOD_INITFLAGS = unsigned int;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;

enum FMOD_OUTPUTTYPE : int {
  FMOD_OUTPUTTYPE_AUTODETECT = 0,  // the SDL2 audio device
  FMOD_OUTPUTTYPE_NOSOUND = 1,     // no device; mixOutput renders on demand
};

enum FMOD_OPENSTATE : int {
  FMOD_OPENSTATE_READY = 0,
  FMOD_OPENSTATE_LOADING = 1,
  FMOD_OPENSTATE_ERROR = 2,
};

enum FMOD_CHANNELINDEX : int {
  FMOD_CHANNEL_FREE = -1,  // any voice: a free one, else the oldest is taken
};

// Where a sound's data lies inside the named file. Zero length: to the end
// of the file.
struct FMOD_CREATESOUNDEXINFO {
  int cbsize = sizeof(FMOD_CREATESOUNDEXINFO);
  unsigned int length = 0;
  unsigned int fileoffset = 0;
};

// The mixer's output format.
constexpr int FMOD_OUTPUT_RATE = 44100;
constexpr int FMOD_OUTPUT_CHANNELS = 2;

namespace FMOD {
class System;
}  // namespace FMOD

FMOD_RESULT FMOD_System_Create(FMOD::System** system);

namespace FMOD {

class ChannelGroup;
class Channel;
class Sound;

namespace detail {
struct Mixer;
struct SoundData;
}  // namespace detail

class System {
 public:
  FMOD_RESULT getVersion(unsigned int* version);
  // 0 when SDL has no audio (or only its silent "dummy" driver).
  FMOD_RESULT getNumDrivers(int* count);
  FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
  // Opens the output (unless FMOD_OUTPUTTYPE_NOSOUND) with up to 32 voices.
  FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
  FMOD_RESULT update();
  // Closes the output, stops every voice, frees the groups and any sound not
  // yet released, and the system itself.
  FMOD_RESULT release();

  FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
  FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);

  // name: the file's path (UTF-8). exinfo (optional): the byte range.
  FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                          Sound** sound);
  FMOD_RESULT playSound(FMOD_CHANNELINDEX channelId, Sound* sound, bool paused,
                        Channel** channel);

  // Voices that are playing (paused ones included).
  FMOD_RESULT getChannelsPlaying(int* count);

  // FMOD_OUTPUTTYPE_NOSOUND only: mixes the next `frames` frames into `out`
  // (interleaved stereo floats).
  FMOD_RESULT mixOutput(float* out, unsigned int frames);

  detail::Mixer* mixer() const { return m_mixer; }

 private:
  friend FMOD_RESULT(::FMOD_System_Create)(FMOD::System** system);
  System();
  ~System();
  detail::Mixer* m_mixer;
};

class ChannelGroup {
 public:
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused);
  // Stops every channel in this group and the groups below it.
  FMOD_RESULT stop();
  // Moves `group` below this one.
  FMOD_RESULT addGroup(ChannelGroup* group);
  FMOD_RESULT getName(char* name, int length);
  FMOD_RESULT release();
};

class Channel {
 public:
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  FMOD_RESULT setChannelGroup(ChannelGroup* group);
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused);
  // Playback rate in Hz (the sound's own rate plays it at its pitch).
  FMOD_RESULT setFrequency(float frequency);
  FMOD_RESULT getFrequency(float* frequency);
  FMOD_RESULT isPlaying(bool* playing);
  FMOD_RESULT stop();
};

class Sound {
 public:
  FMOD_RESULT getSubSound(int index, Sound** subsound);
  FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
  FMOD_RESULT getOpenState(FMOD_OPENSTATE* state);
  // Length in frames at the sound's own rate (0 for a stream of unknown length).
  FMOD_RESULT getLength(unsigned int* frames);
  // Stops the sound's channels and frees it.
  FMOD_RESULT release();
};

}  // namespace FMOD
