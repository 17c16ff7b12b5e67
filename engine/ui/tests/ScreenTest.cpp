// Screens: the definition file, selection, highlight and navigation, input
// dispatch, animations played by name and drawing states.

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

class Screens : public UITest {
 protected:
  InputEvent Press(int code) { return {INPUT_EVENT_PRESSED, code, 0}; }
  InputEvent Release(int code) { return {INPUT_EVENT_RELEASED, code, 0}; }
  std::string Selected(const std::string& screen) {
    UIWidget* widget = Screen(screen)->GetSelectedWidget();
    return widget ? widget->GetName() : "<none>";
  }
};

// A column of buttons; "Info" has no actions and "Off" is disabled.
const char* const kMenu = R"(
screen Menu {
  widget Button A { mins 100 100 size 100 20 onaction enter "Rec A" onaction gainfocus "Rec +A" onaction losefocus "Rec -A" }
  widget Label Info { mins 100 130 size 100 20 text "info" }
  widget Button B { mins 100 160 size 100 20 onaction enter "Rec B" onaction leftclick "Rec clickB" }
  widget Button Off { mins 100 190 size 100 20 disabled onaction enter "Rec Off" }
  widget Button C { mins 100 220 size 100 20 onaction enter "Rec C" }
  onaction escape "Rec escape"
  onaction leftclick "Rec screenclick"
}
)";

// Names match regardless of case: "title screen", "GO" and "ESCAPE" all find their targets, and
// quoted screen names may contain spaces. Of two escape actions, only the first is kept. A
// defaultWidget naming nothing leaves the default null.
TEST_F(Screens, TheFileGivesWidgetsActionsAndSwitches) {
  Build(R"(
    // a comment
    screen "Title Screen" {
      widget Button Go { mins 1 2 size 3 4 onaction enter "Rec go" }
      defaultWidget go
      onaction escape "Rec back"
      onaction escape "Rec ignored"
      OnlyDrawIfCurrentReadyScreen
      ForceMouseCursor Hidden
      animation In { at 0 ms hideWidget Go }
    }
    screen Other { defaultWidget Nothing }
  )");
  UIScreen* title = Screen("title screen");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->GetWidgets().size(), 1u);
  EXPECT_EQ(title->GetDefaultWidget(), title->FindWidget("GO"));
  EXPECT_TRUE(title->m_onlyDrawIfCurrentReadyScreen);
  EXPECT_EQ(title->m_forcedMouseCursor, "Hidden");
  EXPECT_EQ(title->GetAnimations().size(), 1u);
  title->ExecuteAction("ESCAPE");
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:back"});
  EXPECT_EQ(Screen("Other")->GetDefaultWidget(), nullptr);
}

TEST_F(Screens, TheFirstDefinitionOfANameWinsAndUnknownBlocksAreSkipped) {
  Build("screen S { widget Button First { size 1 1 } }\n"
        "dialog D { widget Button X { } }\n"
        "screen s { widget Button Second { size 1 1 } }\n"
        "screen T {\n  sparkles 3\n  widget Button W { size 1 1 }\n}\n");
  EXPECT_TRUE(Widget("S", "First"));
  EXPECT_FALSE(Widget("S", "Second"));
  EXPECT_FALSE(Screen("D"));
  EXPECT_TRUE(Widget("T", "W"));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u) << log.All();
  EXPECT_NE(errors[0].find("unknown file-scope block type \"dialog\""), std::string::npos);
  EXPECT_NE(errors[1].find("unknown keyword \"sparkles\" in screen definition (file 'UIScreens/test.txt', line 5)"),
            std::string::npos);
}

TEST_F(Screens, AFileCutShortKeepsTheScreensBeforeItAndNamesTheLine) {
  Build("screen Whole { }\nscreen Cut {\n widget Button X { size 1 1\n");
  EXPECT_TRUE(Screen("Whole"));
  EXPECT_FALSE(Screen("Cut"));
  EXPECT_TRUE(log.Contains("Unexpected end of the text while reading widget 'X' (file 'UIScreens/test.txt', line 4)"))
      << log.All();
}

// With nothing selected, the first Tab selects C, the last selectable widget. A gains and then
// loses focus along the way. Further Tabs wrap to A, skip the Info label and skip the disabled Off
// button.
TEST_F(Screens, TabForwardStartsAtTheLastSelectableAndWraps) {
  Build(kMenu);
  UIScreen* menu = Screen("Menu");
  EXPECT_TRUE(menu->TabForward());
  EXPECT_EQ(Selected("Menu"), "C");
  // The fallback walk gave A its focus and took it again.
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:+A", "Rec:-A"}));
  menu->TabForward();
  EXPECT_EQ(Selected("Menu"), "A");
  menu->TabForward();
  EXPECT_EQ(Selected("Menu"), "B") << "the label is skipped";
  menu->TabForward();
  EXPECT_EQ(Selected("Menu"), "C") << "the disabled button is skipped";
  menu->TabBackward();
  EXPECT_EQ(Selected("Menu"), "B");
  EXPECT_TRUE(menu->GetSelectedWidget()->HasFocus());
}

