// The main menu's statistics screen, treasure room and shops in the running
// game under X, over three starts on one player's file. A new player is
// given coins at the console (a bound "GiveCoins 100"); without points the
// shop's "glass" stays locked. Between the starts the file gets the total
// score that won levels leave ("Stats system": the coins owned are the
// first global statistic, the total score the third); the next start shows
// its rank and total on the statistics screen, and the points unlock glass
// and the Falcon, which the coins pay for. A third start finds the same
// rank, figures, coins and purchases.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "app/tests/ProfileStatsBytes.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::Rgb;
using tesk::testing::GlobalStatsAt;
using tesk::testing::WaitForFile;

using tesk::testing::PixelX;
using tesk::testing::PixelY;

std::optional<std::vector<std::uint32_t>> ReadGlobalStats(const fs::path& file) {
  const std::string bytes = tesk::testing::ReadWholeFile(file);
  const std::size_t at = GlobalStatsAt(bytes);
  if (at == 0) return std::nullopt;
  std::vector<std::uint32_t> values(17);
  std::memcpy(values.data(), bytes.data() + at, 17 * 4);
  return values;
}

// Gives the player's file a total score, as won levels would have.
bool WriteTotalScore(const fs::path& file, std::uint32_t score) {
  std::string bytes = tesk::testing::ReadWholeFile(file);
  const std::size_t at = GlobalStatsAt(bytes);
  if (at == 0) return false;
  std::memcpy(bytes.data() + at + 2 * 4, &score, 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// How many pixels of a canvas box differ clearly between two screenshots.
int DifferingPixels(const Game& game, const fs::path& a, const fs::path& b, float x0, float y0, float x1, float y1) {
  return game.DifferingPixels(a, b, PixelX(x0), PixelY(y0), PixelX(x1), PixelY(y1));
}

class MenusEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  // Takes a screenshot of the current screen, kept where asked.
  void Picture(Game& game, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    ASSERT_TRUE(game.Screenshot(png));
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
  }
};

struct MenuButton {
  const char* screen;
  float x, y;
};
const MenuButton kBallSets = {"BallSetShop", 250, 246};
const MenuButton kShooters = {"ShooterShop", 250, 310};
const MenuButton kStatistics = {"Stats1", 660, 310};
const MenuButton kTreasureRoom = {"TreasureRoom", 660, 374};

void Open(Game& game, const MenuButton& button) {
  game.Click(PixelX(button.x), PixelY(button.y));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", button.screen})) << game.LastStack() << "\n" << game.Output();
}

void Close(Game& game) {
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
}

// The shop's buttons: "Buy" and "Use".
const float kBuyX = 370, kUseX = 520, kButtonsY = 430;

bool Parchment(const std::optional<Rgb>& p) { return p && p->r > 200 && p->g > 170; }

// Starts the game on the player's file and waits for the main menu.
struct GameRun {
  GameRun(const fs::path& program, const fs::path& folder, const std::string& output, std::vector<std::string> extra = {})
      : game(program, Game::WithStackKey(With(std::move(extra))), folder, output) {}
  static std::vector<std::string> With(std::vector<std::string> extra) {
    extra.insert(extra.begin(), {"-Developer", "1", "-PlayCinematics", "0"});
    return extra;
  }
  Game game;
};

void Finish(Game& game) {
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);
}

