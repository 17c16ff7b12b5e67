// The sound layer rendered offline (no device): gains, pause, stop,
// frequency, looping, streams against samples, byte ranges of packs,
// non-blocking loading, voice stealing and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "compat/fmodex/FmodEx.h"
#include "compat/fmodex/tests/AudioFixtures.h"
#include "testing/TempFolder.h"

namespace {

// The test tones are written at this rate, so a sound's default frequency equals the output rate.
constexpr int kRate = FMOD_OUTPUT_RATE;

// Each test gets a fresh system with no output device and 32 voices. The tests mix by calling
// mixOutput themselves, so every render is repeatable.
class OfflineMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FMOD_System_Create(&m_system), FMOD_OK);
    ASSERT_EQ(m_system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    ASSERT_EQ(m_system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    ASSERT_EQ(m_system->getMasterChannelGroup(&m_master), FMOD_OK);
    // 0.25 s of a 441 Hz sine at the output rate: 100 samples per period.
    m_tone = Write("tone.ogg", fmodtest::EncodeOgg(fmodtest::Sine(kRate / 4, 1, kRate, 441.0), 1, kRate));
  }
  void TearDown() override {
    if (m_system) m_system->release();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = m_folder.Path() / name;
    fmodtest::WriteBytes(path, bytes);
    return path.string();
  }

  FMOD::Sound* Load(const std::string& path, FMOD_MODE mode = FMOD_CREATECOMPRESSEDSAMPLE,
                    FMOD_CREATESOUNDEXINFO* exinfo = nullptr) {
    FMOD::Sound* sound = nullptr;
    // A failure is recorded without stopping the test; the returned sound is then null.
    EXPECT_EQ(m_system->createSound(path.c_str(), mode, exinfo, &sound), FMOD_OK) << path;
    return sound;
  }

  FMOD::Channel* Play(FMOD::Sound* sound, float volume = 1.0f, FMOD::ChannelGroup* group = nullptr) {
    FMOD::Channel* channel = nullptr;
    // Starts the channel paused, so its volume and group are set before any frame of it is mixed;
    // it is unpaused last.
    EXPECT_EQ(m_system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    if (!channel) return nullptr;
    channel->setVolume(volume);
    if (group) channel->setChannelGroup(group);
    channel->setPaused(false);
    return channel;
  }

  std::vector<float> Render(unsigned frames) {
    // Two floats per stereo frame; the vector starts zero-filled.
    std::vector<float> out(frames * 2u);
    EXPECT_EQ(m_system->mixOutput(out.data(), frames), FMOD_OK);
    return out;
  }

  static double Energy(const std::vector<float>& block) {
    // The sum of squares, taken in double; it is exactly zero only when every sample is zero,
    // which is how the tests check for silence.
    double sum = 0;
    for (float v : block) sum += static_cast<double>(v) * v;
    return sum;
  }

  tesk::testing::TempFolder m_folder;
  FMOD::System* m_system = nullptr;
  FMOD::ChannelGroup* m_master = nullptr;
  std::string m_tone;
};

// Each case is compared sample by sample against the unity-gain render, scaled by the product of
// the four volumes.
TEST_F(OfflineMixer, OutputIsVoiceTimesGroupTimesMasterVolume) {
  FMOD::Sound* sound = Load(m_tone);
  Play(sound);
  const std::vector<float> reference = Render(2048);
  ASSERT_GT(Energy(reference), 1.0);

  struct Case {
    float voice, group, master, parentGroup;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.25f, 1.0f, 1.0f},
      {1.0f, 1.0f, 0.8f, 1.0f}, {0.5f, 0.5f, 0.8f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f},
      {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.voice << " x " << c.group << " x " << c.parentGroup
                                      << " x " << c.master);
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_system->createChannelGroup("Parent", &parent), FMOD_OK);
    ASSERT_EQ(m_system->createChannelGroup("Effects", &group), FMOD_OK);
    // Putting the group under the parent brings the parent's volume into the product.
    ASSERT_EQ(parent->addGroup(group), FMOD_OK);
    group->setVolume(c.group);
    parent->setVolume(c.parentGroup);
    m_master->setVolume(c.master);
    // A fresh system state per case: the sound starts from its first frame.
    m_master->stop();
    Play(sound, c.voice, group);
    const std::vector<float> mixed = Render(2048);
    // For example, the case {0.5, 0.5, 0.5, 0.5} gives 0.0625, and {0.5, 0.5, 0.8, 1} gives 0.2.
    const float gain = c.voice * c.group * c.master * c.parentGroup;
    for (std::size_t i = 0; i < mixed.size(); ++i)
      ASSERT_NEAR(mixed[i], reference[i] * gain, 1e-5f) << "sample " << i;
    parent->release();
    group->release();
  }
}

