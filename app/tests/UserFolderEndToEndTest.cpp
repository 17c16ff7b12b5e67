// The player's user data folder in the running game when something in it
// cannot be used, or the system ends the game: settings or bindings that
// cannot be read are kept and not saved over; files linked to a disk that
// goes away keep their links, and private files stay private; a lock file
// that cannot be opened (a link among them, never followed) still keeps a
// second copy off the player's data, also once removed while the game runs
// (or, where no lock can be had at all, the copy saves nothing and says so); a
// save that fails as the system ends the game (a full disk, a folder in the
// player's file's place) is told at the next start instead of in a box no
// one answers, the system's box of a save failed at quit fits the screen,
// and no process it leaves behind holds the game's locks. The player's
// coins, powerup levels, artifacts and cities are compared before and
// after.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/ProfileStatsBytes.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = tesk::testing::DrivenGame;
using tesk::testing::GameProcess;
using tesk::testing::ReadWholeFile;

constexpr const char* kTitle = "Zemti - Trail Of The Ember Vale";
constexpr std::size_t kFireball = 6;  // in the chunk "Powerups"

// What a player has won: the statistics' part and the powerup levels.
struct Progress {
  tesk::testing::SavedProgress saved;
  std::vector<std::uint32_t> powerups;
  bool operator==(const Progress&) const = default;
};

Progress ReadProgress(const fs::path& file) {
  const std::string bytes = ReadWholeFile(file);
  return {tesk::testing::ReadSavedProgress(bytes), tesk::testing::ReadPowerupLevels(bytes)};
}

std::string Describe(const Progress& p) {
  std::string text = p.saved.read ? "coins " + std::to_string(p.saved.coins) + ", artifacts" : "not read";
  for (const std::string& a : p.saved.artifacts) text += " " + a;
  text += ", cities";
  for (const std::string& c : p.saved.cities) text += " " + c;
  text += ", powerups";
  for (std::uint32_t level : p.powerups) text += " " + std::to_string(level);
  return text;
}

// ZEMTI_KEEP_SCREENSHOTS names a folder that keeps the pictures taken.
std::optional<fs::path> KeepAs(const std::string& name) {
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) return fs::path(keep) / name;
  return std::nullopt;
}

class UserFolderEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path User() const { return folder / "data" / "Hollowmere" / kTitle; }
  fs::path PlayerFile() const { return User() / "Profiles" / "Ranger.prf"; }

  // A first run: the player named, given coins, an artifact, two cities
  // and a powerup level with a key bound for good (Binds.cfg), then the
  // window closed.
  void MakePlayer() {
    Game game(program,
              Game::WithStackKey({"-bind", "F6",
                                  "GiveCoins 777; GiveArtifact Scarab; GiveCity Memphis; GiveCity Tyre; "
                                  "SetPowerupLevel Fireball 3",
                                  "-PlayCinematics", "0"}),
              folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Ranger")) << game.LastStack() << "\n" << game.Output();
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(game));
    made = ReadProgress(PlayerFile());
    ASSERT_TRUE(made.saved.read);
    ASSERT_EQ(made.saved.coins, 777u);
    ASSERT_EQ(made.saved.artifacts, std::vector<std::string>{"Scarab"});
    for (const char* city : {"Memphis", "Tyre"})
      ASSERT_NE(std::find(made.saved.cities.begin(), made.saved.cities.end(), city), made.saved.cities.end())
          << Describe(made);
    ASSERT_EQ(made.powerups.size(), 16u);
    ASSERT_EQ(made.powerups[kFireball], 3u);
  }

  // A game started on the player's data: waits for the main menu with the
  // stack given (a box over it, say).
  void StartTo(Game& game, const std::vector<std::string>& stack) {
    ASSERT_TRUE(game.StartsTo(stack)) << game.LastStack() << "\n" << game.Output();
  }

  void Quit(Game& game) { ASSERT_TRUE(game.QuitsWithAltF4()) << game.Output(); }

  Game Again(const std::string& output, const std::vector<std::string>& environment = {}) {
    return Game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, output, "x11", environment);
  }

  Progress made;
};

