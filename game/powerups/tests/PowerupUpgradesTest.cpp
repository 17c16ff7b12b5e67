// The upgrade shop of the Powerups subsystem: filling the shop screen, the
// purchase and its coins, "SetPowerupLevel", the entries a colour reveals,
// and the profile chunk "Powerups" that keeps the levels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "game/playfield/BallSetShop.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/PowerupsProfileChunk.h"
#include "game/powerups/tests/PowerupTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using shootertest::EventLog;

// Coins as the statistics would keep them: "AddToAnkhCoins" adds.
class CoinAccount : public BallSetAccount {
 public:
  CoinAccount()
      : m_connection(EventSystem::Get().RegisterHandler("AddToAnkhCoins", [this](const NamedParams& params) {
          int add = 0;
          if (params.Get("AnkhCoins", &add) == NamedParams::kFound) coins += add;
        })) {}
  ~CoinAccount() override { m_connection.disconnect(); }
  std::vector<std::string> GetBallSets() const override { return {"normal"}; }
  std::string GetSelectedBallSet() const override { return "normal"; }
  void AddBallSet(const std::string&) override {}
  int GetPointTotal() const override { return 0; }
  int GetAnkhCoinCount() const override { return coins; }
  void DisplayAnkhCoinCount() override { ++displays; }

  int coins = 0;
  int displays = 0;

 private:
  EventConnection m_connection;
};

// A rule block of four levels with the given costs.
std::string FourLevels(const std::string& name, const std::string& flavor, const std::vector<int>& costs) {
  std::string block = "Powerup " + name + " {\n AssociatedFlavor " + flavor + "\n SpawnWeight 1\n CatchText \"#Catch\"\n CatchTextColor 1 2 3 4\n" +
                      " DisplayName \"#Name" + name + "\"\n Description \"#Text" + name + "\"\n Icon gfx/icons/" +
                      name + "\n";
  for (std::size_t i = 0; i < costs.size(); ++i) {
    block += " Level { cost " + std::to_string(costs[i]) + " description \"#" + name + "Level" +
             std::to_string(i + 1) + "\" duration " + std::to_string(i + 1) + " }\n";
  }
  return block + "}\n";
}

const std::vector<std::string> kShopEvents = {
    "PowerupCanBeUpgraded", "PowerupIsAtMaxLevel", "EnablePurchaseUpgradeButton", "DisablePurchaseUpgradeButton",
    "UIDisplayPowerupIcon", "UIDisplayPowerupUnderlay", "UIDisplayPowerupLevelBaseTexture",
    "UIDisplayNextPowerupLevelBaseTexture", "UIShowNextPowerupUpgradeIcon", "UIHideNextPowerupUpgradeIcon",
    "CurrentPowerupCost", "UIDisplayCurrentPowerupLevelDescription", "UIDisplayNextPowerupLevelDescription",
    "UIDisplayPowerupName", "UIDisplayPowerupDescription", "AddToAnkhCoins", "AllPowerupsUpgradedToMax"};

class PowerupUpgradesTest : public powertest::PowerupFixture {
 protected:
  PowerupUpgradesTest() {
    SetBallSetAccount(&account);
    PowerupRuleParser(powerups.GetRules())
        .ParseText(FourLevels("Fireball", "red", {0, 100, 200, 500}) + FourLevels("Slow", "blue", {0, 1, 2, 1234567}) +
                       FourLevels("Wild", "wild", {0, 5, 5, 5}),
                   "PowerupRules.txt");
    powerups.Startup();
    // The player has met the colours of the three.
    powerups.ShowPowerupUpgrade("red");
    powerups.ShowPowerupUpgrade("blue");
  }
  ~PowerupUpgradesTest() override {
    powerups.Shutdown();
    SetBallSetAccount(nullptr);
  }

  PowerupRule& Get(const std::string& name) { return *powerups.FindRule(name); }
  static std::string TextOf(const EventLog& log, const std::string& event) {
    const NamedParams& params = log.last.at(event);
    LocalizedString localized;
    if (params.Get("Text", &localized) == NamedParams::kFound) return UnicodeToUtf8(localized);
    std::string text;
    params.Get("Text", &text);
    return text;
  }
  static std::string TextureOf(const EventLog& log, const std::string& event) {
    Texture* texture = nullptr;
    log.last.at(event).Get("Texture", &texture);
    return testing::FakeTextures::NameOf(texture);
  }
  static std::string Base(int number) { return "gfx/powerups/fall/base_0" + std::to_string(number); }

