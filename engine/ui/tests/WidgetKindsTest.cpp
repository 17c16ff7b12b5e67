// Sliders, text boxes, list boxes, effect emitters and scrolling widgets.

#include <cmath>
#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/UIEffectWidgets.h"
#include "engine/ui/UIListBox.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITextBox.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// Records the floats and strings an event carries.
class Listener {
 public:
  // Registers a handler on the named event that appends any "Value" float to values and any
  // "String" or "TextBoxContents" text to strings. Both string keys feed the same vector in that
  // order, so one listener serves sliders, list boxes and text boxes alike.
  explicit Listener(const std::string& event) {
    m_connection = EventSystem::Get().RegisterHandler(event, [this](const NamedParams& params) {
      float value = 0.0f;
      std::string text;
      if (params.Get("Value", &value) == NamedParams::kFound) values.push_back(value);
      if (params.Get("String", &text) == NamedParams::kFound) strings.push_back(text);
      if (params.Get("TextBoxContents", &text) == NamedParams::kFound) strings.push_back(text);
    });
  }
  // The handler's lambda captures this, so the connection is cut here to keep it from running on a
  // destroyed listener.
  ~Listener() { m_connection.disconnect(); }
  std::vector<float> values;
  std::vector<std::string> strings;

 private:
  EventConnection m_connection;
};

// Parses a definition and returns it as a T only if the parsed widget really is one. Otherwise it
// returns null, and the parsed widget is freed when the original unique_ptr leaves scope. Tests
// assert on the result to catch a definition that built the wrong kind.
template <class T>
std::unique_ptr<T> Make(const std::string& definition) {
  std::unique_ptr<UIWidget> widget = ParseWidget(definition);
  std::unique_ptr<T> typed(dynamic_cast<T*>(widget.get()));
  // Ownership is released only after typed holds the pointer, so exactly one unique_ptr deletes
  // the widget. On a failed cast, widget keeps it.
  if (typed) widget.release();
  return typed;
}

// Sends a single "Value" float. That is the parameter the sliders' setValueEvent and the scrolling
// widget's scroll event read in these tests.
void FireValue(const std::string& event, float value) {
  NamedParams params;
  params.Set("Value", value);
  EventSystem::Get().FireEvent(event, &params);
}

// Char puts the character's code in the code field, so these helpers produce either a key press or
// a typed character for OnInput.
InputEvent Pressed(int code) { return InputEvent{INPUT_EVENT_PRESSED, code, 0}; }
InputEvent Char(char c) { return InputEvent{INPUT_EVENT_CHARACTER, c, 0}; }

// --- slider ---------------------------------------------------------------------------

using Sliders = UITest;

