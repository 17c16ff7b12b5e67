/*
 * Implements the shooter accounts and the shooter shop. GetShooterAccount returns the installed
 * account, or the local one that owns "normal", records "ChangeShooter" events and takes points
 * and coins from the ball-set account. ShooterStore reads the definitions, always keeps at least
 * one, and finds skins by name ignoring case. Its shop handlers move through a fixed cycle:
 * ShowShooter remembers the shown name, and purchase and use act on that name, check ownership and
 * funds themselves, and finally re-show it. Handlers are registered once, and the local account's
 * handler comes before the store's.
 */
#include "game/shooter/ShooterStore.h"

#include <boost/bind/bind.hpp>
#include <exception>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/TeskException.h"
#include "engine/core/engineCommon.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/ShopEvents.h"
#include "game/shooter/ShooterDataParser.h"

namespace tesk {

using boost::placeholders::_1;

namespace {

// Opaque yellow, used for the warnings.
const Rgba kWarningColor(255, 255, 0, 255);
// Lower case, to match the lower-case owned names and the store's initial m_selectedName.
const char* const kDefaultShooter = "normal";

// Null means GetShooterAccount hands out the local account.
ShooterAccount* g_account = nullptr;

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

// The skin used when the file gave none: the sample's plain shooter.
ShooterDescription BuiltInShooter() {
  ShooterDescription def;
  def.name = "Normal";
  def.displayName = "#ShooterNormal";
  def.description = "#ShooterNormalText";
  def.belowSpheresAnim = "Shooter_Normal_Below";
  // The two secondary slots mirror each other at 30 units either side, 12 units down.
  def.secondaryAmmoOffset1 = Vector2(-30.0f, 12.0f);
  def.secondaryAmmoOffset2 = Vector2(30.0f, 12.0f);
  return def;
}

}  // namespace

// The comparison is exact and case-sensitive, so callers pass lower-case names, as AddShooter and
// ShowShooter do.
bool ShooterAccount::OwnsShooter(const std::string& name) const {
  for (const std::string& owned : GetShooters()) {
    if (owned == name) return true;
  }
  return false;
}

LocalShooterAccount::LocalShooterAccount() {
  // Reset runs before the handler is registered, so the account already owns "normal" by the first
  // "ChangeShooter".
  Reset();
  EventSystem::Get().RegisterHandler("ChangeShooter", boost::bind(&LocalShooterAccount::OnChangeShooter, this, _1));
}

void LocalShooterAccount::Reset() {
  m_owned = {kDefaultShooter};
  m_selected = kDefaultShooter;
}

void LocalShooterAccount::AddShooter(const std::string& name) {
  const std::string lower = ToLower(name);
  // Stored lower-cased, and a name already owned is not added twice.
  if (!OwnsShooter(lower)) m_owned.push_back(lower);
}

int LocalShooterAccount::GetPointTotal() const { return GetBallSetAccount().GetPointTotal(); }
int LocalShooterAccount::GetAnkhCoinCount() const { return GetBallSetAccount().GetAnkhCoinCount(); }
void LocalShooterAccount::DisplayAnkhCoinCount() { GetBallSetAccount().DisplayAnkhCoinCount(); }

void LocalShooterAccount::OnChangeShooter(const NamedParams& params) {
  const std::string name = ToLower(ShopCommandItem(params));
  // An empty item is ignored. Otherwise the shooter becomes both the selected and an owned one.
  if (name.empty()) return;
  m_selected = name;
  AddShooter(name);
}

LocalShooterAccount& GetLocalShooterAccount() {
  static LocalShooterAccount account;
  return account;
}

ShooterAccount& GetShooterAccount() { return g_account ? *g_account : GetLocalShooterAccount(); }
void SetShooterAccount(ShooterAccount* account) { g_account = account; }

// --- the store --------------------------------------------------------------

void ShooterStore::Load(const std::string& fileName) {
  // Handlers are registered before parsing, so the shop still answers when the file fails to load.
  RegisterShopHandlers();
  try {
    ShooterDataParser(m_definitions).ParseFile(fileName);
  } catch (const TeskException& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the shooter definitions could not be read: %s\n",
                                fileName.c_str(), error.GetMessage().c_str());
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the shooter definitions could not be read: %s\n",
                                fileName.c_str(), error.what());
  }
  // Runs after any failure, so a missing or empty file still leaves the built-in skin.
  EnsureNotEmpty(fileName);
}

