// The screen stack on a hand-driven clock: pushes, pops and transitions with
// their animations, the saved stack, rebuilding, input and the commands.

#include <algorithm>
#include <functional>
#include <random>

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

// Fixture that defines the kScreens screens before every test. It adds three helpers: one reads
// the drawn screens, one records the order in which completion callbacks fire, and one checks
// whether a screen is anywhere on the stack.
class ScreenStack : public UITest {
 protected:
  // The base set-up runs first. Build can then define kScreens, so every test starts with all of
  // these screens available and none of them shown.
  void SetUp() override {
    UITest::SetUp();
    Build(kScreens);
  }
  // Gives the names in the order GetActiveScreens returns them. Unlike StackNames, this also
  // includes a screen that has left the stack but is still playing its Out animation: OutOnly is
  // listed here after the stack is empty.
  std::vector<std::string> Visible() const {
    std::vector<std::string> names;
    for (UIScreen* screen : ui->GetActiveScreens()) names.push_back(screen->GetName());
    return names;
  }
  // The lambda captures this and the label by value. Each call appends one entry to notes, so a
  // test can check which callbacks ran and in what order.
  std::function<void()> Note(const std::string& what) {
    return [this, what] { notes.push_back(what); };
  }
  // Compares pointers. It is true when the object Screen(name) returns sits at any depth of the
  // active stack, not only on top.
  bool OnStack(const std::string& name) {
    const auto& stack = ui->GetActiveStack();
    return std::find(stack.begin(), stack.end(), Screen(name)) != stack.end();
  }
  // Filled only by the callbacks that Note makes, in firing order; each test starts with it empty.
  std::vector<std::string> notes;
};

// A screen without an In animation completes inside PushDialog. The callback has already run, the
// state is idle and Plain's only button is selected.
TEST_F(ScreenStack, AScreenWithoutInAnimationArrivesInsideThePush) {
  ui->PushDialog("Plain", Note("plain"));
  EXPECT_EQ(notes, std::vector<std::string>{"plain"});
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  EXPECT_EQ(ui->GetCurrentReadyScreen(), Screen("Plain"));
  EXPECT_EQ(Screen("Plain")->GetSelectedWidget(), Widget("Plain", "P"));
}

// The second push waits in the push list until Animated hands off. At 50 ms nothing has fired; at
// 110 ms "first" fires and Second joins the stack. Second then needs its own 100 ms In animation
// before "second" fires, and a further step must not repeat either callback.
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

// While Animated is still arriving, input is refused (false), but device 7 is still recorded as
// the last input device. Once Animated is idle, Return runs A's enter action. Quick's 20 ms
// hand-off makes it the ready screen at 30 ms while its 100 ms animation keeps playing.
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

// Each case pops from Plain/Other/Third with the raw argument. "5" and the overlong number empty
// the stack. An empty argument pops one. "0" and "abc" pop none. "-1" pops all three. "  2xyz"
// pops two, leaving one. None of these screens has an Out animation, so every case ends idle.
TEST_F(ScreenStack, PopDialogCountsAreClampedAndUnsigned) {
  struct Case {
    const char* argument;
    std::size_t left;
  } cases[] = {{"5", 0}, {"", 2}, {"0", 3}, {"-1", 0}, {"  2xyz", 1}, {"abc", 3}, {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    // popAll true replaces whatever the previous case left, so each case starts from the same
    // three screens.
    ui->GotoScreen("Plain", "", {}, true);
    ui->PushDialog("Other");
    ui->PushDialog("Third");
    ASSERT_EQ(StackNames().size(), 3u);
    Run(std::string("PopDialog ") + c.argument);
    EXPECT_EQ(StackNames().size(), c.left) << "'" << c.argument << "'";
    EXPECT_EQ(ui->GetState(), GameUI::kIdle);
  }
}

// Only OutOnly, the top screen, has an Out animation, and its hand-off is at 50 ms. At 30 ms all
// three screens remain. By 60 ms Plain and Other leave together with OutOnly, even though they
// have no Out animations. OutOnly keeps being drawn until its 100 ms animation ends, between 90
// and 120 ms.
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
  // Popping an empty stack must change nothing: after 200 ms nothing is drawn and Return is not
  // handled.
  ui->PopDialogs(1);
  Step(0.2);
  EXPECT_TRUE(Visible().empty());
  EXPECT_FALSE(ui->OnInput({INPUT_EVENT_PRESSED, INPUT_KEY_RETURN, 0}));
}

