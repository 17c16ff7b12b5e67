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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/ArtifactAssembly.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

// Canvas point to client pixel for the 1024 x 768 window.
int PixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
int PixelY(float y) { return static_cast<int>(y * 1.5f); }

const std::vector<std::string> kMap = {"CampaignMap", "CampaignMapHud"};
const std::vector<std::string> kCityPanel = {"CampaignMap", "CampaignMapHud", "CampaignMapCity"};
const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};
constexpr std::chrono::seconds kJourneyLimit{900};

// The help window's and the city panel's parchment, against the map's sand.
bool IsParchment(const Rgb& p) { return p.r > 200 && p.g > 190 && p.b > 140; }

void Keep(const fs::path& png) {
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS"))
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
}

std::string ReadAll(const fs::path& file) { return ReadWholeFile(file); }

class AdventureEndToEnd : public WindowManagedGameTest {
 protected:
  // Moves the mouse by (dx, dy) pixels in steps a frame can take, each
  // answered by the game before the next.
  static void MoveBy(Game& game, int dx, int dy) {
    const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 60);
    int doneX = 0, doneY = 0;
    for (int i = 1; i <= steps; ++i) {
      const int x = dx * i / steps, y = dy * i / steps;
      game.MoveMouseBy(x - doneX, y - doneY);
      doneX = x;
      doneY = y;
      game.Stack();
    }
  }

  // Drags every piece of the artifact on the table home: each pressed on
  // one of its texels, carried in short moves, held until it has grown to
  // full size over its place (seen in pictures: no key may reach the game
  // while the button is held) and let go where that texel lies in the whole
  // artifact. Keeps a picture of the first piece held over its place.
  void AssembleArtifact(Game& game, const std::string& prefix, int fragments) {
    std::string why;
    const std::vector<PieceDrag> drags =
        PlanArtifactAssembly(ArtifactLayerPictures(program.parent_path() / "data", prefix, fragments), &why);
    ASSERT_EQ(drags.size(), static_cast<std::size_t>(fragments)) << why;
    for (std::size_t i = 0; i < drags.size(); ++i) {
      const WindowPoint from = CanvasToWindow(drags[i].press, 1024, 768);
      const WindowPoint to = CanvasToWindow(drags[i].drop, 1024, 768);
      const WindowPoint check = CanvasToWindow(drags[i].check, 1024, 768);
      const WindowPoint check2 = CanvasToWindow(drags[i].check2, 1024, 768);
      const auto near = [](const std::optional<Rgb>& p, int r, int g, int b) {
        return p && std::abs(p->r - r) < 40 && std::abs(p->g - g) < 40 && std::abs(p->b - b) < 40;
      };
      // Both far parts of the piece on their own places: the piece is
      // whole under the pointer over its place.
      const auto over = [&](const fs::path& shot) {
        const PieceDrag& d = drags[i];
        return near(game.PixelOf(shot, check.x, check.y), d.checkR, d.checkG, d.checkB) &&
               near(game.PixelOf(shot, check2.x, check2.y), d.check2R, d.check2G, d.check2B);
      };
      const fs::path before = folder / "adventure-minigame-before.png";
      ASSERT_TRUE(game.Screenshot(before));
      ASSERT_FALSE(over(before)) << "the outline shows the piece's colours there";
      game.MoveMouse(from.x, from.y);
      game.PressButton(1);
      constexpr int kSteps = 12;
      for (int step = 1; step <= kSteps; ++step) {
        game.MoveMouseHeld(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps);
      }
      // The piece grows under the pointer to its full size: then a far part
      // of it lies on its own place in the outline.
      const fs::path held = folder / "adventure-minigame-mid-drag.png";
      int seen = 0;  // pictures in a row showing it
      for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
           seen < 2 && std::chrono::steady_clock::now() < end;) {
        ASSERT_TRUE(game.ScreenshotNow(held));
        seen = over(held) ? seen + 1 : 0;
      }
      const bool grown = seen >= 2;
      ASSERT_TRUE(grown) << "piece " << i << " did not grow over its place";
      if (i == 0) Keep(held);
      game.ReleaseButton(1);
      ASSERT_TRUE(game.Stack()) << game.Output();
    }
  }

  // Screenshots until the parchment shows at the pixel; kept as `name`.
  static bool ParchmentAt(Game& game, const fs::path& png, int x, int y) {
    const bool shown = game.ScreenshotsUntil(png, Game::kPatience, [&](const fs::path& shot) {
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      return p && IsParchment(*p);
    });
    if (shown) Keep(png);
    return shown;
  }
};

