// The sample game's style and screen files read without a single error, and
// the screens the game asks for by name are there.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/tests/UITestSupport.h"
#include "testing/WindowCapture.h"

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
    auto is = [&key](const char* name) { return CompareNoCase(key, name) == 0; };
    if (is("EventToFireOnDraw") || is("EventToUpdatePowerupsOn") || is("EventToAddNewPowerupOn") ||
        is("EventToClearOn") || is("IndicatorBackgroundTexture") || is("IndicatorRingTexture") ||
        is("IndicatorOverlayTexture") || is("TrackPath") || is("EventToPopulateAmmoFrom") ||
        is("EventToPopFrontAmmoOn")) {
      buffer.ReadString();
    } else if (is("RingRadius")) {
      buffer.ReadFloat();
    } else if (is("StartPosition") || is("DeltaPosition")) {
      buffer.ReadVector2();
    } else if (is("LevelStartAngles")) {
      buffer.ReadVector4();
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

// Pictures as large as the built sample's own (the PNG header of
// "<name>.png" under the build's data folder), so that frames draw their
// borders as wide as in the game; pictures not found are 32 x 32.
class SampleSizedPictures : public UIImageLibrary {
 public:
  UIImageSequence* GetImage(const TeskPath& path, bool, bool) override { return Sized(path.GetRelativePath()); }
  UIImageSequence* GetAnimation(const std::string& name) override { return Sized(name); }
  // Whether the picture was read from the built data.
  bool Found(const std::string& name) { return Sized(name) && m_found[name]; }

 private:
  UIImageSequence* Sized(const std::string& name) {
    auto it = m_sequences.find(name);
    if (it != m_sequences.end()) return it->second.get();
    std::uint32_t width = 32, height = 32;
    const char* build = std::getenv("ZEMTI_BINARY_DIR");
    std::ifstream png(fs::path(build ? build : ".") / "bin" / "data" / (name + ".png"), std::ios::binary);
    unsigned char header[24] = {};
    m_found[name] = png.read(reinterpret_cast<char*>(header), sizeof header) && header[1] == 'P' && header[12] == 'I';
    if (m_found[name]) {
      auto be32 = [&](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | header[at + 3];
      };
      width = be32(16);
      height = be32(20);
    }
    m_textures.push_back(std::make_unique<FakeTexture>(width, height));
    auto& sequence = m_sequences[name];
    sequence = std::make_unique<FakeSequence>(std::vector<Texture*>{m_textures.back().get()}, true);
    return sequence.get();
  }
  std::vector<std::unique_ptr<FakeTexture>> m_textures;
  std::map<std::string, std::unique_ptr<FakeSequence>> m_sequences;
  std::map<std::string, bool> m_found;
};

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
  // Reads the sample styles, "UIScreenLayout.txt" and every file of UIScreens/.
  void BuildSampleScreens() {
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
  }

  // The same, with the English strings loaded first: the screens' texts
  // read as the player reads them. DeleteLocalizedStringTable afterwards.
  void BuildSampleScreensInEnglish() {
    english = std::make_unique<MemoryFileSystem>();
    english->AddMemoryTree("GameDataPath")
        .SetFile("locale/strings/English.txt", Read(data / "locale/strings/English.txt"));
    ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
    BuildSampleScreens();
    ui->SetScreensBuilt();
  }

  AnyPicture pictures;
  fs::path data;
  std::unique_ptr<MemoryFileSystem> english;
};

// The adventure's map screens: every one the campaign and its map name, the
// help window that the map fills and shows, the city panel's travel
// button shown or hidden by the map and answering with "CityOKClicked", and
// the display's way out of the adventure.
TEST_F(SampleScreens, TheCampaignMapScreensAnswerTheMapsEvents) {
  BuildSampleScreens();
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  for (const char* name : {"CampaignMap", "CampaignMapHud", "CampaignMapCity", "CanopicJars", "CliffhangerTransition",
                           "StoryScreen", "MapTutorial", "ArtifactAssemblyTutorial", "FinalCinematic01",
                           "FinalCinematic02", "ArtifactFragmentReceived", "FirstFragmentReceived"}) {
    EXPECT_TRUE(Screen(name)) << name;
  }
  ASSERT_TRUE(Screen("CampaignMapHud"));
  EXPECT_TRUE(Screen("CampaignMapHud")->FindAnimation("FadeIn"));
  EXPECT_TRUE(Screen("CampaignMapHud")->FindAnimation("FadeOut"));
  EXPECT_TRUE(Widget("CampaignMapHud", "EndAdventureCampaign"));

  ui->SetScreensBuilt();
  Run("GotoScreen CampaignMap");
  Step(0.5);
  Run("PushDialog CampaignMapHud");
  Step(0.5);
  UIWidget* help = Widget("CampaignMapHud", "MapHelp");
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->IsHiddenNow());
  NamedParams bag;
  bag.Set("Text", std::string("Go east"));
  for (const char* event : {"UIMapHelpText", "UIMapHelpMins", "UIMapHelpSize"}) EventSystem::Get().FireEvent(event, &bag);
  EventSystem::Get().FireEvent("MapDisplayHelpWindow");
  Step(0.1);
  EXPECT_FALSE(help->IsHiddenNow());
  EXPECT_EQ(UnicodeToUtf8(help->GetText()), "Go east");
  // The map left with its help up: the display that comes up next (after a
  // journey, or another player's) keeps its help window shut from its first
  // frame until the map puts up a help of its own.
  Run("PopDialog");
  Step(0.5);
  Run("PushDialog CampaignMapHud");
  for (int frame = 0; frame < 8; ++frame) {
    Step(0.05);
    EXPECT_TRUE(help->IsHiddenNow()) << "frame " << frame;
  }
  EventSystem::Get().FireEvent("MapDisplayHelpWindow");
  Step(0.1);
  EXPECT_FALSE(help->IsHiddenNow());

  UIWidget* travel = Widget("CampaignMapCity", "Travel");
  ASSERT_TRUE(travel);
  EventSystem::Get().FireEvent("UIHideTravelToCityButton");
  EXPECT_TRUE(travel->IsHiddenNow());
  EventSystem::Get().FireEvent("UIShowTravelToCityButton");
  EXPECT_FALSE(travel->IsHiddenNow());
  // The button's command, run as the screens run it, chooses the city.
  std::string command;
  boost::signals2::scoped_connection clicked = EventSystem::Get().RegisterHandler(
      "WidgetExecuteCommand", [&](const NamedParams& params) { params.Get("CommandString", &command); });
  travel->OnExecuteAction(NamedParams());
  ASSERT_FALSE(command.empty());
  int chosen = 0;
  boost::signals2::scoped_connection spy =
      EventSystem::Get().RegisterHandler("CityOKClicked", [&](const NamedParams&) { ++chosen; });
  Run("PushDialog CampaignMapCity");
  Step(0.5);
  Run(command);
  Step(0.5);
  EXPECT_EQ(chosen, 1) << command;
}

