// The profile dialogs in the running game under X: on a fresh user folder the
// game opens the new-player box by itself; a name typed into it and Enter
// create the player (its ".prf" file and "Profiles.dat" appear) and thank
// them; the players' screen then lists it, selected. The new player owns
// the free ball set and shooter and is the one playing at the next start.
// On the options screen a louder music setting, confirmed, is kept across
// restarts. The screen stack is read back through a key bound to
// "ShowScreenStack".

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::CountOccurrences;
using tesk::testing::GameProcess;
using tesk::testing::RunTool;

class Game : public GameProcess {
 public:
  Game(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder)
      : GameProcess(program, arguments, Environment(folder), folder / "cwd", folder / "game.txt"),
        m_folder(folder) {}

  bool FocusWindow() {
    const std::string found =
        RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(Pid())}, m_folder);
    m_window = found.substr(0, found.find('\n'));
    if (m_window.empty()) return false;
    RunTool({"xdotool", "windowfocus", "--sync", m_window}, m_folder, 10s);
    return true;
  }
  void Keys(const std::string& keys) { RunTool({"xdotool", "key", "--clearmodifiers", "--delay", "80", keys}, m_folder); }
  void Type(const std::string& text) { RunTool({"xdotool", "type", "--delay", "120", text}, m_folder); }
  void Click(int x, int y) {
    RunTool({"xdotool", "mousemove", "--window", m_window, std::to_string(x), std::to_string(y)}, m_folder);
    std::this_thread::sleep_for(300ms);
    RunTool({"xdotool", "click", "1"}, m_folder);
  }
  std::vector<std::string> Stack() {
    const std::size_t before = CountOccurrences(Output(), "CONSOLE: >>>");
    const std::size_t marker = Output().size();
    Keys("F5");
    WaitForOutput("CONSOLE: >>>", before + 1, 10s);
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> names;
    const std::string after = Output().substr(marker);
    std::regex line(R"(CONSOLE: >>>(\S+))");
    for (std::sregex_iterator it(after.begin(), after.end(), line), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
  }
  bool WaitForStack(const std::vector<std::string>& expected) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (Stack() == expected) return true;
      std::this_thread::sleep_for(500ms);
    }
    return false;
  }
  // Red, green and blue of a client pixel, read from a screenshot.
  bool Pixel(int x, int y, int* r, int* g, int* b) {
    const std::string shot = (m_folder / "shot.png").string();
    RunTool({"sh", "-c", "xwd -silent -id " + m_window + " | convert xwd:- " + shot}, m_folder);
    const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    const std::string text = RunTool({"convert", shot, "-format",
                                   "%[fx:int(255*" + p + ".r)] %[fx:int(255*" + p + ".g)] %[fx:int(255*" + p + ".b)]",
                                   "info:"},
                                  m_folder);
    return std::sscanf(text.c_str(), "%d %d %d", r, g, b) == 3;
  }

 private:
  static std::vector<std::string> Environment(const fs::path& folder) {
    std::vector<std::string> env = tesk::testing::GameEnvironment(folder, "x11");
    const fs::path suppressions = folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string lsan = "suppressions=" + suppressions.string();
    if (const char* old = std::getenv("LSAN_OPTIONS")) lsan = std::string(old) + ":" + lsan;
    env.push_back("LSAN_OPTIONS=" + lsan);
    return env;
  }

  fs::path m_folder;
  std::string m_window;
};

bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// What the game keeps of a player in its chunk "Zemti4 Profile Data".
struct ProfileData {
  bool found = false;
  float musicVolume = -1;
  std::string selectedBallSet, selectedShooter;
  std::vector<std::string> ballSets, shooters;
};

ProfileData ReadProfileData(const fs::path& file) {
  const std::string bytes = tesk::testing::ReadWholeFile(file);
  ProfileData data;
  const std::string name = "Zemti4 Profile Data";
  std::size_t at = bytes.find(name);
  if (at == std::string::npos) return data;
  at += name.size() + 8;  // version, size
  auto u32 = [&](std::size_t& p) {
    std::uint32_t v = 0;
    if (p + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + p, 4);
    p += 4;
    return v;
  };
  auto str = [&](std::size_t& p) {
    const std::uint32_t n = u32(p);
    std::string s = p + n <= bytes.size() ? bytes.substr(p, n) : std::string();
    p += n;
    return s;
  };
  for (int table = 0; table < 3; ++table) {
    const std::uint32_t count = u32(at);
    for (std::uint32_t i = 0; i < count && at < bytes.size(); ++i) {
      str(at);
      ++at;
    }
  }
  ++at;  // detail
  std::uint32_t bits = u32(at);
  std::memcpy(&data.musicVolume, &bits, 4);
  at += 4;  // effects volume
  data.selectedBallSet = str(at);
  data.selectedShooter = str(at);
  for (std::uint32_t n = u32(at), i = 0; i < n && at < bytes.size(); ++i) data.ballSets.push_back(str(at));
  for (std::uint32_t n = u32(at), i = 0; i < n && at < bytes.size(); ++i) data.shooters.push_back(str(at));
  data.found = at <= bytes.size();
  return data;
}

