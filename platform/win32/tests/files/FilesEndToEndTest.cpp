// The built program with its sample data: scripts at start-up, "exec" from
// the command line, and the log file in the user data folder.

#include <gtest/gtest.h>

#include "platform/win32/tests/files/FileTestSupport.h"
#include "testing/GameProcess.h"

namespace tesk::filetests {
namespace {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    program = tesk::testing::RequireGame();
    if (program.empty()) return;
    ASSERT_TRUE(std::filesystem::exists(program.parent_path() / "data" / "mysettings.cfg"))
        << "the sample data is not built";
    userData = temp / "data/Hollowmere/Zemti - Trail Of The Ember Vale";
  }

  // Runs the program with the arguments from the current folder;
  // answers its exit status and keeps what it printed in `output`.
  int Run(const std::vector<std::string>& args) {
    tesk::testing::GameProcess run(program, args, tesk::testing::GameEnvironment(temp.Path()),
                                   std::filesystem::current_path(), temp / "output.txt");
    const bool ended = run.Wait();
    output = run.Output();
    return ended ? run.ExitCode() : -1;
  }

  TempFolder temp;
  std::filesystem::path program;
  std::string userData;
  std::string output;
};

TEST_F(ProgramFixture, ExecFromTheCommandLineRunsASampleScript) {
  ASSERT_EQ(Run({"-exec", "mysettings", "-Quit"}), 0) << output;
  EXPECT_NE(output.find("mysettings.cfg ran"), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_directory(userData + "/Logs"));
  EXPECT_TRUE(std::filesystem::is_directory(userData + "/Profiles"));
}

TEST_F(ProgramFixture, CommandLineBeatsSavedVariablesWhichBeatDefaults) {
  // Default.cfg sets Developer 0; Developer decides whether the log file is
  // written, which shows which value won.
  const std::string log = userData + "/Logs/application.log";
  struct Case {
    const char* name;
    const char* saved;  // GameVars.txt, or null for none
    std::vector<std::string> args;
    bool logFile;
  };
  const std::vector<Case> cases = {
      {"defaults only", nullptr, {"-Quit"}, false},
      {"saved beats default", "Developer 1\n", {"-Quit"}, true},
      {"command line beats saved", "Developer 1\n", {"-Developer", "0", "-Quit"}, false},
      {"command line beats default", nullptr, {"-Developer", "1", "-Quit"}, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(temp / "data");
    if (c.saved) WriteNative(userData + "/GameVars.txt", c.saved);
    ASSERT_EQ(Run(c.args), 0) << c.name << "\n" << output;
    EXPECT_EQ(std::filesystem::exists(log), c.logFile) << c.name;
    if (c.logFile) {
      EXPECT_NE(ReadNative(log).find("Starting up subsystem"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace tesk::filetests
