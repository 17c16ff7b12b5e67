// A player's file in the running game under X, damaged or out of reach
// between runs: a player written by the game, a part of the file spoiled,
// the game started again and quit. The file as it was is kept aside, the
// player is told in a box over the menus, and nothing of the other parts is
// lost; with no room for a copy, the file is left as it was and what could
// not be read is written back by the save at quit. A repair killed at any
// moment leaves the player's file whole under its own name. A name typed on
// the first-start box whose file is still there (the list of players lost)
// asks whether to bring the player back, which Return does, as the players'
// screen does; starting afresh keeps the saved file aside. A player whose
// file cannot be written is told so, and where, also when it fails at quit.
// Coins, artifacts and cities are compared before and after.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "app/tests/CanvasPixels.h"
#include "app/tests/ProfileStatsBytes.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::ReadSavedProgress;
using tesk::testing::ReadWholeFile;
using tesk::testing::SavedProgress;
using tesk::testing::WaitForFile;

using tesk::testing::Chunks;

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

std::string Describe(const SavedProgress& p) {
  std::string text = p.read ? "coins " + std::to_string(p.coins) + ", artifacts" : "not read";
  for (const std::string& a : p.artifacts) text += " " + a;
  text += ", cities";
  for (const std::string& c : p.cities) text += " " + c;
  text += ", powerup levels";
  for (const std::uint32_t level : p.powerupLevels) text += " " + std::to_string(level);
  return text;
}

// Every name a copy of `file` could take ("<file>.bad", ".bad2" ...
// ".bad1000") is a folder.
void TakeEveryCopyName(const fs::path& file, bool take) {
  for (int n = 1; n <= 1000; ++n) {
    const fs::path copy = file.string() + (n == 1 ? ".bad" : ".bad" + std::to_string(n));
    if (take)
      fs::create_directory(copy);
    else
      fs::remove(copy);
  }
}

class PlayerFileEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path Profiles() const {
    return folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  }

  // A first run: the player named on the first-start box, given coins, an
  // artifact and two cities with a bound key, then the window closed.
  void MakePlayer(const std::string& name) {
    Game game(program,
              Game::WithStackKey({"-bind", "F6",
                                  "GiveCoins 777; GiveArtifact Scarab; GiveCity Memphis; GiveCity Tyre; "
                                  "SetPowerupLevel fireball 2; SetPowerupLevel net 3",
                                  "-PlayCinematics", "0"}),
              folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer(name)) << game.LastStack() << "\n" << game.Output();
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << game.Output();
    made = ReadSavedProgress(ReadWholeFile(Profiles() / (name + ".prf")));
    ASSERT_TRUE(made.read);
    ASSERT_EQ(made.coins, 777u);
    ASSERT_EQ(made.artifacts, std::vector<std::string>{"Scarab"});
    for (const char* city : {"Memphis", "Tyre"})
      ASSERT_NE(std::find(made.cities.begin(), made.cities.end(), city), made.cities.end()) << Describe(made);
    std::vector<std::uint32_t> levels(16, 0);
    levels[6] = 2;   // fireball
    levels[11] = 3;  // net
    ASSERT_EQ(made.powerupLevels, levels) << Describe(made);
  }

  // A game started on the player's file: waits for the main menu with the
  // stack given (a box over it, say).
  void StartTo(Game& game, const std::vector<std::string>& stack) {
    ASSERT_TRUE(game.StartsTo(stack)) << game.LastStack() << "\n" << game.Output();
  }

  void Quit(Game& game) { ASSERT_TRUE(game.QuitsWithAltF4()) << game.Output(); }

  SavedProgress made;  // what MakePlayer's player has won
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

// A chunk no subsystem reads: the powerup rules refused at start-up (one
// level's cost spoiled, its error box answered No, the game plays on
// without the rules) and a chunk of a newer game's subsystem. The save at
// quit writes both back as they were stored; with the rules whole again the
// player has every powerup level, coins, artifact and city.
TEST_F(PlayerFileEndToEnd, ARefusedRulesFileAndAnUnknownChunkLoseNothing) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  const std::string future = std::string("\x0f\0\0\0FutureSubsystem\x03\0\0\0\x05\0\0\0later", 32);
  WriteWholeFile(file, ReadWholeFile(file) + future);

  const fs::path copy = tesk::testing::LinkedGameCopy(program, folder / "game");
  const fs::path rules = folder / "game" / "data" / "PowerupRules.txt";
  std::string text = ReadWholeFile(rules);
  const std::size_t cost = text.find("cost 40");
  ASSERT_NE(cost, std::string::npos);
  text.replace(cost, 7, "cost -1");
  fs::remove(rules);
  WriteWholeFile(rules, text);

  Game refused(copy, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "refused.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(refused, {"MainMenu"}));
  EXPECT_NE(refused.Output().find("the powerup rules could not be read"), std::string::npos) << refused.Output();
  EXPECT_NE(refused.Output().find("MessageBox answered No"), std::string::npos) << refused.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(refused));
  const std::string saved = ReadWholeFile(file);
  EXPECT_EQ(ReadSavedProgress(saved), made) << Describe(ReadSavedProgress(saved));
  EXPECT_EQ(Chunks(saved)["FutureSubsystem"], std::make_pair(std::uint32_t{3}, std::string("later")));

  Game whole(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "whole.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(whole, {"MainMenu"}));
  ASSERT_NO_FATAL_FAILURE(Quit(whole));
  const std::string after = ReadWholeFile(file);
  EXPECT_EQ(ReadSavedProgress(after), made) << Describe(ReadSavedProgress(after));
  EXPECT_EQ(Chunks(after)["FutureSubsystem"], std::make_pair(std::uint32_t{3}, std::string("later")));
}