// A's own tabforward action runs instead of the move. A stays selected, and TabForward still
// reports the input as handled.
TEST_F(Screens, ATabActionOfTheSelectedWidgetReplacesTheMove) {
  Build("screen S { widget Button A { size 1 1 onaction enter \"x\" onaction tabforward \"Rec own\" }\n"
        "           widget Button B { size 1 1 onaction enter \"x\" } }");
  UIScreen* s = Screen("S");
  s->SelectWidget(s->FindWidget("A"));
  EXPECT_TRUE(s->TabForward());
  EXPECT_EQ(Selected("S"), "A");
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:own"});
}

// Right is the highest widget, yet Middle is chosen: closeness to the centre outweighs height for
// these three.
TEST_F(Screens, UpWithNothingSelectedPicksTheWidgetNearestTheTopCentre) {
  Build(R"(screen S {
    widget Button Left { mins 0 400 size 20 20 onaction enter "x" }
    widget Button Middle { mins 440 450 size 30 20 onaction enter "x" }
    widget Button Right { mins 880 300 size 20 20 onaction enter "x" }
  })");
  EXPECT_TRUE(Screen("S")->ArrowUp());
  EXPECT_EQ(Selected("S"), "Middle");
}

// Far, Near and Start share one column, 100 apart. Up from Start takes Near (100 away) over Far
// (200 away). Side is in Start's row, so Right and Left move between them. Up from Far finds
// nothing and keeps Far.
TEST_F(Screens, ArrowsPreferTheNearerWidgetInLine) {
  Build(R"(screen S {
    widget Button Far { mins 100 0 size 20 20 onaction enter "x" }
    widget Button Near { mins 100 100 size 20 20 onaction enter "x" }
    widget Button Start { mins 100 200 size 20 20 onaction enter "x" }
    widget Button Side { mins 300 200 size 20 20 onaction enter "x" }
  })");
  UIScreen* s = Screen("S");
  s->SetSelectedWidget("Start");
  s->ArrowUp();
  EXPECT_EQ(Selected("S"), "Near");
  s->SetSelectedWidget("Start");
  s->ArrowRight();
  EXPECT_EQ(Selected("S"), "Side");
  s->ArrowLeft();
  EXPECT_EQ(Selected("S"), "Start");
  s->SetSelectedWidget("Far");
  s->ArrowDown();
  EXPECT_EQ(Selected("S"), "Near") << "down moves like the other arrows";
  s->SetSelectedWidget("Far");
  s->ArrowUp();
  EXPECT_EQ(Selected("S"), "Far") << "nothing lies above";
}

// An unselectable label and an unknown name both leave B selected. The label gets a yellow
// warning; the unknown name gets a red error.
TEST_F(Screens, SelectingByNameReportsUnknownAndUnselectableWidgets) {
  Build(kMenu);
  UIScreen* menu = Screen("Menu");
  menu->SetSelectedWidget("B");
  menu->SetSelectedWidget("Info");
  menu->SetSelectedWidget("Ghost");
  EXPECT_EQ(Selected("Menu"), "B");
  EXPECT_TRUE(log.Has("Tried to set widget 'Info' as selected on screen 'Menu' when it's not selectable",
                      Rgba::kYellow));
  EXPECT_TRUE(log.Has("ERROR: SetSelectedWidget( \"Ghost\" ) - no such widget in screen \"Menu\".", Rgba::kRed));
}

// The press lands over empty space at (5,5), yet it is handled. (150,170) lies inside B's
// rectangle, 100–200 by 160–180. Releasing there runs B's enter action and selects B. A later
// press over B runs its leftclick action.
TEST_F(Screens, AReleaseOverAClickableWidgetRunsEnterWhereverThePressWas) {
  Build(kMenu);
  ui->GotoScreen("Menu", "", {}, true);
  UIScreen* menu = Screen("Menu");
  ui->SetCursorPositionOverride(Vector2(5, 5));
  Step(0.01);
  EXPECT_EQ(menu->GetHighlightedWidget(), nullptr);
  EXPECT_TRUE(ui->OnInput(Press(INPUT_MOUSE_BUTTON_LEFT)));
  ui->SetCursorPositionOverride(Vector2(150, 170));
  Step(0.01);
  EXPECT_EQ(menu->GetHighlightedWidget(), menu->FindWidget("B"));
  calls.clear();
  EXPECT_TRUE(ui->OnInput(Release(INPUT_MOUSE_BUTTON_LEFT)));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:B"});
  EXPECT_EQ(Selected("Menu"), "B");
  calls.clear();
  ui->OnInput(Press(INPUT_MOUSE_BUTTON_LEFT));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:clickB"});
}

