/*
 * Tests ShooterStore: parsing shooter definitions, falling back to a built-in shooter, picking the
 * player's and the enemy's shooter, and running the shop through events. The fixture clears the
 * shared shooter and ball-set accounts before and after each test, loads kDefs and registers the
 * shop handlers. The handlers answer events that carry a shooter name under "Params" by raising UI
 * events. EventLog instances watch chosen event names and record their order, counts and last
 * parameters, so the tests can compare the exact sequence the shop emits.
 */
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/TeskException.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/ShopEvents.h"
#include "game/shooter/ShooterDataParser.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::EventLog;

// Shows the accepted forms: quoted and bare names, vectors in parentheses or as two numbers, keys
// in any case such as COST and pointsrequired, and // comments. Falcon sets no aboveSpheresAnim,
// so it reads empty. The block named Enemy is the one the enemy gets.
const char* kDefs = R"(
  // The plain one, the opponent's and one to buy.
  Shooter "Normal" {
    DisplayName "#ShooterNormal" Description "#ShooterNormalText" Cost 0 PointsRequired 0
    belowSpheresAnim Skin_Below aboveSpheresAnim Skin_Above aboveEverythingTintedAnim Skin_Glow
    shadowTexture "gfx/skin_shadow" shadowOffset (0, 6)
    primaryAmmoOffset (0, -4) secondaryAmmoOffset1 (-30, 10) secondaryAmmoOffset2 30 10
  }
  Shooter Enemy {
    DisplayName "#ShooterEnemy" Description "#ShooterEnemyText" Cost 0 PointsRequired 0
    belowSpheresAnim Skin_Below
    primaryAmmoOffset 0 -4 secondaryAmmoOffset1 -30 10 secondaryAmmoOffset2 30 10
  }
  Shooter "Falcon" {
    DisplayName "#ShooterFalcon" Description "#ShooterFalconText" COST 500 pointsrequired 20000
    belowSpheresAnim Skin_Below
    primaryAmmoOffset 0 -4 secondaryAmmoOffset1 -30 10 secondaryAmmoOffset2 30 10
  }
)";

class ShooterStoreTest : public shootertest::ShooterFixture {
 protected:
  ShooterStoreTest() {
    // The accounts outlive the fixture, so they are cleared here and again in the destructor;
    // otherwise purchases and selections would carry into later tests.
    GetLocalShooterAccount().Reset();
    GetLocalBallSetAccount().SetPointTotal(0);
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
    store.LoadText(kDefs, "ShooterDefs.txt");
    store.RegisterShopHandlers();
  }
  ~ShooterStoreTest() override {
    GetLocalShooterAccount().Reset();
    GetLocalBallSetAccount().SetPointTotal(0);
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
  }
  // Each raised event carries its shooter name under Params; events that need none send an empty
  // one.
  static void Raise(const char* event, const std::string& name = "") {
    NamedParams params;
    params.Set("Params", name);
    EventSystem::Get().FireEvent(event, &params);
  }
  // The Text parameter may hold a plain string or a LocalizedString. The plain form is tried
  // first; otherwise the localized one is converted to UTF-8.
  static std::string Text(EventLog& log, const std::string& event) {
    std::string text;
    if (log.last[event].Get("Text", &text) == NamedParams::kFound) return text;
    LocalizedString localized;
    log.last[event].Get("Text", &localized);
    return UnicodeToUtf8(localized);
  }

  ShooterStore store;
};

// The shop events the logs watch; any other event passes unrecorded.
const std::vector<std::string> kShopEvents = {
    "UIDisplayItemName",        "UIDisplayItemDescription", "UIDisplayItemPointRequirement",
    "UIDisplayItemCost",        "DisableUseItemButton",     "EnableUseItemButton",
    "EnablePurchaseItemButton", "DisablePurchaseItemButton", "UISetItemIsLocked",
    "UISetItemIsUnlocked",      "UISetItemIsOwned",         "UISetItemIsInUse",
    "AddToAnkhCoins",           "ChangeShooter"};

