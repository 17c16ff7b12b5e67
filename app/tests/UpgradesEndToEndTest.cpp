// The powerup upgrade shop in the running game under X: with coins given by
// a bound "GiveCoins 2000", the main menu's "Upgrades" opens the shop, a
// click on the fireball's entry selects it and "Buy" raises it one level;
// the player's file keeps the level in its chunk "Powerups", and the next
// start reads it back with the coins left, which pay one more level.
// "RewardCode 31415" then raises every powerup to its level 3. The screen
// stack is read back through the stack key, which also makes each step wait
// for the game to have taken the clicks before it. "Buy" looks faded while
// the coins do not cover the next level. With no powerup chosen (a fresh
// shop, or the shop of another player than the one who chose) the shop's
// note is empty and "Buy" faded, whatever the other shops said last. The
// entries' light icons stand on dark plates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
using tesk::testing::WaitForFile;

// The sixteen levels of the chunk "Powerups" (registry order), or none.
std::vector<std::uint32_t> ReadPowerupLevels(const fs::path& file) {
  return tesk::testing::ReadPowerupLevels(tesk::testing::ReadWholeFile(file));
}

class UpgradesEndToEnd : public tesk::testing::DrivenGameTest {};

using tesk::testing::PixelX;
using tesk::testing::PixelY;

constexpr int kFireball = 6;

void OpenShopAndPickTheFireball(Game& game) {
  game.Click(PixelX(660), PixelY(246));  // "Upgrades"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(310), PixelY(188));  // the fireball's entry (third of the second row)
}

