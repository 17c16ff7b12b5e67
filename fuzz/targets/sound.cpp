// Fuzz target: the sound layer and the sound system's readers. The input is
// read three ways, as the game would meet it:
//   - as a sound file: decoded by the decoder its first bytes choose (Ogg
//     Vorbis or MPEG audio), twice, and the two passes must give the same
//     frames; then given to the sound layer's createSound as a sample
//     decoded into memory and as a stream, both from the whole file and
//     from a byte range of a bigger file (as from a data pack), played and
//     mixed for a moment (no device: the mixer renders on demand);
//   - as the catalogue "GameSounds.txt" (then "=== name" sections are files
//     it may include), read by the sound system;
//   - as the sound system's profile chunk "SoundSystem2D": a chunk read is
//     written again and must read back the same volumes.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "compat/fmodex/AudioDecoder.h"
#include "compat/fmodex/FmodEx.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/fx/sound/SoundSystem2DProfileChunk.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

namespace {

// Enough for any sample a 64 KiB input holds at a sane rate; a decoder that
// runs on past this is cut off (the layer itself limits what it keeps).
constexpr long kMaxFramesPerPass = 1 << 22;

void WriteFile(const std::string& path, std::string_view prefix, std::string_view bytes,
               std::string_view suffix) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
}

struct Pass {
  long frames = 0;
  double sum = 0.0;
  bool failed = false;
};

Pass Decode(FMOD::detail::AudioDecoder& decoder) {
  Pass pass;
  const int channels = decoder.Channels();
  std::vector<float> block(static_cast<std::size_t>(256 * channels));
  while (pass.frames < kMaxFramesPerPass) {
    const long n = decoder.Read(block.data(), 256);
    if (n < 0) {
      pass.failed = true;
      break;
    }
    if (n == 0) break;
    if (n > 256) fuzz::Fail("the decoder returned %ld frames for a block of 256", n);
    for (long i = 0; i < n * channels; ++i) {
      const float v = block[static_cast<std::size_t>(i)];
      if (std::isfinite(v)) pass.sum += v;
    }
    pass.frames += n;
  }
  return pass;
}

void DecodeTwice(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  FMOD_RESULT result = FMOD_OK;
  auto decoder = FMOD::detail::OpenAudioDecoder(path, offset, length, &result);
  if (!decoder) {
    if (result == FMOD_OK) fuzz::Fail("a decoder failed to open without a result code");
    return;
  }
  if (decoder->Channels() < 1 || decoder->Channels() > 8 || decoder->Rate() < 1000 ||
      decoder->Rate() > 384000) {
    fuzz::Fail("a decoder opened with %d channels at %d Hz", decoder->Channels(), decoder->Rate());
  }
  const Pass first = Decode(*decoder);
  if (first.frames >= kMaxFramesPerPass || !decoder->Rewind()) return;
  const Pass second = Decode(*decoder);
  if (!first.failed && !second.failed && first.frames != second.frames) {
    fuzz::Fail("two passes over the same data gave %ld and %ld frames", first.frames, second.frames);
  }
}

void PlayThroughLayer(FMOD::System* system, const std::string& path, FMOD_CREATESOUNDEXINFO* range) {
  for (FMOD_MODE mode : {FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM | FMOD_LOOP_NORMAL}) {
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT created = system->createSound(path.c_str(), mode, range, &sound);
    if (created != FMOD_OK) {
      if (sound) fuzz::Fail("createSound failed (%d) but handed out a sound", created);
      continue;
    }
    if (!sound) fuzz::Fail("createSound answered FMOD_OK without a sound");
    unsigned int length = 0;
    sound->getLength(&length);
    float frequency = 0.0f, volume = 0.0f, pan = 0.0f;
    int priority = 0;
    sound->getDefaults(&frequency, &volume, &pan, &priority);
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK && channel) {
      channel->setFrequency(frequency * 1.5f);
      float out[512 * FMOD_OUTPUT_CHANNELS];
      for (int block = 0; block < 8; ++block) system->mixOutput(out, 512);
      for (float v : out) {
        if (std::isnan(v)) fuzz::Fail("the mixer produced a value that is not a number");
      }
      channel->stop();
    }
    sound->release();
  }
}

void ReadAsSoundFile(std::string_view bytes) {
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  const std::string whole = env.ScratchFolder() + "/sound.bin";
  const std::string packed = env.ScratchFolder() + "/pack.bin";
  WriteFile(whole, {}, bytes, {});
  // The same bytes inside a bigger file, framed by bytes that belong to
  // other entries.
  const std::string before(37, '\x55');
  const std::string after = "OggS\0\0ID3\xff\xfb garbage that follows the entry";
  WriteFile(packed, before, bytes, after);

  DecodeTwice(whole, 0, 0);
  DecodeTwice(packed, before.size(), bytes.size());

  static FMOD::System* system = [] {
    FMOD::System* made = nullptr;
    FMOD_System_Create(&made);
    made->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    made->init(32, FMOD_INIT_NORMAL, nullptr);
    return made;
  }();
  PlayThroughLayer(system, whole, nullptr);
  if (!bytes.empty()) {
    FMOD_CREATESOUNDEXINFO range;
    range.fileoffset = static_cast<unsigned int>(before.size());
    range.length = static_cast<unsigned int>(bytes.size());
    PlayThroughLayer(system, packed, &range);
  }
}

void ReadAsCatalogue(std::string_view text) {
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(text, "GameSounds.txt"));
  SoundSystem2D sound;
  sound.SetName("SoundSystem2D");
  sound.SetFrameStepSource([] { return 0.016; });
  sound.Startup();
  fuzz::Absorb([&] { sound.LoadGameSounds(); });
  if (!sound.IsCatalogueLoaded()) fuzz::Fail("the catalogue was not marked as read");
  sound.PlaySound("ButtonClick");
  sound.Update();
  sound.Shutdown();
}

void ReadAsProfileChunk(std::string_view bytes) {
  SoundSystem2D sound;
  sound.SetName("SoundSystem2D");
  SoundSystem2DProfileChunk chunk;
  for (std::string_view stored : {bytes, bytes.substr(0, 8)}) {
    ProfileInput input(stored);
    if (!chunk.Read(&sound, input)) continue;
    const float effects = sound.GetSoundEffectsVolume();
    const float music = sound.GetMusicVolume();
    if (!(effects >= 0.0f && effects <= 1.0f && music >= 0.0f && music <= 1.0f)) {
      fuzz::Fail("volumes read outside 0..1: %g, %g", effects, music);
    }
    ProfileOutput output;
    chunk.Write(&sound, output);
    SoundSystem2D again;
    ProfileInput back(output.Bytes());
    if (!chunk.Read(&again, back) || again.GetSoundEffectsVolume() != effects ||
        again.GetMusicVolume() != music) {
      fuzz::Fail("the chunk written does not read back the same volumes");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  const std::string_view bytes = fuzz::AsText(data, size);
  ReadAsSoundFile(bytes);
  ReadAsCatalogue(bytes);
  ReadAsProfileChunk(bytes);
  return 0;
}
