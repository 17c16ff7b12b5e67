// The ball-set shop: what it shows for a set, buying, using and changing
// sets, with the stand-in account for the profile and the statistics.
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/ShopEvents.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// The only events the fixture's recorder keeps. Seen() lists them in firing order, so the
// exact-sequence check in the first test covers just these names. AddToAnkhCoins and ChangeBallSet
// are kept so that charges and set changes show up too.
const std::vector<std::string> kShopEvents = {
    "UIDisplayItemName",    "UIDisplayItemDescription", "UIDisplayItemPointRequirement", "UIDisplayItemCost",
    "DisableUseItemButton", "EnableUseItemButton",      "EnablePurchaseItemButton",      "DisablePurchaseItemButton",
    "UISetItemIsLocked",    "UISetItemIsUnlocked",      "UISetItemIsInUse",              "UISetItemIsOwned",
    "AddToAnkhCoins",       "UIDisplayAnkhCoinCount",   "ChangeBallSet"};

// The tests rely on the fixture's registry holding "normal" and "glass". Glass needs 1000 points
// and costs 50 coins, as the first test's cases show.
class ShopTest : public ::testing::Test, public objtest::ObjectFixture {
 protected:
  // The account is installed and the shop's remembered selection is reset to "normal" before any
  // event fires, so every test starts from the same selection.
  ShopTest() : m_events(kShopEvents) {
    SetBallSetAccount(&account);
    GetBallSetRegistry().SetShopSelection("normal");
  }
  // The account is a member and dies with the fixture, so the global pointer to it is cleared
  // first.
  ~ShopTest() override { SetBallSetAccount(nullptr); }

  // "Params" is set only when given, so events such as PurchaseSelectedBallSet go out with no
  // Params key at all.
  void Fire(const char* name, const std::string& params = {}) {
    NamedParams p;
    if (!params.empty()) p.Set("Params", params);
    EventSystem::Get().FireEvent(name, &p);
  }
  // Clearing first makes Seen, Saw and TextOf report only what this selection and any later events
  // produced.
  void Select(const std::string& name) {
    m_events.Clear();
    Fire("SelectBallSetForPurchase", name);
  }
  // The events seen since the last Select, without their texts.
  std::vector<std::string> Seen() const { return m_events.Seen(); }
  // Returns the Text of the first recorded event with that name, read as a plain string or else as
  // a localised one. "(none)" means either no such event or one without Text; the two cannot be
  // told apart.
  std::string TextOf(const std::string& event) const {
    for (const NamedParams& p : m_events.Params()) {
      std::string name;
      p.Get("EventName", &name);
      if (name != event) continue;
      std::string text;
      if (p.Get("Text", &text) == NamedParams::kFound) return text;
      LocalizedString localized;
      if (p.Get("Text", &localized) == NamedParams::kFound) return NarrowString(localized);
    }
    return "(none)";
  }
  bool Saw(const std::string& event) const {
    for (const std::string& e : Seen()) {
      if (e == event) return true;
    }
    return false;
  }

  // An account of its own: its coins follow "AddToAnkhCoins", its set in use
  // "ChangeBallSet", as the stand-in's do.
  LocalBallSetAccount account;
  // Never called directly: the tests reach it only through the events sent by Fire.
  BallSetShop shop;
  tracktest::EventRecorder m_events;
};

// Glass stays locked below 1000 points whatever the coins. At 1000 points it is unlocked, and
// buying is enabled only from 50 coins.
TEST_F(ShopTest, AnUnownedSetShowsItsPriceAndWhetherItCanBeBought) {
  const struct {
    int points, coins;
    const char* purchase;
    const char* lock;
  } cases[] = {
      {999, 500, "DisablePurchaseItemButton", "UISetItemIsLocked"},
      {1000, 49, "DisablePurchaseItemButton", "UISetItemIsUnlocked"},
      {1000, 50, "EnablePurchaseItemButton", "UISetItemIsUnlocked"},
  };
  for (const auto& c : cases) {
    account.SetPointTotal(c.points);
    account.SetAnkhCoinCount(c.coins);
    // The name is given capitalised, yet the remembered selection checked at the end is "glass",
    // lower-cased.
    Select("Glass");
    EXPECT_EQ(Seen(), (std::vector<std::string>{"UIDisplayItemName", "UIDisplayItemDescription",
                                                "UIDisplayItemPointRequirement", "UIDisplayItemCost",
                                                "DisableUseItemButton", c.purchase, c.lock}))
        << c.points << " points, " << c.coins << " coins";
    EXPECT_EQ(TextOf("UIDisplayItemName"), "Glass");
    // The point requirement goes through FormatLocalizedInt, while the cost text is the bare
    // number.
    EXPECT_EQ(TextOf("UIDisplayItemPointRequirement"), NarrowString(FormatLocalizedInt(1000, "%d")));
    EXPECT_EQ(TextOf("UIDisplayItemCost"), "50");
  }
  EXPECT_EQ(GetBallSetRegistry().GetShopSelection(), "glass");
}