// With range 0 to 1 the fraction maps onto steps 0 to 65535. Each real change publishes on
// eventOnChange, and a repeat of the same fraction publishes nothing. Values arriving by
// setValueEvent are clamped to the range and never publish, so the count stays at two.
TEST_F(Sliders, TheEndsPublishTheRangesEndsAndSetValueDoesNotPublish) {
  Listener changes("OnVolume");
  auto slider = Make<UISlider>(
      "Slider V { size 100 20 range 0 1 eventOnChange OnVolume setValueEvent UISetVolume }");
  ASSERT_TRUE(slider);
  slider->SetFraction(1.0f);
  slider->SetFraction(0.0f);
  EXPECT_EQ(changes.values, (std::vector<float>{1.0f, 0.0f}));
  slider->SetFraction(0.0f);  // no change, no event
  EXPECT_EQ(changes.values.size(), 2u);
  FireValue("UISetVolume", 1.0f);
  // A value of 1 at the top of a 0 to 1 range is the last step, 65535. A value of 7 lands there
  // too, and -3 lands on 0.
  EXPECT_EQ(slider->m_step, 65535);
  FireValue("UISetVolume", 7.0f);  // clamped
  EXPECT_EQ(slider->m_step, 65535);
  FireValue("UISetVolume", -3.0f);
  EXPECT_EQ(slider->m_step, 0);
  EXPECT_EQ(changes.values.size(), 2u);
  // Keys move a tenth of the track; Up on a horizontal slider is not its key.
  EXPECT_TRUE(slider->OnInput(Pressed(INPUT_KEY_RIGHT)));
  // A tenth of the track from step 0 is 65535 / 10 = 6553 after integer division.
  EXPECT_EQ(slider->m_step, 6553);
  EXPECT_FALSE(slider->OnInput(Pressed(INPUT_KEY_UP)));
  EXPECT_EQ(slider->m_step, 6553);
  // Pressing outside starts no drag; a release with no drag is not handled.
  EXPECT_FALSE(slider->OnInput(Pressed(INPUT_MOUSE_BUTTON_LEFT)));
  EXPECT_FALSE(slider->OnInput(InputEvent{INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_FALSE(slider->m_dragging);
}

// The change event and the set event share one name, so the published 0.5 comes straight back as a
// set request. The step stays at the value it was given, 65535 * 0.5 truncated to 32767.
TEST_F(Sliders, AnEchoOfItsOwnChangeIsIgnored) {
  auto slider = Make<UISlider>("Slider V { size 100 20 range 0 1 eventOnChange Echo setValueEvent Echo }");
  slider->SetFraction(0.5f);
  EXPECT_EQ(slider->m_step, 32767);
}

// With min equal to max, fraction 0.5 publishes the minimum, 3, once. Set events for 3 and 9
// publish nothing more and leave the step at 0. GetValue stays finite even though the range has
// zero width.
TEST_F(Sliders, AnEmptyRangePublishesItsMinimum) {
  Listener changes("OnV");
  auto slider = Make<UISlider>("Slider V { size 100 20 range 3 3 eventOnChange OnV setValueEvent SetV }");
  slider->SetFraction(0.5f);
  FireValue("SetV", 3.0f);
  FireValue("SetV", 9.0f);
  ASSERT_EQ(changes.values.size(), 1u);
  EXPECT_EQ(changes.values[0], 3.0f);
  EXPECT_EQ(slider->m_step, 0);
  EXPECT_TRUE(std::isfinite(slider->GetValue()));
}

TEST_F(Sliders, DraggingFollowsTheCursorAndAccurateThumbsOverhang) {
  images.AddImage("thumb", 20, 10);
  Styles("WidgetStyle S { Normal { Thumb texture thumb } }");
  auto slider = Make<UISlider>("Slider V { mins 100 50 size 120 10 style \"S\" range 0 1 }");
  // m_thumbSize must hold the thumb texture's 20 pixel width before the drag. The track the thumb
  // centre travels is shortened by half a thumb at each end: 100 + 10 to 220 - 10.
  slider->Update();  // reads the thumb's size
  EXPECT_EQ(slider->m_thumbSize, 20);
  // The shortened track runs from x 110 to 210, so 160 is its middle. y 55 lies inside the
  // slider's 50 to 60 band.
  ui->SetCursorPositionOverride(Vector2(110 + 50, 55));  // half way along the shortened track
  EXPECT_TRUE(slider->OnInput(Pressed(INPUT_MOUSE_BUTTON_LEFT)));
  EXPECT_TRUE(slider->m_dragging);
  EXPECT_NEAR(slider->m_step, 32767, 1);
  ui->SetCursorPositionOverride(Vector2(500, 55));
  slider->OnInput(Pressed(INPUT_MOUSE_BUTTON_LEFT));
  EXPECT_NEAR(slider->m_step, 32767, 1) << "a press outside moves nothing";
  // A release after a real drag is handled and ends it, unlike the release with no drag in the
  // first test.
  EXPECT_TRUE(slider->OnInput(InputEvent{INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  // Thumb rectangles at the ends: inside the track, or centred on its edges.
  slider->SetFraction(1.0f);
  // With the default type, the thumb at fraction 1 ends flush with the track's right edge, 100 +
  // 120 = 220.
  EXPECT_EQ(slider->GetThumbRect().maxs.x, 220.0f);
  slider->m_sliderType = 0;
  // With type 0 the thumb is centred on the track's end instead: 220 + 20 / 2 = 230. At fraction 0
  // it starts at 100 - 10 = 90.
  EXPECT_EQ(slider->GetThumbRect().maxs.x, 230.0f);
  slider->SetFraction(0.0f);
  EXPECT_EQ(slider->GetThumbRect().mins.x, 90.0f);
  std::ostringstream out;
  // With indent 1 every written property is prefixed by one tab, which is why the search string
  // starts with \t.
  slider->WriteDefinition(out, 1);
  EXPECT_NE(out.str().find("\trange 0 1\n"), std::string::npos) << out.str();
}

// --- text box -------------------------------------------------------------------------------

using TextBoxes = UITest;

TEST_F(TextBoxes, TypingStopsAtTheLimitAndBackDeletes) {
  // No maxlength is given here, and the typing below shows such a box stops at eight characters.
  auto box = Make<UITextBox>("TextBox T { size 100 20 defaultvalue \"Kim Lee\" }");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetContents(), "") << "a box starts empty whatever its default";
  for (char c : std::string("abcdefghij")) box->OnInput(Char(c));
  EXPECT_EQ(box->GetContents(), "abcdefgh");
  EXPECT_EQ(UnicodeToUtf8(box->GetText()), "abcdefgh");
  // A repeat of Back deletes just as a press does, so two deletions take the contents from eight
  // characters to six.
  EXPECT_TRUE(box->OnInput(InputEvent{INPUT_EVENT_REPEAT, INPUT_KEY_BACK, 0}));
  EXPECT_TRUE(box->OnInput(Pressed(INPUT_KEY_BACK)));
  EXPECT_EQ(box->GetContents(), "abcdef");
  // The blank is added by the character event only. The Space press is still reported handled but
  // adds nothing.
  EXPECT_TRUE(box->OnInput(Char(' ')));
  EXPECT_TRUE(box->OnInput(Pressed(INPUT_KEY_SPACE))) << "the blank arrives as a character";
  EXPECT_EQ(box->GetContents(), "abcdef ");
  // Control characters are refused while there is room: DEL just above the
  // printable range, tab below it.
  EXPECT_FALSE(box->OnInput(Char('\x7f')));
  EXPECT_FALSE(box->OnInput(Char('\t')));
  EXPECT_EQ(box->GetContents(), "abcdef ");
  // 0xE9 lies above the ASCII range, so the box refuses it.
  EXPECT_FALSE(box->OnInput(InputEvent{INPUT_EVENT_CHARACTER, 0xE9, 0})) << "only printable ASCII";
  box->SetContents("");
  // Returning false lets Back on an empty box fall through to the base class handling.
  EXPECT_FALSE(box->OnInput(Pressed(INPUT_KEY_BACK))) << "Back on an empty box goes to the base";
}

// While a box has the keys, the keys that type are its alone: the screen
// stack, which sees input before the key bindings and the game's developer
// keys, takes their presses and repeats (a name with an "f" in it gives no
// powerup, a "." no faster clock), full box or not. Keys that type nothing
// go on as before.
TEST_F(TextBoxes, TheKeysThatTypeAreTheBoxsAloneWhileItHasTheKeys) {
  // maxlength 2 lets the box fill after two characters, and defaultWidget selects the field once
  // the dialog shows.
  Build(R"(screen Name {
    widget TextBox Field { mins 100 100 size 200 20 maxlength 2 }
    widget Button Ok { mins 100 200 size 50 20 onaction enter "Rec ok" }
    defaultWidget Field
  })");
  ui->PushDialog("Name");
  // Time is stepped so the pushed dialog becomes the current ready screen before its selection is
  // checked.
  for (int k = 0; k < 5; ++k) Step(0.1);
  ASSERT_EQ(ui->GetCurrentReadyScreen()->GetSelectedWidget(), Widget("Name", "Field"));
  auto* field = dynamic_cast<UITextBox*>(Widget("Name", "Field"));
  ASSERT_TRUE(field);
  // Each entry pairs a key code with whether IsTypingKey should count it. The function keys,
  // Scroll Lock and Page Up type nothing.
  const struct {
    int code;
    bool typing;
  } keys[] = {{INPUT_KEY_F, true},        {INPUT_KEY_COMMA, true},    {INPUT_KEY_PERIOD, true},
              {INPUT_KEY_O, true},        {INPUT_KEY_1, true},        {INPUT_KEY_SLASH, true},
              {INPUT_KEY_NUMPAD_5, true}, {INPUT_KEY_NUMPAD_MULTIPLY, true},
              {INPUT_KEY_F3, false},      {INPUT_KEY_F1 + 4, false},      {INPUT_KEY_SCROLL_LOCK, false},
              {INPUT_KEY_PAGE_UP, false}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.code);
    EXPECT_EQ(IsTypingKey(key.code), key.typing);
    for (InputEventType type : {INPUT_EVENT_PRESSED, INPUT_EVENT_REPEAT}) {
      // Typing keys are reported handled for both press and repeat, so they reach nothing past the
      // screen stack. Other keys return false and continue to later handlers.
      EXPECT_EQ(ui->OnInput(InputEvent{type, key.code, 0}), key.typing);
    }
    // An 'x' follows each typing key, but with maxlength 2 only the first two land. Later key
    // presses are still swallowed although the box is full.
    if (key.typing) ui->OnInput(Char('x'));
  }
  EXPECT_EQ(field->GetContents(), "xx");
  // With the button selected the same keys reach the bindings again.
  ui->GetCurrentReadyScreen()->SelectWidget(Widget("Name", "Ok"));
  EXPECT_FALSE(ui->OnInput(Pressed(INPUT_KEY_F)));
  // No command was recorded, so the F press reached no binding that runs one and the button's
  // action did not fire.
  EXPECT_TRUE(calls.empty());
}

// commitText is one global event that every enabled box answers by publishing its contents on its
// own TextCommitEvent. A disabled box stays silent. eventToClearOn empties A but leaves its
// maxlength at 3.
TEST_F(TextBoxes, EveryBoxCommitsOnCommitTextButNotWhenDisabled) {
  Listener first("OnFirst"), second("OnSecond");
  auto a = Make<UITextBox>("TextBox A { maxlength 3 TextCommitEvent OnFirst eventToClearOn ClearA }");
  auto b = Make<UITextBox>("TextBox B { TextCommitEvent OnSecond }");
  a->SetContents("Kim");
  b->SetContents("Bo");
  EventSystem::Get().FireEvent("commitText");
  EXPECT_EQ(first.strings, std::vector<std::string>{"Kim"});
  EXPECT_EQ(second.strings, std::vector<std::string>{"Bo"});
  b->Disable();
  EventSystem::Get().FireEvent("commitText");
  EXPECT_EQ(second.strings.size(), 1u);
  EventSystem::Get().FireEvent("ClearA");
  EXPECT_EQ(a->GetContents(), "");
  EXPECT_EQ(a->m_maxLength, 3);
}

TEST_F(TextBoxes, TheSavedDefinitionReadsBack) {
  // The escaped inner quotes are removed when the default value is parsed. WriteDefinition writes
  // only the body, so the copy gets its header and braces added before being parsed back.
  auto box = Make<UITextBox>("TextBox T { mins 4 5 size 100 20 defaultvalue \"Kim \\\"K\\\" Lee\" maxlength 12 "
                             "cursorColor 1 2 3 4 }");
  std::ostringstream out;
  box->WriteDefinition(out, 0);
  auto copy = Make<UITextBox>("TextBox T {\n" + out.str() + "}");
  ASSERT_TRUE(copy) << out.str();
  EXPECT_EQ(copy->m_defaultValue, "Kim K Lee");
  EXPECT_EQ(copy->m_maxLength, 12);
  EXPECT_EQ(copy->m_cursorColor, Rgba(1, 2, 3, 4));
  EXPECT_EQ(copy->m_definedPosition, Vector2(4, 5));
}

// --- list box ---------------------------------------------------------------------------------

class ListBoxes : public UITest {
 protected:
  // Each row is drawn with the selection band in the Selected and Highlighted states. The list box
  // is tied by name to the Up, Bar and Down widgets beside it, and to the Fill, Pick, PickQuietly
  // and Picked events.
  void SetUp() override {
    UITest::SetUp();
    images.AddImage("band", 8, 8);
    Styles(
        "WidgetStyle L { Normal { TextSize 16 } Selected : Normal { ListboxSelectionBackground texture band } "
        "Highlighted : Normal { ListboxSelectionBackground texture band } }");
    Build(R"(screen S {
      widget ListBox Rows { mins 100 100 size 200 100 style "L" EventToPopulateFrom Fill
        EventToSetSelectedStringFrom Pick EventToSetSelectedStringFromNoCallback PickQuietly
        EventToFireOnSelection Picked SliderToUse Bar UpButtonToUse Up DownButtonToUse Down }
      widget Button Up { mins 310 100 size 20 20 }
      widget Slider Bar { mins 310 120 size 20 60 range 0 1 orientation vertical }
      widget Button Down { mins 310 180 size 20 20 }
    })");
    // box is null if Rows is not a list box, and the tests assert on it before use.
    box = dynamic_cast<UIListBox*>(Widget("S", "Rows"));
  }
  // Sends count entries, keys "key0", "key1" and so on, with shown text "Name0", "Name1" and so
  // on, through the populate event.
  void Fill(int count) {
    StringPairList entries;
    for (int k = 0; k < count; ++k) {
      LocalizedString shown;
      shown.assign(WidenAscii("Name" + std::to_string(k)));
      entries.emplace_back("key" + std::to_string(k), shown);
    }
    NamedParams params;
    params.Set("StringPairList", entries);
    EventSystem::Get().FireEvent("Fill", &params);
  }
  // A quiet pick uses the NoCallback event, which selects without firing Picked.
  void Pick(const std::string& key, bool quietly = false) {
    NamedParams params;
    params.Set("String", key);
    EventSystem::Get().FireEvent(quietly ? "PickQuietly" : "Pick", &params);
  }
  UIListBox* box = nullptr;
};

// Refilling selects the first entry and fires Picked with key0. "KEY5" still selects row 5, so key
// matching ignores case here. Showing row 5 as the bottom of four visible rows needs first visible
// 5 - 4 + 1 = 2. An unknown key keeps the current row yet fires Picked with its key.
TEST_F(ListBoxes, RowsFollowTheTextSizeAndRefillingSelectsTheFirst) {
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetVisibleRows(), 4);  // 100 / (16 + 8)
  Listener picked("Picked");
  Fill(6);
  EXPECT_EQ(picked.strings, std::vector<std::string>{"key0"});
  Pick("KEY5");
  EXPECT_EQ(box->GetSelectedIndex(), 5);
  EXPECT_EQ(box->GetFirstVisible(), 2) << "scrolled into the bottom row";
  Pick("key1", true);
  EXPECT_EQ(box->GetFirstVisible(), 2) << "an entry above the top does not scroll";
  EXPECT_EQ(picked.strings.size(), 2u);
  Pick("nothing");
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  EXPECT_EQ(picked.strings.back(), "key1") << "fired even when nothing matched";
  Fill(6);
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  EXPECT_EQ(box->GetFirstVisible(), 0);
}

TEST_F(ListBoxes, TheLinkedControlsScrollAndAreDisabledWhenAllFit) {
  ui->PushDialog("S");
  // Three entries fit in four rows, so after a step Up and Bar are disabled. The box's own down
  // event then scrolls nothing.
  Fill(3);
  Step(0.1);
  EXPECT_TRUE(Widget("S", "Up")->m_disabled);
  EXPECT_TRUE(Widget("S", "Bar")->m_disabled);
  Run("event " + box->GetEventName("OnButtonPressDown"));
  EXPECT_EQ(box->GetFirstVisible(), 0);
  Fill(10);
  Step(0.1);
  EXPECT_FALSE(Widget("S", "Down")->m_disabled);
  ASSERT_TRUE(Widget("S", "Down")->FindAction("enter"));
  Widget("S", "Down")->ExecuteAction("enter");
  Widget("S", "Down")->ExecuteAction("enter");
  // Two Down presses move the first visible row from 0 to 2 with ten entries.
  EXPECT_EQ(box->GetFirstVisible(), 2);
  auto* bar = dynamic_cast<UISlider*>(Widget("S", "Bar"));
  ASSERT_TRUE(bar);
  // The bar mirrors the scroll as a share of the last possible first row, 10 - 4 = 6, giving 65535
  // * 2 / 6 = 21845.
  EXPECT_EQ(bar->m_step, 65535 * 2 / 6);
  Widget("S", "Up")->ExecuteAction("enter");
  EXPECT_EQ(box->GetFirstVisible(), 1);
  bar->SetFraction(1.0f);
  // A full bar scrolls to the last full page, whose first row is 6.
  EXPECT_EQ(box->GetFirstVisible(), 6);
  for (int k = 0; k < 3; ++k) Widget("S", "Down")->ExecuteAction("enter");
  EXPECT_EQ(box->GetFirstVisible(), 6) << "clamped at the last full page";
}

TEST_F(ListBoxes, AClickSelectsTheRowUnderTheCursorButNotAnEmptyRowOrTheRightEdge) {
  Listener picked("Picked");
  Fill(2);
  const InputEvent release{INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0};
  // Rows are 24 high from y 100, so y 130 falls in row 1 (124 to 148) and y 160 in row 2 (148 to
  // 172). Row 2 holds no entry with two filled.
  ui->SetCursorPositionOverride(Vector2(150, 130));  // row 1
  // The release is reported unhandled even though it changes the selection.
  EXPECT_FALSE(box->OnInput(release));
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  ui->SetCursorPositionOverride(Vector2(150, 160));  // row 2: empty
  box->OnInput(release);
  ui->SetCursorPositionOverride(Vector2(290, 105));  // row 0, within 20 of the right edge
  box->OnInput(release);
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  // Picked fired only for the fill and the first click, not for the clicks on the empty row or the
  // right-edge strip.
  EXPECT_EQ(picked.strings, (std::vector<std::string>{"key0", "key1"}));
  // The selected row is drawn over its band, the others are not.
  renderer.ClearCalls();
  box->Draw(UIWS_NORMAL);
  // With the pointer still in the right-edge strip, exactly one textured rectangle is drawn.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d").size(), 1u);
}

// The row under a resting pointer is lit as the selected one is; once Up or
// Down moves the selection, only the selected row is lit (the pointer's row
// no longer looks chosen) until the pointer moves again.
TEST_F(ListBoxes, AfterAnArrowKeyOnlyTheSelectedRowIsLitUntilThePointerMoves) {
  Fill(3);
  const InputEvent release{INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0};
  // Redraws the box and returns its textured-rectangle calls, so the size of the result counts lit
  // rows.
  auto bands = [&] {
    renderer.ClearCalls();
    box->Draw(UIWS_NORMAL);
    return renderer.CallsStartingWith("DrawTexturedRect2d");
  };
  ui->SetCursorPositionOverride(Vector2(150, 1000));  // away from the rows
  // With the pointer far below, only the selected row 0 is lit, and later states are compared
  // against this.
  const std::vector<std::string> firstRowOnly = bands();
  ASSERT_EQ(firstRowOnly.size(), 1u);

  ui->SetCursorPositionOverride(Vector2(150, 130));  // row 1, clicked; the pointer stays there
  box->OnInput(release);
  ASSERT_EQ(box->GetSelectedIndex(), 1);
  EXPECT_EQ(bands().size(), 1u) << "the clicked row is both hovered and selected";

  ASSERT_TRUE(box->OnInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_KEY_UP, 0}));
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  EXPECT_EQ(bands(), firstRowOnly) << "the row left behind under the pointer is still lit";
  ASSERT_TRUE(box->OnInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_KEY_DOWN, 0}));
  ASSERT_TRUE(box->OnInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_KEY_UP, 0}));
  EXPECT_EQ(bands(), firstRowOnly);

  // y 155 is inside row 2 (148 to 172). After the move both row 2 and the selected row 0 are lit.
  ui->SetCursorPositionOverride(Vector2(150, 155));  // the pointer moves on to row 2
  EXPECT_EQ(bands().size(), 2u) << "the pointer's row lights again once it moves";
}

