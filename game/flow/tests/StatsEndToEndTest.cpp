// The player's statistics and adventure progress in the built game on the
// sample data, as a developer gives them from the console: a new player's
// game gives the Scarab, the sun disc SunDisc1 and every city of the
// adventure; the 18th city makes the player a traveler, and the notice of
// that achievement slides in over the main menu (the game slowed to a fifth
// of its speed, so that a screenshot finds it whole). Quitting saves the profile
// and the next start reads it back; the file, read by the test after that
// second game, still holds the artifact with its fragments, the disc, the
// 18 cities and the achievement. Neither game logs a missing picture or a
// profile or data error.
//
// Window pixels of the 1024 x 768 window: the canvas shows x 113.75 to
// 796.25 at 1.5 pixels per unit, so the notice's band (canvas 135..775 by
// 0..22) covers pixels 32..992 by 0..33.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsChunkFormat.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

const char* const kPlayer = "Tess Rowe";
const char* const kGive = "GiveArtifact Scarab; GiveSunDisc SunDisc1; GiveAllCities";

// Pixels along the band's top and bottom rows: once the band has slid in
// whole, both rows show it.
std::vector<std::pair<int, int>> BannerGrid() {
  std::vector<std::pair<int, int>> points;
  for (int y : {3, 30})
    for (int x = 45; x <= 975; x += 15) points.emplace_back(x, y);
  return points;
}

// The players' records as the game saved them last.
bool ReadSavedStats(const fs::path& profile, StatsChunkContents* stats, std::string* problem) {
  const std::string bytes = ReadWholeFile(profile);
  const ProfileFileLayout layout = ParseProfileFile(bytes);
  const auto chunk = layout.chunks.find("Stats system");
  if (!layout.damage.empty() || chunk == layout.chunks.end()) {
    *problem = "no sound chunk \"Stats system\" in " + profile.string() + " " + layout.damage;
    return false;
  }
  if (chunk->second.version != kStatsChunkVersion) {
    *problem = "the chunk has version " + std::to_string(chunk->second.version);
    return false;
  }
  ProfileInput in(std::string_view(bytes).substr(chunk->second.position, chunk->second.size));
  return ReadStatsChunk(in, stats, problem);
}

// Nothing the sample data should ever make the game say.
void ExpectNoDataErrors(const Game& game) {
  const std::string log = game.Log() + game.Output();
  for (const char* text : {"Could not load image for texture", "could not be read", "Parse error", "is missing",
                           "skipping read", "ASSERTION FAILURE"})
    EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
}

class StatsEndToEnd : public WindowManagedGameTest {};

TEST_F(StatsEndToEnd, GivenProgressAndTheTravelerAchievementOutlastARestart) {
  const std::vector<std::string> arguments =
      Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F6", kGive, "-bind", "F7",
                          "ApplicationTimescale 0.2"});
  {
    Game game(program, arguments, folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer(kPlayer)) << game.LastStack() << "\n" << game.Output();

    // At a fifth of the game's speed the notice stays 15 s, time enough for
    // a busy machine's screenshots to find it whole.
    ASSERT_TRUE(game.PressAndWaitForLog("F7", "Setting ApplicationTimescale to 0.2x")) << game.Log();
    // The main menu without the notice, then the console line.
    const fs::path before = folder / "menu.png";
    ASSERT_TRUE(game.Screenshot(before));
    std::vector<Rgb> plain;
    for (auto [x, y] : BannerGrid()) plain.push_back(*game.PixelOf(before, x, y));
    game.Keys("F6");

    // The notice: most of the banner's area changes while it is shown.
    const fs::path notice = folder / "traveler-notice.png";
    const bool shown = game.ScreenshotsUntil(notice, Game::kPatience, [&](const fs::path& png) {
      const auto grid = BannerGrid();
      std::size_t changed = 0;
      for (std::size_t i = 0; i < grid.size(); ++i) {
        const auto now = game.PixelOf(png, grid[i].first, grid[i].second);
        if (!now) return false;
        const int d = std::abs(now->r - plain[i].r) + std::abs(now->g - plain[i].g) + std::abs(now->b - plain[i].b);
        changed += d > 60 ? 1 : 0;
      }
      return changed * 10 >= grid.size() * 8;
    });
    EXPECT_TRUE(shown) << "no achievement notice over the main menu; last picture " << notice << "\n"
                       << game.Output();
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS"))
      fs::copy_file(notice, fs::path(keep) / "traveler-notice.png", fs::copy_options::overwrite_existing);

    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    ExpectNoDataErrors(game);
  }

  const fs::path profile = FindFileBelow(folder, std::string(kPlayer) + ".prf");
  ASSERT_FALSE(profile.empty()) << "no profile of " << kPlayer;
  {
    // The second game reads the profile at start-up and saves it again at
    // its end: what the file holds now went through the game's own read.
    Game again(program, Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0"}), folder, "again.txt");
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
    ASSERT_TRUE(again.FindWindow()) << again.Output();
    ASSERT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    ASSERT_TRUE(again.RequestClose());
    ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
    ExpectNoDataErrors(again);
  }

  StatsChunkContents stats;
  std::string problem;
  ASSERT_TRUE(ReadSavedStats(profile, &stats, &problem)) << problem;
  EXPECT_EQ(stats.givenArtifacts, std::vector<std::string>{"Scarab"});
  // "Artifacts.txt" gives the Scarab three fragments.
  EXPECT_EQ(stats.givenFragments,
            (std::vector<std::string>{"Scarab_fragment_01", "Scarab_fragment_02", "Scarab_fragment_03"}));
  EXPECT_EQ(stats.sunDiscs, std::vector<std::string>{"SunDisc1"});
  EXPECT_EQ(stats.visitedCities.size(), 18u);
  EXPECT_EQ(stats.visitedCities.front(), "Zemti");
  EXPECT_EQ(stats.visitedCities.back(), "Hotan");
  ASSERT_EQ(stats.achievements.size(), std::size_t{kAchievementCount});
  EXPECT_EQ(stats.achievements[kAchievementTraveler], 1u);
  for (std::size_t i = 0; i < stats.achievements.size(); ++i)
    if (i != kAchievementTraveler) EXPECT_EQ(stats.achievements[i], 0u) << "achievement " << i;
}

}  // namespace
}  // namespace tesk::testing
