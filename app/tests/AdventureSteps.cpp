#include "app/tests/AdventureSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "testing/ArtifactAssembly.h"

namespace tesk::testing {

namespace fs = std::filesystem;
using Stack = std::vector<std::string>;

const std::vector<std::string> kAdventureMap = {"CampaignMap", "CampaignMapHud"};
const std::vector<std::string> kAdventureCityPanel = {"CampaignMap", "CampaignMapHud", "CampaignMapCity"};

int AdventurePixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
int AdventurePixelY(float y) { return static_cast<int>(y * 1.5f); }

bool IsParchment(const Rgb& p) { return p.r > 200 && p.g > 190 && p.b > 140; }

void MoveMouseInSteps(DrivenGame& game, int dx, int dy) {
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

bool ParchmentAt(DrivenGame& game, const fs::path& png, int x, int y) {
  return game.ScreenshotsUntil(png, DrivenGame::kPatience, [&](const fs::path& shot) {
    const std::optional<Rgb> p = game.PixelOf(shot, x, y);
    return p && IsParchment(*p);
  });
}

void OpenCityPanel(DrivenGame& game, MapPoint pointer, MapPoint city) {
  // The pointer stops at the map's left end (x 0 or the play area's -57):
  // from there it goes to 70 units left of the city, its hot spot 5 units
  // above the pointer, then walks right in steps of 10 units, clicking,
  // until the city (within 32 units of the hot spot) opens its panel.
  MoveMouseInSteps(game, -4200, 0);
  const float startX = city.x - 70.0f;
  MoveMouseInSteps(game, static_cast<int>((startX - 0.0f) * 1.5f),
                   static_cast<int>((city.y + 5.0f - pointer.y) * 1.5f));
  bool opened = false;
  for (int step = 0; step < 14 && !opened; ++step) {
    game.ClickButton(1);
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    opened = *stack == kAdventureCityPanel;
    if (!opened) MoveMouseInSteps(game, 15, 0);
  }
  ASSERT_TRUE(opened) << "the city at " << city.x << ", " << city.y << " was not found: " << game.LastStack();
  ASSERT_TRUE(game.WaitForStack(kAdventureCityPanel)) << game.LastStack();
}

void AssembleArtifact(DrivenGame& game, const fs::path& dataFolder, const std::string& prefix, int fragments,
                      const fs::path& scratch, const fs::path& heldPicture) {
  std::string why;
  const std::vector<PieceDrag> drags =
      PlanArtifactAssembly(ArtifactLayerPictures(dataFolder, prefix, fragments), &why);
  ASSERT_EQ(drags.size(), static_cast<std::size_t>(fragments)) << why;
  for (std::size_t i = 0; i < drags.size(); ++i) {
    const WindowPoint from = CanvasToWindow(drags[i].press, 1024, 768);
    const WindowPoint to = CanvasToWindow(drags[i].drop, 1024, 768);
    const WindowPoint check = CanvasToWindow(drags[i].check, 1024, 768);
    const WindowPoint check2 = CanvasToWindow(drags[i].check2, 1024, 768);
    const auto near = [](const std::optional<Rgb>& p, int r, int g, int b) {
      return p && std::abs(p->r - r) < 40 && std::abs(p->g - g) < 40 && std::abs(p->b - b) < 40;
    };
    // Both far parts of the piece on their own places: the piece is whole
    // under the pointer over its place.
    const auto over = [&](const fs::path& shot) {
      const PieceDrag& d = drags[i];
      return near(game.PixelOf(shot, check.x, check.y), d.checkR, d.checkG, d.checkB) &&
             near(game.PixelOf(shot, check2.x, check2.y), d.check2R, d.check2G, d.check2B);
    };
    const fs::path before = scratch / "minigame-before.png";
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
    const fs::path held = scratch / "minigame-mid-drag.png";
    int seen = 0;  // pictures in a row showing it
    for (auto end = std::chrono::steady_clock::now() + DrivenGame::kPatience;
         seen < 2 && std::chrono::steady_clock::now() < end;) {
      ASSERT_TRUE(game.ScreenshotNow(held));
      seen = over(held) ? seen + 1 : 0;
    }
    ASSERT_GE(seen, 2) << "piece " << i << " did not grow over its place";
    if (i == 0 && !heldPicture.empty()) {
      std::error_code ignored;
      fs::copy_file(held, heldPicture, fs::copy_options::overwrite_existing, ignored);
    }
    game.ReleaseButton(1);
    ASSERT_TRUE(game.Stack()) << game.Output();
  }
}

void PlayJourney(DrivenGame& game, const Journey& journey, JourneyReport* report) {
  const Stack playing = {"Playing", "Classic_Hud"};
  const auto picture = [&](const std::string& name) {
    if (journey.picture) journey.picture(name);
  };
  const auto met = [&](const std::string& top) {
    if (std::find(report->screens.begin(), report->screens.end(), top) == report->screens.end())
      report->screens.push_back(top);
  };
  std::mt19937 random(journey.seed);
  std::uniform_int_distribution<int> aim(-200, 200);
  bool levelShown = false;
  std::string lastJar;  // the stack of the award last counted
  for (auto end = std::chrono::steady_clock::now() + journey.limit;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the journey did not end: " << game.LastStack();
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    ASSERT_FALSE(stack->empty()) << game.Output();
    ASSERT_NE(stack->back(), "GameOver") << "a level was lost";
    if (*stack == kAdventureMap && report->tallies > 0) break;
    const std::string& top = stack->back();
    met(top);
    if (top != "CanopicJarAward") lastJar.clear();
    const bool tutorial = top.size() > 8 && top.compare(top.size() - 8, 8, "Tutorial") == 0;
    if (top == "StoryScreen" || tutorial) {
      // The story of a completed artifact (which moves on by itself when
      // left alone, so it is never at rest) and its tutorial: Return reads
      // on.
      game.Keys("Return");
    } else if (top == "CanopicJarAward") {
      // The held jars fly into the display after the tally, then the next
      // level comes by itself.
      if (lastJar.empty()) {
        ++report->jarAwards;
        picture("jar-award");
        lastJar = top;
      }
    } else if (*stack == Stack{"ArtifactMinigame"}) {
      // The table, once the assembly's tutorial (pushed a frame after the
      // table comes up) has been read. Once assembled, the table stays up
      // alone a moment after its results are left, until the story comes.
      const std::optional<Stack> again = game.Stack();
      ASSERT_TRUE(again) << game.Output();
      if (*again != *stack || report->assembled > 0) continue;
      ASSERT_FALSE(journey.artifactPrefix.empty()) << "an assembly table nobody expected";
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      ASSERT_NO_FATAL_FAILURE(AssembleArtifact(game, journey.dataFolder, journey.artifactPrefix,
                                               journey.artifactFragments, journey.scratch,
                                               journey.scratch / "minigame-held.png"));
      picture("minigame-held");
      ++report->assembled;
      ASSERT_TRUE(game.WaitForStack({"ArtifactMinigame", "ArtifactMinigameResults"}))
          << "the assembled artifact shows no results: " << game.LastStack() << "\n" << game.Output();
      picture("minigame-completed");
      game.Keys("Return");  // "Continue": the story of the whole artifact
    } else if (top == "HowToPlayClassic" || top == "NewRank" || top == "ArtifactFragmentReceived" ||
               top == "FirstFragmentReceived" || top == "SunDiscFound") {
      // Pages before the tally: a found fragment, sun disc or captured
      // thief, the first fragment's explanation, a new rank.
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      if (top == "ArtifactFragmentReceived") {
        ++report->fragmentPages;
        picture("fragment-page");
      }
      game.Keys("Return");
    } else if (*stack == playing) {
      if (!levelShown) {
        picture("first-level");
        levelShown = true;
      }
      game.MoveMouseBy(aim(random), 0);
      game.ClickButton(1);
      game.Keys("F3");
    } else if (top == "EndOfLevelAdventureClassic") {
      ++report->tallies;
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      picture("tally");
      if (journey.onTally) {
        journey.onTally(report->tallies);
        if (::testing::Test::HasFatalFailure()) return;
      } else {
        game.Keys("Return");  // "Next level"
      }
      // The tally leaves before the next look.
      for (auto leave = std::chrono::steady_clock::now() + DrivenGame::kPatience;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), leave) << game.LastStack();
        const std::optional<Stack> now = game.Stack();
        ASSERT_TRUE(now);
        if (now->empty() || now->back() != "EndOfLevelAdventureClassic") break;
      }
    }
  }
}

}  // namespace tesk::testing
