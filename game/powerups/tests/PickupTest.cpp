// The sixteen pickups: what each posts and plays when caught, in which
// order, with which of its rule's values.

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/powerups/FallingCatchablePowerups.h"
#include "game/powerups/PowerupRuleKinds.h"
#include "game/powerups/tests/PowerupTestSupport.h"

namespace tesk {
namespace {

using powertest::RuleBlock;
using shootertest::EventLog;

// Sixteen kinds: the fixture reads one rule for each, and the check at the start of the table test
// compares the case count with the rule count, so a kind added here needs its own case there.
const char* const kKinds[] = {"Reverse",   "Slow",          "Stop",        "Wild",          "ColorBomb", "ColorSort",
                              "Fireball",  "ColorCloud",    "SpeedShot",   "LightningBolt", "MatchHighlighter",
                              "Net",       "Scorpion",      "ColorReplacer", "Sandstorm",   "TrainBlocker"};

class PickupTest : public powertest::PowerupFixture {
 protected:
  // Every rule is read with the same arguments, so all kinds share the one colour event that
  // Watched lists.
  PickupTest() {
    s_isTwoPlayerGame = 0;
    std::string text;
    for (const char* kind : kKinds) text += RuleBlock(kind, "red", 1, 2);
    Read(text);
    // The colour the scene hands out for a pickup; the colour bomb's "Flavor" is expected to be
    // blue for this reason.
    scene.picked = Flavor("blue");
  }
  // Reset here as well as in the constructor, so a test that switches to two players cannot leak
  // that state into the next.
  ~PickupTest() override { s_isTwoPlayerGame = 0; }

