// A player's file in the running game under X, damaged or out of reach
// between runs: a player written by the game, a part of the file spoiled,
// the game started again and quit. The file as it was is kept aside, the
// player is told in a box over the menus, and nothing of the other parts is
// lost. A name typed on the first-start box whose file is still there (the
// list of players lost) asks whether to bring the player back, as the
// players' screen does. A player whose file cannot be written is told so,
// and where.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/tests/CanvasPixels.h"
#include "app/tests/ProfileStatsBytes.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::ReadWholeFile;
using tesk::testing::WaitForFile;

// The chunks of a player's file: name -> (version, data); empty when the
// file does not hold whole chunks.
std::map<std::string, std::pair<std::uint32_t, std::string>> Chunks(const std::string& bytes) {
  std::map<std::string, std::pair<std::uint32_t, std::string>> chunks;
  std::size_t at = 4;
  auto u32 = [&](std::uint32_t* v) {
    if (at + 4 > bytes.size()) return false;
    std::memcpy(v, bytes.data() + at, 4);
    at += 4;
    return true;
  };
  while (at < bytes.size()) {
    std::uint32_t length = 0, version = 0, size = 0;
    if (!u32(&length) || length > bytes.size() - at) return {};
    const std::string name = bytes.substr(at, length);
    at += length;
    if (!u32(&version) || !u32(&size) || size > bytes.size() - at) return {};
    chunks[name] = {version, bytes.substr(at, size)};
    at += size;
  }
  return chunks;
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// ZEMTI_KEEP_SCREENSHOTS names a folder that keeps the pictures taken.
void KeepScreenshot(Game& game, const std::string& name) {
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) game.Screenshot(fs::path(keep) / name);
}

using tesk::testing::PixelX;
using tesk::testing::PixelY;

std::uint32_t Coins(const std::string& bytes) {
  const std::size_t at = tesk::testing::GlobalStatsAt(bytes);
  std::uint32_t coins = 0;
  if (at != 0) std::memcpy(&coins, bytes.data() + at, 4);
  return coins;
}

class PlayerFileEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path Profiles() const {
    return folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  }

  // A first run: the player named on the first-start box, given coins with
  // a bound "GiveCoins 777", then the window closed.
  void MakePlayer(const std::string& name) {
    Game game(program, Game::WithStackKey({"-bind", "F6", "GiveCoins 777", "-PlayCinematics", "0"}), folder,
              "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer(name)) << game.LastStack() << "\n" << game.Output();
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << game.Output();
  }
};

// Four bytes of the statistics spoiled: the next start keeps the file as it
// was, says so in a box on the menus, and the player keeps the rest of the
// file (game data, campaign data) when the game saves at quit.
TEST_F(PlayerFileEndToEnd, ASpoiledPartIsKeptAsideAndThePlayerIsTold) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  std::string bytes = ReadWholeFile(file);
  const std::size_t coinsAt = tesk::testing::GlobalStatsAt(bytes);
  ASSERT_NE(coinsAt, 0u);
  std::uint32_t coins = 0;
  std::memcpy(&coins, bytes.data() + coinsAt, 4);
  ASSERT_EQ(coins, 777u);
  const auto before = Chunks(bytes);
  ASSERT_TRUE(before.count("Stats system"));
  // The count of the global statistics becomes huge.
  const std::uint32_t huge = 0x7FFFFFF0;
  std::memcpy(bytes.data() + coinsAt - 4, &huge, 4);
  WriteWholeFile(file, bytes);

  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "MessageBox"})) << again.LastStack() << "\n" << again.Output();
  EXPECT_NE(again.Output().find("A copy of the file as it was is kept as"), std::string::npos) << again.Output();
  KeepScreenshot(again, "player-file-kept-aside.png");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();

  EXPECT_EQ(ReadWholeFile(Profiles() / "Ranger.prf.bad"), bytes);
  const auto after = Chunks(ReadWholeFile(file));
  ASSERT_FALSE(after.empty());
  for (const char* kept : {"Zemti4 Profile Data", "CampaignData System", "Powerups"}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(before.count(kept));
    ASSERT_TRUE(after.count(kept));
    EXPECT_EQ(after.at(kept), before.at(kept));
  }
}

// The list of players lost, the player's file still there: the name typed
// on the first-start box asks "restore or reset" before anything is
// written, and "Bring back" returns the saved player, coins and all.
TEST_F(PlayerFileEndToEnd, TheFirstStartBoxAsksBeforeReplacingASavedPlayer) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  const std::string saved = ReadWholeFile(file);
  ASSERT_EQ(Coins(saved), 777u);
  fs::remove(Profiles() / "Profiles.dat");

  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer"})) << again.LastStack() << "\n" << again.Output();
  again.Type("Ranger");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer", "MessageBox"}))
      << again.LastStack() << "\n" << again.Output();
  KeepScreenshot(again, "player-file-restore-or-reset.png");
  EXPECT_EQ(ReadWholeFile(file), saved);
  again.Click(PixelX(555), PixelY(315));  // "Bring back"
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();

  EXPECT_EQ(Coins(ReadWholeFile(file)), 777u);
  EXPECT_EQ(ReadWholeFile(Profiles() / "Profiles.dat").rfind("Ranger", 0), 0u);
}

// A folder where the list of players belongs: it goes aside whole, the
// player is told in a box where it went, and the saved player is brought
// back by name; the list is written again.
TEST_F(PlayerFileEndToEnd, AListOfPlayersThatIsAFolderIsSetAsideAndThePlayerIsTold) {
  MakePlayer("Ranger");
  const fs::path list = Profiles() / "Profiles.dat";
  fs::remove(list);
  fs::create_directories(list / "inside");

  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer", "MessageBox"})) << again.LastStack() << "\n" << again.Output();
  EXPECT_NE(again.Output().find("Profiles.dat is a folder, not a list of players; no players are listed; it was set "
                                "aside as ProfileDataPath:/Profiles.dat.bad."),
            std::string::npos)
      << again.Output();
  KeepScreenshot(again, "player-list-set-aside.png");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer"})) << again.LastStack() << "\n" << again.Output();
  again.Type("Ranger");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer", "MessageBox"}))
      << again.LastStack() << "\n" << again.Output();
  again.Click(PixelX(555), PixelY(315));  // "Bring back"
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();

  EXPECT_TRUE(fs::is_directory(Profiles() / "Profiles.dat.bad" / "inside"));
  EXPECT_EQ(ReadWholeFile(list).rfind("Ranger", 0), 0u);
  EXPECT_EQ(Coins(ReadWholeFile(Profiles() / "Ranger.prf")), 777u);
}

// A folder where the player's file belongs: the player learns on the menus
// that the game cannot save, and where; quitting leaves the folder alone.
TEST_F(PlayerFileEndToEnd, APlayerWhoseFileCannotBeWrittenIsTold) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  fs::remove(file);
  fs::create_directories(file / "inside");

  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  ASSERT_TRUE(again.WaitForStack({"MainMenu", "MessageBox"})) << again.LastStack() << "\n" << again.Output();
  EXPECT_NE(again.Output().find("a folder stands in its place"), std::string::npos) << again.Output();
  KeepScreenshot(again, "player-file-cannot-save.png");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
  EXPECT_TRUE(fs::is_directory(file / "inside"));
}

}  // namespace
