/*
 * Holds one process-wide notice list behind a mutex: any thread appends, and TakePlayerNotices
 * hands over the whole list, leaving it empty.
 */
#include "engine/core/PlayerNotices.h"

#include <mutex>
#include <utility>

namespace tesk {

namespace {

struct Notices {
  std::mutex lock;
  std::vector<PlayerNotice> left;
};

Notices& Left() {
  static Notices notices;
  return notices;
}

}  // namespace

void LeavePlayerNotice(PlayerNotice notice) {
  Notices& notices = Left();
  std::lock_guard<std::mutex> hold(notices.lock);
  notices.left.push_back(std::move(notice));
}

std::vector<PlayerNotice> TakePlayerNotices() {
  Notices& notices = Left();
  std::lock_guard<std::mutex> hold(notices.lock);
  std::vector<PlayerNotice> taken = std::move(notices.left);
  // A moved-from vector need not be empty; this makes it so.
  notices.left.clear();
  return taken;
}

}  // namespace tesk
