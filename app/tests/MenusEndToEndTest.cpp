// The main menu's statistics screen, treasure room and shops in the running
// game under X. A new player is given coins at the console (a bound
// "GiveCoins 100"), opens the ball-set shop from its menu button (it opens
// on "glass"), buys the set and puts it in use; the statistics screen, the
// treasure room and the shooter shop open from their buttons. The player's
// file then holds the coins left ("Stats system": the owned coins are the
// first global statistic) and the set, and the next start reads all of it
// back: the statistics are written again unchanged, the set is still owned
// (its "Buy" stays refused, so the coins stay), and the rank is the same.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::Rgb;
using tesk::testing::WaitForFile;

// The global statistics of the chunk "Stats system" (after the saved
// adventure difficulty), or none.
std::optional<std::vector<std::uint32_t>> ReadGlobalStats(const fs::path& file) {
  const std::string bytes = tesk::testing::ReadWholeFile(file);
  const std::string name = "Stats system";
  std::size_t at = bytes.find(name);
  if (at == std::string::npos) return std::nullopt;
  at += name.size() + 8;  // version and size
  auto u32 = [&](std::uint32_t* value) {
    if (at + 4 > bytes.size()) return false;
    std::memcpy(value, bytes.data() + at, 4);
    at += 4;
    return true;
  };
  std::uint32_t length = 0, count = 0;
  if (!u32(&length) || length > 4096) return std::nullopt;
  at += length;
  if (!u32(&count) || count != 17) return std::nullopt;
  std::vector<std::uint32_t> values(count);
  for (std::uint32_t& value : values) {
    if (!u32(&value)) return std::nullopt;
  }
  return values;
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

// Canvas point to client pixel for the 1024 x 768 window (canvas x 113.75
// to 796.25 at 1.5 pixels per unit).
int PixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
int PixelY(float y) { return static_cast<int>(y * 1.5f); }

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
const float kBuyX = 390, kUseX = 530, kButtonsY = 430;

bool Parchment(const std::optional<Rgb>& p) { return p && p->r > 200 && p->g > 170; }

TEST_F(MenusEndToEnd, CoinsBuyTheGlassSetAndTheStatisticsCoinsAndSetSurviveARestart) {
  Game game(program, Game::WithStackKey({"-Developer", "1", "-bind", "F6", "GiveCoins 100", "-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann Lee")) << game.LastStack() << "\n" << game.Output();
  const fs::path profile = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles" /
                           "Ann Lee.prf";
  ASSERT_TRUE(WaitForFile(profile, Game::kPatience)) << game.Output();

  game.Keys("F6");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  ASSERT_NO_FATAL_FAILURE(Open(game, kBallSets));
  ASSERT_NO_FATAL_FAILURE(Picture(game, "shop-before"));
  game.Click(PixelX(kBuyX), PixelY(kButtonsY));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "BallSetShop"})) << game.LastStack();
  game.Click(PixelX(kUseX), PixelY(kButtonsY));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "BallSetShop"})) << game.LastStack();
  ASSERT_NO_FATAL_FAILURE(Picture(game, "shop-bought"));
  ASSERT_NO_FATAL_FAILURE(Close(game));

  // The other screens open from their buttons and show their figures on
  // the dialog's parchment.
  for (const MenuButton& button : {kStatistics, kTreasureRoom, kShooters}) {
    SCOPED_TRACE(button.screen);
    ASSERT_NO_FATAL_FAILURE(Open(game, button));
    ASSERT_NO_FATAL_FAILURE(Picture(game, button.screen));
    EXPECT_TRUE(Parchment(game.PixelOf(folder / (std::string(button.screen) + ".png"), PixelX(190), PixelY(50))))
        << "the dialog's frame";
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Cannot buy"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);

  const std::optional<std::vector<std::uint32_t>> saved = ReadGlobalStats(profile);
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)[0], 60u) << "100 coins given, 40 paid";
  EXPECT_NE(tesk::testing::ReadWholeFile(profile).find("glass"), std::string::npos) << "the set is the player's";

  // The next start: the coins, the statistics and the set are read back
  // (a start that lost them would write them anew as a fresh player's).
  // Buying again is refused, since the set is owned; the statistics screen
  // shows the same rank.
  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  ASSERT_NO_FATAL_FAILURE(Open(again, kBallSets));
  ASSERT_NO_FATAL_FAILURE(Picture(again, "shop-after-restart"));
  again.Click(PixelX(kBuyX), PixelY(kButtonsY));
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "BallSetShop"})) << again.LastStack();
  ASSERT_NO_FATAL_FAILURE(Close(again));
  ASSERT_NO_FATAL_FAILURE(Open(again, kStatistics));
  ASSERT_NO_FATAL_FAILURE(Picture(again, "Stats1-after-restart"));
  ASSERT_NO_FATAL_FAILURE(Close(again));
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
  const std::optional<std::vector<std::uint32_t>> reread = ReadGlobalStats(profile);
  ASSERT_TRUE(reread);
  // All but the time the game ran, which the second run added to.
  constexpr std::size_t kGameTime = 15;
  for (std::size_t i = 0; i < saved->size(); ++i) {
    if (i != kGameTime) EXPECT_EQ((*reread)[i], (*saved)[i]) << "global statistic " << i;
  }
  EXPECT_GE((*reread)[kGameTime], (*saved)[kGameTime]);
  EXPECT_NE(tesk::testing::ReadWholeFile(profile).find("glass"), std::string::npos);
}

}  // namespace
