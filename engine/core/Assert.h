#pragma once
// Assertions: checks that stay active in every build. A failed check builds
// one report text
//   "ASSERTION FAILURE:\n<unit>(<line>):  (ALL BUILDS)\nExpression was: ( <condition> )\n\n   <explanation>\n"
// (at most 2047 characters), prints it to the debug output, calls the
// display-restore hook (so a full-screen game gives the desktop its mode
// back) and throws a TeskException with that text and the title "Exception".
//
//   TESK_ASSERT(count >= 0, "ParseBuffer", "Bad count %d in '%s'", count, name);
//   TESK_ASSERT(ok, "engineCommon", "Could not start");
//
// The first argument after the condition names the source unit; the
// explanation is a printf-style format with its arguments.
//
// A caller that catches the exception and reports the failure in its own
// words (a tool naming the user's broken file) holds a QuietAssertions while
// it calls: failed checks on that thread then print nothing.
//
//   QuietAssertions quiet;
//   try { picture.Load(path); } catch (const TeskException& e) { Report(path, e); }

#include <functional>

#include "engine/core/TeskException.h"
#include "engine/core/engineCommon.h"

namespace tesk {

constexpr const char* kAssertAllBuilds = "ALL BUILDS";

[[noreturn]] void AssertionFailure(int line, const char* file, const char* filter,
                                   const char* condition, const char* format, ...)
    TESK_PRINTF_FORMAT(5, 6);

// While one exists on a thread, failed assertions on that thread throw
// without printing their report. Scopes nest.
class QuietAssertions {
 public:
  QuietAssertions();
  ~QuietAssertions();
  QuietAssertions(const QuietAssertions&) = delete;
  QuietAssertions& operator=(const QuietAssertions&) = delete;
};

// Puts the desktop's display mode back (installed by the video layer). One
// hook, process-wide; empty removes it. It must not throw.
void SetDisplayRestoreHook(std::function<void()> hook);

}  // namespace tesk

#define TESK_ASSERT(condition, unit, ...)                                                   \
  do {                                                                                      \
    if (!(condition))                                                                       \
      ::tesk::AssertionFailure(__LINE__, unit, ::tesk::kAssertAllBuilds, #condition,        \
                               __VA_ARGS__);                                                \
  } while (0)