// The treasure room: an empty niche names, dimly, the deed that fills it;
// an owned achievement takes its niche's place (the niche's note goes), and
// the room emptied again shows every note.
TEST_F(SampleScreens, TheTreasureRoomsEmptyNichesNameTheirDeeds) {
  BuildSampleScreens();
  ui->SetScreensBuilt();
  Run("PushDialog TreasureRoom");
  Step(0.5);
  auto shown = [&](const char* widget) {
    UIWidget* w = Widget("TreasureRoom", widget);
    return w && !w->IsHiddenNow();
  };
  UIWidget* niche = Widget("TreasureRoom", "SlotDeadEye");
  ASSERT_TRUE(niche);
  EXPECT_NE(UnicodeToUtf8(niche->GetText()).find(UnicodeToUtf8(ExpandLocalizedText("#AchievementPerfectAccuracy"))),
            std::string::npos)
      << UnicodeToUtf8(niche->GetText());
  EventSystem::Get().FireEvent("UITreasureRoomReset");
  EventSystem::Get().FireEvent("AchievementDeadEyeAcquired");
  Step(0.1);
  EXPECT_TRUE(shown("DeadEye"));
  EXPECT_FALSE(shown("SlotDeadEye")) << "the niche's note under the owned achievement";
  EXPECT_TRUE(shown("SlotHumanNet"));
  EXPECT_FALSE(shown("HumanNet"));
  EventSystem::Get().FireEvent("UITreasureRoomReset");
  Step(0.1);
  EXPECT_TRUE(shown("SlotDeadEye"));
  EXPECT_FALSE(shown("DeadEye"));
  EXPECT_TRUE(shown("Hint"));
}

// While a level plays the pointer is held in the window and moves the
// shooter, so a button drawn on a level's display could never be clicked:
// the displays draw none (a hidden one may still listen to an event), and
// name the pause key instead.
TEST_F(SampleScreens, ALevelsDisplaysDrawNoButtonThePointerCannotReach) {
  BuildSampleScreens();
  for (const char* name : {"Playing", "Classic_Hud", "Centipede_Hud", "Survival_Hud", "CrossingTheNile_Hud",
                           "TreasureHunter_Hud", "Battle_Hud", "Puzzle_Hud"}) {
    SCOPED_TRACE(name);
    UIScreen* screen = Screen(name);
    ASSERT_TRUE(screen);
    for (const auto& widget : screen->GetWidgets()) {
      if (widget->GetTypeName() != std::string("Button")) continue;
      EXPECT_TRUE(widget->m_hidden) << widget->GetName() << " is drawn";
    }
    UIWidget* key = screen->FindWidget("PauseKey");
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->m_hidden);
  }
  // The pause menu still answers the game's request.
  ui->SetScreensBuilt();
  Run("GotoScreen Playing");
  Step(0.5);
  log.Mark();
  EventSystem::Get().FireEvent("UIShowPauseMenu");
  EXPECT_TRUE(log.Contains("\"Pause\"")) << log.All();  // the command ran (this test has no game)
}

// The statistics list the adventures finished on Insane only while the
// game offers Insane (once an adventure is finished), as the adventure's
// difficulty question does.
TEST_F(SampleScreens, TheStatisticsShowTheInsaneRowWhereInsaneIsOffered) {
  BuildSampleScreens();
  ui->SetScreensBuilt();
  auto shown = [&](const char* screen, const char* widget) {
    UIWidget* w = Widget(screen, widget);
    return w && !w->IsHiddenNow();
  };
  for (const bool offered : {false, true, false}) {
    SCOPED_TRACE(offered ? "offered" : "not offered");
    EventSystem::Get().FireEvent(offered ? "UIShowInsaneDifficultySelection" : "UIHideInsaneDifficultySelection");
    EXPECT_EQ(shown("difficultyAdventure", "Insane"), offered);
    EXPECT_EQ(shown("Stats1", "AdventuresInsaneCaption"), offered);
    EXPECT_EQ(shown("Stats1", "AdventuresInsane"), offered);
    EXPECT_TRUE(shown("Stats1", "AdventuresHardCaption"));
  }
}

// A jar handed over on the map comes up with the held jars' dialog and the
// new jar's own animation, which the map plays in place of the dialog's
// fade-in: the dialog is seen all the same.
TEST_F(SampleScreens, TheCanopicJarsDialogShowsWithTheNewJarsAnimation) {
  BuildSampleScreens();
  ui->SetScreensBuilt();
  Run("GotoScreen CampaignMap");
  Step(0.5);
  for (const char* jar : {"CanopicJar01", "CanopicJar04"}) {
    SCOPED_TRACE(jar);
    Run("PushDialog CanopicJars");
    EventSystem::Get().FireEvent(std::string("UIAnimate") + jar);
    Run(std::string("PlayUIAnim ") + jar + " CanopicJars");
    Step(1.0);
    UIWidget* frame = Widget("CanopicJars", "Frame");
    UIWidget* shown = Widget("CanopicJars", jar);
    ASSERT_TRUE(frame && shown);
    EXPECT_EQ(frame->GetDrawColor().a, 255) << "the dialog is not seen";
    EXPECT_FALSE(shown->IsHiddenNow());
    EXPECT_EQ(shown->GetDrawColor().a, 255);
    Run("PopDialog");
    Step(0.5);
  }
}

