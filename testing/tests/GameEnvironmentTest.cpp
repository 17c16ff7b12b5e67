#include "testing/GameProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

// A game started by a test under the leak checker must see the project's
// suppressions (the window toolkit of the developer tools keeps memory for
// the life of the process), and never lose a file the caller chose.
TEST(GameEnvironmentTest, LeakCheckOptionsKeepAChosenFileAndOtherwiseNameTheProjects) {
  struct Case {
    const char* inherited;
    const char* sourceDir;
    const char* expected;
  };
  const Case cases[] = {
      {"", "/src", "suppressions=/src/scripts/lsan-suppressions.txt"},
      {"verbosity=1", "/src", "verbosity=1:suppressions=/src/scripts/lsan-suppressions.txt"},
      {"suppressions=/mine.txt", "/src", "suppressions=/mine.txt"},
      {"report_objects=1:suppressions=/mine.txt", "/src", "report_objects=1:suppressions=/mine.txt"},
      {"verbosity=1", "", "verbosity=1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeakCheckOptions(c.inherited, c.sourceDir), c.expected)
        << "inherited '" << c.inherited << "', source '" << c.sourceDir << "'";
  }
}

}  // namespace
}  // namespace tesk::testing
