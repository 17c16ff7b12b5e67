// The powerup rules: the sixteen kinds in their fixed order, the rule file
// "PowerupRules.txt" (values, levels, errors), the level parameters and the
// upgrade-level operations, and the wild kind's shot.

#include <gtest/gtest.h>

#include "engine/core/TeskException.h"
#include "game/powerups/PowerupRuleKinds.h"
#include "game/powerups/tests/PowerupTestSupport.h"
#include "game/shooter/ShooterAmmo.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using powertest::PowerupFixture;
using powertest::RuleBlock;

// The base fixture supplies the registry and the Read, Rule and Flavor helpers used below.
class PowerupRuleTest : public PowerupFixture {};

// Find matches a kind's name in any letter case but not a prefix: "SpeedShot" gives the rule at
// index 8, and "speed" gives nothing.
TEST_F(PowerupRuleTest, TheSixteenKindsAreRegisteredInTheirFixedOrder) {
  const std::vector<std::string> expected = {
      "reverse",   "slow",          "stop", "wild", "colorbomb", "colorsort",     "fireball",  "colorcloud",
      "speedshot", "lightningbolt", "matchhighlighter", "net", "scorpion", "colorreplacer", "sandstorm",
      "trainblocker"};
  std::vector<std::string> names;
  for (const auto& rule : rules.GetRules()) names.push_back(rule->GetName());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(rules.Find("SpeedShot"), rules.GetRules()[8].get());
  EXPECT_EQ(rules.Find("speed"), nullptr);
  // A rule the file never mentions keeps its initial values.
  const PowerupRule& net = Rule("net");
  EXPECT_EQ(net.GetSpawnWeight(), 0.0f);
  EXPECT_FALSE(net.GetAssociatedFlavor().IsSet());
  EXPECT_EQ(net.GetNumLevels(), 0);
  EXPECT_EQ(net.GetIcon(), nullptr);
  EXPECT_FALSE(net.GetCatchTextColor().has_value());
}

// Names of the flavour and of level parameters are stored lower-cased, a leading slash is dropped
// from icon paths, and quotes are optional for the underlay icon.
TEST_F(PowerupRuleTest, ABlockFillsItsRuleWithEveryValueAndLevel) {
  Read(R"(
    // A comment, then a block with every key.
    Powerup SpeedShot
    {
      AssociatedFlavor "Blue"
      SpawnWeight 0.01
      OnlySpawnWhenTrainsInDanger
      CatchText "#CatchSpeedShot"
      CatchTextColor 10 20 30 40
      Icon "/gfx/icons/speed"
      UnderlayIcon gfx/icons/under
      DisplayName "#SpeedShot"
      Description "Faster shots"
      Level { Duration 5 SPEEDMODIFIER 0.5 }
      Level { cost 25 description "#Second" numTrains 2.9 numBalls 7.9 extra 3 extra 4 }
    }
  )");
  const PowerupRule& rule = Rule("speedshot");
  EXPECT_EQ(rule.GetAssociatedFlavor().GetName(), "blue");
  EXPECT_FLOAT_EQ(rule.GetSpawnWeight(), 0.01f);
  EXPECT_TRUE(rule.OnlySpawnWhenTrainsInDanger());
  EXPECT_EQ(rule.GetCatchText(), "#CatchSpeedShot");
  EXPECT_EQ(rule.GetCatchTextColor().value(), Rgba(10, 20, 30, 40));
  EXPECT_EQ(testing::FakeTextures::NameOf(rule.GetIcon()), "gfx/icons/speed");
  EXPECT_EQ(testing::FakeTextures::NameOf(rule.GetUnderlayIcon()), "gfx/icons/under");
  EXPECT_TRUE(rule.GetIcon()->IsPermanent());
  EXPECT_TRUE(rule.GetUnderlayIcon()->IsPermanent());
  EXPECT_EQ(rule.GetDisplayName(), "#SpeedShot");
  EXPECT_EQ(rule.GetDescription(), "Faster shots");
  ASSERT_EQ(rule.GetNumLevels(), 2);
  // The first level: the parameters only, names lower-cased.
  const PowerupRuleLevel& first = *rule.GetLevels()[0];
  EXPECT_EQ(first.cost, 0);
  EXPECT_EQ(first.description, "");
  EXPECT_EQ(first.parameters, (std::map<std::string, float>{{"duration", 5.0f}, {"speedmodifier", 0.5f}}));
  EXPECT_FLOAT_EQ(rule.GetDuration(), 5.0f);
  EXPECT_FLOAT_EQ(rule.GetSpeedModifier(), 0.5f);
  EXPECT_EQ(rule.GetNumTrains(), 0);
  // The next-level cost and description come from the second level's cost and description.
  EXPECT_EQ(rule.GetNextLevelCost(), 25);
  EXPECT_EQ(rule.GetNextLevelDescription(), "#Second");
  // The second: truncated counts, a repeated word keeps its last value.
  const PowerupRuleLevel& second = *rule.GetLevels()[1];
  // GetParameter matches in any case, and of the two extra values the later one, 4, is kept.
  EXPECT_FLOAT_EQ(second.GetParameter("EXTRA"), 4.0f);
  // The rule was bound as const, so the cast is needed to move it to its second level.
  const_cast<PowerupRule&>(rule).IncrementLevel();
  // numTrains 2.9 is truncated to 2, while numBalls keeps its fraction, 7.9.
  EXPECT_EQ(rule.GetNumTrains(), 2);
  EXPECT_FLOAT_EQ(rule.GetNumBalls(), 7.9f);
  EXPECT_EQ(rule.GetLevelDescription(), "#Second");
}

