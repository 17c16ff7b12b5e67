// The sample game's results pages as the end-of-level results drive them:
// every tally line of each mode's end-of-level screen is filled by its
// event, the entrance fires "TallyLevelScore" (and, on the campaign screens,
// "TallyTotalScore") as the score lines arrive, the buttons lead where the
// mode's player goes next, the new rank's OK hands over to the tally, and
// the details page shows the one text of the level's mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

fs::path DataFolder() {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  return fs::path(source ? source : ".") / "data";
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every picture the styles name exists.
class AnyPicture : public UIImageLibrary {
 public:
  UIImageSequence* GetImage(const TeskPath&, bool, bool) override { return &m_sequence; }
  UIImageSequence* GetAnimation(const std::string&) override { return &m_sequence; }

 private:
  uitests::FakeTexture m_texture{32, 32};
  uitests::FakeSequence m_sequence{{&m_texture}, true};
};

enum class Kind { FreePlay, Battle, Puzzle, Adventure };

struct EndScreen {
  const char* name;
  Kind kind;
};

const EndScreen kEndScreens[] = {
    {"EndOfLevelFreePlayClassic", Kind::FreePlay},    {"EndOfLevelFreePlaySurvival", Kind::FreePlay},
    {"EndOfLevelFreePlayOnslaught", Kind::FreePlay},  {"EndOfLevelFreePlayCrossingTheNile", Kind::FreePlay},
    {"EndOfLevelFreePlayBattle", Kind::Battle},       {"EndOfLevelPuzzleCampaign", Kind::Puzzle},
    {"EndOfLevelAdventureClassic", Kind::Adventure},  {"EndOfLevelAdventureFinal", Kind::Adventure},
};

// The tally's events that every end-of-level screen shows.
const char* const kEveryScreensLines[] = {
    "UISetCoinsValue",    "UISetCoinsPointsPer",    "UISetCoinsScore",     "UISetTreasuresValue",
    "UISetTreasuresScore", "UISetShotsFiredValue",  "UISetAccuracyValue",  "UISetAccuracyPointsPer",
    "UISetAccuracyScore", "UISetCombosValue",       "UISetCombosPointsPer", "UISetCombosScore",
    "UISetChainsValue",   "UISetChainsPointsPer",   "UISetChainsScore",    "UISetScarabsValue",
    "UISetScarabsPointsPer", "UISetScarabsScore",   "UISetArtifactsValue", "UISetArtifactsPointsPer",
    "UISetArtifactsScore", "UISetTimeValue",        "UISetTimeScore",      "UISetBallsValue",
    "UISetBallsScore",    "UISetLevelScore",        "UISetTotalCoins",
    "UISetPointsRequiredForNextRankDescription",    "UISetPointsRequiredForNextRank",
};

std::vector<std::string> LinesOf(Kind kind) {
  std::vector<std::string> lines(std::begin(kEveryScreensLines), std::end(kEveryScreensLines));
  if (kind == Kind::Puzzle || kind == Kind::Adventure) {
    lines.insert(lines.end(), {"UISetScoreWithoutLevel", "UISetTotalScore"});
  }
  if (kind == Kind::Battle) lines.insert(lines.end(), {"UISetPlayerScarabCount", "UISetOpponentsScarabCount"});
  if (kind == Kind::Adventure) lines.insert(lines.end(), {"UISetJarsDesc", "UISetTotalJars", "UISetGotAllJars"});
  return lines;
}

// The widgets of the adventure's journey, which show with the minimap.
bool IsOnJourneyPanel(const std::string& widget) {
  for (const char* prefix : {"Minimap", "StartingCity", "EndingCity", "Node", "Traveller", "Thief"}) {
    if (widget.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The rows that stand in the campaign's rows' place on the adventure's
// tally of a level of no campaign.
bool IsWithoutCampaign(const std::string& widget) {
  const std::string suffix = "WithoutCampaign";
  return widget.size() > suffix.size() && widget.compare(widget.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class ResultsPages : public uitests::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    SetUIImageLibrary(&pictures);
    const fs::path data = DataFolder();
    ParseBuffer styles(Read(data / "UIStyles.txt"), "UIStyles.txt");
    styles.StripComments();
    ParseWidgetStyles(styles);
    BuildPages();
    ASSERT_TRUE(log.Errors().empty()) << log.All();
    ui->GotoScreen("Base", "", {}, true);
    Frames(1.0);
    for (const char* name : {"RestartLevel", "NextLevel"}) AddRecorder(name);
  }
  // The results pages' screens, their texts read with the strings loaded now.
  void BuildPages() {
    const fs::path data = DataFolder();
    ui->BuildScreensFromTexts({{"UIScreens/test.txt", kBase},
                               {"UIScreens/EndOfLevel.txt", Read(data / "UIScreens/EndOfLevel.txt")},
                               {"UIScreens/ResultsPages.txt", Read(data / "UIScreens/ResultsPages.txt")}});
    ui->SetScreensBuilt();
  }
  // The pages built again with the English strings loaded: their texts as
  // the player reads them. DeleteLocalizedStringTable afterwards.
  void BuildPagesInEnglish() {
    english = std::make_unique<MemoryFileSystem>();
    english->AddMemoryTree("GameDataPath")
        .SetFile("locale/strings/English.txt", Read(DataFolder() / "locale/strings/English.txt"));
    DeleteLocalizedStringTable();
    BuildPages();
  }
  // Frames of a twentieth of a second over the given time.
  void Frames(double seconds) {
    for (double t = 0.0; t < seconds; t += 0.05) Step(0.05);
  }
  // Records the events of `names` as they are fired.
  void Spy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      Watch(EventSystem::Get().RegisterHandler(
          name, [this, name](const NamedParams&) { fired.push_back(name); }));
    }
  }
  void Watch(EventConnection connection) {
    connections.push_back(std::make_unique<boost::signals2::scoped_connection>(connection));
  }
  static void FireText(const std::string& event, const std::string& text) {
    NamedParams params;
    params.Set("Text", text);
    EventSystem::Get().FireEvent(event, &params);
  }
  std::string TextOf(const std::string& screen, const std::string& widget) {
    UIWidget* w = Widget(screen, widget);
    return w ? UnicodeToUtf8(w->GetText()) : "<no widget " + widget + ">";
  }

  static constexpr const char* kBase = "screen Base { widget Label L { mins 0 0 size 10 10 } }\n";
  AnyPicture pictures;
  std::vector<std::unique_ptr<boost::signals2::scoped_connection>> connections;
  std::vector<std::string> fired;
  std::unique_ptr<MemoryFileSystem> english;
};

// Each line's event reaches a widget of each screen that shows the line,
// with the text the results send (a distinct text per event, so that no
// widget shows another line's figure).
TEST_F(ResultsPages, EveryTallyLineOfEachScreenShowsItsOwnEventsText) {
  for (const EndScreen& end : kEndScreens) {
    UIScreen* screen = Screen(end.name);
    ASSERT_TRUE(screen) << end.name;
    EXPECT_TRUE(screen->FindAnimation("In")) << end.name;
    const std::vector<std::string> lines = LinesOf(end.kind);
    for (std::size_t k = 0; k < lines.size(); ++k) FireText(lines[k], "figure " + std::to_string(k));
    std::multiset<std::string> shown;
    for (const auto& widget : screen->GetWidgets()) {
      if (!widget->IsHiddenNow()) shown.insert(UnicodeToUtf8(widget->GetText()));
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(shown.count("figure " + std::to_string(k)), 1u) << end.name << ": " << lines[k];
    }
  }
}

// A level of no campaign (loaded alone) has the adventure's tally without
// the campaign's two rows, and leaves no empty rows in their place: the rows
// under them (the coins owned, the next rank, the jars) stand where the
// campaign's rows would, as far apart as ever, each showing its own line
// once; with a campaign everything stands as before.
TEST_F(ResultsPages, ALevelOfNoCampaignLeavesNoEmptyRowsWhereTheCampaignsRowsWould) {
  const std::string tally = "EndOfLevelAdventureClassic";
  // The tops of the shown rows under the level score, in the captions'
  // column.
  auto rowsBelowTheLevelScore = [&] {
    UIWidget* level = Widget(tally, "LevelScoreCaption");
    EXPECT_TRUE(level);
    std::vector<float> tops;
    for (const auto& widget : Screen(tally)->GetWidgets()) {
      if (widget->IsHiddenNow() || widget->GetScreenMins().x != level->GetScreenMins().x) continue;
      if (widget->GetScreenMins().y > level->GetScreenMins().y) tops.push_back(widget->GetScreenMins().y);
    }
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    return tops;
  };
  EventSystem::Get().FireEvent("UIShowCampaignScore");
  const std::vector<float> with = rowsBelowTheLevelScore();
  EventSystem::Get().FireEvent("UIHideCampaignScore");
  const std::vector<float> without = rowsBelowTheLevelScore();
  ASSERT_EQ(with.size(), 5u) << "so far, total, coins, next rank, jars";
  ASSERT_EQ(without.size(), 3u) << "coins, next rank, jars";
  EXPECT_EQ(without[0], with[0]) << "the coins' row stands where the campaign's first row would";
  for (std::size_t i = 1; i < without.size(); ++i) {
    EXPECT_EQ(without[i] - without[i - 1], with[i + 2] - with[i + 1]) << "between rows " << i - 1 << " and " << i;
  }
  // Each line once among the shown widgets.
  const std::vector<std::string> lines = LinesOf(Kind::Adventure);
  for (std::size_t k = 0; k < lines.size(); ++k) FireText(lines[k], "figure " + std::to_string(k));
  std::multiset<std::string> shown;
  for (const auto& widget : Screen(tally)->GetWidgets()) {
    if (!widget->IsHiddenNow()) shown.insert(UnicodeToUtf8(widget->GetText()));
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool campaignLine = lines[k] == "UISetScoreWithoutLevel" || lines[k] == "UISetTotalScore";
    EXPECT_EQ(shown.count("figure " + std::to_string(k)), campaignLine ? 0u : 1u) << lines[k];
  }
  EventSystem::Get().FireEvent("UIShowCampaignScore");
  EXPECT_EQ(rowsBelowTheLevelScore(), with);
}

// The adventure tallies' jars row reads like the rows above it, in the
// English strings as the player reads them: its caption on the left, the
// jar caught (or all four held) beside it, and the count alone where the
// figures stand.
TEST_F(ResultsPages, TheJarsRowShowsItsCaptionAndTheCountAlone) {
  auto trim = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  MemoryFileSystem files;
  files.AddMemoryTree("GameDataPath")
      .SetFile("locale/strings/English.txt", Read(DataFolder() / "locale/strings/English.txt"));
  DeleteLocalizedStringTable();
  BuildPages();
  struct Case {
    int held;
    bool caught;
    const char* word;
    const char* count;
  };
  const Case cases[] = {{0, false, "", "0"}, {2, true, "A canopic jar was caught!", "2"},
                        {4, false, "All four canopic jars collected!", ""}};
  for (const char* name : {"EndOfLevelAdventureClassic", "EndOfLevelAdventureFinal"}) {
    UIWidget* count = Widget(name, "TotalJars");
    ASSERT_TRUE(count) << name;
    const float row = count->m_definedPosition.y;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(c.held) + " held");
      // As the tally sends them.
      if (c.held == 4) {
        FireText("UISetJarsDesc", " ");
        FireText("UISetTotalJars", " ");
        FireText("UISetGotAllJars", "#AllJarsCollected");
      } else {
        FireText("UISetGotAllJars", " ");
        FireText("UISetJarsDesc", c.caught ? "#JarCaught" : " ");
        FireText("UISetTotalJars", "#TotalJars " + std::to_string(c.held));
      }
      // The texts of the row, left to right.
      std::vector<std::pair<float, std::string>> texts;
      for (const auto& widget : Screen(name)->GetWidgets()) {
        const std::string text = trim(UnicodeToUtf8(widget->GetText()));
        if (widget->m_definedPosition.y == row && !text.empty()) texts.emplace_back(widget->m_definedPosition.x, text);
      }
      std::sort(texts.begin(), texts.end());
      std::vector<std::string> expected = {"Canopic jars"};
      if (*c.word) expected.push_back(c.word);
      if (*c.count) expected.push_back(c.count);
      std::vector<std::string> shown;
      for (const auto& [x, text] : texts) shown.push_back(text);
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(trim(UnicodeToUtf8(count->GetText())), c.count);
    }
  }
  DeleteLocalizedStringTable();
}

