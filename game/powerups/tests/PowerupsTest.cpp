// The Powerups subsystem: which powerup a match releases (candidates by
// colour, allowed names, danger and the train blocker; the weighted choice),
// spawning by name, the enabled flag, reward codes and the name completer.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/tests/PowerupTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using powertest::RuleBlock;
using shootertest::EventLog;

class PowerupsTest : public powertest::PowerupFixture {
 protected:
  // Sets the shared two-player flag to 0 before each test, so every test here starts as a
  // one-player game no matter what an earlier test left in that static.
  PowerupsTest() { s_isTwoPlayerGame = 0; }
  // Resets the static train blocker hook to null. Without this, the lambda one test installs would
  // outlive it; one such lambda captures a local by reference.
  ~PowerupsTest() override { Powerups::SetTrainBlockerCanSpawnAnother(nullptr); }

  void ReadInto(Powerups& subsystem, const std::string& text) {
    // Parses the rule text straight into the subsystem's own rule set, giving "PowerupRules.txt"
    // as the source name, so each test builds exactly the rules it needs.
    PowerupRuleParser(subsystem.GetRules()).ParseText(text, "PowerupRules.txt");
  }

  // The name of the pickup a match of `flavor` releases, or "" for none.
  std::string Spawned(Powerups& subsystem, const std::string& flavor, const std::vector<std::string>* allowed = nullptr,
                      bool danger = false) {
    // Every spawn uses the same position and PLAYER_1, so only colour, allowed list and danger
    // vary. A null pickup becomes "", which lets the test gather results in a set of names.
    auto pickup = subsystem.SpawnPowerupForFlavor(scene, Flavor(flavor), Vector2(100, 100), danger, allowed, PLAYER_1);
    return pickup ? pickup->GetRule()->GetName() : "";
  }

  // What seed makes the next draw satisfy `wanted`.
  static unsigned SeedWhoseDraw(const std::function<bool(int)>& wanted) {
    // Tries seeds from 1 upward and reseeds before each trial, so the returned seed reproduces
    // that first draw. There is no upper bound: the predicate must be satisfiable.
    for (unsigned seed = 1;; ++seed) {
      SeedRandom(seed);
      if (wanted(Random())) return seed;
    }
  }

  // One subsystem per test, filled by ReadInto before any spawn.
  Powerups powerups;
};

TEST_F(PowerupsTest, AMatchReleasesOnlyRulesOfItsColourThatTheListAndDangerAllow) {
  // Names come back lower-cased ("Reverse" spawns as "reverse"), which is why the expected sets
  // are lower case.
  ReadInto(powerups, RuleBlock("Reverse", "red", 1) + RuleBlock("Fireball", "red", 1) +
                         RuleBlock("Stop", "red", 1, 1, "OnlySpawnWhenTrainsInDanger\n") +
                         RuleBlock("Slow", "blue", 1) + RuleBlock("Wild", "wild", 1));
  EventLog events({"PlaySound"});
  std::set<std::string> seen, seenInDanger;
  // A fixed seed makes the 200 pairs of draws the same on every run, so the sets of seen names are
  // stable.
  SeedRandom(5);
  for (int i = 0; i < 200; ++i) {
    seen.insert(Spawned(powerups, "red"));
    seenInDanger.insert(Spawned(powerups, "red", nullptr, true));
  }
  // The wild rule is a candidate of every colour; the danger rule only in danger.
  EXPECT_EQ(seen, (std::set<std::string>{"reverse", "fireball", "wild"}));
  EXPECT_EQ(seenInDanger, (std::set<std::string>{"reverse", "fireball", "stop", "wild"}));
  EXPECT_EQ(events.sounds.front(), "SpawnPowerup");
  // The allowed names compare exactly.
  const std::vector<std::string> exact{"fireball"}, spelled{"Fireball", "slow"};
  // Every seed from 1 to 49 must give fireball: the list leaves it the only red candidate, so the
  // draw has no effect.
  for (unsigned seed = 1; seed < 50; ++seed) {
    SeedRandom(seed);
    EXPECT_EQ(Spawned(powerups, "red", &exact), "fireball");
  }
  // No candidate: any registered rule, with a warning.
  testing::LogCapture log;
  SeedRandom(3);
  // "Fireball" differs in case and "slow" is blue, so no red candidate passes the exact list and
  // the fallback to a registered rule is taken.
  EXPECT_NE(Spawned(powerups, "red", &spelled), "");
  EXPECT_TRUE(log.Has("No valid powerups associated with matching flavor red, spawning a registered powerup at random",
                      Rgba::kYellow))
      << log.All();
}

