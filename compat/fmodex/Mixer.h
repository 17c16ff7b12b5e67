#pragma once
// The inside of the sound layer: the mixer's voices, groups, sounds and
// channel handles, and the loader thread of non-blocking sounds. Every
// field below the lock is read and written with Mixer::lock held; the
// loader decodes without it and publishes the result under it.
//
// A voice plays one start of a sound: it pulls frames from the sound's
// decoded samples (or from its own decoder, for a stream) in blocks, turns
// them into stereo, resamples them linearly to the output rate by its
// frequency, and adds them to the output times its volume and the volumes of
// its group and every group above it. A paused voice, or one below a paused
// group, holds its place.
//
// Internal to the sound layer.

#include <SDL_audio.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compat/fmodex/AudioDecoder.h"
#include "compat/fmodex/FmodEx.h"
#include "compat/fmodex/MasterLimiter.h"
#include "compat/fmodex/SampleCache.h"

namespace FMOD::detail {

constexpr int kMaxVoices = 32;
// Handles per voice: a stale channel pointer only names a voice again after
// that many newer starts on the same voice.
constexpr unsigned kHandleGenerations = 64;
constexpr int kBlockFrames = 256;
// The longest sound decoded into memory: 64 MB of floats.
constexpr std::uint64_t kMaxDecodedFloats = 16u * 1024u * 1024u;

struct Mixer;

struct SoundData : public Sound {
  Mixer* mixer = nullptr;
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool stream = false;
  bool loop = false;
  // Guarded by the mixer's lock.
  FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
  FMOD_RESULT error = FMOD_OK;
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;
  SharedSamples samples;  // decoded sounds: frames x channels, shared
};

struct GroupData : public ChannelGroup {
  Mixer* mixer = nullptr;
  std::string name;
  float volume = 1.0f;
  bool paused = false;
  GroupData* parent = nullptr;
};

struct ChannelHandle : public Channel {
  Mixer* mixer = nullptr;
  int voice = 0;
  unsigned generation = 0;
};

struct Voice {
  bool active = false;
  unsigned generation = 0;
  std::uint64_t serial = 0;  // start order, for taking the oldest voice
  SoundData* sound = nullptr;
  GroupData* group = nullptr;
  float volume = 1.0f;
  bool paused = false;
  double frequency = 0.0;
  // Source position.
  std::unique_ptr<AudioDecoder> decoder;  // streams only
  std::uint64_t samplePosition = 0;       // decoded sounds only
  float block[kBlockFrames * 2] = {};
  int blockFrames = 0;
  int blockPosition = 0;
  bool sourceEnded = false;
  // Resampling: the frames either side of the read position.
  float previous[2] = {};
  float next[2] = {};
  double fraction = 0.0;

  void Reset();
};

struct Mixer {
  std::mutex lock;
  Voice voices[kMaxVoices];
  int maxVoices = kMaxVoices;
  std::vector<std::unique_ptr<ChannelHandle>> handles;
  std::unique_ptr<GroupData> master;
  std::vector<std::unique_ptr<GroupData>> groups;
  std::vector<SoundData*> sounds;  // owned until released
  // Decoded samples shared between sounds of one file, under a total cap
  // (guarded by its own lock, not the mixer's).
  SampleCache sampleCache;
  std::uint64_t serial = 0;
  bool initialised = false;
  FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
  SDL_AudioDeviceID device = 0;
  bool sdlAudioStarted = false;

  // Loader of non-blocking sounds.
  std::thread loader;
  std::deque<SoundData*> loadQueue;
  std::condition_variable loaded;  // signalled whenever a sound's state changes
  std::condition_variable work;
  bool stopLoader = false;

  Mixer();

  // The voice a handle names, or null when it has ended or been reused.
  Voice* Resolve(Channel* channel);
  ChannelHandle* HandleFor(int voice);
  // A free voice, else the oldest one (stopped first).
  int TakeVoice();
  void StopVoice(Voice& voice);
  // Group volume product up to the master, and whether any is paused.
  float GroupGain(const GroupData* group, bool* paused) const;
  bool IsBelow(const GroupData* group, const GroupData* ancestor) const;

  // Adds `frames` stereo frames into out (which the caller cleared), then
  // passes the sum through the master limiter.
  void Mix(float* out, unsigned frames);
  // The master stage: keeps the sum of the voices from clipping.
  MasterLimiter limiter{FMOD_OUTPUT_RATE};
};

// Reads the next frame of the voice's source into frame[0..1]; false at the
// end of the source.
bool FetchFrame(Voice& voice, float* frame);

// Decodes (or, for a stream, checks) the sound's file; fills channels, rate,
// frames, samples. Samples some other sound of the same file range holds
// are shared, not decoded again; samples that would take the cache's total
// past its cap are refused (FMOD_ERR_MEMORY). Runs without the mixer's lock.
FMOD_RESULT LoadSoundData(const std::string& path, std::uint64_t offset, std::uint64_t length,
                          bool stream, SampleCache& cache, int* channels, int* rate, std::uint64_t* frames,
                          SharedSamples* samples);

}  // namespace FMOD::detail
