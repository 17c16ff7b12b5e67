/*
 * Gives the shooter shop its figures from two places: the owned and selected shooters come from
 * the profile data, and the points and coins come from StatsAccountFigures.
 * InstallProfileShooterAccount creates the account, registers it with SetShooterAccount and keeps
 * it alive in a file-level pointer.
 */
#include "game/flow/profile/ProfileShooterAccount.h"

#include <memory>

#include "engine/core/engineCommon.h"
#include "game/flow/profile/StatsAccountFigures.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {

namespace {
std::unique_ptr<ProfileShooterAccount> g_account;
}

std::vector<std::string> ProfileShooterAccount::GetShooters() const { return m_data->GetShooters(); }
std::string ProfileShooterAccount::GetSelectedShooter() const { return m_data->GetSelectedShooter(); }
// The name is lowered before both the ownership check and the add, so buying "Gold" after "gold"
// adds nothing.
void ProfileShooterAccount::AddShooter(const std::string& name) {
  const std::string lower = ToLower(name);
  if (!OwnsShooter(lower)) m_data->AddShooter(lower);
}
int ProfileShooterAccount::GetPointTotal() const { return StatsAccountFigures::GetPointTotal(); }
int ProfileShooterAccount::GetAnkhCoinCount() const { return StatsAccountFigures::GetAnkhCoinCount(); }
void ProfileShooterAccount::DisplayAnkhCoinCount() { StatsAccountFigures::DisplayAnkhCoinCount(); }

void InstallProfileShooterAccount(Zemti4ProfileData* data) {
  // The account is deregistered before it is destroyed, so the shop never holds a pointer to a
  // freed account.
  if (!data) {
    SetShooterAccount(nullptr);
    g_account.reset();
    return;
  }
  auto account = std::make_unique<ProfileShooterAccount>(data);
  // The new account is registered before it replaces the old one, which is destroyed only by the
  // move into g_account.
  SetShooterAccount(account.get());
  g_account = std::move(account);
}

}  // namespace tesk