// What the artifacts row counts is the treasure chest shot on the field
// ("OnShotArtifact"), not the fragment a level gives on its own page: the
// row names the chest, in the English strings on every tally.
TEST_F(ResultsPages, TheArtifactsRowNamesTheChestItCounts) {
  BuildPagesInEnglish();
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  for (const EndScreen& end : kEndScreens) {
    const std::string caption = lower(TextOf(end.name, "ArtifactsCaption"));
    EXPECT_NE(caption.find("chest"), std::string::npos) << end.name << ": " << caption;
    EXPECT_EQ(caption.find("artifact"), std::string::npos) << end.name << ": " << caption;
  }
  DeleteLocalizedStringTable();
}

// The rows come first; the level score arrives hidden until it starts
// counting ("TallyLevelScore"), and on the campaign screens the total
// arrives after it and starts its own count-up. A free-play screen has no
// total to count. Each fires once per entrance, again when shown again.
TEST_F(ResultsPages, TheEntranceStartsTheCountUpsAsTheScoreLinesArrive) {
  bool levelLineShownWhenCounting = false;
  std::string screenShown;
  Watch(EventSystem::Get().RegisterHandler("TallyLevelScore", [&](const NamedParams&) {
    UIWidget* score = Widget(screenShown, "LevelScore");
    levelLineShownWhenCounting = score && !score->IsHiddenNow();
  }));
  Spy({"TallyLevelScore", "TallyTotalScore"});
  for (const EndScreen& end : kEndScreens) {
    fired.clear();
    screenShown = end.name;
    levelLineShownWhenCounting = false;
    ui->PushDialog(end.name, {});
    Step(0.05);
    ASSERT_EQ(StackNames(), (std::vector<std::string>{"Base", end.name}));
    UIWidget* score = Widget(end.name, "LevelScore");
    ASSERT_TRUE(score) << end.name;
    EXPECT_TRUE(score->IsHiddenNow()) << end.name << ": the score line is there before the rows";
    EXPECT_TRUE(fired.empty()) << end.name;
    Frames(3.0);
    const bool campaign = end.kind == Kind::Puzzle || end.kind == Kind::Adventure;
    const std::vector<std::string> expected =
        campaign ? std::vector<std::string>{"TallyLevelScore", "TallyTotalScore"}
                 : std::vector<std::string>{"TallyLevelScore"};
    EXPECT_EQ(fired, expected) << end.name;
    EXPECT_TRUE(levelLineShownWhenCounting) << end.name;
    for (const auto& widget : Screen(end.name)->GetWidgets()) {
      if (widget->GetName() == "NewItemsUnlocked") continue;  // shown by the results alone
      if (IsOnJourneyPanel(widget->GetName())) continue;       // shown with the minimap
      if (IsWithoutCampaign(widget->GetName())) continue;      // shown for a level of no campaign
      EXPECT_FALSE(widget->IsHiddenNow()) << end.name << ": " << widget->GetName();
    }
    ui->PopDialogs(1);
    Frames(1.0);
  }
  // Shown again, the screen counts again.
  fired.clear();
  ui->PushDialog("EndOfLevelFreePlayClassic", {});
  Frames(3.0);
  EXPECT_EQ(fired, std::vector<std::string>{"TallyLevelScore"});
}

