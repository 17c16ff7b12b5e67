// The new-player flow of the game's profile mediator: typed, blank and
// taken names, random names with their explanations, the thank-you dialog
// and the new adventure, deleting players, the Play button.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/ui/UIBasicWidgets.h"
#include "game/flow/profile/SafeTextFormat.h"
#include "game/flow/profile/Zemti4ProfileUIMediator.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"
#include "game/scenes/tests/MemoryFileSystem.h"
#include "testing/GameProcess.h"
#include "testing/TempFolder.h"

namespace tesk {
namespace {

using namespace profiledatatest;

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

// Records what the flow shows instead of showing it.
class WatchedMediator : public Zemti4ProfileUIMediator {
 public:
  using Zemti4ProfileUIMediator::Zemti4ProfileUIMediator;
  std::vector<std::string> shown;  // "box <text> -> <command>", "push X", "goto X", "run X", "pop"
 protected:
  void ShowBox(const UnicodeString& text, const std::string& command) override {
    shown.push_back("box " + UnicodeToUtf8(text) + " -> " + command);
  }
  void ShowChoice(const std::string& text, const std::string& ok, const std::string& cancel, const std::string& okText,
                  const std::string& cancelText) override {
    shown.push_back("ask " + text + " " + okText + " -> " + ok + ", " + cancelText + " -> " + cancel);
  }
  void PushDialog(const std::string& screen) override { shown.push_back("push " + screen); }
  void GotoScreen(const std::string& screen) override { shown.push_back("goto " + screen); }
  void RunCommand(const std::string& line) override { shown.push_back("run " + line); }
  void PopOneDialog() override { shown.push_back("pop"); }
};

class MediatorTest : public ::testing::Test {
 protected:
  MediatorTest()
      : list(TeskPath("ProfileDataPath", ""), folder.Path(), nullptr),
        mediator(&list),
        events({"UIClearProfileNameTextBox", "UIEnableMainMenuButtons", "UIDisableMainMenuButtons",
                "UISetThankYouKindredText", "StartNewAdventure", "DisableMainMenuItems", "DoPlayCinematics",
                "CampaignRequested", "UILockPuzzleCampaign", "UIUnlockPuzzleCampaign"}) {
    mediator.RefreshRandomNames();
  }
  void Enter(const std::string& name) {
    NamedParams p;
    p.Set("TextBoxContents", name);
    EventSystem::Get().FireEvent("ProfileNameEntered", &p);
  }
  std::string ThankYouText() const {
    UnicodeString text;
    for (const NamedParams& p : events.Params()) p.Get("Text", &text);
    return UnicodeToUtf8(text);
  }

  testing::TempFolder folder;
  ProfileList list;
  WatchedMediator mediator;
  EventRecorder events;
};

TEST_F(MediatorTest, ATypedNameMakesThePlayerAndThanksThem) {
  // A thank-you text with more places than it is given and a "%n".
  scenetests::MemoryFileSystem fs;
  fs.Mount("GameDataPath")->Put("locale/strings/English.txt", "#ProfileCreateSuccess \"Thanks, %s!%n%s%s\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  Enter("  Ann   Lee ");
  EXPECT_TRUE(list.Contains("Ann Lee"));
  EXPECT_EQ(list.GetSelectedProfileName(), "Ann Lee");
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"push ThankYouKindred"});
  EXPECT_EQ(events.Count("UIClearProfileNameTextBox"), 1);
  EXPECT_EQ(events.Count("UIEnableMainMenuButtons"), 1);
  EXPECT_EQ(ThankYouText(), "Thanks, Ann Lee!%n%s%s");
  mediator.shown.clear();
  Fire("DestroyThankYouMessageBox");
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"run LoadCampaign adventure"});
  std::string difficulty;
  events.Params().back().Get("Params", &difficulty);
  EXPECT_EQ(difficulty, "easy");
}