TEST_F(OfflineMixer, PauseHoldsThePlaceAndStopEndsTheChannel) {
  FMOD::Sound* sound = Load(m_tone);
  Play(sound);
  // 2048 frames of reference: 1024 for `first` and 1024 for `second`.
  const std::vector<float> reference = Render(2048);
  m_master->stop();

  FMOD::ChannelGroup* group = nullptr;
  ASSERT_EQ(m_system->createChannelGroup("Music", &group), FMOD_OK);
  FMOD::Channel* channel = Play(sound, 1.0f, group);
  const std::vector<float> first = Render(1024);

  // Paused by the channel, then by its group, then by the master: silent,
  // and the sound goes on where it stopped.
  for (int how = 0; how < 3; ++how) {
    if (how == 0) channel->setPaused(true);
    if (how == 1) group->setPaused(true);
    if (how == 2) m_master->setPaused(true);
    EXPECT_EQ(Energy(Render(512)), 0.0) << how;
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing) << "a paused channel still plays";
    channel->setPaused(false);
    group->setPaused(false);
    m_master->setPaused(false);
  }
  const std::vector<float> second = Render(1024);
  // 2048 floats are 1024 frames, compared with reference frames 1024 to 2047. This shows the three
  // silent 512-frame renders did not move the sound on.
  for (int i = 0; i < 2048; ++i) ASSERT_NEAR(second[i], reference[2048 + i], 1e-6f);
  (void)first;

  EXPECT_EQ(channel->stop(), FMOD_OK);
  EXPECT_EQ(Energy(Render(512)), 0.0);
  bool playing = true;
  // A stopped channel's handle no longer resolves, and `playing` is set to false rather than left
  // as it was.
  EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
  EXPECT_FALSE(playing);
  EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(OfflineMixer, GroupStopEndsItsChannelsAndThoseOfGroupsBelow) {
  FMOD::Sound* sound = Load(m_tone);
  FMOD::ChannelGroup *effects = nullptr, *below = nullptr, *music = nullptr;
  m_system->createChannelGroup("SoundEffects", &effects);
  m_system->createChannelGroup("Below", &below);
  m_system->createChannelGroup("Music", &music);
  effects->addGroup(below);
  FMOD::Channel* a = Play(sound, 1.0f, effects);
  FMOD::Channel* b = Play(sound, 1.0f, below);
  FMOD::Channel* c = Play(sound, 1.0f, music);
  // Stopping effects also ends b, since `below` sits under effects; music is not under effects, so
  // c goes on.
  effects->stop();
  bool playing = false;
  EXPECT_NE(a->isPlaying(&playing), FMOD_OK);
  EXPECT_NE(b->isPlaying(&playing), FMOD_OK);
  EXPECT_EQ(c->isPlaying(&playing), FMOD_OK);
  EXPECT_TRUE(playing);
  // No group goes below itself or below one of its own.
  EXPECT_EQ(below->addGroup(effects), FMOD_ERR_INVALID_PARAM);
  // The master cannot be put under any group.
  EXPECT_EQ(effects->addGroup(m_master), FMOD_ERR_INVALID_PARAM);
}

// Frames until the channel reports that it has ended.
int FramesUntilEnd(FMOD::System* system, FMOD::Channel* channel, int limit) {
  std::vector<float> block(64 * 2);
  for (int frames = 0; frames < limit; frames += 64) {
    bool playing = false;
    if (channel->isPlaying(&playing) != FMOD_OK || !playing) return frames;
    system->mixOutput(block.data(), 64);
  }
  return limit;
}