// The panel of new wares follows the results' show and hide events.
TEST_F(ResultsPages, TheNewWaresLineFollowsTheResults) {
  for (const EndScreen& end : kEndScreens) {
    UIWidget* panel = Widget(end.name, "NewItemsUnlocked");
    ASSERT_TRUE(panel) << end.name;
    EXPECT_TRUE(panel->IsHiddenNow()) << end.name;
    EventSystem::Get().FireEvent("UIShowNewItemsUnlocked");
    EXPECT_FALSE(panel->IsHiddenNow()) << end.name;
    EventSystem::Get().FireEvent("UIHideNewItemsUnlocked");
    EXPECT_TRUE(panel->IsHiddenNow()) << end.name;
  }
}

// Free play: details, play again, main menu. The adventure's screens go on
// to the next level instead of playing again; the puzzle series goes on to
// its next puzzle, plays the puzzle again or ends the series.
TEST_F(ResultsPages, TheButtonsLeadWhereTheModesPlayerGoesNext) {
  Spy({"ShowExtendedStatsDialog", "ReturnToMainMenu", "QuitToMainMenu", "NextPuzzleLevel", "RestartLevel",
       "EndPuzzleMode", "TestForCliffhanger", "BeginEndOfStage"});
  struct Case {
    Kind kind;
    const char* screen;  // null: every screen of the kind
    std::vector<std::pair<const char*, std::string>> buttons;  // widget, what it does
  };
  const Case cases[] = {
      {Kind::FreePlay, nullptr,
       {{"Details", "ShowExtendedStatsDialog"}, {"Again", "RestartLevel:"}, {"Menu", "ReturnToMainMenu"}}},
      {Kind::Battle, nullptr,
       {{"Details", "ShowExtendedStatsDialog"}, {"Again", "RestartLevel:"}, {"Menu", "ReturnToMainMenu"}}},
      {Kind::Puzzle, nullptr,
       {{"Details", "ShowExtendedStatsDialog"},
        {"Next", "NextPuzzleLevel"},
        {"Restart", "RestartLevel"},
        {"Menu", "EndPuzzleMode"}}},
      // On the way the adventure ends the stage (the canopic jar award,
      // after which the cliffhanger test runs), or plays the level again.
      {Kind::Adventure, "EndOfLevelAdventureClassic",
       {{"Details", "ShowExtendedStatsDialog"},
        {"Replay", "RestartLevel"},
        {"Next", "BeginEndOfStage"},
        {"Menu", "QuitToMainMenu"}}},
      {Kind::Adventure, "EndOfLevelAdventureFinal",
       {{"Details", "ShowExtendedStatsDialog"}, {"Next", "NextLevel:"}, {"Menu", "QuitToMainMenu"}}},
  };
  for (const EndScreen& end : kEndScreens) {
    for (const Case& c : cases) {
      if (c.kind != end.kind || (c.screen && std::string(c.screen) != end.name)) continue;
      for (const auto& [button, effect] : c.buttons) {
        fired.clear();
        calls.clear();
        UIWidget* widget = Widget(end.name, button);
        ASSERT_TRUE(widget) << end.name << ": " << button;
        EXPECT_TRUE(widget->ExecuteAction("enter")) << end.name << ": " << button;
        std::vector<std::string> done = fired;
        done.insert(done.end(), calls.begin(), calls.end());
        EXPECT_EQ(done, std::vector<std::string>{effect}) << end.name << ": " << button;
      }
    }
  }
}