// Definitions keep file order, and FindDefinition matches names regardless of case. At 0 points
// only Normal and Enemy are unlocked, since both need 0; at 20000 Falcon is unlocked as well.
TEST_F(ShooterStoreTest, ReadsEveryKeyInFileOrder) {
  ASSERT_EQ(store.GetDefinitions().size(), 3u);
  const ShooterDescription& normal = store.GetDefinitions()[0];
  EXPECT_EQ(normal.name, "Normal");
  EXPECT_EQ(normal.displayName, "#ShooterNormal");
  EXPECT_EQ(normal.aboveEverythingTintedAnim, "Skin_Glow");
  EXPECT_EQ(normal.shadowTexture, "gfx/skin_shadow");
  EXPECT_EQ(normal.shadowOffset, Vector2(0, 6));
  EXPECT_EQ(normal.secondaryAmmoOffset1, Vector2(-30, 10));
  EXPECT_EQ(normal.secondaryAmmoOffset2, Vector2(30, 10));
  const ShooterDescription& falcon = store.GetDefinitions()[2];
  EXPECT_EQ(falcon.cost, 500);
  EXPECT_EQ(falcon.pointsRequired, 20000);
  EXPECT_EQ(falcon.aboveSpheresAnim, "");
  EXPECT_EQ(store.FindDefinition("falcon"), &falcon);
  EXPECT_EQ(store.FindDefinition("nobody"), nullptr);
  EXPECT_EQ(store.CountShootersUnlockedAt(0), 2);
  EXPECT_EQ(store.CountShootersUnlockedAt(20000), 3);
}

// Each bad text must throw a TeskException whose message contains the expected part. Empty or
// comment-only text names Shooter, and a missing required key is named in lowercase. An unclosed
// block, a non-number Cost or an unknown key in a later block reports a line.
TEST_F(ShooterStoreTest, ErrorsNameTheProblem) {
  const std::string good =
      "DisplayName a Description b Cost 1 PointsRequired 2 belowSpheresAnim x primaryAmmoOffset 0 0 "
      "secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "Shooter"},
      {"// nothing but a comment\n", "Shooter"},
      {"Shooter A { DisplayName a Description b PointsRequired 2 belowSpheresAnim x primaryAmmoOffset 0 0 "
       "secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0 }",
       "Required key 'cost' has not been set!"},
      {"Shooter A { DisplayName a Description b Cost 1 PointsRequired 2 primaryAmmoOffset 0 0 "
       "secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0 }",
       "Required key 'belowspheresanim'"},
      {"Shooter A { " + good, "line"},
      {"Shooter A { " + good + " Cost many }", "line"},
      {"Shooter A { " + good + " }\nShooter B {\n " + good + " Bogus 1 }", "line"},
  };
  for (const Case& c : cases) {
    std::vector<ShooterDescription> defs;
    try {
      // A fresh vector per case keeps one case's definitions out of the next; ADD_FAILURE runs
      // only when parsing did not throw.
      ShooterDataParser(defs).ParseText(c.text, "ShooterDefs.txt");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const TeskException& error) {
      EXPECT_NE(error.GetMessage().find(c.message), std::string::npos) << "[" << error.GetMessage() << "]";
    }
  }
}

// A missing file, an empty one and one whose only block lacks required keys all end with a single
// built-in Normal, used for the enemy too. A store never loaded still answers Normal.
TEST_F(ShooterStoreTest, AMissingOrEmptyFileLeavesAPlainBuiltInShooter) {
  for (const char* content : {static_cast<const char*>(nullptr), "", "Shooter A { Cost 1 }"}) {
    ShooterStore loaded;
    // With nullptr nothing is added, so Load looks for a file that does not exist.
    if (content) files.Add("ShooterDefs.txt", content);
    loaded.Load("ShooterDefs.txt");
    ASSERT_EQ(loaded.GetDefinitions().size(), 1u);
    EXPECT_EQ(loaded.GetShooterSet().name, "Normal");
    EXPECT_EQ(loaded.GetEnemyShooterSet().name, "Normal");
  }
  ShooterStore empty;
  EXPECT_EQ(empty.GetShooterSet().name, "Normal") << "never a read past an empty list";
}