// A level's display shows in its four slots the canopic jars the player
// holds (the level's start resets them, then shows each held jar,
// "UIShowCanopicJar01"...), each jar centred where the end-of-stage award
// lands it; a jar's own award, flying in, hides the jar already there
// ("UIResetCanopicJar01"...).
TEST_F(SampleScreens, EveryLevelsDisplayShowsTheHeldJarsInTheirSlots) {
  BuildSampleScreens();
  ui->SetScreensBuilt();
  const auto fire = [](const std::string& event) { EventSystem::Get().FireEvent(event); };
  const auto centre = [](const UIWidget* w) { return w->m_definedPosition + w->m_size * 0.5f; };
  for (const char* hud : {"Classic_Hud", "Centipede_Hud", "Survival_Hud", "Battle_Hud"}) {
    SCOPED_TRACE(hud);
    Run(std::string("GotoScreen ") + hud);
    Step(1.0);
    fire("UIResetCanopicJars");
    fire("UIShowCanopicJar01");
    fire("UIShowCanopicJar03");
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      const std::string jar = "CanopicJar0" + std::to_string(n);
      UIWidget* shown = Widget(hud, jar);
      UIWidget* marker = Widget(hud, jar + "Marker");
      UIWidget* slot = Widget(hud, "CanopicJarSlot0" + std::to_string(n));
      ASSERT_TRUE(shown && marker && slot);
      EXPECT_EQ(shown->IsHiddenNow(), n == 2 || n == 4);
      EXPECT_EQ(centre(shown), marker->m_definedPosition);
      EXPECT_GE(shown->m_definedPosition.x, slot->m_definedPosition.x);
      EXPECT_LE(shown->m_definedPosition.x + shown->m_size.x, slot->m_definedPosition.x + slot->m_size.x);
    }
    fire("UIResetCanopicJar01");
    EXPECT_TRUE(Widget(hud, "CanopicJar01")->IsHiddenNow());
    EXPECT_FALSE(Widget(hud, "CanopicJar03")->IsHiddenNow());
    fire("UIResetCanopicJars");
    EXPECT_TRUE(Widget(hud, "CanopicJar03")->IsHiddenNow());
  }
}

// The finale's words stand in the dark sky of their picture, clear of the
// setting sun: under the whole box of the text, the picture is dark enough
// that the text's colour stands out at least three to one (the measure of
// large text; the drop shadow comes on top).
TEST_F(SampleScreens, TheFinalesWordsStandClearOfTheSun) {
  const char* built = std::getenv("ZEMTI_BINARY_DIR");
  if (!built) GTEST_SKIP() << "ZEMTI_BINARY_DIR is not set";
  BuildSampleScreens();
  // Relative luminance of an sRGB colour.
  const auto luminance = [](int r, int g, int b) {
    const auto linear = [](int c) {
      const double v = c / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  for (const char* name : {"FinalCinematic01", "FinalCinematic02"}) {
    SCOPED_TRACE(name);
    UIWidget* backdrop = Widget(name, "Backdrop");
    UIWidget* words = Widget(name, "Text");
    ASSERT_TRUE(backdrop && words);
    const ImageData picture = testing::ReadPicture(fs::path(built) / "bin/data/splash/02_vale.png");
    if (picture.GetWidth() == 0) GTEST_SKIP() << "the sample pictures have not been generated";
    const Rgba colour = words->GetTextColor(UIWS_NORMAL);
    const double text = luminance(colour.r, colour.g, colour.b);
    // The picture is stretched over the backdrop's box.
    const auto onPicture = [&](const Vector2& canvas) {
      const Vector2 in = canvas - backdrop->m_definedPosition;
      return Vector2(in.x * picture.GetWidth() / backdrop->m_size.x, in.y * picture.GetHeight() / backdrop->m_size.y);
    };
    const Vector2 from = onPicture(words->m_definedPosition);
    const Vector2 to = onPicture(words->m_definedPosition + words->m_size);
    double worst = 100.0;
    int worstY = -1;
    for (int y = std::max(0, static_cast<int>(from.y)); y < std::min<int>(picture.GetHeight(), to.y); ++y) {
      for (int x = std::max(0, static_cast<int>(from.x)); x < std::min<int>(picture.GetWidth(), to.x); ++x) {
        const Rgba p = picture.GetPixelColor(x, y);
        const double ratio = (text + 0.05) / (luminance(p.r, p.g, p.b) + 0.05);
        if (ratio < worst) {
          worst = ratio;
          worstY = y;
        }
      }
    }
    EXPECT_GE(worst, 3.0) << "at the picture's row " << worstY;
  }
}

// Every box that explains a mode or a new kind of shot at a level's start,
// every thief's story after its battle, and every story between levels (the
// intro's, the linear campaign's), shows its English text at its style's
// size: a sentence longer than the box wraps onto more lines rather than
// shrinking into one (an unwrapped line that does not fit is drawn smaller,
// down to a quarter of its size, and a story's shadow, drawn at its full
// offset, then reads as a second copy of the letters). Measured as the
// tests' text services measure: half the height a character.
TEST_F(SampleScreens, EveryHintBoxAndStoryShowsItsTextAtItsStylesSize) {
  ASSERT_NO_FATAL_FAILURE(BuildSampleScreensInEnglish());
  struct Kind {
    std::regex screens;
    const char* widget;
  };
  const Kind kinds[] = {{std::regex(R"((?:^|\n)screen ((?:HowToPlay|Introduce)\w+))"), "Text"},
                        {std::regex(R"((?:^|\n)screen (thief\d+BattleStoryScreen))"), "Story"},
                        {std::regex(R"((?:^|\n)screen (IntroCinematic|Story\w+Linear))"), "Story"}};
  for (const Kind& kind : kinds) {
    std::vector<std::string> boxes;
    for (const auto& entry : fs::directory_iterator(data / "UIScreens")) {
      const std::string text = Read(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), kind.screens), end; it != end; ++it) {
        boxes.push_back((*it)[1]);
      }
    }
    std::sort(boxes.begin(), boxes.end());
    ASSERT_FALSE(boxes.empty()) << kind.widget;
    for (const std::string& name : boxes) {
      SCOPED_TRACE(name);
      UIWidget* box = Widget(name, kind.widget);
      ASSERT_TRUE(box);
      const std::string shown = UnicodeToUtf8(box->GetText());
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown[0], '#') << "no English text";
      Run("GotoScreen " + name);
      Step(1.0);
      text.draws.clear();
      ui->Draw();
      int drawn = 0;
      for (const RecordingText::Draw& draw : text.draws) {
        if (draw.text != shown) continue;
        ++drawn;
        EXPECT_FLOAT_EQ(draw.height, box->GetFontHeight()) << shown;
      }
      EXPECT_GT(drawn, 0) << shown;
    }
  }
  DeleteLocalizedStringTable();
}

