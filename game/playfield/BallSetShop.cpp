/*
 * Answers the ball-set shop screen's events and loads the ball sets at start-up. The shop asks an
 * account for owned sets, points and coins, and fires UI events to show a set. It records the
 * shown set in the registry as the shop selection, which purchase and use read back, so a set must
 * be shown before it can be bought or used. Buying adds the set, pays through an "AddToAnkhCoins"
 * event with the negative cost, and shows the set again. Both the local account and the shop
 * handle "ChangeBallSet": one records the choice, the other sets the registry's current sets.
 */
#include "game/playfield/BallSetShop.h"

#include <climits>
#include <cstdint>
#include <mutex>

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/engineCommon.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/Players.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/ShopEvents.h"

namespace tesk {

using boost::placeholders::_1;

namespace {
const Rgba kWarningColor(255, 255, 0, 255);

// Not owned here; null means GetBallSetAccount falls back to the program-wide local account.
BallSetAccount* g_account = nullptr;

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

}  // namespace

// Linear scan over a returned copy of the owned names, ignoring case, so "Normal" matches an owned
// "normal".
bool BallSetAccount::OwnsBallSet(const std::string& name) const {
  for (const std::string& owned : GetBallSets()) {
    if (CompareNoCase(owned, name) == 0) return true;
  }
  return false;
}

LocalBallSetAccount::LocalBallSetAccount()
    : m_owned{BallSetRegistry::kDefaultSetName}, m_selected(BallSetRegistry::kDefaultSetName) {
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("AddToAnkhCoins", boost::bind(&LocalBallSetAccount::OnAddToAnkhCoins, this, _1));
  events.RegisterHandler("ChangeBallSet", boost::bind(&LocalBallSetAccount::OnChangeBallSet, this, _1));
}

void LocalBallSetAccount::AddBallSet(const std::string& name) {
  // Names are stored lower-cased, and the check ignores case, so adding "Gold" then "GOLD" keeps
  // one entry "gold".
  if (!OwnsBallSet(name)) m_owned.push_back(ToLower(name));
}

void LocalBallSetAccount::DisplayAnkhCoinCount() {
  FireShopText("UIDisplayAnkhCoinCount", std::to_string(m_coins));
}

void LocalBallSetAccount::OnAddToAnkhCoins(const NamedParams& params) {
  int coins = 0;
  // An event without "AnkhCoins" leaves the count alone.
  if (params.Get("AnkhCoins", &coins) != NamedParams::kFound) return;
  // Never below none, never past what an int holds.
  m_coins = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{m_coins} + coins, 0, INT_MAX));
}

void LocalBallSetAccount::OnChangeBallSet(const NamedParams& params) {
  const std::string name = ShopCommandItem(params);
  // Names the registry does not know are ignored, so the recorded choice always names a set the
  // registry found when it was recorded.
  if (GetBallSetRegistry().FindSet(name)) m_selected = ToLower(name);
}

LocalBallSetAccount& GetLocalBallSetAccount() {
  // Built on the first call, which is when its two handlers get registered.
  static LocalBallSetAccount account;
  return account;
}

BallSetAccount& GetBallSetAccount() { return g_account ? *g_account : GetLocalBallSetAccount(); }

void SetBallSetAccount(BallSetAccount* account) { g_account = account; }

BallSetShop::BallSetShop() {
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("SelectBallSetForPurchase",
                         boost::bind(&BallSetShop::OnSelectBallSetForPurchase, this, _1));
  events.RegisterHandler("PurchaseSelectedBallSet", boost::bind(&BallSetShop::OnPurchaseSelectedBallSet, this, _1));
  events.RegisterHandler("UseSelectedBallSet", boost::bind(&BallSetShop::OnUseSelectedBallSet, this, _1));
  events.RegisterHandler("ChangeBallSet", boost::bind(&BallSetShop::OnChangeBallSet, this, _1));
}

void BallSetShop::OnSelectBallSetForPurchase(const NamedParams& params) { ShowSet(ShopCommandItem(params)); }

void BallSetShop::ShowSet(const std::string& name) {
  BallSetRegistry& registry = GetBallSetRegistry();
  const BallSet* set = registry.FindSet(name);
  // An unknown name changes nothing, not even the shop selection.
  if (!set) {
    LogSystem::Get().LogColored(kWarningColor, "Requested an unknown set name '%s'\n", name.c_str());
    return;
  }
  FireShopText("UIDisplayItemName", set->displayName);
  FireShopText("UIDisplayItemDescription", set->description);
  BallSetAccount& account = GetBallSetAccount();
  if (!account.OwnsBallSet(set->name)) {
    FireShopLocalizedText("UIDisplayItemPointRequirement", FormatLocalizedInt(set->pointsRequired, "%d"));
    FireShopLocalizedText("UIDisplayItemCost", FormatLocalizedInt(set->cost, "%d"));
    Fire("DisableUseItemButton");
    const int points = account.GetPointTotal();
    const int coins = account.GetAnkhCoinCount();
    // Both conditions must hold: with 500 of 1000 points the button is disabled and the set shown
    // locked, however many coins there are.
    Fire(points >= set->pointsRequired && coins >= set->cost ? "EnablePurchaseItemButton"
                                                              : "DisablePurchaseItemButton");
    Fire(points < set->pointsRequired ? "UISetItemIsLocked" : "UISetItemIsUnlocked");
    FireShopNote({points, set->pointsRequired, coins, set->cost, false, false});
  } else {
    FireShopText("UIDisplayItemPointRequirement", " ");
    FireShopText("UIDisplayItemCost", " ");
    Fire("DisablePurchaseItemButton");
    Fire("EnableUseItemButton");
    // Compared ignoring case, since the account stores lower-cased names and the registry's may
    // differ in case.
    const bool inUse = CompareNoCase(account.GetSelectedBallSet(), set->name) == 0;
    Fire(inUse ? "UISetItemIsInUse" : "UISetItemIsOwned");
    FireShopNote({0, 0, 0, 0, true, inUse});
  }
  // Set last, and only for a found set, so purchase and use always read back a name that was
  // shown.
  registry.SetShopSelection(set->name);
}

