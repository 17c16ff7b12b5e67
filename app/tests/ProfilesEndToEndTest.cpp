// The profile dialogs in the running game under X: on a fresh user folder the
// game opens the new-player box by itself; a name typed into it and Enter
// create the player (its ".prf" file and "Profiles.dat" appear) and thank
// them; the players' screen then lists it, selected. The new player owns
// the free ball set and shooter and is the one playing at the next start.
// On the options screen a louder music setting, confirmed, is kept across
// restarts. The screen stack is read back through a key bound to
// "ShowScreenStack".

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = tesk::testing::DrivenGame;
using tesk::testing::WaitForFile;

// What the game keeps of a player in its chunk "Zemti4 Profile Data".
struct ProfileData {
  bool found = false;
  float musicVolume = -1;
  std::string selectedBallSet, selectedShooter;
  std::vector<std::string> ballSets, shooters;
};

ProfileData ReadProfileData(const fs::path& file) {
  const std::string bytes = tesk::testing::ReadWholeFile(file);
  ProfileData data;
  const std::string name = "Zemti4 Profile Data";
  std::size_t at = bytes.find(name);
  if (at == std::string::npos) return data;
  at += name.size() + 8;  // version, size
  auto u32 = [&](std::size_t& p) {
    std::uint32_t v = 0;
    if (p + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + p, 4);
    p += 4;
    return v;
  };
  auto str = [&](std::size_t& p) {
    const std::uint32_t n = u32(p);
    std::string s = p + n <= bytes.size() ? bytes.substr(p, n) : std::string();
    p += n;
    return s;
  };
  for (int table = 0; table < 3; ++table) {
    const std::uint32_t count = u32(at);
    for (std::uint32_t i = 0; i < count && at < bytes.size(); ++i) {
      str(at);
      ++at;
    }
  }
  ++at;  // detail
  std::uint32_t bits = u32(at);
  std::memcpy(&data.musicVolume, &bits, 4);
  at += 4;  // effects volume
  data.selectedBallSet = str(at);
  data.selectedShooter = str(at);
  for (std::uint32_t n = u32(at), i = 0; i < n && at < bytes.size(); ++i) data.ballSets.push_back(str(at));
  for (std::uint32_t n = u32(at), i = 0; i < n && at < bytes.size(); ++i) data.shooters.push_back(str(at));
  data.found = at <= bytes.size();
  return data;
}

class ProfilesEndToEnd : public tesk::testing::DrivenGameTest {};

using tesk::testing::PixelX;
using tesk::testing::PixelY;

TEST_F(ProfilesEndToEnd, AFreshGameAsksForANameAndTheNewPlayerIsListed) {
  // The dialog opens over the main menu, where the start-up ends.
  Game game(program, Game::WithStackKey({"-bind", "F6", "PushDialog Profiles", "-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();

  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  EXPECT_FALSE(fs::exists(profiles / "Ann Lee.prf"));
  game.Type("Ann Lee");
  game.Keys("Return");
  ASSERT_TRUE(WaitForFile(profiles / "Ann Lee.prf", Game::kPatience)) << game.Output();
  ASSERT_TRUE(WaitForFile(profiles / "Profiles.dat", Game::kPatience)) << game.Output();
  EXPECT_NE(tesk::testing::ReadWholeFile(profiles / "Profiles.dat").find("Ann Lee"), std::string::npos);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  EXPECT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();

  // The players' screen: the first row holds the new player, selected (drawn
  // over the warm selection band); the row below it is empty.
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
  const auto selected = game.Pixel(PixelX(600), PixelY(162));
  ASSERT_TRUE(selected);
  EXPECT_GT(selected->r - selected->b, 95) << selected->r << " " << selected->g << " " << selected->b;
  const auto empty = game.Pixel(PixelX(600), PixelY(190));
  ASSERT_TRUE(empty);
  EXPECT_LT(empty->r - empty->b, 90) << empty->r << " " << empty->g << " " << empty->b;

  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();

  // The player's game data: the free ball set and shooter, owned and in use.
  const ProfileData data = ReadProfileData(profiles / "Ann Lee.prf");
  ASSERT_TRUE(data.found);
  EXPECT_EQ(data.selectedBallSet, "normal");
  EXPECT_EQ(data.selectedShooter, "normal");
  EXPECT_EQ(data.ballSets, std::vector<std::string>{"normal"});
  EXPECT_EQ(data.shooters, std::vector<std::string>{"normal"});

  // The next start: no new-player box, Ann Lee is the one playing.
  Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  EXPECT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  EXPECT_EQ(tesk::testing::ReadWholeFile(profiles / "Profiles.dat").rfind("Ann Lee", 0), 0u);
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
}

// The options screen: a click far along the music slider, then "Confirm";
// the profile keeps the louder music, and a restart reads it back.
TEST_F(ProfilesEndToEnd, AConfirmedMusicVolumeOutlastsARestart) {
  const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  {
    Game game(program,
              Game::WithStackKey({"-bind", "F7", "PushDialog Options; event RefreshOptions", "-PlayCinematics", "0"}),
              folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Cleo")) << game.LastStack() << "\n" << game.Output();
    game.Keys("F7");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
    game.Click(PixelX(615), PixelY(112));  // four fifths along the music slider
    game.Click(PixelX(350), PixelY(432));  // "Confirm"
    EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  }
  const ProfileData saved = ReadProfileData(profiles / "Cleo.prf");
  ASSERT_TRUE(saved.found);
  EXPECT_GT(saved.musicVolume, 0.6f);
  const float chosen = saved.musicVolume;
  {
    Game again(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "again.txt");
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
    ASSERT_TRUE(again.FindWindow()) << again.Output();
    EXPECT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
    again.Keys("alt+F4");
    ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  }
  const ProfileData reread = ReadProfileData(profiles / "Cleo.prf");
  ASSERT_TRUE(reread.found);
  EXPECT_FLOAT_EQ(reread.musicVolume, chosen);
}

}  // namespace
