#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "compat/win32/CrashReport.h"
#include "compat/win32/SingleInstance.h"
#include "testing/TempFolder.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

TEST(CrashReportTest, FileNameHasUnpaddedNumbersAndNothingInsideTheDateAndTimeGroups) {
  EXPECT_EQ(CrashReportFileName(82, 2026, 1, 5, 7, 8, 9, 4321, 4325),
            "Build82-202615-789-4321-4325.mdmp");
  EXPECT_EQ(CrashReportFileName(82, 2026, 12, 31, 23, 59, 0, 1, 2),
            "Build82-20261231-23590-1-2.mdmp");
}

// The child crashes in a folder of its own; the report must be there, named
// after the build, and the child must die by the signal itself.
TEST(CrashReportDeathTest, FatalSignalLeavesOneReportAndEndsTheProcessByTheSignal) {
  TempFolder folder;
  static int buildNumber = 82;
  auto crash = [&] {
    fs::current_path(folder.Path());
    InstallCrashReportHandler(&buildNumber);
    std::raise(SIGSEGV);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");

  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(folder.Path())) reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  const std::string name = reports[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Build82-\d{5,8}-\d{3,6}-\d+-\d+\.mdmp)")))
      << name;
  std::ifstream in(reports[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Signal: 11 SIGSEGV"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Backtrace:\n"), std::string::npos);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_oldRuntime = old ? old : "";
    setenv("XDG_RUNTIME_DIR", m_folder.Path().c_str(), 1);
  }
  void TearDown() override {
    ReleaseSingleInstanceLock();
    if (m_oldRuntime.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }
  }
  // Tries the lock the way another process would (its own open file).
  bool OtherCopyCouldLock(const std::string& name) {
    int fd = open(SingleInstanceLockPath(name).c_str(), O_CREAT | O_RDWR, 0600);
    bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
  }
  TempFolder m_folder;
  std::string m_oldRuntime;
};

TEST_F(SingleInstanceTest, FirstCopyHoldsTheLockInTheRuntimeFolderUntilItLetsGo) {
  EXPECT_EQ(SingleInstanceLockPath("zemti"), (m_folder.Path() / "zemti.lock").string());
  ASSERT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
  EXPECT_FALSE(OtherCopyCouldLock("zemti"));
  EXPECT_TRUE(OtherCopyCouldLock("othergame"));
  ReleaseSingleInstanceLock();
  EXPECT_TRUE(OtherCopyCouldLock("zemti"));
}

TEST_F(SingleInstanceTest, SecondCopyIsRefusedWhileAnotherHoldsTheLock) {
  int other = open(SingleInstanceLockPath("zemti").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeldByAnother);
  close(other);
  EXPECT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
}

TEST_F(SingleInstanceTest, LaterCopyAsksTheHolderToComeToTheFront) {
  EXPECT_FALSE(RequestRunningInstanceToFront("zemti")) << "nobody holds the lock yet";
  ASSERT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
  EXPECT_FALSE(ServeActivationRequests("NoSuchWindowClass"));
  EXPECT_TRUE(RequestRunningInstanceToFront("zemti"));
  EXPECT_TRUE(RequestRunningInstanceToFront("zemti"));
  EXPECT_TRUE(ServeActivationRequests("NoSuchWindowClass")) << "requests are served without a window";
  EXPECT_FALSE(ServeActivationRequests("NoSuchWindowClass")) << "both requests were taken at once";
  ReleaseSingleInstanceLock();
  EXPECT_FALSE(RequestRunningInstanceToFront("zemti"));
}

