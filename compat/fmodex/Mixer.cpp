/*
 * Runs the software mix: each active voice plays one start of a sound, reading stereo blocks
 * filled from decoded samples or a live decoder. It resamples them to the output rate by linear
 * interpolation, scales them by the voice's volume times its groups' volumes and adds them into
 * the output, which then goes through the master limiter. Channel pointers are preallocated
 * handles checked against a per-voice generation count that StopVoice advances. LoadSoundData
 * prepares a sound's data and shares decoded samples through a cache.
 */
#include "compat/fmodex/Mixer.h"

#include <algorithm>
#include <cmath>

namespace FMOD::detail {

// Returns the voice to idle; generation is left alone so StopVoice can advance it across starts.
void Voice::Reset() {
  active = false;
  sound = nullptr;
  group = nullptr;
  volume = 1.0f;
  paused = false;
  frequency = 0.0;
  decoder.reset();
  samplePosition = 0;
  blockFrames = 0;
  blockPosition = 0;
  sourceEnded = false;
  previous[0] = previous[1] = next[0] = next[1] = 0.0f;
  fraction = 0.0;
}

Mixer::Mixer() {
  // One handle per voice and generation slot, built once and owned here, so a Channel pointer
  // outlives its voice's start.
  handles.reserve(kMaxVoices * kHandleGenerations);
  for (int v = 0; v < kMaxVoices; ++v) {
    for (unsigned g = 0; g < kHandleGenerations; ++g) {
      auto handle = std::make_unique<ChannelHandle>();
      handle->mixer = this;
      handle->voice = v;
      handle->generation = g;
      handles.push_back(std::move(handle));
    }
  }
  master = std::make_unique<GroupData>();
  master->mixer = this;
  master->name = "FMOD master group";
}

// A handle resolves only while its voice is active and the voice's generation slot still equals
// the handle's; once StopVoice advances the generation, the old pointer yields null.
Voice* Mixer::Resolve(Channel* channel) {
  if (!channel) return nullptr;
  auto* handle = static_cast<ChannelHandle*>(channel);
  if (handle->voice < 0 || handle->voice >= kMaxVoices) return nullptr;
  Voice& voice = voices[handle->voice];
  if (!voice.active || voice.generation % kHandleGenerations != handle->generation) return nullptr;
  return &voice;
}

ChannelHandle* Mixer::HandleFor(int voice) {
  return handles[static_cast<std::size_t>(voice) * kHandleGenerations +
                 voices[voice].generation % kHandleGenerations]
      .get();
}

// Returns the first idle voice below maxVoices; when all are active, the one with the lowest
// serial is stopped and reused.
int Mixer::TakeVoice() {
  int oldest = 0;
  for (int v = 0; v < maxVoices; ++v) {
    if (!voices[v].active) return v;
    if (voices[v].serial < voices[oldest].serial) oldest = v;
  }
  StopVoice(voices[oldest]);
  return oldest;
}

void Mixer::StopVoice(Voice& voice) {
  voice.Reset();
  // Every handle of the old start is now stale.
  ++voice.generation;
}

float Mixer::GroupGain(const GroupData* group, bool* paused) const {
  float gain = 1.0f;
  bool anyPaused = false;
  // Groups form a tree below the master (addGroup refuses cycles); the depth
  // bound only guards against a damaged tree.
  for (int depth = 0; group && depth < 64; ++depth, group = group->parent) {
    gain *= group->volume;
    anyPaused = anyPaused || group->paused;
  }
  *paused = anyPaused;
  return gain;
}

bool Mixer::IsBelow(const GroupData* group, const GroupData* ancestor) const {
  for (int depth = 0; group && depth < 64; ++depth, group = group->parent)
    if (group == ancestor) return true;
  return false;
}

namespace {

// Refills the voice's block from its source; false when nothing is left.
bool RefillBlock(Voice& voice) {
  // The block always holds interleaved stereo; a mono source is written to both sides.
  SoundData& sound = *voice.sound;
  voice.blockPosition = 0;
  voice.blockFrames = 0;
  // Once the source has ended it is never read again.
  if (voice.sourceEnded) return false;
  const int channels = sound.channels;
  if (!voice.decoder) {
    // Decoded samples: copy, wrapping when the sound loops.
    int filled = 0;
    while (filled < kBlockFrames) {
      if (voice.samplePosition >= sound.frames) {
        // A zero-length looping sound stops here instead of wrapping forever.
        if (!sound.loop || sound.frames == 0) break;
        voice.samplePosition = 0;
      }
      const std::uint64_t left = sound.frames - voice.samplePosition;
      const int take = static_cast<int>(std::min<std::uint64_t>(left, kBlockFrames - filled));
      const float* from = sound.samples.data() + voice.samplePosition * channels;
      for (int i = 0; i < take; ++i) {
        const float left0 = from[i * channels];
        const float right0 = channels > 1 ? from[i * channels + 1] : left0;
        voice.block[(filled + i) * 2] = left0;
        voice.block[(filled + i) * 2 + 1] = right0;
      }
      filled += take;
      voice.samplePosition += static_cast<std::uint64_t>(take);
    }
    voice.blockFrames = filled;
  } else {
    float decoded[kBlockFrames * 8];
    long got = voice.decoder->Read(decoded, kBlockFrames);
    // A looping stream that reads nothing is rewound once and read again.
    if (got == 0 && sound.loop && voice.decoder->Rewind()) got = voice.decoder->Read(decoded, kBlockFrames);
    // A decode error counts as the end of the source.
    if (got < 0) got = 0;
    const int decodedChannels = voice.decoder->Channels();
    for (long i = 0; i < got; ++i) {
      const float left0 = decoded[i * decodedChannels];
      const float right0 = decodedChannels > 1 ? decoded[i * decodedChannels + 1] : left0;
      voice.block[i * 2] = left0;
      voice.block[i * 2 + 1] = right0;
    }
    voice.blockFrames = static_cast<int>(got);
  }
  if (voice.blockFrames == 0) voice.sourceEnded = true;
  return voice.blockFrames > 0;
}

}  // namespace

// Returning false means the source is exhausted and the voice ends.
bool FetchFrame(Voice& voice, float* frame) {
  if (voice.blockPosition >= voice.blockFrames && !RefillBlock(voice)) return false;
  frame[0] = voice.block[voice.blockPosition * 2];
  frame[1] = voice.block[voice.blockPosition * 2 + 1];
  ++voice.blockPosition;
  return true;
}

// Adds into out, so out must already hold silence or other sound; paused voices keep their
// position.
void Mixer::Mix(float* out, unsigned frames) {
  for (int v = 0; v < maxVoices; ++v) {
    Voice& voice = voices[v];
    if (!voice.active) continue;
    bool groupPaused = false;
    const float gain = voice.volume * GroupGain(voice.group, &groupPaused);
    if (voice.paused || groupPaused) continue;
    // Frequency as a step through the source; at most 64 source frames per
    // output frame.
    const double step = std::clamp(voice.frequency / FMOD_OUTPUT_RATE, 0.0, 64.0);
    bool ended = false;
    for (unsigned i = 0; i < frames; ++i) {
      // Output is previous + (next - previous) * fraction; at 22050 Hz the step is 0.5, so each
      // source frame spans two output frames.
      const float t = static_cast<float>(voice.fraction);
      out[i * 2] += (voice.previous[0] + (voice.next[0] - voice.previous[0]) * t) * gain;
      out[i * 2 + 1] += (voice.previous[1] + (voice.next[1] - voice.previous[1]) * t) * gain;
      voice.fraction += step;
      // At 88200 Hz the step is 2, the fraction stays 0, and every other source frame gets no
      // weight.
      while (voice.fraction >= 1.0) {
        voice.fraction -= 1.0;
        voice.previous[0] = voice.next[0];
        voice.previous[1] = voice.next[1];
        if (!FetchFrame(voice, voice.next)) {
          ended = true;
          break;
        }
      }
      if (ended) break;
    }
    // Stopping makes the voice's handles stale; the rest of this block gets nothing from it.
    if (ended) StopVoice(voice);
  }
  limiter.Process(out, frames);
}

FMOD_RESULT LoadSoundData(const std::string& path, std::uint64_t offset, std::uint64_t length,
                          bool stream, SampleCache& cache, int* channels, int* rate, std::uint64_t* frames,
                          SharedSamples* samples) {
  // Only decoded samples are shared: a cache hit by path, offset and length skips decoding.
  if (!stream) {
    if (SharedSamples shared = cache.Find(path, offset, length)) {
      *channels = shared->channels;
      *rate = shared->rate;
      *frames = shared->frames;
      *samples = std::move(shared);
      return FMOD_OK;
    }
  }
  FMOD_RESULT result = FMOD_OK;
  std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(path, offset, length, &result);
  if (!decoder) return result;
  *channels = decoder->Channels();
  *rate = decoder->Rate();
  if (stream) {
    // A stream is decoded while it plays; here only its first block is
    // checked, so that a file that cannot be decoded at all is refused now.
    std::vector<float> first(static_cast<std::size_t>(kBlockFrames) * *channels);
    // The decoder used for this check is dropped on return.
    if (decoder->Read(first.data(), kBlockFrames) <= 0) return FMOD_ERR_FILE_BAD;
    *frames = decoder->LengthFrames();
    return FMOD_OK;
  }
  // Decoding stops as soon as the sound outgrows the longest one allowed or
  // the room left under the total.
  const std::uint64_t limit = std::min(kMaxDecodedFloats, cache.Room());
  DecodedSamples decoded;
  decoded.channels = *channels;
  decoded.rate = *rate;
  std::vector<float> block(static_cast<std::size_t>(4096) * *channels);
  for (;;) {
    const long got = decoder->Read(block.data(), 4096);
    if (got < 0) break;  // keep what decoded before the damage
    if (got == 0) break;
    const std::size_t values = static_cast<std::size_t>(got) * *channels;
    // The limit counts floats, not frames, so a stereo sound gets half as many frames as a mono
    // one.
    if (decoded.samples.size() + values > limit) return FMOD_ERR_MEMORY;
    decoded.samples.insert(decoded.samples.end(), block.begin(), block.begin() + static_cast<long>(values));
  }
  if (decoded.samples.empty()) return FMOD_ERR_FILE_BAD;
  decoded.samples.shrink_to_fit();
  decoded.frames = decoded.samples.size() / static_cast<std::size_t>(*channels);
  SharedSamples kept = cache.Keep(path, offset, length, std::move(decoded));
  // The cache may refuse the data; on success the cached entry's fields are reported.
  if (!kept) return FMOD_ERR_MEMORY;
  *channels = kept->channels;
  *rate = kept->rate;
  *frames = kept->frames;
  *samples = std::move(kept);
  return FMOD_OK;
}

}  // namespace FMOD::detail
