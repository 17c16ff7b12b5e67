// Ball flavours: matching, lookups in each player's set, random draws,
// the ball-set file and its errors.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// The fixture's registry gives player 2 the glass set, as EachPlayerLooksUpInItsOwnSet shows.
class FlavorTest : public ::testing::Test, public objtest::ObjectFixture {};

// Handles with the same name match across sets. Wild matches everything, even the empty handle,
// which matches nothing else, not even itself. Each case is checked both ways round.
TEST_F(FlavorTest, MatchingTable) {
  // A second definition named "red" (another set) matches by name.
  const GamePieceFlavor red = Flavor("red"), blue = Flavor("blue"), wild = Flavor("wild"), none;
  const GamePieceFlavor glassRed = Flavor("red", PLAYER_2);
  ASSERT_TRUE(red.IsSet() && blue.IsSet() && wild.IsSet() && glassRed.IsSet());
  // Same name but different definitions: the handles are unequal, yet they match.
  ASSERT_NE(red, glassRed);
  const struct {
    GamePieceFlavor a, b;
    bool matches;
  } cases[] = {
      {red, red, true},   {red, glassRed, true}, {red, blue, false},  {wild, red, true},
      {blue, wild, true}, {wild, wild, true},    {none, none, false}, {none, red, false},
      {none, wild, true}, {wild, none, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Matches(c.b), c.matches) << c.a.GetName() << " / " << c.b.GetName();
    EXPECT_EQ(c.b.Matches(c.a), c.matches) << c.b.GetName() << " / " << c.a.GetName();
  }
}

TEST_F(FlavorTest, HandlesAnswerTheirDefinitionAndEmptyOnesTheDefaults) {
  const GamePieceFlavor red = Flavor("RED");  // names are looked up lower-cased
  EXPECT_EQ(red.GetName(), "red");
  EXPECT_EQ(red.GetTint(), Rgba(200, 30, 30, 255));
  EXPECT_EQ(red.GetBallRollAnimName(0), "Ball_red");
  // Only frame 0 has an animation name here; frame 1 gives an empty string.
  EXPECT_EQ(red.GetBallRollAnimName(1), "");
  EXPECT_FALSE(red.IsWild() || red.IsForceBall());
  EXPECT_TRUE(Flavor("wild").IsWild());
  EXPECT_TRUE(Flavor("forceball").IsForceBall());
  // A default handle answers with an empty name and white.
  const GamePieceFlavor none;
  EXPECT_EQ(none.GetName(), "");
  EXPECT_EQ(none.GetTint(), Rgba(255, 255, 255, 255));
  EXPECT_EQ(none.GetBallRollAnimName(0), "");
  EXPECT_FALSE(Flavor("green").IsSet());
}

// A table keyed by flavour reads in the order the definitions were made,
// whatever their addresses: here the later ones lie lower in memory, as a
// different run's heap may place them. An order taken from the addresses
// made a seeded level play differently from one run to the next.
TEST(FlavorOrder, HandlesOrderByWhenTheirDefinitionsWereMadeNotByAddress) {
  // Raw storage for three definitions, so that their addresses can be chosen.
  alignas(GamePieceFlavorDef) unsigned char place[3][sizeof(GamePieceFlavorDef)];
  GamePieceFlavorDef* made[3];
  for (int i = 0; i < 3; ++i) {
    // Constructing into place[2 - i] puts made[0] at the highest address and made[2] at the
    // lowest, the reverse of the order they were made in.
    made[i] = new (place[2 - i]) GamePieceFlavorDef();
    made[i]->name = std::string(1, static_cast<char>('a' + i));
  }
  ASSERT_LT(static_cast<void*>(made[2]), static_cast<void*>(made[0]));
  std::map<GamePieceFlavor, int> table;
  // Inserted out of order too, so neither insertion order nor address order could produce "abc".
  for (int i : {2, 0, 1}) table[GamePieceFlavor(made[i])] = i;
  // The empty handle sorts before every definition and shows as "-".
  table[GamePieceFlavor()] = -1;
  std::string order;
  for (const auto& [flavor, count] : table) order += flavor.IsSet() ? flavor.GetName() : "-";
  EXPECT_EQ(order, "-abc");
  // Placement new needs the destructors to be called by hand.
  for (GamePieceFlavorDef* def : made) def->~GamePieceFlavorDef();
}