// The user folder's lock keeps any later copy off the folder, whatever
// its name, and leads it to the holder's window.
TEST_F(SingleInstanceTest, TheFolderLockHoldsTheFolderAndLeadsToTheHolder) {
  const std::string user = (m_folder.Path() / "data" / "Company" / "Game").string();
  ASSERT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
  ASSERT_EQ(AcquireFolderLock(user).state, LockState::kHeld);
  EXPECT_EQ(FolderLockPath(user), user + "/Instance.lock");
  EXPECT_EQ(AcquireFolderLock(user).state, LockState::kHeld) << "held already";
  // Another process's open file finds it taken.
  int other = open(FolderLockPath(user).c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  // A later copy, whatever its name, reaches the holder's socket.
  EXPECT_TRUE(RequestFolderHolderToFront(user));
  EXPECT_TRUE(ServeActivationRequests("NoSuchWindowClass"));
  ReleaseSingleInstanceLock();
  EXPECT_FALSE(RequestFolderHolderToFront(user)) << "its socket went with it";

  // Held by another process: refused.
  other = open(FolderLockPath(user).c_str(), O_RDWR);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(AcquireFolderLock(user).state, LockState::kHeldByAnother);
  close(other);
  EXPECT_EQ(AcquireFolderLock(user).state, LockState::kHeld);
  // One folder at a time: taking another lets the first go.
  const std::string second = (m_folder.Path() / "other").string();
  EXPECT_EQ(AcquireFolderLock(second).state, LockState::kHeld);
  other = open(FolderLockPath(user).c_str(), O_RDWR);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

// Tries a lock file the way another process would (its own open file):
// true when it could be locked (and is let go at once).
bool OtherProcessCouldLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return locked;
}

// A lock file that cannot be opened is never taken for a lock held: where
// nothing can be locked under its name (a folder, a link to a place not
// there), every copy turns to the file beside it, which keeps a second copy
// out; where neither can be had, the lock cannot be taken, and the problem
// names both. Each problem is told.
TEST_F(SingleInstanceTest, ALockFileThatCannotBeOpenedIsNotTakenForALockHeld) {
  const fs::path user = m_folder.Path() / "user";
  const std::string first = FolderLockPath(user.string()), beside = FolderLockBesidePath(user.string());
  EXPECT_EQ(beside, (user / "Instance2.lock").string());
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [&] { fs::create_directories(fs::path(first) / "inside"); }, "Is a directory"},
      {"a link to a place not there", [&] { fs::create_symlink(m_folder.Path() / "unmounted" / "x", first); },
       "No such file or directory"},
      {"a link to itself", [&] { fs::create_symlink(first, first); }, "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(user);
    fs::create_directories(user);
    c.make();
    LockResult result = AcquireFolderLock(user.string());
    EXPECT_EQ(result.state, LockState::kHeld);
    EXPECT_EQ(result.problem, first + " cannot be opened (" + c.reason + "); the lock is held on " + beside +
                                  " instead");
    EXPECT_FALSE(OtherProcessCouldLock(beside));
    ReleaseSingleInstanceLock();

    // Another copy holds the one beside: this one is refused.
    int other = open(beside.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(AcquireFolderLock(user.string()).state, LockState::kHeldByAnother);
    // The name free again while that copy runs: the copy that can lock it
    // is still refused by the one beside.
    fs::remove_all(first);
    EXPECT_EQ(AcquireFolderLock(user.string()).state, LockState::kHeldByAnother);
    close(other);
    // And once that copy has ended, it holds both.
    EXPECT_EQ(AcquireFolderLock(user.string()).state, LockState::kHeld);
    EXPECT_FALSE(OtherProcessCouldLock(first));
    EXPECT_FALSE(OtherProcessCouldLock(beside));
    ReleaseSingleInstanceLock();

    // Nothing to lock under either name.
    fs::remove_all(first);
    fs::remove_all(beside);
    c.make();
    fs::create_directories(beside);
    result = AcquireFolderLock(user.string());
    EXPECT_EQ(result.state, LockState::kCannotBeTaken);
    EXPECT_EQ(result.problem, first + " cannot be opened (" + c.reason + "), nor can " + beside + " (Is a directory)");
    ReleaseSingleInstanceLock();
  }

  // The program's own lock in the runtime folder the same way.
  fs::create_directories(SingleInstanceLockPath("zemti"));
  const LockResult program = AcquireSingleInstanceLock("zemti");
  EXPECT_EQ(program.state, LockState::kHeld);
  EXPECT_NE(program.problem.find("the lock is held on " + SingleInstanceLockBesidePath("zemti") + " instead"),
            std::string::npos)
      << program.problem;
  EXPECT_FALSE(OtherProcessCouldLock(SingleInstanceLockBesidePath("zemti")));
}

// A lock file that stands there as a file this user cannot open (another
// user's) may be held by that user's copy: the lock cannot be taken. (Root
// opens every file: the case needs another user.)
TEST_F(SingleInstanceTest, ALockFileOfAnotherUsersIsNotTakenForFree) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens every file";
  const fs::path user = m_folder.Path() / "user";
  fs::create_directories(user);
  const std::string first = FolderLockPath(user.string());
  std::ofstream(first) << "";
  fs::permissions(first, fs::perms::none);
  const LockResult result = AcquireFolderLock(user.string());
  EXPECT_EQ(result.state, LockState::kCannotBeTaken);
  EXPECT_EQ(result.problem, first + " cannot be opened (Permission denied); another copy may hold it");
  EXPECT_FALSE(fs::exists(FolderLockBesidePath(user.string())));
}

// A process forked from the holder (a message box of its own) keeps none of
// the locks: once the holder lets go (or ends), another copy takes them,
// while the child still runs.
TEST_F(SingleInstanceTest, AForkedChildKeepsNoLock) {
  const std::string user = (m_folder.Path() / "user").string();
  ASSERT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
  ASSERT_EQ(AcquireFolderLock(user).state, LockState::kHeld);
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (write(ready[1], "r", 1) != 1) _exit(2);
    // Runs until the test lets it end.
    _exit(read(hold[0], &byte, 1) == 1 ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ReleaseSingleInstanceLock();
  EXPECT_TRUE(OtherProcessCouldLock(FolderLockPath(user)));
  EXPECT_TRUE(OtherCopyCouldLock("zemti"));
  ASSERT_EQ(write(hold[1], "h", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

}  // namespace
}  // namespace tesk
