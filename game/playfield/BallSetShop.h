#pragma once
// The ball-set shop: the handlers of the shop screen's events and the
// start-up loader of the ball sets.
//
//   "SelectBallSetForPurchase" (Params = set name)  shows a set: name, text,
//                                                    price, requirement, buttons
//   "PurchaseSelectedBallSet"                        buys the shown set
//   "UseSelectedBallSet"                             puts the shown set in use
//   "ChangeBallSet" (Params = set name)              makes it the current set
//
// What the shop needs of the player's profile (owned and selected sets)
// and of the statistics (points, coins) goes through BallSetAccount; the
// game's own account asks the profile and the statistics. Without them (a
// tool, a test) a LocalBallSetAccount stands in: it owns the free set,
// records the choice and keeps the coins it is given in memory for the
// program run.
//
//   LoadGamePieceFlavors("GamePieceFlavors.txt");   // start-up, after the animations
//   SetBallSetAccount(&profileAccount);             // the profile's own, when it exists

#include <boost/signals2/trackable.hpp>
#include <string>
#include <vector>

namespace tesk {

class NamedParams;

// The profile and statistics calls of the shop.
class BallSetAccount {
 public:
  virtual ~BallSetAccount() = default;
  // The names of the sets the profile owns.
  virtual std::vector<std::string> GetBallSets() const = 0;
  // The name of the set in use.
  virtual std::string GetSelectedBallSet() const = 0;
  // Adds a set to the owned ones (once).
  virtual void AddBallSet(const std::string& name) = 0;
  // The player's point total: the current level's score plus the profile's
  // accumulated score.
  virtual int GetPointTotal() const = 0;
  // The coins owned.
  virtual int GetAnkhCoinCount() const = 0;
  // Shows the coin count ("UIDisplayAnkhCoinCount").
  virtual void DisplayAnkhCoinCount() = 0;

  bool OwnsBallSet(const std::string& name) const;
};

// The stand-in account: owns the free set "normal" and has it in use, adds
// the "AnkhCoins" of every "AddToAnkhCoins" event to its coins (coins caught
// in a level are the statistics' to count), and records the set of every
// "ChangeBallSet" as the one in use.
class LocalBallSetAccount : public BallSetAccount, public boost::signals2::trackable {
 public:
  LocalBallSetAccount();
  std::vector<std::string> GetBallSets() const override { return m_owned; }
  std::string GetSelectedBallSet() const override { return m_selected; }
  void AddBallSet(const std::string& name) override;
  int GetPointTotal() const override { return m_points; }
  int GetAnkhCoinCount() const override { return m_coins; }
  void DisplayAnkhCoinCount() override;

  void SetPointTotal(int points) { m_points = points; }
  void SetAnkhCoinCount(int coins) { m_coins = coins; }

  void OnAddToAnkhCoins(const NamedParams& params);
  void OnChangeBallSet(const NamedParams& params);

 private:
  std::vector<std::string> m_owned;
  std::string m_selected;
  int m_points = 0;
  int m_coins = 0;
};

// The account the shop asks; the program-wide LocalBallSetAccount unless
// one was set. Setting null goes back to it.
BallSetAccount& GetBallSetAccount();
void SetBallSetAccount(BallSetAccount* account);
LocalBallSetAccount& GetLocalBallSetAccount();

class BallSetShop : public boost::signals2::trackable {
 public:
  // Registers the four handlers.
  BallSetShop();

  void OnSelectBallSetForPurchase(const NamedParams& params);
  void OnPurchaseSelectedBallSet(const NamedParams& params);
  void OnUseSelectedBallSet(const NamedParams& params);
  void OnChangeBallSet(const NamedParams& params);

 private:
  void ShowSet(const std::string& name);
};

// Registers the shop's handlers (once per program run), reads the file into
// the ball-set registry and gives both players their default sets: the
// first player the account's set in use (else the first set by name), the
// second player the set after it. Errors
// of the file reach the caller as the data-file parser raises them.
void LoadGamePieceFlavors(const std::string& fileName);
// The same once per program run: readers of other files that name ball
// colours ("PowerupRules.txt") call it before their own, whatever order the
// start-up loading runs them in. A later call does nothing, also after a
// first one that failed.
void LoadGamePieceFlavorsOnce(const std::string& fileName);

}  // namespace tesk