// --- effect emitter and scrolling widget --------------------------------------------------------

using EffectWidgets = UITest;

TEST_F(EffectWidgets, AStartWhileTheScreenIsNotOnShowPlaysNothing) {
  Build("screen S { widget EffectEmitter E { StartOn EffectName \"nothing_here\" EventToStartEffectsOn Go } }");
  // The log is searched for the effect's name after a fire while the screen is not shown, then
  // again once the screen is pushed.
  log.Mark();
  EventSystem::Get().FireEvent("Go");
  EXPECT_FALSE(log.Contains("nothing_here")) << log.All();
  ui->PushDialog("S");
  EventSystem::Get().FireEvent("Go");
  EXPECT_TRUE(log.Contains("nothing_here")) << log.All();
}

class Scrolling : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // Quiet has no eventToScrollOn, and Loud has one plus a stop event. Each records a different
    // command on its AutoScrollExit action, so calls shows which one finished.
    Build(R"(screen S {
      widget ScrollingWidget Quiet { mins 0 0 size 100 20 text "a b c d e f g h" wordWrap
        eventToStartAutoScrollOn GoQuiet onaction AutoScrollExit "Rec quiet" }
      widget ScrollingWidget Loud { mins 0 0 size 100 20 text "x" eventToScrollOn Scroll
        eventToStartAutoScrollOn GoLoud eventToStopAutoScrollOn StopLoud onaction AutoScrollExit "Rec loud" }
    })");
    quiet = dynamic_cast<UIScrollingWidget*>(Widget("S", "Quiet"));
    loud = dynamic_cast<UIScrollingWidget*>(Widget("S", "Loud"));
  }
  void Start(const std::string& event, const char* seconds) {
    NamedParams params;
    // The duration travels as text under "Params". A null seconds sends no Params at all, so
    // missing and malformed durations can both be tried.
    if (seconds) params.Set("Params", std::string(seconds));
    EventSystem::Get().FireEvent(event, &params);
  }
  // The UI clock is advanced first so each widget's Update sees the elapsed time.
  void Frame(double seconds) {
    ui->GetUIClock()->Update(seconds);
    quiet->Update();
    loud->Update();
  }
  UIScrollingWidget* quiet = nullptr;
  UIScrollingWidget* loud = nullptr;
};

