// The sample game's style and screen files read without a single error, and
// the screens the game asks for by name are there.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/NoCaseString.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

namespace fs = std::filesystem;

// Every picture and animation exists.
class AnyPicture : public UIImageLibrary {
 public:
  UIImageSequence* GetImage(const TeskPath&, bool, bool) override { return &m_sequence; }
  UIImageSequence* GetAnimation(const std::string&) override { return &m_sequence; }

 private:
  FakeTexture m_texture{32, 32};
  FakeSequence m_sequence{{&m_texture}, true};
};

// The game's own kinds (registered by the game, above this layer) as the
// sample screens use them: a plain widget that also reads their keys.
class GameKindStandIn : public UIWidget {
 public:
  const char* GetTypeName() const override { return "GameKind"; }
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override {
    if (CompareNoCase(key, "EventToFireOnDraw") == 0) {
      buffer.ReadString();
    } else {
      UIWidget::ParseAttribute(key, buffer);
    }
  }
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleScreens : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    SetUIImageLibrary(&pictures);
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    data = fs::path(source ? source : ".") / "data";
    for (const char* kind : {"GameDrawCallback", "PowerupDurationDisplay", "PuzzleAmmoQueue"}) {
      if (!MakeUIWidget(kind)) RegisterUIWidgetType(kind, [] { return new GameKindStandIn; });
    }
  }
  AnyPicture pictures;
  fs::path data;
};

TEST_F(SampleScreens, StylesAndScreensReadCleanly) {
  ASSERT_TRUE(fs::exists(data / "UIStyles.txt")) << data;
  ParseBuffer styles(Read(data / "UIStyles.txt"), "UIStyles.txt");
  styles.StripComments();
  ParseWidgetStyles(styles);
  std::vector<std::pair<std::string, std::string>> files = {
      {"UIScreenLayout.txt", Read(data / "UIScreenLayout.txt")}};
  std::vector<fs::path> screens;
  for (const auto& entry : fs::directory_iterator(data / "UIScreens")) screens.push_back(entry.path());
  std::sort(screens.begin(), screens.end());
  for (const fs::path& path : screens) files.emplace_back("UIScreens/" + path.filename().string(), Read(path));
  ui->BuildScreensFromTexts(files);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  EXPECT_FALSE(log.Contains("Unknown style")) << log.All();
  for (const char* name : {"MainMenu", "Playing", "Paused", "GameOver", "MessageBox", "InputBox", "Fade"}) {
    UIScreen* screen = Screen(name);
    ASSERT_TRUE(screen) << name;
    EXPECT_TRUE(screen->FindAnimation("In")) << name;
  }
  // What a classic or centipede level asks for by name; the heads-up
  // displays close with "Closed" when the level ends.
  for (const char* name : {"Classic_LevelIntro", "HowToPlayClassic", "Centipede_LevelIntro", "HowToPlayCentipede",
                           "IntroduceReflector", "IntroduceWildBall"}) {
    EXPECT_TRUE(Screen(name)) << name;
  }
  for (const char* name : {"Classic_Hud", "Centipede_Hud"}) {
    UIScreen* screen = Screen(name);
    ASSERT_TRUE(screen) << name;
    EXPECT_TRUE(screen->FindAnimation("Closed")) << name;
  }
  // The main menu's entrance uses every kind of command.
  EXPECT_EQ(Screen("MainMenu")->FindAnimation("In")->GetInitCommandCount(), 4u);
  const std::string menu = Read(data / "UIScreens/MainMenu.txt");
  for (const char* keyword : {"consoleCommand", "moveWidget", "rotateWidget", "sizeWidget", "teleportWidget",
                              "colorWidget", "scaleWidgetText", "moveScreen", "colorScreen", "init widget",
                              "init screen", "showWidget", "hideWidget"}) {
    EXPECT_NE(menu.find(keyword), std::string::npos) << keyword;
  }
}

}  // namespace
}  // namespace tesk::uitests

namespace tesk::uitests {
namespace {

// Cut short anywhere, the sample files are read to an error or to their end:
// never a crash or a reader that runs on.
TEST_F(SampleScreens, EveryCutOfTheSampleFilesEndsCleanly) {
  const std::string styles = Read(data / "UIStyles.txt");
  const std::string menu = Read(data / "UIScreens/MainMenu.txt");
  ASSERT_FALSE(styles.empty());
  ASSERT_FALSE(menu.empty());
  for (std::size_t cut = 0; cut < styles.size(); cut += 7) {
    ClearWidgetStyles();
    ParseBuffer buffer(styles.substr(0, cut), "UIStyles.txt");
    buffer.StripComments();
    try {
      ParseWidgetStyles(buffer);
    } catch (const TeskException&) {
    }
  }
  for (std::size_t cut = 0; cut < menu.size(); cut += 5) {
    ui->BuildScreensFromTexts({{"UIScreens/MainMenu.txt", menu.substr(0, cut)}});
  }
  ui->BuildScreensFromTexts({{"UIScreens/MainMenu.txt", menu}});
  EXPECT_TRUE(Screen("MainMenu"));
}

}  // namespace
}  // namespace tesk::uitests