// ChangeShooter stores the name lowercased, and the lookup ignores case. A name with no definition
// falls back to the first definition, as does the enemy choice in a store with no Enemy block.
TEST_F(ShooterStoreTest, ShootersForThePlayerAndTheEnemyFallBackToTheFirst) {
  EXPECT_EQ(store.GetShooterSet().name, "Normal");
  EXPECT_EQ(store.GetEnemyShooterSet().name, "Enemy");
  Raise("ChangeShooter", "FALCON");
  EXPECT_EQ(GetLocalShooterAccount().GetSelectedShooter(), "falcon");
  EXPECT_EQ(store.GetShooterSet().name, "Falcon");
  Raise("ChangeShooter", "gone");
  EXPECT_EQ(store.GetShooterSet().name, "Normal");
  ShooterStore noEnemy;
  noEnemy.LoadText(
      "Shooter Only { DisplayName a Description b Cost 0 PointsRequired 0 belowSpheresAnim x "
      "primaryAmmoOffset 0 0 secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0 }",
      "ShooterDefs.txt");
  EXPECT_EQ(noEnemy.GetEnemyShooterSet().name, "Only");
}

TEST_F(ShooterStoreTest, ShopShowsLockedUnlockedOwnedAndInUse) {
  struct Case {
    std::string name;
    int points, coins;
    std::vector<std::string> events;
  };
  // Falcon needs 20000 points and 500 coins. At 100 points it is locked; at 20000 with 10 coins it
  // is unlocked but not purchasable; with 500 coins it is purchasable. Normal, selected after the
  // reset and costing 0, is in use with Use enabled, and an unknown name raises nothing. Each list
  // is in emission order: the four display events, then the two buttons, then the state.
  const Case cases[] = {
      {"Falcon", 100, 1000,
       {"UIDisplayItemName", "UIDisplayItemDescription", "UIDisplayItemPointRequirement", "UIDisplayItemCost",
        "DisableUseItemButton", "DisablePurchaseItemButton", "UISetItemIsLocked"}},
      {"falcon", 20000, 10,
       {"UIDisplayItemName", "UIDisplayItemDescription", "UIDisplayItemPointRequirement", "UIDisplayItemCost",
        "DisableUseItemButton", "DisablePurchaseItemButton", "UISetItemIsUnlocked"}},
      {"FALCON", 20000, 500,
       {"UIDisplayItemName", "UIDisplayItemDescription", "UIDisplayItemPointRequirement", "UIDisplayItemCost",
        "DisableUseItemButton", "EnablePurchaseItemButton", "UISetItemIsUnlocked"}},
      {"Normal", 0, 0,
       {"UIDisplayItemName", "UIDisplayItemDescription", "UIDisplayItemPointRequirement", "UIDisplayItemCost",
        "DisablePurchaseItemButton", "EnableUseItemButton", "UISetItemIsInUse"}},
      {"nobody", 0, 0, {}},
  };
  for (const Case& c : cases) {
    GetLocalBallSetAccount().SetPointTotal(c.points);
    GetLocalBallSetAccount().SetAnkhCoinCount(c.coins);
    EventLog log(kShopEvents);
    Raise("SelectShooterForPurchase", c.name);
    EXPECT_EQ(log.order, c.events) << c.name;
  }
  // The unknown name leaves the last shooter found selected, in lowercase.
  EXPECT_EQ(store.GetSelectedName(), "normal");
  GetLocalBallSetAccount().SetPointTotal(20000);
  EventLog log(kShopEvents);
  Raise("SelectShooterForPurchase", "Falcon");
  // The name is the raw DisplayName key and the cost its decimal text.
  EXPECT_EQ(Text(log, "UIDisplayItemName"), "#ShooterFalcon");
  EXPECT_EQ(Text(log, "UIDisplayItemCost"), "500");
  EXPECT_EQ(store.GetSelectedName(), "falcon");
}