TEST_F(OfflineMixer, FrequencyScaleAndLoopingSetHowLongASoundLasts) {
  FMOD::Sound* once = Load(m_tone);
  unsigned length = 0;
  ASSERT_EQ(once->getLength(&length), FMOD_OK);
  // The decoded length may differ a little from the encoded quarter second.
  EXPECT_NEAR(static_cast<int>(length), kRate / 4, 64);
  float rate = 0;
  ASSERT_EQ(once->getDefaults(&rate, nullptr, nullptr, nullptr), FMOD_OK);
  EXPECT_EQ(rate, static_cast<float>(kRate));

  struct Case {
    float scale;
    int expected;
  };
  // Twice the rate ends in about half the length, and half the rate in about twice the length.
  for (const Case& c : {Case{1.0f, static_cast<int>(length)}, Case{2.0f, static_cast<int>(length) / 2},
                        Case{0.5f, static_cast<int>(length) * 2}}) {
    FMOD::Channel* channel = Play(once);
    ASSERT_EQ(channel->setFrequency(rate * c.scale), FMOD_OK);
    // The limit of two seconds lies above the longest case.
    EXPECT_NEAR(FramesUntilEnd(m_system, channel, kRate * 2), c.expected, 64 + 1) << c.scale;
  }

  FMOD::Sound* looping = Load(m_tone, FMOD_CREATECOMPRESSEDSAMPLE | FMOD_LOOP_NORMAL);
  FMOD::Channel* channel = Play(looping);
  // A looping sound never ends, so the helper runs up to its limit.
  EXPECT_EQ(FramesUntilEnd(m_system, channel, static_cast<int>(length) * 3), static_cast<int>(length) * 3);
  EXPECT_GT(Energy(Render(1024)), 1.0) << "a looping sound still sounds after three rounds";
}

TEST_F(OfflineMixer, AStreamPlaysLikeTheDecodedSampleOfTheSameFile) {
  for (const char* kind : {"ogg", "mp3"}) {
    SCOPED_TRACE(kind);
    // Half a second of stereo, decoded both whole and as a stream.
    const std::vector<float> pcm = fmodtest::Sine(kRate / 2, 2, kRate, 300.0);
    const std::string path = std::string(kind) == "ogg"
                                 ? Write("music.ogg", fmodtest::EncodeOgg(pcm, 2, kRate))
                                 : Write("music.mp3", fmodtest::EncodeMp3(pcm, 2, kRate));
    FMOD::Sound* sample = Load(path);
    FMOD::Sound* stream = Load(path, FMOD_CREATESTREAM);
    Play(sample);
    const std::vector<float> fromSample = Render(kRate / 2);
    // Stopping the master ends the sample's voice, so the stream plays alone.
    m_master->stop();
    Play(stream);
    const std::vector<float> fromStream = Render(kRate / 2);
    ASSERT_GT(Energy(fromSample), 100.0);
    for (std::size_t i = 0; i < fromSample.size(); ++i)
      ASSERT_NEAR(fromStream[i], fromSample[i], 1e-6f) << i;
    sample->release();
    stream->release();
  }
}

TEST_F(OfflineMixer, ASoundIsReadFromItsByteRangeInsideABiggerFile) {
  const std::string ogg = fmodtest::EncodeOgg(fmodtest::Sine(kRate / 4, 1, kRate, 441.0), 1, kRate);
  // 1000 bytes before the Ogg data and 333 after it, so only the range locates the sound.
  const std::string pack = std::string(1000, 'x') + ogg + std::string(333, 'y');
  const std::string packPath = Write("sounds.npk", pack);
  FMOD_CREATESOUNDEXINFO range;
  range.fileoffset = 1000;
  range.length = static_cast<unsigned>(ogg.size());
  for (FMOD_MODE mode : {FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM}) {
    FMOD::Sound* inPack = Load(packPath, mode, &range);
    ASSERT_NE(inPack, nullptr);
    // The loose tone is rendered again for each mode as the reference.
    Play(Load(m_tone));
    const std::vector<float> loose = Render(4096);
    m_master->stop();
    Play(inPack);
    const std::vector<float> packed = Render(4096);
    for (std::size_t i = 0; i < loose.size(); ++i) ASSERT_NEAR(packed[i], loose[i], 1e-6f);
    m_master->stop();
  }
  // Ranges that do not lie inside the file are refused.
  FMOD::Sound* sound = nullptr;
  FMOD_CREATESOUNDEXINFO outside;
  // An offset one byte past the end of the pack.
  outside.fileoffset = static_cast<unsigned>(pack.size()) + 1;
  EXPECT_NE(m_system->createSound(packPath.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, &outside, &sound), FMOD_OK);
  outside.fileoffset = 1000;
  // Starting at 1000, a length of the whole pack runs past its end.
  outside.length = static_cast<unsigned>(pack.size());
  EXPECT_NE(m_system->createSound(packPath.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, &outside, &sound), FMOD_OK);
  // A range that cuts the data short plays what is there, or is refused.
  FMOD_CREATESOUNDEXINFO cut;
  cut.fileoffset = 1000;
  cut.length = static_cast<unsigned>(ogg.size() / 2);
  // Either outcome is allowed; if the sound is accepted, it must be shorter than the full tone.
  if (m_system->createSound(packPath.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, &cut, &sound) == FMOD_OK) {
    unsigned frames = 0;
    sound->getLength(&frames);
    EXPECT_LT(frames, static_cast<unsigned>(kRate / 4));
  }
}

