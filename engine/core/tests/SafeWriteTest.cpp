#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <cstring>
#include <functional>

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

}  // namespace
}  // namespace tesk