// The adventure's last page leads to the closing cinematic, not to a
// level: its way on says "Continue", in the English strings; the pages on
// the way still offer the next level.
TEST_F(ResultsPages, TheLastPagesWayOnPromisesNoNextLevel) {
  BuildPagesInEnglish();
  EXPECT_EQ(TextOf("EndOfLevelAdventureFinal", "Next"), "Continue");
  for (const auto& widget : Screen("EndOfLevelAdventureFinal")->GetWidgets()) {
    EXPECT_EQ(UnicodeToUtf8(widget->GetText()).find("Next level"), std::string::npos) << widget->GetName();
  }
  EXPECT_EQ(TextOf("EndOfLevelAdventureClassic", "Next"), "Next level");
  DeleteLocalizedStringTable();
}

// OK on the new rank's page takes the page away before the results show
// the tally, so the tally is not left under it.
TEST_F(ResultsPages, TheNewRanksOkHandsOverToTheTally) {
  Watch(EventSystem::Get().RegisterHandler(
      "NewRankOK", [this](const NamedParams&) { ui->PushDialog("EndOfLevelFreePlayClassic", {}); }));
  FireText("SetRankText", "Scout");
  ui->PushDialog("NewRank", {});
  Frames(2.0);
  ASSERT_EQ(StackNames(), (std::vector<std::string>{"Base", "NewRank"}));
  EXPECT_EQ(TextOf("NewRank", "RankName"), "Scout");
  EXPECT_FALSE(Widget("NewRank", "RankName")->IsHiddenNow());
  ASSERT_TRUE(Widget("NewRank", "Ok")->ExecuteAction("enter"));
  Frames(2.0);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Base", "EndOfLevelFreePlayClassic"}));
}