TEST_F(Scrolling, AnAutoScrollFromHalfWayEndsOnTimeAndRunsItsExitOnce) {
  ASSERT_TRUE(quiet && loud);
  quiet->m_scrollPosition = 0.5f;
  Start("GoQuiet", "10");
  Frame(2.5);
  // A duration of 10 covers the whole 0 to 1 range, so the rate is 0.1 per second: 0.5 + 2.5 * 0.1
  // = 0.75. Starting half way, it needs five seconds.
  EXPECT_NEAR(quiet->m_scrollPosition, 0.75f, 1e-4);
  Frame(2.4);
  // At 4.9 seconds the end is not yet reached, so the exit has not run.
  EXPECT_TRUE(calls.empty());
  Frame(0.2);
  EXPECT_EQ(quiet->m_scrollPosition, 1.0f) << "without a scroll event it stops exactly at the end";
  Frame(1.0);
  // The exit action runs once, on a later frame, and is recorded as "Rec:quiet".
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:quiet"});
}

TEST_F(Scrolling, AZeroLengthOrMissingScrollJumpsToTheEnd) {
  // A zero, missing, non-numeric and negative duration each jump to the end on a zero-length
  // frame, and the exit runs by the next frame.
  for (const char* seconds : std::vector<const char*>{"0", nullptr, "soon", "-4"}) {
    SCOPED_TRACE(seconds ? seconds : "(none)");
    calls.clear();
    quiet->m_scrollPosition = 0.2f;
    Start("GoQuiet", seconds);
    Frame(0.0);
    EXPECT_EQ(quiet->m_scrollPosition, 1.0f);
    Frame(0.1);
    EXPECT_EQ(calls, std::vector<std::string>{"Rec:quiet"});
  }
}