// Levels count from 0, so with four levels 3 is the last: there the next cost is 0 with the
// max-level text, incrementing stays, and SetLevel(4) is refused.
TEST_F(PowerupRuleTest, LevelOperationsStopAtTheLastLevelAndRefuseLevelsBeyondIt) {
  Read(RuleBlock("Slow", "red", 1.0f, 4));
  PowerupRule& slow = Rule("slow");
  slow.SetLevel(3);
  EXPECT_EQ(slow.GetCurrentLevel(), 3);
  EXPECT_EQ(slow.GetNextLevelCost(), 0);
  EXPECT_EQ(slow.GetNextLevelDescription(), "#AtMaxLevel");
  slow.IncrementLevel();
  EXPECT_EQ(slow.GetCurrentLevel(), 3);
  slow.SetLevel(4);
  EXPECT_EQ(slow.GetCurrentLevel(), 3);
  slow.SetLevel(1);
  EXPECT_EQ(slow.GetCurrentLevel(), 1);
  EXPECT_FLOAT_EQ(slow.GetDuration(), 20.0f);
  // A rule without levels answers 0 and an empty description.
  PowerupRule& stop = Rule("stop");
  EXPECT_EQ(stop.GetDuration(), 0.0f);
  EXPECT_EQ(stop.GetDurationCount(), 0);
  EXPECT_EQ(stop.GetNumTrains(), 0);
  EXPECT_EQ(stop.GetLevelDescription(), "");
  EXPECT_EQ(stop.GetNextLevelCost(), 0);
}

// An unknown kind is logged in yellow and skipped; two blocks for the net in different letter
// cases meet in one rule, the later block's flavour and weight win, and levels add up, 1 + 2 = 3.
TEST_F(PowerupRuleTest, UnknownKindsAreSkippedAndASecondBlockAppendsLevels) {
  testing::LogCapture log;
  Read(RuleBlock("speed", "red", 1.0f, 1) + RuleBlock("Net", "green", 2.0f, 1) +
       RuleBlock("NET", "blue", 3.0f, 2));
  EXPECT_TRUE(log.Has("Can't find powerup for rule definition 'speed'", Rgba::kYellow)) << log.All();
  const PowerupRule& net = Rule("net");
  EXPECT_EQ(net.GetAssociatedFlavor().GetName(), "blue");
  EXPECT_FLOAT_EQ(net.GetSpawnWeight(), 3.0f);
  EXPECT_EQ(net.GetNumLevels(), 3);
}

