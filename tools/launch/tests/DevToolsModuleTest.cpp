#include "tools/launch/DevToolsModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/app/SubsystemManager.h"
#include "testing/LogCapture.h"
#include "testing/TempFolder.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

bool Logged(const testing::LogCapture& log, const std::string& text) {
  for (const testing::LoggedLine& line : log.Lines()) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

class DevToolsModuleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    manager.ShutdownAll();
    manager.DestroyAll();
  }
  SubsystemManager manager;
  testing::TempFolder temp;
};

// A module that is not there, or is no module: one red line naming the file
// and the loader's reason, nothing started, and the failure kept (a later
// request repeats the line and tries no more).
TEST_F(DevToolsModuleTest, AModuleThatDoesNotLoadIsOneRedLineNamingTheFileAndTheReason) {
  const struct {
    const char* what;
    std::string contents;  // empty: no file
    const char* reason;
  } cases[] = {
      {"missing", "", "No such file or directory"},
      {"not a module", "#!/bin/sh\n" + std::string(200, '#') + "\n", "invalid ELF header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = temp.Path() / (std::string(c.what) + ".so");
    if (!c.contents.empty()) std::ofstream(path) << c.contents;
    DevToolsModule module(path.string());
    testing::LogCapture log;
    EXPECT_FALSE(module.Load(manager));
    EXPECT_FALSE(module.IsLoaded());
    ASSERT_EQ(log.Errors().size(), 1u) << log.All();
    EXPECT_NE(log.Errors()[0].find(path.string()), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(c.reason), std::string::npos) << log.Errors()[0];
    EXPECT_TRUE(manager.GetStartList().empty());

    fs::copy_file(ZEMTI_LATE_TEST_MODULE, path, fs::copy_options::overwrite_existing);
    log.Mark();
    EXPECT_FALSE(module.Load(manager)) << "a failure is not tried again";
    EXPECT_EQ(log.Errors().size(), 1u) << log.All();
    EXPECT_TRUE(manager.GetStartList().empty());
  }
}

// Loading starts the module's self-registering subsystems in the running
// program, once; they log through the program's own log and update with the
// rest.
TEST_F(DevToolsModuleTest, LoadingStartsTheModulesSubsystemsOnceInTheRunningProgram) {
  manager.ResolveDependencies(std::vector<SubsystemBaseParent*>{});
  manager.CreateAll();
  manager.StartupAll();
  SubsystemManager::CloseRegistration();  // as in the running game
  DevToolsModule module(ZEMTI_LATE_TEST_MODULE);
  testing::LogCapture log;
  ASSERT_TRUE(module.Load(manager)) << log.All();
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  EXPECT_TRUE(Logged(log, "Late Test Tool started"));
  ASSERT_NE(manager.FindSubsystemByName("Late Test Tool"), nullptr);
  EXPECT_TRUE(manager.FindSubsystemByName("Late Test Tool")->IsReady());
  manager.UpdateAll();
  EXPECT_TRUE(Logged(log, "Late Test Tool updated"));

  log.Mark();
  EXPECT_TRUE(module.Load(manager));
  EXPECT_FALSE(Logged(log, "Late Test Tool started"));
  EXPECT_EQ(manager.GetStartList().size(), 1u);
}

TEST_F(DevToolsModuleTest, TheProgramsModuleIsBesideTheExecutableWhateverTheCurrentFolder) {
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  const fs::path before = fs::current_path();
  fs::current_path(temp.Path());
  const std::string path = DevToolsModule::PathBesideExecutable();
  fs::current_path(before);
  EXPECT_EQ(path, (executable.parent_path() / DevToolsModule::kFileName).string());
  EXPECT_EQ(DevToolsModule::Get().GetPath(), path);
}

}  // namespace
}  // namespace tesk