// Every level of every powerup says in the upgrade shop what it brings,
// beyond its number, and its row shows it at the style's size: a text
// longer than its box wraps onto a second line rather than shrinking (an
// unwrapped line that does not fit is drawn smaller). The levels' texts are
// those "PowerupRules.txt" names.
TEST_F(SampleScreens, EveryPowerupLevelSaysWhatItBringsAtItsStylesSize) {
  MemoryFileSystem files;
  files.AddMemoryTree("GameDataPath")
      .SetFile("locale/strings/English.txt", Read(data / "locale/strings/English.txt"));
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  BuildSampleScreens();
  ui->SetScreensBuilt();
  std::vector<std::string> keys;
  const std::string rules = Read(data / "PowerupRules.txt");
  static const std::regex description(R"re(description\s+"(#\w+)")re");
  for (std::sregex_iterator it(rules.begin(), rules.end(), description), end; it != end; ++it) {
    keys.push_back((*it)[1]);
  }
  ASSERT_GE(keys.size(), 16u);
  static const std::regex saysMore(R"(Level \d+: \S.*)");
  Run("GotoScreen PowerupUpgrades");
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const std::string shown = UnicodeToUtf8(ExpandLocalizedText(key));
    EXPECT_TRUE(std::regex_match(shown, saysMore)) << shown;
    for (const auto& [event, row] : {std::pair{"UIDisplayCurrentPowerupLevelDescription", "LevelText"},
                                     std::pair{"UIDisplayNextPowerupLevelDescription", "NextLevelText"}}) {
      NamedParams params;
      params.Set("Text", key);
      EventSystem::Get().FireEvent(event, &params);
      UIWidget* box = Widget("PowerupUpgrades", row);
      ASSERT_TRUE(box);
      Step(1.0);
      text.draws.clear();
      ui->Draw();
      int drawn = 0;
      for (const RecordingText::Draw& draw : text.draws) {
        if (shown.find(draw.text) == std::string::npos || draw.text.size() < 4) continue;
        ++drawn;
        EXPECT_FLOAT_EQ(draw.height, box->GetFontHeight() * box->m_textScale) << row << ": " << draw.text;
      }
      EXPECT_GT(drawn, 0) << row;
    }
  }
  DeleteLocalizedStringTable();
}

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
  // The puzzle's screens, and the game-over box's hidden "Skip level".
  for (const char* name : {"Puzzle_Hud", "Puzzle_LevelIntro", "HowToPlayPuzzle", "IntroduceColorReplacer"}) {
    EXPECT_TRUE(Screen(name)) << name;
  }
  ASSERT_TRUE(Screen("GameOver")->FindWidget("SkipLevel"));
  EXPECT_TRUE(Screen("GameOver")->FindWidget("SkipLevel")->IsHiddenNow());
  // The box says why the level was lost: the text the lost level sends.
  UIWidget* reason = Screen("GameOver")->FindWidget("Reason");
  ASSERT_TRUE(reason);
  NamedParams why;
  why.Set("Text", "The chain reached the end.");
  EventSystem::Get().FireEvent("UISetGameOverText", &why);
  EXPECT_EQ(UnicodeToUtf8(reason->GetText()), "The chain reached the end.");
  for (const char* name : {"Classic_Hud", "Centipede_Hud"}) {
    UIScreen* screen = Screen(name);
    ASSERT_TRUE(screen) << name;
    EXPECT_TRUE(screen->FindAnimation("Closed")) << name;
  }
  // Escape pauses a level of every mode from its heads-up display.
  for (const char* name : {"Classic_Hud", "Centipede_Hud", "Battle_Hud", "CrossingTheNile_Hud", "Puzzle_Hud",
                           "Survival_Hud", "TreasureHunter_Hud"}) {
    UIScreen* screen = Screen(name);
    ASSERT_TRUE(screen) << name;
    std::string escape;
    for (const UIOnAction& action : screen->GetActions()) {
      if (CompareNoCase(action.action, "escape") == 0) escape = action.command;
    }
    EXPECT_EQ(escape, "Pause") << name;
  }
  // The main menu's entrance uses every kind of command (its inits: the six
  // side buttons' text scales, the screen, the sun, the hint, the selection).
  EXPECT_EQ(Screen("MainMenu")->FindAnimation("In")->GetInitCommandCount(), 10u);
  const std::string menu = Read(data / "UIScreens/MainMenu.txt");
  for (const char* keyword : {"consoleCommand", "moveWidget", "rotateWidget", "sizeWidget", "teleportWidget",
                              "colorWidget", "scaleWidgetText", "moveScreen", "colorScreen", "init widget",
                              "init screen", "showWidget", "hideWidget"}) {
    EXPECT_NE(menu.find(keyword), std::string::npos) << keyword;
  }
}

// The widgets of every sample screen, each with the box it draws in: a
// "Pill" button draws its round ends (the style's left and right pieces,
// scaled as its body is to the box's height) outside its own box.
class SampleScreenBoxes : public SampleScreens {
 protected:
  struct Box {
    std::string name;
    float x0, y0, x1, y1;
    bool pill;
    bool moved = false;  // a copy where an animation takes the widget
    bool menuButton = false;  // a "MenuButton": x0..y1 include its edges
    bool frame = false;       // a "DialogFrame": x0..y1 is its parchment
    bool hidden = false;      // hidden until an event shows it
  };