  CoinAccount account;
  Powerups powerups;
};

TEST_F(PowerupUpgradesTest, TheShopAtLevelTwoEnablesBuyingOnlyWhenTheCoinsCoverTheCostAndTheBuyReachesTheTop) {
  Get("fireball").SetLevel(2);
  struct Case {
    int coins;
    const char* button;
  };
  for (const Case& c : {Case{499, "DisablePurchaseUpgradeButton"}, Case{500, "EnablePurchaseUpgradeButton"}}) {
    SCOPED_TRACE(c.coins);
    account.coins = c.coins;
    EventLog log(kShopEvents);
    EventLog notes({"UIDisplayUpgradeNote"});
    powerups.PopulateUpgradeScreen("FIREBALL");
    EXPECT_EQ(log.order, (std::vector<std::string>{
                             "PowerupCanBeUpgraded", c.button, "UIDisplayPowerupIcon", "UIDisplayPowerupUnderlay",
                             "UIDisplayPowerupLevelBaseTexture", "UIDisplayNextPowerupLevelBaseTexture",
                             "UIShowNextPowerupUpgradeIcon", "CurrentPowerupCost",
                             "UIDisplayCurrentPowerupLevelDescription", "UIDisplayNextPowerupLevelDescription",
                             "UIDisplayPowerupName", "UIDisplayPowerupDescription"}));
    // The cost comes with its unit; the note says why Buy is faded, or what it does.
    EXPECT_EQ(TextOf(log, "CurrentPowerupCost"), "500 " + UnicodeToUtf8(LookupLocalizedString("#UpgradeCostUnit")));
    EXPECT_EQ(TextOf(notes, "UIDisplayUpgradeNote"), c.coins < 500 ? "#UpgradeNoteNeedsCoins" : "#UpgradeNoteCanBuy");
    EXPECT_EQ(TextureOf(log, "UIDisplayPowerupLevelBaseTexture"), Base(3));
    EXPECT_EQ(TextureOf(log, "UIDisplayNextPowerupLevelBaseTexture"), Base(4));
    EXPECT_EQ(TextureOf(log, "UIDisplayPowerupIcon"), "gfx/icons/Fireball");
    EXPECT_EQ(TextOf(log, "UIDisplayCurrentPowerupLevelDescription"), "#FireballLevel3");
    EXPECT_EQ(TextOf(log, "UIDisplayNextPowerupLevelDescription"), "#FireballLevel4");
    EXPECT_EQ(TextOf(log, "UIDisplayPowerupName"), "#NameFireball");
    EXPECT_EQ(TextOf(log, "UIDisplayPowerupDescription"), "#TextFireball");
  }

  // 500 coins: the purchase charges all of them and refills the shop at the top.
  EventLog log(kShopEvents);
  powerups.SetSelectedPowerupName("fireball");
  EventSystem::Get().FireEvent("UpgradeSelectedPowerup");
  EXPECT_EQ(account.coins, 0);
  EXPECT_EQ(account.displays, 1);
  EXPECT_EQ(Get("fireball").GetCurrentLevel(), 3);
  int charged = 0;
  log.last.at("AddToAnkhCoins").Get("AnkhCoins", &charged);
  EXPECT_EQ(charged, -500);
  EXPECT_EQ(log.Count("PowerupCanBeUpgraded"), 0);
  EXPECT_EQ(log.Count("PowerupIsAtMaxLevel"), 1);
  EXPECT_EQ(log.Count("DisablePurchaseUpgradeButton"), 1);
  EXPECT_EQ(log.Count("UIHideNextPowerupUpgradeIcon"), 1);
  EXPECT_EQ(log.Count("UIShowNextPowerupUpgradeIcon") + log.Count("UIDisplayNextPowerupLevelBaseTexture"), 0);
  EXPECT_EQ(TextOf(log, "CurrentPowerupCost"), UnicodeToUtf8(LookupLocalizedString("#FullyUpgraded")));
  EXPECT_EQ(TextureOf(log, "UIDisplayPowerupLevelBaseTexture"), Base(4));
  EXPECT_EQ(TextOf(log, "UIDisplayNextPowerupLevelDescription"), "#AtMaxLevel");
  // Other rules are below their top: not all at the maximum yet.
  EXPECT_EQ(log.Count("AllPowerupsUpgradedToMax"), 0);
}

