// The adventure as a new player meets it, under X on the sample data: the
// intro, the name, the thank-you box, then the campaign map at Zemti with
// the first journey's help window. The mouse moves the map's pointer (the
// system cursor is hidden, so the game reads the mouse's own motion): far to
// the right the map scrolls after it; back on Memphis a click opens the
// city's panel, whose travel button (Enter) starts the journey. Every level
// on the way is won by shots at random places with a fixed seed and the
// developer's F3 ("DestroyTrains"), each ending on the adventure's tally,
// whose "Journey" button shows the minimap of the way (the first time) and
// whose "Next level" (Enter) goes on. Memphis's fragment completes the
// Scryer's Eye: its assembly table opens, and each piece is dragged home
// with the mouse (pressed on the piece, held while it grows, let go where it
// belongs); the completed artifact's results, story and tutorial follow,
// until the map comes back with the player arrived in Memphis. The saved player then holds Memphis; on a new
// start the main menu's "Continue" resumes the adventure there, and
// "GiveAllCities" (F11) shows every city visited.
//
// Window pixels: canvas point (x, y) shows at (1.5 (x - 113.75), 1.5 y).
// The help window's lower right corner lies 5 units inside the visible
// canvas's right edge and 75 above its bottom: pixels up to (1016, 655).
// Map points are map units; the map is drawn at the canvas's scale, so the
// mouse moves the pointer 1 unit per 1.5 pixels.
// ZEMTI_KEEP_SCREENSHOTS names a folder that keeps the pictures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

const std::vector<std::string>& kMap = kAdventureMap;
constexpr std::chrono::seconds kJourneyLimit{900};

// A copy kept for a person to look at; the folder may not be there yet
// when this test is the first to keep something, and a copy that fails
// fails nothing.
void Keep(const fs::path& png) {
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
    std::error_code ignored;
    fs::create_directories(keep, ignored);
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
  }
}

std::string ReadAll(const fs::path& file) { return ReadWholeFile(file); }

class AdventureEndToEnd : public WindowManagedGameTest {
 protected:
  static void MoveBy(Game& game, int dx, int dy) { MoveMouseInSteps(game, dx, dy); }

  // Screenshots until the parchment shows at the pixel; kept as `name`.
  static bool ParchmentAt(Game& game, const fs::path& png, int x, int y) {
    const bool shown = testing::ParchmentAt(game, png, x, y);
    if (shown) Keep(png);
    return shown;
  }
};

