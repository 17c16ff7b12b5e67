// The level editor in the running game under X with a window manager:
// "Event ShowGameEditor" on the command line opens "Zemti4 Level Editor"
// over a copy of the game folder with a raw data folder beside it (so no
// other test sees that raw data); a double-click on the level folder and on
// the level opens its tab, an edited name saved reaches the raw level file
// (keeping what changed in it outside the editor meanwhile), and Play starts
// that level in the game. A typed edit is saved when its tab, the editor or
// the game closes with nobody to answer the question; after a save that
// merged an outside change, the map chosen again is written. The editor
// opens where it was closed, in the same run and the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/tests/ProfileStatsBytes.h"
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
  // beside it holding sample classic levels (with the file they include),
  // the track of maps/vale and the maps named (each a track and its
  // picture, so that the "Map" choice lists it); the copied game.
  fs::path InstallWithRawData(const std::vector<std::string>& levelFiles = {"Vale01.lvl"},
                              const std::vector<std::string>& maps = {}) {
    const fs::path install = folder / "install";
    fs::create_directories(install);
    fs::copy(program.parent_path(), install / "bin", fs::copy_options::recursive);
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const fs::path levels = fs::path(source ? source : ".") / "data/levels/Classic";
    fs::create_directories(install / "RawData/levels/classic");
    fs::create_directories(install / "RawData/maps/vale");
    for (const std::string& file : levelFiles) {
      fs::copy_file(levels / file, install / "RawData/levels/classic" / file);
    }
    fs::copy_file(levels / "Progression.inc", install / "RawData/levels/classic/Progression.inc");
    std::ofstream(install / "RawData/maps/vale/path.trk") << "";
    for (const std::string& map : maps) {
      fs::create_directories(install / "RawData/maps" / map);
      std::ofstream(install / "RawData/maps" / map / "path.trk") << "";
      std::ofstream(install / "RawData/maps" / map / "BACK_01.png") << "";
    }
    return install / "bin" / program.filename();
  }

  // Keeps a picture taken where ZEMTI_KEEP_SCREENSHOTS says, if it says.
  static void Keep(const fs::path& png) {
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::create_directories(keep, ignored);
      fs::copy_file(png, fs::path(keep) / ("LevelEditor-" + png.filename().string()),
                    fs::copy_options::overwrite_existing, ignored);
    }
  }

  // The built asset cooker where the copied game starts it from
  // (<root>/Tools/AssetCooker/bin/<root's name>/AssetCooker, the root
  // holding the game folder), so that Play brings the raw levels into the
  // game's data.
  void InstallTheCooker() {
    const fs::path root = program.parent_path().parent_path();
    const fs::path built = root / "Tools/AssetCooker/bin" / root.filename() / "AssetCooker";
    const fs::path there = folder / "install/Tools/AssetCooker/bin/install/AssetCooker";
    fs::create_directories(there.parent_path());
    fs::copy_file(built, there);
  }

  // The editor's window id, once the game shows it ("" after the patience).
  std::string FindEditor(std::chrono::seconds limit = DrivenGame::kPatience) {
    std::string window;
    PollUntil(
        [&] {
          const std::string found = RunTool({"xdotool", "search", "--name", kTitle}, folder);
          window = found.substr(0, found.find('\n'));
          return !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
        },
        limit);
    return window;
  }

  // Presses `key` in the game until the editor shows (the key is bound to
  // "Event ShowGameEditor"): a key pressed while the game still loads may
  // go unheard, and showing the editor again only raises it. Its window id,
  // or "" after the patience.
  std::string ShowEditorWith(DrivenGame& game, const std::string& key) {
    std::string window;
    PollUntil(
        [&] {
          if (!game.FindWindow()) return false;
          game.Keys(key);
          window = FindEditor(std::chrono::seconds(5));
          return !window.empty();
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

  // Where the editor's level page and tab draw (client points).
  static constexpr int kTabRowY = 16;
  static constexpr int kDisplayNameX = 495, kDisplayNameY = 98;
  static constexpr int kSaveX = 278, kSaveY = 53;
  // A point of the "Track File" box's top border, blue while it has the keys.
  static constexpr int kTrackFileBorderX = 560, kTrackFileBorderY = 127;

  // Whether the "Track File" box has the keyboard (its border drawn blue).
  bool TrackFileHasTheKeys(DrivenGame& game, const std::string& editor) {
    const fs::path shot = folder / "editor.png";
    if (!game.ScreenshotOf(editor, shot)) return false;
    for (int y = kTrackFileBorderY; y <= kTrackFileBorderY + 1; ++y) {
      const std::optional<Rgb> pixel = game.PixelOf(shot, kTrackFileBorderX, y);
      if (pixel && pixel->b > 180 && pixel->r < 120) return true;
    }
    return false;
  }

  // Opens the only level of the folder "classic" in `editor` (the folder
  // clicked, Right to unfold it and reach the level, Return), types `name`
  // into its "Display Name" and moves to "Track File" with Tab. True once
  // "Track File" has the keys: the keys typed before the Tab have reached
  // the editor. Each step is harmless to repeat (a busy machine may take a
  // while for the window's first layout).
  bool OpenTheLevelAndTypeAName(DrivenGame& game, const std::string& editor, const std::string& name) {
    return PollUntil(
        [&] {
          RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
          ClickAt(editor, 50, 29);  // "classic"
          RunTool({"xdotool", "key", "--clearmodifiers", "Right", "Return"}, folder);
          ClickAt(editor, kDisplayNameX, kDisplayNameY);
          RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
          RunTool({"xdotool", "type", "--delay", "60", name}, folder);
          RunTool({"xdotool", "key", "--clearmodifiers", "Tab"}, folder);
          return PollUntil([&] { return TrackFileHasTheKeys(game, editor); }, std::chrono::seconds(5));
        },
        DrivenGame::kPatience);
  }

  // Does `steps`, clicks Save and waits until `level` reads `expected`; all
  // again while it does not (each step is harmless to repeat).
  bool SaveUntilTheFileIs(const std::string& editor, const fs::path& level, const std::string& expected,
                          const std::function<void()>& steps = [] {}) {
    return PollUntil(
        [&] {
          RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
          steps();
          ClickAt(editor, kSaveX, kSaveY);
          return PollUntil([&] { return ReadFile(level) == expected; }, std::chrono::seconds(5));
        },
        DrivenGame::kPatience);
  }

  // The close button of the editor's active tab (the only one with one):
  // the rightmost dark pixel of the tab row is its frame's right edge.
  std::optional<int> TabCloseButtonX(DrivenGame& game, const std::string& editor) {
    const fs::path shot = folder / "tabs.png";
    if (!game.ScreenshotOf(editor, shot)) return std::nullopt;
    for (int x = 1000; x > 240; --x) {
      const std::optional<Rgb> pixel = game.PixelOf(shot, x, kTabRowY);
      if (pixel && pixel->r + pixel->g + pixel->b < 200) return x - 5;
    }
    return std::nullopt;
  }
};

// `text` with the first `from` in it replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(LevelEditorEndToEnd, ShowGameEditorListsTheRawLevelsAndAnEditSavedAndPlayedStartsThatLevel) {
  const fs::path game = InstallWithRawData();
  InstallTheCooker();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  // The game's own copy of the level, in its folder "Classic": the one it
  // reads, whatever the case of the raw folder.
  const fs::path played = folder / "install/bin/data/levels/Classic/Vale01.lvl";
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

  // Play cooks the raw data into the game's and loads the level from there.
  ClickAt(editor, 476, 53);
  EXPECT_TRUE(driven.WaitForOutput("Playing the level 'vale01' (classic, medium).", 1, DrivenGame::kPatience))
      << driven.Output();
  EXPECT_EQ(ReadFile(played), merged) << "the level played is not the one saved";
  EXPECT_FALSE(fs::exists(folder / "install/bin/data/levels/classic")) << "a copy the game does not read";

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

// A name typed into a level's tab and not saved is never dropped: closing
// the tab (its ×), the editor or the game asks Save / Discard / Cancel, and
// with nobody to click (the game's message-box policy "safe", as in every
// test) the answer is Save, the one that keeps the edit.
TEST_F(LevelEditorEndToEnd, ATypedNameIsSavedWhenItsTabTheEditorOrTheGameClosesWithNobodyToAsk) {
  const fs::path game = InstallWithRawData();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  const std::string original = ReadFile(level);
  DrivenGame driven(game,
                    {"-Developer", "1", "-PlayCinematics", "0", "-Event", "ShowGameEditor", "-bind", "F8",
                     "Event ShowGameEditor"},
                    folder);
  auto saved = [&](const std::string& name) {
    const std::string expected = Replaced(original, "\"Ember Vale\"", "\"" + name + "\"");
    return PollUntil([&] { return ReadFile(level) == expected; }, DrivenGame::kPatience);
  };

  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Tab Vale")) << driven.Output();
  const std::optional<int> closeX = TabCloseButtonX(driven, editor);
  ASSERT_TRUE(closeX) << "no close button on the tab";
  ClickAt(editor, *closeX, kTabRowY);
  EXPECT_TRUE(saved("Tab Vale")) << "closing the tab: " << ReadFile(level);

  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Editor Vale")) << driven.Output();
  ASSERT_TRUE(driven.RequestCloseOf(editor));
  EXPECT_TRUE(saved("Editor Vale")) << "closing the editor: " << ReadFile(level);
  ASSERT_TRUE(PollUntil(
      [&] { return RunTool({"xdotool", "search", "--onlyvisible", "--name", kTitle}, folder).empty(); },
      DrivenGame::kPatience));

  const std::string again = ShowEditorWith(driven, "F8");
  ASSERT_FALSE(again.empty()) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, again, "Game Vale")) << driven.Output();
  ASSERT_TRUE(driven.RequestClose());
  ASSERT_TRUE(driven.Wait(DrivenGame::kPatience)) << driven.Output();
  EXPECT_TRUE(saved("Game Vale")) << "closing the game: " << ReadFile(level);
  // Each close asked, and was answered as nobody clicking answers.
  EXPECT_EQ(CountOf(driven.Output(), "MessageBox \"Unsaved edits\": \"levels/classic/vale01.lvl\" has edits"), 3u)
      << driven.Output();
}

