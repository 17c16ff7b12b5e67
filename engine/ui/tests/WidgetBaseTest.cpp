// The widget base: drawing without style, fitted text, blend modes, the
// written definition, hit tests, actions and the event bindings.

#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

using WidgetBase = UITest;

TEST_F(WidgetBase, WithoutStyleImageOrTextAButtonFillsItsBoxAndALabelDrawsNothing) {
  // With no style, image or text, a button fills its box with its own colour, which defaults to
  // opaque white.
  auto button = ParseWidget("Button B { mins 10 20 size 30 40 }");
  auto tinted = ParseWidget("Button T { mins 0 0 size 5 5 color 255 0 0 128 }");
  auto label = ParseWidget("Label L { mins 10 20 size 30 40 }");
  button->DrawInState(UIWS_NORMAL);
  tinted->DrawInState(UIWS_NORMAL);
  label->DrawInState(UIWS_NORMAL);
  EXPECT_EQ(renderer.CallsStartingWith("DrawAABB2d"),
            (std::vector<std::string>{"DrawAABB2d (10,20)-(40,60) (255,255,255,255) filled",
                                      "DrawAABB2d (0,0)-(5,5) (255,0,0,128) filled"}));
  EXPECT_TRUE(text.draws.empty());
}

TEST_F(WidgetBase, AWidgetWithAStyleButNoBackgroundOrImageDrawsNoBox) {
  // Once a style is given, the default fill goes away, even though this style sets no background.
  Styles("WidgetStyle Plain { Normal { TextColor 1 2 3 } }");
  auto button = ParseWidget("Button B { mins 0 0 size 30 40 style \"Plain\" }");
  button->DrawInState(UIWS_NORMAL);
  EXPECT_TRUE(renderer.CallsStartingWith("DrawAABB2d").empty());
}

TEST_F(WidgetBase, TextIsShrunkToFitDownToTheMinimumScale) {
  // Without a style the font height is 16 and each character advances 8.
  struct Case {
    std::string text;
    float height;
  } cases[] = {
      {std::string(12, 'a'), 16.0f},   // exactly as wide as the widget (96)
      {std::string(24, 'b'), 8.0f},    // twice as wide: half height
      {std::string(120, 'c'), 4.0f},   // ten times: held at 0.25
  };
  for (const Case& c : cases) {
    // The text height shrinks by the ratio of the widget width to the text width, and never below
    // MinFontHeightScale times 16.
    auto widget = ParseWidget("Label L { size 96 20 text \"" + c.text + "\" }");
    text.draws.clear();
    widget->DrawInState(UIWS_NORMAL);
    ASSERT_EQ(text.draws.size(), 1u) << c.text;
    // Twenty-four characters at 8 each make 192 units. That is twice the 96 available, so the
    // height halves to 8.
    EXPECT_FLOAT_EQ(text.draws[0].height, c.height) << c.text.size();
  }
}

