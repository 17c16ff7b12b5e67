// Widget styles: the file, inheritance between states, the resolved copy and
// the two border methods.

#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// The four fake images have fixed pixel sizes that the border and tiling arithmetic below depends
// on: background 32x16, edge 8x16, corner 8x8, bar 16x4.
class WidgetStyles : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    bg = images.AddImage("gfx/bg", 32, 16);
    edge = images.AddImage("gfx/edge", 8, 16);
    corner = images.AddImage("gfx/corner", 8, 8);
    bar = images.AddImage("gfx/bar", 16, 4);
  }
  // Takes ownership of what FindWidgetStyle returns. An unknown name yields a null pointer, as the
  // case test checks.
  std::unique_ptr<WidgetStyleInstance> Instance(const std::string& name) {
    return std::unique_ptr<WidgetStyleInstance>(FindWidgetStyle(name));
  }
  FakeTexture *bg, *edge, *corner, *bar;
};

// Only Normal is defined, yet every state from 0 up to UIWS_COUNT resolves to Normal's background,
// colour and font.
TEST_F(WidgetStyles, AStyleWithOnlyNormalShowsItInEveryState) {
  Styles("WidgetStyle Only { Normal { Background texture gfx/bg TextColor 1 2 3 Font \"Menu\" } }");
  auto look = Instance("Only");
  for (int state = 0; state < UIWS_COUNT; ++state) {
    look->SetState(state);
    EXPECT_EQ(look->GetPieceTexture(SP_BACKGROUND), bg) << state;
    EXPECT_EQ(look->GetTextColor(), Rgba(1, 2, 3)) << state;
    EXPECT_EQ(look->GetFontName(), "Menu") << state;
  }
}

// A Highlighted block written without ": Normal" gets no background but keeps its own text colour.
// With the colon, spaced or tight, it inherits Normal's background.
TEST_F(WidgetStyles, AStateWithoutColonNoLongerInheritsFromNormal) {
  Styles(
      "WidgetStyle Bare { Normal { Background texture gfx/bg } Highlighted { TextColor 9 9 9 } }\n"
      "WidgetStyle Kept { Normal { Background texture gfx/bg } Highlighted : Normal { TextColor 9 9 9 } }\n"
      "WidgetStyle Tight { Normal { Background texture gfx/bg } Highlighted:Normal { TextColor 9 9 9 } }\n");
  auto bare = Instance("Bare"), kept = Instance("Kept"), tight = Instance("Tight");
  bare->SetState(UIWS_HIGHLIGHTED);
  kept->SetState(UIWS_HIGHLIGHTED);
  tight->SetState(UIWS_HIGHLIGHTED);
  EXPECT_EQ(bare->GetPieceTexture(SP_BACKGROUND), nullptr);
  EXPECT_EQ(kept->GetPieceTexture(SP_BACKGROUND), bg);
  EXPECT_EQ(tight->GetPieceTexture(SP_BACKGROUND), bg);
  EXPECT_EQ(bare->GetTextColor(), Rgba(9, 9, 9));
  // Depressed inherits from Highlighted by default.
  kept->SetState(UIWS_DEPRESSED);
  EXPECT_EQ(kept->GetTextColor(), Rgba(9, 9, 9));
}

// A block that sets nothing gets text size 12, opaque white text and no shadow. Setting either the
// shadow offset or the shadow colour alone turns the shadow on. A missing colour defaults to
// opaque black, and a missing offset to 2, 2.
TEST_F(WidgetStyles, DefaultsApplyWhereNoBlockSetsAValue) {
  Styles("WidgetStyle D { Normal { } }\n"
         "WidgetStyle ShadowByOffset { Normal { DropShadowOffset 4 5 } }\n"
         "WidgetStyle ShadowByColour { Normal { DropShadowColor 10 20 30 } }\n");
  auto d = Instance("D"), offset = Instance("ShadowByOffset"), colour = Instance("ShadowByColour");
  EXPECT_FLOAT_EQ(d->GetTextSize(), 12.0f);
  EXPECT_EQ(d->GetTextColor(), Rgba(255, 255, 255, 255));
  EXPECT_FALSE(d->HasDropShadow());
  EXPECT_TRUE(offset->HasDropShadow());
  EXPECT_EQ(offset->GetDropShadowColor(), Rgba(0, 0, 0, 255));
  EXPECT_EQ(offset->GetDropShadowOffset(), Vector2(4, 5));
  EXPECT_TRUE(colour->HasDropShadow());
  EXPECT_EQ(colour->GetDropShadowOffset(), Vector2(2, 2));
  auto plain = ParseWidget("Label L { size 1 1 }");
  // A label with no style reports font height 16, not the style default of 12.
  EXPECT_FLOAT_EQ(plain->GetFontHeight(), 16.0f);
}