TEST_F(FlavorTest, EachPlayerLooksUpInItsOwnSet) {
  EXPECT_EQ(Flavor("red", PLAYER_NONE).GetBallRollAnimName(0), "Ball_red");
  EXPECT_EQ(Flavor("red", PLAYER_1).GetBallRollAnimName(0), "Ball_red");
  // Player 2's lookups go to the glass set.
  EXPECT_EQ(Flavor("red", PLAYER_2).GetBallRollAnimName(0), "Ball_glass_red");
  EXPECT_FALSE(Flavor("wild", PLAYER_2).IsSet());  // the glass set has no wild ball
  EXPECT_EQ(GamePieceFlavor::GetCurrentSetSoundPostfix(PLAYER_1), "");
  EXPECT_EQ(GamePieceFlavor::GetCurrentSetSoundPostfix(PLAYER_2), "_glass");
  testing::LogCapture log;
  // An undefined player logs an error and still answers from the normal set.
  EXPECT_EQ(Flavor("red", static_cast<Players>(7)).GetBallRollAnimName(0), "Ball_red");
  EXPECT_TRUE(log.Contains("GamePieceFlavor::GetDefForFlavorName - Player parameter is undefined"));
}

TEST_F(FlavorTest, TheSecondPlayerTakesTheSetAfterTheFirstPlayersAndWrapsAround) {
  BallSetRegistry& registry = GetBallSetRegistry();
  // A default BallSet named "amber" makes three sets.
  registry.GetSets()["amber"].name = "amber";  // sets now sort amber, glass, normal
  const struct {
    const char* chosen;
    const char* second;
  } cases[] = {{"amber", "glass"}, {"glass", "normal"}, {"normal", "amber"}, {"GLASS", "normal"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(registry.SetCurrentSets(c.chosen));
    EXPECT_EQ(registry.GetCurrentSet(PLAYER_2)->name, c.second) << c.chosen;
  }
  // An unknown name changes nothing.
  EXPECT_FALSE(registry.SetCurrentSets("onyx"));
  // Still "glass", as set by the last case above.
  EXPECT_EQ(registry.GetCurrentSet(PLAYER_1)->name, "glass");
  // A handle keeps its definition when the set changes.
  ASSERT_TRUE(registry.SetCurrentSets("normal"));
  // A handle taken under "normal" keeps that definition after the switch, while new lookups use
  // glass.
  const GamePieceFlavor red = Flavor("red");
  ASSERT_TRUE(registry.SetCurrentSets("glass"));
  EXPECT_EQ(red.GetBallRollAnimName(0), "Ball_red");
  EXPECT_EQ(Flavor("red").GetBallRollAnimName(0), "Ball_glass_red");
}

TEST_F(FlavorTest, RandomDrawsComeOnlyFromUsableNames) {
  // A fixed seed keeps the draws the same on every run.
  SeedRandom(99);
  testing::LogCapture log;
  int counts[2] = {0, 0};
  for (int i = 0; i < 2000; ++i) {
    const GamePieceFlavor f =
        GamePieceFlavor::GetRandomFlavor({"red", "green", "forceball", "blue", "blue"}, PLAYER_1, true);
    ASSERT_TRUE(f.IsSet());
    ASSERT_FALSE(f.IsForceBall());
    ++counts[f.GetName() == "red" ? 0 : 1];
  }
  // "blue" is listed twice: about two draws in three.
  EXPECT_NEAR(counts[1] / 2000.0, 2.0 / 3.0, 0.04);
  EXPECT_TRUE(log.Contains("Could not find flavor named green."));

  // Nothing usable: the empty flavour and one error line, never a hang.
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {}, {"green", "orange"}, {"forceball"}}) {
    // Mark lets Errors count only the lines logged from here on.
    log.Mark();
    EXPECT_FALSE(GamePieceFlavor::GetRandomFlavor(names, PLAYER_1, true).IsSet());
    EXPECT_EQ(log.Errors().size(), 1u) << log.All();
  }
  // With false, the force ball may be drawn.
  EXPECT_TRUE(GamePieceFlavor::GetRandomFlavor({"forceball"}, PLAYER_1, false).IsForceBall());
}

TEST_F(FlavorTest, UnlockedSetsAreCountedByTheirPointThreshold) {
  const struct {
    int points, sets;
  } cases[] = {{-1, 0}, {0, 1}, {999, 1}, {1000, 2}, {50000, 2}};
  for (const auto& c : cases) EXPECT_EQ(GamePieceFlavor::CountBallSetsUnlockedAt(c.points), c.sets) << c.points;
}

// --- the ball-set file ----------------------------------------------------------

class BallSetFileTest : public ::testing::Test, public objtest::ObjectFixture {
 protected:
  // Cleared so that only the parsed text fills the registry.
  BallSetFileTest() { GetBallSetRegistry().Clear(); }
  void Read(const std::string& text) {
    // The file name given here is the one every error message must name.
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(text, "GamePieceFlavors.txt");
  }
};