  // The size of a generated picture (its PNG header), or `fallback` when
  // the data has not been built.
  static std::pair<float, float> PictureSize(const std::string& name, std::pair<float, float> fallback) {
    if (const char* built = std::getenv("ZEMTI_BINARY_DIR")) {
      std::ifstream png(fs::path(built) / "bin/data" / (name + ".png"), std::ios::binary);
      unsigned char h[24] = {};
      if (png.read(reinterpret_cast<char*>(h), sizeof h)) {
        return {static_cast<float>(h[16] << 24 | h[17] << 16 | h[18] << 8 | h[19]),
                static_cast<float>(h[20] << 24 | h[21] << 16 | h[22] << 8 | h[23])};
      }
    }
    return fallback;
  }
  struct ScreenBoxes {
    std::string file, screen;
    std::vector<Box> boxes;
  };

  std::vector<ScreenBoxes> ReadScreens() {
    float end = 16.0f;  // the generated "gfx/ui/pill_left" is 16 pixels wide
    if (const char* built = std::getenv("ZEMTI_BINARY_DIR")) {
      std::ifstream png(fs::path(built) / "bin/data/gfx/ui/pill_left.png", std::ios::binary);
      unsigned char header[24] = {};
      if (png.read(reinterpret_cast<char*>(header), sizeof header)) {
        end = static_cast<float>(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]);
      }
    }
    ParseBuffer styles(Read(data / "UIStyles.txt"), "UIStyles.txt");
    styles.StripComments();
    ParseWidgetStyles(styles);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(data / "UIScreens")) {
      files.emplace_back("UIScreens/" + entry.path().filename().string(), Read(entry.path()));
    }
    ui->BuildScreensFromTexts(files);
    // A menu button's edges lie outside its box, each as thick as its
    // picture at the box's size across it (the corners meet them).
    const float pillHeight = PictureSize("gfx/ui/pill_bg", {64.0f, 32.0f}).second;
    const auto [leftW, leftH] = PictureSize("gfx/ui/button_left", {5.0f, 64.0f});
    const auto [topW, topH] = PictureSize("gfx/ui/button_top", {256.0f, 5.0f});
    std::vector<ScreenBoxes> result;
    for (const auto& [path, text] : files) {
      ParseBuffer names(text, path);
      names.StripComments();
      for (std::string word = names.ReadToken(); !word.empty(); word = names.ReadToken()) {
        if (word != "screen") continue;
        UIScreen* screen = Screen(names.ReadToken());
        if (!screen) continue;
        ScreenBoxes entry{path, screen->GetName(), {}};
        for (const auto& widget : screen->GetWidgets()) {
          const Vector2 at = widget->m_definedPosition;
          const WidgetStyleInstance* style = widget->GetStyle();
          const std::string styleName = style && style->GetWidgetStyle() ? style->GetWidgetStyle()->GetName() : "";
          const bool pill = styleName == "Pill";
          // The ends are drawn at the body's scale: the box's height over the body's.
          const float ends = pill ? end * widget->m_size.y / pillHeight : 0.0f;
          Box box{widget->GetName(), at.x - ends, at.y, at.x + widget->m_size.x + ends, at.y + widget->m_size.y, pill};
          box.hidden = widget->m_hidden;
          box.frame = styleName == "DialogFrame";
          if (styleName == "MenuButton" && widget->GetTypeName() == std::string("Button")) {
            const float side = leftW * widget->m_size.y / leftH, edge = topH * widget->m_size.x / topW;
            box.menuButton = true;
            box.x0 -= side, box.x1 += side, box.y0 -= edge, box.y1 += edge;
          }
          entry.boxes.push_back(box);
        }
        result.push_back(std::move(entry));
      }
      // Where an animation moves a widget to a place of its own, the widget
      // is drawn there too.
      static const std::regex move(R"((?:moveWidget|teleportWidget) (\w+) .*?to absolute (-?[\d.]+) (-?[\d.]+))");
      for (std::sregex_iterator it(text.begin(), text.end(), move), done; it != done; ++it) {
        for (ScreenBoxes& screen : result) {
          if (screen.file != path) continue;
          for (std::size_t i = 0, n = screen.boxes.size(); i < n; ++i) {
            Box box = screen.boxes[i];
            if (box.name != (*it)[1].str()) continue;
            const float ends = box.pill ? end * (box.y1 - box.y0) / pillHeight : 0.0f;
            const float dx = std::stof((*it)[2].str()) - ends - box.x0, dy = std::stof((*it)[3].str()) - box.y0;
            box = {box.name + " (moved)", box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy, box.pill, true};
            screen.boxes.push_back(box);
          }
        }
      }
    }
    return result;
  }
};

// A dialog that comes over another and stands for it (the welcome once the
// new player's name is taken) covers its frame whole: no title or edge of
// the one below peeks out around it.
TEST_F(SampleScreenBoxes, ADialogShownInPlaceOfAnotherCoversItsFrame) {
  const std::vector<ScreenBoxes> screens = ReadScreens();
  const auto frameOf = [&](const std::string& screen) -> std::optional<Box> {
    for (const ScreenBoxes& entry : screens) {
      if (entry.screen != screen) continue;
      for (const Box& box : entry.boxes) {
        if (box.frame) return box;
      }
    }
    return std::nullopt;
  };
  for (const auto& [below, above] : {std::pair{"NewPlayer", "ThankYouKindred"}}) {
    SCOPED_TRACE(std::string(above) + " over " + below);
    const std::optional<Box> under = frameOf(below), over = frameOf(above);
    ASSERT_TRUE(under && over);
    EXPECT_LE(over->x0, under->x0);
    EXPECT_LE(over->y0, under->y0);
    EXPECT_GE(over->x1, under->x1);
    EXPECT_GE(over->y1, under->y1);
  }
}

