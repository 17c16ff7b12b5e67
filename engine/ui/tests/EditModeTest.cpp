// The developer's edit mode: keys, the grid, dragging and resizing, new and
// deleted widgets, and the overlays.

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/console/EngineGameVars.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/window/FixedSizeGameRenderWindow.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/UIListBox.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITextBox.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// Each test starts from the same screen: the list box Rows is linked to the slider Bar and to the
// button Go, and the animation In holds one timed command on Box and one on Go, so deleting
// widgets can be traced through every reference.
class EditMode : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // Developer must be set before the screen is built and pushed; TearDown clears it and DebugUI
    // again, so the next test starts with the edit keys off.
    Developer = true;
    Build(R"(screen S {
      widget Label Box { mins 100 100 size 50 20 }
      widget Button Go { mins 300 100 size 50 20 onaction enter "Rec go" }
      widget ListBox Rows { mins 100 200 size 100 100 SliderToUse Bar UpButtonToUse Go }
      widget Slider Bar { mins 210 200 size 10 100 range 0 1 }
      defaultWidget Go
      animation In { at 0 ms moveWidget Box from relative 0 -10 to relative 0 0 over 100 ms
                     at 0 ms colorWidget Go from 0 0 0 0 to 255 255 255 255 over 100 ms }
    })");
    ui->PushDialog("S");
    // Five steps of 0.1 make half a second, well past the 100 ms of the animation In, so positions
    // and colours are at rest before any check.
    Settle();
    screen = Screen("S");
  }
  void TearDown() override {
    Developer = false;
    DebugUI = false;
    UITest::TearDown();
  }
  void Settle() {
    for (int k = 0; k < 5; ++k) Step(0.1);
  }
  // The return value says whether the UI consumed the event; the tests assert on it to tell a
  // handled key from one that is ignored.
  bool Press(int code) { return ui->OnInput(InputEvent{INPUT_EVENT_PRESSED, code, 0}); }
  bool Release(int code) { return ui->OnInput(InputEvent{INPUT_EVENT_RELEASED, code, 0}); }
  // A short step after moving the cursor lets the highlight, the edit operation and any drag in
  // progress follow the new position before the test reads them.
  void CursorAt(float x, float y) {
    ui->SetCursorPositionOverride(Vector2(x, y));
    Step(0.01);
  }
  UIScreen* screen = nullptr;
};

// The grid size doubles up to a cap of 256 and halves down to a floor of 2, and pressing at either
// limit leaves it unchanged.
TEST_F(EditMode, KeysWorkOnlyForDevelopersAndTheGridSizeStaysInItsRange) {
  Developer = false;
  EXPECT_FALSE(Press(INPUT_KEY_SCROLL_LOCK));
  EXPECT_FALSE(ui->IsEditMode());
  Developer = true;
  EXPECT_TRUE(Press(INPUT_KEY_SCROLL_LOCK));
  EXPECT_TRUE(ui->IsEditMode());
  EXPECT_EQ(ui->GetGridSize(), 8);
  for (int expected : {16, 32, 64, 128, 256, 256}) {
    EXPECT_TRUE(Press(INPUT_KEY_NUMPAD_PLUS));
    EXPECT_EQ(ui->GetGridSize(), expected);
  }
  // Five halvings from 256 give 128, 64, 32, 16 and then 8.
  for (int k = 0; k < 5; ++k) Press(INPUT_KEY_MINUS);
  EXPECT_EQ(ui->GetGridSize(), 8);
  for (int expected : {4, 2, 2}) {
    Press(INPUT_KEY_MINUS);
    EXPECT_EQ(ui->GetGridSize(), expected);
  }
  EXPECT_TRUE(Press(INPUT_KEY_SCROLL_LOCK));
  EXPECT_FALSE(ui->IsEditMode());
  EXPECT_FALSE(Press(INPUT_KEY_MINUS)) << "edit keys only in the edit mode";
  EXPECT_FALSE(DebugUI);
  // Edit mode is off at this point, yet U still toggles DebugUI, because Developer is set.
  EXPECT_TRUE(Press(INPUT_KEY_U));
  EXPECT_TRUE(DebugUI);
}

