#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "compat/win32/CrashReport.h"
#include "compat/win32/SingleInstance.h"
#include "testing/TempFolder.h"

// flock as a network home without a lock manager answers it for the files
// NoLocksOn names: "No locks available". Every other call is the system's.
namespace {
std::vector<std::pair<dev_t, ino_t>> g_noLocks;
}  // namespace

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock system = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  struct stat st {};
  if (!g_noLocks.empty() && ::fstat(fd, &st) == 0)
    for (const auto& [dev, ino] : g_noLocks)
      if (st.st_dev == dev && st.st_ino == ino) {
        errno = ENOLCK;
        return -1;
      }
  return system(fd, operation);
}

namespace tesk {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// The file at path takes no lock from now on; an empty path lets every file
// take locks again.
void NoLocksOn(const std::string& path) {
  if (path.empty()) {
    g_noLocks.clear();
    return;
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  g_noLocks.emplace_back(st.st_dev, st.st_ino);
}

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
    NoLocksOn({});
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
  // A link is never followed: what it leads to is neither emptied nor made.
  const fs::path players = m_folder.Path() / "players.txt";
  const fs::path away = m_folder.Path() / "away";
  fs::create_directories(away);
  const Case cases[] = {
      {"a folder", [&] { fs::create_directories(fs::path(first) / "inside"); }, "Is a directory"},
      {"a link to a place not there", [&] { fs::create_symlink(m_folder.Path() / "unmounted" / "x", first); },
       "it is a link"},
      {"a link to a file not there, in a folder that is",
       [&] { fs::create_symlink(away / "made.lock", first); }, "it is a link"},
      {"a link to a file", [&] {
         std::ofstream(players) << "Kim\nBo\n";
         fs::create_symlink(players, first);
       },
       "it is a link"},
      {"a link to itself", [&] { fs::create_symlink(first, first); }, "it is a link"},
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
    std::ifstream kept(players);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), fs::exists(players) ? "Kim\nBo\n" : "");
    EXPECT_FALSE(fs::exists(away / "made.lock"));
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

// Runs `work` as a user other than root: in this process when it is not
// root's, else in a child that takes the user "nobody" (root opens every
// file: a file this user cannot open needs another user). Answers what
// `work` answers.
std::string AsAnotherUser(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) return "no user nobody";
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string text = ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0
                           ? work()
                           : std::string("could not become nobody");
    const bool sent = ::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += " (the child did not end well)";
  return text;
}

