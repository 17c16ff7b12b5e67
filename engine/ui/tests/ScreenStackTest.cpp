// The screen stack on a hand-driven clock: pushes, pops and transitions with
// their animations, the saved stack, rebuilding, input and the commands.

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// Screens with and without in and out animations of 100 ms.
const char* const kScreens = R"(
screen Plain { widget Button P { size 10 10 onaction enter "Rec P" } }
screen Other { }
screen Third { }
screen Animated {
  widget Button A { size 10 10 onaction enter "Rec A" }
  animation In { at 0 ms colorScreen from 0 0 0 0 to 255 255 255 over 100 ms }
  animation Out { at 0 ms colorScreen from 255 255 255 to 0 0 0 0 over 100 ms }
}
screen Second {
  animation In { at 0 ms colorScreen from 0 0 0 0 to 255 255 255 over 100 ms }
}
screen OutOnly {
  animation Out { at 0 ms colorScreen from 255 255 255 to 0 0 0 0 over 100 ms
                  animHandoffTime 50 }
}
screen Quick {
  animation In { at 0 ms colorScreen from 0 0 0 0 to 255 255 255 over 100 ms
                 animHandoffTime 20 }
}
screen Cover {
  animation In { at 0 ms colorScreen from 0 0 0 0 to 255 255 255 over 100 ms }
  animation Out { at 0 ms colorScreen from 255 255 255 to 0 0 0 0 over 100 ms }
}
)";

class ScreenStack : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Build(kScreens);
  }
  std::vector<std::string> Visible() const {
    std::vector<std::string> names;
    for (UIScreen* screen : ui->GetActiveScreens()) names.push_back(screen->GetName());
    return names;
  }
  std::function<void()> Note(const std::string& what) {
    return [this, what] { notes.push_back(what); };
  }
  std::vector<std::string> notes;
};

TEST_F(ScreenStack, AScreenWithoutInAnimationArrivesInsideThePush) {
  ui->PushDialog("Plain", Note("plain"));
  EXPECT_EQ(notes, std::vector<std::string>{"plain"});
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  EXPECT_EQ(ui->GetCurrentReadyScreen(), Screen("Plain"));
  EXPECT_EQ(Screen("Plain")->GetSelectedWidget(), Widget("Plain", "P"));
}