// Each coordinate rounds to the nearest multiple of the grid, and an exact half rounds up: 13.9/8
// = 1.74 gives 16, 11.9/8 = 1.49 gives 8, 12/8 = 1.5 gives 16, -5/64 gives 0, 100/64 = 1.56 gives
// 128, and 7/2 = 3.5 gives 8.
TEST_F(EditMode, PointsSnapToTheNearestGridLine) {
  struct Case {
    Vector2 point;
    int grid;
    Vector2 snapped;
  };
  for (const Case& c : {Case{{13.9f, 11.9f}, 8, {16, 8}}, Case{{12.0f, 3.99f}, 8, {16, 0}},
                        Case{{-5.0f, 100.0f}, 64, {0, 128}}, Case{{7.0f, 7.0f}, 2, {8, 8}}}) {
    EXPECT_EQ(GameUI::SnapToGrid(c.point, c.grid), c.snapped) << c.point.x << "," << c.point.y << " / " << c.grid;
  }
}

TEST_F(EditMode, DraggingMovesOnTheGridAndTheCornerResizesDownToSixteen) {
  Press(INPUT_KEY_SCROLL_LOCK);
  UIWidget* box = Widget("S", "Box");
  CursorAt(120, 110);
  EXPECT_EQ(screen->GetHighlightedWidget(), box) << "in the edit mode any widget can be picked";
  // At (120, 110) the cursor is inside Box, whose mins are (100, 100), but away from its lower
  // right corner, so the operation is a move. The grab offset is (-20, -10).
  EXPECT_EQ(ui->GetEditOperation(), GameUI::kEditMove);
  EXPECT_TRUE(Press(INPUT_MOUSE_BUTTON_LEFT));
  CursorAt(133.9f, 111.9f);  // snapped to (136, 112), then the offset (-20, -10)
  EXPECT_EQ(box->m_definedPosition, Vector2(116, 102));
  EXPECT_EQ(box->m_currentPosition, Vector2(116, 102));
  // While the button is held, the cursor can leave the widget and the widget stays highlighted.
  CursorAt(400, 400);
  EXPECT_EQ(screen->GetHighlightedWidget(), box) << "the dragged widget stays picked";
  Release(INPUT_MOUSE_BUTTON_LEFT);
  CursorAt(box->GetScreenMins().x + 5, box->GetScreenMins().y + 5);
  EXPECT_EQ(screen->GetHighlightedWidget(), box);
  // Near the lower right corner the operation is resizing.
  const Vector2 corner = box->GetScreenMins() + box->m_size;
  // After the move, the corner is (116, 102) + (50, 20) = (166, 122), so (165, 121) lies within
  // the resize zone.
  CursorAt(corner.x - 1, corner.y - 1);
  EXPECT_EQ(ui->GetEditOperation(), GameUI::kEditScale);
  Press(INPUT_MOUSE_BUTTON_LEFT);
  CursorAt(box->GetScreenMins().x + 3, box->GetScreenMins().y + 70);  // (119, 172) snaps to (120, 176)
  // The width 120 - 116 = 4 is raised to the minimum of 16, and the height is 176 - 102 = 74.
  EXPECT_EQ(box->m_size, Vector2(16, 74)) << box->m_size.x << "," << box->m_size.y;
}

// A drag in the edit mode moves a button and presses nothing, also when
// the edit mode is switched off before the button is let go; outside the
// edit mode the same press and release is a click.
TEST_F(EditMode, DraggingAButtonPressesNothing) {
  UIWidget* go = Widget("S", "Go");
  const Vector2 start = go->m_definedPosition;
  struct Case {
    const char* name;
    bool editing;
    bool switchOffBeforeRelease;
    bool pressed;
  };
  for (const Case& c : {Case{"a drag in the edit mode", true, false, false},
                        Case{"the edit mode switched off while dragging", true, true, false},
                        Case{"a click outside the edit mode", false, false, true}}) {
    SCOPED_TRACE(c.name);
    // All three cases share one button, so its position and the recorded calls are reset each
    // time. Scroll Lock toggles edit mode, so it is pressed only when the mode has to change.
    go->m_definedPosition = go->m_currentPosition = start;
    calls.clear();
    if (c.editing != ui->IsEditMode()) Press(INPUT_KEY_SCROLL_LOCK);
    CursorAt(go->GetScreenCenter().x, go->GetScreenCenter().y);
    ASSERT_EQ(screen->GetHighlightedWidget(), go);
    Press(INPUT_MOUSE_BUTTON_LEFT);
    // Only a drag moves the cursor. The click case stays put, so the release lands on the button.
    CursorAt(go->GetScreenCenter().x + (c.editing ? 40 : 0), go->GetScreenCenter().y);
    if (c.switchOffBeforeRelease) Press(INPUT_KEY_SCROLL_LOCK);
    Release(INPUT_MOUSE_BUTTON_LEFT);
    Settle();
    // The button's action command "Rec go" shows up in calls as "Rec:go"; any other entry, or a
    // missing one, fails the case.
    EXPECT_EQ(calls, c.pressed ? std::vector<std::string>{"Rec:go"} : std::vector<std::string>{});
    // The tolerance of 8 is one step of the default grid.
    if (c.editing) EXPECT_NEAR(go->m_definedPosition.x, start.x + 40, 8) << "moved on the grid";
  }
}