// The details page: the level score and the coins, then the results hide
// every mode's text and show the level's own.
TEST_F(ResultsPages, TheDetailsShowTheFiguresAndTheOneTextOfTheLevelsMode) {
  const char* const modes[] = {"Adventure", "FreePlayClassic", "FreePlayEndless",
                               "CrossingTheNile", "FreePlayCrossingTheNile", "Puzzle",
                               "Bonus", "TugOfWar", "FreePlayTugOfWar"};
  FireText("UISetLevelScoreValue", "12,345");
  FireText("UISetTotalCoinsValue", "67");
  EXPECT_EQ(TextOf("ExtendedStats", "LevelScore"), "12,345");
  EXPECT_EQ(TextOf("ExtendedStats", "TotalCoins"), "67");
  for (const char* mode : modes) {
    EventSystem::Get().FireEvent("HideAllStatsText");
    EventSystem::Get().FireEvent(std::string("Show") + mode + "ModeText");
    for (const char* other : modes) {
      UIWidget* text = Widget("ExtendedStats", std::string(other) + "ModeText");
      ASSERT_TRUE(text) << other;
      EXPECT_EQ(text->IsHiddenNow(), std::string(other) != mode) << "showing " << mode << ": " << other;
    }
  }
  // Puzzle levels of the adventure show none.
  EventSystem::Get().FireEvent("HideAllStatsText");
  for (const char* mode : modes) EXPECT_TRUE(Widget("ExtendedStats", std::string(mode) + "ModeText")->IsHiddenNow());
  ui->PushDialog("ExtendedStats", {});
  Frames(1.0);
  ASSERT_TRUE(Widget("ExtendedStats", "Close")->ExecuteAction("enter"));
  Frames(1.0);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Base"});
}

