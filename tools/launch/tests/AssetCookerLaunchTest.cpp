/*
 * Tests the asset cooker launch. PlanAssetCookerLaunch turns a raw data folder into a program and
 * its arguments, RunAssetCookerPlan runs that plan and logs the outcome, and CookRawDataIfPresent
 * cooks only when it is allowed to and the raw data folder is mounted. Shell scripts written into
 * temporary folders and made executable play the cooker: they record their arguments, write to
 * standard error, exit with a chosen code, kill themselves, or leave a background program running.
 * LogCapture gathers the log so each test can count the red lines and search their text.
 */
#include "tools/launch/AssetCookerLaunch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "engine/files/PlatformFileSystem.h"
#include "platform/win32/files/Win32DirectoryTree.h"
#include "testing/LogCapture.h"
#include "testing/TempFolder.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// <root>/<leaf>/{bin,RawData} and, when asked, a stand-in cooker at
// <root>/<leaf>/Tools/AssetCooker/bin/<leaf>/AssetCooker that writes its
// arguments, one a line, beside itself and exits 3.
class CookerFolder {
 public:
  explicit CookerFolder(const std::string& leaf, bool withCooker) {
    // The leaf names both the game folder and the cooker's subfolder under Tools/AssetCooker/bin,
    // so a leaf with a blank tests a path with a blank in both places.
    m_root = m_temp.Path() / leaf;
    fs::create_directories(m_root / "bin");
    fs::create_directories(m_root / "RawData");
    if (withCooker) {
      const fs::path folder = m_root / "Tools/AssetCooker/bin" / leaf;
      fs::create_directories(folder);
      m_cooker = folder / "AssetCooker";
      // The script writes each argument it receives on its own line into args.txt in its own
      // folder, then exits 3, so a test can check both the exact arguments and the exit code.
      std::ofstream(m_cooker) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                                 "exit 3\n";
      // Without the execute bits the launch would fail to start instead of running the script.
      chmod(m_cooker.c_str(), 0755);
    }
  }
  fs::path Root() const { return m_root; }
  std::string Raw() const { return (m_root / "RawData").string(); }
  fs::path Cooker() const { return m_cooker; }
  // If the cooker never ran, args.txt does not exist and the text comes back empty.
  std::string Args() const {
    std::ifstream in(m_cooker.parent_path() / "args.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  testing::TempFolder m_temp;
  fs::path m_root;
  fs::path m_cooker;
};

TEST(AssetCookerLaunch, StartsTheCookerBesideTheGameWithItsArgumentsAndReportsItsFailure) {
  CookerFolder folder("my game", true);
  // The trailing "/" on RawData must not change the game folder: the plan's game root is the
  // folder above RawData, here "<temp>/my game".
  const AssetCookerPlan plan = PlanAssetCookerLaunch(folder.Raw() + "/");
  EXPECT_EQ(plan.program, folder.Cooker().string());
  // The folder keeps its "/" and its blank: one argument.
  const std::vector<std::string> expected{"-game", folder.Root().string(), "-platform", "linux", "-pak", "false"};
  EXPECT_EQ(plan.arguments, expected);

  testing::LogCapture log;
  const AssetCookerOutcome outcome = RunAssetCookerPlan(plan);
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.exitStatus, 3);
  // The root comes back on a single line, so "my game" reached the program as one argument and was
  // not split at its blank.
  EXPECT_EQ(folder.Args(), "-game\n" + folder.Root().string() + "\n-platform\nlinux\n-pak\nfalse\n");
  ASSERT_EQ(log.Errors().size(), 1u) << log.All();
  EXPECT_NE(log.Errors()[0].find("exit code 3"), std::string::npos) << log.All();
}

TEST(AssetCookerLaunch, WithoutTheCookerBesideTheGameItIsLookedUpOnPath) {
  CookerFolder folder("game", false);
  // With no cooker under Tools, the plan names the bare program, yet the game root is still worked
  // out from the raw folder.
  const AssetCookerPlan plan = PlanAssetCookerLaunch(folder.Raw());
  EXPECT_EQ(plan.program, "AssetCooker");
  EXPECT_EQ(plan.arguments[1], folder.Root().string());
}

TEST(AssetCookerLaunch, AProgramThatCannotStartIsLoggedInRed) {
  testing::LogCapture log;
  const AssetCookerOutcome outcome =
      RunAssetCookerPlan(AssetCookerPlan{"/nonexistent/folder/AssetCooker", {"-game", "/x"}});
  EXPECT_FALSE(outcome.started);
  ASSERT_EQ(log.Errors().size(), 1u) << log.All();
  EXPECT_NE(log.Errors()[0].find("could not be started"), std::string::npos);
}

// What the cooker says on its standard error reaches the log (and so the
// console), each line in red before the failure itself; a flood of lines
// is cut with a count of the rest.
TEST(AssetCookerLaunch, TheCookersReasonsReachTheLog) {
  testing::TempFolder temp;
  const fs::path script = temp.Path() / "cooker";
  // The script's first argument sets how many extra error lines it writes after one fixed line;
  // its standard output line must never appear in the log.
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo 'Cooked gfx/fine.dds'\n"
                           "echo 'AssetCooker: /raw/gfx/broken.png: not a readable picture: cut short' >&2\n"
                           "i=0; while [ $i -lt \"$1\" ]; do echo \"AssetCooker: /raw/f$i.tga: cannot be opened\" >&2; "
                           "i=$((i+1)); done\n"
                           "exit 1\n";
  chmod(script.c_str(), 0755);
  struct Case {
    const char* extraLines;
    std::size_t errors;  // red lines
    const char* last;    // the line before the failure
  } cases[] = {{"0", 2, "broken.png: not a readable picture: cut short"},
               {"3", 5, "/raw/f2.tga: cannot be opened"},
               {"60", 52, "said 11 more lines"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraLines);
    testing::LogCapture log;
    const AssetCookerOutcome outcome = RunAssetCookerPlan(AssetCookerPlan{script.string(), {c.extraLines}});
    EXPECT_EQ(outcome.exitStatus, 1);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), c.errors) << log.All();
    EXPECT_NE(errors[0].find("AssetCooker: /raw/gfx/broken.png: not a readable picture: cut short"),
              std::string::npos)
        << log.All();
    // The second-to-last red line is the one just before the failure line: the last cooker line,
    // or the count of lines that were cut.
    EXPECT_NE(errors[c.errors - 2].find(c.last), std::string::npos) << log.All();
    EXPECT_NE(errors.back().find("failed with exit code 1"), std::string::npos) << log.All();
    EXPECT_EQ(log.All().find("Cooked gfx/fine.dds"), std::string::npos) << "standard output is not the log's";
  }
}