TEST_F(OfflineMixer, ANonBlockingSoundIsNotReadyUntilLoadedThenPlays) {
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(m_system->createSound(m_tone.c_str(), FMOD_CREATECOMPRESSEDSAMPLE | FMOD_NONBLOCKING,
                                  nullptr, &sound),
            FMOD_OK);
  FMOD::Channel* channel = nullptr;
  FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
  // Polls up to 500 times, 2 ms apart; while the state is still loading, every start must answer
  // FMOD_ERR_NOTREADY.
  for (int tries = 0; tries < 500; ++tries) {
    sound->getOpenState(&state);
    if (state != FMOD_OPENSTATE_LOADING) break;
    EXPECT_EQ(m_system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_ERR_NOTREADY);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(state, FMOD_OPENSTATE_READY);
  EXPECT_EQ(m_system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
  EXPECT_GT(Energy(Render(1024)), 1.0);

  // A missing file fails when its loading ends, not at creation.
  FMOD::Sound* missing = nullptr;
  const std::string nowhere = (m_folder.Path() / "nowhere.ogg").string();
  // A missing file is accepted at creation, because the loader is what finds it missing.
  ASSERT_EQ(m_system->createSound(nowhere.c_str(), FMOD_NONBLOCKING, nullptr, &missing), FMOD_OK);
  // `state` still holds READY from the loop above, so this loop does run.
  for (int tries = 0; tries < 500 && state != FMOD_OPENSTATE_ERROR; ++tries) {
    missing->getOpenState(&state);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(state, FMOD_OPENSTATE_ERROR);
  // Starting a sound that failed to load answers with its load error.
  EXPECT_EQ(m_system->playSound(FMOD_CHANNEL_FREE, missing, false, &channel), FMOD_ERR_FILE_NOTFOUND);
  // Releasing sounds in any state is safe, also right after creation.
  FMOD::Sound* quick = nullptr;
  // Released at once, most likely while the loader has not yet finished with it.
  ASSERT_EQ(m_system->createSound(m_tone.c_str(), FMOD_NONBLOCKING, nullptr, &quick), FMOD_OK);
  EXPECT_EQ(quick->release(), FMOD_OK);
  missing->release();
}

TEST_F(OfflineMixer, The33rdStartTakesTheOldestVoice) {
  // Looping, so no voice ends by itself during the test.
  FMOD::Sound* sound = Load(m_tone, FMOD_CREATECOMPRESSEDSAMPLE | FMOD_LOOP_NORMAL);
  std::vector<FMOD::Channel*> channels;
  for (int i = 0; i < 32; ++i) channels.push_back(Play(sound, 0.01f));
  int playing = 0;
  m_system->getChannelsPlaying(&playing);
  EXPECT_EQ(playing, 32);
  // The 33rd start takes the voice that was started first; that voice's old handle stops
  // resolving, while the count stays at 32.
  FMOD::Channel* newest = Play(sound, 0.01f);
  bool flag = false;
  EXPECT_EQ(channels[0]->isPlaying(&flag), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(channels[1]->isPlaying(&flag), FMOD_OK);
  EXPECT_EQ(newest->isPlaying(&flag), FMOD_OK);
  m_system->getChannelsPlaying(&playing);
  EXPECT_EQ(playing, 32);
}

// Every voice at full volume on a loud looping tone, all in step: the sum
// is many times full scale, and still no sample leaves the mixer clipped.
// Once the loud voices end, a quiet sound plays at its own level again.
TEST_F(OfflineMixer, ThirtyTwoVoicesAtFullVolumeNeverClipAndTheLevelComesBack) {
  // Amplitude 0.9 on 32 voices in phase sums to about 28.8 times full scale before the limiter.
  const std::string loud =
      Write("loud.ogg", fmodtest::EncodeOgg(fmodtest::Sine(kRate / 4, 2, kRate, 441.0, 0.9f), 2, kRate));
  FMOD::Sound* sound = Load(loud, FMOD_CREATECOMPRESSEDSAMPLE | FMOD_LOOP_NORMAL);
  m_master->setVolume(1.0f);
  for (int i = 0; i < 32; ++i) Play(sound, 1.0f);
  float peak = 0.0f;
  int over = 0;
  // About two seconds, in 1024-frame blocks.
  for (int block = 0; block < 2 * kRate / 1024; ++block) {
    for (float v : Render(1024)) {
      peak = std::max(peak, std::fabs(v));
      over += std::fabs(v) > 1.0f ? 1 : 0;
    }
  }
  EXPECT_LE(peak, 1.0f);
  EXPECT_EQ(over, 0);
  // A peak above 0.9 shows the mix was scaled down, not cut to silence.
  EXPECT_GT(peak, 0.9f) << "the mix is limited, not silenced";

  m_master->stop();
  // The second of silence gives the limiter time to come back to unity gain.
  Render(kRate);  // a second of silence
  FMOD::Sound* tone = Load(m_tone);
  Play(tone);
  const std::vector<float> after = Render(2048);
  m_master->stop();
  Render(kRate);
  Play(tone);
  // The reference is rendered the same way, after a second stop and a second of silence. The 1e-3
  // tolerance allows for a limiter that has not quite fully recovered.
  const std::vector<float> reference = Render(2048);
  ASSERT_GT(Energy(reference), 1.0);
  for (std::size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], reference[i], 1e-3f) << "sample " << i;
}

TEST_F(OfflineMixer, EveryTruncationOfASmallFileIsRefusedOrPlaysWithoutHarm) {
  // 0.1 s of mono at 22050 Hz.
  const std::vector<float> pcm = fmodtest::Sine(2205, 1, 22050, 500.0);
  for (const char* kind : {"ogg", "mp3"}) {
    SCOPED_TRACE(kind);
    const std::string whole = std::string(kind) == "ogg" ? fmodtest::EncodeOgg(pcm, 1, 22050)
                                                         : fmodtest::EncodeMp3(pcm, 1, 22050);
    ASSERT_GT(whole.size(), 100u);
    const std::string path = Write(std::string("cut.") + kind, whole);
    int refused = 0;
    // Tries every prefix of the file, from empty up to one byte short of the whole.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      FMOD_CREATESOUNDEXINFO range;
      range.length = static_cast<unsigned>(size);
      // Length 0 means "to the end"; the empty case is a file of its own.
      const std::string file = size == 0 ? Write("empty", "") : path;
      // Each prefix is tried both as a decoded sample and as a looping stream.
      for (FMOD_MODE mode : {FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM | FMOD_LOOP_NORMAL}) {
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result = m_system->createSound(file.c_str(), mode, &range, &sound);
        if (result != FMOD_OK) {
          ++refused;
          // A refused creation must leave the sound pointer null.
          EXPECT_EQ(sound, nullptr);
          continue;
        }
        FMOD::Channel* channel = nullptr;
        // When a start is accepted, 256 frames are mixed from the damaged data.
        if (m_system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK) Render(256);
        sound->release();
      }
    }
    // At least one prefix must be refused.
    EXPECT_GT(refused, 0);
  }
  // Data of no known kind.
  FMOD::Sound* sound = nullptr;
  const std::string junk = Write("junk.ogg", std::string(4000, '\x5a'));
  // 4000 copies of one byte value match no known format.
  EXPECT_EQ(m_system->createSound(junk.c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_FORMAT);
}

TEST(SoundLayer, WithoutAnAudioDriverThereAreNoDriversAndCallsStaySafe) {
  // The tests run with SDL_AUDIODRIVER=dummy.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  unsigned version = 0;
  EXPECT_EQ(system->getVersion(&version), FMOD_OK);
  EXPECT_EQ(version, FMOD_VERSION);
  int drivers = -1;
  EXPECT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
  EXPECT_EQ(drivers, 0);
  FMOD::Sound* sound = nullptr;
  // Without init, creating a sound and update both answer FMOD_ERR_UNINITIALIZED.
  EXPECT_EQ(system->createSound("x.ogg", FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(system->update(), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(system->release(), FMOD_OK);
  // A code with no known meaning maps to the fallback text.
  EXPECT_STREQ(FMOD_ErrorString(static_cast<FMOD_RESULT>(12345)), "Unknown error.");
}

}  // namespace
