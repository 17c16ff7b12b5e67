#include <gtest/gtest.h>

#include <string>

#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "platform/win32/Win32Application.h"

namespace tesk::testing {
namespace {

// The sleep after each frame takes 0 to 1000 milliseconds: a negative
// value or one past a second is refused in red and the pacing in force
// stays.
using FramePacing = ConsoleTest;

TEST_F(FramePacing, TheSleepAfterEachFrameTakesUpToASecond) {
  struct Case {
    const char* value;
    int after;
  } cases[] = {{"-5", 7}, {"1001", 7}, {"2147483647", 7}, {"0", 0}, {"1000", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SleepMSPerFrame.value = 7;
    log.Mark();
    commands->ExecuteCommandString(std::string("SleepMSPerFrame ") + c.value);
    EXPECT_EQ(SleepMSPerFrame.value, c.after);
    EXPECT_EQ(log.Errors().empty(), c.after != 7) << log.All();
  }
  SleepMSPerFrame.value = 0;
}

}  // namespace
}  // namespace tesk::testing
