#pragma once
// ProfileUIMediatorBase: what the profile system knows of the go-between of
// the profile dialogs and the player list. The profile system makes one at
// start-up with its ProfileList, owns it, and calls OnShow when the game has
// finished loading (StartProfileUI). The user interface's ProfileUIMediator
// (engine/ui/ProfileUIMediator.h) derives from it and drives the dialogs;
// the game puts that one, or its own, in place through
// ProfileSystem::SetMediator.
//
// This base only prepares what dialogs would show: with players present the
// selected player is the one shown.

#include <string>

#include <boost/signals2/trackable.hpp>

namespace tesk {

class ProfileList;

class ProfileUIMediatorBase : public boost::signals2::trackable {
 public:
  explicit ProfileUIMediatorBase(ProfileList* list) : m_list(list) {}
  virtual ~ProfileUIMediatorBase() = default;

  virtual void OnShow();

  ProfileList* GetProfileList() const { return m_list; }
  // The player the dialogs show (empty when there are no players).
  const std::string& GetShownProfileName() const { return m_shownName; }

 protected:
  virtual void RefreshScreens() {}
  void SetShownProfileName(const std::string& name) { m_shownName = name; }

 private:
  ProfileList* m_list = nullptr;
  std::string m_shownName;
};

}  // namespace tesk