// (150,230) lies inside C, but no frame runs after the cursor moves. Press and release still use
// the new position, so C's enter action runs.
TEST_F(Screens, AClickCountsWhereItHappensEvenWithoutAFrameInBetween) {
  Build(kMenu);
  ui->GotoScreen("Menu", "", {}, true);
  ui->SetCursorPositionOverride(Vector2(150, 110));
  Step(0.01);
  ASSERT_EQ(Screen("Menu")->GetHighlightedWidget(), Widget("Menu", "A"));
  ui->SetCursorPositionOverride(Vector2(150, 230));  // over C, no frame since
  calls.clear();
  ui->OnInput(Press(INPUT_MOUSE_BUTTON_LEFT));
  ui->OnInput(Release(INPUT_MOUSE_BUTTON_LEFT));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:C"});
}

// (150,140) lies inside the Info label. A widget without actions is not highlighted, and the click
// falls through to the screen's leftclick action.
TEST_F(Screens, WidgetsWithoutActionsAreNeverHighlighted) {
  Build(kMenu);
  ui->GotoScreen("Menu", "", {}, true);
  ui->SetCursorPositionOverride(Vector2(150, 140));  // over the label
  Step(0.01);
  EXPECT_EQ(Screen("Menu")->GetHighlightedWidget(), nullptr);
  calls.clear();
  ui->OnInput(Press(INPUT_MOUSE_BUTTON_LEFT));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:screenclick"});
}

// Tab selects A (gaining focus) and Return runs A's enter action. A has no escape action, so
// escape runs the screen's. A repeated Tab moves to B, taking A's focus. Q has no action and
// returns false.
TEST_F(Screens, KeysRunTheSelectedWidgetsActionsThenTheScreens) {
  Build(kMenu);
  ui->GotoScreen("Menu", "", {}, true);
  calls.clear();
  EXPECT_TRUE(ui->OnInput(Press(INPUT_KEY_TAB)));
  EXPECT_TRUE(ui->OnInput(Press(INPUT_KEY_RETURN)));
  EXPECT_TRUE(ui->OnInput(Press(INPUT_KEY_ESCAPE)));
  EXPECT_TRUE(ui->OnInput({INPUT_EVENT_REPEAT, INPUT_KEY_TAB, 0}));
  EXPECT_FALSE(ui->OnInput(Press(INPUT_KEY_Q)));
  EXPECT_EQ(Selected("Menu"), "B");
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:+A", "Rec:A", "Rec:escape", "Rec:-A"}));
}

// Show returns false here, yet the screen is made visible and ready at once.
TEST_F(Screens, AScreenWithoutItsInAnimationArrivesAtOnceAndIsVisible) {
  Build("screen S { }");
  UIScreen* s = Screen("S");
  s->m_visible = false;
  EXPECT_FALSE(s->Show());
  EXPECT_TRUE(s->m_visible);
  EXPECT_TRUE(s->IsReady());
}

// "swoop" matches Swoop regardless of case and is stored as given. The unknown Out name empties
// only the Out name, leaves the In name as it was, and logs a yellow warning.
TEST_F(Screens, UnknownAnimationNamesEmptyOnlyTheirOwnName) {
  Build("screen S { animation In { } animation Out { } animation Swoop { } }");
  UIScreen* s = Screen("S");
  s->SetInAnim("swoop");
  EXPECT_EQ(s->GetInAnim(), "swoop");
  s->SetOutAnim("Nothing");
  EXPECT_EQ(s->GetOutAnim(), "");
  EXPECT_EQ(s->GetInAnim(), "swoop");
  EXPECT_TRUE(log.Has("Trying to set out anim name for screen S to Nothing, anim not found", Rgba::kYellow));
}

// Showing a screen fires "ShowScreen" followed by the screen's name, here once.
TEST_F(Screens, AShowFiresTheScreensEvent) {
  Build("screen Pause { }");
  int shown = 0;
  boost::signals2::scoped_connection c =
      EventSystem::Get().RegisterHandler("ShowScreenPause", [&](const NamedParams&) { ++shown; });
  Screen("Pause")->Show();
  EXPECT_EQ(shown, 1);
}

