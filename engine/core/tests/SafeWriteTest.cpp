#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "engine/core/SafeWrite.h"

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

}  // namespace
}  // namespace tesk