TEST_F(BallSetFileTest, NamesAreLowerCasedAndTheFirstOfTwoEqualNamesStays) {
  // Names are lower-cased, quoted or not. "Normal" and "NORMAL" are one key, and the first set
  // stays (display name One). Within it, "Blue" and "blue" collide and the first, with tint 10 20
  // 30, stays, which leaves three flavours.
  Read(R"(AvailableFlavors { Red "BLUE" Wild ForceBall }
          Set "Normal" { DisplayName One Description "First" Cost 0 PointsRequired 0
            Flavor Blue { Tint 10 20 30 BallRollAnim Ball_blue }
            Flavor "WILD" { Tint 1 2 3 4 BallRollAnim Ball_wild }
            Flavor FORCEBALL { Tint 1 1 1 BallRollAnim Ball_iron }
            Flavor blue { Tint 9 9 9 BallRollAnim Ball_red } }
          Set "NORMAL" { DisplayName Two Description "Second" Cost 5 PointsRequired 5
            Flavor red { Tint 1 1 1 BallRollAnim Ball_red } })");
  BallSetRegistry& registry = GetBallSetRegistry();
  EXPECT_EQ(registry.GetAvailableFlavors(), (std::vector<std::string>{"red", "blue", "wild", "forceball"}));
  ASSERT_EQ(registry.GetSets().size(), 1u);
  const BallSet& set = registry.GetSets().at("normal");
  EXPECT_EQ(set.displayName, "One");
  EXPECT_EQ(set.soundPostfix, "");
  ASSERT_EQ(set.flavors.size(), 3u);
  // Three tint numbers give alpha 255; a fourth number sets alpha.
  EXPECT_EQ(set.flavors.at("blue").tint, Rgba(10, 20, 30, 255));
  EXPECT_EQ(set.flavors.at("wild").tint, Rgba(1, 2, 3, 4));
  // The wild and force-ball flags follow the flavour names.
  EXPECT_TRUE(set.flavors.at("wild").wild);
  EXPECT_FALSE(set.flavors.at("wild").forceBall);
  EXPECT_TRUE(set.flavors.at("forceball").forceBall);
  EXPECT_FALSE(set.flavors.at("blue").wild);
}

TEST_F(BallSetFileTest, ErrorsNameTheFileTheLineAndWhatWasWrong) {
  const std::string list = "AvailableFlavors { Red Blue }\n";
  const std::string head = "Set \"s\" { DisplayName d Description e Cost 1 PointsRequired 2\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {list + head + "Flavor Green { Tint 1 2 3 BallRollAnim Ball_red } }\n", "unknown flavor 'green' found."},
      {head + "Flavor Red { Tint 1 2 3 BallRollAnim Ball_red } }\n" + list, "unknown flavor 'red' found."},
      {list + head + "Flavor Red { Tint 1 2 3 BallRollAnim Ball_nothing } }\n",
       "Could not find ball roll anim name 'Ball_nothing'."},
      {list + head + "Flavor Red { BallRollAnim Ball_red } }\n", "Required key 'Tint' has not been set!"},
      {list + head + "Flavor Red { Tint 1 2 3 } }\n", "Required key 'ballrollanim' has not been set!"},
      {list + head + "}\n", "Required key 'Flavor' has not been set!"},
      {list + "Set \"s\" { Description e Cost 1 PointsRequired 2 Flavor Red { Tint 1 2 3 BallRollAnim Ball_red } }\n",
       "Required key 'displayname' has not been set!"},
      {list + head + "Flavor Red { Tint 1 2 3 BallRollAnim Ball_red } Colour 3 }\n", "Unknown key 'Colour'"},
      {list + "Set s { }\n", "on line number 2"},
      {list, "Required key 'Set' has not been set!"},
      {"AvailableFlavors { Red Blue\n\n", "on line number 1"},
      {"AvailableFlavors { Red Blue\n\n", "is not closed"},
      {list + head + "Flavor Red { Tint 1 2 3 BallRollAnim Ball_red } Cost x }\n", "line number 3"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so one case's leftovers cannot change the next.
    GetBallSetRegistry().Clear();
    try {
      Read(c.text);
      // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
      ADD_FAILURE() << c.text << "was accepted";
    } catch (const TeskException& error) {
      // Each message must hold both the expected text and the file name.
      EXPECT_NE(error.GetMessage().find(c.message), std::string::npos) << c.text << "\n" << error.GetMessage();
      EXPECT_NE(error.GetMessage().find("GamePieceFlavors.txt"), std::string::npos) << error.GetMessage();
    }
  }
  // An open list never adds empty names.
  for (const std::string& name : GetBallSetRegistry().GetAvailableFlavors()) EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace tesk
