#include <gtest/gtest.h>

#include <map>

#include "engine/core/Random.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterAmmoSelectionStrategy.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

// A train as the strategies read it: its balls by colour on the track (and
// those not yet on it), its danger state and chain-reaction answers.
class FakeTrain : public AmmoTrain {
 public:
  FakeTrain(Players player, std::map<std::string, int> balls) : player(player), balls(std::move(balls)) {}
  Players GetPlayer() const override { return player; }
  void GetFlavorsPresent(FlavorCountTable& table, bool onTrackOnly, bool excludeForceBalls) const override {
    auto add = [&](const std::map<std::string, int>& counts) {
      for (const auto& [name, count] : counts) {
        const GamePieceFlavor flavor = GamePieceFlavor::FromName(name, PLAYER_1);
        if (excludeForceBalls && flavor.IsForceBall()) continue;
        table[flavor] += count;
      }
    };
    add(balls);
    if (!onTrackOnly) add(offTrack);
  }
  bool IsLeadPieceInDanger() const override { return danger; }
  float GetLeadDistanceToEnd() const override { return distance; }
  GamePieceFlavor FindDangerChainReactionFlavor(int count) const override {
    askedCount = count;
    return chainFlavor.empty() ? GamePieceFlavor() : GamePieceFlavor::FromName(chainFlavor, PLAYER_1);
  }
  FlavorCountTable FindChainReactionFlavors() const override {
    FlavorCountTable table;
    for (const auto& [name, weight] : weights) table[GamePieceFlavor::FromName(name, PLAYER_1)] = weight;
    return table;
  }

  Players player;
  std::map<std::string, int> balls;
  std::map<std::string, int> offTrack;
  bool danger = false;
  float distance = 0.0f;
  std::string chainFlavor;
  std::map<std::string, int> weights;
  mutable int askedCount = 0;
};

class FakeContext : public AmmoSelectionContext {
 public:
  std::vector<const AmmoTrain*> GetTrains() const override {
    std::vector<const AmmoTrain*> list;
    for (const FakeTrain& train : trains) list.push_back(&train);
    return list;
  }
  std::vector<std::string> GetAllowableFlavors() const override { return allowable; }
  std::unique_ptr<ShooterAmmo> PopFrontAmmo() override {
    if (queue.empty()) return nullptr;
    auto front = std::move(queue.front());
    queue.erase(queue.begin());
    return front;
  }

  std::vector<FakeTrain> trains;
  std::vector<std::string> allowable{"red", "blue"};
  std::vector<std::unique_ptr<ShooterAmmo>> queue;
};

class AmmoSelectionStrategyTest : public shootertest::ShooterFixture {
 protected:
  ~AmmoSelectionStrategyTest() override { PercentChanceDangerAmmoSelectionPicksChainReaction = 0.75f; }

  // The colours of n selections, each from a fresh seed of the table's row.
  static std::map<std::string, int> Tally(ShooterAmmoSelectionStrategy& strategy, const GamePieceFlavor* held,
                                          Players player = PLAYER_1, int n = 200) {
    std::map<std::string, int> tally;
    SeedRandom(1234);
    for (int i = 0; i < n; ++i) {
      auto ammo = strategy.SelectNextAmmo(held, player, true);
      ++tally[ammo ? ammo->GetFlavor()->GetName() : "(none)"];
    }
    return tally;
  }
  static std::string Name(const std::unique_ptr<ShooterAmmo>& ammo) {
    return ammo ? ammo->GetFlavor()->GetName() : "(none)";
  }

  FakeContext context;
};

TEST_F(AmmoSelectionStrategyTest, ClassicPlainSelectionAvoidsTheHeldColour) {
  ClassicShooterAmmoSelectionStrategy classic(context);
  // No balls: nothing to give.
  EXPECT_EQ(classic.SelectNextAmmo(nullptr, PLAYER_1, true), nullptr);

  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 3}, {"blue", 2}});
  context.trains.emplace_back(PLAYER_2, std::map<std::string, int>{{"green", 5}});
  const GamePieceFlavor red = Flavor("red");
  const GamePieceFlavor wild = Flavor("wild");
  const GamePieceFlavor none;
  struct Case {
    const GamePieceFlavor* held;
    std::map<std::string, int> expected;
  };
  const Case cases[] = {
      {&red, {{"blue", 200}}},                       // never the held colour
      {&wild, {{"blue", 92}, {"red", 108}}},         // a wild ball: no redraw
      {nullptr, {{"blue", 92}, {"red", 108}}},       // nothing held
      {&none, {{"blue", 92}, {"red", 108}}},         // a special shot matches no colour
  };
  for (const Case& c : cases) {
    const auto tally = Tally(classic, c.held);
    EXPECT_EQ(tally.count("green"), 0u) << "the other player's train";
    EXPECT_EQ(tally.count("(none)"), 0u);
    if (c.held == &red) EXPECT_EQ(tally, c.expected);
    else EXPECT_EQ(tally.size(), 2u);
  }
  // One colour on the field, that colour held: it comes again.
  context.trains[0].balls = {{"red", 4}};
  EXPECT_EQ(Name(classic.SelectNextAmmo(&red, PLAYER_1, true)), "red");
}