// On every sample screen, no two pill buttons, ends included, come closer
// than a clear gap, and no small mark beside one (a label named "...Mark")
// is covered by one.
TEST_F(SampleScreenBoxes, PillButtonsWithTheirEndsOverlapNeitherEachOtherNorTheMarks) {
  constexpr float kGap = 6.0f;
  auto overlap = [](const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  auto apart = [&](const Box& a, const Box& b) {
    return a.x1 + kGap <= b.x0 || b.x1 + kGap <= a.x0 || a.y1 + kGap <= b.y0 || b.y1 + kGap <= a.y0;
  };
  int pills = 0;
  for (const ScreenBoxes& screen : ReadScreens()) {
    std::vector<Box> ends, marks;
    for (const Box& box : screen.boxes) {
      if (box.moved) continue;
      if (box.pill) {
        ends.push_back(box);
      } else if (box.name.size() > 4 && box.name.compare(box.name.size() - 4, 4, "Mark") == 0) {
        marks.push_back(box);
      }
    }
    pills += static_cast<int>(ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
      for (std::size_t k = i + 1; k < ends.size(); ++k) {
        EXPECT_TRUE(apart(ends[i], ends[k])) << screen.screen << ": " << ends[i].name << ", " << ends[k].name
                                             << " touch";
      }
      for (const Box& mark : marks) {
        EXPECT_FALSE(overlap(ends[i], mark)) << screen.screen << ": " << ends[i].name << " covers " << mark.name;
      }
    }
  }
  EXPECT_GT(pills, 10);
}

// Menu buttons, edges included: one standing on a dialog's frame lies on
// its parchment, within the frame's border, and no two of a screen that
// show together come closer than a clear gap.
TEST_F(SampleScreenBoxes, MenuButtonsWithTheirEdgesStayOnTheirParchmentAndApart) {
  constexpr float kGap = 6.0f;
  auto overlap = [](const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  int buttons = 0;
  for (const ScreenBoxes& screen : ReadScreens()) {
    if (screen.file == "UIScreens/DeveloperTests.txt") continue;
    std::vector<Box> frames, menuButtons;
    for (const Box& box : screen.boxes) {
      if (box.moved) continue;
      if (box.frame) frames.push_back(box);
      if (box.menuButton && !box.hidden) menuButtons.push_back(box);
    }
    buttons += static_cast<int>(menuButtons.size());
    for (std::size_t i = 0; i < menuButtons.size(); ++i) {
      const Box& b = menuButtons[i];
      for (const Box& f : frames) {
        if (!overlap(b, f)) continue;
        EXPECT_TRUE(b.x0 >= f.x0 && b.x1 <= f.x1 && b.y0 >= f.y0 && b.y1 <= f.y1)
            << screen.screen << ": " << b.name << " (" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1
            << ") stands out of " << f.name << " (" << f.x0 << ", " << f.y0 << ")-(" << f.x1 << ", " << f.y1 << ")";
      }
      for (std::size_t k = i + 1; k < menuButtons.size(); ++k) {
        const Box& o = menuButtons[k];
        const bool apart = b.x1 + kGap <= o.x0 || o.x1 + kGap <= b.x0 || b.y1 + kGap <= o.y0 || o.y1 + kGap <= b.y0;
        EXPECT_TRUE(apart) << screen.screen << ": " << b.name << " and " << o.name << " touch";
      }
    }
  }
  EXPECT_GT(buttons, 20);
}

// The map places its help window 5 units inside the visible area's right
// edge. Its style draws the border outside the window's box, pieces at
// their pixel size: the right edge and the corners beside it are at most 5
// pixels wide, or the border is cut off at the window's edge.
TEST_F(SampleScreenBoxes, TheMapHelpWindowsBorderFitsItsMarginInsideTheVisibleArea) {
  ReadScreens();
  UIScreen* hud = Screen("CampaignMapHud");
  ASSERT_NE(hud, nullptr);
  UIWidget* help = hud->FindWidget("MapHelp");
  ASSERT_TRUE(help && help->GetStyle() && help->GetStyle()->GetWidgetStyle());
  const std::string styleName = help->GetStyle()->GetWidgetStyle()->GetName();
  std::istringstream styles(Read(data / "UIStyles.txt"));
  bool inStyle = false;
  int pieces = 0;
  for (std::string line; std::getline(styles, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "WidgetStyle") inStyle = second == styleName;
    if (!inStyle || (first != "Right" && first != "TopRightCorner" && first != "BottomRightCorner")) continue;
    std::string picture;
    for (std::string word; words >> word;) picture = word;
    if (picture.size() > 1 && picture.front() == '"') picture = picture.substr(1, picture.size() - 2);
    const auto [width, height] = PictureSize(picture, {-1.0f, -1.0f});
    if (width < 0.0f) GTEST_SKIP() << "the sample pictures have not been generated";
    EXPECT_LE(width, 5.0f) << styleName << " " << first << " " << picture;
    ++pieces;
  }
  EXPECT_GE(pieces, 1) << styleName;
}

// A window narrower than the canvas shows its full height and crops the
// sides; the narrowest common one, 5:4, shows 512 x 1.25 = 640 units across,
// from x = 135 to 775. Every button and text of the player's screens, pill
// ends included, lies within that, so none is cut at 5:4 or 4:3. Left out:
// pieces as wide as most of the canvas (backdrops, covers, frames that may
// run past the sides), invisible stand-ins of a unit or less, and the
// developers' test screens.
TEST_F(SampleScreenBoxes, ButtonsAndTextsLieInsideWhatA5To4WindowShows) {
  constexpr float kLeft = (910.0f - 512.0f * 1.25f) * 0.5f, kRight = kLeft + 512.0f * 1.25f;
  for (const ScreenBoxes& screen : ReadScreens()) {
    if (screen.file == "UIScreens/DeveloperTests.txt") continue;
    for (const Box& box : screen.boxes) {
      const float width = box.x1 - box.x0;
      if (width >= 600.0f || (width <= 1.0f && box.y1 - box.y0 <= 1.0f)) continue;
      EXPECT_GE(box.x0, kLeft) << screen.screen << ": " << box.name << " runs off the left edge";
      EXPECT_LE(box.x1, kRight) << screen.screen << ": " << box.name << " runs off the right edge";
    }
  }
}

// The shops' Use button answers only for an item owned and not in use: the
// shops enable it for every item owned and then say which state it is in.
TEST_F(SampleScreens, TheShopsUseButtonIsFadedForTheItemInUse) {
  BuildSampleScreens();
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"DisableUseItemButton", "UISetItemIsUnlocked"}, false},
      {{"EnableUseItemButton", "UISetItemIsOwned"}, true},
      {{"EnableUseItemButton", "UISetItemIsInUse"}, false},
      {{"EnableUseItemButton", "UISetItemIsInUse", "EnableUseItemButton", "UISetItemIsOwned"}, true},
  };
  for (const char* shop : {"BallSetShop", "ShooterShop"}) {
    UIScreen* screen = Screen(shop);
    ASSERT_TRUE(screen) << shop;
    UIWidget* use = screen->FindWidget("Use");
    ASSERT_TRUE(use) << shop;
    for (const auto& [events, answers] : cases) {
      for (const char* event : events) EventSystem::Get().FireEvent(event);
      EXPECT_EQ(!use->m_disabled, answers) << shop << " after " << events.back();
    }
  }
}

