#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  ASSERT_TRUE(AcquireSingleInstanceLock("zemti"));
  EXPECT_FALSE(OtherCopyCouldLock("zemti"));
  EXPECT_TRUE(OtherCopyCouldLock("othergame"));
  ReleaseSingleInstanceLock();
  EXPECT_TRUE(OtherCopyCouldLock("zemti"));
}

TEST_F(SingleInstanceTest, SecondCopyIsRefusedWhileAnotherHoldsTheLock) {
  int other = open(SingleInstanceLockPath("zemti").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(AcquireSingleInstanceLock("zemti"));
  close(other);
  EXPECT_TRUE(AcquireSingleInstanceLock("zemti"));
}

TEST_F(SingleInstanceTest, LaterCopyAsksTheHolderToComeToTheFront) {
  EXPECT_FALSE(RequestRunningInstanceToFront("zemti")) << "nobody holds the lock yet";
  ASSERT_TRUE(AcquireSingleInstanceLock("zemti"));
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
  ASSERT_TRUE(AcquireSingleInstanceLock("zemti"));
  ASSERT_TRUE(AcquireFolderLock(user));
  EXPECT_EQ(FolderLockPath(user), user + "/Instance.lock");
  EXPECT_TRUE(AcquireFolderLock(user)) << "held already";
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
  EXPECT_FALSE(AcquireFolderLock(user));
  close(other);
  EXPECT_TRUE(AcquireFolderLock(user));
  // One folder at a time: taking another lets the first go.
  const std::string second = (m_folder.Path() / "other").string();
  EXPECT_TRUE(AcquireFolderLock(second));
  other = open(FolderLockPath(user).c_str(), O_RDWR);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

}  // namespace
}  // namespace tesk