// The goto first plays the Out animation of the shown screen. The cover stays hidden until that
// Out animation hands off at about 110 ms; it then appears and the state becomes transitioning.
// After the cover's 100 ms In, the callback fires and Plain is pushed. The cover is still drawn
// above Plain while it leaves, and is gone 200 ms later.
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

// With popAll false and no cover, Other is pushed on top of Plain. Since Other has no In
// animation, its callback runs during the call. The console command given a cover drops Plain and
// Other regardless and leaves only Third.
TEST_F(ScreenStack, GotoWithoutOutsAndWithoutCoverPushesOnTop) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->GotoScreen("Other", "", Note("now"), false);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Other"}));
  EXPECT_EQ(notes, std::vector<std::string>{"now"});
  Run("GotoScreenNoOuts Third Cover");
  Step(0.2);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Third"}) << "the cover drops what was shown";
}

// The push is queued behind the covered goto. Once the cover has come and gone, Other lies above
// Plain rather than being lost or placed under it.
TEST_F(ScreenStack, APushDuringATransitionArrivesAfterItsTarget) {
  ui->GotoScreen("Plain", "Cover", {}, true);
  ui->PushDialog("Other");
  Step(0.2);
  Step(0.2);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Other"}));
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
}

// Changes of screens asked for while another is under way: each must end
// idle, without a cover, with the last screen asked for on top.
TEST_F(ScreenStack, AChangeAskedForDuringAnotherNeverSticks) {
  // run receives the GameUI and a step function, so the lambdas can advance the fixture's clock
  // without capturing the fixture. stack is the expected bottom-to-top name list after settling.
  struct Case {
    const char* name;
    std::function<void(GameUI&, const std::function<void(double)>& step)> run;
    std::vector<std::string> stack;
  };
  const Case cases[] = {
      {"a second covered change while the cover comes in",
       [](GameUI& ui, const std::function<void(double)>& step) {
         ui.GotoScreen("Third", "Cover", {}, true);
         step(0.02);
         ui.GotoScreen("Other", "Cover", {}, true);
       },
       {"Other"}},
      {"a covered change while a dialog arrives",
       [](GameUI& ui, const std::function<void(double)>&) {
         ui.PushDialog("Second");
         ui.GotoScreen("Other", "Cover", {}, false);
       },
       {"Other"}},
      {"a pop while the cover comes in",
       [](GameUI& ui, const std::function<void(double)>& step) {
         ui.GotoScreen("Other", "Cover", {}, false);
         step(0.02);
         ui.PopDialogs(1);
       },
       {"Other"}},
      {"a change that pops all while a dialog arrives",
       [](GameUI& ui, const std::function<void(double)>&) {
         ui.PushDialog("Animated");
         ui.GotoScreen("Other", "", {}, true);
       },
       {"Other"}},
      {"another cover while one comes in",
       [](GameUI& ui, const std::function<void(double)>& step) {
         ui.GotoScreen("Third", "Cover", {}, true);
         step(0.02);
         ui.GotoScreen("Other", "Animated", {}, true);
       },
       {"Other"}},
  };
  // Each case starts from Plain alone, settled for 500 ms. Afterwards, 40 frames of 20 ms give 800
  // ms to settle, several times the 100 ms animations chained here.
  for (const Case& c : cases) {
    ui->GotoScreen("Plain", "", {}, true);
    Step(0.5);
    ASSERT_EQ(StackNames(), std::vector<std::string>{"Plain"});
    c.run(*ui, [this](double seconds) { Step(seconds); });
    for (int frame = 0; frame < 40; ++frame) Step(0.02);
    EXPECT_EQ(ui->GetState(), GameUI::kIdle) << c.name;
    EXPECT_EQ(ui->GetTransitionScreen(), nullptr) << c.name;
    EXPECT_EQ(StackNames(), c.stack) << c.name;
    // No screen that has left the stack may still be held for drawing once everything is settled.
    EXPECT_EQ(ui->GetGhostCount(), 0u) << c.name;
    // Checks that the change did not leave the push list stuck: a later dialog still reaches the
    // top.
    ui->PushDialog("Third");
    EXPECT_EQ(StackNames().back(), "Third") << c.name << ": later pushes still arrive";
  }
}

