/*
 * Checks that ConnectLogToEvents makes a LogSystem announce each console message on the
 * process-wide EventSystem as a "Log" event carrying Text and Color, and each console clear as a
 * "logcleared" event. Handlers are held in scoped_connection objects, so they leave the event
 * system when each test ends and do not hear later tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/LogEvents.h"
#include "engine/core/NamedParams.h"

namespace tesk {
namespace {

TEST(LogEvents, MessagesFireLogWithTextAndColourAndClearingFiresLogCleared) {
  LogSystem log;
  ConnectLogToEvents(log);
  std::vector<std::pair<std::string, Rgba>> heard;
  int cleared = 0;
  boost::signals2::scoped_connection onLog =
      EventSystem::Get().RegisterHandler("Log", [&](const NamedParams& params) {
        // Seeded with values no message sends, so a parameter that is not found would show up in
        // the recorded pair.
        std::string text = "(missing)";
        Rgba color(1, 2, 3, 4);
        EXPECT_EQ(params.Get("Text", &text), NamedParams::kFound);
        EXPECT_EQ(params.Get("Color", &color), NamedParams::kFound);
        heard.emplace_back(text, color);
      });
  boost::signals2::scoped_connection onCleared =
      EventSystem::Get().RegisterHandler("logcleared", [&](const NamedParams&) { ++cleared; });

  log.LogColored(Rgba::kYellow, "warning %d", 1);
  log.Write(kLogLevelNormal, "", kLogDefaultColor);
  // Trace level lies outside the console mask, so no event fires for it.
  log.LogLevel(kLogLevelTrace, "not announced");
  log.ClearConsole();

  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, "warning 1");
  EXPECT_EQ(heard[0].second, Rgba::kYellow);
  EXPECT_EQ(heard[1].first, "");  // an empty text is announced too
  EXPECT_EQ(heard[1].second, kLogDefaultColor);
  EXPECT_EQ(cleared, 1);
}

TEST(LogEvents, AHandlerMayLogAgain) {
  LogSystem log;
  ConnectLogToEvents(log);
  int depth = 0;
  boost::signals2::scoped_connection onLog =
      EventSystem::Get().RegisterHandler("Log", [&](const NamedParams&) {
        // The depth guard lets only the outermost call log again; the nested message fires the
        // handler once more, and that call does nothing.
        if (depth++ == 0) log.Log("from the handler");
        --depth;
      });
  log.Log("outer");
  EXPECT_EQ(log.GetConsoleLineText(log.GetLastConsoleLine() - 1), "from the handler");
  EXPECT_EQ(log.GetConsoleLineText(log.GetLastConsoleLine()), "outer");
}

}  // namespace
}  // namespace tesk
