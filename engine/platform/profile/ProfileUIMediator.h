#pragma once
// ProfileUIMediator: the go-between of the profile dialogs and the player
// list. The profile system makes one at start-up with its ProfileList, owns
// it, and calls OnShow when the game has finished loading; the game may put
// its own mediator (derived from this one) in its place through
// ProfileSystem::SetMediator. The dialogs create, add, select and delete
// players through GetProfileList().
//
// This base prepares what the dialogs show: with players present the
// selected player is the one shown. RefreshScreens is where a derived
// mediator updates its screens.

#include <string>

#include <boost/signals2/trackable.hpp>

namespace tesk {

class ProfileList;

class ProfileUIMediator : public boost::signals2::trackable {
 public:
  explicit ProfileUIMediator(ProfileList* list) : m_list(list) {}
  virtual ~ProfileUIMediator() = default;

  virtual void OnShow();

  ProfileList* GetProfileList() const { return m_list; }
  // The player the dialogs show (empty when there are no players).
  const std::string& GetShownProfileName() const { return m_shownName; }

 protected:
  virtual void RefreshScreens() {}

 private:
  ProfileList* m_list = nullptr;
  std::string m_shownName;
};

}  // namespace tesk
