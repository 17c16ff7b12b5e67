// A won level's results as a player sees them, on the sample level Vale01
// (classic, medium) in a 1024 x 768 window: the heads-up display's score
// grows as the player's shots make matches; a won level shows its tally,
// whose lines arrive and whose level score counts up to the level's figure.
// The rank goes by the total of the levels completed before, so the new
// player's first win shows no rank; played again ("RestartLevel", F9) and
// won, the level finds that total past the first ranks, and the new rank's
// page comes before the tally. "Details" explains the mode's score over the
// tally; a single level offers no "Next level", and "Main menu" leads back
// to the menus.
// The scripted player aims at random places with its own seed; the
// developer's F3 ("DestroyTrains") clears the trains to end the level, and
// F6 ("GivePoints 6000") gives the first level points of its own. The game
// runs at four tenths of its speed (F7, "ApplicationTimescale").
//
// Window pixels: canvas point (x, y) shows at (1.5 (x - 113.75), 1.5 y).
// The HUD's score (canvas 225..345 by 10..38) covers pixels 167..347 by
// 15..57; the tally's level score (canvas 465..715 by 294..318) pixels
// 527..902 by 441..477; the new rank's name (canvas 275..635 by 214..264)
// pixels 242..782 by 321..396; its OK (canvas 455, 332) pixel (512, 498);
// the tally's "Details" (canvas 275, 470) pixel (242, 705) and "Next
// level" (canvas 455, 470) pixel (512, 705); the details' "Close" (canvas
// 455, 416) pixel (512, 624).
// ZEMTI_KEEP_SCREENSHOTS names a folder that keeps the pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

const std::vector<std::string> kHowToPlay = {"Playing", "Classic_Hud", "HowToPlayClassic"};
const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};
const std::vector<std::string> kGameOver = {"Playing", "Classic_Hud", "GameOver"};
const std::vector<std::string> kNewRank = {"Playing", "Classic_Hud", "NewRank"};
// A level of the single-level campaign plays with the adventure's rules.
const std::vector<std::string> kTally = {"Playing", "Classic_Hud", "EndOfLevelAdventureClassic"};
constexpr std::chrono::seconds kPlayLimit{300};
constexpr const char* kStartsPlaying = "SceneViewport EVENT: StartPlaying";

struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kHudScore{167, 15, 347, 57};
constexpr Box kLevelScore{527, 441, 902, 477};
constexpr Box kRankName{242, 321, 782, 396};

// The HUD's warm light text; the tally's dark red score; the title gold.
bool IsHudInk(const Rgb& p) { return p.r > 215 && p.g > 190 && p.b > 110 && p.b < 215; }
bool IsScoreInk(const Rgb& p) { return p.r >= 80 && p.r <= 180 && p.g < 90 && p.b < 60 && p.r > 2 * p.g; }
bool IsTitleGold(const Rgb& p) { return p.r > 200 && p.g > 140 && p.g < 225 && p.b < 130; }

// How many pixels of the box show the ink, and how wide the inked columns
// spread (from the first to the last).
struct Ink {
  int count = 0;
  int width = 0;
};
template <typename IsInk>
std::optional<Ink> InkIn(const Game& game, const fs::path& png, const Box& box, IsInk isInk) {
  Ink ink;
  int first = -1, last = -1;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      const std::optional<Rgb> p = game.PixelOf(png, x, y);
      if (!p) return std::nullopt;
      if (!isInk(*p)) continue;
      ++ink.count;
      if (first < 0 || x < first) first = x;
      last = std::max(last, x);
    }
  }
  ink.width = first < 0 ? 0 : last - first + 1;
  return ink;
}

void Keep(const fs::path& png) {
  if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS"))
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
}

class EndOfLevelTallyEndToEnd : public WindowManagedGameTest {
 protected:
  // Shots at random places and the developer's F3 until the level is over;
  // false when it was lost.
  static bool WinTheLevel(Game& game, std::mt19937& random, std::uniform_int_distribution<int>& aim) {
    for (auto end = std::chrono::steady_clock::now() + kPlayLimit; std::chrono::steady_clock::now() < end;) {
      game.MoveMouse(aim(random), 620);
      game.ClickButton(1);
      game.Keys("F3");
      const std::optional<std::vector<std::string>> stack = game.Stack();
      if (!stack || *stack == kGameOver) {
        ADD_FAILURE() << "lost before winning: " << game.LastStack();
        return false;
      }
      if (*stack != kPlaying) return true;
    }
    ADD_FAILURE() << "the level did not end";
    return false;
  }
  // Screenshots of the tally until its level score stands still (its
  // count-up over), kept as `name`; the ink of the score then.
  std::optional<Ink> CountedLevelScore(Game& game, const std::string& name) {
    const fs::path tally = folder / name;
    std::optional<Ink> last;
    const bool settled = game.ScreenshotsUntil(tally, Game::kPatience, [&](const fs::path& png) {
      const std::optional<Ink> now = InkIn(game, png, kLevelScore, IsScoreInk);
      const bool same = now && last && now->count == last->count && now->width == last->width;
      last = now;
      return same && now->count > 0;
    });
    if (!settled) return std::nullopt;
    Keep(tally);
    return last;
  }
};