// The adventure's journey: for every path length the nodes, the traveller
// over the current node and a thief on its own node come and go with the
// minimap; the "Journey" button, there while the results have a journey,
// asks for it and the panel's button hides it.
TEST_F(ResultsPages, TheJourneyShowsOnlyTheNodesAndMarkersOfItsPath) {
  const std::string screen = "EndOfLevelAdventureClassic";
  ui->PushDialog(screen, {});
  Frames(1.0);
  auto shown = [&](const std::string& widget) {
    UIWidget* w = Widget(screen, widget);
    EXPECT_TRUE(w) << widget;
    return w && !w->IsHiddenNow();
  };
  for (int n = 1; n <= 6; ++n) {
    const std::string count = std::to_string(n);
    const int here = (n + 1) / 2, thief = n;
    for (const char* event : {"UIShowMinimap"}) EventSystem::Get().FireEvent(event);
    EventSystem::Get().FireEvent("UIShow" + count + "Nodes");
    EventSystem::Get().FireEvent("UIShowCurrentLocation" + count + std::to_string(here));
    if (thief != here) EventSystem::Get().FireEvent("UIShowThiefLocation" + count + std::to_string(thief));
    EXPECT_TRUE(shown("MinimapFrame") && shown("StartingCity") && shown("EndingCity") && shown("MinimapClose"));
    for (int m = 1; m <= 6; ++m) {
      for (int k = 1; k <= m; ++k) {
        const std::string node = std::to_string(m) + std::to_string(k);
        EXPECT_EQ(shown("Node" + node), m == n) << "path of " << n << ": node " << node;
        EXPECT_EQ(shown("Traveller" + node), m == n && k == here) << "path of " << n << ": node " << node;
        EXPECT_EQ(shown("Thief" + node), m == n && k == thief && thief != here) << "path of " << n << ": " << node;
      }
    }
    for (const std::string& event :
         {std::string("UIHideMinimap"), "UIHide" + count + "Nodes", std::string("UIHideCurrentLocation"),
          std::string("UIHideThiefLocation")}) {
      EventSystem::Get().FireEvent(event);
    }
    for (int k = 1; k <= n; ++k) {
      const std::string node = count + std::to_string(k);
      EXPECT_FALSE(shown("Node" + node) || shown("Traveller" + node) || shown("Thief" + node)) << node;
    }
    EXPECT_FALSE(shown("MinimapFrame") || shown("StartingCity") || shown("MinimapClose"));
  }
  // The button shows once the results sent a journey, until the next level.
  EXPECT_FALSE(shown("Minimap"));
  EventSystem::Get().FireEvent("UISetEndingCityTexture");
  EXPECT_TRUE(shown("Minimap"));
  EventSystem::Get().FireEvent("NewLevel");
  EXPECT_FALSE(shown("Minimap")) << "a level at a city has no journey";
  EventSystem::Get().FireEvent("UISetEndingCityTexture");
  Spy({"ShowMinimap", "HideMinimap"});
  ASSERT_TRUE(Widget(screen, "Minimap")->ExecuteAction("enter"));
  ASSERT_TRUE(Widget(screen, "MinimapClose")->ExecuteAction("enter"));
  EXPECT_EQ(fired, (std::vector<std::string>{"ShowMinimap", "HideMinimap"}));
}