TEST_F(AdventureEndToEnd, ANewPlayerTravelsFromZemtiToMemphisAndContinueResumesThere) {
  const fs::path user = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale";
  {
    Game game(program, Game::WithStackKey({"-Developer", "1", "-bind", "F3", "DestroyTrains"}), folder);
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    game.Type("Ann");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    game.Keys("Return");

    // The adventure starts on its map at Zemti; after its short delay the
    // first journey's help comes up at the lower right.
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(ParchmentAt(game, folder / "adventure-map-zemti-help.png", 900, 640)) << "no help window";

    // Far to the right the map glides after the pointer: the window comes to
    // show another stretch of the valley than at the start.
    const fs::path start = folder / "adventure-map-zemti-help.png";
    MoveBy(game, 3600, 0);
    const fs::path right = folder / "adventure-map-scrolled-right.png";
    const auto scrolled = [&](const fs::path& shot) {
      int changed = 0, looked = 0;
      for (int y = 260; y < 560; y += 20) {
        for (int x = 20; x < 1000; x += 40) {
          const std::optional<Rgb> a = game.PixelOf(start, x, y), b = game.PixelOf(shot, x, y);
          if (!a || !b) return false;
          ++looked;
          changed += std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b) > 40;
        }
      }
      return changed > looked / 10;
    };
    EXPECT_TRUE(game.ScreenshotsUntil(right, Game::kPatience, scrolled)) << "the map did not scroll";
    Keep(right);

    // Onto Memphis from the pointer's rest at Zemti's point + (50, 50); its
    // panel's "Travel" (Enter) sets off.
    const fs::path data = program.parent_path() / "data";
    const MapPoint zemti = CityPoint(data, "Zemti");
    ASSERT_NO_FATAL_FAILURE(OpenCityPanel(game, {zemti.x + 50, zemti.y + 50}, CityPoint(data, "Memphis")));
    ASSERT_TRUE(ParchmentAt(game, folder / "adventure-memphis-panel.png", 260, 400)) << "no city panel";
    game.Keys("Return");  // "Travel"

    // Every level on the way, won and tallied, until the map is back.
    Journey journey;
    journey.artifactPrefix = "scryer";
    journey.artifactFragments = 2;
    journey.dataFolder = program.parent_path() / "data";
    journey.scratch = folder;
    journey.limit = kJourneyLimit;
    journey.picture = [&](const std::string& stage) {
      if (stage == "first-level") {
        const fs::path level = folder / "adventure-first-section-level.png";
        ASSERT_TRUE(game.Screenshot(level));
        Keep(level);
      } else if (stage == "minigame-held") {
        fs::copy_file(folder / "minigame-held.png", folder / "adventure-minigame-mid-drag.png",
                      fs::copy_options::overwrite_existing);
        Keep(folder / "adventure-minigame-mid-drag.png");
      } else if (stage == "minigame-completed") {
        const fs::path done = folder / "adventure-minigame-completed.png";
        ASSERT_TRUE(game.Screenshot(done));
        Keep(done);
      }
    };
    journey.onTally = [&](int tally) {
      if (tally > 1) {
        game.Keys("Return");  // "Next level"
        return;
      }
      // "Journey" (canvas 655, 50) opens the minimap: Zemti, Memphis and a
      // node for each level of the road, the one section's, current (red at
      // canvas 378, 238), and Memphis's own.
      game.Click(PixelX(655), PixelY(50));
      const fs::path minimap = folder / "adventure-results-journey.png";
      ASSERT_TRUE(game.ScreenshotsUntil(minimap, Game::kPatience, [&](const fs::path& shot) {
        const std::optional<Rgb> node = game.PixelOf(shot, PixelX(378), PixelY(238));
        return node && node->r > 150 && node->g < 110 && node->b < 110;
      })) << "no journey with its current node";
      Keep(minimap);
      // The click left "Journey" the button Enter presses: "Next level"
      // (canvas 525, 470) is clicked, and the journey goes with the tally.
      game.Click(PixelX(525), PixelY(470));
    };
    JourneyReport report;
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &report));
    EXPECT_GE(report.tallies, 1);
    // The road to Memphis carries a fragment of the Scryer, and Memphis the
    // one that completes it, assembled by hand.
    EXPECT_GE(report.fragmentPages, 1);
    EXPECT_EQ(report.assembled, 1);
    // Every picture a level asks for, its map's among them, was loaded with
    // the level.
    EXPECT_EQ(game.Output().find("texture 'maps/vale/BACK_01' not loaded during registration"), std::string::npos)
        << game.Output();
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack();
    ASSERT_TRUE(ParchmentAt(game, folder / "adventure-map-after-arriving.png", 900, 640)) << "no help window";

    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
  // The saved player holds the arrival: Memphis visited and current, no
  // destination left.
  const fs::path profile = FindFileBelow(user, "Ann.prf");
  ASSERT_FALSE(profile.empty());
  EXPECT_NE(ReadAll(profile).find("Memphis"), std::string::npos);

  {
    Game game(program, Game::WithStackKey({"-Developer", "1", "-bind", "F11", "GiveAllCities"}), folder,
              "second.txt");
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Click(PixelX(250), PixelY(182));  // "Continue", enabled by the saved adventure
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(ParchmentAt(game, folder / "adventure-resumed-at-memphis.png", 900, 640)) << "no help window";
    game.Keys("F11");
    const fs::path all = folder / "adventure-all-cities.png";
    ASSERT_TRUE(game.Stack());
    ASSERT_TRUE(game.Screenshot(all));
    Keep(all);
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
}