// The map path changed outside while the level's tab is open, then a name
// typed and saved: the file keeps the outside map, and the tab shows it.
// The map chosen next, even the one the tab read first, is written.
TEST_F(LevelEditorEndToEnd, AfterASaveMergingAnOutsideChangeTheMapChosenAgainIsWritten) {
  const fs::path game = InstallWithRawData({"Vale02.lvl"}, {"ValeFork", "ValeHunter"});
  // maps/vale is a map too, with its picture.
  std::ofstream(folder / "install/RawData/maps/vale/BACK_01.png") << "";
  const fs::path level = folder / "install/RawData/levels/classic/Vale02.lvl";
  const std::string original = ReadFile(level);
  ASSERT_NE(original.find("MapPath \"/maps/vale\""), std::string::npos) << original;
  DrivenGame driven(game, {"-Developer", "1", "-PlayCinematics", "0", "-Event", "ShowGameEditor"}, folder);
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Merged Vale")) << driven.Output();

  // From a shell, after the tab read the file.
  const std::string outside = Replaced(original, "\"/maps/vale\"", "\"/maps/ValeFork\"");
  std::ofstream(level, std::ios::binary | std::ios::trunc) << outside;
  const std::string merged = Replaced(outside, "\"Vale at Dusk\"", "\"Merged Vale\"");
  ASSERT_TRUE(SaveUntilTheFileIs(editor, level, merged)) << ReadFile(level) << "\n" << driven.Output();

  // The maps are listed maps/ValeFork, maps/ValeHunter, maps/vale. Up to the
  // first whatever the choice shows, then down twice: maps/ValeHunter, then
  // maps/vale, the map the tab read before the save.
  const std::string chosen = Replaced(merged, "\"/maps/ValeFork\"", "\"maps/vale\"");
  const bool choiceSaved = SaveUntilTheFileIs(editor, level, chosen, [&] {
    ClickAt(editor, kDisplayNameX, kDisplayNameY);
    RunTool({"xdotool", "key", "--clearmodifiers", "Tab", "Tab", "Up", "Up", "Up", "Down", "Down"}, folder);
  });
  EXPECT_TRUE(choiceSaved) << ReadFile(level) << "\n" << driven.Output();
  ASSERT_TRUE(driven.FindWindow()) << driven.Output();
  ASSERT_TRUE(driven.RequestClose());
  EXPECT_TRUE(driven.Wait(DrivenGame::kPatience)) << driven.Output();
}