// The thank-you dialog shows the name as typed: a text key in it is no
// key, and its letters are read as the name's own (UTF-8).
TEST_F(MediatorTest, TheThankYouShowsTheNameAsTyped) {
  scenetests::MemoryFileSystem fs;
  fs.Mount("GameDataPath")
      ->Put("locale/strings/English.txt", "#ProfileCreateSuccess \"Thanks, %s!\"\n#CreditsText \"The credits\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  const std::string name = "#CreditsText Zo\xC3\xAB";
  Enter(name);
  ASSERT_TRUE(list.Contains(name));
  UILabel label;  // what the dialog's label does with the event
  for (std::size_t i = 0; i < events.Seen().size(); ++i)
    if (events.Seen()[i] == "UISetThankYouKindredText") label.OnSetText(events.Params()[i]);
  EXPECT_EQ(UnicodeToUtf8(label.GetText()), "Thanks, " + name + "!");
  DeleteLocalizedStringTable();
}

TEST_F(MediatorTest, RefusedNamesShowTheirBoxAndCreateNothing) {
  Enter("Ann");
  struct Case {
    const char* typed;
    const char* box;
  };
  const Case cases[] = {{"ANN", "#ProfileErrorExistingName"},
                        {"a/b", "#ProfileErrorInvalidName"},
                        {"..", "#ProfileErrorInvalidName"},
                        {"NOPROFILESELECTED", "#ProfileErrorInvalidName"},
                        {"x\x01y", "#ProfileErrorInvalidName"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    mediator.shown.clear();
    Enter(c.typed);
    EXPECT_EQ(mediator.shown, std::vector<std::string>{std::string("box ") + c.box + " -> event DestroyMessageBoxDialog"});
  }
  EXPECT_EQ(list.GetNames().size(), 1u);
}

TEST_F(MediatorTest, ABlankNameGetsARandomNameWithItsExplanation) {
  Enter("   ");
  ASSERT_EQ(list.GetNames().size(), 1u);
  const std::string name = list.GetNames()[0].str();
  ASSERT_EQ(mediator.shown.size(), 1u);
  EXPECT_EQ(mediator.shown[0].rfind("box ", 0), 0u);
  EXPECT_NE(mediator.shown[0].find(" -> event DestroyRandomNameExplanationMessageBox"), std::string::npos);
  int used = 0;
  for (const auto& [key, isUsed] : mediator.GetRandomNames()) used += isUsed;
  EXPECT_EQ(used, 1);
  mediator.shown.clear();
  Fire("DestroyRandomNameExplanationMessageBox");
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"push ThankYouKindred"});
}

TEST_F(MediatorTest, WithEveryRandomNameTakenABlankNameIsRefused) {
  for (int i = 0; i < 6; ++i) Enter("");
  EXPECT_EQ(list.GetNames().size(), 6u);
  mediator.shown.clear();
  events.Clear();
  Enter("");
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"box #ProfileErrorBlankName -> event DestroyMessageBoxDialog"});
  EXPECT_EQ(events.Count("UIEnableMainMenuButtons"), 0);
  // Deleting a random-named player frees its name again.
  NamedParams p;
  p.Set("String", list.GetNames()[0].str());
  EventSystem::Get().FireEvent("OnSelectedProfile", &p);
  mediator.DeleteSelectedProfileConfirmed();
  mediator.shown.clear();
  Enter("");
  EXPECT_EQ(list.GetNames().size(), 6u);
}