// Settings that are a link to a place not there (a disk not mounted) and
// bindings with a folder in their place: the settings stay in place as the
// player's file would, not run and not saved over (the save at quit is
// refused with a red line); the bindings go aside whole with a red line,
// and the save at quit writes new ones beside them. The player's progress
// is untouched.
TEST_F(UserFolderEndToEnd, SettingsAndBindingsThatCannotBeReadAreKeptNotSavedOver) {
  MakePlayer();
  const fs::path settings = User() / "GameVars.txt", bindings = User() / "Binds.cfg";
  const fs::path unmounted = folder / "unmounted" / "GameVars.txt";
  fs::remove(settings);
  fs::create_symlink(unmounted, settings);
  fs::remove(bindings);
  fs::create_directories(bindings);
  std::ofstream(bindings / "mine.cfg") << "bind F7 \"Echo mine\"\n";

  Game again = Again("again.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu"}));
  const std::string output = again.Output();
  EXPECT_NE(output.find("ERROR: UserDataPath:/GameVars.txt cannot be read (it is a link to " + unmounted.string() +
                        ", which cannot be reached: No such file or directory); it is not run, and it is left as "
                        "it is and not saved over."),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("ERROR: UserDataPath:/Binds.cfg cannot be read (a folder stands in its place); it is not "
                        "run, and it was set aside as " + bindings.string() + ".bad."),
            std::string::npos)
      << output;
  ASSERT_NO_FATAL_FAILURE(Quit(again));
  EXPECT_NE(again.Output().find("UserDataPath:/GameVars.txt could not be read whole and could not be kept aside"),
            std::string::npos)
      << again.Output();

  EXPECT_TRUE(fs::is_symlink(settings));
  EXPECT_EQ(fs::read_symlink(settings), unmounted);
  EXPECT_FALSE(fs::exists(fs::symlink_status(settings.string() + ".bad")));
  EXPECT_EQ(ReadWholeFile(bindings.string() + ".bad/mine.cfg"), "bind F7 \"Echo mine\"\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(bindings)));
  const Progress now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
}