// Gifts of coins stop at the ends of the count: none below 0, none past
// the largest int.
TEST_F(ShopTest, TheAccountsCoinsNeitherWrapNorGoBelowNone) {
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in an int
  // literal. A gift that would go below 0 stops at 0, and three gifts of the largest int stay at
  // it. 2147483647 - 7 gives 2147483640.
  const struct {
    int start;
    std::vector<int> gifts;
    int expected;
  } cases[] = {
      {10, {-2147483647 - 1}, 0},
      {10, {-11}, 0},
      {0, {2147483647, 2147483647, 2147483647}, 2147483647},
      {2147483647, {-7}, 2147483640},
  };
  for (const auto& c : cases) {
    account.SetAnkhCoinCount(c.start);
    // Each gift is its own AddToAnkhCoins event, which the fixture's account follows.
    for (int gift : c.gifts) {
      NamedParams params;
      params.Set("AnkhCoins", gift);
      EventSystem::Get().FireEvent("AddToAnkhCoins", &params);
    }
    EXPECT_EQ(account.GetAnkhCoinCount(), c.expected) << c.start;
  }
}

// Under the item, a note says why Buy or Use is faded (the points still to
// earn come before the coins still missing) or what they do. The strings
// are not loaded here: each note shows as its key.
TEST_F(ShopTest, TheNoteSaysWhyBuyOrUseCannotBeUsed) {
  // A recorder apart from m_events, so Select does not clear it; each case clears it by hand.
  tracktest::EventRecorder notes({"UIDisplayShopNote"});
  // Reads the last note fired as a localised string, or "(none)" when no note fired.
  auto note = [&] {
    std::string text = "(none)";
    if (notes.Params().empty()) return text;
    LocalizedString localized;
    if (notes.Params().back().Get("Text", &localized) == NamedParams::kFound) text = NarrowString(localized);
    return text;
  };
  // With 999 points the note asks for points even with 500 coins, because the missing points are
  // named first. At 1000 points the note is about coins.
  const struct {
    int points, coins;
    const char* note;
  } cases[] = {
      {999, 0, "#ShopNoteNeedsPoints"},
      {999, 500, "#ShopNoteNeedsPoints"},
      {1000, 49, "#ShopNoteNeedsCoins"},
      {1000, 50, "#ShopNoteCanBuy"},
  };
  for (const auto& c : cases) {
    account.SetPointTotal(c.points);
    account.SetAnkhCoinCount(c.coins);
    notes.Clear();
    Select("Glass");
    EXPECT_EQ(note(), c.note) << c.points << " points, " << c.coins << " coins";
  }
  notes.Clear();
  // "normal" is owned and in use from the start, so its note says it is in use.
  Select("normal");
  EXPECT_EQ(note(), "#ShopNoteInUse");
  account.AddBallSet("glass");
  notes.Clear();
  Select("glass");
  EXPECT_EQ(note(), "#ShopNoteUse");
}

TEST_F(ShopTest, AnOwnedSetShowsBlanksAndWhetherItIsInUse) {
  Select("normal");
  // An owned set shows a single space for requirement and cost instead of numbers.
  EXPECT_EQ(TextOf("UIDisplayItemPointRequirement"), " ");
  EXPECT_EQ(TextOf("UIDisplayItemCost"), " ");
  EXPECT_TRUE(Saw("DisablePurchaseItemButton") && Saw("EnableUseItemButton") && Saw("UISetItemIsInUse"));
  // Owned but not in use: the set is marked owned, not in use.
  account.AddBallSet("glass");
  Select("glass");
  EXPECT_TRUE(Saw("UISetItemIsOwned"));
  EXPECT_FALSE(Saw("UISetItemIsInUse"));
}

// An unknown name sends none of the shop events, logs one line and leaves the remembered selection
// at "normal".
TEST_F(ShopTest, AnUnknownSetIsReportedAndNotRemembered) {
  testing::LogCapture log;
  Select("onyx");
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(log.Contains("Requested an unknown set name 'onyx'"));
  EXPECT_EQ(GetBallSetRegistry().GetShopSelection(), "normal");
}