// The minimum scale is a share of the text's height: a value past 1 (a
// text too long drawn larger than its design, 1e30 past any size) or below
// 0 (a negative height) is refused in red and the scale in force stays.
TEST_F(WidgetBase, TheMinimumTextScaleTakesOnlyAShareOfTheHeight) {
  struct Case {
    const char* value;
    bool taken;
    float height;  // of a text ten times too wide
  } cases[] = {{"1e30", false, 4.0f}, {"-1", false, 4.0f}, {"1.5", false, 4.0f},
               {"1", true, 16.0f},    {"0", true, 1.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The scale is set to 0.25 before each case, so a refused value visibly leaves 0.25, giving a
    // height of 4.
    MinFontHeightScale.value = 0.25f;
    log.Mark();
    Run(std::string("MinFontHeightScale ") + c.value);
    EXPECT_EQ(log.Errors().empty(), c.taken) << log.All();
    auto widget = ParseWidget("Label L { size 96 20 text \"" + std::string(120, 'c') + "\" }");
    text.draws.clear();
    widget->DrawInState(UIWS_NORMAL);
    ASSERT_EQ(text.draws.size(), 1u);
    EXPECT_FLOAT_EQ(text.draws[0].height, c.height);
  }
  // MinFontHeightScale is global, so it is put back for the tests that follow.
  MinFontHeightScale.value = 0.25f;
}

TEST_F(WidgetBase, TextIsAlignedInTheBoxAndColouredByState) {
  auto widget = ParseWidget("Label L { mins 100 100 size 100 50 text \"abcd\" textAlignment hcenter }");
  widget->DrawInState(UIWS_NORMAL);
  widget->DrawInState(UIWS_HIGHLIGHTED);
  widget->DrawInState(UIWS_SELECTED);
  ASSERT_EQ(text.draws.size(), 3u);
  // "abcd" is 32 x 16: centred across, centred down.
  EXPECT_EQ(text.draws[0].position, Vector2(134, 117));
  // Without a style the text is 128 grey when normal, 192 highlighted and 255 selected.
  EXPECT_EQ(text.draws[0].colour, Rgba(128, 128, 128, 255));
  EXPECT_EQ(text.draws[1].colour, Rgba(192, 192, 192, 255));
  EXPECT_EQ(text.draws[2].colour, Rgba(255, 255, 255, 255));
}

TEST_F(WidgetBase, BlendModeWordsAreExactAndSetTheirFactors) {
  struct Case {
    const char* word;
    int mode;
    const char* factors;
  } cases[] = {
      {"add", WBM_ADD, "SetBlendFactors 4 1"},       {"ADD", WBM_NORMAL, "SetBlendFactors 4 5"},
      {"burn", WBM_BURN, "SetBlendFactors 6 5"},     {"overlay", WBM_OVERLAY, "SetBlendFactors 6 1"},
      {"modulate", WBM_MODULATE, "SetBlendFactors 6 0"}, {"multiply", WBM_MODULATE, "SetBlendFactors 6 0"},
      {"anything", WBM_NORMAL, "SetBlendFactors 4 5"},
  };
  for (const Case& c : cases) {
    auto widget = ParseWidget(std::string("Button B { size 1 1 blendMode ") + c.word + " }");
    EXPECT_EQ(widget->m_blendMode, c.mode) << c.word;
    // Clearing the recorded calls leaves only this draw's blend call to compare.
    renderer.ClearCalls();
    widget->DrawInState(UIWS_NORMAL);
    EXPECT_EQ(renderer.CallsStartingWith("SetBlendFactors"), std::vector<std::string>{c.factors}) << c.word;
  }
}

TEST_F(WidgetBase, TheWrittenDefinitionHoldsTheBaseKeys) {
  auto widget = ParseWidget(
      "Button B { mins 10 20 size 100 50 color 255 0 0 text \"x\" hidden textAlignment right "
      "onaction enter \"a\" onaction ENTER \"b\" onaction hoverOn \"c\" }");
  std::ostringstream out;
  // An indent of 1 puts one tab before every written line.
  widget->WriteDefinition(out, 1);
  EXPECT_EQ(out.str(),
            "\tonaction enter \"a; b\"\n"
            "\tonaction hoverOn \"c\"\n"
            "\n"
            "\thidden\n"
            "\tmins 10, 20\n"
            "\tsize 100, 50\n"
            "\tcolor 255,0,0,255\n"
            "\ttextAlignment right\n");
}

TEST_F(WidgetBase, AlignmentAndRotationWordsFollowTheirRules) {
  auto a = ParseWidget("Label A { size 1 1 textAlignment top textVerticalAlignment center }");
  EXPECT_EQ(a->m_textHAlign, 0);
  EXPECT_EQ(a->m_textVAlign, 1);
  // The refused word leaves the horizontal alignment at 0 and is reported.
  EXPECT_TRUE(log.Contains("Invalid text horizontal alignment top"));
  auto b = ParseWidget("Label B { textVerticalAlignment bottom }");
  EXPECT_EQ(b->m_textVAlign, 0) << "no size: top alignment whatever the file said";
  auto c = ParseWidget("Label C { size 1 1 rotationOrigin topleft left }");
  EXPECT_EQ(c->m_rotationOriginH, 0);
  EXPECT_EQ(c->m_rotationOriginV, 1);
}

TEST_F(WidgetBase, HitTestsIncludeTheEdgesAndTurnThePointWithTheWidget) {
  auto widget = ParseWidget("Button B { mins 0 0 size 100 20 onaction enter \"x\" }");
  // The edges count as inside, so both corners hit, while 100.01 misses.
  EXPECT_TRUE(widget->IsPointInside(Vector2(0, 0)));
  EXPECT_TRUE(widget->IsPointInside(Vector2(100, 20)));
  EXPECT_FALSE(widget->IsPointInside(Vector2(100.01f, 10)));
  EXPECT_FALSE(widget->IsPointInside(Vector2(50, 40)));
  // Turned by 90 degrees about its centre (50, 10), the bar stands upright.
  widget->m_rotation = 90.0f;
  // Turned, the box spans x from 40 to 60 and y from −40 to 60. Both points on the centre line
  // hit, and x = 5 or x = 95 falls outside.
  EXPECT_TRUE(widget->IsPointInside(Vector2(50, 40)));
  EXPECT_TRUE(widget->IsPointInside(Vector2(50, -20)));
  EXPECT_FALSE(widget->IsPointInside(Vector2(5, 10)));
  EXPECT_FALSE(widget->IsPointInside(Vector2(95, 10)));
}

TEST_F(WidgetBase, RotatedWidgetsTurnTheViewAboutTheirOrigin) {
  auto widget = ParseWidget("Button B { mins 0 0 size 100 20 rotationDegrees 90 rotationOrigin left top }");
  widget->DrawInState(UIWS_NORMAL);
  const auto& calls = renderer.calls();
  ASSERT_GE(calls.size(), 3u);
  // The view is pushed as the second call and popped last, so all drawing in between happens in
  // the turned view.
  EXPECT_EQ(calls[1], "PushViewMatrix");
  EXPECT_EQ(calls.back(), "PopViewMatrix");
}

TEST_F(WidgetBase, OnlyWidgetsWithActionsAreSelectableAndTakeEnter) {
  auto plain = ParseWidget("Button P { size 1 1 }");
  auto acting = ParseWidget("Button A { size 1 1 onaction enter \"Rec go\" }");
  const InputEvent enter{INPUT_EVENT_PRESSED, INPUT_KEY_RETURN, 0};
  EXPECT_FALSE(plain->IsSelectable());
  // With no actions, Enter is not taken and the widget is not selectable.
  EXPECT_FALSE(plain->OnInput(enter));
  EXPECT_TRUE(acting->OnInput(enter));
  // A mouse release runs the action and is taken, while a press is not taken. Together with the
  // Enter press, the action runs twice.
  EXPECT_TRUE(acting->OnInput({INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_FALSE(acting->OnInput({INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:go", "Rec:go"}));
  // Disabling and hiding each make the widget unselectable on their own.
  acting->Disable();
  EXPECT_FALSE(acting->IsSelectable());
  acting->Enable();
  acting->Hide();
  EXPECT_FALSE(acting->IsSelectable());
}

TEST_F(WidgetBase, DisabledWidgetsDrawDisabledOrNotAtAll) {
  Styles("WidgetStyle S { Normal { TextColor 1 1 1 } Disabled { TextColor 9 9 9 } }");
  auto shown = ParseWidget("Button A { size 10 10 text \"a\" style \"S\" disabled onaction draw \"Rec drawn\" }");
  auto gone = ParseWidget("Button B { size 10 10 text \"b\" disabled hideIfDisabled onaction draw \"Rec b\" }");
  // Though drawn in the highlighted state, the disabled widget uses the Disabled colour 9,9,9 and
  // still runs its draw action. hideIfDisabled makes B draw no text and run no action.
  shown->DrawInState(UIWS_HIGHLIGHTED);
  gone->DrawInState(UIWS_NORMAL);
  ASSERT_EQ(text.draws.size(), 1u);
  EXPECT_EQ(text.draws[0].colour, Rgba(9, 9, 9, 255));
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:drawn"});
}

TEST_F(WidgetBase, ResetReturnsPositionColourAndTextScaleButNotTheRest) {
  auto widget = ParseWidget("Label L { mins 5 6 size 10 10 color 1 2 3 fontSizeScale 2 }");
  // fontSizeScale sets the text scale when parsed, yet the reset below returns it to 1.0, not 2.
  EXPECT_FLOAT_EQ(widget->m_textScale, 2.0f);
  widget->m_currentPosition = Vector2(100, 100);
  widget->m_currentColor = Rgba(9, 9, 9, 9);
  widget->m_size = Vector2(1, 1);
  widget->ResetAnimatedState();
  EXPECT_EQ(widget->m_currentPosition, Vector2(5, 6));
  EXPECT_EQ(widget->m_currentColor, Rgba(1, 2, 3, 255));
  EXPECT_FLOAT_EQ(widget->m_textScale, 1.0f);
  // Size is not part of the reset and keeps the value set by hand.
  EXPECT_EQ(widget->m_size, Vector2(1, 1));
}

TEST_F(WidgetBase, EventKeysBindHandlersThatEndWithTheWidget) {
  auto widget = ParseWidget(
      "Button B { size 10 10 onaction enter \"Rec enter\" onaction poke \"Rec poke\" "
      "eventToHideOn HideIt eventToShowOn ShowIt EventToPopulateFrom SetIt "
      "EventToExecuteActionOn DoIt eventToDisableOn Off EventToSetMinsFrom Move EventToSetSizeFrom Grow }");
  EventSystem& events = EventSystem::Get();
  events.FireEvent("HideIt");
  EXPECT_TRUE(widget->m_hidden);
  events.FireEvent("ShowIt");
  EXPECT_FALSE(widget->m_hidden);

  // With no "Text" entry, the "Params" string becomes the text.
  NamedParams p;
  p.Set("Params", std::string("from params"));
  events.FireEvent("SetIt", &p);
  EXPECT_EQ(widget->GetText(), u"from params");
  NamedParams q;
  q.Set("Text", std::string("from text"));
  q.Set("Params", std::string("ignored"));
  events.FireEvent("SetIt", &q);
  // "Text" wins over "Params" when both are present.
  EXPECT_EQ(widget->GetText(), u"from text");
  NamedParams wrong;
  // A non-string "Text" is ignored and the text stays as it was.
  wrong.Set("Text", 5);
  events.FireEvent("SetIt", &wrong);
  EXPECT_EQ(widget->GetText(), u"from text");

  NamedParams action;
  action.Set("Params", std::string("poke"));
  // With a "Params" value, DoIt runs the action of that name, here poke. Without one, it runs the
  // enter action.
  events.FireEvent("DoIt", &action);
  events.FireEvent("DoIt");
  NamedParams mins, size;
  mins.Set("Mins", Vector2(7, 8));
  size.Set("Size", Vector2(3, 4));
  events.FireEvent("Move", &mins);
  events.FireEvent("Grow", &size);
  // Setting the mins moves only the defined position. The current position stays at (0,0).
  EXPECT_EQ(widget->m_definedPosition, Vector2(7, 8));
  EXPECT_EQ(widget->m_currentPosition, Vector2(0, 0));
  EXPECT_EQ(widget->m_size, Vector2(3, 4));
  // After the disable event, DoIt runs nothing, so only two calls remain.
  events.FireEvent("Off");
  events.FireEvent("DoIt");
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:poke", "Rec:enter"}));

  // Destroying the widget removes its handlers, so firing the events afterwards calls nothing.
  widget.reset();
  events.FireEvent("HideIt");  // no handler left
  events.FireEvent("DoIt");
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WidgetBase, PicturesComeFromTheLibraryWithTheirWrapAndOneTexelPerUnit) {
  images.AddImage("gfx/bar", 64, 32);
  auto clamped = ParseWidget("Label A { mins 0 0 size 128 16 texture \"/gfx/bar\" }");
  auto tiled = ParseWidget("Label B { mins 0 0 size 128 16 textureTile \"gfx/bar\" }");
  auto custom = ParseWidget(
      "Label C { mins 0 0 size 10 10 texture \"gfx/bar\" texCoordsForMins 0.5 0 texCoordsForMaxs 1 1 }");
  auto missing = ParseWidget("Label D { texture \"gfx/none\" }");
  // "/gfx/bar" is looked up as "gfx/bar". texture asks for clamping on both axes, textureTile for
  // wrapping, and an unknown path is still requested before it is reported.
  EXPECT_EQ(images.requests, (std::vector<std::string>{"gfx/bar clampU clampV", "gfx/bar wrapU wrapV",
                                                       "gfx/bar clampU clampV", "gfx/none clampU clampV"}));
  EXPECT_TRUE(log.Contains("Widget 'D', line 1, unkown texture 'gfx/none'."));
  clamped->DrawInState(UIWS_NORMAL);
  custom->DrawInState(UIWS_NORMAL);
  // One texel per unit: 128 / 64 = 2 across and 16 / 32 = 0.5 down give the far corner (2,0.5).
  // Explicit coordinates replace that computed range.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d"),
            (std::vector<std::string>{
                "DrawTexturedRect2d texture (0,0)-(128,16) uv (0,0)-(2,0.5) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (0,0)-(10,10) uv (0.5,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)"}));
}

TEST_F(WidgetBase, RestartingAnAnimationWaitsForItsLastFrame) {
  images.AddAnimation("once", 3, false);
  images.AddAnimation("loop", 3, true);
  auto once = ParseWidget("Label A { anim \"once\" EventToRestartAnim Again }");
  auto loop = ParseWidget("Label B { anim \"loop\" EventToRestartAnim Again }");
  // Three frames of one second each: at 1.5 s "once" shows frame 1, which is not its last.
  once->UpdateStyleAnimations(1.5);
  loop->UpdateStyleAnimations(2.5);
  EventSystem::Get().FireEvent("Again");
  EXPECT_DOUBLE_EQ(once->GetImage().time, 1.5) << "still playing";
  EXPECT_DOUBLE_EQ(loop->GetImage().time, 2.5) << "looping animations never restart";
  // After another second, at 2.5 s, "once" is on its last frame, so the restart sets its time back
  // to 0.
  once->UpdateStyleAnimations(1.0);
  EventSystem::Get().FireEvent("Again");
  EXPECT_DOUBLE_EQ(once->GetImage().time, 0.0);
}

TEST_F(WidgetBase, UnknownKeysAreReportedAndSkippedWithTheirValues) {
  auto widget = ParseWidget(
      "Button B {\n  mins 1 2\n  sparkle 1 2 3\n  glow { a b }\n  size 3 4\n}\n");
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget->m_definedPosition, Vector2(1, 2));
  EXPECT_EQ(widget->m_size, Vector2(3, 4));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("unknown widget attribute \"sparkle\" in widget \"B\""), std::string::npos);
  EXPECT_NE(errors[0].find("line 3"), std::string::npos);
  EXPECT_NE(errors[1].find("\"glow\""), std::string::npos);
}

TEST_F(WidgetBase, TypeKeywordsAreExactAndUnknownKindsAreSkipped) {
  ParseBuffer buffer("button B { size 1 1 }\nLabel L { size 2 2 }", "kinds.txt");
  // "button" in lower case is no widget type, so the call returns null. The buffer is left past
  // that block, so the next call reads the Label.
  EXPECT_EQ(CreateUIWidget(buffer), nullptr);
  EXPECT_TRUE(log.Contains("Valid Widget type"));
  auto label = CreateUIWidget(buffer);
  ASSERT_TRUE(label);
  EXPECT_STREQ(label->GetTypeName(), "Label");
}

TEST_F(WidgetBase, ACutOffBlockIsAnErrorThatNamesTheFileAndLine) {
  // Each truncated text must throw, and the message must name the file being read.
  for (const char* cut : {"Button B {\n mins 1 2\n", "Button B", "Button B { text \"open", "Button"}) {
    ParseBuffer buffer(cut, "cut.txt");
    try {
      CreateUIWidget(buffer);
      ADD_FAILURE() << "no error for: " << cut;
    } catch (const TeskException& e) {
      EXPECT_NE(e.GetMessage().find("cut.txt"), std::string::npos) << e.GetMessage();
    }
  }
}

TEST_F(WidgetBase, AnActionsCommandMustBeginOnItsOwnLine) {
  ParseBuffer broken("Button B { onaction enter\n \"Rec x\" }", "broken.txt");
  // The command string has to follow the action name on the same line. A quoted name may hold a
  // space.
  EXPECT_THROW(CreateUIWidget(broken), TeskException);
  ParseBuffer quoted("Button B { onaction \"on enter\" \"Rec x; Rec y\" }", "quoted.txt");
  auto widget = CreateUIWidget(quoted);
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget->GetActions()[0].action, "on enter");
  EXPECT_EQ(widget->GetActions()[0].command, "Rec x; Rec y");
}

TEST_F(WidgetBase, TheWideAndStandardFlagsFollowTheDisplay) {
  auto wide = ParseWidget("Button W { size 1 1 WideScreenOnly onaction enter \"x\" }");
  auto standard = ParseWidget("Button S { size 1 1 StandardScreenOnly onaction enter \"x\" }");
  // No window: the display counts as standard.
  EXPECT_TRUE(wide->IsHiddenNow());
  EXPECT_FALSE(standard->IsHiddenNow());
  // A widget hidden by the display flag is not selectable, even though it has an action.
  EXPECT_FALSE(wide->IsSelectable());
}

}  // namespace
}  // namespace tesk::uitests
