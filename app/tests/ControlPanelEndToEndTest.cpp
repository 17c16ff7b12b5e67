// The control panel in the running game, driven from outside: shown beside
// the game window in developer mode, its render view drawn by the engine,
// its music slider feeding the volume the game saves, closing and showing
// again, its layout kept for the next start; no tool window without
// developer mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"
#include "testing/WindowCapture.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;

constexpr const char* kPanelTitle = "Tesk Control Panel";

// A screen wide enough for the game window and the panel side by side,
// with a window manager.
class ControlPanelEndToEnd : public tesk::testing::SizedScreenGameTest {
 protected:
  ControlPanelEndToEnd() : SizedScreenGameTest("2400x1200x24") {}
};

// The saved music volume of a player's profile (its "Zemti4 Profile Data").
float SavedMusicVolume(const fs::path& profile) {
  const std::string bytes = tesk::testing::ReadWholeFile(profile);
  const std::string name = "Zemti4 Profile Data";
  std::size_t at = bytes.find(name);
  if (at == std::string::npos) return -1;
  at += name.size() + 8;  // version, size
  auto u32 = [&] {
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  };
  for (int table = 0; table < 3; ++table) {
    const std::uint32_t count = u32();
    for (std::uint32_t i = 0; i < count && at < bytes.size(); ++i) {
      at += u32();
      ++at;
    }
  }
  ++at;  // detail
  const std::uint32_t bits = u32();
  float volume = -1;
  std::memcpy(&volume, &bits, 4);
  return volume;
}

// The render view in a picture of the panel: a band of rows, each with at
// least 250 black pixels, holding white text.
bool ShowsWhiteTextOnBlack(const fs::path& png) {
  const tesk::ImageData picture = tesk::testing::ReadPicture(png);
  int bandRows = 0, white = 0;
  for (int y = 0; y < static_cast<int>(picture.GetHeight()); ++y) {
    int black = 0, rowWhite = 0;
    for (int x = 0; x < static_cast<int>(picture.GetWidth()); ++x) {
      const tesk::Rgba c = picture.GetPixelColor(x, y);
      if (c.r < 16 && c.g < 16 && c.b < 16) ++black;
      if (c.r > 200 && c.g > 200 && c.b > 200) ++rowWhite;
    }
    if (black >= 250) {
      ++bandRows;
      white += rowWhite;
    }
  }
  return bandRows >= 40 && white >= 100;
}

