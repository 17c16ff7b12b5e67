#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/Application.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/app/ThreadSystem.h"

namespace tesk {
namespace {

// An application whose frame pacing the test watches.
class TestApplication : public Application {
 public:
  bool CanStart() override { return canStart; }
  int MainLoop() override {
    while (!IsStopped()) RunFrame();
    return 0;
  }
  void PaceFrame() override {
    ++paced;
    if (stopInPacing) RequestShutdown(false);
    if (duringPacing) duringPacing(*this);
  }
  void AfterStartup() override {
    if (afterStartup) afterStartup(*this);
  }
  bool canStart = true;
  bool stopInPacing = false;
  int paced = 0;
  std::function<void(TestApplication&)> afterStartup;
  std::function<void(TestApplication&)> duringPacing;
};

// The console lines logged since `first`.
std::vector<std::string> LogLinesSince(int first) {
  LogSystem& log = LogSystem::Get();
  std::vector<std::string> lines;
  for (int line = std::max(first, log.GetFirstConsoleLine()); line <= log.GetLastConsoleLine();
       ++line) {
    lines.push_back(log.GetConsoleLineText(line));
  }
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A loader that runs until it is asked to stop.
class Loader : public ThreadRunnable {
 public:
  explicit Loader(std::atomic<int>& alive) : m_alive(alive) { ++m_alive; }
  ~Loader() override { --m_alive; }
  void Run() override {
    while (!IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::atomic<int>& m_alive;
};

// A subsystem that notes, as it begins to shut down, how many loaders are
// still alive.
class LoaderUser : public SubsystemImplementation {
 public:
  void Startup() override {}
  void Preload() override {}
  void Update() override {}
  void BeginShutdown() override { aliveAtBeginShutdown = alive->load(); }
  void Shutdown() override { aliveAtShutdown = alive->load(); }
  static inline std::atomic<int>* alive = nullptr;
  static inline int aliveAtBeginShutdown = -1;
  static inline int aliveAtShutdown = -1;
};

TEST(ApplicationTest, IsReachableAndCarriesTheIdentity) {
  TestApplication app;
  EXPECT_EQ(GetApplication(), &app);
  EXPECT_EQ(app.GetName(), "_Undefined_");
  EXPECT_EQ(app.GetCompany(), "Hollowmere");
  EXPECT_EQ(app.GetVersion(), "0.0");
  EXPECT_STREQ(app.GetBuildName(), "Release");
  app.SetApplicationInfo("Game", "Maker", "1.2 (Build #7)", 7);
  EXPECT_EQ(app.GetName(), "Game");
  EXPECT_EQ(*app.GetBuildNumberAddress(), 7);
  EXPECT_TRUE(app.HasFocus());
  app.LoseFocus();
  EXPECT_FALSE(app.HasFocus());
}

TEST(ApplicationTest, RefusedStartReturnsOneAndStartsNothing) {
  TestApplication app;
  app.canStart = false;
  EXPECT_EQ(app.Run({"Echo", "x"}), 1);
  EXPECT_FALSE(Application::IsInitialized());
  EXPECT_TRUE(GetSubsystemManager().GetStartList().empty());
}

TEST(ApplicationTest, ShutdownAskedForDuringAFrameHappensAtTheEndOfThatFrame) {
  TestApplication app;
  app.stopInPacing = true;
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(app.paced, 1);
  app.RunFrame();  // a stopped application runs no more frames
  EXPECT_EQ(app.paced, 1);
}

// The thread system begins its shutdown last (it starts first), so a
// subsystem that depends on it would otherwise begin shutting down while its
// loaders still run.
TEST(ApplicationTest, WorkersAreStoppedAndJoinedBeforeAnySubsystemShutsDown) {
  TestApplication app;
  std::atomic<int> alive{0};
  LoaderUser::alive = &alive;
  Subsystem<LoaderUser> user("LoaderUser", 4);
  user.AddDependency(GetThreadSubsystem());
  SubsystemManager& manager = GetSubsystemManager();
  manager.ResolveDependencies({&GetThreadSubsystem(), &user});
  manager.CreateAll();
  manager.StartupAll();
  ASSERT_NE(GetThreadSystem(), nullptr);
  ASSERT_TRUE(GetThreadSystem()->StartThread(new Loader(alive), 2, {}, "MenuLoader"));
  ASSERT_TRUE(GetThreadSystem()->StartThread(new Loader(alive), 2, {}, "LevelLoadingThread"));

  app.RequestShutdown(false);
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(LoaderUser::aliveAtBeginShutdown, 0);
  EXPECT_EQ(LoaderUser::aliveAtShutdown, 0);
  EXPECT_EQ(alive.load(), 0);
  EXPECT_FALSE(user.DoesExist());
  EXPECT_EQ(GetThreadSystem(), nullptr);
  EXPECT_TRUE(manager.GetStartList().empty());
}

// A shutdown asked for while starting (the command line's "Quit", say)
// skips the main loop but still shuts every started subsystem down, and the
// run counts as a success.
TEST(ApplicationTest, ShutdownAskedForDuringStartupShutsDownInFullAndReturnsZero) {
  TestApplication app;
  bool threadsRan = false;
  app.afterStartup = [&](TestApplication& self) {
    threadsRan = GetThreadSystem() != nullptr && GetThreadSubsystem().IsReady();
    self.RequestShutdown(true);
  };
  const int firstLine = LogSystem::Get().GetLastConsoleLine() + 1;
  EXPECT_EQ(app.Run({}), 0);
  EXPECT_TRUE(threadsRan) << "the thread system is a root of every program";
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(app.paced, 0) << "no frame ran";
  EXPECT_FALSE(Application::IsInitialized());
  EXPECT_EQ(GetThreadSystem(), nullptr);
  EXPECT_TRUE(GetSubsystemManager().GetStartList().empty());

  const std::vector<std::string> lines = LogLinesSince(firstLine);
  EXPECT_FALSE(Contains(lines, "Application Startup complete in main thread."));
  EXPECT_TRUE(Contains(lines, "::: Shutdown : Application (starting)"));
  EXPECT_TRUE(Contains(lines, "Shutting down subsystem 'TheThreadSystem'"));
  EXPECT_TRUE(Contains(lines, "::: Shutdown : Application (finished)"));
}

// A requested shutdown asks the quit checks first: one saying no keeps the
// game running (the request dropped, the checks after it not asked); a later
// request asks again, and a removed check is not asked.
TEST(ApplicationTest, AQuitCheckSayingNoKeepsTheGameRunningUntilItLetsAShutdownGo) {
  TestApplication app;
  std::vector<std::string> asked;
  bool firstAllows = false;
  const int first = app.AddQuitCheck([&] {
    asked.push_back("first");
    return firstAllows;
  });
  const int second = app.AddQuitCheck([&] {
    asked.push_back("second");
    return true;
  });
  const int firstLine = LogSystem::Get().GetLastConsoleLine() + 1;
  app.RequestShutdown(true);
  app.RunFrame();
  EXPECT_FALSE(app.IsStopped());
  EXPECT_FALSE(app.IsShutdownRequested());
  EXPECT_EQ(asked, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(Contains(LogLinesSince(firstLine), "The shutdown was cancelled; the game goes on."));
  app.RunFrame();  // nothing requested: nothing asked
  EXPECT_EQ(asked.size(), 1u);

  firstAllows = true;
  app.RemoveQuitCheck(second);
  asked.clear();
  app.RequestShutdown(true);
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(asked, (std::vector<std::string>{"first"}));
  app.RemoveQuitCheck(first);
}

// The system ending the game (a signal) asks nothing: a quit check that
// would say no is not asked, and the run ends at the end of that frame,
// at every signal, even after a quit the check had cancelled.
TEST(ApplicationTest, ATerminationSignalEndsTheRunWithNoQuitCheckAsked) {
  TestApplication app;
  int asked = 0;
  const int check = app.AddQuitCheck([&] {
    ++asked;
    return false;
  });
  app.RequestShutdown(true);
  app.RunFrame();
  ASSERT_FALSE(app.IsStopped());
  ASSERT_EQ(asked, 1);
  EXPECT_FALSE(app.IsEndingWithNothingAsked());

  app.OnTerminationSignal(SIGTERM);
  EXPECT_TRUE(app.IsEndingWithNothingAsked());
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(asked, 1) << "the quit check was asked on a signal";
  EXPECT_TRUE(app.IsEndingOnSignal());
  app.RemoveQuitCheck(check);
}

// A developer tool's question runs the game's frames from its own loop
// while it waits. Asked by a quit check, the frames go on and the shutdown
// stays requested (no check asked again, nothing shut down) until the check
// answers; a shutdown requested in such a frame is carried out by the next
// frame of the main loop; a frame from a modal loop inside one runs nothing.
TEST(ApplicationTest, FramesFromAModalLoopRunAndLeaveTheShutdownToTheMainLoop) {
  TestApplication app;
  int asked = 0;
  const int check = app.AddQuitCheck([&] {
    ++asked;
    for (int frame = 0; frame < 3; ++frame) {
      const int paced = app.paced;
      app.RunFrameFromAModalLoop();
      EXPECT_EQ(app.paced, paced + 1);
      EXPECT_FALSE(app.IsStopped());
      EXPECT_TRUE(app.IsShutdownRequested());
    }
    return true;
  });
  app.RequestShutdown(true);
  app.RunFrame();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(app.IsStopped());
  app.RemoveQuitCheck(check);

  TestApplication other;
  other.stopInPacing = true;
  other.RunFrameFromAModalLoop();
  EXPECT_FALSE(other.IsStopped());
  EXPECT_TRUE(other.IsShutdownRequested());
  other.stopInPacing = false;
  other.RunFrame();
  EXPECT_TRUE(other.IsStopped());

  TestApplication nested;
  int pacedInside = -1;
  nested.duringPacing = [&](TestApplication& self) {
    self.duringPacing = nullptr;
    const int before = self.paced;
    self.RunFrameFromAModalLoop();
    pacedInside = self.paced - before;
  };
  nested.RunFrameFromAModalLoop();
  EXPECT_EQ(nested.paced, 1);
  EXPECT_EQ(pacedInside, 0);
  EXPECT_FALSE(nested.IsInFrameFromAModalLoop());
}

TEST(ApplicationTest, PauseReasons) {
  TestApplication app;
  EXPECT_EQ(app.GetFirstPauseReason(), nullptr);
  auto* menu = new PauseReason{u"Menu", false};
  auto* dialog = new PauseReason{u"Dialog", false};
  auto* menuAgain = new PauseReason{u"Menu", false};
  app.AddPauseReason(menu);
  app.AddPauseReason(dialog);
  app.AddPauseReason(menuAgain);
  app.SetPauseReasonFlags();
  EXPECT_TRUE(menu->flag && dialog->flag && menuAgain->flag);
  app.ClearPauseReasonFlags();
  EXPECT_FALSE(menu->flag || dialog->flag || menuAgain->flag);

  app.RemovePauseReasonByText(u"menu");  // exact text only
  EXPECT_EQ(app.GetFirstPauseReason(), menu);
  app.RemovePauseReasonByText(u"Menu");  // the first match, not deleted
  EXPECT_EQ(app.GetFirstPauseReason(), dialog);
  delete menu;
  app.RemovePauseReason(PauseReason{u"Dialog", true});
  EXPECT_EQ(app.GetFirstPauseReason(), menuAgain);
  delete dialog;
  // menuAgain is still listed: the application deletes it.
}

// Tables that outlive the subsystems (the localized strings) are freed by
// clean-ups the application runs at the end of each shutdown: after every
// subsystem is gone, newest first, once per registered function.
std::vector<std::string> g_cleanupOrder;
void FirstCleanup() { g_cleanupOrder.push_back("first"); }
void SecondCleanup() { g_cleanupOrder.push_back("second"); }

TEST(ApplicationTest, ShutdownCleanupsRunAfterTheSubsystemsNewestFirstAndOnce) {
  g_cleanupOrder.clear();
  Application::CallAtShutdown(&FirstCleanup);
  Application::CallAtShutdown(&SecondCleanup);
  Application::CallAtShutdown(&FirstCleanup);  // again: still once
  TestApplication app;
  const int first = LogSystem::Get().GetLastConsoleLine() + 1;
  app.afterStartup = [](TestApplication& self) { self.RequestShutdown(false); };
  EXPECT_EQ(app.Run({}), 0);
  EXPECT_EQ(g_cleanupOrder, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(Contains(LogLinesSince(first), "::: Shutdown : Application (finished)"));
}

// --- a data-file error the user declined ---------------------------------

// Answers every Yes/No box with `answer` and every other box with Ok,
// keeping what was asked.
class AnsweredBoxes {
 public:
  explicit AnsweredBoxes(MessageBoxResult answer) {
    m_previous = SetMessageBoxHandler([this, answer](const MessageBoxRequest& request) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_boxes.push_back(request);
      return request.buttons == MessageBoxButtons::YesNo ? answer : MessageBoxResult::Ok;
    });
  }
  ~AnsweredBoxes() { SetMessageBoxHandler(m_previous); }
  std::vector<MessageBoxRequest> Boxes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_boxes;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<MessageBoxRequest> m_boxes;
  MessageBoxHandler m_previous;
};

constexpr const char* kDataError = "Syntax error on line 3 of buffer \"GameDataPath:/UIStyles.txt\"";

// Reads a broken data file in its update: the error is reported on the
// spot, as the data-file readers report theirs, and thrown on when declined.
class BrokenDataReader : public SubsystemImplementation {
 public:
  void Startup() override {}
  void Preload() override {}
  void Update() override {
    ++updates;
    TeskException(kDataError, "Syntax Error").Report();
  }
  void Shutdown() override { shutDown = true; }
  static inline int updates = 0;
  static inline bool shutDown = false;
};

// A loader thread whose file is broken the same way.
class BrokenLoader : public ThreadRunnable {
 public:
  void Run() override { TeskException(kDataError, "Syntax Error").Report(); }
};

class DeclinedErrorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GetSubsystemManager().ShutdownAll();
    GetSubsystemManager().DestroyAll();
  }
  void Start(std::vector<SubsystemBaseParent*> subsystems) {
    SubsystemManager& manager = GetSubsystemManager();
    manager.ResolveDependencies(subsystems);
    manager.CreateAll();
    manager.StartupAll();
  }
  static bool ToldThatTheGameCloses(const std::vector<MessageBoxRequest>& boxes) {
    return boxes.size() == 2 && boxes[0].buttons == MessageBoxButtons::YesNo &&
           boxes[1].buttons == MessageBoxButtons::Ok && boxes[1].text.find(kDataError) == 0 &&
           boxes[1].text.find("the program will close") != std::string::npos;
  }
};

TEST_F(DeclinedErrorTest, DeclinedInAFrameTheRunStopsInOrderWithExitCodeOne) {
  AnsweredBoxes boxes(MessageBoxResult::No);
  TestApplication app;
  BrokenDataReader::updates = 0;
  BrokenDataReader::shutDown = false;
  Subsystem<BrokenDataReader> reader("Broken Reader", 4);
  Start({&GetThreadSubsystem(), &reader});
  // A quit check cannot keep a run going that cannot go on.
  app.AddQuitCheck([] {
    ADD_FAILURE() << "a quit check was asked after the error";
    return false;
  });
  const int first = LogSystem::Get().GetLastConsoleLine() + 1;
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped()) << "the shutdown runs at the end of that frame";
  EXPECT_TRUE(BrokenDataReader::shutDown);
  EXPECT_EQ(BrokenDataReader::updates, 1);
  EXPECT_EQ(app.GetExitCode(), Application::kDeclinedErrorExitCode);
  EXPECT_EQ(app.GetExitCode(), 1);
  EXPECT_TRUE(ToldThatTheGameCloses(boxes.Boxes())) << boxes.Boxes().size();
  const std::vector<std::string> lines = LogLinesSince(first);
  EXPECT_TRUE(Contains(lines, "The game cannot go on after the error above; it closes."));
  EXPECT_TRUE(Contains(lines, "::: Shutdown : Application (finished)"));
}

TEST_F(DeclinedErrorTest, DeclinedOnALoaderThreadTheNextFrameStopsTheRunInOrder) {
  AnsweredBoxes boxes(MessageBoxResult::No);
  TestApplication app;
  Start({&GetThreadSubsystem()});
  ASSERT_TRUE(GetThreadSystem()->StartThread(new BrokenLoader, 2, {}, "MenuLoader"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!app.IsStoppingAfterError() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(app.IsStoppingAfterError());
  EXPECT_FALSE(app.IsStopped());
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(app.GetExitCode(), 1);
  EXPECT_TRUE(ToldThatTheGameCloses(boxes.Boxes())) << boxes.Boxes().size();
}

// An error that reaches the frame unreported is reported there; "Yes" lets it
// go on to the top as before, "No" stops the run.
TEST_F(DeclinedErrorTest, AnErrorReportedFirstAtTheTopStopsOnlyWhenDeclined) {
  class Thrower : public SubsystemImplementation {
   public:
    void Startup() override {}
    void Preload() override {}
    void Update() override { throw TeskException(kDataError, "Exception"); }
    void Shutdown() override {}
  };
  {
    AnsweredBoxes boxes(MessageBoxResult::Yes);
    TestApplication app;
    Subsystem<Thrower> thrower("Thrower", 4);
    Start({&thrower});
    EXPECT_THROW(app.RunFrame(), TeskException);
    EXPECT_FALSE(app.IsStopped());
    EXPECT_FALSE(app.IsStoppingAfterError());
    EXPECT_EQ(app.GetExitCode(), 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    GetSubsystemManager().ShutdownAll();
    GetSubsystemManager().DestroyAll();
  }
  {
    AnsweredBoxes boxes(MessageBoxResult::No);
    TestApplication app;
    Subsystem<Thrower> thrower("Thrower", 4);
    Start({&thrower});
    app.RunFrame();
    EXPECT_TRUE(app.IsStopped());
    EXPECT_EQ(app.GetExitCode(), 1);
    EXPECT_TRUE(ToldThatTheGameCloses(boxes.Boxes())) << boxes.Boxes().size();
  }
}

}  // namespace
}  // namespace tesk