class ProfilesEndToEnd : public tesk::testing::GameTest {
 protected:
  void SetUp() override {
    if (RunTool({"xdotool", "version"}, fs::temp_directory_path()).empty()) GTEST_SKIP() << "needs xdotool";
    if (!display.Use() && !std::getenv("DISPLAY")) GTEST_SKIP() << "needs Xvfb or an X display";
    GameTest::SetUp();
  }
  tesk::testing::PrivateDisplay display;
};

// Canvas point to client pixel for the 1024 x 768 window (canvas x 113.75
// to 796.25 at 1.5 pixels per unit).
int PixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
int PixelY(float y) { return static_cast<int>(y * 1.5f); }

TEST_F(ProfilesEndToEnd, AFreshGameAsksForANameAndTheNewPlayerIsListed) {
  // The dialog opens over the main menu, where the start-up ends.
  Game game(program, {"-bind", "F5", "ShowScreenStack", "-bind", "F6", "PushDialog Profiles", "-PlayCinematics", "0"},
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
  ASSERT_TRUE(game.FocusWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.Output();

  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  EXPECT_FALSE(fs::exists(profiles / "Ann Lee.prf"));
  game.Type("Ann Lee");
  game.Keys("Return");
  ASSERT_TRUE(WaitForFile(profiles / "Ann Lee.prf", 20s)) << game.Output();
  ASSERT_TRUE(WaitForFile(profiles / "Profiles.dat", 20s)) << game.Output();
  EXPECT_NE(tesk::testing::ReadWholeFile(profiles / "Profiles.dat").find("Ann Lee"), std::string::npos);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.Output();
  game.Keys("Return");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.Output();

  // The players' screen: the first row holds the new player, selected (drawn
  // over the warm selection band); the row below it is empty.
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.Output();
  std::this_thread::sleep_for(1s);
  int r = 0, g = 0, b = 0;
  ASSERT_TRUE(game.Pixel(PixelX(600), PixelY(162), &r, &g, &b));
  EXPECT_GT(r - b, 95) << r << " " << g << " " << b;
  int r2 = 0, g2 = 0, b2 = 0;
  ASSERT_TRUE(game.Pixel(PixelX(600), PixelY(190), &r2, &g2, &b2));
  EXPECT_LT(r2 - b2, 90) << r2 << " " << g2 << " " << b2;

  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(60s)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();

  // The player's game data: the free ball set and shooter, owned and in use.
  const ProfileData data = ReadProfileData(profiles / "Ann Lee.prf");
  ASSERT_TRUE(data.found);
  EXPECT_EQ(data.selectedBallSet, "normal");
  EXPECT_EQ(data.selectedShooter, "normal");
  EXPECT_EQ(data.ballSets, std::vector<std::string>{"normal"});
  EXPECT_EQ(data.shooters, std::vector<std::string>{"normal"});

  // The next start: no new-player box, Ann Lee is the one playing.
  Game again(program, {"-bind", "F5", "ShowScreenStack", "-PlayCinematics", "0"}, folder);
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, 60s)) << again.Output();
  ASSERT_TRUE(again.FocusWindow()) << again.Output();
  EXPECT_TRUE(again.WaitForStack({"MainMenu"})) << again.Output();
  EXPECT_EQ(tesk::testing::ReadWholeFile(profiles / "Profiles.dat").rfind("Ann Lee", 0), 0u);
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(60s)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
}

// The options screen: a click far along the music slider, then "Confirm";
// the profile keeps the louder music, and a restart reads it back.
TEST_F(ProfilesEndToEnd, AConfirmedMusicVolumeOutlastsARestart) {
  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  {
    Game game(program,
              {"-bind", "F5", "ShowScreenStack", "-bind", "F7", "PushDialog Options; event RefreshOptions",
               "-PlayCinematics", "0"},
              folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
    ASSERT_TRUE(game.FocusWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.Output();
    game.Type("Cleo");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.Output();
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.Output();
    game.Keys("F7");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.Output();
    std::this_thread::sleep_for(500ms);
    game.Click(PixelX(615), PixelY(112));  // four fifths along the music slider
    std::this_thread::sleep_for(300ms);
    game.Click(PixelX(350), PixelY(432));  // "Confirm"
    EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(60s)) << game.Output();
  }
  const ProfileData saved = ReadProfileData(profiles / "Cleo.prf");
  ASSERT_TRUE(saved.found);
  EXPECT_GT(saved.musicVolume, 0.6f);
  const float chosen = saved.musicVolume;
  {
    Game again(program, {"-bind", "F5", "ShowScreenStack", "-PlayCinematics", "0"}, folder);
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, 60s)) << again.Output();
    ASSERT_TRUE(again.FocusWindow()) << again.Output();
    EXPECT_TRUE(again.WaitForStack({"MainMenu"})) << again.Output();
    again.Keys("alt+F4");
    ASSERT_TRUE(again.Wait(60s)) << again.Output();
  }
  const ProfileData reread = ReadProfileData(profiles / "Cleo.prf");
  ASSERT_TRUE(reread.found);
  EXPECT_FLOAT_EQ(reread.musicVolume, chosen);
}

}  // namespace
