// A damaged data file whose error the player declines ("No" in its report
// box) stops the game in order wherever the error arrives: the error shown,
// the settings saved, exit code 1, no crash report.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/GameProcess.h"

namespace tesk::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DataErrorEndToEnd : public GameTest {
 protected:
  // Writes `bytes` as the game copy's (GameCopy) locale/fonts/<name>, in a
  // language folder whose files stand in front of the installed data's.
  void DamagedFont(const std::string& name, const std::string& bytes) {
    const fs::path fonts = folder / "game" / "Locales" / "English" / "locale" / "fonts";
    fs::create_directories(fonts);
    std::ofstream(fonts / name, std::ios::binary) << bytes;
  }
  std::string InstalledFont(const std::string& name) const {
    return ReadWholeFile(program.parent_path() / "data" / "locale" / "fonts" / name);
  }
  std::vector<std::string> Environment(const std::string& policy) const {
    std::vector<std::string> environment = GameEnvironment(folder);
    environment.push_back("ZEMTI_MSGBOX_POLICY=" + policy);
    return environment;
  }
  bool SettingsSaved() const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data", error)) {
      if (entry.path().filename() == "GameVars.txt") return true;
    }
    return false;
  }
  std::vector<std::string> CrashReports() const {
    std::vector<std::string> reports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "cwd", error)) {
      if (entry.path().extension() == ".mdmp") reports.push_back(entry.path().filename().string());
    }
    return reports;
  }
};

TEST_F(DataErrorEndToEnd, AFontErrorDeclinedStopsTheGameInOrder) {
  // The engine font is read while the subsystems start; the menu font later,
  // when the menus are drawn.
  std::string flipped = InstalledFont("Engine_Common.fontdef");
  const std::size_t glyph = flipped.find("Position", flipped.find("FontChar \"A\""));
  ASSERT_NE(glyph, std::string::npos);
  flipped[glyph] ^= 0x01;  // "Qosition": no property of a glyph
  const std::string cut = InstalledFont("MenuText_Common.fontdef").substr(0, 5000);
  ASSERT_EQ(cut.size(), 5000u);
  const struct {
    const char* font;
    std::string bytes;
  } cases[] = {{"Engine_Common.fontdef", flipped}, {"MenuText_Common.fontdef", cut}};
  const fs::path game = GameCopy();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    fs::remove_all(folder / "data");
    fs::remove_all(folder / "game" / "Locales");
    DamagedFont(c.font, c.bytes);
    GameProcess run(game, {"-PlayCinematics", "0"}, Environment("no"), folder / "cwd",
                    folder / (std::string(c.font) + ".txt"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Wait(180s)) << run.Output();
    const std::string output = run.Output();
    EXPECT_EQ(run.ExitCode(), 1) << output;
    EXPECT_NE(output.find(std::string("locale/fonts/") + c.font), std::string::npos) << output;
    EXPECT_NE(output.find("The game cannot go on, and the program will close."), std::string::npos) << output;
    EXPECT_TRUE(SettingsSaved()) << output;
    EXPECT_TRUE(CrashReports().empty()) << output;
  }
}

}  // namespace
}  // namespace tesk::testing