TEST_F(ScreenStack, TwoDialogsPushedInOneFrameArriveOneAfterTheOther) {
  ui->PushDialog("Animated", Note("first"));
  ui->PushDialog("Second", Note("second"));
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Animated"});
  EXPECT_EQ(ui->GetPushListSize(), 1u);
  EXPECT_EQ(ui->GetState(), GameUI::kPushing);
  EXPECT_EQ(ui->GetCurrentReadyScreen(), nullptr);
  Step(0.05);
  EXPECT_TRUE(notes.empty());
  Step(0.06);  // past the hand-off of 101 ms
  EXPECT_EQ(notes, std::vector<std::string>{"first"});
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Animated", "Second"}));
  Step(0.2);
  EXPECT_EQ(notes, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  Step(0.2);
  EXPECT_EQ(notes.size(), 2u) << "each callback runs once";
}

TEST_F(ScreenStack, InputReachesOnlyTheReadyTopScreenOfAnIdleStack) {
  const InputEvent enter{INPUT_EVENT_PRESSED, INPUT_KEY_RETURN, 7};
  ui->PushDialog("Animated");
  EXPECT_FALSE(ui->OnInput(enter));
  EXPECT_EQ(ui->GetLastInputDevice(), 7);
  Step(0.2);
  EXPECT_TRUE(ui->OnInput(enter));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:A"});
  ui->PushDialog("Quick");
  EXPECT_FALSE(ui->OnInput(enter));
  Step(0.03);  // past Quick's early hand-off; its animation still runs
  EXPECT_NE(Screen("Quick")->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(ui->GetCurrentReadyScreen(), Screen("Quick"));
}

TEST_F(ScreenStack, PopDialogCountsAreClampedAndUnsigned) {
  struct Case {
    const char* argument;
    std::size_t left;
  } cases[] = {{"5", 0}, {"", 2}, {"0", 3}, {"-1", 0}, {"  2xyz", 1}, {"abc", 3}, {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    ui->GotoScreen("Plain", "", {}, true);
    ui->PushDialog("Other");
    ui->PushDialog("Third");
    ASSERT_EQ(StackNames().size(), 3u);
    Run(std::string("PopDialog ") + c.argument);
    EXPECT_EQ(StackNames().size(), c.left) << "'" << c.argument << "'";
    EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  }
}

TEST_F(ScreenStack, PoppingWaitsForTheTopScreensOutAnimationOnly) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  ui->PushDialog("OutOnly");
  ui->PopDialogs(3);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Other", "OutOnly"}));
  EXPECT_EQ(ui->GetState(), GameUI::kPopping);
  Step(0.03);
  EXPECT_EQ(StackNames().size(), 3u);
  Step(0.03);  // past the hand-off
  EXPECT_TRUE(StackNames().empty()) << "the other two go in the same frame";
  EXPECT_EQ(Visible(), std::vector<std::string>{"OutOnly"}) << "drawn from the ghost pool";
  Step(0.03);
  EXPECT_EQ(Visible(), std::vector<std::string>{"OutOnly"});
  Step(0.03);
  EXPECT_TRUE(Visible().empty()) << "gone once its animation has ended";
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  // An empty stack is idle and ready; popping it again does nothing.
  EXPECT_TRUE(ui->IsTopScreenReady());
  EXPECT_EQ(ui->GetCurrentReadyScreen(), nullptr);
  Step(0.01);
  ui->PopDialogs(1);
  Step(0.2);
  EXPECT_TRUE(Visible().empty());
  EXPECT_FALSE(ui->OnInput({INPUT_EVENT_PRESSED, INPUT_KEY_RETURN, 0}));
}

TEST_F(ScreenStack, GotoWithATransitionScreenPlaysOutsThenTheCover) {
  ui->GotoScreen("Animated", "", {}, true);
  Step(0.2);
  ASSERT_EQ(ui->GetCurrentReadyScreen(), Screen("Animated"));
  ui->GotoScreen("Plain", "Cover", Note("covered"), true);
  EXPECT_EQ(ui->GetState(), GameUI::kPopping);
  EXPECT_EQ(ui->GetTransitionScreen(), Screen("Cover"));
  EXPECT_FALSE(Screen("Cover")->m_visible);
  Step(0.11);  // Animated's out-animation reaches its hand-off
  EXPECT_EQ(ui->GetState(), GameUI::kTransitioning);
  EXPECT_TRUE(Screen("Cover")->m_visible);
  EXPECT_TRUE(notes.empty());
  Step(0.11);  // the cover has arrived: it leaves and Plain is pushed
  EXPECT_EQ(notes, std::vector<std::string>{"covered"});
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Plain"});
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Plain", "Cover"}));
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  Step(0.2);
  EXPECT_EQ(Visible(), std::vector<std::string>{"Plain"});
}

TEST_F(ScreenStack, GotoWithoutOutsAndWithoutCoverPushesOnTop) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->GotoScreen("Other", "", Note("now"), false);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Other"}));
  EXPECT_EQ(notes, std::vector<std::string>{"now"});
  Run("GotoScreenNoOuts Third Cover");
  Step(0.2);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Third"}) << "the cover drops what was shown";
}

TEST_F(ScreenStack, APushDuringATransitionIsDropped) {
  ui->GotoScreen("Plain", "Cover", {}, true);
  ui->PushDialog("Other");
  Step(0.2);
  Step(0.2);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Plain"});
}

TEST_F(ScreenStack, TheSavedStackComesBackByNameEvenAfterARebuild) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  Run("SaveScreenStack");
  ui->GotoScreen("Third", "", {}, true);
  Build(kScreens);  // every screen object is new
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Third"}) << "the shown stack is rebuilt by name";
  Run("TransitionToSavedScreenStack Cover");
  Step(0.11);
  Step(0.11);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Other"}));
  EXPECT_EQ(ui->GetActiveStack()[0], Screen("Plain"));
  EXPECT_TRUE(ui->GetSavedStack().empty());
}

TEST_F(ScreenStack, ARebuildSkipsNamesNoLongerDefined) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  ui->PushDialog("Third");
  Build("screen Plain { } screen Third { }");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Third"}));
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
}

TEST_F(ScreenStack, ClearingBelowAScreenDropsOnlyWhatLiesUnderIt) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  ui->PushDialog("Third");
  Run("ClearScreenStackBelow Nothing");
  EXPECT_EQ(StackNames().size(), 3u);
  Run("ClearScreenStackBelow other");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Other", "Third"}));
}