TEST_F(WidgetStyles, TilingAndTheTraditionalMethodBelongToTheirOwnBlock) {
  Styles("WidgetStyle T { Normal { Background texture tile gfx/bg UseTraditionalBorderDrawingMethod } "
         "Highlighted : Normal { TextColor 1 1 1 } }");
  auto look = Instance("T");
  // Highlighted inherits Normal's background texture but not the tile and traditional-border
  // flags, which stay with the block that set them. The last image request shows a tiled texture
  // is asked for wrapping in both directions.
  EXPECT_TRUE(look->IsBackgroundTiled());
  EXPECT_TRUE(look->UsesTraditionalBorderDrawing());
  look->SetState(UIWS_HIGHLIGHTED);
  EXPECT_EQ(look->GetPieceTexture(SP_BACKGROUND), bg);
  EXPECT_FALSE(look->IsBackgroundTiled());
  EXPECT_FALSE(look->UsesTraditionalBorderDrawing());
  EXPECT_EQ(images.requests.back(), "gfx/bg wrapU wrapV");
}

TEST_F(WidgetStyles, PieceWrapsFollowTheirWords) {
  // tileU wraps only U, tileV wraps only V, textureTile wraps both, and plain texture clamps both.
  // Quotes and a leading slash are dropped from the requested path.
  Styles("WidgetStyle W { Normal { Top texture tileU gfx/bar Bottom texture tileV \"gfx/bar\" "
         "Left textureTile \"/gfx/edge\" Right texture gfx/edge } }");
  EXPECT_EQ(images.requests, (std::vector<std::string>{"gfx/bar wrapU clampV", "gfx/bar clampU wrapV",
                                                       "gfx/edge wrapU wrapV", "gfx/edge clampU clampV"}));
}

// Style names are case-sensitive. The second block named "a" adds its Selected state to the first
// "a", which keeps its Normal text size of 10.
TEST_F(WidgetStyles, NamesDifferingInCaseAreTwoStylesAndARepeatedNameAddsToTheFirst) {
  Styles("WidgetStyle a { Normal { TextSize 10 } }\nWidgetStyle A { Normal { TextSize 20 } }\n"
         "WidgetStyle a { Selected { TextSize 30 } }\n");
  auto lower = Instance("a"), upper = Instance("A");
  EXPECT_FLOAT_EQ(lower->GetTextSize(), 10.0f);
  EXPECT_FLOAT_EQ(upper->GetTextSize(), 20.0f);
  lower->SetState(UIWS_SELECTED);
  EXPECT_FLOAT_EQ(lower->GetTextSize(), 30.0f);
  EXPECT_EQ(Instance("b"), nullptr);
}

TEST_F(WidgetStyles, AParentLoopIsReportedWithTheStyleAndBroken) {
  Styles("WidgetStyle Loop {\n Normal : Highlighted { TextSize 5 }\n Highlighted { TextColor 1 1 1 } }");
  EXPECT_TRUE(log.Contains("Widget style 'Loop': state 'Normal' would inherit from itself"));
  EXPECT_TRUE(log.Contains("line 2"));
  auto look = Instance("Loop");
  for (int state = 0; state < UIWS_COUNT; ++state) look->SetState(state);  // ends
  look->SetState(UIWS_SELECTED);
  EXPECT_FLOAT_EQ(look->GetTextSize(), 5.0f);
}

TEST_F(WidgetStyles, UnknownPiecesEntriesAndStatesAreReportedAndSkipped) {
  // Four errors are expected: the unknown entry Sparkle, the unknown wrap word sideways, the
  // unknown animation and the unknown state Hovering. Valid entries around them still apply, and
  // the Left piece is left unset.
  Styles("WidgetStyle S {\n"
         " Normal {\n  Sparkle 3\n  TextSize 7\n  Top sideways gfx/bar\n  Left anim \"nothing\"\n }\n"
         " Hovering { TextSize 9 }\n"
         " Selected { TextSize 8 } }");
  auto look = Instance("S");
  EXPECT_FLOAT_EQ(look->GetTextSize(), 7.0f);
  EXPECT_FALSE(look->HasPiece(SP_LEFT));
  look->SetState(UIWS_SELECTED);
  EXPECT_FLOAT_EQ(look->GetTextSize(), 8.0f);
  EXPECT_EQ(log.Errors().size(), 4u) << log.All();
  EXPECT_TRUE(log.Contains("Unknown animation 'nothing' in a widget style (file 'UIStyles.txt', line 6)"))
      << log.All();
}

TEST_F(WidgetStyles, AFileCutShortOrWithAStrayWordStopsWithAnError) {
  // Each text either ends inside a block or starts with a word other than WidgetStyle. Parsing
  // throws TeskException in every case.
  for (const char* text : {"WidgetStyle S { Normal { TextSize 7 ", "WidgetStyle", "Style S { }",
                           "WidgetStyle S { Normal { Background texture"}) {
    ParseBuffer buffer(text, "UIStyles.txt");
    EXPECT_THROW(ParseWidgetStyles(buffer), TeskException) << text;
  }
}

