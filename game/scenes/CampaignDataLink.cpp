/*
 * Holds the installed scarab answer in a function-local static. HasScarab answers false until an
 * answer is installed, and afterwards returns the answer's result.
 */
#include "game/scenes/CampaignDataLink.h"

#include <utility>

namespace tesk {

namespace {

std::function<bool()>& HasScarabAnswer() {
  static std::function<bool()> answer;
  return answer;
}

}  // namespace

bool CampaignDataLink::HasScarab() {
  const std::function<bool()>& answer = HasScarabAnswer();
  // The emptiness test comes first because calling an empty std::function throws
  // std::bad_function_call.
  return answer && answer();
}

void CampaignDataLink::SetHasScarab(std::function<bool()> answer) { HasScarabAnswer() = std::move(answer); }

}  // namespace tesk