// A typed name whose file is still there (the list of players was lost):
// nothing is written until the player chooses; "reset" makes a fresh player
// with the usual welcome and keeps the saved file aside, "restore" brings
// the saved one back and closes the box without starting a new adventure.
TEST_F(MediatorTest, ANameWhoseFileIsStillThereAsksRestoreOrReset) {
  struct Case {
    const char* answer;
    std::vector<std::string> shownAfter;
    const char* fileAfter;
  };
  const Case cases[] = {
      {"NewPlayerReset", {"push ThankYouKindred"}, nullptr},
      {"NewPlayerRestore", {"goto MainMenu"}, "saved progress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    for (const NoCaseString& name : std::vector<NoCaseString>(list.GetNames())) list.DeleteProfile(name.str(), true);
    const std::filesystem::path file = folder.Path() / "Ranger.prf";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << "saved progress";
    }
    mediator.shown.clear();
    events.Clear();
    Enter("Ranger");
    EXPECT_EQ(mediator.shown, std::vector<std::string>{"ask #ProfileExistingWantToRestore #ProfileReset -> event "
                                                       "NewPlayerReset, #ProfileRestore -> event NewPlayerRestore"});
    EXPECT_FALSE(list.Contains("Ranger"));
    EXPECT_EQ(testing::ReadWholeFile(file), "saved progress");
    EXPECT_EQ(events.Count("UIEnableMainMenuButtons"), 0);

    mediator.shown.clear();
    Fire(c.answer);
    EXPECT_TRUE(list.Contains("Ranger"));
    EXPECT_EQ(list.GetSelectedProfileName(), "Ranger");
    EXPECT_EQ(mediator.shown, c.shownAfter);
    EXPECT_EQ(events.Count("UIEnableMainMenuButtons"), 1);
    if (c.fileAfter) EXPECT_EQ(testing::ReadWholeFile(file), c.fileAfter);
    // Afresh or not, the saved player's file is still somewhere.
    const std::filesystem::path copy = folder.Path() / "Ranger.prf.bad";
    EXPECT_EQ(testing::ReadWholeFile(c.fileAfter ? file : copy), "saved progress");
    std::filesystem::remove(copy);
    // A second answer (a box answered twice) changes nothing.
    mediator.shown.clear();
    Fire(c.answer);
    EXPECT_TRUE(mediator.shown.empty());
  }
}

// "Afresh" while no copy of the saved file can be kept (every name for one
// taken): nothing is replaced, no player is made, and the box says so.
TEST_F(MediatorTest, AfreshWithoutRoomForACopyReplacesNothing) {
  const std::filesystem::path file = folder.Path() / "Ranger.prf";
  std::ofstream(file, std::ios::binary) << "saved progress";
  for (int n = 1; n <= 1000; ++n)
    std::filesystem::create_directory(file.string() + (n == 1 ? ".bad" : ".bad" + std::to_string(n)));
  scenetests::MemoryFileSystem fs;
  fs.Mount("GameDataPath")->Put("locale/strings/English.txt", "#ProfileCreateFailedBecause \"Not saved: %s.\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  Enter("Ranger");
  mediator.shown.clear();
  Fire("NewPlayerReset");
  EXPECT_EQ(mediator.shown,
            std::vector<std::string>{
                "box Not saved: every name for a copy (.bad to .bad1000) is taken. -> event DestroyMessageBoxDialog"});
  EXPECT_FALSE(list.Contains("Ranger"));
  EXPECT_EQ(testing::ReadWholeFile(file), "saved progress");
  EXPECT_EQ(events.Count("UIEnableMainMenuButtons"), 0);
}

// The profile system cannot write the new player's file (the disk is full).
struct FailingHost : ProfileListHost {
  bool SaveCurrentProfile() override { return true; }
  bool LoadCurrentProfile() override { return true; }
  bool ApplyDefaultsToAllAndSave() override { return false; }
  std::string WhyNotSaved() const override {
    return "cannot create a temporary file beside /home/kim/Profiles/Bea.prf: No space left on device";
  }
};

// A name that could not be saved is no name refused: the box says that the
// new player could not be saved, and why.
TEST(MediatorCreationTest, ACreationFailureShowsTheNotCreatedBoxWithTheReason) {
  testing::TempFolder folder;
  scenetests::MemoryFileSystem fs;
  fs.Mount("GameDataPath")->Put("locale/strings/English.txt", "#ProfileCreateFailedBecause \"Not saved: %s.\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  FailingHost host;
  ProfileList failing(TeskPath("ProfileDataPath", ""), folder.Path(), &host);
  WatchedMediator mediator(&failing);
  NamedParams p;
  p.Set("TextBoxContents", std::string("Bea"));
  mediator.ProfileNameEntered(p);
  EXPECT_FALSE(failing.Contains("Bea"));
  EXPECT_EQ(mediator.shown,
            std::vector<std::string>{"box Not saved: No space left on device. -> event DestroyMessageBoxDialog"});
}

TEST_F(MediatorTest, DeletingTheLastPlayerDisablesTheMainMenu) {
  Enter("Ann");
  NamedParams p;
  p.Set("String", std::string("Ann"));
  EventSystem::Get().FireEvent("OnSelectedProfile", &p);
  mediator.DeleteSelectedProfileConfirmed();
  EXPECT_TRUE(mediator.IsMainMenuDisabled());
  EXPECT_EQ(events.Count("UIDisableMainMenuButtons"), 1);
  Enter("Bea");
  EXPECT_FALSE(mediator.IsMainMenuDisabled());
}

// The players' screen says who plays now: after the player playing is
// deleted, the one the list plays as instead; after another one is deleted,
// still the one playing.
TEST_F(MediatorTest, DeletingAPlayerShowsWhoPlaysNow) {
  Enter("Ann");
  Enter("Bea");
  Enter("Cyd");
  ASSERT_EQ(list.GetSelectedProfileName(), "Cyd");
  EventRecorder shown({"UIDisplaySelectedProfile"});
  auto lastShown = [&] {
    UnicodeString text = u"(nothing shown)";
    if (!shown.Params().empty()) shown.Params().back().Get("Text", &text);
    return UnicodeToUtf8(text);
  };
  auto deleteHighlighted = [&](const std::string& name) {
    NamedParams p;
    p.Set("String", name);
    EventSystem::Get().FireEvent("OnSelectedProfile", &p);
    mediator.DeleteSelectedProfileConfirmed();
  };
  deleteHighlighted("Cyd");
  ASSERT_FALSE(list.Contains("Cyd"));
  const std::string now = list.GetSelectedProfileName();
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(lastShown(), now);
  const std::string other = now == "Ann" ? "Bea" : "Ann";
  deleteHighlighted(other);
  EXPECT_EQ(list.GetSelectedProfileName(), now);
  EXPECT_EQ(lastShown(), now);
}

// A player made with the players' screen's "New" is asked how hard their
// adventure shall be, as the new-player box asks; the name typed there
// (the base's dialog) makes the player first.
TEST_F(MediatorTest, APlayerMadeInThePlayersListIsAskedTheDifficulty) {
  Enter("Ann");
  mediator.shown.clear();
  NamedParams typed;
  typed.Set("TextBoxContents", std::string("Bea"));
  EventSystem::Get().FireEvent("CreateNewProfileConfirm", &typed);
  EXPECT_TRUE(list.Contains("Bea"));
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"push difficultyAdventure"});
  // A name refused asks nothing.
  mediator.shown.clear();
  EventSystem::Get().FireEvent("CreateNewProfileConfirm", &typed);
  EXPECT_TRUE(std::find(mediator.shown.begin(), mediator.shown.end(), "push difficultyAdventure") ==
              mediator.shown.end());
}