// A name the game's reader cannot read back ("//" starts a comment before
// quotes are read) typed into the real editor and saved: the save is
// refused with the reason and the level file stays as it was. An awkward
// name that can be read (UTF-8, quotes, a backslash) is written, and the
// game, playing the saved level, reads it without a syntax error.
TEST_F(LevelEditorEndToEnd, ANameTheGameCouldNotReadIsRefusedAndAnAwkwardOneIsPlayed) {
  const fs::path game = InstallWithRawData();
  InstallTheCooker();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  const fs::path played = folder / "install/bin/data/levels/Classic/Vale01.lvl";
  const std::string original = ReadFile(level);
  DrivenGame driven(game, {"-Developer", "1", "-PlayCinematics", "0", "-Event", "ShowGameEditor"}, folder);
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Lair // Not Comment")) << driven.Output();
  // With nobody to click (the policy of every test) the box is logged.
  const std::string refused =
      "MessageBox \"Level not saved\": \"levels/classic/vale01.lvl\" was not saved. The Display Name \"Lair // "
      "Not Comment\" cannot be saved: \"//\" starts a comment";
  const bool told = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
        ClickAt(editor, kSaveX, kSaveY);
        return driven.WaitForOutput(refused, 1, std::chrono::seconds(5));
      },
      DrivenGame::kPatience);
  ASSERT_TRUE(told) << driven.Output();
  EXPECT_EQ(ReadFile(level), original) << "a refused save writes nothing";

  const std::string awkward = "Caf\xC3\xA9 \"Lair\" \\ ok";
  const std::string expected = Replaced(original, "\"Ember Vale\"", "\"Caf\xC3\xA9 \\\"Lair\\\" \\ ok\"");
  const bool saved = SaveUntilTheFileIs(editor, level, expected, [&] {
    ClickAt(editor, kDisplayNameX, kDisplayNameY);
    RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
    RunTool({"xdotool", "type", "--delay", "60", awkward}, folder);
  });
  ASSERT_TRUE(saved) << ReadFile(level) << "\n" << driven.Output();

  // Play cooks the raw data into the game's and loads the level from there.
  ClickAt(editor, 476, 53);
  ASSERT_TRUE(driven.WaitForOutput("Playing the level 'vale01' (classic, medium).", 1, DrivenGame::kPatience))
      << driven.Output();
  EXPECT_EQ(ReadFile(played), expected) << "the level played is not the one saved";
  ASSERT_TRUE(driven.FindWindow()) << driven.Output();
  if (driven.Screenshot(folder / "played.png")) Keep(folder / "played.png");
  const std::string output = driven.Output();
  for (const char* fault : {"Syntax error", "Syntax Error", "could not be read", "Illegal EOL"}) {
    EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
  }
  ASSERT_TRUE(driven.RequestClose());
  EXPECT_TRUE(driven.Wait(DrivenGame::kPatience)) << driven.Output();
}