TEST_F(Scrolling, AWidgetWithAScrollEventOvershootsForOneFrameAndPlainScrollsEndTheAutoScroll) {
  Start("GoLoud", "1");
  Frame(1.25);
  // Over 1 second from 0, a frame of 1.25 seconds carries Loud past the end to 1.25. It is not
  // clamped, auto-scrolling stops, and the exit runs once.
  EXPECT_NEAR(loud->m_scrollPosition, 1.25f, 1e-4);
  EXPECT_FALSE(loud->m_isAutoScrolling);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:loud"});
  Start("GoLoud", "4");
  NamedParams quarter;
  quarter.Set("Value", 0.25f);
  // A plain scroll with a Value sets the position directly and cancels the auto scroll started
  // just before.
  EventSystem::Get().FireEvent("Scroll", &quarter);
  EXPECT_EQ(loud->m_scrollPosition, 0.25f);
  EXPECT_FALSE(loud->m_isAutoScrolling);
  EventSystem::Get().FireEvent("Scroll");
  EXPECT_EQ(loud->m_scrollPosition, 0.0f) << "no Value and no Params: back to the top";
}

TEST_F(Scrolling, ATextThatFitsStaysWhereItIs) {
  loud->m_scrollPosition = 0.7f;
  // The single line "x" fits in the 20-pixel box, so the text top stays at 0 whatever the scroll
  // position.
  EXPECT_EQ(loud->GetTextTop(), 0.0f);
  // Three lines of 16 (the estimate) in a box 20 high: 28 to travel.
  quiet->m_wordWrap = false;
  quiet->SetWideText(u"a\nb\nc");
  quiet->m_scrollPosition = 0.5f;
  // Half of the 28-pixel travel moves the top up by 14.
  EXPECT_FLOAT_EQ(quiet->GetTextTop(), -14.0f);
  quiet->m_scrollPosition = 0.0f;
  EXPECT_FLOAT_EQ(quiet->GetTextTop(), 0.0f);
}

}  // namespace
}  // namespace tesk::uitests
