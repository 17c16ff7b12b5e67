#include "engine/core/DeclinedError.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/core/TeskException.h"

namespace tesk {
namespace {

// The declined exceptions still in flight. Holding them keeps each object
// alive, so no later exception can take its place and pass for it; the
// oldest are let go beyond a few (a declined error is normally the last).
constexpr std::size_t kKept = 16;

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::exception_ptr>& Declined() {
  static std::vector<std::exception_ptr> declined;
  return declined;
}

// Those answered "Yes" at the top of a frame and thrown on: the program's
// own top asks no second time.
std::vector<std::exception_ptr>& AnsweredAtTop() {
  static std::vector<std::exception_ptr> answered;
  return answered;
}

void Remember(std::vector<std::exception_ptr>& list, std::exception_ptr error) {
  if (std::find(list.begin(), list.end(), error) != list.end()) return;
  list.push_back(std::move(error));
  if (list.size() > kKept) list.erase(list.begin());
}

bool IsIn(const std::vector<std::exception_ptr>& list, const std::exception_ptr& error) {
  return std::find(list.begin(), list.end(), error) != list.end();
}

}  // namespace

void RememberHandledErrorAsDeclined() {
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  std::lock_guard<std::mutex> lock(Lock());
  Remember(Declined(), std::move(current));
}

bool IsHandledErrorDeclined() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return false;
  std::lock_guard<std::mutex> lock(Lock());
  return IsIn(Declined(), current);
}

bool IsDeclinedAtTop(const TeskException& error) {
  if (IsHandledErrorDeclined()) return true;
  const std::exception_ptr current = std::current_exception();
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (current && IsIn(AnsweredAtTop(), current)) return false;
  }
  try {
    error.Report();
  } catch (const TeskException&) {
    return true;
  }
  if (current) {
    std::lock_guard<std::mutex> lock(Lock());
    Remember(AnsweredAtTop(), current);
  }
  return false;
}

}  // namespace tesk