TEST_F(ControlPanelEndToEnd, BesideTheGameDrawnByTheEngineSetsTheSavedMusicHidesAndComesBackInPlace) {
  const fs::path shots = folder / "shots";
  fs::create_directories(shots);
  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  const fs::path layout = tesk::testing::FindFileBelow(folder / "data", "ControlPanel.dat");
  EXPECT_TRUE(layout.empty());
  Game::Geometry placed;
  {
    Game game(program,
              Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F7",
                                  "PushDialog Options; event RefreshOptions", "-bind", "F8", "event ConfirmOptions"}),
              folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    const std::string panel = game.FindWindowByTitle(kPanelTitle);
    ASSERT_FALSE(panel.empty()) << game.Output();
    ASSERT_NE(panel, game.Window());
    // Opened by developer mode, the panel leaves the keyboard with the game:
    // a player plays at once.
    EXPECT_TRUE(game.HasKeyboardFocus()) << "the control panel took the keyboard at start-up";

    // Beside the game window: its left edge at the game window's right.
    const auto gameArea = game.GeometryOf(game.Window());
    const auto panelArea = game.GeometryOf(panel);
    ASSERT_TRUE(gameArea && panelArea);
    EXPECT_GE(panelArea->x, gameArea->x + gameArea->width - 4) << panelArea->x << " " << gameArea->x;
    EXPECT_LE(panelArea->x, gameArea->x + gameArea->width + 40) << panelArea->x << " " << gameArea->x;

    // The render view shows the engine's text, white on black.
    const fs::path shot = shots / "panel.png";
    bool drawn = false;
    for (int i = 0; i < 300 && !drawn; ++i) drawn = game.ScreenshotOf(panel, shot) && ShowsWhiteTextOnBlack(shot);
    EXPECT_TRUE(drawn) << shot;

    ASSERT_TRUE(game.NameTheFirstPlayer("Cleo")) << game.LastStack() << "\n" << game.Output();

    // With the options open, a click on the panel's music slider (the
    // second row of "Render Options") and its End key set loud music, which
    // the options' confirmation saves in the player's profile.
    game.Keys("F7");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
    game.ClickInWindow(panel, 284, 127);
    game.KeysToWindow(panel, "End");
    ASSERT_TRUE(game.Stack());  // a frame later the toolkit has had the click
    game.Keys("F8");
    EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // Closing the panel hides it; "ShowControlPanel" brings the same frame back.
    ASSERT_TRUE(game.RequestCloseOf(panel));
    bool hidden = false;
    for (int i = 0; i < 600 && !hidden; ++i) {
      hidden = !game.IsWindowWithTitleVisible(kPanelTitle);
      if (!hidden) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(hidden);
    placed = *panelArea;
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
  EXPECT_GT(SavedMusicVolume(profiles / "Cleo.prf"), 0.8f);
  EXPECT_FALSE(tesk::testing::FindFileBelow(folder / "data", "ControlPanel.dat").empty());

  // The next start shows the panel where it was.
  {
    Game again(program, Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8",
                                            "ShowControlPanel"}),
               folder, "again.txt");
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.FindWindow()) << again.Output();
    const std::string panel = again.FindWindowByTitle(kPanelTitle);
    ASSERT_FALSE(panel.empty()) << again.Output();
    const auto area = again.GeometryOf(panel);
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->x, placed.x, 30);
    EXPECT_NEAR(area->y, placed.y, 60);
    EXPECT_NEAR(area->width, placed.width, 4);

    ASSERT_TRUE(again.RequestCloseOf(panel));
    bool hidden = false;
    for (int i = 0; i < 600 && !hidden; ++i) {
      hidden = !again.IsWindowWithTitleVisible(kPanelTitle);
      if (!hidden) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(hidden);
    again.Keys("F8");
    EXPECT_EQ(again.FindWindowByTitle(kPanelTitle), panel);  // the same frame
    again.Keys("alt+F4");
    ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  }
}

std::string Text(const Game::Geometry& a) {
  return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") " + std::to_string(a.width) + "x" +
         std::to_string(a.height);
}

