// NewestLiving: the newest registered object whatever order the objects
// leave in, null once none is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NewestLiving.h"

namespace tesk {
namespace {

TEST(NewestLiving, AnswersTheNewestStillRegisteredWhateverTheOrderTheyLeaveIn) {
  struct Step {
    char op;  // '+' adds, '-' removes
    int object;
    int newest;  // -1: null
  };
  const struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"in reverse order", {{'+', 0, 0}, {'+', 1, 1}, {'-', 1, 0}, {'-', 0, -1}}},
      // The older goes first: the newer answers, and once it goes nothing
      // does (not the older one, which has gone).
      {"the older first", {{'+', 0, 0}, {'+', 1, 1}, {'-', 0, 1}, {'-', 1, -1}}},
      {"the middle one first", {{'+', 0, 0}, {'+', 1, 1}, {'+', 2, 2}, {'-', 1, 2}, {'-', 2, 0}, {'-', 0, -1}}},
      {"one not registered", {{'+', 0, 0}, {'-', 1, 0}}},
      {"added again", {{'+', 0, 0}, {'+', 1, 1}, {'+', 0, 0}, {'-', 0, 1}, {'-', 1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int objects[3] = {};
    NewestLiving<int> living;
    EXPECT_EQ(living.Get(), nullptr);
    for (const Step& step : c.steps) {
      if (step.op == '+') {
        living.Add(&objects[step.object]);
      } else {
        living.Remove(&objects[step.object]);
      }
      EXPECT_EQ(living.Get(), step.newest < 0 ? nullptr : &objects[step.newest])
          << step.op << step.object;
    }
  }
}

}  // namespace
}  // namespace tesk