// The player's file a link. To a file elsewhere: the game reads it and the
// save at quit goes through it (the file it points to gets the coins won,
// the link stays). To a place not there now (a disk not mounted): the
// player is told in a box, and quitting leaves the link as it was; with the
// place back, the player is there whole.
TEST_F(PlayerFileEndToEnd, ALinkIsSavedThroughAndALinkToNowhereIsLeftAlone) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  const fs::path disk = folder / "disk";
  const fs::path unmounted = folder / "unmounted";
  fs::create_directories(disk);
  fs::rename(file, disk / "Ranger.prf");
  fs::create_symlink(disk / "Ranger.prf", file);

  Game linked(program, Game::WithStackKey({"-bind", "F7", "GiveCoins 5", "-PlayCinematics", "0"}), folder,
              "linked.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(linked, {"MainMenu"}));
  linked.Keys("F7");
  ASSERT_TRUE(linked.WaitForStack({"MainMenu"})) << linked.LastStack() << "\n" << linked.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(linked));
  EXPECT_TRUE(fs::is_symlink(file));
  SavedProgress won = made;
  won.coins += 5;
  EXPECT_EQ(ReadSavedProgress(ReadWholeFile(disk / "Ranger.prf")), won)
      << Describe(ReadSavedProgress(ReadWholeFile(disk / "Ranger.prf")));

  fs::rename(disk, unmounted);
  Game nowhere(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "nowhere.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(nowhere, {"MainMenu", "MessageBox"}));
  EXPECT_NE(nowhere.Output().find("cannot be read (it is a link to " + (disk / "Ranger.prf").string() +
                                  ", which is not there)"),
            std::string::npos)
      << nowhere.Output();
  KeepScreenshot(nowhere, "player-file-link-to-nowhere.png");
  nowhere.Keys("Return");
  ASSERT_TRUE(nowhere.WaitForStack({"MainMenu"})) << nowhere.LastStack() << "\n" << nowhere.Output();
  nowhere.Keys("F7");
  ASSERT_TRUE(nowhere.WaitForStack({"MainMenu"})) << nowhere.LastStack() << "\n" << nowhere.Output();
  nowhere.Keys("alt+F4");
  ASSERT_TRUE(nowhere.Wait(Game::kPatience)) << nowhere.Output();
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_FALSE(fs::exists(disk));

  fs::rename(unmounted, disk);
  Game back(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "back.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(back, {"MainMenu"}));
  ASSERT_NO_FATAL_FAILURE(Quit(back));
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(ReadSavedProgress(ReadWholeFile(disk / "Ranger.prf")), won)
      << Describe(ReadSavedProgress(ReadWholeFile(disk / "Ranger.prf")));
}

// The list of players lost, the player's file still there: the name typed
// on the first-start box asks "restore or reset" before anything is
// written. Return, the key that typed the name, brings the saved player
// back, coins and all; "Afresh" makes a new player and keeps the saved file
// aside.
TEST_F(PlayerFileEndToEnd, TheFirstStartBoxBringsASavedPlayerBackOnReturnAndKeepsItOnAfresh) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  for (const bool afresh : {false, true}) {
    SCOPED_TRACE(afresh ? "afresh" : "Return");
    const std::string saved = ReadWholeFile(file);
    fs::remove(Profiles() / "Profiles.dat");
    Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, afresh ? "afresh.txt" : "return.txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu", "NewPlayer"}));
    again.Type("Ranger");
    again.Keys("Return");
    ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer", "MessageBox"}))
        << again.LastStack() << "\n" << again.Output();
    KeepScreenshot(again, afresh ? "player-file-afresh.png" : "player-file-restore-or-reset.png");
    EXPECT_EQ(ReadWholeFile(file), saved);
    if (afresh) {
      again.Click(PixelX(355), PixelY(315));  // "Afresh"
      ASSERT_TRUE(again.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
          << again.LastStack() << "\n" << again.Output();
      again.Keys("Return");
      ASSERT_TRUE(again.WaitForMenuAfterThankYou()) << again.LastStack() << "\n" << again.Output();
    } else {
      again.Keys("Return");
      ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    }
    ASSERT_NO_FATAL_FAILURE(Quit(again));
    EXPECT_EQ(ReadWholeFile(Profiles() / "Profiles.dat").rfind("Ranger", 0), 0u);

    const SavedProgress now = ReadSavedProgress(ReadWholeFile(file));
    ASSERT_TRUE(now.read);
    if (afresh) {
      EXPECT_EQ(ReadWholeFile(Profiles() / "Ranger.prf.bad"), saved);
      EXPECT_EQ(now.coins, 0u);
      EXPECT_TRUE(now.artifacts.empty());
    } else {
      EXPECT_EQ(now, made) << Describe(now);
      EXPECT_FALSE(fs::exists(Profiles() / "Ranger.prf.bad"));
    }
  }
}

