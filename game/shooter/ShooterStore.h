#pragma once
// ShooterStore: the shooter definitions read from "ShooterDefs.txt" at
// start-up, handed to the shooters, and the shooter shop that sells them.
//
//   GetShooterStore().Load("ShooterDefs.txt");          // the game's preload
//   const ShooterDescription& skin = GetShooterStore().GetShooterSet();
//
// Shop events (raised by the shop screen's widgets):
//   "SelectShooterForPurchase" (Params = name)  shows a shooter: texts, price,
//                                               requirement, buttons, state
//   "PurchaseSelectedShooter"                   buys it (when due and affordable)
//   "UseSelectedShooter"                        makes it the player's ("ChangeShooter")
//
// What the shop needs of the profile (owned and chosen shooters) and of the
// statistics (points, coins) goes through ShooterAccount; the game's own
// account asks the profile and the statistics. Without them a
// LocalShooterAccount stands in: it owns "normal", records "ChangeShooter"
// and takes points and coins from the ball-set shop's account. The store is never empty: when the file is missing or
// defines nothing, a built-in plain definition is used and a red line says so.

#include <boost/signals2/trackable.hpp>
#include <string>
#include <vector>

#include "game/shooter/ShooterDescription.h"

namespace tesk {

class NamedParams;

class ShooterAccount {
 public:
  virtual ~ShooterAccount() = default;
  // The lower-case names of the owned shooters.
  virtual std::vector<std::string> GetShooters() const = 0;
  virtual std::string GetSelectedShooter() const = 0;
  virtual void AddShooter(const std::string& name) = 0;
  // The current level's score plus the profile's total score.
  virtual int GetPointTotal() const = 0;
  virtual int GetAnkhCoinCount() const = 0;
  virtual void DisplayAnkhCoinCount() = 0;

  bool OwnsShooter(const std::string& name) const;
};

class LocalShooterAccount : public ShooterAccount, public boost::signals2::trackable {
 public:
  LocalShooterAccount();
  std::vector<std::string> GetShooters() const override { return m_owned; }
  std::string GetSelectedShooter() const override { return m_selected; }
  void AddShooter(const std::string& name) override;
  int GetPointTotal() const override;
  int GetAnkhCoinCount() const override;
  void DisplayAnkhCoinCount() override;

  void Reset();
  void OnChangeShooter(const NamedParams& params);

 private:
  std::vector<std::string> m_owned;
  std::string m_selected;
};

ShooterAccount& GetShooterAccount();
// Null goes back to the local account.
void SetShooterAccount(ShooterAccount* account);
LocalShooterAccount& GetLocalShooterAccount();

class ShooterStore : public boost::signals2::trackable {
 public:
  // Registers the shop's handlers (once) and reads the file. Errors are
  // logged in red with the file and line; never throws.
  void Load(const std::string& fileName);
  // Reads definitions from a text (tests, fuzzing); may throw the parser's errors.
  void LoadText(const std::string& text, const std::string& name);
  void Clear();

  // The player's chosen shooter, else the first one (with a warning).
  const ShooterDescription& GetShooterSet() const;
  // "Enemy", else the first one (with a warning).
  const ShooterDescription& GetEnemyShooterSet() const;
  int CountShootersUnlockedAt(int points) const;
  // The first definition of that name, ignoring case; null when none.
  const ShooterDescription* FindDefinition(const std::string& name) const;

  const std::vector<ShooterDescription>& GetDefinitions() const { return m_definitions; }
  const std::string& GetSelectedName() const { return m_selectedName; }

  void RegisterShopHandlers();
  void OnSelectShooterForPurchase(const NamedParams& params);
  void OnPurchaseSelectedShooter(const NamedParams& params);
  void OnUseSelectedShooter(const NamedParams& params);

 private:
  const ShooterDescription& FindOrFirst(const std::string& name) const;
  void ShowShooter(const std::string& name);
  void EnsureNotEmpty(const std::string& fileName);

  std::vector<ShooterDescription> m_definitions;
  std::string m_selectedName = "normal";
  bool m_handlersRegistered = false;
};

ShooterStore& GetShooterStore();

}  // namespace tesk