TEST_F(EditMode, NewWidgetsNeedANameAndAppearAtTheCursor) {
  Press(INPUT_KEY_SCROLL_LOCK);
  const std::size_t before = screen->GetWidgets().size();
  // With no name set, T is still consumed, but it creates nothing.
  EXPECT_TRUE(Press(INPUT_KEY_T)) << "consumed even without a name";
  EXPECT_EQ(screen->GetWidgets().size(), before);
  CursorAt(500, 300);
  struct Case {
    int key;
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{INPUT_KEY_T, "Field", "TextBox"}, Case{INPUT_KEY_S, "Bar2", "Slider"},
                        Case{INPUT_KEY_B, "Knob", "Button"}}) {
    // The console command supplies the name for the next widget only. The new widget takes the
    // cursor position (500, 300), a size of 16 x 16 and the name as its text, and the pending name
    // is then cleared.
    Run(std::string("NewWidgetName ") + c.name);
    EXPECT_TRUE(Press(c.key));
    UIWidget* made = screen->FindWidget(c.name);
    ASSERT_TRUE(made) << c.name;
    EXPECT_STREQ(made->GetTypeName(), c.type);
    EXPECT_EQ(made->m_definedPosition, Vector2(500, 300));
    EXPECT_EQ(made->m_size, Vector2(16, 16));
    EXPECT_EQ(UnicodeToUtf8(made->GetText()), c.name);
    EXPECT_TRUE(ui->GetNewWidgetName().empty());
  }
  EXPECT_EQ(screen->GetWidgets().size(), before + 3);
}

TEST_F(EditMode, DeletingAWidgetLeavesNothingPointingAtIt) {
  Press(INPUT_KEY_SCROLL_LOCK);
  auto* rows = dynamic_cast<UIListBox*>(Widget("S", "Rows"));
  ASSERT_TRUE(rows && rows->GetLinkedUpButton() && rows->GetLinkedSlider());
  // Go is the default widget, so it starts out selected; deleting it must clear both the default
  // and the selection.
  ASSERT_EQ(screen->GetSelectedWidget(), Widget("S", "Go"));
  for (const char* name : {"Go", "Bar", "Box"}) {
    SCOPED_TRACE(name);
    UIWidget* widget = Widget("S", name);
    CursorAt(widget->GetScreenCenter().x, widget->GetScreenCenter().y);
    ASSERT_EQ(screen->GetHighlightedWidget(), widget);
    EXPECT_TRUE(Press(INPUT_KEY_DELETE));
    EXPECT_EQ(Widget("S", name), nullptr);
    EXPECT_EQ(screen->GetHighlightedWidget(), nullptr);
  }
  EXPECT_EQ(screen->GetDefaultWidget(), nullptr);
  EXPECT_EQ(screen->GetSelectedWidget(), nullptr);
  EXPECT_EQ(rows->GetLinkedUpButton(), nullptr);
  EXPECT_EQ(rows->GetLinkedSlider(), nullptr);
  // Both timed commands of In named deleted widgets, Box and Go, so none remain.
  EXPECT_EQ(screen->FindAnimation("In")->GetTimedCommandCount(), 0u);
  // Playing the animation and updating the list box touch nothing deleted.
  screen->PlayAnimation("In");
  // The first step starts the animation, and the second passes its 100 ms end, so every stage of
  // the animation runs after the deletions.
  Step(0.05);
  Step(0.1);
  StringPairList entries(5, {"k", LocalizedString()});
  rows->SetEntries(entries);
  Step(0.1);
  // Scrolling is the path that would reach the linked up button and slider, whose links were
  // cleared above.
  rows->Scroll(false);
}