// A lock file that stands there as a file this user cannot open (another
// user's) may be held by that user's copy: the lock cannot be taken, and
// nothing is made beside it.
TEST_F(SingleInstanceTest, ALockFileOfAnotherUsersIsNotTakenForFree) {
  const fs::path user = m_folder.Path() / "user";
  fs::create_directories(user);
  // The other user reaches the folder and could make files in it.
  fs::permissions(m_folder.Path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(user, fs::perms::all, fs::perm_options::add);
  const std::string first = FolderLockPath(user.string());
  std::ofstream(first) << "";
  fs::permissions(first, fs::perms::none);
  const std::string told = AsAnotherUser([&] {
    const LockResult result = AcquireFolderLock(user.string());
    return std::string(result.state == LockState::kCannotBeTaken ? "cannot be taken: " : "other state: ") +
           result.problem;
  });
  EXPECT_EQ(told, "cannot be taken: " + first + " cannot be opened (Permission denied); another copy may hold it");
  EXPECT_FALSE(fs::exists(FolderLockBesidePath(user.string())));
}

// Locks cannot be had on a network home without a lock manager (flock
// answers "No locks available"): the file beside is tried; where no file
// takes a lock, no copy can hold one, and the copy runs unguarded (it saves
// as before, and its caller says so).
TEST_F(SingleInstanceTest, WhereNoFileTakesALockTheFileBesideIsTriedThenTheCopyRunsUnguarded) {
  const fs::path user = m_folder.Path() / "user";
  fs::create_directories(user);
  const std::string first = FolderLockPath(user.string()), beside = FolderLockBesidePath(user.string());
  std::ofstream(first) << "";
  NoLocksOn(first);
  LockResult result = AcquireFolderLock(user.string());
  EXPECT_EQ(result.state, LockState::kHeld);
  EXPECT_EQ(result.problem, first + " cannot be locked (No locks available); the lock is held on " + beside + " instead");
  EXPECT_FALSE(OtherProcessCouldLock(beside));
  ReleaseSingleInstanceLock();
  // Another copy holds the one beside: refused.
  int other = open(beside.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(AcquireFolderLock(user.string()).state, LockState::kHeldByAnother);
  close(other);

  const struct {
    const char* what;
    std::function<void()> make;
    std::string problem;
  } unguarded[] = {
      {"neither takes a lock", [&] { NoLocksOn(beside); },
       first + " cannot be locked (No locks available), and " + beside + " cannot be locked (No locks available)"},
      {"the one beside is a folder",
       [&] {
         fs::remove(beside);
         fs::create_directories(beside);
       },
       first + " cannot be locked (No locks available), nor can " + beside + " (Is a directory)"},
      {"the first is a folder, the one beside takes no lock",
       [&] {
         fs::remove(first);
         fs::create_directories(first);
         fs::remove(beside);
         std::ofstream(beside) << "";
         NoLocksOn(beside);
       },
       first + " cannot be opened (Is a directory), and " + beside + " cannot be locked (No locks available)"},
  };
  for (const auto& c : unguarded) {
    SCOPED_TRACE(c.what);
    c.make();
    result = AcquireFolderLock(user.string());
    EXPECT_EQ(result.state, LockState::kUnguarded);
    EXPECT_EQ(result.problem, c.problem);
    ReleaseSingleInstanceLock();
  }
  NoLocksOn({});
}

// A lock file removed or replaced by hand while the copy that holds it runs
// (as the box of a copy that found no lock once advised) would let a second
// copy in: the holder takes it again on the file standing there now. Where
// a second copy took the new file first, the holder learns it has lost the
// lock.
TEST_F(SingleInstanceTest, ALockFileRemovedOrReplacedWhileHeldIsTakenAgain) {
  const fs::path user = m_folder.Path() / "user";
  const std::string first = FolderLockPath(user.string());
  ASSERT_EQ(AcquireSingleInstanceLock("zemti").state, LockState::kHeld);
  ASSERT_EQ(AcquireFolderLock(user.string()).state, LockState::kHeld);
  LockResult kept = KeepFolderLock();
  EXPECT_EQ(kept.state, LockState::kHeld);
  EXPECT_EQ(kept.problem, "") << "nothing changed";
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"removed", [&] { fs::remove(first); }},
      {"replaced", [&] {
         std::ofstream(m_folder.Path() / "new.lock") << "";
         fs::rename(m_folder.Path() / "new.lock", first);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    kept = KeepFolderLock();
    EXPECT_EQ(kept.state, LockState::kHeld);
    EXPECT_EQ(kept.problem, first + " was removed or replaced while the game ran; the lock is taken again");
    EXPECT_FALSE(OtherProcessCouldLock(first));
    EXPECT_TRUE(RequestFolderHolderToFront(user.string())) << "the new file leads to the holder";
    EXPECT_TRUE(ServeActivationRequests("NoSuchWindowClass"));
    EXPECT_EQ(KeepFolderLock().problem, "");
  }

  // A second copy took the new file first.
  fs::remove(first);
  const int second = open(first.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(second, LOCK_EX | LOCK_NB), 0);
  kept = KeepFolderLock();
  EXPECT_EQ(kept.state, LockState::kHeldByAnother);
  EXPECT_EQ(kept.problem, first + " was removed or replaced while the game ran");
  EXPECT_EQ(KeepFolderLock().state, LockState::kHeld) << "nothing held any more to look at";
  close(second);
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