// The player keeps the settings, bindings and saved game on another disk,
// linked from the user folder, each readable by the player alone. Saves go
// through the links and keep the files private (the list of players, a
// plain file of the folder, keeps its mode too). The disk goes away while
// the game runs (unmounted): the save at quit replaces no link with a file
// of its own, the files on the disk keep the last progress saved, and the
// player is told; with the disk back, the game goes on from there.
TEST_F(UserFolderEndToEnd, FilesLinkedToADiskThatGoesAwayKeepTheirLinksAndModes) {
  MakePlayer();
  const fs::path disk = folder / "disk", unmounted = folder / "unmounted";
  fs::create_directories(disk);
  const std::vector<fs::path> linked = {User() / "GameVars.txt", User() / "Binds.cfg", PlayerFile()};
  for (const fs::path& file : linked) {
    fs::rename(file, disk / file.filename());
    fs::create_symlink(disk / file.filename(), file);
    fs::permissions(disk / file.filename(), fs::perms::owner_read | fs::perms::owner_write);
  }
  const fs::path list = User() / "Profiles" / "Profiles.dat";
  fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);
  auto privateFile = [](const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
  };

  {
    Game linkedGame(program, Game::WithStackKey({"-bind", "F7", "GiveCoins 5", "-PlayCinematics", "0"}), folder,
                    "linked.txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(linkedGame, {"MainMenu"}));
    linkedGame.Keys("F7");
    ASSERT_TRUE(linkedGame.WaitForStack({"MainMenu"})) << linkedGame.LastStack() << "\n" << linkedGame.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(linkedGame));
  }
  Progress won = made;
  won.saved.coins += 5;
  for (const fs::path& file : linked) {
    EXPECT_TRUE(fs::is_symlink(file)) << file;
    EXPECT_TRUE(privateFile(disk / file.filename())) << file;
  }
  EXPECT_TRUE(privateFile(list));
  EXPECT_NE(ReadWholeFile(disk / "Binds.cfg").find("GiveCoins 5"), std::string::npos);
  Progress now = ReadProgress(disk / "Ranger.prf");
  EXPECT_EQ(now, won) << Describe(now);

  {
    Game gone = Again("gone.txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(gone, {"MainMenu"}));
    gone.Keys("F7");  // more coins, which the disk gone cannot keep
    ASSERT_TRUE(gone.WaitForStack({"MainMenu"})) << gone.LastStack() << "\n" << gone.Output();
    fs::rename(disk, unmounted);
    // The save at quit fails; the box that says so is answered by the
    // policy of the test's desktop.
    gone.Keys("alt+F4");
    ASSERT_TRUE(gone.Wait(Game::kPatience)) << gone.Output();
    for (const fs::path& file : linked)
      EXPECT_NE(gone.Output().find("it is a link to " + (disk / file.filename()).string() + ", which is not there"),
                std::string::npos)
          << file << "\n" << gone.Output();
    EXPECT_NE(gone.Output().find("MessageBox \"" + std::string(kTitle) + "\": The progress of Ranger could not be "
                                 "saved: " + PlayerFile().string() + " cannot be written ("),
              std::string::npos)
        << gone.Output();
  }
  for (const fs::path& file : linked) {
    EXPECT_TRUE(fs::is_symlink(file)) << file;
    EXPECT_TRUE(privateFile(unmounted / file.filename())) << file;
  }
  now = ReadProgress(unmounted / "Ranger.prf");
  EXPECT_EQ(now, won) << Describe(now);

  fs::rename(unmounted, disk);
  Game back = Again("back.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(back, {"MainMenu"}));
  ASSERT_NO_FATAL_FAILURE(Quit(back));
  now = ReadProgress(disk / "Ranger.prf");
  EXPECT_EQ(now, won) << Describe(now);
  for (const fs::path& file : linked) EXPECT_TRUE(privateFile(disk / file.filename())) << file;
}

// "Instance.lock" a folder: the lock is taken on the file beside it, and a
// second copy on the same data (another login session) is still refused.
// Nothing to lock under either name: the copy runs, says in a box that it
// saves nothing, and saves nothing (what it is given is not kept).
TEST_F(UserFolderEndToEnd, ALockFileThatCannotBeOpenedStillKeepsASecondCopyOut) {
  MakePlayer();
  const fs::path lock = User() / "Instance.lock", beside = User() / "Instance2.lock";
  fs::remove(lock);
  fs::create_directories(lock / "inside");
  {
    Game first = Again("first-copy.txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(first, {"MainMenu"}));
    EXPECT_NE(first.Output().find("The user data folder's lock: " + lock.string() +
                                  " cannot be opened (Is a directory); the lock is held on " + beside.string() +
                                  " instead."),
              std::string::npos)
        << first.Output();
    std::vector<std::string> env = tesk::testing::GameEnvironment(folder);
    fs::create_directories(folder / "run2");
    fs::permissions(folder / "run2", fs::perms::owner_all, fs::perm_options::replace);
    for (std::string& entry : env)
      if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) entry = "XDG_RUNTIME_DIR=" + (folder / "run2").string();
    GameProcess second(program, {"-Echo", "second", "-Quit"}, env, folder / "cwd", folder / "second-copy.txt");
    ASSERT_TRUE(second.Wait(Game::kPatience));
    EXPECT_EQ(second.ExitCode(), 1) << second.Output();
    EXPECT_NE(second.Output().find("Another copy of the game is already running on the user data folder"),
              std::string::npos)
        << second.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(first));
  }
  Progress now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);

  // Neither name can be locked.
  fs::remove(beside);
  fs::create_directories(beside / "inside");
  const std::string settings = ReadWholeFile(User() / "GameVars.txt");
  Game unlocked = Again("unlocked.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(unlocked, {"MainMenu", "MessageBox"}));
  EXPECT_NE(unlocked.Output().find("ERROR: The user data folder's lock cannot be taken: " + lock.string() +
                                   " cannot be opened (Is a directory), nor can " + beside.string() +
                                   " (Is a directory)."),
            std::string::npos)
      << unlocked.Output();
  EXPECT_NE(unlocked.Output().find("Another copy of the game may be running on your saved games: their lock " +
                                   lock.string() + " cannot be taken. This copy saves nothing."),
            std::string::npos)
      << unlocked.Output();
  if (const auto keep = KeepAs("user-folder-not-locked.png")) unlocked.Screenshot(*keep);
  unlocked.Keys("Return");
  ASSERT_TRUE(unlocked.WaitForStack({"MainMenu"})) << unlocked.LastStack() << "\n" << unlocked.Output();
  unlocked.Keys("F6");  // more coins, not kept
  ASSERT_TRUE(unlocked.WaitForStack({"MainMenu"})) << unlocked.LastStack() << "\n" << unlocked.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(unlocked));
  now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
  EXPECT_EQ(ReadWholeFile(User() / "GameVars.txt"), settings);
}