TEST_F(AmmoSelectionStrategyTest, ClassicDangerSelectionPrefersTheChainReactionColour) {
  ClassicShooterAmmoSelectionStrategy classic(context);
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 3}, {"blue", 3}});
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"green", 3}, {"red", 1}});
  FakeTrain& far = context.trains[0];
  FakeTrain& near = context.trains[1];
  far.danger = near.danger = true;
  far.distance = 300;
  near.distance = 100;
  near.chainFlavor = "green";
  near.weights = {{"green", 2}};
  far.chainFlavor = "blue";
  const GamePieceFlavor red = Flavor("red");
  const GamePieceFlavor green = Flavor("green");
  const GamePieceFlavor wild = Flavor("wild");

  PercentChanceDangerAmmoSelectionPicksChainReaction = 1.0f;
  EXPECT_EQ(Name(classic.SelectNextAmmo(&red, PLAYER_1, true)), "green") << "the train nearest the end";
  EXPECT_EQ(near.askedCount, 15);
  EXPECT_EQ(far.askedCount, 0);
  // Nothing held or a wild ball held: the chain colour is not given by the
  // first step, the weighted pick still finds green.
  EXPECT_EQ(Name(classic.SelectNextAmmo(nullptr, PLAYER_1, true)), "green");
  EXPECT_EQ(Name(classic.SelectNextAmmo(&wild, PLAYER_1, true)), "green");

  // Green held and plentiful near the lead: it is left out of the weighted
  // pick, which then has nothing and falls back to the plain selection.
  const auto tally = Tally(classic, &green);
  EXPECT_EQ(tally.count("green"), 0u);
  EXPECT_EQ(tally.at("red") + tally.at("blue"), 200);

  // Equal distances: the first in the list wins.
  far.distance = 100;
  PercentChanceDangerAmmoSelectionPicksChainReaction = 1.0f;
  EXPECT_EQ(Name(classic.SelectNextAmmo(&red, PLAYER_1, true)), "blue");
}

TEST_F(AmmoSelectionStrategyTest, ClassicWeightedWalkFollowsTheWeights) {
  ClassicShooterAmmoSelectionStrategy classic(context);
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 1}, {"blue", 1}, {"green", 1}});
  context.trains[0].danger = true;
  context.trains[0].weights = {{"red", 1}, {"blue", 3}, {"green", 0}};
  PercentChanceDangerAmmoSelectionPicksChainReaction = 0.0f;
  const auto tally = Tally(classic, nullptr, PLAYER_1, 400);
  EXPECT_EQ(tally.count("green"), 0u);
  EXPECT_GT(tally.at("blue"), 2 * tally.at("red"));
}

TEST_F(AmmoSelectionStrategyTest, AvailabilityPerKind) {
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 2}});
  context.trains[0].offTrack = {{"blue", 1}};
  context.trains.emplace_back(PLAYER_NONE, std::map<std::string, int>{{"green", 2}});
  ClassicShooterAmmoSelectionStrategy classic(context);
  BattleAmmoSelectionStrategy battle(context);
  TreasureHunterAmmoSelectionStrategy hunter(context);
  NileShooterAmmoSelectionStrategy nile(context);
  PuzzleShooterAmmoSelectionStrategy puzzle(context);
  struct Case {
    ShooterAmmoSelectionStrategy* strategy;
    const char* flavor;
    bool available;
  };
  const Case cases[] = {
      {&classic, "red", true},    {&classic, "blue", true},    {&classic, "green", false},
      {&classic, "wild", true},   {&battle, "green", true},    {&battle, "forceball", true},
      {&battle, "wild", true},    {&hunter, "blue", false},    {&hunter, "green", true},
      {&hunter, "wild", false},   {&nile, "wild", true},       {&nile, "blue", false},
      {&puzzle, "blue", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.strategy->IsFlavorStillAvailable(Flavor(c.flavor), PLAYER_1, true), c.available) << c.flavor;
  }
  // The scene's check keeps shots without a colour.
  EXPECT_TRUE(hunter.AcceptsFlavor(nullptr, PLAYER_1, 1));
  context.trains.clear();
  EXPECT_FALSE(classic.IsFlavorStillAvailable(Flavor("red"), PLAYER_1, true));
}

TEST_F(AmmoSelectionStrategyTest, BattleTwoKeyRuleCanReturnTheHeldColour) {
  BattleAmmoSelectionStrategy battle(context);
  context.trains.emplace_back(PLAYER_NONE, std::map<std::string, int>{{"red", 3}, {"blue", 3}});
  const GamePieceFlavor red = Flavor("red");
  const GamePieceFlavor blue = Flavor("blue");
  // The first key in the table's order is the one defined first.
  const GamePieceFlavor first = std::min(red, blue);
  const GamePieceFlavor second = std::max(red, blue);
  // Held first: a redraw of it falls back to the first key, the held one.
  EXPECT_EQ(Tally(battle, &first).size(), 2u);
  // Held second: the fallback is the other colour, never the held one.
  EXPECT_EQ(Tally(battle, &second).count(second.GetName()), 0u);
  // Three colours and a wild held: the first draw stands.
  context.trains[0].balls["green"] = 1;
  const GamePieceFlavor wild = Flavor("wild");
  EXPECT_EQ(Tally(battle, &wild).size(), 3u);
  // Three colours and red held: never red.
  EXPECT_EQ(Tally(battle, &red).count("red"), 0u);
  // Player 2's trains are not player 1's.
  context.trains.assign(1, FakeTrain(PLAYER_2, {{"green", 2}}));
  EXPECT_EQ(battle.SelectNextAmmo(nullptr, PLAYER_1, true), nullptr);
}