TEST(AssetCookerLaunch, ACookerEndedByASignalIsLoggedInRed) {
  testing::TempFolder temp;
  const fs::path script = temp.Path() / "cooker";
  std::ofstream(script) << "#!/bin/sh\nkill -TERM $$\n";
  chmod(script.c_str(), 0755);
  testing::LogCapture log;
  const AssetCookerOutcome outcome = RunAssetCookerPlan(AssetCookerPlan{script.string(), {}});
  EXPECT_TRUE(outcome.started);
  // The script kills itself with TERM, so the outcome reports 128 + 15 = 143 and the log names
  // signal 15.
  EXPECT_EQ(outcome.exitStatus, 128 + 15);
  ASSERT_EQ(log.Errors().size(), 1u) << log.All();
  EXPECT_NE(log.Errors()[0].find("signal 15"), std::string::npos);
}

TEST(AssetCookerLaunch, ASuccessIsLoggedPlainly) {
  testing::TempFolder temp;
  const fs::path script = temp.Path() / "cooker";
  std::ofstream(script) << "#!/bin/sh\nexit 0\n";
  chmod(script.c_str(), 0755);
  testing::LogCapture log;
  EXPECT_EQ(RunAssetCookerPlan(AssetCookerPlan{script.string(), {}}).exitStatus, 0);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// A cooker that leaves a program of its own running in the background,
// holding its standard error: the game waits for the cooker, not for that
// program, and still logs what the cooker said. The background program
// runs until the test lets it go (it reads a line from a named pipe).
TEST(AssetCookerLaunch, AProgramTheCookerLeftRunningDoesNotHoldTheGame) {
  testing::TempFolder temp;
  const fs::path script = temp.Path() / "cooker";
  const fs::path release = temp.Path() / "release";
  // The background reader of this named pipe blocks until something writes to it, so it keeps the
  // cooker's inherited standard error open for as long as the test wants.
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  std::ofstream(script) << "#!/bin/sh\n"
                           "( read line < \"$1\" ) &\n"
                           "echo 'AssetCooker: /raw/gfx/broken.png: not a readable picture' >&2\n"
                           "exit 4\n";
  chmod(script.c_str(), 0755);
  testing::LogCapture log;
  std::future<AssetCookerOutcome> run = std::async(std::launch::async, [&] {
    return RunAssetCookerPlan(AssetCookerPlan{script.string(), {release.string()}});
  });
  // This is measured before the background program is released, so it shows whether the launch
  // returned while that program was still running.
  const bool returned = run.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  // The background program goes (it holds the pipe's last writer end).
  std::ofstream(release) << "go\n";
  // Because the pipe was written to first, this get ends even when the launch was waiting for the
  // background program, instead of hanging the test.
  const AssetCookerOutcome outcome = run.get();
  EXPECT_TRUE(returned) << "the launch waited for the program the cooker left running";
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.exitStatus, 4);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u) << log.All();
  EXPECT_NE(errors[0].find("AssetCooker: /raw/gfx/broken.png: not a readable picture"), std::string::npos)
      << log.All();
  EXPECT_NE(errors[1].find("failed with exit code 4"), std::string::npos) << log.All();
}