// "Instance.lock" a link to a file of the player's: the lock never follows
// it (the file is neither emptied nor written), and is taken on the file
// beside it instead, which keeps a second copy out. That lock file removed
// or replaced while the game runs (as the box of a copy that found no lock
// once advised): the game takes it again, and a second copy is still kept
// out.
TEST_F(UserFolderEndToEnd, TheLockFollowsNoLinkAndARemovedLockFileIsTakenAgain) {
  MakePlayer();
  const fs::path lock = User() / "Instance.lock", beside = User() / "Instance2.lock";
  const fs::path notes = folder / "notes.txt";
  std::ofstream(notes) << "the player's notes\n";
  fs::remove(lock);
  fs::create_symlink(notes, lock);
  std::vector<std::string> env = tesk::testing::GameEnvironment(folder);
  fs::create_directories(folder / "run2");
  fs::permissions(folder / "run2", fs::perms::owner_all, fs::perm_options::replace);
  for (std::string& entry : env)
    if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) entry = "XDG_RUNTIME_DIR=" + (folder / "run2").string();
  // A second copy on the same data (another login session): refused.
  int seconds = 0;
  auto secondCopyIsKeptOut = [&] {
    const std::string name = "second-copy" + std::to_string(++seconds) + ".txt";
    GameProcess second(program, {"-Echo", "second", "-Quit"}, env, folder / "cwd", folder / name);
    if (!second.Wait(Game::kPatience)) return ::testing::AssertionFailure() << "still running";
    if (second.ExitCode() != 1 ||
        second.Output().find("Another copy of the game is already running on the user data folder") ==
            std::string::npos)
      return ::testing::AssertionFailure() << second.Output();
    return ::testing::AssertionSuccess();
  };
  // The game holds a lock file when it has written its request socket's
  // path into it.
  auto heldAgain = [&](const fs::path& file) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms)) {
      std::error_code ec;
      if (fs::is_regular_file(fs::symlink_status(file, ec)) && fs::file_size(file, ec) > 0) return true;
    }
    return false;
  };

  Game first = Again("first-copy.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(first, {"MainMenu"}));
  EXPECT_NE(first.Output().find("The user data folder's lock: " + lock.string() +
                                " cannot be opened (it is a link); the lock is held on " + beside.string() + " instead."),
            std::string::npos)
      << first.Output();
  EXPECT_TRUE(secondCopyIsKeptOut());

  fs::remove(beside);
  ASSERT_TRUE(heldAgain(beside)) << first.Output();
  EXPECT_NE(first.Output().find("The user data folder's lock: " + beside.string() +
                                " was removed or replaced while the game ran; " + lock.string() +
                                " cannot be opened (it is a link); the lock is held on " + beside.string() +
                                " instead."),
            std::string::npos)
      << first.Output();
  EXPECT_TRUE(secondCopyIsKeptOut());

  std::ofstream(folder / "empty.lock") << "";
  fs::rename(folder / "empty.lock", beside);
  ASSERT_TRUE(heldAgain(beside)) << first.Output();
  EXPECT_TRUE(secondCopyIsKeptOut());
  ASSERT_NO_FATAL_FAILURE(Quit(first));

  EXPECT_EQ(ReadWholeFile(notes), "the player's notes\n");
  EXPECT_TRUE(fs::is_symlink(lock));
  const Progress now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
}