void BallSetShop::OnPurchaseSelectedBallSet(const NamedParams&) {
  const std::string name = GetBallSetRegistry().GetShopSelection();
  const BallSet* set = GetBallSetRegistry().FindSet(name);
  if (!set) {
    LogSystem::Get().LogColored(kWarningColor, "Requested an unknown set name '%s'\n", name.c_str());
    return;
  }
  // The button may be stale (a second click, an event from elsewhere): the
  // purchase checks for itself that it is due and affordable.
  BallSetAccount& account = GetBallSetAccount();
  if (account.OwnsBallSet(set->name)) {
    LogSystem::Get().Log("The ball set '%s' is owned already.\n", set->name.c_str());
    return;
  }
  if (account.GetPointTotal() < set->pointsRequired || account.GetAnkhCoinCount() < set->cost) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot buy the ball set '%s': %d points of %d, %d coins of %d.\n",
                                set->name.c_str(), account.GetPointTotal(), set->pointsRequired,
                                account.GetAnkhCoinCount(), set->cost);
    return;
  }
  // The set is added before paying; the coins are then taken by whatever handles "AddToAnkhCoins",
  // such as the local account's clamped add, and the display reads the count afterwards.
  account.AddBallSet(set->name);
  NamedParams coins;
  coins.Set("AnkhCoins", -set->cost);
  EventSystem::Get().FireEvent("AddToAnkhCoins", &coins);
  account.DisplayAnkhCoinCount();
  // The shop now shows the set as owned.
  ShowSet(set->name);
}

void BallSetShop::OnUseSelectedBallSet(const NamedParams&) {
  const std::string name = GetBallSetRegistry().GetShopSelection();
  // Only ownership is checked here; an unknown but owned name is rejected later by the registry in
  // OnChangeBallSet.
  if (!GetBallSetAccount().OwnsBallSet(name)) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot use the ball set '%s': it is not owned.\n", name.c_str());
    return;
  }
  NamedParams params;
  params.Set("Params", name);
  // Goes through the event so the registry's current sets and the local account's recorded choice
  // both follow, then the redraw shows the set as in use.
  EventSystem::Get().FireEvent("ChangeBallSet", &params);
  ShowSet(name);
}

void BallSetShop::OnChangeBallSet(const NamedParams& params) {
  const std::string name = ShopCommandItem(params);
  // On failure only a warning is logged; the current sets stay as they were.
  if (!GetBallSetRegistry().SetCurrentSets(name)) {
    LogSystem::Get().LogColored(kWarningColor, "Tried to set the ball set to use an unknown set name '%s'\n",
                                name.c_str());
  }
}

void LoadGamePieceFlavors(const std::string& fileName) {
  // Created once; later calls only read the file again and reset the default sets.
  static std::unique_ptr<BallSetShop> shop;
  if (!shop) {
    GetLocalBallSetAccount();  // its handlers come before the shop's
    shop = std::make_unique<BallSetShop>();
  }
  BallSetRegistry& registry = GetBallSetRegistry();
  GamePieceFlavorParser(registry).ParseFile(fileName);
  registry.ChooseDefaultSets();
  // The first set by name need not be one the player owns: the set in use
  // is the profile's choice when it names a known set.
  registry.SetCurrentSets(GetBallSetAccount().GetSelectedBallSet());
  // May be null when no set is current; it is then logged with an empty name.
  const BallSet* current = registry.GetCurrentSet(PLAYER_1);
  LogSystem::Get().Log("Read %d ball sets of %d flavors; in use: '%s'.\n", static_cast<int>(registry.GetSets().size()),
                       static_cast<int>(registry.GetAvailableFlavors().size()),
                       current ? current->name.c_str() : "");
}

void LoadGamePieceFlavorsOnce(const std::string& fileName) {
  static std::mutex lock;
  static bool read = false;
  // The lock is held through the load, so a concurrent caller waits for it to finish and then
  // returns. The flag is set before loading, so an exception thrown by the parser still leaves it
  // set.
  std::lock_guard<std::mutex> guard(lock);
  if (read) return;
  read = true;
  LoadGamePieceFlavors(fileName);
}

}  // namespace tesk