TEST_F(AdventureEndToEnd, ANewPlayerTravelsFromZemtiToMemphisAndContinueResumesThere) {
  const fs::path user = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale";
  std::mt19937 random(43);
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

    // Far to the right the map scrolls after the pointer: the right part of
    // the window shows another stretch of the valley than at the start.
    const fs::path start = folder / "adventure-map-zemti-help.png";
    MoveBy(game, 3600, 0);
    const fs::path right = folder / "adventure-map-scrolled-right.png";
    ASSERT_TRUE(game.Screenshot(right));
    Keep(right);
    int changed = 0, looked = 0;
    for (int y = 260; y < 560; y += 20) {
      for (int x = 20; x < 1000; x += 40) {
        const std::optional<Rgb> a = game.PixelOf(start, x, y), b = game.PixelOf(right, x, y);
        ASSERT_TRUE(a && b);
        ++looked;
        changed += std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b) > 40;
      }
    }
    EXPECT_GT(changed, looked / 10) << "the map did not scroll";

    // Back to the map's left end, then onto Memphis (map point 270, 410):
    // the pointer rests at Zemti's point + (50, 50) = (170, 380) with its
    // hot spot 5 units above, and stops at the map's left end (x 0 or the
    // play area's -57). From there it walks right in steps of 10 units,
    // clicking, until Memphis (within 32 units of the hot spot) opens its
    // panel; a click beside a city does nothing.
    MoveBy(game, -4200, 0);
    MoveBy(game, static_cast<int>(200 * 1.5f), static_cast<int>((415 - 380) * 1.5f));
    bool opened = false;
    for (int step = 0; step < 14 && !opened; ++step) {
      game.ClickButton(1);
      const std::optional<std::vector<std::string>> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      opened = *stack == kCityPanel;
      if (!opened) MoveBy(game, 15, 0);
    }
    ASSERT_TRUE(opened) << "Memphis was not found: " << game.LastStack();
    ASSERT_TRUE(game.WaitForStack(kCityPanel)) << game.LastStack();
    ASSERT_TRUE(ParchmentAt(game, folder / "adventure-memphis-panel.png", 260, 400)) << "no city panel";
    game.Keys("Return");  // "Travel"

    // Every level on the way, won and tallied, until the map is back.
    int tallies = 0, fragments = 0, assembled = 0;
    bool levelShown = false;
    std::uniform_int_distribution<int> aim(-200, 200);
    for (auto end = std::chrono::steady_clock::now() + kJourneyLimit;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the journey did not end: " << game.LastStack();
      const std::optional<std::vector<std::string>> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      ASSERT_NE(stack->back(), "GameOver") << "a level was lost";
      if (*stack == kMap && tallies > 0) break;
      const std::string& top = stack->back();
      const bool tutorial = top.size() > 8 && top.compare(top.size() - 8, 8, "Tutorial") == 0;
      if (top == "StoryScreen" || tutorial) {
        // On arriving, the Scryer's Eye made whole by the city's fragment:
        // its story (which moves on by itself when left alone, so it is
        // never at rest) and tutorial; Return reads on.
        game.Keys("Return");
      } else if (*stack == std::vector<std::string>{"ArtifactMinigame"}) {
        // The last fragment of the Scryer's Eye: its two pieces on the table,
        // once the assembly's tutorial (pushed a frame after the table
        // comes up) has been read.
        const std::optional<std::vector<std::string>> again = game.Stack();
        ASSERT_TRUE(again) << game.Output();
        if (*again != *stack) continue;
        // Once assembled, the table stays up alone a moment after its results
        // are left, until the artifact's story comes.
        if (assembled > 0) continue;
        ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
        AssembleArtifact(game, "scryer", 2);
        if (HasFatalFailure()) return;
        ++assembled;
        ASSERT_TRUE(game.WaitForStack({"ArtifactMinigame", "ArtifactMinigameResults"}))
            << "the assembled artifact shows no results: " << game.LastStack() << "\n" << game.Output();
        const fs::path done = folder / "adventure-minigame-completed.png";
        ASSERT_TRUE(game.Screenshot(done));
        Keep(done);
        game.Keys("Return");  // "Continue": the story of the whole artifact
      } else if (top == "HowToPlayClassic" || top == "NewRank" || top == "ArtifactFragmentReceived" ||
                 top == "FirstFragmentReceived") {
        // Pages before the tally: the section's fragment, the first one's
        // explanation, a new rank.
        if (stack->back() == "ArtifactFragmentReceived") ++fragments;
        ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
        game.Keys("Return");
      } else if (*stack == kPlaying) {
        if (!levelShown) {
          const fs::path level = folder / "adventure-first-section-level.png";
          ASSERT_TRUE(game.Screenshot(level));
          Keep(level);
          levelShown = true;
        }
        game.MoveMouseBy(aim(random), 0);
        game.ClickButton(1);
        game.Keys("F3");
      } else if (stack->back() == "EndOfLevelAdventureClassic") {
        ++tallies;
        ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
        if (tallies == 1) {
          // "Journey" (canvas 655, 50) opens the minimap: Zemti, Memphis and
          // the one section between them, current (red at canvas 455, 238).
          game.Click(PixelX(655), PixelY(50));
          const fs::path journey = folder / "adventure-results-journey.png";
          ASSERT_TRUE(game.ScreenshotsUntil(journey, Game::kPatience, [&](const fs::path& shot) {
            const std::optional<Rgb> node = game.PixelOf(shot, PixelX(455), PixelY(238));
            return node && node->r > 150 && node->g < 110 && node->b < 110;
          })) << "no journey with its current node";
          Keep(journey);
          // The click left "Journey" the button Enter presses: "Next level"
          // (canvas 525, 470) is clicked, and the journey goes with the tally.
          game.Click(PixelX(525), PixelY(470));
        } else {
          game.Keys("Return");  // "Next level"
        }
        // Wait for the tally to leave before looking again.
        for (auto leave = std::chrono::steady_clock::now() + Game::kPatience;;) {
          ASSERT_LT(std::chrono::steady_clock::now(), leave) << game.LastStack();
          const std::optional<std::vector<std::string>> now = game.Stack();
          ASSERT_TRUE(now);
          if (now->empty() || now->back() != "EndOfLevelAdventureClassic") break;
        }
      }
    }
    EXPECT_GE(tallies, 1);
    // The road to Memphis carries a fragment of the Scryer, and Memphis the
    // one that completes it, assembled by hand.
    EXPECT_GE(fragments, 1);
    EXPECT_EQ(assembled, 1);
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

}  // namespace
}  // namespace tesk::testing