  // Every pickup is made at (300, 200) with no velocity; only the kind and the owning player vary.
  std::unique_ptr<FallingCatchablePowerup> Make(const std::string& kind, Players player = PLAYER_1) {
    return Rule(kind).CreateCatchable(scene, Vector2(300, 200), Vector2(0, 0), player);
  }
  // Only these events are logged; any other event a catch posts is not checked.
  static std::vector<std::string> Watched() {
    std::vector<std::string> names{"DisplayFloatingText", "PlayShooterCatchEffect", "OnCatchPowerup",
                                   "PlaySound",           "OnCatchPowerupColorred", "CatchableCaught"};
    for (const char* kind : kKinds) names.push_back(std::string("OnCatchPowerup") + kind);
    // The match highlighter's case expects its event under this spelling, which the loop over
    // kKinds does not produce.
    names.push_back("OnCatchPowerupMatchHiglighter");
    return names;
  }
};

TEST_F(PickupTest, CatchingAReversePostsItsEventsInOrder) {
  auto pickup = Make("reverse");
  EventLog events(Watched());
  pickup->Catch(PLAYER_1);
  // The exact order matters: the floating text and shooter effect come before the general
  // announcement, and "CatchableCaught" comes last.
  EXPECT_EQ(events.order, (std::vector<std::string>{"DisplayFloatingText", "PlayShooterCatchEffect", "OnCatchPowerup",
                                                    "OnCatchPowerupReverse", "PlaySound", "OnCatchPowerupColorred",
                                                    "CatchableCaught"}));
  EXPECT_EQ(events.sounds, std::vector<std::string>{"CatchPowerupReverse"});
  PowerupRule* rule = nullptr;
  Players player = PLAYER_NONE;
  // The general announcement carries the rule object itself and the catching player.
  EXPECT_EQ(events.last["OnCatchPowerup"].Get("Rule", &rule), NamedParams::kFound);
  EXPECT_EQ(events.last["OnCatchPowerup"].Get("Player", &player), NamedParams::kFound);
  EXPECT_EQ(rule, &Rule("reverse"));
  EXPECT_EQ(player, PLAYER_1);
  EXPECT_TRUE(pickup->IsCaught());
}

TEST_F(PickupTest, EveryKindPostsItsOwnEventAndSound) {
  struct Case {
    const char* kind;
    bool announces;        // "OnCatchPowerup"
    const char* event;
    bool eventCarriesBag;
    const char* sound;
  } cases[] = {
      {"reverse", true, "OnCatchPowerupReverse", true, "CatchPowerupReverse"},
      {"slow", true, "OnCatchPowerupSlow", false, "CatchPowerupSlow"},
      {"stop", true, "OnCatchPowerupStop", false, "CatchPowerupStop"},
      {"wild", true, "OnCatchPowerupWild", false, "CatchPowerupWild"},
      {"colorbomb", false, "OnCatchPowerupColorBomb", true, "CatchPowerupColorBomb"},
      {"colorsort", false, "OnCatchPowerupColorSort", true, "CatchPowerupColorSort"},
      {"fireball", true, "OnCatchPowerupFireball", true, "CatchPowerupFireball"},
      {"colorcloud", true, "OnCatchPowerupColorCloud", true, "CatchPowerupColorCloud"},
      {"speedshot", true, "OnCatchPowerupSpeedShot", false, "CatchPowerupSpeedShot"},
      {"lightningbolt", true, "OnCatchPowerupLightningBolt", true, "CatchPowerupLightning"},
      {"matchhighlighter", true, "OnCatchPowerupMatchHiglighter", true, "CatchPowerupMatchHighlighter"},
      {"net", true, "OnCatchPowerupNet", true, "CatchPowerupNet"},
      {"scorpion", false, "OnCatchPowerupScorpion", true, "CatchPowerupScorpion"},
      {"colorreplacer", true, "OnCatchPowerupColorReplacer", true, "CatchPowerupColorReplacer"},
      {"sandstorm", true, "OnCatchPowerupSandstorm", true, "CatchPowerupSandstorm"},
      {"trainblocker", true, "OnCatchPowerupTrainBlocker", true, "CatchPowerupTrainBlocker"},
  };
  // Keeps the table complete: with sixteen rules read, a missing or extra case fails here before
  // any catch.
  ASSERT_EQ(std::size(cases), rules.GetCount());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto pickup = Make(c.kind);
    EventLog events(Watched());
    pickup->Catch(PLAYER_1);
    // Three kinds (colorbomb, colorsort, scorpion) catch without the general announcement but
    // still post their own event.
    EXPECT_EQ(events.Count("OnCatchPowerup"), c.announces ? 1 : 0);
    EXPECT_EQ(events.Count(c.event), 1);
    EXPECT_EQ(events.sounds, std::vector<std::string>{c.sound});
    Players player = PLAYER_NONE;
    // Compares whether "Player" is present with eventCarriesBag, so a kind whose event gains or
    // loses the player fails either way.
    EXPECT_EQ(events.last[c.event].Get("Player", &player) == NamedParams::kFound, c.eventCarriesBag);
  }
}

TEST_F(PickupTest, ThePickupsReadTheirRulesCurrentLevelWhenCaught) {
  // Level 1 reads 10 everywhere, level 2 reads 20; counts are truncated.
  Rule("colorbomb").GetLevels()[1]->SetParameter("numTrains", 2.9f);
  Rule("scorpion").GetLevels()[1]->SetParameter("numBalls", 7.9f);
  // Level 1 (the second level) holds 20 for radius and duration, and that is what the fireball and
  // net are expected to post.
  for (const char* kind : {"colorbomb", "scorpion", "fireball", "net"}) Rule(kind).SetLevel(1);
  EventLog events(Watched());
  Make("colorbomb")->Catch(PLAYER_1);
  Make("scorpion")->Catch(PLAYER_1);
  Make("fireball")->Catch(PLAYER_1);
  Make("net")->Catch(PLAYER_1);
  int trains = -1, balls = -1;
  float radius = 0, duration = 0;
  GamePieceFlavor flavor;
  EXPECT_EQ(events.last["OnCatchPowerupColorBomb"].Get("NumTrainsToEffect", &trains), NamedParams::kFound);
  EXPECT_EQ(events.last["OnCatchPowerupColorBomb"].Get("Flavor", &flavor), NamedParams::kFound);
  EXPECT_EQ(events.last["OnCatchPowerupScorpion"].Get("NumBalls", &balls), NamedParams::kFound);
  EXPECT_EQ(events.last["OnCatchPowerupFireball"].Get("ExplosionRadius", &radius), NamedParams::kFound);
  EXPECT_EQ(events.last["OnCatchPowerupNet"].Get("Duration", &duration), NamedParams::kFound);
  EXPECT_EQ(trains, 2);
  EXPECT_EQ(flavor.GetName(), "blue");
  EXPECT_EQ(balls, 7);
  EXPECT_FLOAT_EQ(radius, 20.0f);
  EXPECT_FLOAT_EQ(duration, 20.0f);
  // A level without numTrains posts 0.
  Rule("colorsort").GetLevels()[0]->parameters.clear();
  Make("colorsort")->Catch(PLAYER_1);
  EXPECT_EQ(events.last["OnCatchPowerupColorSort"].Get("NumTrainsToEffect", &trains), NamedParams::kFound);
  EXPECT_EQ(trains, 0);
}

TEST_F(PickupTest, TheColourShotTakesTheColourOfThePickupCaughtLast) {
  // The pickups are made green then red but caught red then green, so the shot colour follows the
  // order of catches, not of creation.
  scene.picked = Flavor("green");
  auto green = Make("colorcloud");
  scene.picked = Flavor("red");
  auto red = Make("colorcloud");
  auto& cloud = static_cast<PowerupRuleColorCloud&>(Rule("colorcloud"));
  red->Catch(PLAYER_1);
  EXPECT_EQ(cloud.GetShotFlavor().GetName(), "red");
  green->Catch(PLAYER_1);
  EXPECT_EQ(cloud.GetShotFlavor().GetName(), "green");
  // The colour is set before "OnCatchPowerup" asks the rule for its shot.
  scene.picked = Flavor("blue");
  auto replacer = Make("colorreplacer");
  std::string seen;
  // Reads the shot colour while "OnCatchPowerup" is being handled, which proves it is set before
  // that event fires.
  EventConnection connection = EventSystem::Get().RegisterHandler("OnCatchPowerup", [&](const NamedParams&) {
    seen = static_cast<PowerupRuleColorReplacer&>(Rule("colorreplacer")).GetShotFlavor().GetName();
  });
  replacer->Catch(PLAYER_1);
  // Disconnected before the checks, so the handler, which captures the local `seen`, never runs
  // after this test ends.
  connection.disconnect();
  EXPECT_EQ(seen, "blue");
}

TEST_F(PickupTest, ASecondPlayersCatchIsNotCountedAsTheFirstPlayers) {
  s_isTwoPlayerGame = 1;
  auto pickup = Make("slow", PLAYER_2);
  EventLog events(Watched());
  pickup->Catch(PLAYER_2);
  // A second player's catch posts no "CatchableCaught", yet the general announcement still names
  // that player.
  EXPECT_EQ(events.Count("CatchableCaught"), 0);
  Players player = PLAYER_NONE;
  EXPECT_EQ(events.last["OnCatchPowerup"].Get("Player", &player), NamedParams::kFound);
  EXPECT_EQ(player, PLAYER_2);
}

}  // namespace
}  // namespace tesk
