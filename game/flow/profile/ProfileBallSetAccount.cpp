/*
 * Implements the ball-set shop's account by passing ball-set queries to the profile data and point
 * and coin queries to the static StatsAccountFigures calls. InstallProfileBallSetAccount builds an
 * account over the given data, registers it with SetBallSetAccount and keeps it alive in the
 * file-level owner; a null argument unregisters first and only then destroys the account, so the
 * registered pointer is cleared before its object goes away.
 */
#include "game/flow/profile/ProfileBallSetAccount.h"

#include <memory>

#include "game/flow/profile/StatsAccountFigures.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {

namespace {
// Sole owner of the installed account; it must outlive its registration, which is why it is reset
// only after SetBallSetAccount(nullptr).
std::unique_ptr<ProfileBallSetAccount> g_account;
}

std::vector<std::string> ProfileBallSetAccount::GetBallSets() const { return m_data->GetBallSets(); }
std::string ProfileBallSetAccount::GetSelectedBallSet() const { return m_data->GetSelectedBallSet(); }
void ProfileBallSetAccount::AddBallSet(const std::string& name) {
  // Names OwnsBallSet already reports as owned are skipped, so a repeated purchase adds no
  // duplicate; new names are stored lower-cased.
  if (!OwnsBallSet(name)) m_data->AddBallSet(LowerCaseName(name));
}
int ProfileBallSetAccount::GetPointTotal() const { return StatsAccountFigures::GetPointTotal(); }
int ProfileBallSetAccount::GetAnkhCoinCount() const { return StatsAccountFigures::GetAnkhCoinCount(); }
void ProfileBallSetAccount::DisplayAnkhCoinCount() { StatsAccountFigures::DisplayAnkhCoinCount(); }

void InstallProfileBallSetAccount(Zemti4ProfileData* data) {
  if (!data) {
    SetBallSetAccount(nullptr);
    g_account.reset();
    return;
  }
  auto account = std::make_unique<ProfileBallSetAccount>(data);
  // Registers the raw pointer before moving ownership; moving the unique_ptr leaves the object in
  // place, so the registered pointer stays valid, and any earlier account is destroyed only after
  // the new one is registered.
  SetBallSetAccount(account.get());
  g_account = std::move(account);
}

}  // namespace tesk