// Random sequences of pushes, pops, changes of screen with and without a
// cover, and the focus lost and regained as the game pauses on it (a lost
// focus pushes "Paused" once; resuming pops it). After each operation the
// stack is left to settle: it must be idle, without a cover, with the last
// screen asked for on top, and a paused game shows its pause screen.
TEST_F(ScreenStack, RandomSequencesAlwaysSettle) {
  // Rebuilds with one extra screen, Paused, whose In animation takes 60 ms. All the other screens
  // keep the definitions of kScreens.
  Build(std::string(kScreens) + R"(
screen Paused { animation In { at 0 ms colorScreen from 0 0 0 0 to 255 255 255 over 60 ms } }
)");
  const std::vector<std::string> names = {"Plain", "Other", "Third", "Animated", "Second", "OutOnly", "Quick"};
  const std::vector<std::string> covers = {"", "Cover", "Animated"};
  // Each seed gives a fixed mt19937 sequence, so a failure can be replayed from the seed printed
  // in where.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    ui->GotoScreen("Plain", "", {}, true);
    // 20 frames of 50 ms (one second) let the starting goto settle before any operation.
    for (int k = 0; k < 20; ++k) Step(0.05);
    bool paused = false;
    std::string expectedTop = "Plain";
    std::string log;
    for (int op = 0; op < 60; ++op) {
      // A burst of operations, a few frames apart, then time to settle.
      const int burst = 1 + static_cast<int>(pick(3));
      for (int b = 0; b < burst; ++b) {
        // Six choices: 0 pushes, 1 pops, 2 and 3 both go to a screen (so gotos come twice as
        // often), 4 loses focus, and 5 resumes.
        switch (pick(6)) {
          case 0: {
            const std::string& name = names[pick(names.size())];
            log += " push " + name;
            ui->PushDialog(name);
            expectedTop = name;
            break;
          }
          case 1:
            log += " pop";
            ui->PopDialogs(1);
            paused = false;  // the game's pause is ended by resuming only
            // An empty expectedTop skips the top check after this burst; the check then uses the
            // settled top as read at the end of the burst.
            expectedTop.clear();  // whatever lay below
            break;
          case 2:
          case 3: {
            const std::string& name = names[pick(names.size())];
            const std::string& cover = covers[pick(covers.size())];
            const bool popAll = pick(2) == 0;
            log += " goto " + name + "/" + cover + (popAll ? "/all" : "");
            ui->GotoScreen(name, cover, {}, popAll);
            expectedTop = name;
            // The pause screen goes with the rest; one still arriving or
            // leaving is replaced by the new target. Only a plain goto of a
            // settled stack leaves it.
            if (popAll || !cover.empty() || !OnStack("Paused") || ui->GetState() != GameUI::kIdle) {
              paused = false;
            }
            break;
          }
          case 4:
            log += " focus-lost";
            if (!paused) {
              paused = true;
              ui->PushDialog("Paused");
              expectedTop = "Paused";
            }
            break;
          default:
            log += " resume";
            // Resume pops only when Paused is the top screen. Otherwise the pop would remove some
            // other screen while the pause state stayed unchanged.
            if (paused && ui->GetTopActiveScreen() == Screen("Paused")) {
              paused = false;
              ui->PopDialogs(1);
              expectedTop.clear();
            }
            break;
        }
        // Gaps of 1, 31, 61 or 91 ms, so later operations land before, during or after the 100 ms
        // animations.
        Step(0.001 + 0.03 * static_cast<double>(pick(4)));
      }
      // 60 frames of 20 ms give 1.2 seconds to settle before the checks.
      for (int frame = 0; frame < 60; ++frame) Step(0.02);
      // The seed and the log of operations in this run are attached to every failed ASSERT, so the
      // failing sequence can be rebuilt.
      const std::string where = "seed " + std::to_string(seed) + ":" + log;
      ASSERT_EQ(ui->GetState(), GameUI::kIdle) << where;
      ASSERT_EQ(ui->GetTransitionScreen(), nullptr) << where;
      ASSERT_EQ(ui->GetPushListSize(), 0u) << where;
      if (!expectedTop.empty()) {
        ASSERT_NE(ui->GetTopActiveScreen(), nullptr) << where;
        ASSERT_EQ(ui->GetTopActiveScreen()->GetName(), expectedTop) << where;
      }
      if (paused) {
        ASSERT_TRUE(OnStack("Paused")) << where << ": paused without its screen";
      }
      // The settled top becomes the expectation for the next burst, for the case where that burst
      // asks for no new top.
      if (ui->GetTopActiveScreen()) expectedTop = ui->GetTopActiveScreen()->GetName();
    }
  }
}

// The saved stack is Plain then Other. After a rebuild replaces every screen object, restoring
// with Cover finds the screens by name. Two 110 ms steps cover the cover's In animation. The saved
// stack is emptied once it has been restored.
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
  // Compares with the object Screen returns now. The restored bottom must be the rebuilt Plain,
  // not an object from before the rebuild.
  EXPECT_EQ(ui->GetActiveStack()[0], Screen("Plain"));
  EXPECT_TRUE(ui->GetSavedStack().empty());
}