TEST_F(EndOfLevelTallyEndToEnd, MatchesRaiseTheScoreAndAWinPastARankShowsTheNewRankThenTheCountedTally) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-Load", "Vale01", "classic", "medium",
                                "-bind", "F6", "GivePoints 6000", "-bind", "F8", "GivePoints 40000", "-bind", "F9",
                                "RestartLevel", "-bind", "F7",
                                "ApplicationTimescale 0.4"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();

  // At four tenths of its speed the chain leaves the random shots time to
  // match before it reaches the end.
  ASSERT_TRUE(game.PressAndWaitForLog("F7", "Setting ApplicationTimescale to 0.4x")) << game.Log();

  // The score before any match.
  const fs::path start = folder / "hud-score-start.png";
  ASSERT_TRUE(game.Screenshot(start));
  const std::optional<Ink> before = InkIn(game, start, kHudScore, IsHudInk);
  ASSERT_TRUE(before);
  ASSERT_GT(before->count, 0) << "no score shown";
  Keep(start);

  // Shots at random places until the score has grown twice: the first
  // match's points, then a figure of more digits.
  std::mt19937 random(41);
  std::uniform_int_distribution<int> aim(150, 870);
  auto shootUntilTheScoreIsWiderThan = [&](const Ink& than, const fs::path& png) -> std::optional<Ink> {
    for (auto end = std::chrono::steady_clock::now() + kPlayLimit; std::chrono::steady_clock::now() < end;) {
      game.MoveMouse(aim(random), 620);
      game.ClickButton(1);
      if (!game.Screenshot(png)) return std::nullopt;
      const std::optional<Ink> now = InkIn(game, png, kHudScore, IsHudInk);
      if (now && now->width > than.width + 4) return now;
      const std::optional<std::vector<std::string>> stack = game.Stack();
      if (!stack || *stack != kPlaying) return std::nullopt;
    }
    return std::nullopt;
  };
  const fs::path firstMatch = folder / "hud-score-first-match.png";
  const std::optional<Ink> first = shootUntilTheScoreIsWiderThan(*before, firstMatch);
  ASSERT_TRUE(first) << "the score never grew; " << game.LastStack();
  Keep(firstMatch);
  const fs::path moreMatches = folder / "hud-score-more-matches.png";
  const std::optional<Ink> more = shootUntilTheScoreIsWiderThan(*first, moreMatches);
  ASSERT_TRUE(more) << "the score grew once only; " << game.LastStack();
  Keep(moreMatches);

  // The level is won, with points of its own that take a new player's total
  // past a rank (the sample's first three are at 0, 5,000 and 20,000): the
  // new rank's page comes first, then the tally.
  game.Keys("F6");
  ASSERT_TRUE(WinTheLevel(game, random, aim));
  auto readTheNewRank = [&](const char* png) {
    ASSERT_TRUE(game.WaitForStack(kNewRank)) << "no new rank: " << game.LastStack();
    const fs::path rank = folder / png;
    ASSERT_TRUE(game.Screenshot(rank));
    Keep(rank);
    const std::optional<Ink> rankName = InkIn(game, rank, kRankName, IsTitleGold);
    ASSERT_TRUE(rankName);
    EXPECT_GT(rankName->width, 60) << "no rank name on the page";
    game.Click(512, 498);
  };
  ASSERT_NO_FATAL_FAILURE(readTheNewRank("new-rank-first-win.png"));
  ASSERT_TRUE(game.WaitForStack(kTally)) << "no tally: " << game.LastStack();
  std::optional<Ink> firstScore = CountedLevelScore(game, "tally-first-win.png");
  ASSERT_TRUE(firstScore) << "the level score never stood still";
  // Six digits and a delimiter are at least four times as wide as one
  // digit (about 20 pixels at this size).
  EXPECT_GT(firstScore->width, 80) << "the level score shows too few digits";

  // Played again and won again with more points of its own, the level takes
  // the total past the next rank (60,000 at most): its page again, then the
  // tally.
  game.Keys("F9");
  // The level starts anew, past its how-to-play screen where it shows one.
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
       CountOccurrences(game.Log(), kStartsPlaying) < 2;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "not played again: " << game.LastStack();
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    if (*stack == kHowToPlay) game.Click(512, 512);
  }
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  game.Keys("F8");
  ASSERT_TRUE(WinTheLevel(game, random, aim));
  ASSERT_NO_FATAL_FAILURE(readTheNewRank("new-rank-second-win.png"));
  ASSERT_TRUE(game.WaitForStack(kTally)) << game.LastStack();
  std::optional<Ink> secondScore = CountedLevelScore(game, "tally-second-win.png");
  ASSERT_TRUE(secondScore) << "the level score never stood still";
  EXPECT_GT(secondScore->width, 60) << "the level score shows too few digits";

  // "Details": the level's mode explained over the tally; "Close" returns.
  game.Click(242, 705);
  std::vector<std::string> details = kTally;
  details.push_back("ExtendedStats");
  ASSERT_TRUE(game.WaitForStack(details)) << game.LastStack();
  const fs::path explained = folder / "details.png";
  ASSERT_TRUE(game.Screenshot(explained));
  Keep(explained);
  game.Click(512, 624);
  ASSERT_TRUE(game.WaitForStack(kTally)) << game.LastStack();

  // A single level has no next one: where "Next level" stands on the
  // adventure's tally there is nothing to click (the click is handled before
  // the key that follows it); "Main menu" leads back to the menus.
  game.Click(512, 705);
  ASSERT_TRUE(game.PressAndWaitForLog("F7", "Setting ApplicationTimescale to 0.4x", Game::kPatience)) << game.Log();
  ASSERT_EQ(game.Stack(), std::optional<std::vector<std::string>>(kTally)) << "a hidden Next level answered";
  const fs::path tallyAlone = folder / "tally-single-level.png";
  ASSERT_TRUE(game.Screenshot(tallyAlone));
  Keep(tallyAlone);
  game.Click(842, 705);
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  const std::string log = game.Log() + game.Output();
  for (const char* text : {"ASSERTION FAILURE", "Unknown style", "unkown texture", "There is no end-of-level screen"})
    EXPECT_EQ(log.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace tesk::testing
