// The level editor in the running game under X with a window manager:
// "Event ShowGameEditor" on the command line opens "Zemti4 Level Editor"
// over a copy of the game folder with a raw data folder beside it (so no
// other test sees that raw data); a double-click on the level folder and on
// the level opens its tab, an edited name saved reaches the raw level file
// (keeping what changed in it outside the editor meanwhile), and Play starts
// that level in the game. The editor opens where it was
// closed, in the same run and the next.

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Polls `done` every 200 ms until it holds; false after `limit`.
template <class Fn>
bool PollUntil(Fn&& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

class LevelEditorEndToEnd : public WindowManagedGameTest {
 protected:
  static constexpr const char* kTitle = "Zemti4 Level Editor";

  // A copy of the game folder under folder/install/bin and a raw data folder
  // beside it holding one classic level and one track; the copied game.
  fs::path InstallWithRawData() {
    const fs::path install = folder / "install";
    fs::create_directories(install);
    fs::copy(program.parent_path(), install / "bin", fs::copy_options::recursive);
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const fs::path levels = fs::path(source ? source : ".") / "data/levels/Classic";
    fs::create_directories(install / "RawData/levels/classic");
    fs::create_directories(install / "RawData/maps/vale");
    fs::copy_file(levels / "Vale01.lvl", install / "RawData/levels/classic/Vale01.lvl");
    fs::copy_file(levels / "Progression.inc", install / "RawData/levels/classic/Progression.inc");
    std::ofstream(install / "RawData/maps/vale/path.trk") << "";
    return install / "bin" / program.filename();
  }

  // The editor's window id, once the game shows it ("" after the patience).
  std::string FindEditor() {
    std::string window;
    PollUntil(
        [&] {
          const std::string found = RunTool({"xdotool", "search", "--name", kTitle}, folder);
          window = found.substr(0, found.find('\n'));
          return !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
        },
        DrivenGame::kPatience);
    return window;
  }

  // The client area of `window` once it has held still for two reads and
  // `done` holds for it; the last read after the patience.
  template <class Fn>
  std::optional<DrivenGame::Geometry> SettledAreaOf(DrivenGame& game, const std::string& window, Fn&& done) {
    std::optional<DrivenGame::Geometry> last, now;
    PollUntil(
        [&] {
          last = now;
          now = game.ClientAreaOf(window);
          return now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                 now->height == last->height && done(*now);
        },
        DrivenGame::kPatience);
    return now;
  }

  void ClickAt(const std::string& window, int x, int y, int clicks = 1) {
    RunTool({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click",
             "--repeat", std::to_string(clicks), "--delay", "120", "1"},
            folder);
  }
};

TEST_F(LevelEditorEndToEnd, ShowGameEditorListsTheRawLevelsAndAnEditSavedAndPlayedStartsThatLevel) {
  const fs::path game = InstallWithRawData();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  const std::string original = ReadFile(level);
  DrivenGame driven(game, {"-PlayCinematics", "0", "-Event", "ShowGameEditor", "-bind", "F8", "Event ShowGameEditor"},
                    folder);
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();
  const std::string geometry = RunTool({"xdotool", "getwindowgeometry", editor}, folder);
  EXPECT_NE(geometry.find("Geometry: "), std::string::npos) << geometry;

  // The tree holds the folder "classic" (first row) with "vale01" under it.
  // Opening the level, typing a name and saving are each harmless to repeat,
  // so the steps go again until the file shows the name (a busy machine may
  // take a while for the window's first layout).
  const bool saved = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
        ClickAt(editor, 50, 29, 2);   // "classic": unfolds
        ClickAt(editor, 60, 50, 2);   // "vale01": its tab opens
        ClickAt(editor, 495, 98);     // "Display Name"
        RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
        RunTool({"xdotool", "type", "--delay", "60", "Edited Vale"}, folder);
        ClickAt(editor, 278, 53);     // Save
        return PollUntil([&] { return ReadFile(level).find("\"Edited Vale\"") != std::string::npos; },
                         std::chrono::seconds(5));
      },
      DrivenGame::kPatience);
  ASSERT_TRUE(saved) << ReadFile(level) << "\n" << driven.Output();
  // The file is as it was written but for the name: its comment, its
  // include and every value untouched.
  std::string expected = original;
  const std::string oldName = "\"Ember Vale\"";
  ASSERT_NE(expected.find(oldName), std::string::npos) << expected;
  expected.replace(expected.find(oldName), oldName.size(), "\"Edited Vale\"");
  EXPECT_EQ(ReadFile(level), expected);
  EXPECT_NE(ReadFile(level).find("#include \"Progression.inc\""), std::string::npos);

  // The file changed outside the editor while its tab is open (another
  // editor, an update of the source tree): the next Save keeps that change
  // and puts in the name typed since.
  std::ofstream(level, std::ios::app) << "// Added outside the editor.\n";
  std::string merged = ReadFile(level);
  merged.replace(merged.find("\"Edited Vale\""), std::string("\"Edited Vale\"").size(), "\"Merged Vale\"");
  const bool mergedSaved = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
        ClickAt(editor, 495, 98);     // "Display Name"
        RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
        RunTool({"xdotool", "type", "--delay", "60", "Merged Vale"}, folder);
        ClickAt(editor, 278, 53);     // Save
        return PollUntil([&] { return ReadFile(level).find("\"Merged Vale\"") != std::string::npos; },
                         std::chrono::seconds(5));
      },
      DrivenGame::kPatience);
  ASSERT_TRUE(mergedSaved) << ReadFile(level) << "\n" << driven.Output();
  EXPECT_EQ(ReadFile(level), merged);

  ClickAt(editor, 476, 53);  // Play
  EXPECT_TRUE(driven.WaitForOutput("Playing the level 'vale01' (classic, medium).", 1, DrivenGame::kPatience))
      << driven.Output();

  // A level added while the game runs is in the next editor window.
  const fs::path added = folder / "install/RawData/levels/classic/Vale09.lvl";
  fs::copy_file(level, added);
  ASSERT_TRUE(driven.RequestCloseOf(editor));
  ASSERT_TRUE(PollUntil(
      [&] { return RunTool({"xdotool", "search", "--onlyvisible", "--name", "Zemti4 Level Editor"}, folder).empty(); },
      DrivenGame::kPatience));
  ASSERT_TRUE(driven.FindWindow()) << driven.Output();
  driven.Keys("F8");
  const std::string again = FindEditor();
  ASSERT_FALSE(again.empty()) << driven.Output();
  const bool addedSaved = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", again}, folder);
        ClickAt(again, 50, 29, 2);   // "classic": unfolds
        ClickAt(again, 60, 71, 2);   // "vale09", below "vale01": its tab opens
        ClickAt(again, 495, 98);     // "Display Name"
        RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
        RunTool({"xdotool", "type", "--delay", "60", "Added Vale"}, folder);
        ClickAt(again, 278, 53);     // Save
        return PollUntil([&] { return ReadFile(added).find("\"Added Vale\"") != std::string::npos; },
                         std::chrono::seconds(5));
      },
      std::chrono::seconds(90));
  EXPECT_TRUE(addedSaved) << "the level added while the game ran is not in the new editor window\n"
                          << ReadFile(added);
  driven.Signal(SIGTERM);
  EXPECT_TRUE(driven.Wait(DrivenGame::kPatience));
}