// Other is no longer defined, so it is dropped from the stack. Plain and Third keep their order
// and the state stays idle.
TEST_F(ScreenStack, ARebuildSkipsNamesNoLongerDefined) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  ui->PushDialog("Third");
  Build("screen Plain { } screen Third { }");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Plain", "Third"}));
  EXPECT_EQ(ui->GetState(), GameUI::kIdle);
}

// An unknown name leaves all three screens. "other" matches Other regardless of case, and only
// Plain, which lies below it, is removed.
TEST_F(ScreenStack, ClearingBelowAScreenDropsOnlyWhatLiesUnderIt) {
  ui->GotoScreen("Plain", "", {}, true);
  ui->PushDialog("Other");
  ui->PushDialog("Third");
  Run("ClearScreenStackBelow Nothing");
  EXPECT_EQ(StackNames().size(), 3u);
  Run("ClearScreenStackBelow other");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Other", "Third"}));
}

// A 5000-character word passes through whole. The error contains at least the first 1000
// characters, and the goto to an unknown screen leaves the still-empty stack empty. SplitTwoWords
// skips leading blanks, splits on a tab or a space and ignores anything after the second word. An
// unknown Out name clears only the Out animation.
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

// Enter runs P's action as a console line, recorded as "Rec:P". Firing WidgetExecuteCommand with
// empty parameters adds no second call.
TEST_F(ScreenStack, WidgetActionsRunAsConsoleLines) {
  ui->GotoScreen("Plain", "", {}, true);
  Widget("Plain", "P")->ExecuteAction("enter");
  NamedParams empty;
  EventSystem::Get().FireEvent("WidgetExecuteCommand", &empty);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:P"});
}

// A fresh GameUI has no screens yet. The goto and the event wait through an Update, then both run
// in one Update after SetScreensBuilt.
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

// An unknown screen name falls back to the ready screen, Animated, which plays its Out animation.
// A named screen plays its animation even though it is not on the stack.
TEST_F(ScreenStack, PlayUIAnimFallsBackToTheReadyScreen) {
  ui->GotoScreen("Animated", "", {}, true);
  Step(0.2);
  Run("PlayUIAnim Out NoSuchScreen");
  EXPECT_NE(Screen("Animated")->GetCurrentAnimation(), nullptr);
  Run("PlayUIAnim In Second");
  EXPECT_EQ(Screen("Second")->GetCurrentAnimation(), Screen("Second")->FindAnimation("In"));
}

// Each stacked screen is logged in yellow with a ">>>" prefix.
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
  // Counts the log lines that are exactly "Still".
  auto said = [&] {
    int n = 0;
    for (const std::string& text : log.Texts()) n += text == "Still";
    return n;
  };
  // Plain has no animation, so the first message is answered at once. Quick becomes ready at 30 ms
  // but plays until 100 ms, so its message appears only after the 130 ms mark. Animated, popped
  // after it arrived, plays its 100 ms Out animation, so its message waits past 10 ms and appears
  // by 310 ms.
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

namespace tesk::uitests {
namespace {

// A widget whose action fires the event it runs its action on: the
// actions nest like aliases and stop at the nesting limit with one red
// line, whether the event comes from a console line or from the game.
TEST_F(ScreenStack, AWidgetActionThatFiresItsOwnEventStopsAtTheNestingLimit) {
  // Two actions: one fires its own event once, the other fires it twice and then calls Rec. Both
  // loops are started from a console line and from the game. Each trigger stops at the 32-deep
  // limit with one error, giving two errors per action. "Rec after" still runs; "Rec never" never
  // does.
  for (const char* action : {"Event FxLoop enter", "Event FxLoop enter; Event FxLoop enter; Rec never"}) {
    SCOPED_TRACE(action);
    Build(std::string("screen Loop { widget Button L { size 10 10 EventToExecuteActionOn FxLoop "
                      "onaction enter \"") + action + "\" } }");
    ui->GotoScreen("Loop", "", {}, true);
    log.Mark();
    calls.clear();
    Run("Event FxLoop enter; Rec after");
    NamedParams params;
    params.Set("Params", std::string("enter"));
    EventSystem::Get().FireEvent("FxLoop", &params);
    EXPECT_EQ(calls, std::vector<std::string>{"Rec:after"});
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) {
      EXPECT_NE(error.find("Widget action not executed: commands nest more than 32 deep"), std::string::npos)
          << error;
    }
  }
}

}  // namespace
}  // namespace tesk::uitests
