#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include <fcntl.h>

#include "engine/core/SafeWrite.h"
#include "testing/FullDisk.h"

namespace tesk {
namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("safewrite_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(SafeWriteTest, ReplacesContentAndLeavesNoTemporaryFiles) {
  const fs::path target = dir_ / "GameVars.txt";
  ASSERT_TRUE(WriteFileAtomically(target, "old\n"));
  ASSERT_TRUE(WriteFileAtomically(target, std::string("new\0bytes", 9)));
  EXPECT_EQ(ReadAll(target), std::string("new\0bytes", 9));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) { (void)e; ++files; }
  EXPECT_EQ(files, 1);
}

TEST_F(SafeWriteTest, FailureKeepsTheOldCopyAndSaysWhy) {
  const fs::path target = dir_ / "profile.prf";
  ASSERT_TRUE(WriteFileAtomically(target, "complete old copy"));
  if (::geteuid() == 0) {
    // root ignores folder permissions: write into a folder that does not exist instead
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(dir_ / "missing" / "x.prf", "data", &why));
    EXPECT_NE(why.find("temporary"), std::string::npos);
  } else {
    ::chmod(dir_.c_str(), 0555);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(target, "new", &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(ReadAll(target), "complete old copy");
}

// The check of a folder makes a file of a name of its own: whatever stands
// under any fixed name beside the target cannot make it fail, and it
// leaves nothing behind.
TEST_F(SafeWriteTest, TheWriteCheckUsesANameOfItsOwnAndLeavesNothing) {
  const fs::path target = dir_ / "Kim.prf";
  fs::create_directories(dir_ / "Kim.prf.probe" / "inside");
  fs::create_directories(dir_ / "Kim.prf.tmp");
  std::string why;
  EXPECT_TRUE(CanWriteBeside(target, &why)) << why;
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) { (void)e; ++files; }
  EXPECT_EQ(files, 2);
  EXPECT_FALSE(CanWriteBeside(dir_ / "missing" / "Kim.prf", &why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

// Copies set aside are numbered past everything that already stands there
// (files, folders, dangling links); with every name taken there is none,
// and no earlier copy is replaced.
TEST_F(SafeWriteTest, CopiesSetAsideNeverTakeTheNameOfAnEarlierOne) {
  const fs::path file = dir_ / "Binds.cfg";
  EXPECT_EQ(FreeAsidePath(file), dir_ / "Binds.cfg.bad");
  std::ofstream(dir_ / "Binds.cfg.bad") << "first";
  EXPECT_EQ(FreeAsidePath(file), dir_ / "Binds.cfg.bad2");
  fs::create_directories(dir_ / "Binds.cfg.bad2");
  fs::create_symlink(dir_ / "nowhere", dir_ / "Binds.cfg.bad3");
  EXPECT_EQ(FreeAsidePath(file), dir_ / "Binds.cfg.bad4");
  for (int n = 4; n < kMaxAsideCopies; ++n) std::ofstream(dir_ / ("Binds.cfg.bad" + std::to_string(n))) << n;
  EXPECT_EQ(FreeAsidePath(file), dir_ / "Binds.cfg.bad1000");
  std::ofstream(dir_ / "Binds.cfg.bad1000") << "last";
  EXPECT_EQ(FreeAsidePath(file), fs::path());
}

int CountEntries(const fs::path& folder) {
  int entries = 0;
  for (auto& e : fs::directory_iterator(folder)) {
    (void)e;
    ++entries;
  }
  return entries;
}

// A copy kept aside is whole or not there: it never replaces anything
// standing under its name, and a copy that fails (nothing to read, no room)
// leaves nothing behind, saying why.
TEST_F(SafeWriteTest, ACopyIsWholeOrNotThereAtAll) {
  const fs::path source = dir_ / "GameVars.txt";
  const std::string text = std::string("Volume 3\n\0after a NUL\n", 23) + std::string(200000, 'x');
  std::ofstream(source, std::ios::binary) << text;
  std::string why;
  ASSERT_TRUE(CopyFileAtomically(source, dir_ / "GameVars.txt.bad", &why)) << why;
  EXPECT_EQ(ReadAll(dir_ / "GameVars.txt.bad"), text);
  EXPECT_EQ(ReadAll(source), text);
  EXPECT_EQ(CountEntries(dir_), 2) << "no temporary file stays";

  // Through a link, the file it names is copied.
  fs::create_symlink(source, dir_ / "link");
  ASSERT_TRUE(CopyFileAtomically(dir_ / "link", dir_ / "linked.bad", &why)) << why;
  EXPECT_EQ(ReadAll(dir_ / "linked.bad"), text);
  EXPECT_FALSE(fs::is_symlink(dir_ / "linked.bad"));

  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const int before = CountEntries(dir_);
  const struct {
    const char* what;
    fs::path source, target;
    std::string reason;
  } refused[] = {
      {"a copy's name held by a file", source, dir_ / "GameVars.txt.bad", std::strerror(EEXIST)},
      {"a copy's name held by a folder", source, dir_ / "folder", std::strerror(EEXIST)},
      {"a copy's name held by a dangling link", source, dir_ / "dangling", std::strerror(EEXIST)},
      {"nothing to copy", dir_ / "missing", dir_ / "missing.bad", std::strerror(ENOENT)},
      {"a folder to copy", dir_ / "folder", dir_ / "folder.bad", std::strerror(EISDIR)},
      {"a dangling link to copy", dir_ / "dangling", dir_ / "dangling.bad", std::strerror(ENOENT)},
      {"a pipe to copy", dir_ / "pipe", dir_ / "pipe.bad", std::strerror(EINVAL)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    why.clear();
    EXPECT_FALSE(CopyFileAtomically(c.source, c.target, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(CountEntries(dir_), before);
  }
  EXPECT_EQ(ReadAll(dir_ / "GameVars.txt.bad"), text);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));

  // A disk with room for part of it: nothing of the copy stays, and the
  // reason is the disk's, not a vague "Input/output error".
  bool copied = true;
  {
    testing::FullDisk full(64 * 1024);
    copied = CopyFileAtomically(source, dir_ / "full.bad", &why);
  }
  EXPECT_FALSE(copied);
  EXPECT_NE(why.find(std::strerror(EFBIG)), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(dir_ / "full.bad"));
  EXPECT_EQ(CountEntries(dir_), before);
}

// A copy of the program without the lock of its user folder saves nothing
// there: every write, copy and write check aimed into the folder fails with
// the reason given, and leaves what stands there as it was; elsewhere they
// work. Lifted, they work there again.
TEST_F(SafeWriteTest, WritesIntoARefusedFolderFailWithTheReason) {
  const fs::path user = dir_ / "user", elsewhere = dir_ / "elsewhere";
  fs::create_directories(user / "Profiles");
  fs::create_directories(elsewhere);
  ASSERT_TRUE(WriteFileAtomically(user / "GameVars.txt", "old"));
  RefuseWritesUnder(dir_ / "other" / ".." / "user", "no lock on the user folder");
  const struct {
    const char* what;
    std::function<bool(const fs::path&, std::string*)> write;
  } writes[] = {
      {"a save", [](const fs::path& p, std::string* why) { return WriteFileAtomically(p, "new", why); }},
      {"a copy", [&](const fs::path& p, std::string* why) {
         return CopyFileAtomically(user / "GameVars.txt", fs::path(p) += ".copy", why);
       }},
      {"a write check", [](const fs::path& p, std::string* why) { return CanWriteBeside(p, why); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    std::string why;
    EXPECT_FALSE(w.write(user / "GameVars.txt", &why));
    EXPECT_EQ(why, "not written: no lock on the user folder");
    EXPECT_FALSE(w.write(user / "Profiles" / "Kim.prf", &why));
    EXPECT_TRUE(w.write(elsewhere / "GameVars.txt", &why)) << why;
    EXPECT_TRUE(w.write(dir_ / "user2.txt", &why)) << "a name that only begins like the folder's: " << why;
  }
  EXPECT_EQ(ReadAll(user / "GameVars.txt"), "old");
  EXPECT_EQ(CountEntries(user), 2);
  RefuseWritesUnder({}, "");
  EXPECT_TRUE(WriteFileAtomically(user / "GameVars.txt", "new"));
  EXPECT_EQ(ReadAll(user / "GameVars.txt"), "new");
}

// A save through a link writes the file the link leads to, and the link
// stays (a player's settings kept on another disk keep being saved there);
// the write check looks where the save would go, and the temporary file is
// made there. A link that leads nowhere (a disk not mounted, or the folder
// of what it led to renamed while the game ran) is never replaced: the save
// and the check are refused, saying where it leads, and the file that was
// there keeps what it held.
TEST_F(SafeWriteTest, ASaveThroughALinkWritesTheFileItLeadsToAndALinkToNowhereStays) {
  const fs::path elsewhere = dir_ / "other disk", user = dir_ / "user";
  fs::create_directories(elsewhere);
  fs::create_directories(user);
  ASSERT_TRUE(WriteFileAtomically(elsewhere / "GameVars.txt", "old"));
  fs::create_symlink(elsewhere / "GameVars.txt", user / "GameVars.txt");
  fs::create_symlink("../other disk/GameVars.txt", user / "Relative.txt");
  for (const char* name : {"GameVars.txt", "Relative.txt"}) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_TRUE(CanWriteBeside(user / name, &why)) << why;
    ASSERT_TRUE(WriteFileAtomically(user / name, std::string("new ") + name, &why)) << why;
    EXPECT_TRUE(fs::is_symlink(user / name));
    EXPECT_EQ(ReadAll(elsewhere / "GameVars.txt"), std::string("new ") + name);
  }
  EXPECT_EQ(CountEntries(elsewhere), 1) << "no temporary file is left beside the file written";
  EXPECT_EQ(CountEntries(user), 2);

  const struct {
    const char* what;
    std::function<void()> make;
    fs::path leadsTo;
    const char* which;
  } nowhere[] = {
      {"a disk not mounted", [&] { fs::create_symlink(dir_ / "not mounted" / "Binds.cfg", user / "Binds.cfg"); },
       dir_ / "not mounted" / "Binds.cfg", "is not there"},
      {"the file gone from a folder that is there",
       [&] { fs::create_symlink(elsewhere / "Binds.cfg", user / "Binds.cfg"); }, elsewhere / "Binds.cfg",
       "is not there"},
      {"a link to itself", [&] { fs::create_symlink(user / "Binds.cfg", user / "Binds.cfg"); }, user / "Binds.cfg",
       "cannot be reached (Too many levels of symbolic links)"},
  };
  for (const auto& c : nowhere) {
    SCOPED_TRACE(c.what);
    fs::remove(user / "Binds.cfg");
    c.make();
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(user / "Binds.cfg", "bind", &why));
    EXPECT_EQ(why, "cannot write " + (user / "Binds.cfg").string() + ": it is a link to " + c.leadsTo.string() +
                       ", which " + c.which);
    why.clear();
    EXPECT_FALSE(CanWriteBeside(user / "Binds.cfg", &why));
    EXPECT_NE(why.find("it is a link to"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_symlink(user / "Binds.cfg"));
    EXPECT_EQ(fs::read_symlink(user / "Binds.cfg"), c.leadsTo);
    std::error_code ec;
    EXPECT_FALSE(fs::exists(c.leadsTo, ec));
  }
  EXPECT_EQ(CountEntries(user), 3);
  EXPECT_EQ(CountEntries(elsewhere), 1);

  // What the link led to goes away while the game runs (its folder renamed
  // as an unmount would): the save is refused, the file keeps what it held.
  fs::rename(elsewhere, dir_ / "unmounted");
  std::string why;
  EXPECT_FALSE(WriteFileAtomically(user / "GameVars.txt", "progress", &why));
  EXPECT_NE(why.find("which is not there"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_symlink(user / "GameVars.txt"));
  EXPECT_EQ(ReadAll(dir_ / "unmounted" / "GameVars.txt"), "new Relative.txt");
}

// A save keeps the mode of the file it replaces (through a link too: the
// file it leads to keeps its own), and a copy kept aside has the mode of
// the file it copies; a new file takes the user's umask. A private file
// stays private.
TEST_F(SafeWriteTest, SavesAndCopiesKeepTheModeOfTheFile) {
  auto modeOf = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000000u;
  };
  const mode_t umaskBefore = ::umask(027);
  ASSERT_TRUE(WriteFileAtomically(dir_ / "new.txt", "new"));
  EXPECT_EQ(modeOf(dir_ / "new.txt"), 0640u) << "a new file takes the umask";
  ::umask(umaskBefore);

  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0400}}) {
    SCOPED_TRACE(mode);
    const fs::path file = dir_ / "Kim.prf";
    fs::remove(file);
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(file, "new", &why)) << why;
    EXPECT_EQ(modeOf(file), mode);
    ASSERT_TRUE(CopyFileAtomically(file, dir_ / "copy", &why)) << why;
    for (const fs::path& copy : {dir_ / "copy", KeepCopyAside(file), KeepBytesAside(file, "other bytes")}) {
      SCOPED_TRACE(copy.string());
      EXPECT_EQ(modeOf(copy), mode);
      fs::remove(copy);
    }
  }

  const fs::path elsewhere = dir_ / "private" / "GameVars.txt";
  fs::create_directories(elsewhere.parent_path());
  std::ofstream(elsewhere) << "secret";
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0600), 0);
  fs::create_symlink(elsewhere, dir_ / "GameVars.txt");
  ASSERT_TRUE(WriteFileAtomically(dir_ / "GameVars.txt", "still secret"));
  EXPECT_EQ(modeOf(elsewhere), 0600u);
  EXPECT_TRUE(fs::is_symlink(dir_ / "GameVars.txt"));
}

