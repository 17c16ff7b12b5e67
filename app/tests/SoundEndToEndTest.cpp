// The running game is heard: with SDL's "disk" audio driver the game writes
// what a player would hear to a file. While the splash is up it is silent;
// once the menus are loaded the menu music plays.

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testing/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::GameProcess;

class SoundEndToEnd : public tesk::testing::GameTest {
 protected:
  // Samples of a quarter of a second: 44.1 kHz, stereo.
  static constexpr std::size_t kQuarterSecond = 44100 / 2;

  // Runs the game until `until` is in its output and then a moment more, or,
  // with `loudSamples`, until that many loud samples were written (a loaded
  // machine may take seconds to start the music); then ends it the way the
  // desktop does (SIGTERM) and answers the samples the disk driver wrote
  // (32-bit floats).
  std::vector<float> RunAndListen(const std::string& until, const std::string& name,
                                  std::size_t loudSamples = 0) {
    std::vector<std::string> environment = tesk::testing::GameEnvironment(folder);
    const fs::path output = folder / (name + ".raw");
    for (std::string& variable : environment) {
      if (variable.rfind("SDL_AUDIODRIVER=", 0) == 0) variable = "SDL_AUDIODRIVER=disk";
    }
    environment.push_back("SDL_DISKAUDIOFILE=" + output.string());
    GameProcess game(program, {"-PlayCinematics", "0"}, environment, folder / "cwd", folder / (name + ".txt"));
    EXPECT_TRUE(game.WaitForOutput(until)) << game.Output();
    const auto end = std::chrono::steady_clock::now() + 60s;
    if (loudSamples == 0) {
      // A quarter of a second more of what a player hears, as the driver
      // writes it.
      const std::size_t enough = Samples(output).size() + kQuarterSecond;
      while (Samples(output).size() < enough && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    } else {
      while (Loud(Samples(output)) <= loudSamples && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    }
    game.Signal(SIGTERM);
    EXPECT_TRUE(game.Wait()) << game.Output();
    return Samples(output);
  }

  static std::vector<float> Samples(const fs::path& file) {
    const std::string bytes = tesk::testing::ReadWholeFile(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  static std::size_t Loud(const std::vector<float>& samples) {
    std::size_t loud = 0;
    for (float sample : samples) loud += std::fabs(sample) > 1e-3f ? 1 : 0;
    return loud;
  }
};

TEST_F(SoundEndToEnd, TheSplashIsSilentAndTheMenuMusicIsHeard) {
  const std::vector<float> splash = RunAndListen("Completed threaded startup loading for all subsystems.", "splash");
  ASSERT_FALSE(splash.empty()) << "the disk driver wrote nothing";
  EXPECT_EQ(Loud(splash), 0u);
  // A second of music at 44.1 kHz, stereo, is far more than this.
  const std::vector<float> menus = RunAndListen("Loading done after", "menus", 4000);
  EXPECT_GT(Loud(menus), 4000u);
}

}  // namespace