TEST_F(UpgradesEndToEnd, ABoughtLevelIsChargedKeptByTheProfileAndReadAtTheNextStart) {
  Game game(program, Game::WithStackKey({"-bind", "F6", "GiveCoins 2000", "-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  game.Type("Ann Lee");
  game.Keys("Return");
  ASSERT_TRUE(WaitForFile(profiles / "Ann Lee.prf", Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();
  // A new player is saved with every level at 0.
  EXPECT_EQ(ReadPowerupLevels(profiles / "Ann Lee.prf"), std::vector<std::uint32_t>(16, 0));

  // Without coins "Buy" cannot be used, and looks it: faded stone, not the
  // warm brown of a button that answers. With coins it is brown again.
  auto buyLooks = [&](bool usable, const char* png) {
    return game.ScreenshotsUntil(folder / png, Game::kPatience, [&](const fs::path& shot) {
      const std::optional<tesk::testing::Rgb> face = game.PixelOf(shot, PixelX(478), PixelY(444));
      return face && (usable ? face->r - face->b > 40 : face->r - face->b < 30);
    });
  };
  OpenShopAndPickTheFireball(game);
  EXPECT_TRUE(buyLooks(false, "buy-without-coins.png")) << "Buy looks usable without coins";
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("F6");
  OpenShopAndPickTheFireball(game);
  EXPECT_TRUE(buyLooks(true, "buy-with-coins.png")) << "Buy looks faded with coins";
  game.Click(PixelX(525), PixelY(430));  // "Buy"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  // A second purchase: 2000 coins cover 40 and then 80.
  game.Click(PixelX(525), PixelY(430));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("can't afford"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();
  std::vector<std::uint32_t> expected(16, 0);
  expected[kFireball] = 2;
  EXPECT_EQ(ReadPowerupLevels(profiles / "Ann Lee.prf"), expected);

  // The next start reads the levels back (a start that lost them would
  // write zeros); the coins are the statistics', saved with the player:
  // 2000 less 40 and 80 still pay the third level (140). The reward code
  // then raises every powerup to level 3.
  Game again(program, Game::WithStackKey({"-bind", "F7", "RewardCode 31415", "-PlayCinematics", "0"}), folder,
             "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  OpenShopAndPickTheFireball(again);
  again.Click(PixelX(525), PixelY(430));  // "Buy", paid with the saved coins
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "PowerupUpgrades"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("Escape");
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
  EXPECT_EQ(again.Output().find("can't afford"), std::string::npos) << again.Output();
  expected[kFireball] = 3;
  EXPECT_EQ(ReadPowerupLevels(profiles / "Ann Lee.prf"), expected);

  Game third(program, Game::WithStackKey({"-bind", "F7", "RewardCode 31415", "-PlayCinematics", "0"}), folder,
             "third.txt");
  ASSERT_TRUE(third.Started());
  ASSERT_TRUE(third.WaitForOutput("Finished starting up", 1, Game::kPatience)) << third.Output();
  ASSERT_TRUE(third.FindWindow()) << third.Output();
  ASSERT_TRUE(third.WaitForStack({"MainMenu"})) << third.LastStack() << "\n" << third.Output();
  third.Keys("F7");
  ASSERT_TRUE(third.WaitForStack({"MainMenu"})) << third.LastStack() << "\n" << third.Output();
  third.Keys("alt+F4");
  ASSERT_TRUE(third.Wait(Game::kPatience)) << third.Output();
  EXPECT_EQ(third.ExitCode(), 0) << third.Output();
  EXPECT_EQ(ReadPowerupLevels(profiles / "Ann Lee.prf"), std::vector<std::uint32_t>(16, 3));
}

// How many pixels of a canvas box differ clearly between two screenshots.
int DifferingPixels(const Game& game, const fs::path& a, const fs::path& b, float x0, float y0, float x1, float y1) {
  return game.DifferingPixels(a, b, PixelX(x0), PixelY(y0), PixelX(x1), PixelY(y1));
}

// The shop's note, under the cost, in canvas units.
constexpr float kNoteLeft = 420, kNoteTop = 358, kNoteRight = 756, kNoteBottom = 402;

TEST_F(UpgradesEndToEnd, WithNoPowerupChosenTheNoteIsEmptyAndBuyFadedWhateverTheOtherShopsSaid) {
  Game game(program,
            Game::WithStackKey({"-bind", "F6", "GiveCoins 100", "-bind", "F7", "PushDialog Profiles",
                                "-PlayCinematics", "0"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();

  auto keep = [&](const fs::path& png) {
    if (const char* folderToKeep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(folderToKeep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
  };
  // The shop as it stands once open, kept as `name`.
  auto openShop = [&](const std::string& name) {
    game.Click(PixelX(660), PixelY(246));  // "Upgrades"
    EXPECT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
    const fs::path png = folder / (name + ".png");
    EXPECT_TRUE(game.Screenshot(png));
    keep(png);
    return png;
  };
  auto buyFaded = [&](const fs::path& png) {
    const std::optional<tesk::testing::Rgb> face = game.PixelOf(png, PixelX(478), PixelY(444));
    return face && face->r - face->b < 30;
  };
  auto close = [&]() {
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  };

  // A fresh shop: nothing chosen, no note, Buy faded.
  const fs::path fresh = openShop("upgrades-fresh");
  EXPECT_TRUE(buyFaded(fresh));
  // The fireball's light icon stands on a dark plate, not on the pale
  // parchment: around the icon, 21 to 24 units from the entry's middle.
  int dark = 0, around = 0;
  for (int step = 0; step < 48; ++step) {
    const float angle = step * 0.1308997f;
    for (const float radius : {21.0f, 24.0f}) {
      const std::optional<tesk::testing::Rgb> p =
          game.PixelOf(fresh, PixelX(310 + radius * std::cos(angle)), PixelY(188 + radius * std::sin(angle)));
      ++around;
      if (p && p->r + p->g + p->b < 330) ++dark;
    }
  }
  EXPECT_GT(dark * 10, around * 8) << dark << " of " << around << " points around the fireball's icon are dark";
  ASSERT_NO_FATAL_FAILURE(close());

  // The ball-set shop says why its glass is locked; the upgrade shop, opened
  // next, says nothing of it.
  game.Click(PixelX(250), PixelY(246));  // "Ball sets"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "BallSetShop"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(close());
  const fs::path afterBallSets = openShop("upgrades-after-ball-sets");
  EXPECT_EQ(DifferingPixels(game, fresh, afterBallSets, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 0)
      << "the ball-set shop's note in the upgrade shop";
  EXPECT_TRUE(buyFaded(afterBallSets));

  // Ann chooses the fireball with coins enough: the note says what Buy does
  // and Buy can be used.
  ASSERT_NO_FATAL_FAILURE(close());
  game.Keys("F6");
  ASSERT_NO_FATAL_FAILURE(OpenShopAndPickTheFireball(game));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  const fs::path chosen = folder / "upgrades-fireball-chosen.png";
  ASSERT_TRUE(game.Screenshot(chosen));
  keep(chosen);
  EXPECT_GT(DifferingPixels(game, fresh, chosen, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 20) << "the note";
  EXPECT_FALSE(buyFaded(chosen));
  ASSERT_NO_FATAL_FAILURE(close());

  // Cara, made in the players' list, has chosen nothing: her shop shows no
  // note and a faded Buy.
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(275), PixelY(350));  // "New"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "InputBox"})) << game.LastStack() << "\n" << game.Output();
  game.Type("Cara");
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "difficultyAdventure"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");  // her adventure's difficulty, left for later
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(close());
  const fs::path other = openShop("upgrades-other-player");
  EXPECT_EQ(DifferingPixels(game, fresh, other, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 0)
      << "Ann's note in Cara's shop";
  EXPECT_TRUE(buyFaded(other)) << "Buy usable for Cara, who chose nothing";
  ASSERT_NO_FATAL_FAILURE(close());

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();
}

}  // namespace

namespace {

// Coins spent while the shop was shut: the shop opened again shows the
// chosen powerup as it stands, Buy faded and the note saying how many coins
// are missing, and a click on Buy buys nothing. A powerup of a colour the
// player has not met (the colour cloud's purple) is shown faded, and chosen
// says where it comes from with Buy faded, whatever the coins.
TEST_F(UpgradesEndToEnd, ReopenedAfterTheCoinsWereSpentTheShopShowsTheTruth) {
  Game game(program,
            Game::WithStackKey({"-bind", "F6", "GiveCoins 100", "-bind", "F8", "GiveCoins -70", "-PlayCinematics",
                                "0"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();
  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";

  auto keep = [&](const fs::path& png) {
    if (const char* folderToKeep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(folderToKeep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
  };
  // The shop once it shows Buy usable or faded, kept as `name`.
  auto shopWithBuy = [&](bool usable, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    const bool seen = game.ScreenshotsUntil(png, Game::kPatience, [&](const fs::path& shot) {
      const std::optional<tesk::testing::Rgb> face = game.PixelOf(shot, PixelX(478), PixelY(444));
      return face && (usable ? face->r - face->b > 40 : face->r - face->b < 30);
    });
    keep(png);
    EXPECT_TRUE(seen) << name << ": Buy does not look " << (usable ? "usable" : "faded");
    return png;
  };
  auto brightness = [&](const fs::path& png, float x, float y) {
    int sum = 0;
    for (int dy = -12; dy <= 12; dy += 4) {
      for (int dx = -12; dx <= 12; dx += 4) {
        const std::optional<tesk::testing::Rgb> p = game.PixelOf(png, PixelX(x + dx), PixelY(y + dy));
        if (p) sum += p->r + p->g + p->b;
      }
    }
    return sum;
  };

  game.Keys("F6");  // 100 coins
  game.Click(PixelX(660), PixelY(246));  // "Upgrades"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  // The colour cloud (fourth of the second row) is purple's, not met yet:
  // its icon is faded beside the fireball's, and chosen, Buy stays faded.
  game.Click(PixelX(372), PixelY(188));
  const fs::path cloud = shopWithBuy(false, "upgrades-colour-cloud");
  EXPECT_LT(brightness(cloud, 372, 188) * 10, brightness(cloud, 310, 188) * 8)
      << "the colour cloud's icon is not faded";
  game.Click(PixelX(310), PixelY(188));  // the fireball: 40 coins, 100 owned
  const fs::path canBuy = shopWithBuy(true, "upgrades-fireball-can-buy");
  EXPECT_GT(DifferingPixels(game, cloud, canBuy, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 20)
      << "the same note for a powerup not met and one for sale";
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("F8");  // 30 coins left
  game.Click(PixelX(660), PixelY(246));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  const fs::path reopened = shopWithBuy(false, "upgrades-reopened-too-few-coins");
  EXPECT_GT(DifferingPixels(game, canBuy, reopened, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 20)
      << "the note still says Buy raises the level";
  game.Click(PixelX(525), PixelY(430));  // "Buy"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "PowerupUpgrades"})) << game.LastStack() << "\n" << game.Output();
  const fs::path afterBuy = shopWithBuy(false, "upgrades-buy-refused");
  EXPECT_EQ(DifferingPixels(game, reopened, afterBuy, kNoteLeft, kNoteTop, kNoteRight, kNoteBottom), 0);
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ((game.Log() + game.Output()).find("is missing; it shows as its key"), std::string::npos) << game.Output();
  EXPECT_EQ(ReadPowerupLevels(profiles / "Ann.prf"), std::vector<std::uint32_t>(16, 0));
  const std::string bytes = tesk::testing::ReadWholeFile(profiles / "Ann.prf");
  const std::size_t at = tesk::testing::GlobalStatsAt(bytes);
  ASSERT_NE(at, 0u);
  std::uint32_t coins = 0;
  std::memcpy(&coins, bytes.data() + at, 4);
  EXPECT_EQ(coins, 30u);
}

}  // namespace