TEST_F(PowerupRuleTest, FileErrorsNameTheFileAndLineAndKeepTheValuesReadBefore) {
  // The parser's error box is answered No for every case below.
  testing::MessageBoxAnswer no(MessageBoxResult::No);
  const std::string head = "Powerup Fireball {\n AssociatedFlavor red\n";
  const std::string rest = " CatchText x\n CatchTextColor 1 2 3 4\n Icon i\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Powerup"},
      {"// nothing\n", "Powerup"},
      {head + " SpawnWeight 0\n" + rest + "}", "Weight must be bigger than 0"},
      {head + " SpawnWeight -1\n" + rest + "}", "Weight must be bigger than 0"},
      {"Powerup Fireball {\n AssociatedFlavor Mauve\n SpawnWeight 1\n" + rest + "}",
       "Tried to assign unknown game piece flavor 'Mauve' to powerup 'fireball'."},
      {"Powerup Fireball {\n SpawnWeight 1\n" + rest + "}", "Required key 'AssociatedFlavor' has not been set!"},
      {head + rest + "}", "Required key 'spawnweight' has not been set!"},
      {head + " SpawnWeight 1\n CatchTextColor 1 2 3 4\n Icon i\n}", "Required key 'catchtext' has not been set!"},
      {head + " SpawnWeight 1\n CatchText x\n Icon i\n}", "Required key 'catchtextcolor' has not been set!"},
      {head + " SpawnWeight 1\n CatchText x\n CatchTextColor 1 2 3 4\n}", "Required key 'icon' has not been set!"},
      // The flag stands alone: "true" is read as the next key.
      {head + " SpawnWeight 1\n OnlySpawnWhenTrainsInDanger true\n" + rest + "}", "Unknown key 'true'"},
      {head + " SpawnWeight 1\n SpawnWeight 2\n" + rest + "}", "more than once"},
      {head + " SpawnWeight 1\n" + rest + " Level { description \"two\nlines\" }\n}",
       "Illegal EOL found inside quoted string."},
      {head + " SpawnWeight 1\n" + rest + " Level { description unquoted }\n}", "quoted"},
      {head + " SpawnWeight 1\n" + rest + " Level { duration long }\n}", "line number 7"},
      {head + " SpawnWeight 1\n" + rest + " Level { duration 3\n", "Level"},
      // A purchase takes the cost from the player's coins: below 0 it would give them.
      {head + " SpawnWeight 1\n" + rest + " Level { cost -5 description \"#x\" }\n}",
       "on key 'Level': \nThe level's cost on line 7 is -5; a cost is 0 or more coins."},
      {head + " SpawnWeight 1\n" + rest + " Level {\n  cost 0\n }\n Level {\n  cost -2147483648\n }\n}",
       "The level's cost on line 11 is -2147483648; a cost is 0 or more coins."},
      {head + " SpawnWeight 1\n" + rest + " Level 3\n}", "Level"},
  };
  // Each case parses into a fresh registry and must throw a TeskException whose message holds the
  // expected text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PowerupRuleRegistry fresh;
    RegisterPowerupRules(fresh);
    try {
      PowerupRuleParser(fresh).ParseText(c.text, "PowerupRules.txt");
      ADD_FAILURE() << "no error";
    } catch (const TeskException& error) {
      EXPECT_NE(error.GetMessage().find(c.message), std::string::npos) << "[" << error.GetMessage() << "]";
      // The two short texts, the empty one and the comment alone, are not checked for the file's
      // name.
      if (c.text.size() > 20) {
        EXPECT_NE(error.GetMessage().find("PowerupRules.txt"), std::string::npos) << error.GetMessage();
      }
    }
  }
  // Values are written as they are read: the flavour before the bad weight stays.
  PowerupRuleRegistry partial;
  RegisterPowerupRules(partial);
  EXPECT_THROW(PowerupRuleParser(partial).ParseText(head + " SpawnWeight 0\n" + rest + "}", "PowerupRules.txt"),
               TeskException);
  EXPECT_EQ(partial.Find("fireball")->GetAssociatedFlavor().GetName(), "red");
  EXPECT_EQ(partial.Find("fireball")->GetSpawnWeight(), 0.0f);
}

// Wild's projectile is a ball of the wild flavour and it makes no effect; colorcloud keeps the
// flavour it is given for its shot, and fireball takes the call without a check here.
TEST_F(PowerupRuleTest, TheWildKindShootsAWildBallAndTheOthersMakeNothingOfTheirOwnYet) {
  std::unique_ptr<ShooterAmmo> shot = Rule("wild").CreateProjectile();
  auto* ball = dynamic_cast<BallProjectile*>(shot.get());
  ASSERT_NE(ball, nullptr);
  EXPECT_TRUE(ball->GetBallFlavor().IsWild());
  EXPECT_EQ(Rule("wild").CreateEffect(PLAYER_1), nullptr);
  // The colour kinds keep the colour they are given for their shot.
  auto& cloud = static_cast<PowerupRuleColorCloud&>(Rule("colorcloud"));
  EXPECT_FALSE(cloud.GetShotFlavor().IsSet());
  cloud.SetFlavor(Flavor("green"));
  EXPECT_EQ(cloud.GetShotFlavor().GetName(), "green");
  // The others ignore it.
  Rule("fireball").SetFlavor(Flavor("green"));
}

}  // namespace
}  // namespace tesk