// Polls the panel's client area until `done` holds; the last area read.
std::optional<Game::Geometry> PanelAreaWhen(Game& game, const std::string& panel,
                                            const std::function<bool(const Game::Geometry&)>& done) {
  std::optional<Game::Geometry> area;
  for (int i = 0; i < 600; ++i) {
    area = game.ClientAreaOf(panel);
    if (area && done(*area)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return area;
}

// Started again and again, the panel opens where it was closed, at its
// size; saved maximized it opens maximized, and un-maximized it takes its
// normal place and size again (never a pixel in the corner); closed partly
// over the screen's edge it opens wholly on it. The toolkit
// has nothing to complain about on the way.
TEST_F(ControlPanelEndToEnd, ThePanelReopensWhereItWasClosedMaximizedOrNot) {
  const std::vector<std::string> developer = {"-Developer", "1", "-PlayCinematics", "0"};
  auto start = [&](const std::string& output, const std::function<void(Game&, const std::string&)>& step) {
    Game game(program, Game::WithStackKey(developer), folder, output);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    const std::string panel = game.FindWindowByTitle(kPanelTitle);
    ASSERT_FALSE(panel.empty()) << game.Output();
    step(game, panel);
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_EQ(game.Output().find("Gtk-"), std::string::npos) << game.Output();
  };

  // Moved by the developer.
  Game::Geometry normal;
  start("first.txt", [&](Game& game, const std::string& panel) {
    const std::optional<Game::Geometry> opened = PanelAreaWhen(game, panel, [](const Game::Geometry&) { return true; });
    ASSERT_TRUE(opened);
    tesk::testing::RunTool({"xdotool", "windowmove", panel, "700", "650"}, folder);
    const std::optional<Game::Geometry> moved =
        PanelAreaWhen(game, panel, [&](const Game::Geometry& a) { return a.x != opened->x || a.y != opened->y; });
    ASSERT_TRUE(moved);
    normal = *moved;
  });
  ASSERT_GT(normal.width, 100);

  for (const char* output : {"second.txt", "third.txt"}) {
    start(output, [&](Game& game, const std::string& panel) {
      const std::optional<Game::Geometry> area = PanelAreaWhen(game, panel, [&](const Game::Geometry& a) {
        return a.x == normal.x && a.y == normal.y;
      });
      ASSERT_TRUE(area);
      EXPECT_EQ(area->x, normal.x) << output << ": " << Text(*area) << " closed at " << Text(normal);
      EXPECT_EQ(area->y, normal.y) << output << ": " << Text(*area) << " closed at " << Text(normal);
      EXPECT_EQ(area->width, normal.width) << output << ": " << Text(*area) << " closed at " << Text(normal);
      EXPECT_EQ(area->height, normal.height) << output << ": " << Text(*area) << " closed at " << Text(normal);
    });
  }

  // Maximized, closed so, opened again: maximized; un-maximized: the normal
  // rectangle.
  start("maximize.txt", [&](Game& game, const std::string& panel) {
    ASSERT_TRUE(game.RequestMaximizedStateOf(panel, true));
    const std::optional<Game::Geometry> big =
        PanelAreaWhen(game, panel, [](const Game::Geometry& a) { return a.width > 2000; });
    ASSERT_TRUE(big && big->width > 2000) << (big ? Text(*big) : "");
  });
  start("maximized.txt", [&](Game& game, const std::string& panel) {
    const std::optional<Game::Geometry> big =
        PanelAreaWhen(game, panel, [](const Game::Geometry& a) { return a.width > 2000; });
    ASSERT_TRUE(big && big->width > 2000) << (big ? Text(*big) : "");
    ASSERT_TRUE(game.RequestMaximizedStateOf(panel, false));
    const std::optional<Game::Geometry> back =
        PanelAreaWhen(game, panel, [&](const Game::Geometry& a) { return a.width < 2000; });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, normal.x) << Text(*back) << " normal " << Text(normal);
    EXPECT_EQ(back->y, normal.y) << Text(*back) << " normal " << Text(normal);
    EXPECT_EQ(back->width, normal.width) << Text(*back) << " normal " << Text(normal);
    EXPECT_EQ(back->height, normal.height) << Text(*back) << " normal " << Text(normal);
  });
  start("last.txt", [&](Game& game, const std::string& panel) {
    const std::optional<Game::Geometry> area = PanelAreaWhen(game, panel, [&](const Game::Geometry& a) {
      return a.x == normal.x && a.y == normal.y;
    });
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, normal.width) << Text(*area) << " normal " << Text(normal);
    EXPECT_EQ(area->height, normal.height) << Text(*area) << " normal " << Text(normal);
    // Dragged partly over the screen's right and bottom edges, and closed so.
    tesk::testing::RunTool({"xdotool", "windowmove", panel, "2200", "1000"}, folder);
    const std::optional<Game::Geometry> over =
        PanelAreaWhen(game, panel, [](const Game::Geometry& a) { return a.x + a.width > 2400; });
    ASSERT_TRUE(over && over->x + over->width > 2400) << (over ? Text(*over) : "");
  });
  // It opens wholly on the screen, at its size.
  start("over.txt", [&](Game& game, const std::string& panel) {
    const std::optional<Game::Geometry> area = PanelAreaWhen(game, panel, [](const Game::Geometry& a) {
      return a.x + a.width <= 2400 && a.y + a.height <= 1200;
    });
    ASSERT_TRUE(area);
    EXPECT_LE(area->x + area->width, 2400) << Text(*area);
    EXPECT_LE(area->y + area->height, 1200) << Text(*area);
    EXPECT_EQ(area->width, normal.width) << Text(*area) << " normal " << Text(normal);
  });
}

// How much of `game` a window of `panel`'s size covers at `panel`'s place,
// and the least it could cover anywhere wholly on `screen` (along each axis
// the panel covers least with one of its edges at the screen's).
std::int64_t Covered(const Game::Geometry& game, const Game::Geometry& panel) {
  const auto along = [](int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); };
  return std::int64_t{along(panel.x, panel.x + panel.width, game.x, game.x + game.width)} *
         along(panel.y, panel.y + panel.height, game.y, game.y + game.height);
}
std::int64_t LeastCovered(const Game::Geometry& game, int width, int height, const Game::Geometry& screen) {
  const auto least = [](int length, int start, int screenLength, int gameStart, int gameLength) {
    int best = length;
    for (int at : {start, start + screenLength - length}) {
      best = std::min(best, std::max(0, std::min(at + length, gameStart + gameLength) - std::max(at, gameStart)));
    }
    return best;
  };
  return std::int64_t{least(width, screen.x, screen.width, game.x, game.width)} *
         least(height, screen.y, screen.height, game.y, game.height);
}

