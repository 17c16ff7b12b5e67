// The game window's place and size under a window manager, started again
// and again: a developer's window reopens where it was closed and never off
// the screen, a player's window opens centred, in the same place every time.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using Area = tesk::testing::DrivenGame::Geometry;

class GameWindowEndToEnd : public tesk::testing::WindowManagedGameTest {
 protected:
  // Starts the game, waits for its window and answers where its client area
  // stands once the window manager has placed it (two reads in a row
  // alike), then closes it as a desktop's close button does.
  std::optional<Area> StartReadAndClose(const std::vector<std::string>& arguments, const std::string& output,
                                        const std::function<void(Game&, Area&)>& meanwhile = nullptr) {
    Game game(program, Game::WithStackKey(arguments), folder, output);
    if (!game.Started() || !game.FindWindow()) {
      ADD_FAILURE() << game.Output();
      return std::nullopt;
    }
    // The first frames have been drawn: the window is placed.
    if (!game.Stack()) {
      ADD_FAILURE() << game.Output();
      return std::nullopt;
    }
    std::optional<Area> area = SettledArea(game);
    if (area && meanwhile) meanwhile(game, *area);
    EXPECT_TRUE(game.RequestClose());
    EXPECT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    return area;
  }

  static std::optional<Area> SettledArea(Game& game) { return SettledAreaOf(game); }

 public:
  static std::optional<Area> SettledAreaOf(Game& game) {
    std::optional<Area> last;
    for (int i = 0; i < 100; ++i) {
      const std::optional<Area> now = game.ClientAreaOf(game.Window());
      if (now && last && now->x == last->x && now->y == last->y && now->width == last->width) return now;
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return last;
  }
};

std::string Text(const Area& a) {
  return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") " + std::to_string(a.width) + "x" +
         std::to_string(a.height);
}

// In developer mode the window opens where it was closed, but always
// wholly on the screen: a place saved off it or partly over its edge is
// brought on.
TEST_F(GameWindowEndToEnd, ADevelopersWindowReopensWhereItWasClosedAndNeverOffTheScreen) {
  const std::vector<std::string> developer = {"-Developer", "1", "-PlayCinematics", "0"};
  // A place saved on a monitor that is no longer there: the window comes
  // back on the screen, wholly.
  std::vector<std::string> offScreen = developer;
  offScreen.insert(offScreen.end(), {"-TeskVideoSystemWindowPos", "( 3000, 2500 )"});
  const std::optional<Area> first = StartReadAndClose(offScreen, "first.txt");
  ASSERT_TRUE(first);
  EXPECT_GE(first->x, 0) << Text(*first);
  EXPECT_GE(first->y, 0) << Text(*first);
  EXPECT_LE(first->x + first->width, 1280) << Text(*first);
  EXPECT_LE(first->y + first->height, 1024) << Text(*first);

  // Started again, it opens where it was closed, every time.
  Area closedAt = *first;
  for (int start = 2; start <= 3; ++start) {
    const std::optional<Area> again = StartReadAndClose(developer, "start" + std::to_string(start) + ".txt");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, closedAt.x) << "start " << start << ": " << Text(*again) << " closed at " << Text(closedAt);
    EXPECT_EQ(again->y, closedAt.y) << "start " << start << ": " << Text(*again) << " closed at " << Text(closedAt);
  }

