#pragma once
// The ball-set shop's account over the player's game data: the owned and
// selected ball sets are the profile's (Zemti4ProfileData), so what the shop
// sells is saved with the player. Points and coins are the statistics'
// (StatsAccountFigures.h): the level score plus the total score, and the
// coins owned; a purchase takes its price with "AddToAnkhCoins".
//
//   InstallProfileBallSetAccount(&data);   // the profile data's start-up
//   InstallProfileBallSetAccount(nullptr); // its shutdown

#include "game/playfield/BallSetShop.h"

namespace tesk {

class Zemti4ProfileData;

class ProfileBallSetAccount : public BallSetAccount {
 public:
  explicit ProfileBallSetAccount(Zemti4ProfileData* data) : m_data(data) {}
  std::vector<std::string> GetBallSets() const override;
  std::string GetSelectedBallSet() const override;
  void AddBallSet(const std::string& name) override;
  int GetPointTotal() const override;
  int GetAnkhCoinCount() const override;
  void DisplayAnkhCoinCount() override;

 private:
  Zemti4ProfileData* m_data;
};

// Makes the shop ask the profile data (null: back to the stand-in).
void InstallProfileBallSetAccount(Zemti4ProfileData* data);

}  // namespace tesk
