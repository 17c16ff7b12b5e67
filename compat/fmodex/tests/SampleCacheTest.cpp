// Decoded samples shared between the sounds of one file range, and the cap
// on their total: a catalogue that names one file a thousand times decodes
// it once, and files that together pass the cap are refused, not kept.

#include <gtest/gtest.h>

#include <vector>

#include "compat/fmodex/FmodEx.h"
#include "compat/fmodex/Mixer.h"
#include "compat/fmodex/SampleCache.h"
#include "compat/fmodex/tests/AudioFixtures.h"
#include "testing/TempFolder.h"

namespace {

using FMOD::detail::LoadSoundData;
using FMOD::detail::SampleCache;
using FMOD::detail::SharedSamples;

constexpr int kRate = FMOD_OUTPUT_RATE;

class SampleSharing : public ::testing::Test {
 protected:
  SampleSharing() {
    // 0.25 s of a mono sine, and the same sound stored twice in one file.
    m_bytes = fmodtest::EncodeOgg(fmodtest::Sine(kRate / 4, 1, kRate, 441.0), 1, kRate);
    m_tone = Write("tone.ogg", m_bytes);
    m_pair = Write("pair.bin", m_bytes + m_bytes);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = m_folder.Path() / name;
    fmodtest::WriteBytes(path, bytes);
    return path.string();
  }
  FMOD_RESULT Load(SampleCache& cache, const std::string& path, SharedSamples* samples, std::uint64_t offset = 0,
                   std::uint64_t length = 0) {
    int channels = 0;
    int rate = 0;
    std::uint64_t frames = 0;
    const FMOD_RESULT result = LoadSoundData(path, offset, length, false, cache, &channels, &rate, &frames, samples);
    if (result == FMOD_OK) {
      EXPECT_EQ(channels, 1);
      EXPECT_EQ(rate, kRate);
      EXPECT_EQ(frames, (*samples)->frames);
    }
    return result;
  }

  tesk::testing::TempFolder m_folder;
  std::string m_bytes;
  std::string m_tone;
  std::string m_pair;
};

TEST_F(SampleSharing, EntriesNamingOneFileDecodeItOnce) {
  SampleCache cache;
  std::vector<SharedSamples> sounds(1000);
  for (SharedSamples& sound : sounds) ASSERT_EQ(Load(cache, m_tone, &sound), FMOD_OK);
  const std::uint64_t one = sounds[0].size();
  EXPECT_GT(one, 0u);
  EXPECT_EQ(cache.GetTotalFloats(), one);
  for (const SharedSamples& sound : sounds) EXPECT_EQ(sound.data(), sounds[0].data());
  // Another byte range of another file is another sound, even with the
  // same bytes; the same range again is shared.
  SharedSamples first, second, again;
  ASSERT_EQ(Load(cache, m_pair, &first, 0, m_bytes.size()), FMOD_OK);
  ASSERT_EQ(Load(cache, m_pair, &second, m_bytes.size(), m_bytes.size()), FMOD_OK);
  ASSERT_EQ(Load(cache, m_pair, &again, m_bytes.size(), m_bytes.size()), FMOD_OK);
  EXPECT_NE(first.data(), second.data());
  EXPECT_EQ(second.data(), again.data());
  EXPECT_EQ(cache.GetTotalFloats(), 3 * one);
  // The samples leave the total with the last sound that holds them.
  sounds.resize(1);
  EXPECT_EQ(cache.GetTotalFloats(), 3 * one);
  sounds.clear();
  first = SharedSamples();
  second = SharedSamples();
  again = SharedSamples();
  EXPECT_EQ(cache.GetTotalFloats(), 0u);
  // Decoded afresh once nothing held it.
  SharedSamples later;
  ASSERT_EQ(Load(cache, m_tone, &later), FMOD_OK);
  EXPECT_EQ(cache.GetTotalFloats(), one);
}

TEST_F(SampleSharing, FilesPastTheTotalAreRefusedAndRoomComesBack) {
  SampleCache probe;
  SharedSamples sizing;
  ASSERT_EQ(Load(probe, m_tone, &sizing), FMOD_OK);
  const std::uint64_t one = sizing.size();
  // Room for two sounds and a half.
  SampleCache cache(2 * one + one / 2);
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) files.push_back(Write("t" + std::to_string(i) + ".ogg", m_bytes));
  SharedSamples a, b, c;
  ASSERT_EQ(Load(cache, files[0], &a), FMOD_OK);
  ASSERT_EQ(Load(cache, files[1], &b), FMOD_OK);
  EXPECT_EQ(Load(cache, files[2], &c), FMOD_ERR_MEMORY);
  EXPECT_FALSE(c);
  EXPECT_EQ(cache.GetTotalFloats(), 2 * one);
  // Sharing needs no room.
  SharedSamples shared;
  EXPECT_EQ(Load(cache, files[1], &shared), FMOD_OK);
  a = SharedSamples();
  EXPECT_EQ(Load(cache, files[2], &c), FMOD_OK);
  EXPECT_EQ(cache.GetTotalFloats(), 2 * one);
}

// Through the sound layer: a thousand sounds of one file, one released
// while another of the same samples plays on.
TEST_F(SampleSharing, SoundsOfOneFileReleasedInAnyOrderLeaveTheOthersPlaying) {
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
  ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  std::vector<FMOD::Sound*> sounds(1000, nullptr);
  for (FMOD::Sound*& sound : sounds) {
    ASSERT_EQ(system->createSound(m_tone.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, nullptr, &sound), FMOD_OK);
  }
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sounds[999], false, &channel), FMOD_OK);
  for (int i = 0; i < 999; ++i) sounds[i]->release();
  std::vector<float> out(2048 * 2);
  ASSERT_EQ(system->mixOutput(out.data(), 2048), FMOD_OK);
  double energy = 0;
  for (float v : out) energy += static_cast<double>(v) * v;
  EXPECT_GT(energy, 1.0);
  sounds[999]->release();
  system->release();
}

}  // namespace