std::string Text(const DrivenGame::Geometry& a) {
  return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") " + std::to_string(a.width) + "x" +
         std::to_string(a.height);
}

// The editor keeps its place as every developer window does: moved and
// closed, it opens there again, in the same run and at the next start, and
// its layout is saved in the user data folder.
TEST_F(LevelEditorEndToEnd, TheEditorOpensWhereItWasClosed) {
  const std::vector<std::string> arguments = {"-PlayCinematics", "0", "-Event", "ShowGameEditor", "-bind", "F8",
                                              "Event ShowGameEditor"};
  DrivenGame::Geometry moved;
  {
    DrivenGame game(program, arguments, folder, "first.txt");
    const std::string editor = FindEditor();
    ASSERT_FALSE(editor.empty()) << game.Output();
    const std::optional<DrivenGame::Geometry> opened = SettledAreaOf(game, editor, [](const auto&) { return true; });
    ASSERT_TRUE(opened);
    const int toX = opened->x > 150 ? 40 : 220, toY = opened->y > 150 ? 30 : 170;
    RunTool({"xdotool", "windowmove", editor, std::to_string(toX), std::to_string(toY)}, folder);
    const std::optional<DrivenGame::Geometry> there = SettledAreaOf(
        game, editor, [&](const DrivenGame::Geometry& a) { return a.x != opened->x || a.y != opened->y; });
    ASSERT_TRUE(there && (there->x != opened->x || there->y != opened->y)) << "the editor did not move";
    moved = *there;

    ASSERT_TRUE(game.RequestCloseOf(editor));
    ASSERT_TRUE(PollUntil(
        [&] { return RunTool({"xdotool", "search", "--onlyvisible", "--name", kTitle}, folder).empty(); },
        DrivenGame::kPatience));
    EXPECT_FALSE(FindFileBelow(folder / "data", "LevelEditor.dat").empty());

    ASSERT_TRUE(game.FindWindow()) << game.Output();
    game.Keys("F8");
    const std::string again = FindEditor();
    ASSERT_FALSE(again.empty()) << game.Output();
    const std::optional<DrivenGame::Geometry> reopened =
        SettledAreaOf(game, again, [&](const DrivenGame::Geometry& a) { return a.x == moved.x && a.y == moved.y; });
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->x, moved.x) << Text(*reopened) << " closed at " << Text(moved);
    EXPECT_EQ(reopened->y, moved.y) << Text(*reopened) << " closed at " << Text(moved);
    EXPECT_EQ(reopened->width, moved.width) << Text(*reopened) << " closed at " << Text(moved);
    EXPECT_EQ(reopened->height, moved.height) << Text(*reopened) << " closed at " << Text(moved);
    // The game is closed by its own window's close request, not by alt+F4:
    // that key is the window manager's "close the active window", and on a
    // busy machine the window manager may still be activating the editor
    // the game just showed, which then closes instead of the game.
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  }
  // Left open when the game ended: at the next start it opens there again.
  DrivenGame game(program, arguments, folder, "second.txt");
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << game.Output();
  const std::optional<DrivenGame::Geometry> next =
      SettledAreaOf(game, editor, [&](const DrivenGame::Geometry& a) { return a.x == moved.x && a.y == moved.y; });
  ASSERT_TRUE(next);
  EXPECT_EQ(next->x, moved.x) << Text(*next) << " closed at " << Text(moved);
  EXPECT_EQ(next->y, moved.y) << Text(*next) << " closed at " << Text(moved);
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
