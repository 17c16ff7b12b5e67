#include "engine/core/Assert.h"

#include <cstdarg>
#include <mutex>

namespace tesk {
namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

std::function<void()>& DisplayRestoreHook() {
  static std::function<void()> hook;
  return hook;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Open QuietAssertions scopes of this thread.
thread_local int t_quietScopes = 0;

}  // namespace

QuietAssertions::QuietAssertions() { ++t_quietScopes; }
QuietAssertions::~QuietAssertions() { --t_quietScopes; }

void SetDisplayRestoreHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(HookLock());
  DisplayRestoreHook() = std::move(hook);
}

void AssertionFailure(int line, const char* file, const char* filter, const char* condition,
                      const char* format, ...) {
  char explanation[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  FormatToBufferV(explanation, sizeof explanation, OrEmpty(format), args);
  va_end(args);

  char report[kFormatBufferSize];
  FormatToBuffer(report, sizeof report,
                 "ASSERTION FAILURE:\n%s(%d):  (%s)\nExpression was: ( %s )\n\n   %s\n",
                 OrEmpty(file), line, OrEmpty(filter), OrEmpty(condition), explanation);

  // The report is text: it goes out as it stands, never as a format.
  if (t_quietScopes == 0) DebugPrint("%s", report);

  std::function<void()> restore;
  {
    std::lock_guard<std::mutex> lock(HookLock());
    restore = DisplayRestoreHook();
  }
  if (restore) {
    try {
      restore();
    } catch (...) {
    }
  }
  throw TeskException(report, "Exception");
}

}  // namespace tesk
