#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SafeWrite.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// A log of its own per test, with a hook recording what reaches "Log".
class LogFixture : public testing::Test {
 protected:
  struct Heard {
    std::string text;
    Rgba color;
  };

  void SetUp() override {
    log.SetLogHook([this](const std::string& text, const Rgba& color) {
      heard.push_back({text, color});
    });
    log.SetClearedHook([this] { ++cleared; });
    char pattern[] = "/tmp/zemti-log-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // The console lines from the first to the last, as the console reads them.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int k = log.GetFirstConsoleLine(); k <= log.GetLastConsoleLine(); ++k) {
      lines.push_back(log.GetConsoleLineText(k));
    }
    return lines;
  }

  std::string FileText() const {
    std::ifstream in(folder / "application.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  LogSystem log;
  std::vector<Heard> heard;
  int cleared = 0;
  fs::path folder;
};

TEST_F(LogFixture, StartsWithOneBlankLine) {
  EXPECT_EQ(log.GetFirstConsoleLine(), 0);
  EXPECT_EQ(log.GetLastConsoleLine(), 0);
  EXPECT_EQ(log.GetConsoleLineText(0), "");
  EXPECT_EQ(log.GetConsoleLineColor(0), Rgba(192, 192, 192, 255));
}

TEST_F(LogFixture, SplitsMessagesIntoConsoleLinesAtLineFeeds) {
  const struct {
    const char* text;
    std::vector<std::string> added;
  } cases[] = {
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a"}},
      {"", {}},
      {"\n", {""}},
      {"one", {"one"}},
      {"x\ny\n\n", {"x", "y", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    log.ClearConsole();
    heard.clear();
    log.Write(kLogLevelNormal, c.text, Rgba::kYellow);
    std::vector<std::string> expected{""};  // the blank line a clear leaves
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(Lines(), expected);
    for (int k = 1; k <= log.GetLastConsoleLine(); ++k) {
      EXPECT_EQ(log.GetConsoleLineColor(k), Rgba::kYellow);
    }
    // The hook hears the whole text once, even when it is empty.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, c.text);
    EXPECT_EQ(heard[0].color, Rgba::kYellow);
  }
}

TEST_F(LogFixture, LevelsOutsideTheMaskReachOnlyTheFile) {
  log.SetLogFileTarget((folder / "application.log").string(), [] { return true; });
  const struct {
    std::uint32_t level;
    bool toConsole;
  } cases[] = {
      {kLogLevelNormal, true},  {kLogLevelWindow, true}, {kLogLevelDisplayMode, true},
      {kLogLevelTrace, false},  {0, false},              {0xC0000000u, true},
  };
  std::string expectedFile;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    heard.clear();
    const int lastBefore = log.GetLastConsoleLine();
    const std::string text = "level " + std::to_string(c.level);
    log.Write(c.level, text, Rgba::kWhite);
    expectedFile += text + "\n";
    EXPECT_EQ(heard.size(), c.toConsole ? 1u : 0u);
    EXPECT_EQ(log.GetLastConsoleLine(), lastBefore + (c.toConsole ? 1 : 0));
  }
  EXPECT_EQ(FileText(), expectedFile);
}

TEST_F(LogFixture, FormatsPrintfStyleCutAt2047AndWriteKeepsPerCentSigns) {
  log.Log("%d apples", 3);
  log.LogColored(Rgba::kRed, "%s", std::string(3000, 'z').c_str());
  log.LogLevel(kLogLevelWindow, "%s", "window");
  log.Write(kLogLevelNormal, "100%s %d%%", Rgba::kGreen);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].text, "3 apples");
  EXPECT_EQ(heard[0].color, kLogDefaultColor);
  EXPECT_EQ(heard[1].text, std::string(2047, 'z'));
  EXPECT_EQ(heard[1].color, Rgba::kRed);
  EXPECT_EQ(heard[2].text, "window");
  EXPECT_EQ(heard[2].color, kLogDefaultColor);
  EXPECT_EQ(heard[3].text, "100%s %d%%");
}

