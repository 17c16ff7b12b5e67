// The sound system on the game's own sample data (build/bin/data): every
// catalogue entry loads and sounds, and with SDL's "disk" audio driver a
// cue fired through the "PlaySound" event, and a music track, reach the
// audio output as non-silent samples.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/sound/tests/SoundTestSupport.h"
#include "testing/LogCapture.h"

namespace {

std::filesystem::path SampleData() {
  const char* build = std::getenv("ZEMTI_BINARY_DIR");
  return std::filesystem::path(build ? build : "build") / "bin" / "data";
}

// The entry names of the sample catalogue, in file order.
std::vector<std::string> CatalogueNames(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> names;
  const std::regex entry(R"(^\s*(Sound|Music)\s+(\S+))");
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, entry)) names.push_back(match[2]);
  }
  return names;
}

class SampleSounds : public soundtest::SoundStage {
 protected:
  void SetUp() override {
    SoundStage::SetUp();
    m_data = SampleData();
    ASSERT_TRUE(std::filesystem::exists(m_data / "GameSounds.txt")) << m_data;
  }
};

TEST_F(SampleSounds, EveryCatalogueEntryLoadsAndSounds) {
  const std::vector<std::string> names = CatalogueNames(m_data / "GameSounds.txt");
  // The cues the game names: hits and misses of both ball sets, runs,
  // praise, the heartbeat, level ends, menu clicks and the music.
  for (const char* cue : {"CollideSpheresShotHit", "CollideSpheresShotMissed", "CollideSpheresPath",
                          "CollideSpheresShotHit_glass", "CollideSpheresPath_glass", "Collapse1",
                          "Collapse5", "WarningHeartbeat", "MatchOne", "MatchTwo", "MatchThree",
                          "LevelComplete", "LevelFail", "ButtonClick", "MenuMusic", "LevelMusic",
                          "DangerMusic", "SpheresRoll", "LaunchSphere", "CatchCoin",
                          "Music_Vale_1", "Music_Vale_2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), cue), names.end()) << cue;
  }
  // Every track a sample level asks for ("LevelMusic" "a" or { "a" "b" }).
  if (std::filesystem::exists(m_data / "levels")) {
    const std::regex levelMusic(R"re(LevelMusic\s*(\{[^}]*\}|"[^"]*"|\S+))re");
    const std::regex quoted(R"re("([^"]*)"|([^\s{}"]+))re");
    for (const auto& item : std::filesystem::recursive_directory_iterator(m_data / "levels")) {
      if (item.path().extension() != ".lvl") continue;
      std::ifstream in(item.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string all = text.str();
      for (std::sregex_iterator m(all.begin(), all.end(), levelMusic), end; m != end; ++m) {
        const std::string list = (*m)[1];
        for (std::sregex_iterator q(list.begin(), list.end(), quoted); q != end; ++q) {
          const std::string track = (*q)[1].matched ? (*q)[1].str() : (*q)[2].str();
          EXPECT_NE(std::find(names.begin(), names.end(), track), names.end())
              << track << " of " << item.path();
        }
      }
    }
  }
  // Every cue an effect's timeline plays (event "PlaySound", string "Name" "x").
  if (std::filesystem::exists(m_data / "effects")) {
    const std::regex cue(R"re(event\s+"PlaySound"[^\n]*?string\s+"Name"\s+"([^"]+)")re");
    for (const auto& item : std::filesystem::recursive_directory_iterator(m_data / "effects")) {
      if (item.path().extension() != ".effect") continue;
      std::ifstream in(item.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string all = text.str();
      for (std::sregex_iterator m(all.begin(), all.end(), cue), end; m != end; ++m)
        EXPECT_NE(std::find(names.begin(), names.end(), (*m)[1].str()), names.end())
            << (*m)[1] << " of " << item.path();
    }
  }
  tesk::testing::LogCapture log;
  Start();
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  EXPECT_EQ(m_sound->GetSoundCount(), names.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WaitLoaded(name);
    m_now += 1.0;
    ASSERT_TRUE(m_sound->PlaySound(name));
    // Music fades in; let the fade end.
    if (m_sound->FindSound(name)->IsMusic()) Frame(2.0);
    double peak = 0;
    for (float v : Render(FMOD_OUTPUT_RATE / 4)) peak = std::max(peak, static_cast<double>(std::abs(v)));
    EXPECT_GT(peak, 0.02) << "a cue is heard at the default volumes";
    m_sound->StopAllSounds();
  }
  EXPECT_EQ(m_sound->FindSound("LevelMusic")->GetFile(), "sound/music/level.mp3");
  EXPECT_TRUE(m_sound->FindSound("MenuMusic")->IsLooping());
}

// Non-zero bytes of the output file from `from` on.
std::size_t SoundingBytes(const std::filesystem::path& file, std::size_t from, std::size_t* size) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *size = bytes.size();
  std::size_t count = 0;
  for (std::size_t i = from; i < bytes.size(); ++i) count += bytes[i] != 0 ? 1 : 0;
  return count;
}

TEST_F(SampleSounds, EndToEndACueAndMusicReachTheAudioDevice) {
  const std::filesystem::path output = m_folder.Path() / "output.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  Start(tesk::FmodExSoundSystem::Output::kDevice);
  ASSERT_NE(m_fmod->GetSystem(), nullptr) << "SDL's disk driver is a sound device";
  WaitLoaded("CollideSpheresShotHit");
  WaitLoaded("MenuMusic");
  auto runFrames = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  runFrames(5);
  std::size_t before = 0;
  EXPECT_EQ(SoundingBytes(output, 0, &before), 0u) << "nothing plays yet";

  tesk::NamedParams cue;
  cue.Set("Name", std::string("CollideSpheresShotHit"));
  tesk::EventSystem::Get().FireEvent("PlaySound", &cue);
  runFrames(15);
  std::size_t afterCue = 0;
  EXPECT_GT(SoundingBytes(output, before, &afterCue), 1000u) << "the cue is heard";
  // The cue is over; the music fades in from silence.
  tesk::NamedParams music;
  music.Set("TrackName", std::string("MenuMusic"));
  tesk::EventSystem::Get().FireEvent("PlayMusicTrack", &music);
  runFrames(50);
  std::size_t end = 0;
  EXPECT_GT(SoundingBytes(output, afterCue, &end), 10000u) << "the music is heard";
  m_sound->Shutdown();
  m_sound.reset();
  m_fmod->Shutdown();
  m_fmod.reset();
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
