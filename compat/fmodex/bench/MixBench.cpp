// Mixing 32 voices for one second of 44.1 kHz stereo (goal: under 20 ms of
// CPU). The voices play one looping decoded sample at different volumes and
// frequencies, so every voice resamples.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "compat/fmodex/FmodEx.h"
#include "compat/fmodex/tests/AudioFixtures.h"
#include "testing/TempFolder.h"

namespace {

void BM_Mix32VoicesOneSecond(benchmark::State& state) {
  tesk::testing::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "loop.ogg";
  fmodtest::WriteBytes(path, fmodtest::EncodeOgg(fmodtest::Sine(22050, 2, 44100, 330.0), 2, 44100));
  FMOD::System* system = nullptr;
  FMOD_System_Create(&system);
  system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  system->init(32, FMOD_INIT_NORMAL, nullptr);
  FMOD::Sound* sound = nullptr;
  system->createSound(path.c_str(), FMOD_CREATECOMPRESSEDSAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound);
  for (int i = 0; i < 32; ++i) {
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    channel->setVolume(0.02f * (i + 1));
    channel->setFrequency(44100.0f * (0.5f + 0.05f * i));
  }
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    // One second, in the device's block size.
    for (int block = 0; block < 44100 / 1024 + 1; ++block) system->mixOutput(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  system->release();
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