// On a first start where neither side of the game window has room for the
// panel, the panel opens wholly on the screen where it covers the least of
// the game window (a corner below it), behind the game: the game stays
// wholly in sight.
void ExpectThePanelCoversTheLeastOfTheGame(const fs::path& program, const fs::path& folder) {
  Game game(program, Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  const std::string panel = game.FindWindowByTitle(kPanelTitle);
  ASSERT_FALSE(panel.empty()) << game.Output();
  const std::optional<Game::Geometry> screen = game.ScreenArea();
  const std::optional<Game::Geometry> gameArea = game.ClientAreaOf(game.Window());
  ASSERT_TRUE(screen && gameArea);
  // Where the window manager put it once it is shown (it may move a window
  // that opens partly off the screen).
  std::int64_t covered = -1, least = 0;
  const std::optional<Game::Geometry> area = PanelAreaWhen(game, panel, [&](const Game::Geometry& a) {
    covered = Covered(*gameArea, a);
    least = LeastCovered(*gameArea, a.width, a.height, *screen);
    return a.width > 100 && covered <= least + least / 10 + 2000;
  });
  ASSERT_TRUE(area);
  EXPECT_LE(covered, least + least / 10 + 2000)
      << "the panel at " << Text(*area) << " covers " << covered << " pixels of the game at " << Text(*gameArea)
      << "; " << least << " at the least";
  EXPECT_GE(area->x, screen->x);
  EXPECT_GE(area->y, screen->y);
  EXPECT_LE(area->x + area->width, screen->x + screen->width) << Text(*area);
  EXPECT_LE(area->y + area->height, screen->y + screen->height) << Text(*area);
  EXPECT_TRUE(game.HasKeyboardFocus()) << "the control panel took the keyboard at start-up";

  // Where the two overlap the game stays in sight, the panel behind it: the
  // game window's picture there is the game's (a window over it reads
  // black in it), here the new player's box over the main menu.
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  const int x0 = std::max(area->x, gameArea->x) - gameArea->x;
  const int x1 = std::min(area->x + area->width, gameArea->x + gameArea->width) - gameArea->x;
  const int y0 = std::max(area->y, gameArea->y) - gameArea->y;
  const int y1 = std::min(area->y + area->height, gameArea->y + gameArea->height) - gameArea->y;
  ASSERT_TRUE(x1 > x0 && y1 > y0) << "no overlap to look at";
  int black = 0, seen = 0;
  const fs::path shot = folder / "overlap.png";
  const bool inSight = game.ScreenshotsUntil(shot, Game::kPatience, [&](const fs::path& png) {
    black = seen = 0;
    for (int y = y0; y < y1; y += 4) {
      for (int x = x0; x < x1; x += 4) {
        const std::optional<tesk::testing::Rgb> c = game.PixelOf(png, x, y);
        ++seen;
        if (c && c->r + c->g + c->b < 30) ++black;
      }
    }
    return black * 10 < seen;
  });
  EXPECT_TRUE(inSight) << black << " of " << seen << " pixels black where the panel overlaps the game: " << shot;
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

class ControlPanelOn1600x1200EndToEnd : public tesk::testing::SizedScreenGameTest {
 protected:
  ControlPanelOn1600x1200EndToEnd() : SizedScreenGameTest("1600x1200x24") {}
};
class ControlPanelOn1280x1024EndToEnd : public tesk::testing::SizedScreenGameTest {
 protected:
  ControlPanelOn1280x1024EndToEnd() : SizedScreenGameTest("1280x1024x24") {}
};

// A size chosen in the game's own options (the screen's 1600 x 1200, kept
// in the box that asks): opening the panel's resolution list and closing it
// without choosing, with its Escape, the arrow again or a click beside it,
// changes nothing. The game keeps its size through all of it.
TEST_F(ControlPanelOn1600x1200EndToEnd, OpeningAndClosingTheResolutionListChangesNothing) {
  const fs::path data = program.parent_path() / "data";
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-LogFrameTimes", "1", "-bind", "F7",
                                "PushDialog Options; event RefreshOptions", "-bind", "F8", "ShowControlPanel"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  const std::string panel = game.FindWindowByTitle(kPanelTitle);
  ASSERT_FALSE(panel.empty()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Cleo")) << game.LastStack() << "\n" << game.Output();

  // The options: the resolution's list, its second row (the screen's size,
  // below the window's 1024 x 768), confirmed and kept.
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, data, "Options", "Resolution"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "Resolutions"})) << game.LastStack();
  const std::optional<tesk::testing::CanvasBox> rows = tesk::testing::WidgetBoxOf(data, "Resolutions", "Modes");
  ASSERT_TRUE(rows);
  game.Click(tesk::testing::PixelX(rows->x + 60), tesk::testing::PixelY(rows->y + 42));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack();
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, data, "Options", "Confirm"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "MessageBox"})) << game.LastStack();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack();
  const std::optional<Game::Geometry> chosen = game.ClientAreaOf(game.Window());
  ASSERT_TRUE(chosen && chosen->width > 1500) << (chosen ? Text(*chosen) : "no window");
  const std::string adjusted = "Adjusting a rendering window for mode";
  const std::size_t modes = tesk::testing::CountOccurrences(game.Output(), adjusted);

  // The panel asked for over the game, its list opened (the resolution box
  // has the panel's keyboard) and closed in each way.
  const struct {
    const char* how;
    std::function<void()> close;
  } ways[] = {
      {"Escape", [&] { tesk::testing::RunTool({"xdotool", "key", "Escape"}, folder); }},
      {"alt+Up", [&] { tesk::testing::RunTool({"xdotool", "key", "alt+Up"}, folder); }},
      {"a click beside it",
       [&] {
         const std::optional<Game::Geometry> area = game.ClientAreaOf(panel);
         if (area) game.ClickInWindow(panel, area->width - 12, area->height - 12);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    game.Keys("F8");
    game.KeysToWindow(panel, "alt+Down");
    ASSERT_TRUE(game.WaitForFramesSpanning(1.0)) << game.Output();
    way.close();
    ASSERT_TRUE(game.WaitForFramesSpanning(2.0)) << game.Output();
    const std::optional<Game::Geometry> now = game.ClientAreaOf(game.Window());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->width, chosen->width) << Text(*now) << " after " << Text(*chosen);
    EXPECT_EQ(now->height, chosen->height) << Text(*now) << " after " << Text(*chosen);
    EXPECT_EQ(tesk::testing::CountOccurrences(game.Output(), adjusted), modes) << game.Output();
  }
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

TEST_F(ControlPanelOn1600x1200EndToEnd, WithoutRoomBesideTheGameThePanelCoversTheLeastOfIt) {
  ExpectThePanelCoversTheLeastOfTheGame(program, folder);
}

TEST_F(ControlPanelOn1280x1024EndToEnd, WithoutRoomBesideTheGameThePanelCoversTheLeastOfIt) {
  ExpectThePanelCoversTheLeastOfTheGame(program, folder);
}

TEST_F(ControlPanelEndToEnd, WithoutDeveloperModeNoToolWindowAppears) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F8", "ShowControlPanel"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("F8");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(game.FindWindowByTitle(kPanelTitle, std::chrono::seconds(2)).empty());
  // The toolkit never started: no display of its own to fail on either.
  EXPECT_EQ(game.Output().find("Gtk-"), std::string::npos) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

// Developer mode where the toolkit has no display to open (the game drawn
// offscreen): one line in the log, the tools stay off, the game goes on.
class DeveloperToolsHeadlessEndToEnd : public tesk::testing::GameTest {};

TEST_F(DeveloperToolsHeadlessEndToEnd, WithoutADisplayTheToolsStayOffAndTheGameRuns) {
  std::vector<std::string> environment = tesk::testing::GameEnvironment(folder);
  environment.push_back("DISPLAY");  // unset
  environment.push_back("WAYLAND_DISPLAY");
  tesk::testing::GameProcess game(program, {"-Developer", "1", "-ShowControlPanel", "-Echo", "still here", "-Quit"},
                                  environment, folder / "cwd", folder / "out.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.Wait()) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  const std::string output = game.Output();
  const std::string off = "The developer tools are off: the window toolkit could not open a display.";
  ASSERT_NE(output.find(off), std::string::npos) << output;
  EXPECT_EQ(output.find(off), output.rfind(off)) << "asked again, reported again\n" << output;
  EXPECT_NE(output.find("still here"), std::string::npos) << output;
}

}  // namespace