TEST_F(ScreenStack, CommandsTakeLongWordsWhole) {
  const std::string longName(5000, 'x');
  Run("SetScreenInAnim " + longName + " In");
  EXPECT_TRUE(log.Contains("ERROR: No screen " + longName.substr(0, 1000)));
  Run("GotoScreen " + longName + " " + longName);
  EXPECT_TRUE(StackNames().empty());
  const auto words = GameUI::SplitTwoWords("  " + longName + "\t" + longName + "y rest");
  EXPECT_EQ(words.first, longName);
  EXPECT_EQ(words.second, longName + "y");
  Run("SetScreenOutAnim Animated Nothing");
  EXPECT_EQ(Screen("Animated")->GetOutAnim(), "");
  EXPECT_EQ(Screen("Animated")->GetInAnim(), "In");
}

TEST_F(ScreenStack, TheEventCommandFiresWithItsParameters) {
  std::vector<std::string> seen;
  boost::signals2::scoped_connection c = EventSystem::Get().RegisterHandler("OnPoke", [&](const NamedParams& p) {
    std::string params = "<none>";
    p.Get("Params", &params);
    seen.push_back(params);
  });
  Run("Event OnPoke");
  Run("Event OnPoke   one two  ");
  Run("Event \"OnPoke three\"");
  EXPECT_EQ(seen, (std::vector<std::string>{"<none>", "one two", "three"}));
}

TEST_F(ScreenStack, WidgetActionsRunAsConsoleLines) {
  ui->GotoScreen("Plain", "", {}, true);
  Widget("Plain", "P")->ExecuteAction("enter");
  NamedParams empty;
  EventSystem::Get().FireEvent("WidgetExecuteCommand", &empty);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:P"});
}

TEST_F(ScreenStack, CommandsGivenBeforeTheScreensAreBuiltWaitForThem) {
  ui->BeginShutdown();
  ui->Shutdown();
  ui = std::make_unique<GameUI>();
  ui->Startup();
  int later = 0;
  boost::signals2::scoped_connection c =
      EventSystem::Get().RegisterHandler("OnLater", [&](const NamedParams&) { ++later; });
  Run("GotoScreen Plain");
  Run("Event OnLater");
  ui->Update();
  EXPECT_EQ(later, 0);
  ui->BuildScreensFromTexts({{"late.txt", kScreens}});
  ui->SetScreensBuilt();
  ui->Update();
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Plain"});
  EXPECT_EQ(later, 1);
}

TEST_F(ScreenStack, PlayUIAnimFallsBackToTheReadyScreen) {
  ui->GotoScreen("Animated", "", {}, true);
  Step(0.2);
  Run("PlayUIAnim Out NoSuchScreen");
  EXPECT_NE(Screen("Animated")->GetCurrentAnimation(), nullptr);
  Run("PlayUIAnim In Second");
  EXPECT_EQ(Screen("Second")->GetCurrentAnimation(), Screen("Second")->FindAnimation("In"));
}

TEST_F(ScreenStack, ShowScreenStackListsBottomFirst) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  Run("ShowScreenStack");
  EXPECT_TRUE(log.Has(">>>Plain", Rgba::kYellow));
  EXPECT_TRUE(log.Has(">>>Other", Rgba::kYellow));
}

// "EchoWhenUIAtRest" answers once nothing moves: the top screen past its
// hand-off is not enough while its animation or a leaving screen still
// plays; at rest it answers at once, and each message comes once.
TEST_F(ScreenStack, AtRestMessagesWaitForEveryAnimationToEnd) {
  auto said = [&] {
    int n = 0;
    for (const std::string& text : log.Texts()) n += text == "Still";
    return n;
  };
  ui->GotoScreen("Plain", "", {}, true);
  Run("EchoWhenUIAtRest Still");
  EXPECT_EQ(said(), 1) << "at rest already";
  ui->PushDialog("Quick");
  Run("EchoWhenUIAtRest Still");
  Step(0.03);  // past Quick's early hand-off: it takes input, but still plays
  EXPECT_EQ(ui->GetCurrentReadyScreen(), Screen("Quick"));
  EXPECT_EQ(said(), 1);
  Step(0.1);
  EXPECT_EQ(said(), 2);
  ui->PopDialogs(1);
  ui->PushDialog("Animated");
  Step(0.2);
  ui->PopDialogs(1);
  Run("EchoWhenUIAtRest Still");
  Step(0.01);
  EXPECT_EQ(said(), 2) << "a screen on its way out";
  Step(0.3);
  EXPECT_EQ(said(), 3);
  Step(0.1);
  EXPECT_EQ(said(), 3) << "each message once";
}

}  // namespace
}  // namespace tesk::uitests
