#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "compat/win32/SdlMessageBox.h"
#include "testing/ScopedEnv.h"

namespace tesk {
namespace {

using testing::ScopedEnv;

TEST(SdlMessageBoxTest, NobodyToAskMeansThePolicyAnswers) {
  struct Case {
    const char* policy;
    const char* driver;
    const char* display;
    bool canShow;
  } cases[] = {
      {"safe", "x11", ":0", false},      // a policy in the environment always wins
      {nullptr, "offscreen", ":0", false},
      {nullptr, "dummy", nullptr, false},
      {nullptr, nullptr, nullptr, false},  // no display at all
      {nullptr, "x11", ":0", true},
  };
  for (const Case& c : cases) {
    // Once video runs, its driver decides instead of the environment.
    if (c.canShow && SDL_WasInit(SDL_INIT_VIDEO) != 0) continue;
    ScopedEnv policy("ZEMTI_MSGBOX_POLICY", c.policy);
    ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(CanShowSdlMessageBox(), c.canShow)
        << (c.policy ? c.policy : "-") << " " << (c.driver ? c.driver : "-");
  }

  ScopedEnv policy("ZEMTI_MSGBOX_POLICY", "yes");
  MessageBoxRequest request{"Continue?", "Question", MessageBoxButtons::YesNo,
                            MessageBoxIcon::Warning, std::nullopt};
  EXPECT_EQ(SdlMessageBoxHandler(request), MessageBoxResult::Yes);
  ScopedEnv safe("ZEMTI_MSGBOX_POLICY", "safe");
  EXPECT_EQ(SdlMessageBoxHandler(request), MessageBoxResult::No);
}

}  // namespace
}  // namespace tesk