  // Moved by the player, it opens where it was moved to.
  const std::optional<Area> moved = StartReadAndClose(developer, "moved.txt", [this](Game& game, Area& area) {
    tesk::testing::RunTool({"xdotool", "windowmove", game.Window(), "60", "90"}, folder);
    for (int i = 0; i < 100; ++i) {
      const std::optional<Area> now = game.ClientAreaOf(game.Window());
      if (now && (now->x != area.x || now->y != area.y)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (const std::optional<Area> settled = SettledArea(game)) area = *settled;
  });
  ASSERT_TRUE(moved);
  ASSERT_TRUE(moved->x != closedAt.x || moved->y != closedAt.y) << "the window did not move";
  const std::optional<Area> last = StartReadAndClose(developer, "last.txt");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->x, moved->x) << Text(*last) << " closed at " << Text(*moved);
  EXPECT_EQ(last->y, moved->y) << Text(*last) << " closed at " << Text(*moved);

  // Dragged partly over the screen's right and bottom edges and closed
  // there, it opens wholly on the screen, against those edges.
  const std::optional<Area> over = StartReadAndClose(developer, "over.txt", [this](Game& game, Area& area) {
    tesk::testing::RunTool({"xdotool", "windowmove", game.Window(), "600", "500"}, folder);
    for (int i = 0; i < 100; ++i) {
      const std::optional<Area> now = game.ClientAreaOf(game.Window());
      if (now && (now->x != area.x || now->y != area.y)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (const std::optional<Area> settled = SettledArea(game)) area = *settled;
  });
  ASSERT_TRUE(over);
  ASSERT_GT(over->x + over->width, 1280) << "the window did not go over the edge: " << Text(*over);
  ASSERT_GT(over->y + over->height, 1024) << "the window did not go over the edge: " << Text(*over);
  const std::optional<Area> back = StartReadAndClose(developer, "back.txt");
  ASSERT_TRUE(back);
  EXPECT_GE(back->x, 0) << Text(*back);
  EXPECT_GE(back->y, 0) << Text(*back);
  EXPECT_LE(back->x + back->width, 1280) << Text(*back) << " closed at " << Text(*over);
  EXPECT_LE(back->y + back->height, 1024) << Text(*back) << " closed at " << Text(*over);
  EXPECT_GE(back->x + back->width, 1280 - 10) << Text(*back) << " closed at " << Text(*over);
  EXPECT_GE(back->y + back->height, 1024 - 10) << Text(*back) << " closed at " << Text(*over);
}

TEST_F(GameWindowEndToEnd, APlayersWindowOpensCentredEveryTime) {
  for (int start = 1; start <= 2; ++start) {
    const std::optional<Area> area =
        StartReadAndClose({"-PlayCinematics", "0"}, "start" + std::to_string(start) + ".txt");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, 1024);
    EXPECT_EQ(area->x, (1280 - area->width) / 2) << "start " << start << ": " << Text(*area);
    EXPECT_EQ(area->y, (1024 - area->height) / 2) << "start " << start << ": " << Text(*area);
  }
}

// How many pixels of a picture's rectangle are not black.
int LitPixels(Game& game, const fs::path& png, int left, int top, int right, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; y += 4) {
    for (int x = left; x < right; x += 4) {
      const std::optional<tesk::testing::Rgb> c = game.PixelOf(png, x, y);
      if (c && c->r + c->g + c->b > 30) ++lit;
    }
  }
  return lit;
}

// The window manager's full-screen action (which the window offers) is
// followed as Alt+Enter is: the game draws over the whole screen, and the
// way back gives the window its size and place again.
// The software rasterizer's threads (named "llvmpipe-<n>") of a running game.
int RasterizerThreads(pid_t pid) {
  int count = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe-", 0) == 0) ++count;
  }
  return count;
}

TEST_F(GameWindowEndToEnd, TheSoftwareRasterizerDrawsWithTwoThreadsUnlessThePlayerSaysOtherwise) {
  // Each of Mesa's rasterizer threads is woken for every piece of work; a
  // thread per core costs more than it saves on frames this small.
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  struct Case {
    const char* set;   // the player's LP_NUM_THREADS, or none
    int threads;
  };
  for (const Case c : {Case{nullptr, 2}, Case{"3", 3}}) {
    if (c.set) {
      ::setenv("LP_NUM_THREADS", c.set, 1);
    } else {
      ::unsetenv("LP_NUM_THREADS");
    }
    Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder,
              std::string("threads") + (c.set ? c.set : "") + ".txt");
    ASSERT_TRUE(game.Started() && game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.Stack()) << game.Output();   // frames have been drawn
    const int threads = RasterizerThreads(game.Pid());
    if (threads == 0) GTEST_SKIP() << "not drawn by Mesa's software rasterizer here";
    EXPECT_EQ(threads, c.threads) << "LP_NUM_THREADS " << (c.set ? c.set : "not set");
    EXPECT_TRUE(game.RequestClose());
    EXPECT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  }
  if (saved) {
    ::setenv("LP_NUM_THREADS", saved->c_str(), 1);
  } else {
    ::unsetenv("LP_NUM_THREADS");
  }
}