// The level file is gone (deleted outside) while its tab holds an edit, and
// the developer, asked where to save, chooses levels that exist, with the
// real dialogs: one not open is asked about, and its default answer keeps
// it as it is; one open in another tab (with its own unsaved edit) is
// refused. Neither file changes and nothing is saved.
TEST_F(LevelEditorEndToEnd, AGoneLevelChosenIntoAnExistingLevelAsksAndItsDefaultKeepsThatLevel) {
  const fs::path game = InstallWithRawData({"Vale01.lvl", "Vale02.lvl", "Vale03.lvl"});
  const fs::path classic = folder / "install/RawData/levels/classic";
  const std::string vale02 = ReadFile(classic / "Vale02.lvl");
  const std::string vale03 = ReadFile(classic / "Vale03.lvl");
  // Real dialogs: nobody answers them for the game.
  std::vector<std::string> environment = GameEnvironment(folder, "x11");
  std::erase_if(environment, [](const std::string& e) { return e.rfind("ZEMTI_MSGBOX_POLICY=", 0) == 0; });
  environment.push_back("ZEMTI_MSGBOX_POLICY");
  DrivenGame driven(game, {"-Developer", "1", "-PlayCinematics", "0", "-Event", "ShowGameEditor"}, folder,
                    "game.txt", "x11", environment);
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();

  // vale02 (the second row under "classic") opened and edited, then vale01.
  const bool opened = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
        ClickAt(editor, 50, 29);  // "classic"
        RunTool({"xdotool", "key", "--clearmodifiers", "Right", "Down", "Down", "Return"}, folder);
        ClickAt(editor, kDisplayNameX, kDisplayNameY);
        RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
        RunTool({"xdotool", "type", "--delay", "60", "Vale02 edited"}, folder);
        RunTool({"xdotool", "key", "--clearmodifiers", "Tab"}, folder);
        return PollUntil([&] { return TrackFileHasTheKeys(driven, editor); }, std::chrono::seconds(5));
      },
      DrivenGame::kPatience);
  ASSERT_TRUE(opened) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Lair")) << driven.Output();
  fs::remove(classic / "Vale01.lvl");

  // Each dialog of the save, found by its title, answered by keys.
  auto dialog = [&](const std::string& title) {
    std::string window;
    PollUntil(
        [&] {
          const std::string found = RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, folder);
          window = found.substr(0, found.find('\n'));
          return !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
        },
        DrivenGame::kPatience);
    if (!window.empty()) {
      RunTool({"xdotool", "windowactivate", "--sync", window}, folder);
      std::string name = title;
      std::replace(name.begin(), name.end(), ' ', '-');
      const fs::path shot = folder / (name + ".png");
      if (driven.ScreenshotOf(window, shot)) Keep(shot);
    }
    return window;
  };
  auto chooseFile = [&](const fs::path& file) {
    // "Choose..." (the box's default), then the file's path typed into the
    // file dialog's name.
    const std::string gone = dialog("Level file gone");
    if (gone.empty()) return false;
    RunTool({"xdotool", "key", "--clearmodifiers", "Return"}, folder);
    const std::string chooser = dialog("Save the level as");
    if (chooser.empty()) return false;
    RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, folder);
    RunTool({"xdotool", "type", "--delay", "30", file.string()}, folder);
    RunTool({"xdotool", "key", "--clearmodifiers", "Return"}, folder);
    return true;
  };
  const bool asked = PollUntil(
      [&] {
        RunTool({"xdotool", "windowactivate", "--sync", editor}, folder);
        ClickAt(editor, kSaveX, kSaveY);
        return !RunTool({"xdotool", "search", "--onlyvisible", "--name", "Level file gone"}, folder).empty();
      },
      DrivenGame::kPatience);
  ASSERT_TRUE(asked) << driven.Output();

  ASSERT_TRUE(chooseFile(classic / "Vale03.lvl")) << driven.Output();
  ASSERT_FALSE(dialog("Level file exists").empty()) << driven.Output();
  RunTool({"xdotool", "key", "--clearmodifiers", "Return"}, folder);  // the default: keep it
  ASSERT_TRUE(driven.WaitForOutput("Vale03.lvl was kept as it is", 1, DrivenGame::kPatience)) << driven.Output();
  EXPECT_EQ(ReadFile(classic / "Vale03.lvl"), vale03);

  ASSERT_TRUE(chooseFile(classic / "Vale02.lvl")) << driven.Output();
  ASSERT_TRUE(driven.WaitForOutput("Vale02.lvl is open in another tab", 1, DrivenGame::kPatience)) << driven.Output();
  ASSERT_FALSE(dialog("Level file gone").empty()) << driven.Output();
  RunTool({"xdotool", "key", "--clearmodifiers", "Escape"}, folder);  // Cancel: not saved
  ASSERT_TRUE(driven.WaitForOutput("was not saved: no place to save it was chosen", 1, DrivenGame::kPatience))
      << driven.Output();
  EXPECT_EQ(ReadFile(classic / "Vale02.lvl"), vale02);
  EXPECT_EQ(ReadFile(classic / "Vale03.lvl"), vale03);
  EXPECT_FALSE(fs::exists(classic / "Vale01.lvl"));
  EXPECT_EQ(driven.Output().find("Saved level"), std::string::npos) << driven.Output();
  driven.Signal(SIGKILL);
  driven.Wait(DrivenGame::kPatience);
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

