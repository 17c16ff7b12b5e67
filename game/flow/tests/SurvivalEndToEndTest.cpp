// The sample survival level played in the built game under a window
// manager, timed and endless.
//
// Timed (`-Load Vale01 survival medium`): the how-to-play screen stands
// over the level with the timer at "01:00"; a click on its "OK" starts play.
// Each time the developer log tells of a new train, a key hands the player a
// slow powerup (the console's "GivePowerup Slow", as a caught one would),
// so that the trains hold off for the minute. In the last ten seconds the
// game runs at a fifth of its speed (the developer's time scale), so that a
// countdown number is seen in the middle of the play field; at 0:00 the
// storm's grey clouds cover the field, and once it has blown over the won
// level's end screen shows.
// Endless (`-Load Vale01 endless easy`): its own how-to-play screen, then the
// timer counts up while the trains come, and no countdown number shows.
//
// Window pixels of the 1024 x 768 window: the canvas fills the height (1.5
// pixels a unit, its sides cropped); the how-to-play "OK" at (512, 512); the
// play field's centre (455, 256) at (512, 384); the timer's text (canvas x
// 615 to 695, y 10 to 38) at x 752 to 872, y 15 to 57.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = DrivenGame;

constexpr const char* kTrainEnters = "SURVIVAL: train ";

// A countdown number: its warm orange, above the sand's red and below its blue.
bool IsCountdown(const Rgb& p) { return p.r >= 232 && p.g >= 160 && p.g <= 205 && p.b <= 100; }
// The storm's clouds: a dull grey, where the valley, the groove and the
// balls are all of strong colour.
bool IsCloud(const Rgb& p) {
  const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
  return p.r >= 60 && p.r <= 190 && high - low <= 45;
}
// The timer's light letters.
bool IsTimerText(const Rgb& p) { return p.r > 200 && p.g > 190 && p.b > 150; }

class SurvivalEndToEnd : public WindowManagedGameTest {
 protected:
  // Points of a grid over a box of the window that pass `test`.
  static std::optional<int> Count(Game& game, const fs::path& shot, int x0, int y0, int x1, int y1,
                                  bool (*test)(const Rgb&)) {
    int count = 0;
    for (int y = y0; y < y1; y += 3) {
      for (int x = x0; x < x1; x += 3) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (!p) return std::nullopt;
        if (test(*p)) ++count;
      }
    }
    return count;
  }
  // The timer's text as a pattern of its light points.
  static std::vector<bool> TimerPattern(Game& game, const fs::path& shot) {
    std::vector<bool> pattern;
    for (int y = 15; y < 57; y += 2) {
      for (int x = 752; x < 872; x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        pattern.push_back(p && IsTimerText(*p));
      }
    }
    return pattern;
  }
  // Hands out a slow powerup for every train that entered since the last call.
  void SlowEachNewTrain(Game& game) {
    const std::size_t trains = CountOccurrences(game.Log(), kTrainEnters);
    if (trains <= m_slowed) return;
    game.Keys("F7");
    m_slowed = trains;
  }

 private:
  std::size_t m_slowed = 0;
};