TEST_F(WidgetStyles, ActionsOfTheStyleAreMergedIntoTheWidget) {
  Styles("WidgetStyle Clicky { Normal { Action enter \"Rec style\" Action hoverOn \"Rec hover\" } }");
  auto widget = ParseWidget("Button B { size 1 1 onaction enter \"Rec own\" style \"Clicky\" }");
  ASSERT_EQ(widget->GetActions().size(), 2u);
  // The widget's own enter command comes first and the style's follows, joined by "; ". The
  // style's hoverOn becomes a second action.
  EXPECT_EQ(widget->GetActions()[0].command, "Rec own; Rec style");
  widget->ClearOnActions();
  // ClearOnActions drops only the widget's own commands and keeps those merged in from the style.
  EXPECT_EQ(widget->GetActions()[0].command, "Rec style");
  auto unknown = ParseWidget("Button C { style \"Missing\" }");
  EXPECT_EQ(unknown->GetStyle(), nullptr);
  // The widget is parsed outside any screen, so the warning names the screen as 'NULL'.
  EXPECT_TRUE(log.Has("Unknown style 'Missing' defined on widget 'C' on screen 'NULL'", Rgba::kYellow));
}

TEST_F(WidgetStyles, StateChangesRestartPieceAnimations) {
  images.AddAnimation("glow", 4, true);
  Styles("WidgetStyle G { Normal { Background anim glow } }");
  auto look = Instance("G");
  // Changing state restarts the background animation. After the same 2.5 of advance from the
  // restart, it shows the same frame as before.
  look->Advance(2.5);
  const Texture* third = look->GetPieceTexture(SP_BACKGROUND);
  look->SetState(UIWS_SELECTED);
  EXPECT_NE(look->GetPieceTexture(SP_BACKGROUND), third);
  look->Advance(2.5);
  EXPECT_EQ(look->GetPieceTexture(SP_BACKGROUND), third);
}

TEST_F(WidgetStyles, EdgesWithoutCornersAreCentredWithTheBackgroundsScale) {
  Styles("WidgetStyle Pill { Normal { Background texture gfx/bg Left texture gfx/edge Right texture gfx/edge } }");
  auto widget = ParseWidget("Button B { mins 100 100 size 64 32 style \"Pill\" }");
  widget->DrawInState(UIWS_NORMAL);
  // k = 32 / 16 = 2: each edge is 16 x 32, centred on the box.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d"),
            (std::vector<std::string>{
                "DrawTexturedRect2d texture (100,100)-(164,132) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (84,100)-(100,132) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (164,100)-(180,132) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)"}));
}

TEST_F(WidgetStyles, TheDefaultMethodStretchesEdgesAndFitsCorners) {
  Styles("WidgetStyle Frame { Normal { Top texture gfx/bar Left texture gfx/edge TopLeftCorner texture gfx/corner "
         "BottomRightCorner texture gfx/corner } }");
  auto widget = ParseWidget("Button B { mins 100 100 size 64 32 style \"Frame\" }");
  widget->DrawInState(UIWS_NORMAL);
  // Left: 8 * 32 / 16 = 16 thick; Top: 4 * 64 / 16 = 16 thick.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d"),
            (std::vector<std::string>{
                "DrawTexturedRect2d texture (84,100)-(100,132) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (100,84)-(164,100) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (84,84)-(100,100) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (164,132)-(172,140) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)"}));
}

TEST_F(WidgetStyles, TheTraditionalMethodRepeatsEdgesAtPixelSize) {
  Styles("WidgetStyle Old { Normal { UseTraditionalBorderDrawingMethod Top texture gfx/bar "
         "TopLeftCorner texture gfx/corner Right texture gfx/edge } }");
  auto widget = ParseWidget("Button B { mins 100 100 size 64 32 style \"Old\" }");
  widget->DrawInState(UIWS_NORMAL);
  // Pieces keep their pixel size here. The corner is 8x8 at 92 to 100. The top is 4 high with U
  // repeat 64 / 16 = 4. The right edge is 8 wide with V repeat 32 / 16 = 2.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d"),
            (std::vector<std::string>{
                "DrawTexturedRect2d texture (92,92)-(100,100) uv (0,0)-(1,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (100,96)-(164,100) uv (0,0)-(4,1) rot 0 scale (1,1) (255,255,255,255)",
                "DrawTexturedRect2d texture (164,100)-(172,132) uv (0,0)-(1,2) rot 0 scale (1,1) (255,255,255,255)"}));
}

TEST_F(WidgetStyles, ATiledBackgroundRepeatsOverTheBox) {
  Styles("WidgetStyle Tile { Normal { Background textureTile \"gfx/bg\" } }");
  auto widget = ParseWidget("Button B { mins 0 0 size 64 32 style \"Tile\" color 255 255 255 128 }");
  widget->DrawInState(UIWS_NORMAL);
  // The tile repeat is box size over texture size: 64 / 32 = 2 across and 32 / 16 = 2 down. The
  // widget's colour, with alpha 128, is passed through as the tint.
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect2d"),
            std::vector<std::string>{
                "DrawTexturedRect2d texture (0,0)-(64,32) uv (0,0)-(2,2) rot 0 scale (1,1) (255,255,255,128)"});
}

}  // namespace
}  // namespace tesk::uitests