// A part of the file spoiled, or the file of a newer version, while no copy
// of it can be kept (every name for one taken): the player is told, the
// file is left as it was, and the save at quit writes the spoiled part back
// as it was stored (the newer file is not saved over). With names free
// again, the next start keeps a copy.
TEST_F(PlayerFileEndToEnd, WithoutRoomForACopyTheFileKeepsWhatCouldNotBeRead) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  const std::string saved = ReadWholeFile(file);
  const std::size_t coinsAt = tesk::testing::GlobalStatsAt(saved);
  ASSERT_NE(coinsAt, 0u);
  struct Case {
    const char* label;
    std::size_t at;  // four bytes changed there
    std::uint32_t value;
    const char* logged;
  };
  const Case cases[] = {
      {"the statistics' count spoiled", coinsAt - 4, 0x7FFFFFF0, "No copy of the file could be kept"},
      {"a newer file", 0, 2, "it could not be set aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string spoiled = saved;
    std::uint32_t was = 0;
    std::memcpy(&was, spoiled.data() + c.at, 4);
    std::memcpy(spoiled.data() + c.at, &c.value, 4);
    WriteWholeFile(file, spoiled);
    TakeEveryCopyName(file, true);

    Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, std::string(c.label) + ".txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu", "MessageBox"}));
    EXPECT_NE(again.Output().find(c.logged), std::string::npos) << again.Output();
    KeepScreenshot(again, "player-file-no-copy.png");
    EXPECT_EQ(ReadWholeFile(file), spoiled);
    again.Keys("Return");
    ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(again));

    // What could not be read is there as it was: put right again, it holds
    // the player's coins, artifact and cities.
    std::string after = ReadWholeFile(file);
    ASSERT_GE(after.size(), c.at + 4);
    // (The statistics' chunk may lie elsewhere now: the chunks before it
    // were saved afresh.)
    const std::size_t at = c.at == 0 ? 0 : c.at - saved.find("Stats system") + after.find("Stats system");
    std::uint32_t stored = 0;
    std::memcpy(&stored, after.data() + at, 4);
    EXPECT_EQ(stored, c.value);
    std::memcpy(after.data() + at, &was, 4);
    const SavedProgress kept = ReadSavedProgress(after);
    EXPECT_EQ(kept, made) << Describe(kept);
    if (c.at == 0) EXPECT_EQ(ReadWholeFile(file), spoiled) << "never saved over";

    // Names free again: the next start keeps a copy of what it finds.
    const std::string onDisk = ReadWholeFile(file);
    TakeEveryCopyName(file, false);
    Game last(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, std::string(c.label) + "-last.txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(last, {"MainMenu", "MessageBox"}));
    last.Keys("Return");
    ASSERT_TRUE(last.WaitForStack({"MainMenu"})) << last.LastStack() << "\n" << last.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(last));
    EXPECT_EQ(ReadWholeFile(Profiles() / "Ranger.prf.bad"), onDisk);
    fs::remove(Profiles() / "Ranger.prf.bad");
    WriteWholeFile(file, saved);
  }
}

