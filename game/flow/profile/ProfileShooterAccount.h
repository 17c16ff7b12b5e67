#pragma once
// The shooter shop's account over the player's game data: the owned and
// selected shooters are the profile's (Zemti4ProfileData), so a bought
// shooter is saved with the player and the shooters are built from the
// profile's choice. Points and coins are the statistics', as the ball-set
// shop's (StatsAccountFigures.h).
//
//   InstallProfileShooterAccount(&data);   // the profile data's start-up
//   InstallProfileShooterAccount(nullptr); // its shutdown

#include "game/shooter/ShooterStore.h"

namespace tesk {

class Zemti4ProfileData;

class ProfileShooterAccount : public ShooterAccount {
 public:
  explicit ProfileShooterAccount(Zemti4ProfileData* data) : m_data(data) {}
  std::vector<std::string> GetShooters() const override;
  std::string GetSelectedShooter() const override;
  void AddShooter(const std::string& name) override;
  int GetPointTotal() const override;
  int GetAnkhCoinCount() const override;
  void DisplayAnkhCoinCount() override;

 private:
  Zemti4ProfileData* m_data;
};

// Makes the shop and the shooters ask the profile data (null: back to the stand-in).
void InstallProfileShooterAccount(Zemti4ProfileData* data);

}  // namespace tesk