// The main menu's key hint stands just below where the shop dialogs end:
// while one is up the hint is hidden, and it shows again as the dialog goes.
TEST_F(SampleScreens, TheShopDialogsHideTheMenusKeyHintWhileTheyAreUp) {
  BuildSampleScreens();
  ui->SetScreensBuilt();  // the dialogs' commands run at once
  UIScreen* menu = Screen("MainMenu");
  ASSERT_TRUE(menu);
  UIWidget* hint = menu->FindWidget("Hint");
  ASSERT_TRUE(hint);
  auto play = [](UIScreen& screen, const char* name) {
    ASSERT_TRUE(screen.PlayAnimation(name)) << screen.GetName() << " " << name;
    UIAnimation* animation = screen.GetCurrentAnimation();
    animation->Run(0.0, animation->GetLength() + 1.0);
    screen.ClearCurrentAnimation();
  };
  play(*menu, "In");
  ASSERT_FALSE(hint->IsHiddenNow());
  for (const char* dialog : {"BallSetShop", "ShooterShop", "PowerupUpgrades"}) {
    UIScreen* screen = Screen(dialog);
    ASSERT_TRUE(screen) << dialog;
    play(*screen, "In");
    EXPECT_TRUE(hint->IsHiddenNow()) << dialog;
    play(*screen, "Out");
    EXPECT_FALSE(hint->IsHiddenNow()) << dialog;
  }
}

// The upgrade shop names its two level rows: "Now" beside the level the
// chosen powerup has, "Next" beside the one Buy raises it to, none at the
// highest level, and neither before a powerup is chosen.
TEST_F(SampleScreens, TheUpgradeShopNamesTheLevelItHasNowAndTheNext) {
  BuildSampleScreens();
  UIScreen* shop = Screen("PowerupUpgrades");
  ASSERT_TRUE(shop);
  struct Row {
    const char* caption;
    const char* text;
    const char* key;
  };
  const Row rows[] = {{"LevelCaption", "LevelText", "#UpgradeLevelNow"},
                      {"NextLevelCaption", "NextLevelText", "#UpgradeLevelNext"}};
  const std::string strings = Read(data / "locale/strings/English.txt");
  for (const Row& row : rows) {
    UIWidget* caption = shop->FindWidget(row.caption);
    UIWidget* text = shop->FindWidget(row.text);
    ASSERT_TRUE(caption && text) << row.caption;
    EXPECT_EQ(UnicodeToUtf8(caption->GetText()), UnicodeToUtf8(ExpandLocalizedText(row.key)));
    EXPECT_NE(strings.find(std::string("\n") + row.key + " "), std::string::npos) << row.key;
    // Beside its row, left of it.
    const float middle = text->m_definedPosition.y + text->m_size.y / 2;
    EXPECT_LE(caption->m_definedPosition.y, middle) << row.caption;
    EXPECT_GE(caption->m_definedPosition.y + caption->m_size.y, middle) << row.caption;
    EXPECT_LE(caption->m_definedPosition.x + caption->m_size.x, text->m_definedPosition.x) << row.caption;
  }
  UIWidget* now = shop->FindWidget("LevelCaption");
  UIWidget* next = shop->FindWidget("NextLevelCaption");
  auto fill = [](bool highest) {
    NamedParams text;
    text.Set("Text", std::string("Level 1"));
    EventSystem::Get().FireEvent(highest ? "UIHideNextPowerupUpgradeIcon" : "UIShowNextPowerupUpgradeIcon");
    EventSystem::Get().FireEvent("UIDisplayCurrentPowerupLevelDescription", &text);
    EventSystem::Get().FireEvent("UIDisplayNextPowerupLevelDescription", &text);
  };
  EXPECT_TRUE(now->IsHiddenNow() && next->IsHiddenNow()) << "nothing chosen yet";
  fill(false);
  EXPECT_FALSE(now->IsHiddenNow());
  EXPECT_FALSE(next->IsHiddenNow());
  fill(true);
  EXPECT_FALSE(now->IsHiddenNow());
  EXPECT_TRUE(next->IsHiddenNow()) << "at the highest level";
  fill(false);
  EventSystem::Get().FireEvent("ResetPowerupUpgradeScreen");
  EXPECT_TRUE(now->IsHiddenNow() && next->IsHiddenNow()) << "after a reset";
}