void ShooterStore::LoadText(const std::string& text, const std::string& name) {
  // Unlike Load, nothing is caught here and no built-in fallback is added.
  ShooterDataParser(m_definitions).ParseText(text, name);
}

void ShooterStore::Clear() {
  // The handler flag is kept, so handlers are not registered again; an empty store makes
  // FindOrFirst return its own built-in copy.
  m_definitions.clear();
  m_selectedName = kDefaultShooter;
}

void ShooterStore::EnsureNotEmpty(const std::string& fileName) {
  if (!m_definitions.empty()) return;
  LogSystem::Get().LogColored(Rgba::kRed, "%s defines no shooter; using a plain built-in one.\n",
                              fileName.c_str());
  m_definitions.push_back(BuiltInShooter());
}

const ShooterDescription* ShooterStore::FindDefinition(const std::string& name) const {
  // A linear scan that returns the first match ignoring case.
  for (const ShooterDescription& def : m_definitions) {
    if (CompareNoCase(def.name, name) == 0) return &def;
  }
  return nullptr;
}

// Warns on every call that misses. With no definitions at all it returns a function-local built-in
// skin rather than touching the empty vector.
const ShooterDescription& ShooterStore::FindOrFirst(const std::string& name) const {
  if (const ShooterDescription* def = FindDefinition(name)) return *def;
  LogSystem::Get().LogColored(kWarningColor, "Cannot find shooter set name %s, defaulting to the first one\n",
                              name.c_str());
  if (m_definitions.empty()) {
    static const ShooterDescription builtIn = BuiltInShooter();
    return builtIn;
  }
  return m_definitions.front();
}

const ShooterDescription& ShooterStore::GetShooterSet() const {
  return FindOrFirst(GetShooterAccount().GetSelectedShooter());
}

const ShooterDescription& ShooterStore::GetEnemyShooterSet() const { return FindOrFirst("Enemy"); }

// Counts definitions whose requirement is at most the points. Requirements of 0, 500 and 1000 with
// 600 points give 2.
int ShooterStore::CountShootersUnlockedAt(int points) const {
  int count = 0;
  for (const ShooterDescription& def : m_definitions) {
    if (def.pointsRequired <= points) ++count;
  }
  return count;
}

void ShooterStore::RegisterShopHandlers() {
  // Guarded so that calling Load again does not bind each handler a second time.
  if (m_handlersRegistered) return;
  m_handlersRegistered = true;
  GetLocalShooterAccount();  // its "ChangeShooter" handler comes first
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("SelectShooterForPurchase",
                         boost::bind(&ShooterStore::OnSelectShooterForPurchase, this, _1));
  events.RegisterHandler("PurchaseSelectedShooter", boost::bind(&ShooterStore::OnPurchaseSelectedShooter, this, _1));
  events.RegisterHandler("UseSelectedShooter", boost::bind(&ShooterStore::OnUseSelectedShooter, this, _1));
}

void ShooterStore::OnSelectShooterForPurchase(const NamedParams& params) { ShowShooter(ShopCommandItem(params)); }