// A level that names its powerups (a Nile level's AllowablePowerups) never
// gets another one, even when none of its own matches the colour.
TEST_F(PowerupsTest, WithoutACandidateTheDrawStaysAmongTheLevelsOwnPowerups) {
  // None of these rules is black, so every black match in this test goes to the fallback.
  ReadInto(powerups, RuleBlock("Reverse", "red", 1) + RuleBlock("Slow", "blue", 1) + RuleBlock("Fireball", "green", 1) +
                         RuleBlock("Stop", "blue", 1));
  struct Case {
    const char* name;
    std::vector<std::string> allowed;
    std::set<std::string> expected;
  } cases[] = {
      {"two of its own", {"slow", "stop"}, {"slow", "stop"}},
      {"one of its own and an unknown name", {"fireball", "nothing"}, {"fireball"}},
      {"only unknown names", {"nothing"}, {""}},
      {"a list naming none", {}, {"reverse", "slow", "fireball", "stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> seen;
    // Each case reseeds with the same value, so the cases differ only in their allowed lists.
    SeedRandom(11);
    // Black matches no rule: every draw is a fallback.
    for (int i = 0; i < 200; ++i) seen.insert(Spawned(powerups, "black", &c.allowed));
    // A list of only unknown names spawns nothing (""), while an empty list restricts nothing and
    // any of the four rules can come.
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(PowerupsTest, AWildMatchTakesItsColourFromTheScene) {
  ReadInto(powerups, RuleBlock("Slow", "blue", 1) + RuleBlock("Reverse", "red", 1));
  // The scene's picked colour is what a wild match resolves to; here blue, so only Slow is a
  // candidate.
  scene.picked = Flavor("blue");
  for (unsigned seed = 1; seed < 30; ++seed) {
    SeedRandom(seed);
    EXPECT_EQ(Spawned(powerups, "wild"), "slow");
  }
  // The colour request the subsystem made to the scene set lastExcludedForce.
  EXPECT_TRUE(scene.lastExcludedForce);
  // A scene without a chooser gives no colour: nothing matches, any rule comes.
  scene.picked = GamePieceFlavor();
  testing::LogCapture log;
  EXPECT_NE(Spawned(powerups, "wild"), "");
  EXPECT_TRUE(log.Contains("No valid powerups associated with matching flavor wild")) << log.All();
}

TEST_F(PowerupsTest, WhileDisabledMatchesReleaseNothingButNamesStillSpawn) {
  ReadInto(powerups, RuleBlock("Slow", "blue", 1));
  powerups.SetEnabled(false);
  EventLog events({"PlaySound"});
  SeedRandom(11);
  // Records the first draw after seed 11 so the next check can prove the disabled spawn consumed
  // no random number.
  const int firstDraw = Random();
  SeedRandom(11);
  EXPECT_EQ(Spawned(powerups, "blue"), "");
  EXPECT_EQ(Random(), firstDraw);  // nothing was drawn
  EXPECT_TRUE(events.sounds.empty());
  // Lookup by name ignores case ("SLOW" finds "slow"), works while disabled and plays the spawn
  // sound.
  auto given = powerups.SpawnPowerupByName("SLOW", scene, Vector2(10, 20), PLAYER_1);
  ASSERT_NE(given, nullptr);
  EXPECT_STREQ(given->GetRule()->GetName(), "slow");
  EXPECT_EQ(events.sounds, std::vector<std::string>{"SpawnPowerup"});
  // "slowly" is not a rule name and nothing spawns, so names are not matched by prefix; no sound
  // plays either.
  EXPECT_EQ(powerups.SpawnPowerupByName("slowly", scene, Vector2(), PLAYER_1), nullptr);
  EXPECT_EQ(events.sounds.size(), 1u);
}

TEST_F(PowerupsTest, ABlackMatchOffersNoSecondTrainBlockerUntilTheFirstHasDestroyedABall) {
  ReadInto(powerups, RuleBlock("TrainBlocker", "black", 1) + RuleBlock("Sandstorm", "black", 1) +
                         RuleBlock("Slow", "blue", 1));
  bool canSpawnAnother = false;
  // The hook is static and reads canSpawnAnother by reference, so flipping the local changes what
  // the next spawn sees.
  Powerups::SetTrainBlockerCanSpawnAnother([&] { return canSpawnAnother; });
  std::set<std::string> seen;
  SeedRandom(5);
  for (int i = 0; i < 100; ++i) {
    // Upper-case "BLACK" still matches the black rules.
    seen.insert(Spawned(powerups, "BLACK"));
  }
  EXPECT_EQ(seen, std::set<std::string>{"sandstorm"});
  canSpawnAnother = true;
  seen.clear();
  // The same seed as the first loop, so the only difference between the two loops is the hook's
  // answer.
  SeedRandom(5);
  for (int i = 0; i < 100; ++i) {
    seen.insert(Spawned(powerups, "black"));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"trainblocker", "sandstorm"}));
}

TEST_F(PowerupsTest, WhenTheBlockerWasTheOnlyCandidateAnyOtherRuleComes) {
  ReadInto(powerups, RuleBlock("TrainBlocker", "black", 1) + RuleBlock("Slow", "blue", 1));
  // The blocker is the only black rule and the hook always refuses it, so every draw falls back.
  Powerups::SetTrainBlockerCanSpawnAnother([] { return false; });
  std::set<std::string> seen;
  SeedRandom(5);
  for (int i = 0; i < 100; ++i) {
    seen.insert(Spawned(powerups, "black"));
  }
  EXPECT_EQ(seen.count("trainblocker"), 0u);
  // The fallback never spawns the blocker and never spawns nothing.
  EXPECT_EQ(seen.count(""), 0u);
}

TEST_F(PowerupsTest, TheWeightedChoiceTakesTheFirstRuleWhoseRunningWeightReachesTheDraw) {
  PowerupRule& light = Rule("reverse");
  PowerupRule& heavy = Rule("slow");
  light.SetSpawnWeight(1.0f);
  heavy.SetSpawnWeight(3.0f);
  const std::vector<PowerupRule*> both{&light, &heavy};
  // r / 32767 x 4 <= 1 answers the first.
  const int limit = 32767 / 4;
  SeedRandom(SeedWhoseDraw([&](int r) { return r <= limit; }));
  EXPECT_EQ(Powerups::ChooseWeightedRule(both), &light);
  // The draw 8192, about 1.00003 and the nearest to the boundary, is skipped; any larger draw
  // passes light's 1 and lands in heavy's running weight of 4.
  SeedRandom(SeedWhoseDraw([&](int r) { return r > limit + 1; }));
  EXPECT_EQ(Powerups::ChooseWeightedRule(both), &heavy);
  // A draw of 0 answers the first whatever its weight.
  PowerupRule& unread = Rule("stop");
  SeedRandom(SeedWhoseDraw([](int r) { return r == 0; }));
  EXPECT_EQ(Powerups::ChooseWeightedRule({&unread, &heavy}), &unread);
  SeedRandom(SeedWhoseDraw([](int r) { return r > 0; }));
  EXPECT_EQ(Powerups::ChooseWeightedRule({&unread, &heavy}), &heavy);
}

TEST_F(PowerupsTest, RewardCodesRaiseLevelsButNeverLowerThem) {
  std::string text;
  // Reverse 4 levels at 0, slow 4 levels at 3, stop 2 levels, fireball none.
  text += RuleBlock("Reverse", "red", 1, 4) + RuleBlock("Slow", "red", 1, 4) + RuleBlock("Stop", "red", 1, 2);
  ReadInto(powerups, text);
  powerups.FindRule("slow")->SetLevel(3);
  // Startup is what makes the subsystem answer RewardCodePowerupLevel; after Shutdown it stops
  // answering.
  powerups.Startup();
  auto fire = [](const char* powerup, unsigned level, bool withCode = true) {
    NamedParams params;
    if (withCode) params.Set("Code", 77u);
    params.Set("Level", level);
    params.Set("Powerup", std::string(powerup));
    EventSystem::Get().FireEvent("RewardCodePowerupLevel", &params);
  };
  // "ALL" takes reverse from 0 to 2, leaves slow at 3 because levels only rise, and leaves stop
  // (two levels) and fireball (none here) at 0.
  fire("ALL", 2);
  EXPECT_EQ(powerups.FindRule("reverse")->GetCurrentLevel(), 2);
  EXPECT_EQ(powerups.FindRule("slow")->GetCurrentLevel(), 3);
  EXPECT_EQ(powerups.FindRule("stop")->GetCurrentLevel(), 0);
  EXPECT_EQ(powerups.FindRule("fireball")->GetCurrentLevel(), 0);
  fire("Reverse", 3, false);  // without "Code" nothing happens
  EXPECT_EQ(powerups.FindRule("reverse")->GetCurrentLevel(), 2);
  fire("Reverse", 3);
  EXPECT_EQ(powerups.FindRule("reverse")->GetCurrentLevel(), 3);
  fire("Reverse", 1);
  EXPECT_EQ(powerups.FindRule("reverse")->GetCurrentLevel(), 3);
  // An unknown powerup name changes nothing and must not fail.
  fire("nothing", 1);
  powerups.Shutdown();
  // Sent after Shutdown, so slow keeps 3 even though the level asked for is lower.
  fire("slow", 1);
  EXPECT_EQ(powerups.FindRule("slow")->GetCurrentLevel(), 3);
}

TEST_F(PowerupsTest, TheCompleterListsTheNamesTheWordBegins) {
  // The matches come in the subsystem's own order, not sorted, so the vector is compared in that
  // order.
  EXPECT_EQ(powerups.CompletePowerupName("co"),
            (std::vector<std::string>{"colorbomb", "colorsort", "colorcloud", "colorreplacer"}));
  EXPECT_EQ(powerups.CompletePowerupName("CO"), powerups.CompletePowerupName("co"));
  // A word containing a space matches no name.
  EXPECT_TRUE(powerups.CompletePowerupName("co lor").empty());
  // An empty word matches every name, 16 in all.
  EXPECT_EQ(powerups.CompletePowerupName("").size(), 16u);
  EXPECT_TRUE(powerups.CompletePowerupName("xyz").empty());
}

}  // namespace
}  // namespace tesk
