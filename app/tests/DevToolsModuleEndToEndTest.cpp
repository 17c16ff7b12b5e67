// The developer tools live in a module of their own beside the game
// (zemti-devtools.so): a player's run never maps the window toolkit, a
// developer's run loads it and the tools appear as before, and a game
// without the module says so in one red line and plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;

constexpr const char* kPanelTitle = "Tesk Control Panel";
constexpr const char* kModule = "zemti-devtools.so";

// The mappings of the running game that belong to the developer tools: the
// module itself and the toolkit's libraries.
std::vector<std::string> ToolMappings(pid_t pid) {
  const std::string maps = tesk::testing::ReadWholeFile("/proc/" + std::to_string(pid) + "/maps");
  std::vector<std::string> found;
  for (const char* library : {kModule, "libwx_", "libgtk-3", "libgdk-3"}) {
    if (maps.find(library) != std::string::npos) found.push_back(library);
  }
  return found;
}

class DevToolsModuleEndToEnd : public tesk::testing::WindowManagedGameTest {
 protected:
  // A copy of the installed game under folder/game without the module: the
  // program linked (or copied), its data folder linked.
  fs::path GameWithoutModule() {
    const fs::path game = folder / "game";
    fs::create_directories(game);
    std::error_code error;
    fs::create_hard_link(program, game / "zemti", error);
    if (error) fs::copy_file(program, game / "zemti");
    fs::create_directory_symlink(program.parent_path() / "data", game / "data");
    return game / "zemti";
  }
};

// The same level in play, once as a player starts it and once in developer
// mode: only the developer's run maps the tools, and shows the panel. The
// player's run loads them when developer mode is switched on and the panel
// asked for in play (from inside a frame), and plays on.
TEST_F(DevToolsModuleEndToEnd, APlayersLevelInPlayNeverMapsTheToolkitWhichDeveloperModeLoads) {
  ASSERT_TRUE(fs::exists(program.parent_path() / kModule)) << "built with the game";
  const std::vector<std::string> all = {kModule, "libwx_", "libgtk-3", "libgdk-3"};
  for (const bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer" : "player");
    std::vector<std::string> arguments = {"-PlayCinematics", "0",
                                          "-bind", "F6", "ShowControlPanel",
                                          "-bind", "F7", "Developer 1; ShowControlPanel",
                                          "-Load", "Vale01", "classic", "medium"};
    if (developer) arguments.insert(arguments.begin(), {"-Developer", "1"});
    Game game(program, Game::WithStackKey(arguments), folder, developer ? "developer.txt" : "player.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
        << game.LastStack() << "\n" << game.Output();
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
    for (int report = 0; report < 10; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
    if (developer) {
      EXPECT_FALSE(game.FindWindowByTitle(kPanelTitle).empty()) << game.Output();
      EXPECT_EQ(ToolMappings(game.Pid()), all);
    } else {
      EXPECT_TRUE(ToolMappings(game.Pid()).empty());
      // Outside developer mode the panel's command does nothing, and loads nothing.
      game.Keys("F6");
      ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
      EXPECT_TRUE(ToolMappings(game.Pid()).empty());
      EXPECT_EQ(game.Output().find("developer tools"), std::string::npos) << game.Output();
      game.Keys("F7");
      EXPECT_FALSE(game.FindWindowByTitle(kPanelTitle).empty()) << game.Output();
      EXPECT_EQ(ToolMappings(game.Pid()), all);
      ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
    }
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
}

// Without the module, developer mode, the panel's command and the editor's
// event each give the one red line naming the file and the reason; no tool
// window appears and the game plays on and closes in order.
TEST_F(DevToolsModuleEndToEnd, AMissingModuleIsOneLineNamingItAndTheGamePlaysOn) {
  const fs::path copy = GameWithoutModule();
  Game game(copy,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F7", "ShowControlPanel", "-bind",
                                "F8", "Event ShowGameEditor"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  const std::string line = "CONSOLE: The developer tools are off: " + (copy.parent_path() / kModule).string() +
                           " could not be loaded (";
  ASSERT_TRUE(game.WaitForOutput(line, 1, Game::kPatience)) << game.Output();
  const std::string output = game.Output();
  const std::size_t at = output.find(line);
  EXPECT_NE(output.find("No such file or directory).\n", at), std::string::npos) << output;
  EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "one line at start-up\n" << output;
  EXPECT_TRUE(ToolMappings(game.Pid()).empty());

  ASSERT_TRUE(game.PressAndWaitFor("F7", line)) << game.Output();
  ASSERT_TRUE(game.PressAndWaitFor("F8", line)) << game.Output();
  EXPECT_TRUE(game.FindWindowByTitle(kPanelTitle, std::chrono::seconds(2)).empty());
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