TEST_F(ShopTest, BuyingChecksPointsAndCoinsAndChargesOnce) {
  // Without enough coins (a stale button, or the event from elsewhere):
  // nothing is bought, nothing charged.
  account.SetPointTotal(5000);
  account.SetAnkhCoinCount(49);
  Select("glass");
  // 5000 points pass the threshold, but 49 coins are one short of the price.
  Fire("PurchaseSelectedBallSet");
  EXPECT_FALSE(account.OwnsBallSet("glass"));
  EXPECT_EQ(account.GetAnkhCoinCount(), 49);
  EXPECT_FALSE(Saw("AddToAnkhCoins"));
  // Below the points threshold: refused too.
  account.SetPointTotal(10);
  account.SetAnkhCoinCount(500);
  Fire("PurchaseSelectedBallSet");
  EXPECT_FALSE(account.OwnsBallSet("glass"));
  // Enough of both: bought, charged once, the coins shown, and the shop
  // shows it owned.
  account.SetPointTotal(1000);
  // Selected again and the recorder cleared, so only the purchase's own events are examined.
  Select("glass");
  m_events.Clear();
  Fire("PurchaseSelectedBallSet");
  EXPECT_TRUE(account.OwnsBallSet("glass"));
  // 500 coins less the price of 50.
  EXPECT_EQ(account.GetAnkhCoinCount(), 450);
  EXPECT_EQ(TextOf("UIDisplayAnkhCoinCount"), "450");
  EXPECT_TRUE(Saw("UISetItemIsOwned"));
  // A second purchase of a set already owned charges nothing.
  Fire("PurchaseSelectedBallSet");
  EXPECT_EQ(account.GetAnkhCoinCount(), 450);
  // Owned sets are listed in the order they were gained.
  EXPECT_EQ(account.GetBallSets(), (std::vector<std::string>{"normal", "glass"}));
}

TEST_F(ShopTest, OnlyAnOwnedSetCanBeUsed) {
  Select("glass");
  m_events.Clear();
  // "glass" is selected but not owned, so using it changes neither the registry nor the account.
  Fire("UseSelectedBallSet");
  EXPECT_FALSE(Saw("ChangeBallSet"));
  EXPECT_EQ(GetBallSetRegistry().GetCurrentSet(PLAYER_1)->name, "normal");
  EXPECT_EQ(account.GetSelectedBallSet(), "normal");

  account.AddBallSet("glass");
  // The selection made at the start of the test still stands after AddBallSet.
  Fire("UseSelectedBallSet");
  EXPECT_TRUE(Saw("ChangeBallSet"));
  EXPECT_EQ(GetBallSetRegistry().GetCurrentSet(PLAYER_1)->name, "glass");
  // Player 2 reads "normal", the set after "glass" in name order.
  EXPECT_EQ(GetBallSetRegistry().GetCurrentSet(PLAYER_2)->name, "normal");
  EXPECT_EQ(account.GetSelectedBallSet(), "glass");
  EXPECT_TRUE(Saw("UISetItemIsInUse"));
  // Player 1's flavour lookups now go through the glass set.
  EXPECT_EQ(Flavor("red").GetBallRollAnimName(0), "Ball_glass_red");
}

TEST_F(ShopTest, ChangingToAnUnknownSetChangesNothing) {
  testing::LogCapture log;
  // The name goes out as the event's Params.
  Fire("ChangeBallSet", "onyx");
  EXPECT_TRUE(log.Contains("Tried to set the ball set to use an unknown set name 'onyx'"));
  EXPECT_EQ(GetBallSetRegistry().GetCurrentSet(PLAYER_1)->name, "normal");
  EXPECT_EQ(account.GetSelectedBallSet(), "normal");
}

TEST_F(ShopTest, AFreeSetWithoutThresholdCanBeBoughtAtOnce) {
  // operator[] default-constructs a BallSet under the key and the test names it. Its other fields
  // keep their defaults, with which the set shows as unlocked and buyable at 0 points and 0 coins,
  // and buying it charges nothing.
  BallSet& free = GetBallSetRegistry().GetSets()["amber"];
  free.name = "amber";
  account.SetPointTotal(0);
  account.SetAnkhCoinCount(0);
  Select("amber");
  EXPECT_TRUE(Saw("EnablePurchaseItemButton") && Saw("UISetItemIsUnlocked"));
  Fire("PurchaseSelectedBallSet");
  EXPECT_TRUE(account.OwnsBallSet("amber"));
  EXPECT_EQ(account.GetAnkhCoinCount(), 0);
}

}  // namespace
}  // namespace tesk
