/*
 * Sets the shown player from the list's selection, then refreshes screens.
 */
#include "engine/platform/profile/ProfileUIMediatorBase.h"

#include "engine/platform/profile/ProfileList.h"

namespace tesk {

void ProfileUIMediatorBase::OnShow() {
  // Cleared first, so a null or empty list leaves no stale name.
  m_shownName.clear();
  if (m_list && !m_list->GetNames().empty()) m_shownName = m_list->GetSelectedProfileName();
  RefreshScreens();
}

}  // namespace tesk