TEST_F(AmmoSelectionStrategyTest, TreasureHunterSkipsANearlyClearedHeldColour) {
  TreasureHunterAmmoSelectionStrategy hunter(context);
  context.trains.emplace_back(PLAYER_2, std::map<std::string, int>{{"red", 3}, {"blue", 5}});
  const GamePieceFlavor red = Flavor("red");
  EXPECT_EQ(Tally(hunter, &red).size(), 2u) << "three left: red can come";
  context.trains[0].balls["red"] = 2;
  EXPECT_EQ(Tally(hunter, &red).count("red"), 0u) << "two left: never red";
  context.trains[0].balls = {{"red", 1}};
  EXPECT_EQ(Tally(hunter, &red).at("red"), 200) << "the only colour";
  context.trains.clear();
  EXPECT_EQ(hunter.SelectNextAmmo(&red, PLAYER_1, true), nullptr);
}

TEST_F(AmmoSelectionStrategyTest, NileMayRepeatAndPuzzleHandsOutItsQueue) {
  NileShooterAmmoSelectionStrategy nile(context);
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 3}, {"blue", 5}});
  const GamePieceFlavor red = Flavor("red");
  EXPECT_EQ(Tally(nile, &red).size(), 2u);

  PuzzleShooterAmmoSelectionStrategy puzzle(context);
  context.queue.push_back(Ball("green"));
  EXPECT_EQ(Name(puzzle.SelectNextAmmo(&red, PLAYER_1, true)), "green");
  EXPECT_EQ(puzzle.SelectNextAmmo(&red, PLAYER_1, true), nullptr);
  EXPECT_EQ(puzzle.PickFlavor(PLAYER_1, true).GetName(), "wild");
}

TEST_F(AmmoSelectionStrategyTest, PickFlavorFallsBackToKnownAllowableNames) {
  ClassicShooterAmmoSelectionStrategy classic(context);
  context.allowable = {"nonsense", "forceball", "blue"};
  SeedRandom(5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(classic.PickFlavor(PLAYER_1, false).GetName(), "blue");
  const GamePieceFlavor* picked = classic.RandomFlavor(PLAYER_1, 1);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->GetName(), "blue");
  // Nothing known: no colour, no ball, and no endless draw.
  context.allowable = {"nonsense", "other"};
  EXPECT_FALSE(classic.PickFlavor(PLAYER_1, true).IsSet());
  EXPECT_EQ(classic.RandomFlavor(PLAYER_1, 1), nullptr);
  TreasureHunterAmmoSelectionStrategy hunter(context);
  EXPECT_FALSE(hunter.PickFlavor(PLAYER_1, true).IsSet());
  // The battle fallback keeps the ForceBall unless told to leave it out.
  BattleAmmoSelectionStrategy battle(context);
  context.allowable = {"forceball"};
  EXPECT_TRUE(battle.PickFlavor(PLAYER_1, false).IsForceBall());
  EXPECT_FALSE(battle.PickFlavor(PLAYER_1, true).IsSet());
}

TEST_F(AmmoSelectionStrategyTest, TheDangerWalkSkipsKeysWithoutABall) {
  ClassicShooterAmmoSelectionStrategy classic(context);
  context.trains.emplace_back(PLAYER_1, std::map<std::string, int>{{"red", 1}});
  context.trains[0].danger = true;
  PercentChanceDangerAmmoSelectionPicksChainReaction = 0.0f;
  // Only an empty key in the weights: the plain selection answers.
  class EmptyKeyTrain : public FakeTrain {
   public:
    using FakeTrain::FakeTrain;
    FlavorCountTable FindChainReactionFlavors() const override { return {{GamePieceFlavor(), 5}}; }
  };
  EmptyKeyTrain train(PLAYER_1, {{"red", 1}});
  train.danger = true;
  context.trains.clear();
  FakeContext single;
  class OneTrain : public AmmoSelectionContext {
   public:
    explicit OneTrain(const AmmoTrain& train) : m_train(train) {}
    std::vector<const AmmoTrain*> GetTrains() const override { return {&m_train}; }
    std::vector<std::string> GetAllowableFlavors() const override { return {}; }

   private:
    const AmmoTrain& m_train;
  } one(train);
  ClassicShooterAmmoSelectionStrategy strategy(one);
  EXPECT_EQ(Name(strategy.SelectNextAmmo(nullptr, PLAYER_1, true)), "red");
}

}  // namespace
}  // namespace tesk