// The system ends the game (SIGTERM) while a level's tab has a typed name
// not saved: nothing is asked, the game ends in order with the player's
// coins saved, the level file stays as it was and the edit is in a copy
// beside it, which the next start tells in a box on the menus.
TEST_F(LevelEditorEndToEnd, TheSystemEndingTheGameKeepsAnUnsavedEditInACopyBesideItsLevel) {
  const fs::path game = InstallWithRawData();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  const fs::path copy = folder / "install/RawData/levels/classic/Vale01.lvl.unsaved";
  const std::string original = ReadFile(level);
  const std::vector<std::string> arguments =
      DrivenGame::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F6",
                                "GiveCoins 55; Echo Coins given", "-bind", "F8", "Event ShowGameEditor"});
  {
    DrivenGame driven(game, arguments, folder, "first.txt");
    ASSERT_TRUE(driven.WaitForOutput("Finished starting up", 1, DrivenGame::kPatience)) << driven.Output();
    ASSERT_TRUE(driven.FindWindow()) << driven.Output();
    // The control panel of developer mode would take the keys.
    ASSERT_TRUE(driven.CloseControlPanel()) << driven.Output();
    ASSERT_TRUE(driven.NameTheFirstPlayer("Ranger")) << driven.LastStack() << "\n" << driven.Output();
    ASSERT_TRUE(driven.PressAndWaitFor("F6", "Coins given")) << driven.Output();
    const std::string editor = ShowEditorWith(driven, "F8");
    ASSERT_FALSE(editor.empty()) << driven.Output();
    ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Kept Vale")) << driven.Output();
    driven.Signal(SIGTERM);
    ASSERT_TRUE(driven.Wait(DrivenGame::kPatience)) << "a box waits on no one\n" << driven.Output();
    EXPECT_EQ(driven.ExitCode(), 0) << driven.Output();
    EXPECT_EQ(CountOf(driven.Output(), "\"Unsaved edits\""), 0u) << driven.Output();
    EXPECT_NE(driven.Output().find("The unsaved edits of level RawGameDataPath:/levels/classic/vale01.lvl were kept "
                                   "in " + copy.string() + "."),
              std::string::npos)
        << driven.Output();
  }
  EXPECT_EQ(ReadFile(level), original);
  EXPECT_EQ(ReadFile(copy), Replaced(original, "\"Ember Vale\"", "\"Kept Vale\""));
  const SavedProgress saved = ReadSavedProgress(ReadFile(FindFileBelow(folder / "data", "Ranger.prf")));
  EXPECT_TRUE(saved.read);
  EXPECT_EQ(saved.coins, 55u);

  DrivenGame next(game, DrivenGame::WithStackKey({"-PlayCinematics", "0"}), folder, "next.txt");
  ASSERT_TRUE(next.StartsTo({"MainMenu", "MessageBox"})) << next.LastStack() << "\n" << next.Output();
  EXPECT_NE(next.Output().find("The unsaved edits of the level levels/classic/Vale01.lvl were kept in " +
                               copy.string() + " when the game last ended without asking."),
            std::string::npos)
      << next.Output();
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) next.Screenshot(fs::path(keep) / "level-edit-kept.png");
  ASSERT_TRUE(next.RequestClose());
  EXPECT_TRUE(next.Wait(DrivenGame::kPatience)) << next.Output();
}