// The temporary file a save writes is this process's alone: a program
// started meanwhile (the asset cooker, a box of its own) gets no
// descriptor of it.
TEST_F(SafeWriteTest, TheTemporaryFileIsClosedInChildProcesses) {
  const std::string big(32u << 20, 'x');
  std::atomic<bool> writing{true};
  std::string flags;
  for (int attempt = 0; attempt < 50 && flags.empty(); ++attempt) {
    writing = true;
    std::thread save([&] {
      EXPECT_TRUE(WriteFileAtomically(dir_ / "big.txt", big));
      writing = false;
    });
    while (writing && flags.empty()) {
      for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path to = fs::read_symlink(fd.path(), ec);
        if (ec || to.filename().string().rfind("big.txt.tmp", 0) != 0) continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
          if (line.rfind("flags:", 0) == 0) flags = line.substr(6);
      }
    }
    save.join();
  }
  ASSERT_FALSE(flags.empty()) << "the temporary file was never seen open";
  EXPECT_NE(std::stoul(flags, nullptr, 8) & O_CLOEXEC, 0u) << flags;
}

// Every write, move and removal of the user folder goes through one gate:
// a copy without the folder's lock changes nothing there, whichever way
// the place is named (through a link to the folder too), and says why.
TEST_F(SafeWriteTest, NoMoveRemovalOrNoteIsMadeInARefusedFolder) {
  const fs::path user = dir_ / "user";
  fs::create_directories(user / "Profiles");
  std::ofstream(user / "Profiles" / "Kim.prf") << "kim";
  std::ofstream(user / "Profiles" / "Profiles.dat.tmpAb12Cd") << "another copy's save in flight";
  std::ofstream(user / "NotSaved.txt") << "an earlier note";
  fs::create_symlink(user, dir_ / "link to user");
  RefuseWritesUnder(user, "no lock");
  const fs::path kim = user / "Profiles" / "Kim.prf";
  const struct {
    const char* what;
    std::function<bool(std::string*)> change;
  } changes[] = {
      {"a move", [&](std::string* why) { return MoveFile(kim, user / "Kim.moved", why); }},
      {"a removal", [&](std::string* why) { return RemoveFile(kim, why); }},
      {"a move aside", [&](std::string* why) { return !MoveAside(kim, why).empty(); }},
      {"a copy aside", [&](std::string* why) { return !KeepCopyAside(kim, why).empty(); }},
      {"bytes aside", [&](std::string* why) { return !KeepBytesAside(kim, "other", why).empty(); }},
      {"a new file", [&](std::string* why) { return WriteNewFileAtomically(user / "new", "x", kim, why); }},
      {"an empty note", [&](std::string* why) { return WriteEmptyFile(user / "NotSaved.txt", why); }},
      {"a log", [&](std::string* why) {
         std::FILE* file = OpenForWriting(user / "application.log", why);
         if (file) std::fclose(file);
         return file != nullptr;
       }},
      {"a save through a link to the folder",
       [&](std::string* why) { return WriteFileAtomically(dir_ / "link to user" / "GameVars.txt", "x", why); }},
      {"a removal through a link to the folder",
       [&](std::string* why) { return RemoveFile(dir_ / "link to user" / "NotSaved.txt", why); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(c.change(&why));
    EXPECT_EQ(why, "not written: no lock");
  }
  RemoveLeftTemporaryFiles(user / "Profiles" / "Profiles.dat");
  EXPECT_EQ(ReadAll(kim), "kim");
  EXPECT_EQ(ReadAll(user / "Profiles" / "Profiles.dat.tmpAb12Cd"), "another copy's save in flight");
  EXPECT_EQ(ReadAll(user / "NotSaved.txt"), "an earlier note");
  EXPECT_EQ(CountEntries(user), 2);
  EXPECT_EQ(CountEntries(user / "Profiles"), 2);

  RefuseWritesUnder({}, "");
  std::string why;
  EXPECT_TRUE(WriteEmptyFile(user / "NotSaved.txt", &why)) << why;
  EXPECT_EQ(ReadAll(user / "NotSaved.txt"), "") << "an earlier note is emptied, not told as this one";
  EXPECT_TRUE(RemoveFile(user / "NotSaved.txt", &why)) << why;
  EXPECT_TRUE(RemoveFile(user / "NotSaved.txt", &why)) << "gone already: " << why;
}

// A file goes aside under the next free name; with every name taken, the
// reason says so (not the system's "File exists"). The same bytes as the
// copy kept last are not kept twice.
TEST_F(SafeWriteTest, CopiesAsideNameTheirReasonAndAreNotKeptTwice) {
  const fs::path file = dir_ / "Profiles.dat";
  std::ofstream(file) << "Kim\n../bad\n";
  std::string why;
  EXPECT_EQ(KeepCopyAside(file, &why), AsidePath(file, 1)) << why;
  EXPECT_EQ(KeepCopyAside(file, &why), AsidePath(file, 1)) << "the same damage again";
  EXPECT_EQ(KeepBytesAside(file, "Kim\n../bad\n", &why), AsidePath(file, 1));
  EXPECT_EQ(KeepBytesAside(file, "other", &why), AsidePath(file, 2)) << why;
  EXPECT_FALSE(fs::exists(AsidePath(file, 3)));
  EXPECT_EQ(MoveAside(file, &why), AsidePath(file, 3)) << why;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ReadAll(AsidePath(file, 3)), "Kim\n../bad\n");

  // A link leading nowhere goes aside as the link it is.
  fs::create_symlink(dir_ / "nowhere", file);
  EXPECT_EQ(MoveAside(file, &why), AsidePath(file, 4)) << why;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(AsidePath(file, 4))));

  for (int n = 5; n <= kMaxAsideCopies; ++n) fs::create_directory(AsidePath(file, n));
  std::ofstream(file) << "the last damage";
  for (const auto& keep : std::vector<std::function<fs::path()>>{
           [&] { return MoveAside(file, &why); }, [&] { return KeepCopyAside(file, &why); },
           [&] { return KeepBytesAside(file, "more", &why); }}) {
    why.clear();
    EXPECT_EQ(keep(), fs::path());
    EXPECT_EQ(why, "every name for a copy (.bad to .bad1000) is taken");
  }
  EXPECT_EQ(NoFreeAsideName(), "every name for a copy (.bad to .bad1000) is taken");
  EXPECT_EQ(ReadAll(file), "the last damage");
}