// An unknown name is logged and leaves the remembered name unchanged. The lookup uses the
// lower-cased name, while the log shows the request as given.
void ShooterStore::ShowShooter(const std::string& requested) {
  const std::string name = ToLower(requested);
  const ShooterDescription* def = FindDefinition(name);
  if (!def) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot find shooter named %s\n", requested.c_str());
    return;
  }
  FireShopText("UIDisplayItemName", def->displayName);
  FireShopText("UIDisplayItemDescription", def->description);
  ShooterAccount& account = GetShooterAccount();
  // Not owned: purchase needs both the points requirement and the coin cost, while the lock state
  // depends on points alone. With a requirement of 500, a cost of 3, 600 points and 2 coins, the
  // item shows as unlocked but cannot be bought.
  if (!account.OwnsShooter(name)) {
    FireShopLocalizedText("UIDisplayItemPointRequirement", FormatLocalizedInt(def->pointsRequired, "%d"));
    FireShopLocalizedText("UIDisplayItemCost", FormatLocalizedInt(def->cost, "%d"));
    Fire("DisableUseItemButton");
    const int points = account.GetPointTotal();
    Fire(points >= def->pointsRequired && account.GetAnkhCoinCount() >= def->cost ? "EnablePurchaseItemButton"
                                                                                   : "DisablePurchaseItemButton");
    Fire(points < def->pointsRequired ? "UISetItemIsLocked" : "UISetItemIsUnlocked");
    FireShopNote({points, def->pointsRequired, account.GetAnkhCoinCount(), def->cost, false, false});
  } else {
    // A single space is sent, not an empty string, to blank the price texts.
    FireShopText("UIDisplayItemPointRequirement", " ");
    FireShopText("UIDisplayItemCost", " ");
    Fire("DisablePurchaseItemButton");
    Fire("EnableUseItemButton");
    // In use is decided ignoring case against the account's selection.
    const bool inUse = CompareNoCase(account.GetSelectedShooter(), name) == 0;
    Fire(inUse ? "UISetItemIsInUse" : "UISetItemIsOwned");
    FireShopNote({0, 0, 0, 0, true, inUse});
  }
  // Set only after a successful show, so purchase and use act on the last shooter actually
  // displayed.
  m_selectedName = name;
}

void ShooterStore::OnPurchaseSelectedShooter(const NamedParams&) {
  const ShooterDescription* def = FindDefinition(m_selectedName);
  if (!def) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot find shooter named %s\n", m_selectedName.c_str());
    return;
  }
  // A stale button (a second click, an event from elsewhere) must not buy
  // twice or on credit: the purchase checks for itself.
  ShooterAccount& account = GetShooterAccount();
  if (account.OwnsShooter(m_selectedName)) {
    LogSystem::Get().Log("The shooter '%s' is owned already.\n", m_selectedName.c_str());
    return;
  }
  if (account.GetPointTotal() < def->pointsRequired || account.GetAnkhCoinCount() < def->cost) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot buy the shooter '%s': %d points of %d, %d coins of %d.\n",
                                m_selectedName.c_str(), account.GetPointTotal(), def->pointsRequired,
                                account.GetAnkhCoinCount(), def->cost);
    return;
  }
  // Ownership is granted first, then the cost goes out as a negative "AnkhCoins" change, and the
  // coin display is refreshed after that.
  account.AddShooter(m_selectedName);
  NamedParams coins;
  coins.Set("AnkhCoins", -def->cost);
  EventSystem::Get().FireEvent("AddToAnkhCoins", &coins);
  account.DisplayAnkhCoinCount();
  // The shop now shows it as owned, with the use button.
  ShowShooter(m_selectedName);
}

void ShooterStore::OnUseSelectedShooter(const NamedParams&) {
  if (!FindDefinition(m_selectedName)) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot find shooter named %s\n", m_selectedName.c_str());
    return;
  }
  // A stale button or an event from elsewhere must not hand over a shooter
  // that was never bought: taking it into use would make it the player's.
  if (!GetShooterAccount().OwnsShooter(m_selectedName)) {
    LogSystem::Get().LogColored(kWarningColor, "Cannot use the shooter '%s': it is not owned.\n",
                                m_selectedName.c_str());
    return;
  }
  NamedParams params;
  // The name travels as "Params"; the local account, when it is the active one, records it as
  // selected.
  params.Set("Params", m_selectedName);
  EventSystem::Get().FireEvent("ChangeShooter", &params);
  // The shop now shows it in use.
  ShowShooter(m_selectedName);
}

ShooterStore& GetShooterStore() {
  // One shared store, created on first use.
  static ShooterStore store;
  return store;
}

}  // namespace tesk