// A client point of `game` with `margin` pixels of it around that no other
// window of `others` (client areas, with room for their frames) covers;
// nothing when there is none.
std::optional<std::pair<int, int>> UncoveredPointOf(DrivenGame& driven, const std::string& game,
                                                    const std::vector<std::string>& others, int margin) {
  const std::optional<DrivenGame::Geometry> area = driven.ClientAreaOf(game);
  if (!area) return std::nullopt;
  std::vector<DrivenGame::Geometry> covers;
  for (const std::string& window : others) {
    if (const std::optional<DrivenGame::Geometry> other = driven.ClientAreaOf(window)) {
      covers.push_back({other->x - 10, other->y - 40, other->width + 20, other->height + 50});
    }
  }
  for (int y = margin; y + margin < area->height; y += 16) {
    for (int x = margin; x + margin < area->width; x += 16) {
      const int sx = area->x + x, sy = area->y + y;
      bool free = true;
      for (const DrivenGame::Geometry& c : covers) {
        free = free && (sx + margin <= c.x || sx - margin >= c.x + c.width || sy + margin <= c.y ||
                        sy - margin >= c.y + c.height);
      }
      if (free) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

// A question of the editor with a developer there to answer it ("Unsaved
// edits", as a tab with a typed name closes, then as the game closes): the
// game plays and draws on while it waits, and a click into the game, which
// the window manager answers by stacking the game over every window, brings
// the question (with its editor) back over the game, the game keeping the
// keyboard.
TEST_F(LevelEditorEndToEnd, AQuestionWaitingStaysOverTheGameWhichPlaysAndDrawsOn) {
  const fs::path game = InstallWithRawData();
  const fs::path level = folder / "install/RawData/levels/classic/Vale01.lvl";
  const std::string original = ReadFile(level);
  // Nobody's answer policy: the question shows and waits for a click.
  std::vector<std::string> environment;
  for (const std::string& entry : GameEnvironment(folder, "x11")) {
    if (entry.rfind("ZEMTI_MSGBOX_POLICY=", 0) != 0) environment.push_back(entry);
  }
  environment.push_back("ZEMTI_MSGBOX_POLICY");
  DrivenGame driven(game,
                    {"-Developer", "1", "-PlayCinematics", "0", "-LogFrameTimes", "1", "-Event", "ShowGameEditor"},
                    folder, "game.txt", "x11", environment);
  const std::string editor = FindEditor();
  ASSERT_FALSE(editor.empty()) << driven.Output();
  const std::string gameWindow = driven.FindWindowByTitle("Zemti - Trail Of The Ember Vale");
  const std::string panel = driven.FindWindowByTitle("Tesk Control Panel");
  ASSERT_FALSE(gameWindow.empty() || panel.empty()) << driven.Output();
  ASSERT_TRUE(OpenTheLevelAndTypeAName(driven, editor, "Asked Vale")) << driven.Output();
  const std::optional<int> closeX = TabCloseButtonX(driven, editor);
  ASSERT_TRUE(closeX) << "no close button on the tab";
  ClickAt(editor, *closeX, kTabRowY);
  const std::string question = driven.FindWindowByTitle("Unsaved edits");
  ASSERT_FALSE(question.empty()) << driven.Output();

  // While it waits the game's frames go on.
  EXPECT_TRUE(driven.WaitForFramesSpanning(2.0, std::chrono::seconds(90))) << "the game stopped for the question";
  // A click into the game: the game has the keyboard, the question comes
  // back over it.
  const std::optional<std::pair<int, int>> at = UncoveredPointOf(driven, gameWindow, {editor, question, panel}, 50);
  ASSERT_TRUE(at) << "no part of the game in sight\n" << driven.DescribeStacking();
  RunTool({"xdotool", "mousemove", "--sync", "--window", gameWindow, std::to_string(at->first),
           std::to_string(at->second), "click", "1"},
          folder);
  EXPECT_TRUE(PollUntil([&] { return driven.ActiveWindowId() == std::stoul(gameWindow); }, std::chrono::seconds(60)))
      << driven.DescribeStacking();
  EXPECT_TRUE(PollUntil([&] { return driven.IsStackedOver(question, gameWindow); }, std::chrono::seconds(60)))
      << "the question stayed behind the game\n" << driven.DescribeStacking();
  // The game draws what its keys ask: "U" rings the cursor (where the click
  // was) with the screen stack's overlay. Frames compared there.
  const fs::path before = folder / "before.png", after = folder / "after.png";
  ASSERT_TRUE(driven.ScreenshotOf(gameWindow, before));
  RunTool({"xdotool", "key", "u"}, folder);
  const int x0 = at->first - 45, y0 = at->second - 45, x1 = at->first + 45, y1 = at->second + 45;
  EXPECT_TRUE(PollUntil(
      [&] {
        return driven.ScreenshotOf(gameWindow, after) && driven.DifferingPixels(before, after, x0, y0, x1, y1) > 20;
      },
      std::chrono::seconds(90)))
      << "the game drew nothing new while the question waited: " << before << " " << after;

  // Answered (Cancel, its Escape), the tab stays with its edit; asked again
  // as the game closes, Save (its default) keeps the edit, and the game ends.
  RunTool({"xdotool", "windowactivate", "--sync", question}, folder);
  RunTool({"xdotool", "key", "Escape"}, folder);
  ASSERT_TRUE(PollUntil([&] { return !driven.IsWindowWithTitleVisible("Unsaved edits"); }, std::chrono::seconds(60)));
  EXPECT_EQ(ReadFile(level), original);
  ASSERT_TRUE(driven.RequestCloseOf(gameWindow));
  const std::string atClose = driven.FindWindowByTitle("Unsaved edits");
  ASSERT_FALSE(atClose.empty()) << driven.Output();
  EXPECT_TRUE(driven.WaitForFramesSpanning(2.0, std::chrono::seconds(90))) << "the game stopped for the question";
  RunTool({"xdotool", "windowactivate", "--sync", atClose}, folder);
  RunTool({"xdotool", "key", "Return"}, folder);
  ASSERT_TRUE(driven.Wait(DrivenGame::kPatience)) << driven.Output();
  EXPECT_EQ(driven.ExitCode(), 0) << driven.Output();
  EXPECT_EQ(ReadFile(level), Replaced(original, "\"Ember Vale\"", "\"Asked Vale\""));
}

}  // namespace
}  // namespace tesk::testing