// Nothing is bought; the shop's Buy that the coins do not cover fills the
// shop again as it stands (Buy faded, the note saying how many coins are
// missing), where it would do nothing and say nothing.
TEST_F(PowerupUpgradesTest, TooFewCoinsOrAnUnknownNameChangeNothingAndSayWhy) {
  struct Case {
    const char* what;
    std::string name;
    int coins;
    std::string line;
    Rgba color;
    bool refilled;
  };
  const Case cases[] = {
      {"misspelt", "firebal", 1000, "Powerup \"firebal\" not found.", Rgba::kYellow, false},
      {"nothing selected", "", 1000, "Powerup \"\" not found.", Rgba::kYellow, false},
      {"too few coins", "fireball", 99,
       "Trying to buy powerup \"fireball\" which you can't afford (your coins: 99, cost: 100).", Rgba::kRed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account.coins = c.coins;
    powerups.SetSelectedPowerupName(c.name);
    EventLog log(kShopEvents);
    EventLog notes({"UIDisplayUpgradeNote"});
    testing::LogCapture captured;
    EventSystem::Get().FireEvent("UpgradeSelectedPowerup");
    EXPECT_TRUE(captured.Has(c.line, c.color)) << captured.All();
    EXPECT_EQ(log.Count("AddToAnkhCoins"), 0);
    EXPECT_EQ(log.Count("EnablePurchaseUpgradeButton"), 0);
    EXPECT_EQ(log.Count("DisablePurchaseUpgradeButton"), c.refilled ? 1 : 0);
    EXPECT_EQ(notes.Count("UIDisplayUpgradeNote"), c.refilled ? 1 : 0);
    if (c.refilled) EXPECT_EQ(TextOf(notes, "UIDisplayUpgradeNote"), "#UpgradeNoteNeedsCoins");
    EXPECT_EQ(account.coins, c.coins);
    EXPECT_EQ(Get("fireball").GetCurrentLevel(), 0);
  }
  // The shop's entry for a name of no rule leaves the screen as it was.
  EventLog log(kShopEvents);
  NamedParams params;
  params.Set("Params", std::string("firebal"));
  EventSystem::Get().FireEvent("SelectWidgetUpgrade", &params);
  EXPECT_TRUE(log.order.empty());
  EXPECT_EQ(powerups.GetSelectedPowerupName(), "firebal");
}

// The shop, each time it opens ("RefreshPowerupUpgradeScreen"), shows the
// powerup chosen as it stands now: coins spent or won while it was shut
// fade or light Buy and change the note; with nothing chosen (another
// player) it shows no cost, no note, a faded Buy and no powerup at all.
TEST_F(PowerupUpgradesTest, TheShopShowsTheChosenPowerupAsItStandsWheneverItOpens) {
  account.coins = 150;
  NamedParams pick;
  pick.Set("Params", std::string("fireball"));
  EventSystem::Get().FireEvent("SelectWidgetUpgrade", &pick);
  struct Case {
    int coins;
    const char* button;
    const char* note;
  };
  for (const Case& c : {Case{95, "DisablePurchaseUpgradeButton", "#UpgradeNoteNeedsCoins"},
                        Case{100, "EnablePurchaseUpgradeButton", "#UpgradeNoteCanBuy"},
                        Case{0, "DisablePurchaseUpgradeButton", "#UpgradeNoteNeedsCoins"}}) {
    SCOPED_TRACE(c.coins);
    account.coins = c.coins;
    EventLog log(kShopEvents);
    EventLog notes({"UIDisplayUpgradeNote", "UIHidePowerupUpgradePanel"});
    EventSystem::Get().FireEvent("RefreshPowerupUpgradeScreen");
    EXPECT_EQ(log.Count(c.button), 1);
    EXPECT_EQ(log.Count("EnablePurchaseUpgradeButton") + log.Count("DisablePurchaseUpgradeButton"), 1);
    EXPECT_EQ(TextOf(notes, "UIDisplayUpgradeNote"), c.note);
    EXPECT_EQ(TextOf(log, "UIDisplayPowerupName"), "#NameFireball");
    EXPECT_EQ(notes.Count("UIHidePowerupUpgradePanel"), 0);
  }
  // Another player: nothing chosen, and the shop says so when it opens.
  std::unique_ptr<ProfileChunk> chunk = GetProfileChunkCreators().Create("Powerups");
  chunk->SetDefaults(&powerups);
  account.coins = 1000;
  EventLog log(kShopEvents);
  EventLog notes({"UIDisplayUpgradeNote", "UIHidePowerupUpgradePanel"});
  EventSystem::Get().FireEvent("RefreshPowerupUpgradeScreen");
  EXPECT_EQ(TextOf(log, "CurrentPowerupCost"), "#NoPowerupSelected");
  EXPECT_EQ(log.Count("EnablePurchaseUpgradeButton"), 0);
  EXPECT_EQ(log.Count("DisablePurchaseUpgradeButton"), 1);
  EXPECT_EQ(log.Count("UIDisplayPowerupName"), 0);
  EXPECT_EQ(TextOf(notes, "UIDisplayUpgradeNote"), "");
  EXPECT_EQ(notes.Count("UIHidePowerupUpgradePanel"), 1);
  EventSystem::Get().FireEvent("UpgradeSelectedPowerup");
  EXPECT_EQ(account.coins, 1000);
}

// A powerup whose ball colour the player has not met is shown with its
// levels and cost, Buy faded and a note naming the colour; met, it is for
// sale. Another player's colours are met again from the start.
TEST_F(PowerupUpgradesTest, APowerupOfAColourNotMetSaysWhereItComesFromAndIsNotForSale) {
  EventSystem::Get().FireEvent("ResetPowerupUpgradeScreen");
  powerups.ShowPowerupUpgrade("red");
  account.coins = 1000;
  auto choose = [&](const std::string& name, const char* button, const char* note) {
    SCOPED_TRACE(name);
    EventLog log(kShopEvents);
    EventLog notes({"UIDisplayUpgradeNote"});
    NamedParams pick;
    pick.Set("Params", name);
    EventSystem::Get().FireEvent("SelectWidgetUpgrade", &pick);
    EXPECT_EQ(log.Count(button), 1);
    EXPECT_EQ(log.Count("PowerupCanBeUpgraded"), 1);
    EXPECT_EQ(TextOf(notes, "UIDisplayUpgradeNote"), note);
  };
  choose("slow", "DisablePurchaseUpgradeButton", "#UpgradeNoteUnmet");
  choose("fireball", "EnablePurchaseUpgradeButton", "#UpgradeNoteCanBuy");
  // The wild ball comes with every colour.
  choose("wild", "EnablePurchaseUpgradeButton", "#UpgradeNoteCanBuy");
  powerups.ShowPowerupUpgrade("Blue");
  choose("slow", "EnablePurchaseUpgradeButton", "#UpgradeNoteCanBuy");
  EventSystem::Get().FireEvent("ResetPowerupUpgradeScreen");
  choose("fireball", "DisablePurchaseUpgradeButton", "#UpgradeNoteUnmet");
}

TEST_F(PowerupUpgradesTest, TheLastPurchaseToTheTopAnnouncesEveryPowerupUpgradedAndAMaxedOneCostsNothing) {
  // Rules without levels (thirteen here) never hold it back.
  Get("slow").SetLevel(3);
  Get("wild").SetLevel(3);
  Get("fireball").SetLevel(2);
  account.coins = 600;
  EventLog log(kShopEvents);
  powerups.PurchaseUpgrade("fireball");
  EXPECT_EQ(log.Count("AllPowerupsUpgradedToMax"), 1);
  EXPECT_TRUE(powerups.AreAllPowerupsAtMaxLevel());
  // At the top the purchase charges nothing and keeps the level.
  powerups.PurchaseUpgrade("fireball");
  EXPECT_EQ(account.coins, 100);
  EXPECT_EQ(Get("fireball").GetCurrentLevel(), 3);
  EXPECT_EQ(log.Count("AllPowerupsUpgradedToMax"), 2);
  Get("wild").SetLevel(2);
  EXPECT_FALSE(powerups.AreAllPowerupsAtMaxLevel());
}

TEST_F(PowerupUpgradesTest, ACostIsShownWithTheThousandsDelimiter) {
  EventLog log(kShopEvents);
  Get("slow").SetLevel(2);
  powerups.PopulateUpgradeScreen("slow");
  const std::string delimiter = UnicodeToUtf8(LookupLocalizedString("#ThousandDelimiter"));
  EXPECT_EQ(TextOf(log, "CurrentPowerupCost"),
            "1" + delimiter + "234" + delimiter + "567 " + UnicodeToUtf8(LookupLocalizedString("#UpgradeCostUnit")));
}

TEST_F(PowerupUpgradesTest, SetPowerupLevelTakesAKnownNameAndALevelTheRuleHas) {
  struct Case {
    std::string arguments;
    int level;     // fireball's level after it
    int refills;   // shop fillings
    std::string line;
  };
  const std::string usage = "SetPowerupLevel: Incorrect usage \"%s\"; should be: SetPowerupLevel <powerupName> <level>";
  auto usageOf = [&](const std::string& arguments) {
    std::string line = usage;
    return line.replace(line.find("%s"), 2, arguments);
  };
  const std::string longWord(1024, 'f');
  const Case cases[] = {
      {"fireball 2", 2, 1, ""},
      {"  FireBall\t3 extra", 3, 1, ""},
      {"fireball 9", 1, 1, ""},
      {"fireball -1", 1, 1, ""},
      {"fireball 99999999999", 1, 1, ""},
      {"fireball", 1, 0, usageOf("fireball")},
      {"", 1, 0, usageOf("")},
      {"fireball two", 1, 0, usageOf("fireball two")},
      {longWord + " 2", 1, 0, usageOf(longWord + " 2")},
      {"firebal 2", 1, 0, "Powerup \"firebal\" not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.substr(0, 40));
    Get("fireball").SetLevel(c.level == 1 ? 1 : 0);
    account.coins = 7;
    EventLog log(kShopEvents);
    testing::LogCapture captured;
    powerups.SetPowerupLevelCommand(c.arguments);
    EXPECT_EQ(Get("fireball").GetCurrentLevel(), c.level);
    EXPECT_EQ(log.Count("UIDisplayPowerupName"), c.refills);
    EXPECT_EQ(account.coins, 7);
    if (!c.line.empty()) {
      EXPECT_TRUE(captured.Has(c.line, Rgba::kYellow)) << captured.All();
    }
  }
}

TEST_F(PowerupUpgradesTest, TheConsoleCommandsAreRegisteredAtStartUpAndCompleteTheNames) {
  // A running command system of its own, and the commands registered into it.
  powerups.Shutdown();
  InternalCommand::ResetGlobalRegistrationForTesting();
  GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
  GameVarManager vars;
  CommandSystem commands;
  vars.Startup();
  commands.Startup();
  powerups.Startup();
  account.coins = 250;
  testing::LogCapture captured;
  commands.ExecuteCommandString("SetPowerupLevel FireBall 1; UpgradePowerup firebal; UpgradePowerup fireball");
  EXPECT_EQ(Get("fireball").GetCurrentLevel(), 2);
  EXPECT_EQ(account.coins, 50);
  EXPECT_TRUE(captured.Has("Powerup \"firebal\" not found.", Rgba::kYellow)) << captured.All();
  const InternalCommand* upgrade = commands.FindCommand("UpgradePowerup");
  ASSERT_NE(upgrade, nullptr);
  EXPECT_EQ(upgrade->help, "Upgrades the given powerup by one level");
  EXPECT_EQ(upgrade->GetCompletions("FI"), std::vector<std::string>{"fireball"});
  const InternalCommand* setLevel = commands.FindCommand("SetPowerupLevel");
  ASSERT_NE(setLevel, nullptr);
  EXPECT_EQ(setLevel->GetCompletions("s"), (std::vector<std::string>{"slow", "stop", "speedshot", "scorpion", "sandstorm"}));
  powerups.Shutdown();
  EXPECT_EQ(commands.FindCommand("UpgradePowerup"), nullptr);
  commands.Shutdown();
  vars.Shutdown();
  GameVarManager::SetCommandLineSource({});
  InternalCommand::ResetGlobalRegistrationForTesting();
  powerups.Startup();
}

TEST_F(PowerupUpgradesTest, AColourRevealsTheEntriesOfItsRulesAndOfTheWildOnesOnly) {
  const std::vector<std::string> entries = {"ShowPowerupUpgradefireball", "ShowPowerupUpgradeslow",
                                            "ShowPowerupUpgradewild"};
  struct Case {
    const char* color;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Red", {"ShowPowerupUpgradewild", "ShowPowerupUpgradefireball"}},
      {"blue", {"ShowPowerupUpgradeslow", "ShowPowerupUpgradewild"}},
      {"green", {"ShowPowerupUpgradewild"}},
      {"Wild", {}},
      {"purple", {"ShowPowerupUpgradewild"}},
      {"teal", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    EventLog log(entries);
    powerups.ShowPowerupUpgrade(c.color);
    // In registry order: reverse, slow, stop, wild, ..., fireball.
    EXPECT_EQ(log.order, c.shown);
  }
}

// The shop was filled for a player who could buy; the defaults (another
// player chosen or made) leave it with nothing chosen: no cost, an empty
// note and Buy faded.
TEST_F(PowerupUpgradesTest, TheDefaultsSetEveryLevelToZeroAndShowNoSelection) {
  account.coins = 1000;
  powerups.SetSelectedPowerupName("fireball");
  powerups.PopulateUpgradeScreen("fireball");
  Get("fireball").SetLevel(3);
  EventLog log({"CurrentPowerupCost", "UIDisplayUpgradeNote", "EnablePurchaseUpgradeButton",
                "DisablePurchaseUpgradeButton"});
  std::unique_ptr<ProfileChunk> chunk = GetProfileChunkCreators().Create("Powerups");
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->GetVersion(), 1u);
  chunk->SetDefaults(&powerups);
  EXPECT_EQ(Get("fireball").GetCurrentLevel(), 0);
  std::string text;
  log.last.at("CurrentPowerupCost").Get("Text", &text);
  EXPECT_EQ(text, "#NoPowerupSelected");
  ASSERT_EQ(log.Count("UIDisplayUpgradeNote"), 1);
  EXPECT_EQ(TextOf(log, "UIDisplayUpgradeNote"), "");
  EXPECT_EQ(log.Count("EnablePurchaseUpgradeButton"), 0);
  EXPECT_EQ(log.Count("DisablePurchaseUpgradeButton"), 1);
}

// The chunk: one little-endian value per rule, in the registry's order.
class PowerupsChunkTest : public PowerupUpgradesTest {
 protected:
  static std::string Values(const std::vector<std::uint32_t>& values) {
    ProfileOutput out;
    for (std::uint32_t value : values) out.WriteU32(value);
    return out.Bytes();
  }
  // Defaults first, as the profile system applies them, then the read.
  bool Read(const std::string& bytes) {
    chunk.SetDefaults(&powerups);
    ProfileInput in(bytes);
    const bool accepted = chunk.Read(&powerups, in);
    return accepted && !in.Failed() && in.Remaining() == 0;
  }
  std::vector<int> Levels() {
    std::vector<int> levels;
    for (const auto& rule : powerups.GetRules().GetRules()) levels.push_back(rule->GetCurrentLevel());
    return levels;
  }
  PowerupsProfileChunk chunk;
};

TEST_F(PowerupsChunkTest, TheLevelsRoundTripInTheTablesOrder) {
  Get("slow").SetLevel(1);
  Get("wild").SetLevel(2);
  Get("fireball").SetLevel(3);
  ProfileOutput out;
  chunk.Write(&powerups, out);
  // reverse, slow, stop, wild, colorbomb, colorsort, fireball, ..., trainblocker: 64 bytes.
  std::vector<std::uint32_t> expected(16, 0);
  expected[1] = 1;
  expected[3] = 2;
  expected[6] = 3;
  EXPECT_EQ(out.Bytes(), Values(expected));
  const std::string saved = out.Bytes();
  ASSERT_TRUE(Read(saved));
  std::vector<int> levels(16, 0);
  levels[1] = 1;
  levels[3] = 2;
  levels[6] = 3;
  EXPECT_EQ(Levels(), levels);
}

TEST_F(PowerupsChunkTest, AChunkOfAnotherSizeGivesTheValuesItHoldsWholeAndNeverMore) {
  std::vector<std::uint32_t> full(16, 1);
  full[6] = 7;  // fireball has four levels: 7 is ignored, the default 0 stays
  std::vector<std::uint32_t> longer = full;
  longer.push_back(2);
  longer.push_back(3);
  struct Case {
    const char* what;
    std::string bytes;
    int slow, fireball;
    bool mismatch;
  };
  const Case cases[] = {
      {"whole, fireball 7", Values(full), 1, 0, false},
      {"empty", "", 0, 0, true},
      {"one value", Values({2}), 0, 0, true},
      {"two values", Values({2, 3}), 3, 0, true},
      {"two and a half values", Values({2, 3}) + std::string("\x02\x00", 2), 3, 0, true},
      {"seven values", Values({0, 2, 0, 0, 0, 0, 2}), 2, 2, true},
      {"eighteen values", Values(longer), 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Get("slow").SetLevel(3);
    Get("fireball").SetLevel(3);
    testing::LogCapture captured;
    EXPECT_TRUE(Read(c.bytes));
    EXPECT_EQ(Get("slow").GetCurrentLevel(), c.slow);
    EXPECT_EQ(Get("fireball").GetCurrentLevel(), c.fireball);
    EXPECT_EQ(captured.All().find("instead of 64") != std::string::npos, c.mismatch) << captured.All();
  }
}

// A level a rule has no level for (the rule file gives fewer levels this
// time, or none at all) plays as the defaults' level but is saved again as
// stored, as are the levels of rules this game does not have (a newer
// game's); a purchase above it is saved, and the defaults of a new player
// forget it.
TEST_F(PowerupsChunkTest, LevelsNoRuleCanPlayAreSavedAgainAsStored) {
  std::vector<std::uint32_t> stored(16, 0);
  stored[1] = 2;  // slow: four levels
  stored[6] = 7;  // fireball: four levels
  stored[9] = 3;  // lightningbolt: no levels in this file
  std::vector<std::uint32_t> newer = stored;
  newer.push_back(5);
  newer.push_back(6);
  ASSERT_TRUE(Read(Values(newer)));
  EXPECT_EQ(Get("slow").GetCurrentLevel(), 2);
  EXPECT_EQ(Get("fireball").GetCurrentLevel(), 0);
  EXPECT_EQ(Get("lightningbolt").GetCurrentLevel(), 0);
  ProfileOutput out;
  chunk.Write(&powerups, out);
  EXPECT_EQ(out.Bytes(), Values(newer));

  // Bought past what was stored: the purchase counts.
  Get("fireball").SetLevel(1);
  Get("slow").SetLevel(3);
  newer[1] = 3;
  ProfileOutput bought;
  chunk.Write(&powerups, bought);
  EXPECT_EQ(bought.Bytes(), Values(newer));

  chunk.SetDefaults(&powerups);
  ProfileOutput fresh;
  chunk.Write(&powerups, fresh);
  EXPECT_EQ(fresh.Bytes(), Values(std::vector<std::uint32_t>(16, 0)));
}

// The rule file refused at start-up (its error box answered No): the rules
// hold what was read before the error, and the player's levels are read all
// the same, so that the next save keeps every one of them.
TEST_F(PowerupsChunkTest, ARefusedRuleFileStillHasThePlayersLevelsRead) {
  files.Add("GamePieceFlavors.txt", powertest::kFlavors);
  files.Add("PowerupRules.txt", FourLevels("Reverse", "red", {0, 40, 80, 140}) +
                                    FourLevels("Slow", "blue", {0, -1, 80, 140}) +
                                    FourLevels("Fireball", "red", {0, 40, 80, 140}));
  std::vector<std::string> asked;
  EventConnection listening = EventSystem::Get().RegisterHandler(
      "OnSubsystemStartupProfileRequested", [&asked](const NamedParams& params) {
        std::string name;
        params.Get("Name", &name);
        asked.push_back(name);
      });
  Powerups preloaded;
  testing::LogCapture captured;
  preloaded.Preload();
  listening.disconnect();
  EXPECT_TRUE(captured.Contains("the powerup rules could not be read")) << captured.All();
  EXPECT_EQ(asked, std::vector<std::string>{"Powerups"});

  // As the profile system serves that request: defaults, then the chunk.
  std::vector<std::uint32_t> stored(16, 0);
  stored[0] = 3;  // reverse: read whole
  stored[1] = 2;  // slow: one level read before the error
  stored[6] = 3;  // fireball: never read
  chunk.SetDefaults(&preloaded);
  const std::string bytes = Values(stored);
  ProfileInput in(bytes);
  ASSERT_TRUE(chunk.Read(&preloaded, in));
  EXPECT_EQ(preloaded.FindRule("reverse")->GetCurrentLevel(), 3);
  EXPECT_EQ(preloaded.FindRule("slow")->GetCurrentLevel(), 0);
  ProfileOutput out;
  chunk.Write(&preloaded, out);
  EXPECT_EQ(out.Bytes(), Values(stored));
}

}  // namespace
}  // namespace tesk