TEST_F(SurvivalEndToEnd, TimedSurvivalCountsDownAndTheStormEndsTheWonLevel) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F7", "GivePowerup Slow", "-bind",
                                "F8", "ApplicationTimescale 0.2", "-Load", "Vale01", "survival", "medium"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "HowToPlaySurvival"}))
      << game.LastStack() << "\n" << game.Output();
  // The control panel lies over the timer; close it, then see a frame without it.
  ASSERT_TRUE(game.CloseControlPanel()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "HowToPlaySurvival"})) << game.LastStack();

  const fs::path intro = folder / "survival-intro.png";
  ASSERT_TRUE(game.Screenshot(intro));
  const std::optional<Rgb> parchment = game.PixelOf(intro, 300, 300);
  ASSERT_TRUE(parchment);
  EXPECT_GT(parchment->r, 200) << "the how-to-play frame";
  const std::vector<bool> fullMinute = TimerPattern(game, intro);
  EXPECT_GT(std::count(fullMinute.begin(), fullMinute.end(), true), 40) << "the timer's text";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud"})) << game.LastStack();
  ASSERT_TRUE(game.WaitForLog(kTrainEnters)) << game.Log();
  const fs::path playing = folder / "survival-playing.png";
  ASSERT_TRUE(game.Screenshot(playing));
  const std::optional<int> orangeBefore = Count(game, playing, 432, 274, 592, 494, IsCountdown);
  const std::optional<int> cloudsBefore = Count(game, playing, 60, 200, 960, 700, IsCloud);
  ASSERT_TRUE(orangeBefore && cloudsBefore);

  // The minute, held off with a slow powerup per train.
  for (auto end = std::chrono::steady_clock::now() + 2 * Game::kPatience;
       game.Log().find("SURVIVAL: countdown 9") == std::string::npos;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.Log();
    SlowEachNewTrain(game);
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(game.PressAndWaitForLog("F8", "Setting ApplicationTimescale to 0.2x"));
  ASSERT_TRUE(game.WaitForLog("SURVIVAL: countdown 5")) << game.Log();
  const fs::path countdown = folder / "survival-countdown.png";
  ASSERT_TRUE(game.Screenshot(countdown));
  const std::optional<int> orange = Count(game, countdown, 432, 274, 592, 494, IsCountdown);
  ASSERT_TRUE(orange);
  EXPECT_GT(*orange, *orangeBefore + 40) << "a countdown number in the field's centre";
  EXPECT_NE(TimerPattern(game, countdown), fullMinute) << "the timer ran down";

  // The storm gathers from nothing: screenshots until its clouds cover the
  // field or it has blown over.
  ASSERT_TRUE(game.WaitForLog("SURVIVAL: the storm rises")) << game.Log();
  const fs::path storm = folder / "survival-storm.png";
  int mostClouds = 0;
  while (mostClouds < *cloudsBefore + 3000 && game.Log().find("SURVIVAL: the storm has blown over") == std::string::npos) {
    ASSERT_TRUE(game.Screenshot(storm));
    const std::optional<int> clouds = Count(game, storm, 60, 200, 960, 700, IsCloud);
    ASSERT_TRUE(clouds);
    mostClouds = std::max(mostClouds, *clouds);
  }
  EXPECT_GT(mostClouds, *cloudsBefore + 3000) << "the storm's clouds over the field";

  ASSERT_TRUE(game.WaitForLog("SURVIVAL: the storm has blown over")) << game.Log();
  EXPECT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "EndOfLevelAdventureClassic"}))
      << game.LastStack() << "\n" << game.Output();
  // Every picture, effect and sound the mode names is in the sample data.
  for (const char* missing : {"missing texture", "Unknown effect", "that does not exist"}) {
    EXPECT_EQ(game.Log().find(missing), std::string::npos) << missing;
  }
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

TEST_F(SurvivalEndToEnd, EndlessCountsUpWithoutACountdown) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-Load", "Vale01", "endless", "easy"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "HowToPlayEndless"}))
      << game.LastStack() << "\n" << game.Output();
  // The control panel lies over the timer; close it, then see a frame without it.
  ASSERT_TRUE(game.CloseControlPanel()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "HowToPlayEndless"})) << game.LastStack();
  const fs::path intro = folder / "endless-intro.png";
  ASSERT_TRUE(game.Screenshot(intro));
  const std::vector<bool> start = TimerPattern(game, intro);
  EXPECT_GT(std::count(start.begin(), start.end(), true), 30) << "the timer's text";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud"})) << game.LastStack();
  ASSERT_TRUE(game.WaitForLog("SURVIVAL: train 2 ")) << game.Log();
  const fs::path playing = folder / "endless-playing.png";
  ASSERT_TRUE(game.Screenshot(playing));
  EXPECT_NE(TimerPattern(game, playing), start) << "the timer counts up";
  EXPECT_EQ(game.Log().find("SURVIVAL: countdown"), std::string::npos);
  EXPECT_NE(game.Log().find("'Vale01' (endless, easy)"), std::string::npos) << game.Log();
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

}  // namespace
}  // namespace tesk::testing