// What saves, copies and write checks cut short left behind is removed at
// start-up, beside the file and beside the file a link leads to; nothing
// else is.
TEST_F(SafeWriteTest, LeftoversOfCutShortSavesAreRemovedBesideTheFileAndWhereItsLinkLeads) {
  const fs::path user = dir_ / "user", disk = dir_ / "disk";
  fs::create_directories(user);
  fs::create_directories(disk);
  std::ofstream(disk / "Binds.cfg") << "bind";
  fs::create_symlink(disk / "Binds.cfg", user / "Binds.cfg");
  const struct {
    fs::path file;
    bool left;  // a leftover: removed
  } files[] = {
      {disk / "Binds.cfg.tmpAb12Cd", true},     {disk / "Binds.cfg.probeZZ9911", true},
      {user / "Binds.cfg.tmpXy34Ef", true},     {user / "Binds.cfg.bad.tmp123456", true},
      {user / "Binds.cfg.bad12.tmpabcdef", true}, {disk / "Binds.cfg.tmp12345", false},
      {disk / "Binds.cfg.tmp1234567", false},   {disk / "Binds.cfg.tmpAb-2Cd", false},
      {disk / "Binds.cfg.bad", false},          {disk / "Other.cfg.tmpAb12Cd", false},
      {user / "Binds.cfg.old.tmpAb12Cd", false},
  };
  for (const auto& f : files) std::ofstream(f.file) << "x";
  RemoveLeftTemporaryFiles(user / "Binds.cfg");
  for (const auto& f : files) EXPECT_EQ(fs::exists(f.file), !f.left) << f.file;
  EXPECT_EQ(ReadAll(user / "Binds.cfg"), "bind");
}

}  // namespace
}  // namespace tesk