TEST_F(LogFixture, RingKeepsTheNewest65536Lines) {
  // Lines 1..65539 after the blank line 0: 65540 lines in all.
  std::string text;
  for (int i = 1; i <= 65539; ++i) text += "L" + std::to_string(i) + "\n";
  log.Write(kLogLevelNormal, text, kLogDefaultColor);
  EXPECT_EQ(log.GetFirstConsoleLine(), 4);
  EXPECT_EQ(log.GetLastConsoleLine(), 65539);
  EXPECT_EQ(log.GetConsoleLineText(4), "L4");
  EXPECT_EQ(log.GetConsoleLineText(30000), "L30000");
  EXPECT_EQ(log.GetConsoleLineText(65539), "L65539");
  // Outside the held lines nothing is shown.
  EXPECT_EQ(log.GetConsoleLineText(3), "");

  // Each further line replaces the oldest one.
  log.Log("next");
  EXPECT_EQ(log.GetFirstConsoleLine(), 5);
  EXPECT_EQ(log.GetConsoleLineText(5), "L5");
  EXPECT_EQ(log.GetConsoleLineText(65540), "next");
}

TEST_F(LogFixture, ScrollingClampsAndKeepsItsDistanceFromTheNewestLine) {
  for (int i = 1; i <= 5; ++i) log.Log("line %d", i);  // lines 0..5, used 6
  log.ScrollConsole(-2);                                // two lines back
  EXPECT_EQ(log.GetViewOffset(), 2);
  EXPECT_EQ(log.GetConsoleLineText(5), "line 3");
  // The two numbers at the oldest end wrap round to the newest lines.
  EXPECT_EQ(log.GetConsoleLineText(0), "line 4");
  EXPECT_EQ(log.GetConsoleLineText(1), "line 5");

  log.Log("line 6");  // the view stays two lines back
  EXPECT_EQ(log.GetConsoleLineText(log.GetLastConsoleLine()), "line 4");

  log.ScrollConsole(-1000);  // past the oldest
  EXPECT_EQ(log.GetViewOffset(), 6);
  log.ScrollConsole(1000);  // past the newest
  EXPECT_EQ(log.GetViewOffset(), 0);
  log.ScrollConsole(-3);
  log.ScrollConsoleToNewest();
  EXPECT_EQ(log.GetViewOffset(), 0);
  EXPECT_EQ(log.GetConsoleLineText(log.GetLastConsoleLine()), "line 6");
}

TEST_F(LogFixture, ClearLeavesOneEmptyLineAndTellsTheHook) {
  log.Log("a\nb\nc");
  log.ScrollConsole(-1);
  cleared = 0;
  log.ClearConsole();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(log.GetFirstConsoleLine(), 0);
  EXPECT_EQ(log.GetLastConsoleLine(), 0);
  EXPECT_EQ(log.GetConsoleLineText(0), "");
  EXPECT_EQ(log.GetViewOffset(), 0);
}

TEST_F(LogFixture, FileOpensOnTheFirstMessageTheGateAllows) {
  const fs::path file = folder / "application.log";
  std::ofstream(file) << "previous run\n";
  std::atomic<bool> developer{false};
  int asked = 0;

  log.Log("before any target");
  log.SetLogFileTarget(file.string(), [&] {
    ++asked;
    return developer.load();
  });
  log.Log("scripts not run yet");
  EXPECT_FALSE(log.IsLogFileOpen());
  EXPECT_EQ(FileText(), "previous run\n");  // untouched until opened

  developer = true;
  log.Log("first");
  ASSERT_TRUE(log.IsLogFileOpen());
  log.Write(kLogLevelNormal, "", kLogDefaultColor);  // a lone line feed
  log.Write(kLogLevelNormal, "ends\n", kLogDefaultColor);
  log.LogLevel(kLogLevelTrace, "trace %d", 1);
  developer = false;  // an open file stays open
  const int askedWhenOpen = asked;
  log.Log("still");
  EXPECT_EQ(asked, askedWhenOpen);  // the gate is not asked any more
  log.ClearLogFileTarget();
  log.Log("after the file system went");

  EXPECT_EQ(FileText(), "first\n\nends\ntrace 1\nstill\nafter the file system went\n");
}

TEST_F(LogFixture, GateThatLogsDoesNotRecurse) {
  int asked = 0;
  log.SetLogFileTarget((folder / "application.log").string(), [&] {
    ++asked;
    log.Log("asked the gate");
    return false;
  });
  log.Log("message");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "asked the gate", "message"}));
}