// The raw data folder mounted as the game mounts it (when it exists).
class RawDataFileSystem : public PlatformFileSystem {
 public:
  // The folder is mounted as a writable tree only if it exists, so a missing raw folder leaves
  // nothing mounted for CookRawDataIfPresent to find.
  explicit RawDataFileSystem(const fs::path& raw) {
    if (fs::is_directory(raw)) AddDirectoryTree("RawGameDataPath", raw.string(), true);
    SetReady(true);
  }
  ~RawDataFileSystem() override { Shutdown(); }
  std::string FindGamePath() override { return {}; }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                int writable) override {
    // A writable value of 1 alone makes the tree writable.
    return std::make_unique<Win32DirectoryTree>(alias, root, writable == 1);
  }
};

TEST(AssetCookerLaunch, RunsOnlyWhenAllowedAndTheRawDataFolderExists) {
  CookerFolder folder("game", true);
  const fs::path args = folder.Cooker().parent_path() / "args.txt";
  {
    RawDataFileSystem files(folder.Raw());
    EXPECT_FALSE(CookRawDataIfPresent(&files, false));  // RunAssetCooker false
    EXPECT_FALSE(fs::exists(args));
    // The result is true because the cook ran, even though the cooker exits with 3.
    EXPECT_TRUE(CookRawDataIfPresent(&files, true));
    EXPECT_TRUE(fs::exists(args));
  }
  fs::remove(args);
  fs::remove_all(folder.Raw());
  // With RawData removed, nothing is mounted, so a cook that is allowed is still skipped and the
  // cooker writes no args.txt.
  RawDataFileSystem without(folder.Raw());
  EXPECT_FALSE(CookRawDataIfPresent(&without, true));
  EXPECT_FALSE(fs::exists(args));
  // A null file system means no cook and a false result.
  EXPECT_FALSE(CookRawDataIfPresent(nullptr, true));
}

}  // namespace
}  // namespace tesk