TEST_F(EditMode, TheOverlaysListTheKeysAndTheStacksState) {
  Press(INPUT_KEY_SCROLL_LOCK);
  text.draws.clear();
  ui->Draw();
  std::string all;
  for (const auto& draw : text.draws) all += draw.text + "\n";
  EXPECT_NE(all.find("UI EDIT MODE | [Ctrl-G] Toggle grid snap (On) | [+] [-] Change grid size (8)"), std::string::npos)
      << all;
  EXPECT_NE(all.find("New widget name: {}"), std::string::npos) << all;
  // The text is searched as a whole, so the word "Save" in any overlay line fails this check.
  EXPECT_EQ(all.find("Save"), std::string::npos) << "no save is offered";
  Press(INPUT_KEY_U);
  text.draws.clear();
  ui->Draw();
  all.clear();
  for (const auto& draw : text.draws) all += draw.text + "\n";
  for (const char* line : {"Current Screen Name: S", "Default Widget: Go", "Active stack size: 1",
                           "Top active screen: S", "Transition screen: (none)", "Push list size: 0"}) {
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  }
  EXPECT_EQ(renderer.CallsStartingWith("DrawCircle2d").size(), 4u);
}

// The key bar is drawn where the screens are, along the bottom of the
// visible canvas, whatever size the window has in pixels (the game's window
// keeps its viewport in pixels), both its lines on its dark band.
TEST_F(EditMode, TheKeyBarStandsAtTheBottomOfTheVisibleCanvas) {
  // The fixed 1024 x 768 window gives a known visible rect, which is read before drawing and
  // compared against afterwards.
  SetRenderWindowFactory([] { return new FixedSizeGameRenderWindow(1024, 768); });
  GetGameRenderWindowSubsystem().DoCreate();
  ASSERT_NE(GetRenderWindow(), nullptr);
  GetRenderWindow()->SetViewportSize(Vector2(1024, 768));
  const AABB2d visible = GetRenderWindow()->GetVisibleRect();
  Press(INPUT_KEY_SCROLL_LOCK);
  text.draws.clear();
  ui->Draw();
  // The window is removed and the factory reset before any ASSERT, because an ASSERT failure
  // returns early and would skip this cleanup.
  GetGameRenderWindowSubsystem().DeleteImplementation();
  SetRenderWindowFactory({});
  std::optional<AABB2d> band;
  // If several rectangles are filled with (0,0,0,192) and parse as four numbers, the last one is
  // taken as the band.
  for (const std::string& call : renderer.CallsStartingWith("DrawAABB2d")) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    if (call.find("(0,0,0,192) filled") != std::string::npos &&
        std::sscanf(call.c_str(), "DrawAABB2d (%f,%f)-(%f,%f)", &ax, &ay, &bx, &by) == 4) {
      band = AABB2d(ax, ay, bx, by);
    }
  }
  ASSERT_TRUE(band) << "no dark band";
  EXPECT_NEAR(band->mins.x, visible.mins.x, 0.01f);
  EXPECT_NEAR(band->maxs.x, visible.maxs.x, 0.01f);
  EXPECT_NEAR(band->maxs.y, visible.maxs.y, 0.01f);
  int barLines = 0;
  for (const auto& draw : text.draws) {
    // Only the two key bar lines are checked: the one with the mode title and the one with the
    // widget keys.
    if (draw.text.find("UI EDIT MODE") == std::string::npos && draw.text.find("Widgets: [Del]") == std::string::npos) {
      continue;
    }
    ++barLines;
    EXPECT_GE(draw.position.x, visible.mins.x) << draw.text;
    // Each line must start within 20 units of the visible left edge, sit within 40 units of the
    // bottom, overrun the bottom by at most one unit, and begin no higher than the band's top.
    EXPECT_LT(draw.position.x, visible.mins.x + 20) << draw.text;
    EXPECT_GE(draw.position.y, visible.maxs.y - 40) << draw.text;
    EXPECT_LE(draw.position.y + draw.height, visible.maxs.y + 1) << draw.text;
    EXPECT_GE(draw.position.y, band->mins.y) << draw.text;
  }
  EXPECT_EQ(barLines, 2);
}

}  // namespace
}  // namespace tesk::uitests