TEST_F(LogFixture, OpenFailureIsReportedOnceAndFileLoggingGivesUp) {
  int asked = 0;
  log.SetLogFileTarget((folder / "no such folder" / "application.log").string(), [&] {
    ++asked;
    return true;
  });
  log.Log("first");
  log.Log("second");
  EXPECT_TRUE(log.HasGivenUpFileLogging());
  EXPECT_FALSE(log.IsLogFileOpen());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "",
                         "LogSystem : Failed to open log file, giving up on file logging (cannot write " +
                             (folder / "no such folder" / "application.log").string() +
                             ": No such file or directory).",
                         "first", "second"}));

  // Fixing the folder later changes nothing: no further attempt is made.
  fs::create_directories(folder / "no such folder");
  log.Log("third");
  EXPECT_FALSE(fs::exists(folder / "no such folder" / "application.log"));
}

// A copy of the game without the lock of its user folder writes no log
// there: the log of the copy that holds it is not emptied.
TEST_F(LogFixture, NoLogIsWrittenInARefusedFolder) {
  const fs::path file = folder / "application.log";
  std::ofstream(file) << "the running copy's lines\n";
  RefuseWritesUnder(folder, "no lock");
  log.SetLogFileTarget(file.string(), [] { return true; });
  log.Log("second copy");
  RefuseWritesUnder({}, "");
  EXPECT_TRUE(log.HasGivenUpFileLogging());
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "", "LogSystem : Failed to open log file, giving up on file logging (not written: no lock).",
                         "second copy"}));
  EXPECT_EQ(FileText(), "the running copy's lines\n");
}

TEST_F(LogFixture, AFailedOpenIsReportedWithoutHoldingTheFileLock) {
  // The developer console holds the console lock while it draws. A thread
  // whose message fails to open the file must report that without keeping
  // the file lock, or anyone needing the file lock under the console lock
  // (here: setting the target again) would wait for ever.
  std::unique_lock<Mutex> drawing(log.GetConsoleLock());
  log.SetLogFileTarget((folder / "missing" / "application.log").string(), [] { return true; });
  std::thread writer([this] { log.Log("from a loader"); });
  while (!log.HasGivenUpFileLogging()) std::this_thread::yield();

  auto retarget = std::async(std::launch::async, [this] {
    log.SetLogFileTarget((folder / "application.log").string(), [] { return false; });
  });
  // Not a time goal: a watchdog so a deadlock fails instead of hanging.
  const bool finished = retarget.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(finished) << "the file lock was held while waiting for the console lock";
  drawing.unlock();
  writer.join();
  retarget.wait();

  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "",
                         "LogSystem : Failed to open log file, giving up on file logging (cannot write " +
                             (folder / "missing" / "application.log").string() + ": No such file or directory).",
                         "from a loader"}));
}

TEST_F(LogFixture, HookMayLogAgainAndOtherThreadsLogMeanwhile) {
  // A hook running with the console lock held logs again on its thread while
  // other threads log and the file is being opened and written.
  const fs::path file = folder / "application.log";
  std::atomic<int> depth{0};
  log.SetLogHook([&](const std::string& text, const Rgba&) {
    if (depth.fetch_add(1) == 0 && text.rfind("t", 0) == 0) log.Log("echo");
    depth.fetch_sub(1);
  });
  log.SetLogFileTarget(file.string(), [] { return true; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) log.Log("t%d %d", t, i);
    });
  }
  for (auto& th : threads) th.join();
  // Every thread's every line reached the file, also those logged while
  // another thread was opening it.
  std::istringstream in(FileText());
  std::set<std::string> fileLines;
  for (std::string line; std::getline(in, line);) fileLines.insert(line);
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 200; ++i) {
      const std::string line = "t" + std::to_string(t) + " " + std::to_string(i);
      EXPECT_EQ(fileLines.count(line), 1u) << line << " is missing from the file";
    }
  }
  EXPECT_GE(log.GetLastConsoleLine(), 800);
}

TEST(EchoToDebuggerTest, PrefixesAndEndsEachTextWithALineFeed) {
  testing::internal::CaptureStderr();
  EchoToDebugger("x", Rgba::kRed);
  EchoToDebugger("y\n", Rgba::kRed);
  EchoToDebugger("", Rgba::kRed);
  EchoToDebugger("50%s", Rgba::kRed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CONSOLE: x\nCONSOLE: y\nCONSOLE: \nCONSOLE: 50%s\n");
}

TEST(LogSystemGet, IsOneLogForTheProcess) {
  EXPECT_EQ(&LogSystem::Get(), &LogSystem::Get());
  std::atomic<LogSystem*> seen[4] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = &LogSystem::Get(); });
  for (auto& t : threads) t.join();
  for (auto& s : seen) EXPECT_EQ(s.load(), &LogSystem::Get());
}

}  // namespace
}  // namespace tesk