// Every road of the sample adventure has its group of nodes on the
// journey: one per level (each section's and the destination's own), left
// to right between the two cities' pictures, each with its traveller and
// thief markers.
TEST_F(ResultsPages, EverySampleRoadHasANodeForEachOfItsLevels) {
  const std::string map = Read(DataFolder() / "maps/CampaignMaps/Main/CampaignMapInfo.txt");
  static const std::regex sections(R"(PathSections\s*\{([^}]*)\})");
  static const std::regex word(R"(\w+)");
  const std::string screen = "EndOfLevelAdventureClassic";
  UIWidget* start = Widget(screen, "StartingCity");
  UIWidget* end = Widget(screen, "EndingCity");
  ASSERT_TRUE(start && end);
  std::set<int> lengths;
  for (std::sregex_iterator it(map.begin(), map.end(), sections), stop; it != stop; ++it) {
    const std::string list = (*it)[1];
    lengths.insert(static_cast<int>(std::distance(std::sregex_iterator(list.begin(), list.end(), word),
                                                  std::sregex_iterator())) + 1);
  }
  ASSERT_FALSE(lengths.empty());
  for (int n : lengths) {
    float left = start->m_definedPosition.x + start->m_size.x;
    for (int k = 1; k <= n; ++k) {
      const std::string node = std::to_string(n) + std::to_string(k);
      UIWidget* dot = Widget(screen, "Node" + node);
      ASSERT_TRUE(dot) << "a road of " << n << " levels: node " << k;
      EXPECT_TRUE(Widget(screen, "Traveller" + node)) << node;
      EXPECT_TRUE(Widget(screen, "Thief" + node)) << node;
      EXPECT_GT(dot->m_definedPosition.x, left) << node;
      left = dot->m_definedPosition.x + dot->m_size.x;
    }
    EXPECT_LT(left, end->m_definedPosition.x) << "a road of " << n << " levels";
  }
}

// The found-item page of the adventure's map screens: a thief's page after
// a fragment's shows the thief's jar without the fragment's picture, and a
// fragment's page after it the picture without the jar.
class FoundItemPage : public uitests::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    SetUIImageLibrary(&pictures);
    const fs::path data = DataFolder();
    ParseBuffer styles(Read(data / "UIStyles.txt"), "UIStyles.txt");
    styles.StripComments();
    ParseWidgetStyles(styles);
    ui->BuildScreensFromTexts({{"UIScreens/test.txt", "screen Base { widget Label L { mins 0 0 size 10 10 } }\n"},
                               {"UIScreens/CampaignMap.txt", Read(data / "UIScreens/CampaignMap.txt")}});
    ui->SetScreensBuilt();
    ui->GotoScreen("Base", "", {}, true);
  }
  bool Shown(const std::string& widget) {
    UIWidget* w = Widget("ArtifactFragmentReceived", widget);
    EXPECT_TRUE(w) << widget;
    return w && !w->IsHiddenNow();
  }
  AnyPicture pictures;
  uitests::FakeTexture fragment{32, 32};
};

TEST_F(FoundItemPage, EachPageShowsOnlyItsOwnPictureOrJar) {
  auto page = [&](bool withPicture, const char* jar) {
    NamedParams bag;
    bag.Set("Text", std::string("found"));
    if (withPicture) bag.Set("Texture", static_cast<Texture*>(&fragment));
    EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
    if (withPicture) EventSystem::Get().FireEvent("UISetFoundArtifactFragmentTexture", &bag);
    if (jar) EventSystem::Get().FireEvent(std::string("UIShow") + jar);
  };
  page(true, nullptr);  // a fragment
  EXPECT_TRUE(Shown("Picture"));
  page(false, "CanopicJar03");  // a thief with its jar
  EXPECT_FALSE(Shown("Picture"));
  EXPECT_TRUE(Shown("CanopicJar03"));
  page(true, nullptr);  // a sun disc
  EXPECT_TRUE(Shown("Picture"));
  for (const char* jar : {"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"}) EXPECT_FALSE(Shown(jar));
}