// A screen draws its texts at the same sizes every time it opens: whatever
// animation played on it in between (its way out, above all), the next
// entrance leaves every text scale as the first one did.
TEST_F(SampleScreens, EveryOpeningDrawsTheTextsAtTheSameSizes) {
  BuildSampleScreens();
  auto play = [](UIScreen& screen, const std::string& name) {
    if (!screen.PlayAnimation(name)) return;
    UIAnimation* animation = screen.GetCurrentAnimation();
    animation->Run(0.0, animation->GetLength() + 1.0);
    screen.ClearCurrentAnimation();
  };
  auto scales = [](const UIScreen& screen) {
    std::vector<float> out;
    for (const auto& widget : screen.GetWidgets()) out.push_back(widget->m_textScale);
    return out;
  };
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(data / "UIScreens")) {
    if (entry.path().filename() == "DeveloperTests.txt") continue;
    ParseBuffer names(Read(entry.path()), entry.path().filename().string());
    names.StripComments();
    for (std::string word = names.ReadToken(); !word.empty(); word = names.ReadToken()) {
      if (word != "screen") continue;
      UIScreen* screen = Screen(names.ReadToken());
      if (!screen || !screen->FindAnimation("In")) continue;
      play(*screen, "In");
      const std::vector<float> first = scales(*screen);
      for (const auto& animation : screen->GetAnimations()) {
        if (animation->GetName() == "In") continue;
        play(*screen, animation->GetName());
        play(*screen, "In");
        const std::vector<float> again = scales(*screen);
        for (std::size_t i = 0; i < first.size(); ++i) {
          EXPECT_EQ(again[i], first[i]) << screen->GetName() << ": " << screen->GetWidgets()[i]->GetName()
                                        << " after \"" << animation->GetName() << "\"";
        }
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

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

namespace tesk::uitests {
namespace {

// The rows of what was drawn since the last clear: the top and bottom of
// every rectangle and text.
struct DrawnRows {
  float top = std::numeric_limits<float>::max();
  float bottom = std::numeric_limits<float>::lowest();
};

DrawnRows Drawn(const RecordingRenderer& renderer, const RecordingText& text) {
  DrawnRows rows;
  static const std::regex rect(R"(^Draw\w+ (?:texture |null )?\((-?[\d.]+),(-?[\d.]+)\)-\((-?[\d.]+),(-?[\d.]+)\))");
  for (const std::string& call : renderer.calls()) {
    std::smatch m;
    if (!std::regex_search(call, m, rect)) continue;
    rows.top = std::min({rows.top, std::stof(m[2]), std::stof(m[4])});
    rows.bottom = std::max({rows.bottom, std::stof(m[2]), std::stof(m[4])});
  }
  for (const RecordingText::Draw& draw : text.draws) {
    rows.top = std::min(rows.top, draw.position.y);
    rows.bottom = std::max(rows.bottom, draw.position.y + draw.height);
  }
  return rows;
}

// The results of a level and the game-over box come over the level's
// heads-up display, and an achievement unlocked with the level's end is
// announced over them: drawn as in the game (frames with their borders, at
// rest after their entrances, in the English strings), every page leaves
// the display's top bar in sight, and the notice stays within that bar,
// above all that a page draws, inside what a 5:4 window shows.
TEST_F(SampleScreens, ResultsPagesLeaveTheTopBarToTheDisplayAndTheAchievementNotice) {
  SampleSizedPictures sized;
  if (!sized.Found("gfx/ui/frame_top")) GTEST_SKIP() << "the sample pictures are not built";
  SetUIImageLibrary(&sized);
  ASSERT_NO_FATAL_FAILURE(BuildSampleScreensInEnglish());

  // The top bar: the displays' widgets in the canvas's first row.
  float bar = 0.0f;
  std::vector<std::string> pages = {"GameOver", "NewRank", "ExtendedStats", "ArtifactFragmentReceived",
                                    "FirstFragmentReceived"};
  static const std::regex screenName(R"((?:^|\n)screen (\w+))");
  for (const auto& entry : fs::directory_iterator(data / "UIScreens")) {
    const std::string screens = Read(entry.path());
    for (std::sregex_iterator it(screens.begin(), screens.end(), screenName), end; it != end; ++it) {
      const std::string name = (*it)[1];
      if (name.rfind("EndOfLevel", 0) == 0) pages.push_back(name);
      if (name.size() < 4 || name.compare(name.size() - 4, 4, "_Hud") != 0) continue;
      for (const auto& widget : Screen(name)->GetWidgets()) {
        if (widget->m_definedPosition.y <= 0.0f) bar = std::max(bar, widget->m_size.y);
      }
    }
  }
  ASSERT_GT(bar, 0.0f);

  auto drawAtRest = [&](const std::string& name) {
    Run("GotoScreen " + name);
    Step(3.0);
    renderer.ClearCalls();
    text.draws.clear();
    ui->Draw();
    return Drawn(renderer, text);
  };
  NamedParams name;
  name.Set("Text", std::string("#AchievementAllOnslaughtLevelsBeaten"));
  EventSystem::Get().FireEvent("UIDisplayAchievementName", &name);
  const DrawnRows notice = drawAtRest("AchievementNotice");
  ASSERT_LT(notice.top, notice.bottom);
  // Its words and the achievement's name read as one line, at one size.
  ASSERT_EQ(text.draws.size(), 2u);
  EXPECT_FLOAT_EQ(text.draws[0].height, text.draws[1].height)
      << text.draws[0].text << " / " << text.draws[1].text;
  EXPECT_GE(notice.top, 0.0f);
  EXPECT_LE(notice.bottom, bar) << "the notice covers the display's top bar only";
  for (const std::string& call : renderer.calls()) {
    std::smatch m;
    static const std::regex x(R"(\((-?[\d.]+),-?[\d.]+\)-\((-?[\d.]+),)");
    if (std::regex_search(call, m, x)) {
      EXPECT_GE(std::stof(m[1]), 455.0f - 320.0f) << call;
      EXPECT_LE(std::stof(m[2]), 455.0f + 320.0f) << call;
    }
  }
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(Screen(page));
    const DrawnRows drawn = drawAtRest(page);
    EXPECT_GE(drawn.top, bar) << "the page reaches into the display's top bar";
    EXPECT_GE(drawn.top, notice.bottom) << "the notice would cover the page";
  }
  DeleteLocalizedStringTable();
}

}  // namespace
}  // namespace tesk::uitests
