/*
 * Keeps the scarab question's answer in a function-local static shared by both methods. With
 * nothing installed, or after installing nullptr, HasScarab returns false.
 */
#include "game/scenes/CampaignDataManager.h"

#include <utility>

namespace tesk {

namespace {

std::function<bool()>& HasScarabAnswer() {
  static std::function<bool()> answer;
  return answer;
}

}  // namespace

bool CampaignDataManager::HasScarab() {
  const std::function<bool()>& answer = HasScarabAnswer();
  // The answer is invoked only when one is installed; calling an empty std::function would throw.
  return answer && answer();
}

void CampaignDataManager::SetHasScarab(std::function<bool()> answer) { HasScarabAnswer() = std::move(answer); }

}  // namespace tesk