// A new player with the mouse alone (no Enter, no console, no developer
// keys; the name typed): the intro clicked on, the name typed, "Easy" and
// "Ok" and the thank-you box clicked; the scryer walked onto Memphis; over
// the city's panel the mouse moves the system cursor and the map behind it
// stays; "Travel" clicked where it shows. Every page of the way (the
// level's how-to-play box first, the tallies, the fragment pages, the
// assembly's results, the story and the Scryer's Eye's tutorial) is read on
// with a click on its button. Every level is won by play: the shooter slid
// with the mouse under what the frames show (ScreenAimer), fired with the
// left button, the next ball swapped in with the right one; a lost level is
// played again from "Play again", a few times at most (the tries each level
// took are written to the test's output). On the map after the Scryer's Eye
// the scryer follows the mouse again and opens Tyre, whose journey is
// played to the map. On a new start freeplay's first classic level (on the
// vale's map, played in the adventure) is open: its difficulty box comes
// up.
TEST_F(AdventureEndToEnd, ANewPlayerWithTheMouseTravelsPastTheScryersEyeToTyreAndFreeplayOpensTheVale) {
  const fs::path data = program.parent_path() / "data";
  {
    Game game(program, Game::WithStackKey({}), folder);
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
    // A first try at the adventure: "Easy", where the box shows it.
    ASSERT_NO_FATAL_FAILURE(NewPlayerOnEasyByMouse(game, data, "Ann"));
    const fs::path chosen = folder / "mouse-new-player-easy.png";
    ASSERT_TRUE(game.Screenshot(chosen));
    Keep(chosen);
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "NewPlayer", "Ok"));
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "ThankYouKindred"));
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(ParchmentAt(game, folder / "mouse-map-zemti.png", 900, 640)) << "no help window";

    // Memphis's panel, opened with the scryer.
    const MapPoint zemti = CityPoint(data, "Zemti");
    ASSERT_NO_FATAL_FAILURE(OpenCityPanel(game, {zemti.x + 50, zemti.y + 50}, CityPoint(data, "Memphis")));
    const fs::path panel = folder / "mouse-memphis-panel.png";
    ASSERT_TRUE(ParchmentAt(game, panel, 260, 400)) << "no city panel";
    // The mouse goes over the open panel to the window's right edge and to
    // the left one: the map beside the panel does not scroll.
    for (int x : {500, 800, 1020, 700, 300, 4}) game.MoveMouse(x, 560);
    const fs::path moved = folder / "mouse-memphis-panel-mouse-moved.png";
    ASSERT_TRUE(game.Screenshot(moved));
    Keep(moved);
    int changed = 0, looked = 0;
    for (int y = 120; y < 600; y += 20) {
      for (int x : {20, 60, 100, 140, 180, 840, 880, 920, 960, 1000}) {
        const std::optional<Rgb> a = game.PixelOf(panel, x, y), b = game.PixelOf(moved, x, y);
        ASSERT_TRUE(a && b);
        ++looked;
        changed += std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b) > 40;
      }
    }
    EXPECT_LT(changed, looked / 20) << "the map scrolled under the city panel";
    // "Travel", clicked where the player sees it.
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "CampaignMapCity", "Travel"));

    Journey journey;
    journey.artifactPrefix = "scryer";
    journey.artifactFragments = 2;
    journey.dataFolder = data;
    journey.scratch = folder;
    journey.limit = kJourneyLimit;
    journey.byMouse = true;
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) journey.keepLooks = fs::path(keep) / "memphis";
    JourneyReport report;
    const auto started = std::chrono::steady_clock::now();
    const auto tell = [&](const char* journeyName, const JourneyReport& what) {
      std::string tries;
      for (int t : what.tries) tries += " " + std::to_string(t);
      std::cout << journeyName << ": tries per level:" << tries << "; " << what.play.shots << " shots, "
                << what.play.swaps << " swaps, " << what.play.moves << " moves, " << what.play.looks << " looks ("
                << (what.play.looks ? what.play.lookTime.count() / what.play.looks : 0) << " ms each); "
                << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
                << " s since the first level" << std::endl;
    };
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &report));
    tell("Zemti to Memphis", report);
    EXPECT_EQ(report.tries.size(), 2u);
    EXPECT_EQ(report.assembled, 1);
    // Over the map, the Scryer's Eye's tutorial; its "Continue" clicked.
    const std::vector<std::string> tutorial = {"CampaignMap", "CampaignMapHud", "ArtifactScryerTutorial"};
    ASSERT_TRUE(game.WaitForStack(tutorial)) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "ArtifactScryerTutorial"));
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack();
    ASSERT_TRUE(ParchmentAt(game, folder / "mouse-map-after-the-scryers-eye.png", 900, 640)) << "no help window";

    // The scryer follows the mouse again: onto Tyre from its rest at
    // Memphis's point + (50, 50).
    const MapPoint memphis = CityPoint(data, "Memphis");
    ASSERT_NO_FATAL_FAILURE(OpenCityPanel(game, {memphis.x + 50, memphis.y + 50}, CityPoint(data, "Tyre")));
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "CampaignMapCity", "Travel"));
    Journey toTyre = journey;
    toTyre.artifactPrefix.clear();
    toTyre.artifactFragments = 0;
    if (!journey.keepLooks.empty()) toTyre.keepLooks = journey.keepLooks.parent_path() / "tyre";
    JourneyReport tyreReport;
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, toTyre, &tyreReport));
    tell("Memphis to Tyre", tyreReport);
    EXPECT_GE(tyreReport.tallies, 1);
    ASSERT_TRUE(game.WaitForStack(kMap)) << game.LastStack();
    // In Tyre the roads fork; the help says so in three lines, and its
    // window is as high as they are: parchment 60 units above its foot
    // (a window of two lines, 40 high, would show map there).
    ASSERT_TRUE(ParchmentAt(game, folder / "mouse-map-fork-help.png", 900, 580)) << "no three lines' window";

    // The display's "Menu" is in reach wherever the view is: the pointer,
    // taken to the screen's top-left corner (the view glides to the map's
    // left end), goes onto the button as the mouse goes, and its click saves
    // the adventure and leaves it for the menus.
    const std::optional<CanvasPoint> menu = ButtonOf(data, "CampaignMapHud", "EndAdventureCampaign");
    ASSERT_TRUE(menu);
    MoveBy(game, -4200, -4200);
    // The hot spot lies 5 units above the pointer's centre.
    MoveBy(game, static_cast<int>((menu->x - 113.75f) * 1.5f), static_cast<int>((menu->y + 5.0f) * 1.5f));
    const fs::path onMenu = folder / "mouse-map-pointer-on-menu.png";
    ASSERT_TRUE(game.Screenshot(onMenu));
    Keep(onMenu);
    game.ClickButton(1);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
  {
    Game game(program, Game::WithStackKey({}), folder, "freeplay.txt");
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Click(PixelX(455), PixelY(182));  // "Play"
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    game.Click(PixelX(455), PixelY(174));  // "Freeplay"
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
    const fs::path select = folder / "mouse-freeplay-select.png";
    ASSERT_TRUE(game.Screenshot(select));
    Keep(select);
    game.Click(PixelX(319), PixelY(219));  // the first level, on the vale's map
    ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"}, std::chrono::seconds(60)))
        << "the vale's level is still locked: " << game.LastStack() << "\n" << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  }
}

}  // namespace
}  // namespace tesk::testing
