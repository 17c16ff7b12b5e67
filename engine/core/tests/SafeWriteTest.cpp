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

}  // namespace
}  // namespace tesk