// Halfway through the 1000 ms ramp from 0 to 255, the colour is 127. While the clock is paused, a
// further 0.5 s step advances neither the animation's time nor the widget image's time.
TEST_F(Screens, APausedClockFreezesAnimationAndWidgets) {
  images.AddAnimation("spin", 4, true);
  Build("screen S { widget Label L { anim \"spin\" } animation Slow { at 0 ms colorScreen from 0 0 0 to 255 255 255 over 1000 ms } }");
  UIScreen* s = Screen("S");
  ui->GotoScreen("S", "", {}, true);
  s->PlayAnimation("Slow");
  Step(0.5);
  EXPECT_EQ(s->m_color, Rgba(127, 127, 127));
  ui->GetUIClock()->SetPaused(true);
  Step(0.5);
  EXPECT_DOUBLE_EQ(s->GetAnimationTime(), 0.5);
  EXPECT_DOUBLE_EQ(s->FindWidget("L")->GetImage().time, 0.5);
}

// One widget shows a highlight at a time, that of the device used last.
TEST_F(Screens, OnlyTheLastUsedDevicesWidgetIsLit) {
  // Each state's text colour has a distinct red value: 0 normal, 1 highlighted, 2 selected, 4
  // depressed. The drawn red values therefore show the state of A, B and T, in draw order.
  Styles("WidgetStyle S { Normal { TextColor 0 0 0 } Highlighted { TextColor 1 1 1 } "
         "Selected { TextColor 2 2 2 } Depressed { TextColor 4 4 4 } }");
  Build(R"(screen M {
    widget Button A { mins 0 0 size 50 20 text "a" style "S" onaction enter "Rec A" }
    widget Button B { mins 0 50 size 50 20 text "b" style "S" onaction enter "Rec B" }
    widget TextBox T { mins 0 100 size 50 20 text "t" style "S" }
  })");
  // A pointer resting over A when the screen comes: only B, the selection, is lit.
  ui->SetCursorPositionOverride(Vector2(10, 10));
  ui->GotoScreen("M", "", {}, true);
  UIScreen* m = Screen("M");
  m->SetSelectedWidget("B");
  Step(0.01);
  // Clears the recorded text draws, draws the UI once and returns each draw's red channel.
  auto colours = [&] {
    text.draws.clear();
    ui->Draw();
    std::vector<int> c;
    for (const auto& d : text.draws) c.push_back(d.colour.r);
    return c;
  };
  ASSERT_EQ(m->GetHighlightedWidget(), Widget("M", "A"));
  // A pointer resting over A at arrival gives A the highlight but not the light: only the selected
  // B shows as selected. Return acts on B.
  EXPECT_EQ(colours(), (std::vector<int>{0, 2, 0})) << "a pointer that has not moved";
  calls.clear();
  ui->OnInput(Press(INPUT_KEY_RETURN));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:B"}) << "Return acts on the lit widget";

  // The pointer moves (within A): A is lit and selected, so Return acts on it.
  ui->SetCursorPositionOverride(Vector2(12, 10));
  Step(0.01);
  // Once the pointer moves within A, A is lit as highlighted and B shows normal, so Return now
  // runs A.
  EXPECT_EQ(colours(), (std::vector<int>{1, 0, 0}));
  calls.clear();
  ui->OnInput(Press(INPUT_KEY_RETURN));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:A"});

  // A key moves the selection: it alone is lit while the pointer rests on A.
  ui->OnInput(Press(INPUT_KEY_TAB));
  Step(0.01);
  EXPECT_EQ(Selected("M"), "B");
  // After Tab, B is selected and alone lit, although the pointer still rests on A.
  EXPECT_EQ(colours(), (std::vector<int>{0, 2, 0}));

  // Pressing the button shows A pressed, and selects it.
  ui->OnInput(Press(INPUT_MOUSE_BUTTON_LEFT));
  // While the left button is held over A, A draws depressed. After the release, A draws
  // highlighted.
  EXPECT_EQ(colours(), (std::vector<int>{4, 0, 0}));
  ui->OnInput(Release(INPUT_MOUSE_BUTTON_LEFT));
  EXPECT_EQ(colours(), (std::vector<int>{1, 0, 0}));

  // A box being typed into keeps the selection when the pointer passes over A.
  m->SetSelectedWidget("T");
  ui->SetCursorPositionOverride(Vector2(14, 10));
  Step(0.01);
  EXPECT_EQ(Selected("M"), "T");
  // With the text box T selected, the pointer over A does not take the selection. A is drawn
  // highlighted while T keeps its selected colour.
  EXPECT_EQ(colours(), (std::vector<int>{1, 0, 2}));

  // Off every widget, the pointer lights nothing and the selection shows.
  ui->SetCursorPositionOverride(Vector2(300, 300));
  Step(0.01);
  // Off every widget, nothing is highlighted and only T, the selection, is lit.
  EXPECT_EQ(colours(), (std::vector<int>{0, 0, 2}));
}

}  // namespace
}  // namespace tesk::uitests