// The disk fills while the game runs (no file may grow past a kilobyte),
// and the system ends the game (SIGTERM): the save fails, nothing waits on
// a box, and the next start tells the player in a box on the menus. The
// player's file keeps the last save that worked.
TEST_F(UserFolderEndToEnd, ASaveFailedAsTheSystemEndsTheGameIsToldAtTheNextStart) {
  MakePlayer();
  constexpr rlim_t kRoom = 1024;
  ASSERT_GT(fs::file_size(PlayerFile()), kRoom);
  {
    // A write past the bound fails instead of ending the game.
    const sighandler_t old = std::signal(SIGXFSZ, SIG_IGN);
    Game again = Again("again.txt");
    std::signal(SIGXFSZ, old);
    ASSERT_NO_FATAL_FAILURE(StartTo(again, {"MainMenu"}));
    again.Keys("F6");  // more coins: the next save has something to write
    ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    rlimit full{};
    ASSERT_EQ(::prlimit(again.Pid(), RLIMIT_FSIZE, nullptr, &full), 0);
    full.rlim_cur = kRoom;
    ASSERT_EQ(::prlimit(again.Pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    again.Signal(SIGTERM);
    ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
  }
  Progress now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
  const std::string note = ReadWholeFile(User() / "NotSaved.txt");
  EXPECT_EQ(note.rfind("Ranger\n" + PlayerFile().string() + "\n", 0), 0u) << note;
  EXPECT_EQ(note.substr(note.find('\n', note.find('\n') + 1) + 1), "File too large\n") << note;

  Game next = Again("next.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(next, {"MainMenu", "MessageBox"}));
  EXPECT_NE(next.Output().find("The progress of Ranger was not saved when the system last ended the game: " +
                               PlayerFile().string() + " could not be written (File too large)."),
            std::string::npos)
      << next.Output();
  if (const auto keep = KeepAs("not-saved-when-ended.png")) next.Screenshot(*keep);
  next.Keys("Return");
  ASSERT_TRUE(next.WaitForStack({"MainMenu"})) << next.LastStack() << "\n" << next.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(next));
  EXPECT_FALSE(fs::exists(User() / "NotSaved.txt")) << "told once";
  now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
}

// What a note of an unsaved session holds is shown as written: a line
// "#CreditsText" is that text in the box, not the credits. The box of a
// note whose line is "+CreditsText" (a sign as wide in the box's font) is
// the reference: the two boxes differ in that one sign, where the credits
// would fill the box. A note that is a link is not read through: the box
// says so, and the file it points to is neither shown nor touched.
TEST_F(UserFolderEndToEnd, ANotesLinesAreShownAsWrittenAndALinkIsNotReadThrough) {
  MakePlayer();
  const fs::path note = User() / "NotSaved.txt";
  std::vector<fs::path> boxes;
  for (const std::string line : {"#CreditsText", "+CreditsText"}) {
    SCOPED_TRACE(line);
    std::ofstream(note) << line << "\n" << PlayerFile().string() << "\nNo space left on device\n";
    Game game = Again("note" + std::to_string(boxes.size()) + ".txt");
    ASSERT_NO_FATAL_FAILURE(StartTo(game, {"MainMenu", "MessageBox"}));
    EXPECT_NE(game.Output().find("The progress of " + line + " was not saved when the system last ended the game: " +
                                 PlayerFile().string() + " could not be written (No space left on device)."),
              std::string::npos)
        << game.Output();
    boxes.push_back(folder / ("note-box" + std::to_string(boxes.size()) + ".png"));
    ASSERT_TRUE(game.Screenshot(boxes.back()));
    if (const auto keep = KeepAs("note-shown-as-written" + std::to_string(boxes.size()) + ".png"))
      fs::copy_file(boxes.back(), *keep, fs::copy_options::overwrite_existing);
    if (boxes.size() == 2) {
      // Inside the box's frame, above its button.
      const int differing = game.DifferingPixels(boxes[0], boxes[1], 230, 240, 800, 430);
      EXPECT_GT(differing, 0) << "the two signs differ";
      EXPECT_LT(differing, 150) << "the boxes differ past the one sign";
    }
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Quit(game));
    EXPECT_FALSE(fs::exists(note)) << "told once";
  }

  const fs::path diary = folder / "diary.txt";
  std::ofstream(diary) << "Dear diary\nmy secret\nmore secrets\n";
  fs::create_symlink(diary, note);
  Game linked = Again("linked.txt");
  ASSERT_NO_FATAL_FAILURE(StartTo(linked, {"MainMenu", "MessageBox"}));
  EXPECT_NE(linked.Output().find("its note " + note.string() + " is not read (it is a link)"), std::string::npos)
      << linked.Output();
  EXPECT_EQ(linked.Output().find("my secret"), std::string::npos) << linked.Output();
  if (const auto keep = KeepAs("note-that-is-a-link.png")) linked.Screenshot(*keep);
  linked.Keys("Return");
  ASSERT_TRUE(linked.WaitForStack({"MainMenu"})) << linked.LastStack() << "\n" << linked.Output();
  ASSERT_NO_FATAL_FAILURE(Quit(linked));
  EXPECT_FALSE(fs::exists(fs::symlink_status(note))) << "the link goes";
  EXPECT_EQ(ReadWholeFile(diary), "Dear diary\nmy secret\nmore secrets\n");
  const Progress now = ReadProgress(PlayerFile());
  EXPECT_EQ(now, made) << Describe(now);
}

// A window of the X server titled `title`, with its size and its place on
// the screen, as xwininfo lists them.
struct TitledWindow {
  unsigned long id = 0;
  int width = 0, height = 0, x = 0, y = 0;
};

std::vector<TitledWindow> WindowsTitled(const std::string& title, const fs::path& folder) {
  const std::string tree = tesk::testing::RunTool({"xwininfo", "-root", "-tree"}, folder);
  const std::regex line("(0x[0-9a-f]+) \"" + title + "\": \\([^)]*\\)\\s+(\\d+)x(\\d+)[-+]\\d+[-+]\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)");
  std::vector<TitledWindow> windows;
  for (std::sregex_iterator it(tree.begin(), tree.end(), line), end; it != end; ++it) {
    const std::smatch& m = *it;
    windows.push_back({std::stoul(m[1].str(), nullptr, 16), std::stoi(m[2].str()), std::stoi(m[3].str()),
                       std::stoi(m[4].str()), std::stoi(m[5].str())});
  }
  return windows;
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadWholeFile(entry.path() / "stat");
    // pid (comm) state ppid ...
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

class SystemBoxEndToEnd : public tesk::testing::WindowManagedGameTest {
 protected:
  fs::path PlayerFile() const { return folder / "data" / "Hollowmere" / kTitle / "Profiles" / "Ranger.prf"; }
};

// With someone at the desktop to answer the system's boxes (no answer
// policy): the system ending the game while its save fails shows no box and
// the game ends; the next start tells it on the menus. The box of a save
// failed as the player closes the window fits a screen 1024 pixels wide,
// and the system ending the game while it shows closes it: the game ends
// in order, and no process it leaves holds the game's locks.
TEST_F(SystemBoxEndToEnd, NoBoxWaitsOnTheSystemAndTheBoxOfAFailedSaveFitsAndClosesWhenTheSystemEndsTheGame) {
  std::vector<std::string> env;
  for (const std::string& entry : tesk::testing::GameEnvironment(folder, "x11"))
    if (entry.rfind("ZEMTI_MSGBOX_POLICY=", 0) != 0) env.push_back(entry);
  env.push_back("ZEMTI_MSGBOX_POLICY");
  const std::vector<std::string> arguments = Game::WithStackKey({"-PlayCinematics", "0"});
  {
    Game first(program, arguments, folder, "first.txt");
    ASSERT_TRUE(first.WaitForOutput("Finished starting up", 1, Game::kPatience)) << first.Output();
    ASSERT_TRUE(first.FindWindow()) << first.Output();
    ASSERT_TRUE(first.NameTheFirstPlayer("Ranger")) << first.LastStack() << "\n" << first.Output();
    first.Keys("alt+F4");
    ASSERT_TRUE(first.Wait(Game::kPatience)) << first.Output();
  }
  const std::string saved = ReadWholeFile(PlayerFile());
  ASSERT_FALSE(saved.empty());

  {
    Game again(program, arguments, folder, "again.txt", "x11", env);
    ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
    ASSERT_TRUE(again.FindWindow()) << again.Output();
    ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    fs::remove(PlayerFile());
    fs::create_directories(PlayerFile() / "inside");
    again.Signal(SIGTERM);
    ASSERT_TRUE(again.Wait(Game::kPatience)) << "a box waits on no one\n" << again.Output();
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
    EXPECT_NE(again.Output().find("Ended by the system: this is told at the next start."), std::string::npos)
        << again.Output();
  }

  Game next(program, arguments, folder, "next.txt", "x11", env);
  ASSERT_TRUE(next.WaitForOutput("Finished starting up", 1, Game::kPatience)) << next.Output();
  ASSERT_TRUE(next.FindWindow()) << next.Output();
  ASSERT_TRUE(next.WaitForStack({"MainMenu", "MessageBox"})) << next.LastStack() << "\n" << next.Output();
  next.Keys("Return");
  ASSERT_TRUE(next.WaitForStack({"MainMenu"})) << next.LastStack() << "\n" << next.Output();
  // Closed by the player, the save fails: the system's box.
  ASSERT_TRUE(next.RequestClose());
  std::optional<TitledWindow> box;
  const unsigned long game = std::stoul(next.Window());
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
       !box && std::chrono::steady_clock::now() < end && !next.Ended();) {
    for (const TitledWindow& window : WindowsTitled(kTitle, folder))
      if (window.id != game) box = window;
    if (!box) std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(box) << next.Output();
  const auto screen = next.ScreenArea();
  ASSERT_TRUE(screen);
  EXPECT_LE(box->width, 1024) << "the box's text is broken into lines";
  EXPECT_GE(box->x, 0);
  EXPECT_LE(box->x + box->width, screen->width);
  if (const auto keep = KeepAs("save-failed-box.png")) next.ScreenshotOf(std::to_string(box->id), *keep);
  const std::vector<pid_t> boxes = ChildrenOf(next.Pid());

  // Ended while its box shows: the box closes unanswered and the game
  // ends in order.
  next.Signal(SIGTERM);
  ASSERT_TRUE(next.Wait(Game::kPatience)) << "the box stays\n" << next.Output();
  EXPECT_EQ(next.TermSignal(), 0) << next.Output();
  EXPECT_EQ(next.ExitCode(), 0) << next.Output();
  EXPECT_NE(next.Output().find("The box \"" + std::string(kTitle) +
                               "\" was closed unanswered: the system ends the game."),
            std::string::npos)
      << next.Output();
  bool boxGone = false;
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
       !boxGone && std::chrono::steady_clock::now() < end;) {
    boxGone = WindowsTitled(kTitle, folder).empty();
    if (!boxGone) std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(boxGone) << "the box is still on the screen";

  // Nothing left holds the lock.
  GameProcess last(program, {"-Echo", "last", "-Quit"}, tesk::testing::GameEnvironment(folder), folder / "cwd",
                   folder / "last.txt");
  ASSERT_TRUE(last.Wait(Game::kPatience)) << last.Output();
  EXPECT_EQ(last.ExitCode(), 0) << last.Output();
  EXPECT_NE(last.Output().find("Finished starting up"), std::string::npos) << last.Output();
  for (pid_t child : boxes) ::kill(child, SIGKILL);

  fs::remove_all(PlayerFile());
  EXPECT_TRUE(fs::exists(PlayerFile().parent_path()));
}

}  // namespace