TEST_F(MenusEndToEnd, EarnedCoinsAndPointsBuyFromTheShopsAndEverythingSurvivesARestart) {
  const fs::path profile = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles" /
                           "Ann Lee.prf";
  // A new player with 100 coins: glass wants points the player has not
  // earned, so Buy does nothing; every screen opens from its button.
  {
    GameRun run(program, folder, "first.txt", {"-bind", "F6", "GiveCoins 100"});
    Game& game = run.game;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Ann Lee")) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(WaitForFile(profile, Game::kPatience)) << game.Output();
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(Picture(game, "MainMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(game, kBallSets));
    ASSERT_NO_FATAL_FAILURE(Picture(game, "glass-locked"));
    game.Click(PixelX(kBuyX), PixelY(kButtonsY));
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "BallSetShop"})) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(Close(game));
    for (const MenuButton& button : {kStatistics, kTreasureRoom, kShooters}) {
      SCOPED_TRACE(button.screen);
      ASSERT_NO_FATAL_FAILURE(Open(game, button));
      ASSERT_NO_FATAL_FAILURE(Picture(game, button.screen));
      EXPECT_TRUE(Parchment(game.PixelOf(folder / (std::string(button.screen) + ".png"), PixelX(190), PixelY(50))))
          << "the dialog's frame";
      ASSERT_NO_FATAL_FAILURE(Close(game));
    }
    ASSERT_NO_FATAL_FAILURE(Finish(game));
  }
  const std::optional<std::vector<std::uint32_t>> first = ReadGlobalStats(profile);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0], 100u) << "nothing was bought";
  EXPECT_EQ(tesk::testing::ReadWholeFile(profile).find("glass"), std::string::npos);

  // The player's file gets the total score of a few won levels. The next
  // start shows its rank and total on the statistics screen, and the points
  // unlock glass and the Falcon, which the coins pay for: 40 and 60.
  ASSERT_TRUE(WriteTotalScore(profile, 45000));
  {
    GameRun run(program, folder, "second.txt");
    Game& game = run.game;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Open(game, kStatistics));
    ASSERT_NO_FATAL_FAILURE(Picture(game, "Stats1-earned"));
    // The rank's line and the total score's changed; the captions did not.
    EXPECT_GT(DifferingPixels(game, folder / "Stats1.png", folder / "Stats1-earned.png", 300, 66, 610, 88), 20)
        << "the rank";
    EXPECT_GT(DifferingPixels(game, folder / "Stats1.png", folder / "Stats1-earned.png", 545, 96, 705, 120), 20)
        << "the total score";
    EXPECT_EQ(DifferingPixels(game, folder / "Stats1.png", folder / "Stats1-earned.png", 205, 96, 540, 430), 0)
        << "the captions";
    ASSERT_NO_FATAL_FAILURE(Close(game));
    for (const MenuButton& shop : {kBallSets, kShooters}) {
      SCOPED_TRACE(shop.screen);
      ASSERT_NO_FATAL_FAILURE(Open(game, shop));
      game.Click(PixelX(kBuyX), PixelY(kButtonsY));
      ASSERT_TRUE(game.WaitForStack({"MainMenu", shop.screen})) << game.LastStack();
      game.Click(PixelX(kUseX), PixelY(kButtonsY));
      ASSERT_TRUE(game.WaitForStack({"MainMenu", shop.screen})) << game.LastStack();
      ASSERT_NO_FATAL_FAILURE(Picture(game, std::string(shop.screen) + "-bought"));
      ASSERT_NO_FATAL_FAILURE(Close(game));
    }
    ASSERT_NO_FATAL_FAILURE(Finish(game));
    EXPECT_EQ(game.Output().find("Cannot buy"), std::string::npos) << game.Output();
  }
  const std::optional<std::vector<std::uint32_t>> second = ReadGlobalStats(profile);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)[0], 0u) << "40 and 60 coins paid";
  EXPECT_EQ((*second)[2], 45000u) << "the total score";
  {
    const std::string bytes = tesk::testing::ReadWholeFile(profile);
    EXPECT_NE(bytes.find("glass"), std::string::npos);
    EXPECT_TRUE(bytes.find("falcon") != std::string::npos || bytes.find("Falcon") != std::string::npos);
  }

  // A third start: the statistics screen is as the second left it (the same
  // rank and figures), the set is owned (Buy stays refused), and the file
  // is written back unchanged but for the time the game ran.
  {
    GameRun run(program, folder, "third.txt");
    Game& game = run.game;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Open(game, kStatistics));
    ASSERT_NO_FATAL_FAILURE(Picture(game, "Stats1-restarted"));
    EXPECT_EQ(DifferingPixels(game, folder / "Stats1-earned.png", folder / "Stats1-restarted.png", 205, 60, 705, 430),
              0)
        << "the rank and the figures";
    ASSERT_NO_FATAL_FAILURE(Close(game));
    ASSERT_NO_FATAL_FAILURE(Open(game, kBallSets));
    ASSERT_NO_FATAL_FAILURE(Picture(game, "BallSetShop-restarted"));
    game.Click(PixelX(kBuyX), PixelY(kButtonsY));
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "BallSetShop"})) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(Close(game));
    ASSERT_NO_FATAL_FAILURE(Finish(game));
  }
  const std::optional<std::vector<std::uint32_t>> third = ReadGlobalStats(profile);
  ASSERT_TRUE(third);
  constexpr std::size_t kGameTime = 15;
  for (std::size_t i = 0; i < second->size(); ++i) {
    if (i != kGameTime) EXPECT_EQ((*third)[i], (*second)[i]) << "global statistic " << i;
  }
  EXPECT_GE((*third)[kGameTime], (*second)[kGameTime]);
  const std::string bytes = tesk::testing::ReadWholeFile(profile);
  EXPECT_NE(bytes.find("glass"), std::string::npos);
}

}  // namespace