// Purchase needs enough points and enough coins. 499 coins are refused, 600 pay 500 once and leave
// 100, and a second click buys nothing more. 10 points with 1000 coins are refused, with the coins
// untouched.
TEST_F(ShooterStoreTest, BuyingChargesOnceAndOnlyWhenDueThenUsing) {
  GetLocalBallSetAccount().SetPointTotal(20000);
  GetLocalBallSetAccount().SetAnkhCoinCount(499);
  Raise("SelectShooterForPurchase", "Falcon");
  {
    EventLog log(kShopEvents);
    Raise("PurchaseSelectedShooter");  // a stale button: too few coins
    EXPECT_EQ(log.Count("AddToAnkhCoins"), 0);
    EXPECT_FALSE(GetLocalShooterAccount().OwnsShooter("falcon"));
  }
  GetLocalBallSetAccount().SetAnkhCoinCount(600);
  {
    EventLog log(kShopEvents);
    Raise("PurchaseSelectedShooter");
    Raise("PurchaseSelectedShooter");  // a second click buys nothing more
    EXPECT_EQ(log.Count("AddToAnkhCoins"), 1);
    EXPECT_EQ(GetLocalBallSetAccount().GetAnkhCoinCount(), 100);
    EXPECT_TRUE(GetLocalShooterAccount().OwnsShooter("falcon"));
    // The shop's buttons are refreshed: owned, use button on.
    EXPECT_EQ(log.Count("EnableUseItemButton"), 1);
    EXPECT_EQ(log.Count("UISetItemIsOwned"), 1);
  }
  {
    EventLog log(kShopEvents);
    Raise("UseSelectedShooter");
    EXPECT_EQ(log.Count("ChangeShooter"), 1);
    EXPECT_EQ(GetLocalShooterAccount().GetSelectedShooter(), "falcon");
    EXPECT_EQ(log.Count("UISetItemIsInUse"), 1);  // shown at once
    Raise("SelectShooterForPurchase", "Falcon");
    EXPECT_EQ(log.Count("UISetItemIsInUse"), 2);
  }
  // Points too low with coins enough: still refused.
  GetLocalShooterAccount().Reset();
  GetLocalBallSetAccount().SetPointTotal(10);
  GetLocalBallSetAccount().SetAnkhCoinCount(1000);
  Raise("SelectShooterForPurchase", "Falcon");
  Raise("PurchaseSelectedShooter");
  EXPECT_FALSE(GetLocalShooterAccount().OwnsShooter("falcon"));
  EXPECT_EQ(GetLocalBallSetAccount().GetAnkhCoinCount(), 1000);
}

// Use takes the shown shooter into use and the shop says so at once, with
// Use faded by the screen's own in-use state; a shooter not owned is not
// taken into use, whatever asks.
TEST_F(ShooterStoreTest, UsingAnOwnedShooterShowsItInUseAtOnceAndOneNotOwnedIsRefused) {
  GetLocalBallSetAccount().SetPointTotal(20000);
  GetLocalBallSetAccount().SetAnkhCoinCount(600);
  Raise("SelectShooterForPurchase", "Falcon");
  {
    EventLog log(kShopEvents);
    Raise("UseSelectedShooter");  // not bought yet
    EXPECT_EQ(log.Count("ChangeShooter"), 0);
    EXPECT_FALSE(GetLocalShooterAccount().OwnsShooter("falcon"));
    EXPECT_EQ(GetLocalShooterAccount().GetSelectedShooter(), "normal");
  }
  Raise("PurchaseSelectedShooter");
  ASSERT_TRUE(GetLocalShooterAccount().OwnsShooter("falcon"));
  EventLog log(kShopEvents);
  // A second log that watches only the shop note, read after Use.
  EventLog note({"UIDisplayShopNote"});
  Raise("UseSelectedShooter");
  EXPECT_EQ(GetLocalShooterAccount().GetSelectedShooter(), "falcon");
  // After Use the sequence starts with ChangeShooter and ends with the in-use state, with no owned
  // state raised.
  ASSERT_FALSE(log.order.empty());
  EXPECT_EQ(log.order.front(), "ChangeShooter");
  EXPECT_EQ(log.order.back(), "UISetItemIsInUse");
  EXPECT_EQ(log.Count("UISetItemIsOwned"), 0);
  // The note must equal the text ShopNote builds from these arguments.
  EXPECT_EQ(Text(note, "UIDisplayShopNote"), UnicodeToUtf8(ShopNote({0, 0, 0, 0, true, true})));
}

}  // namespace
}  // namespace tesk