TEST_F(GameWindowEndToEnd, TheWindowManagersFullScreenActionIsFollowedAsAltEnterIs) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  const std::optional<Area> windowed = SettledArea(game);
  ASSERT_TRUE(windowed);
  ASSERT_EQ(windowed->width, 1024);

  ASSERT_TRUE(game.RequestFullscreenStateOf(game.Window(), true));
  std::optional<Area> full;
  for (int i = 0; i < 600; ++i) {
    full = game.ClientAreaOf(game.Window());
    if (full && full->width == 1280 && full->height == 1024) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(full && full->width == 1280 && full->height == 1024) << (full ? Text(*full) : "no window");
  // The picture fills the screen: the part beyond the window's old size is
  // drawn, not left black.
  const fs::path shot = folder / "fullscreen.png";
  const bool filled = game.ScreenshotsUntil(shot, Game::kPatience, [&](const fs::path& png) {
    return LitPixels(game, png, 1040, 790, 1280, 1024) > 500;
  });
  EXPECT_TRUE(filled) << shot;

  ASSERT_TRUE(game.RequestFullscreenStateOf(game.Window(), false));
  std::optional<Area> back;
  for (int i = 0; i < 600; ++i) {
    back = SettledArea(game);
    if (back && back->width == 1024 && back->height == 768) break;
  }
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1024) << Text(*back);
  EXPECT_EQ(back->x, windowed->x) << Text(*back) << " was " << Text(*windowed);
  EXPECT_EQ(back->y, windowed->y) << Text(*back) << " was " << Text(*windowed);
  const fs::path again = folder / "windowed.png";
  EXPECT_TRUE(game.ScreenshotsUntil(again, Game::kPatience, [&](const fs::path& png) {
    return LitPixels(game, png, 900, 650, 1024, 768) > 100;
  })) << again;

  EXPECT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

// A screen of 800 x 600: the window opens wholly on it (the caption and
// every button in reach), on a first run and for a size saved on a larger
// screen alike.
class SmallScreenEndToEnd : public tesk::testing::SizedScreenGameTest {
 protected:
  SmallScreenEndToEnd() : SizedScreenGameTest("800x600x24") {}
};

TEST_F(SmallScreenEndToEnd, TheWindowFitsTheScreenItOpensOn) {
  const std::vector<std::vector<std::string>> starts = {
      {"-PlayCinematics", "0"},
      {"-PlayCinematics", "0", "-RenderWidth", "1024", "-RenderHeight", "768"},
  };
  int n = 0;
  for (const std::vector<std::string>& arguments : starts) {
    SCOPED_TRACE(arguments.size() > 2 ? "1024x768" : "first run");
    Game game(program, Game::WithStackKey(arguments), folder, "start" + std::to_string(++n) + ".txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    const std::optional<Area> area = GameWindowEndToEnd::SettledAreaOf(game);
    ASSERT_TRUE(area);
    // Below a caption, wholly on the screen.
    EXPECT_GE(area->x, 0) << Text(*area);
    EXPECT_GT(area->y, 0) << Text(*area);
    EXPECT_LE(area->x + area->width, 800) << Text(*area);
    EXPECT_LE(area->y + area->height, 600) << Text(*area);
    EXPECT_GE(area->height, 500) << Text(*area);
    const fs::path shot = folder / ("small" + std::to_string(n) + ".png");
    EXPECT_TRUE(game.Screenshot(shot));
    EXPECT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
}

}  // namespace