TEST_F(MediatorTest, DifficultyAndThePlayButton) {
  mediator.PlayButtonClicked();
  EXPECT_EQ(events.Count("DoPlayCinematics"), 1);
  EXPECT_TRUE(mediator.shown.empty());
  NamedParams hard;
  hard.Set("Params", std::string("hard"));
  EventSystem::Get().FireEvent("DifficultySelected", &hard);
  Fire("DifficultySelected");  // without "Params": kept
  EXPECT_EQ(mediator.GetDifficulty(), "hard");
  Enter("Ann");
  mediator.shown.clear();
  mediator.PlayButtonClicked();
  EXPECT_EQ(mediator.shown, std::vector<std::string>{"goto ModeSelect"});
}

TEST_F(MediatorTest, ClosingTheListLocksOrUnlocksThePuzzles) {
  mediator.CloseDialog();
  EXPECT_EQ(events.Count("UILockPuzzleCampaign"), 1);
  mediator.SetPuzzleUnlockQuery([] { return true; });
  mediator.CloseDialog();
  EXPECT_EQ(events.Count("UIUnlockPuzzleCampaign"), 1);
  EXPECT_EQ(mediator.shown, (std::vector<std::string>{"pop", "pop"}));
}

TEST(SubstituteTextTest, OnlyTheExpectedPlacesAreFilled) {
  EXPECT_EQ(SubstituteText(u"%s%s%s", {u"a"}), u"a%s%s");
  EXPECT_EQ(SubstituteText(u"%n %s %d%%", {u"x", u"y"}), u"%n x %d%");
  EXPECT_EQ(SubstituteText(u"%s (%s)", {u"Ann", u"means %s"}), u"Ann (means %s)");
  EXPECT_EQ(SubstituteText(u"100%", {}), u"100%");
}

}  // namespace
}  // namespace tesk