// Every text key the results pages name is in the English strings.
TEST(ResultsPagesText, EveryKeyThePagesNameIsInTheStrings) {
  const fs::path data = DataFolder();
  const std::string strings = Read(data / "locale/strings/English.txt");
  ASSERT_FALSE(strings.empty());
  std::set<std::string> defined;
  static const std::regex entry(R"((?:^|\n)(#\w+) )");
  for (std::sregex_iterator it(strings.begin(), strings.end(), entry), end; it != end; ++it) defined.insert((*it)[1]);
  static const std::regex used("text \"(#\\w+)\"");
  int keys = 0;
  for (const char* file : {"UIScreens/EndOfLevel.txt", "UIScreens/ResultsPages.txt"}) {
    const std::string screens = Read(data / file);
    ASSERT_FALSE(screens.empty()) << file;
    for (std::sregex_iterator it(screens.begin(), screens.end(), used), end; it != end; ++it) {
      ++keys;
      EXPECT_TRUE(defined.count((*it)[1])) << file << ": " << (*it)[1];
    }
  }
  EXPECT_GT(keys, 0);
}

// The found-fragment page says "<begin><artifact's display name><end>";
// the sample artifacts' names carry their own article, capitalised as a
// title's, so the sentence names each of them with one article only, and
// where a capital fits: at its start.
TEST(ResultsPagesText, TheFoundFragmentSentenceNamesEachSampleArtifactWithOneArticle) {
  const fs::path data = DataFolder();
  const std::string strings = Read(data / "locale/strings/English.txt");
  const std::string artifacts = Read(data / "Artifacts.txt");
  std::smatch found;
  static const std::regex begin(R"x((?:^|\n)#ArtifactFragmentReceivedBegin "([^"]*)")x");
  static const std::regex end(R"x((?:^|\n)#ArtifactFragmentReceivedEnd "([^"]*)")x");
  ASSERT_TRUE(std::regex_search(strings, found, begin));
  const std::string opening = found[1];
  ASSERT_TRUE(std::regex_search(strings, found, end));
  const std::string closing = found[1];
  static const std::regex name(R"x(DisplayName "([^"]*)")x");
  static const std::regex twice(R"(\b(the|a|an) (the|a|an)\b)", std::regex::icase);
  int names = 0;
  for (std::sregex_iterator it(artifacts.begin(), artifacts.end(), name), stop; it != stop; ++it) {
    ++names;
    const std::string sentence = opening + (*it)[1].str() + closing;
    EXPECT_FALSE(std::regex_search(sentence, twice)) << sentence;
    static const std::regex capital(R"(\b(The|A|An)\b)");
    EXPECT_FALSE(std::regex_search(sentence.substr(1), capital)) << "an article capitalised mid-sentence: " << sentence;
  }
  EXPECT_GT(names, 0);
}

// The story told after a thief's capture counts the thieves still at large
// as the sample map has them: the thieves are met in the order of their
// placements, and the fourth jar comes from the finale, not from a thief.
TEST(ResultsPagesText, EachThiefsStoryCountsTheThievesStillAtLarge) {
  const fs::path data = DataFolder();
  const std::string map = Read(data / "maps/CampaignMaps/Main/CampaignMapInfo.txt");
  const std::string stories = Read(data / "UIScreens/BattleStories.txt");
  const std::string strings = Read(data / "locale/strings/English.txt");
  static const std::regex thief(R"x((?:^|\n)Thief (\w+)\s*\{[^}]*Placement (\d+))x");
  std::vector<std::pair<std::string, int>> thieves;
  for (std::sregex_iterator it(map.begin(), map.end(), thief), end; it != end; ++it) {
    thieves.emplace_back((*it)[1], std::stoi((*it)[2]));
  }
  ASSERT_EQ(thieves.size(), 3u);
  static const std::regex counted(R"(\b(one|two|three) more thie(f|ves)\b)", std::regex::icase);
  const std::vector<std::string> numbers = {"one", "two", "three"};
  for (const auto& [name, placement] : thieves) {
    SCOPED_TRACE(name);
    std::smatch found;
    const std::regex story("screen " + name + R"x(BattleStoryScreen[\s\S]*?text "(#\w+ThiefStory)")x");
    ASSERT_TRUE(std::regex_search(stories, found, story));
    const std::regex line("(?:^|\\n)" + found[1].str() + R"x( "([^"]*)")x");
    ASSERT_TRUE(std::regex_search(strings, found, line));
    const std::string text = found[1];
    const int left = static_cast<int>(thieves.size()) - placement;
    if (!std::regex_search(text, found, counted)) continue;
    std::string said = found[1];
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), said) - numbers.begin() + 1, left) << text;
  }
}

}  // namespace
}  // namespace tesk
