// The box that asks whether to keep a new display mode, under X with a
// window manager (without one the game would take its window for full
// screen): full screen is chosen on the options screen and confirmed, the
// box comes up over the options, and
// - Escape answers it as its "Cancel" does: the window comes back and the
//   options stay;
// - left alone, it goes back to the window by itself when its count-down
//   runs out, and the options close with it; the menu then takes the keys
//   as before (no box is left over it).
// Screenshots of each step stay in the test's folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using Area = tesk::testing::DrivenGame::Geometry;
using Stack = std::vector<std::string>;

// Points on the screens' canvas (910 by 512 units, shown at the window's
// height with its sides cropped).
struct Point {
  float x, y;
};
constexpr Point kFullScreen{486, 230};
constexpr Point kOptionsConfirm{350, 432};

const Stack kMenu{"MainMenu"};
const Stack kOptions{"MainMenu", "Options"};
const Stack kKeepBox{"MainMenu", "Options", "MessageBox"};

std::string Text(const std::optional<Area>& a) {
  if (!a) return "no window";
  return "(" + std::to_string(a->x) + ", " + std::to_string(a->y) + ") " + std::to_string(a->width) + "x" +
         std::to_string(a->height);
}

class DisplaySettingsBoxEndToEnd : public tesk::testing::WindowManagedGameTest {
 protected:
  // A user folder with one player, selected, whose profile holds nothing
  // yet: the game opens on the main menu.
  void PrepareUserFolder(const std::string& name) {
    const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
    fs::create_directories(profiles);
    std::ofstream(profiles / "Profiles.dat", std::ios::binary) << name << "\n" << name << "\n";
    // The profile file's version (1), little-endian, and no chunks.
    std::ofstream(profiles / (name + ".prf"), std::ios::binary).write("\x01\0\0\0", 4);
  }

  // Clicks a canvas point at the window's present size.
  static void Click(Game& game, Point p) {
    int width = 1024, height = 768;
    if (const std::optional<Area> g = game.ClientAreaOf(game.Window())) {
      if (g->width > 0 && g->height > 0) width = g->width, height = g->height;
    }
    const float scale = static_cast<float>(height) / 512.0f;
    const float left = (910.0f - static_cast<float>(width) / scale) / 2.0f;
    game.Click(static_cast<int>((p.x - left) * scale), static_cast<int>(p.y * scale));
  }

  // The window's client area once it has the given width (read every tenth
  // of a second); the last one read when it never does within `limit`.
  static std::optional<Area> AreaOnceWidth(Game& game, int width,
                                           std::chrono::seconds limit = Game::kPatience) {
    std::optional<Area> area;
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      area = game.ClientAreaOf(game.Window());
      if (area && area->width == width) return area;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return area;
  }

  // Reads the stack until it is no longer `from` and two reads in a row
  // (each a frame later) agree, then waits until the screens are at rest;
  // the stack they rest on.
  static std::optional<Stack> NextStack(Game& game, const Stack& from) {
    std::optional<Stack> last;
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
      const std::optional<Stack> now = game.Stack();
      if (!now) return std::nullopt;
      if (*now != from && last == now) return game.WaitForStack(*now) ? game.LastStackNames() : std::optional<Stack>();
      last = now;
    }
    return std::nullopt;
  }

  // The game on its main menu, in a window of 1024 x 768, with F7 bound to
  // open the options.
  void StartOnTheMenu(std::unique_ptr<Game>* started) {
    PrepareUserFolder("Ann");
    *started = std::make_unique<Game>(
        program, Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F7", "PushDialog Options; event RefreshOptions"}),
        folder);
    Game& game = **started;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();
    const std::optional<Area> windowed = AreaOnceWidth(game, 1024);
    ASSERT_TRUE(windowed && windowed->width == 1024 && windowed->height == 768) << Text(windowed);
  }

  static void Quit(Game& game) {
    EXPECT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }

  // From the menu: the options, full screen chosen and confirmed, the box.
  void AskForFullScreen(Game& game, const std::string& shot) {
    game.Keys("F7");
    ASSERT_TRUE(game.WaitForStack(kOptions)) << game.LastStack() << "\n" << game.Output();
    Click(game, kFullScreen);
    Click(game, kOptionsConfirm);
    ASSERT_TRUE(game.WaitForStack(kKeepBox)) << game.LastStack() << "\n" << game.Output();
    const std::optional<Area> full = AreaOnceWidth(game, 1280);
    ASSERT_TRUE(full && full->width == 1280 && full->height == 1024) << Text(full);
    EXPECT_TRUE(game.Screenshot(folder / shot));
  }
};

TEST_F(DisplaySettingsBoxEndToEnd, EscapeAnswersAsCancelDoes) {
  std::unique_ptr<Game> game;
  StartOnTheMenu(&game);
  if (HasFatalFailure()) return;
  AskForFullScreen(*game, "1-keep-box.png");
  if (HasFatalFailure()) return;
  game->Keys("Escape");
  const std::optional<Stack> after = NextStack(*game, kKeepBox);
  ASSERT_TRUE(after) << game->LastStack() << "\n" << game->Output();
  EXPECT_EQ(*after, kOptions) << game->LastStack();
  // The mode goes back before the box goes: the window is on its way.
  const std::optional<Area> back = AreaOnceWidth(*game, 1024, std::chrono::seconds(30));
  EXPECT_TRUE(back && back->width == 1024 && back->height == 768) << "still " << Text(back);
  EXPECT_TRUE(game->Screenshot(folder / "2-after-escape.png"));
  if (*after == kOptions) {
    game->Keys("Escape");
    EXPECT_TRUE(game->WaitForStack(kMenu)) << game->LastStack() << "\n" << game->Output();
  }
  Quit(*game);
}

TEST_F(DisplaySettingsBoxEndToEnd, LeftAloneItGoesBackToTheWindowAndClosesTheOptions) {
  std::unique_ptr<Game> game;
  StartOnTheMenu(&game);
  if (HasFatalFailure()) return;
  AskForFullScreen(*game, "1-keep-box.png");
  if (HasFatalFailure()) return;
  const std::optional<Stack> after = NextStack(*game, kKeepBox);
  ASSERT_TRUE(after) << game->LastStack() << "\n" << game->Output();
  EXPECT_EQ(*after, kMenu) << game->LastStack();
  const std::optional<Area> reverted = AreaOnceWidth(*game, 1024, std::chrono::seconds(30));
  EXPECT_TRUE(reverted && reverted->width == 1024 && reverted->height == 768) << "still " << Text(reverted);
  EXPECT_TRUE(game->Screenshot(folder / "2-after-time-out.png"));
  if (*after == kMenu) {
    // The menu takes the keys: no box is left over it.
    game->Keys("F7");
    EXPECT_TRUE(game->WaitForStack(kOptions)) << game->LastStack() << "\n" << game->Output();
    game->Keys("Escape");
    EXPECT_TRUE(game->WaitForStack(kMenu)) << game->LastStack() << "\n" << game->Output();
  }
  Quit(*game);
}

}  // namespace