// A file damaged after its sound chunks is repaired as the game starts: a
// kill 0-3 ms after the copy of it appears, again and again, never leaves
// the player without a whole file under their own name, and the game
// started at last brings the player back whole. With the file gone and the
// copy there, the player is told where the copy lies.
TEST_F(PlayerFileEndToEnd, ARepairKilledAtAnyMomentKeepsThePlayer) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  const fs::path copy = Profiles() / "Ranger.prf.bad";
  const std::string sound = ReadWholeFile(file);
  const std::string damaged = sound + std::string("\x05\x00\x00\x00Sta", 7);  // a chunk header cut off
  std::mt19937 random(72);
  int repaired = 0;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove(copy);
    WriteWholeFile(file, damaged);
    tesk::testing::GameProcess run(program, {"-PlayCinematics", "0"}, tesk::testing::GameEnvironment(folder),
                                   folder / "cwd", folder / ("kill" + std::to_string(round) + ".txt"));
    ASSERT_TRUE(run.Started());
    const auto end = std::chrono::steady_clock::now() + Game::kPatience;
    while (!fs::exists(copy) && !run.Ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(fs::exists(copy)) << run.Output();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    run.Signal(SIGKILL);
    ASSERT_TRUE(run.Wait(std::chrono::seconds(60)));

    const std::string now = ReadWholeFile(file);
    ASSERT_TRUE(now == damaged || now == sound) << now.size() << " bytes under the player's name\n" << run.Output();
    repaired += now == sound;
    EXPECT_EQ(ReadWholeFile(copy), damaged);
  }
  std::printf("%d of %d kills came after the repair\n", repaired, kRounds);

  // The last start reads the player and tells of the copy.
  fs::remove(copy);
  WriteWholeFile(file, damaged);
  Game last(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "last.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(last, {"MainMenu", "MessageBox"}));
  last.Keys("Return");
  ASSERT_TRUE(last.WaitForStack({"MainMenu"})) << last.LastStack() << "\n" << last.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(last));
  const SavedProgress after = ReadSavedProgress(ReadWholeFile(file));
  EXPECT_EQ(after, made) << Describe(after);
  EXPECT_EQ(ReadWholeFile(copy), damaged);

  // The player's file gone, its copy still there: the player is told where.
  fs::remove(file);
  Game missing(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "missing.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(missing, {"MainMenu", "MessageBox"}));
  EXPECT_NE(missing.Output().find("is missing; a copy of it lies at " + copy.string()), std::string::npos)
      << missing.Output();
  KeepScreenshot(missing, "player-file-missing.png");
  missing.Keys("Return");
  ASSERT_TRUE(missing.WaitForStack({"MainMenu"})) << missing.LastStack() << "\n" << missing.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(missing));
  EXPECT_EQ(ReadWholeFile(copy), damaged);
}

// Thousands of listed players whose files are missing, each with a copy
// where its file was: the game comes up with one box on the menus that
// tells the first of them and how many more there are (each is in the
// log), and one Return leaves the menu.
TEST_F(PlayerFileEndToEnd, ThousandsOfMissingPlayersAreToldInOneBox) {
  MakePlayer("Ranger");
  const std::string saved = ReadWholeFile(Profiles() / "Ranger.prf");
  std::string list = "Ranger\nRanger\n";
  constexpr int kLost = 5000;
  for (int i = 0; i < kLost; ++i) {
    const std::string name = "Lost" + std::to_string(i);
    list += name + "\n";
    WriteWholeFile(Profiles() / (name + ".prf.bad"), saved);
  }
  WriteWholeFile(Profiles() / "Profiles.dat", list);

  Game again(program, Game::WithStackKey({"-PlayCinematics", "0", "-ShowFPS", "1"}), folder, "many.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu", "MessageBox"}));
  for (const char* told : {"The profile of 'Lost0'", "The profile of 'Lost4999'"})
    EXPECT_NE(again.Output().find(told), std::string::npos) << told;
  KeepScreenshot(again, "player-file-many-missing.png");
  again.Keys("Return");
  ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(again));
  EXPECT_EQ(ReadSavedProgress(ReadWholeFile(Profiles() / "Ranger.prf")), made);
  EXPECT_EQ(ReadWholeFile(Profiles() / "Lost4999.prf.bad"), saved);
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
  EXPECT_EQ(Describe(ReadSavedProgress(ReadWholeFile(Profiles() / "Ranger.prf"))), Describe(made));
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

// The file could be written when the game started, not when it closes: the
// save at quit fails, and the player learns it in a box before the game is
// gone, with the place and the reason. The folder standing in its place is
// left alone.
TEST_F(PlayerFileEndToEnd, ASaveThatFailsAtQuitIsToldBeforeTheGameCloses) {
  MakePlayer("Ranger");
  const fs::path file = Profiles() / "Ranger.prf";
  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu"}));
  fs::remove(file);
  fs::create_directories(file / "inside");
  ASSERT_NO_FATAL_FAILURE(Quit(again));
  const std::string output = again.Output();
  const std::size_t box = output.find("MessageBox \"Zemti - Trail Of The Ember Vale\": The progress of Ranger could "
                                      "not be saved: " + file.string() + " cannot be written (");
  EXPECT_NE(box, std::string::npos) << output;
  // While the window is still there.
  EXPECT_LT(box, output.find("Shutting down subsystem 'GameRenderWindow'")) << output;
  EXPECT_TRUE(fs::is_directory(file / "inside"));
}

}  // namespace
