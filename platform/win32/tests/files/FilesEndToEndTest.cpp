// The built program with its sample data: scripts at start-up, "exec" from
// the command line, and the log file in the user data folder.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include "platform/win32/tests/files/FileTestSupport.h"

extern char** environ;

namespace tesk::filetests {
namespace {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build folder: ZEMTI_BINARY_DIR, else the parent of this test
    // program's folder (<build>/tests/).
    std::error_code ignored;
    const char* fromEnvironment = std::getenv("ZEMTI_BINARY_DIR");
    const std::string binary =
        fromEnvironment ? std::string(fromEnvironment)
                        : std::filesystem::read_symlink("/proc/self/exe", ignored)
                              .parent_path().parent_path().string();
    program = binary + "/bin/zemti";
    if (!std::filesystem::exists(program) ||
        !std::filesystem::exists(binary + "/bin/data/mysettings.cfg")) {
      GTEST_SKIP() << "the program and its sample data are not built";
    }
    userData = temp / "xdg/Hollowmere/Zemti - Trail Of The Ember Vale";
  }

  // Runs the program with the arguments; answers its exit status and keeps
  // what it printed in `output`.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (temp / "xdg"),
                                    "XDG_RUNTIME_DIR=" + (temp / "run"),
                                    "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "ZEMTI_MSGBOX_POLICY=safe"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::filesystem::create_directories(temp / "run");
    const std::string outputFile = temp / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    output = ReadNative(outputFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder temp;
  std::string program;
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
    std::filesystem::remove_all(temp / "xdg");
    if (c.saved) WriteNative(userData + "/GameVars.txt", c.saved);
    ASSERT_EQ(Run(c.args), 0) << c.name << "\n" << output;
    EXPECT_EQ(std::filesystem::exists(log), c.logFile) << c.name;
    if (c.logFile) EXPECT_NE(ReadNative(log).find("Starting up subsystem"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace tesk::filetests
