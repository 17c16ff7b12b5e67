/*
 * On each show, resets the shown player to the list's selection when players exist, then refreshes
 * screens.
 */
#include "engine/platform/profile/ProfileUIMediator.h"

#include "engine/platform/profile/ProfileList.h"

namespace tesk {

void ProfileUIMediator::OnShow() {
  m_shownName.clear();
  if (m_list && !m_list->GetNames().empty()) m_shownName = m_list->GetSelectedProfileName();
  RefreshScreens();
}

}  // namespace tesk
