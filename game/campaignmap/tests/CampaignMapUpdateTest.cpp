// The campaign map's frame and input: drifting effects wrapping round the
// map, the pointer following the mouse only while the system cursor is
// hidden, the view scrolled after the pointer, and which clicks are taken.
#include <algorithm>
#include <cmath>

#include "engine/core/console/GameVar.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"
#include "game/campaignmap/tests/TestScreenStack.h"
#include "game/playfield/Map.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {
extern GameVarStreamableType<float> CampaignMapAmountOfScreenEdgeToDisplay;
}

namespace tesk::maptests {
namespace {

class CampaignMapUpdateTest : public MapWorld {
 protected:
  void Frame(float dt) {
    map->Update(dt);
    map->UpdateSequence();
  }
  // Puts the pointer's hot spot on the point.
  void PointAt(const Vector2& point) {
    map->GetScryer()->PlaceAt(point - map->GetScryer()->GetHotspotOffset());
  }
  static InputEvent LeftClick() { return InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}; }
};

TEST_F(CampaignMapUpdateTest, DriftingEffectsWrapRoundTheMap) {
  struct Case {
    Vector2 start, velocity, end;
  };
  const Case cases[] = {
      {{-95, 50}, {-20, 0}, {1400, 50}},  // left past -100
      {{-90, 50}, {-20, 0}, {-100, 50}},  // reaching -100 is not past it
      {{1395, 50}, {20, 0}, {0, 50}},     // right past 1400
      {{50, -95}, {0, -20}, {50, 0}},     // up past -100
      {{50, 595}, {0, 20}, {50, 0}},      // down past 600
      {{50, 50}, {20, -20}, {60, 40}},    // inside: just moves
  };
  for (const Case& c : cases) {
    MapEffectInfo info;
    info.EffectName = "dust";
    info.Position = c.start;
    info.Velocity = c.velocity;
    data.AddMapEffect(info);
  }
  LoadedMap("Kashgar");  // no neighbour sparks among the effects' order
  map->ClearEffects();
  map->LoadMap();
  Frame(0.5f);
  ASSERT_EQ(map->GetMapEffects().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Vec(map->GetMapEffects()[i].position), Vec(cases[i].end)) << i;
  }
}

TEST_F(CampaignMapUpdateTest, ThePointerFollowsTheMouseOnlyWhileTheCursorIsHidden) {
  LoadedMap("Zemti");
  Scryer& scryer = *map->GetScryer();
  scryer.PlaceAt(Vector2(400, 300));
  pointer = {Vector2(30, 10), true};
  Frame(0.0f);
  EXPECT_EQ(Vec(scryer.GetPosition()), "(400,300)");
  // The first hidden frame carries the jump of hiding the cursor.
  pointer.cursorVisible = false;
  Frame(0.0f);
  EXPECT_EQ(Vec(scryer.GetPosition()), "(400,300)");
  Frame(0.0f);
  EXPECT_EQ(Vec(scryer.GetPosition()), "(430,310)");
  // Kept on the visible canvas (910 x 512 without a window), over the map.
  pointer.delta = Vector2(5000, 5000);
  Frame(0.0f);
  EXPECT_EQ(Vec(scryer.GetPosition() + map->GetDrawOffset()), "(910,512)");
  pointer.delta = Vector2(-9000, -9000);
  Frame(0.0f);
  EXPECT_EQ(Vec(scryer.GetPosition() + map->GetDrawOffset()), "(0,0)");
}

// Where the band puts the view for a scryer at map x (the visible canvas
// 910 wide, the map 2048: the view travels 1138).
float BandOffset(float x) { return -std::clamp(x / 2048.0f, 0.0f, 1.0f) * 1138.0f; }

TEST_F(CampaignMapUpdateTest, TheScryerStaysUnderTheHandAndTheViewGlidesAfterIt) {
  LoadedMap("Zemti");
  Scryer& scryer = *map->GetScryer();
  const auto onScreen = [&] { return scryer.GetPosition() + map->GetDrawOffset(); };
  // Put by the map, the scryer brings the view to its place at once.
  scryer.PlaceAt(Vector2(300, 300));
  pointer = {Vector2(), false};
  Frame(1.0f / 60);
  EXPECT_NEAR(map->GetDrawOffset().x, BandOffset(300), 0.01f);
  Frame(1.0f / 60);
  struct Move {
    float dx;
  };
  // Right, far right, back left: every frame the scryer moves on the screen
  // exactly as far as the mouse, and the view moves only a little.
  for (const Move move : {Move{200}, Move{380}, Move{-500}}) {
    SCOPED_TRACE(move.dx);
    const Vector2 before = onScreen();
    const float offsetBefore = map->GetDrawOffset().x;
    pointer.delta = Vector2(move.dx, 0);
    Frame(1.0f / 60);
    pointer.delta = Vector2();
    EXPECT_NEAR(onScreen().x, before.x + move.dx, 0.01f);
    // (Scrolled straight after the scryer's place on the map, the view
    // would move 1138 / 2048 of the way the mouse went.)
    EXPECT_LT(std::abs(map->GetDrawOffset().x - offsetBefore), 0.1f * std::abs(move.dx)) << "the view jumped";
    // Held still, the scryer stays where it is on the screen while the map
    // glides under it, until the view is where the scryer's place on the
    // map asks it to be.
    const Vector2 held = onScreen();
    float lastStep = 1e9f;
    for (int frame = 0; frame < 240; ++frame) {
      const float was = map->GetDrawOffset().x;
      Frame(1.0f / 60);
      ASSERT_NEAR(onScreen().x, held.x, 0.01f) << frame;
      const float stepNow = std::abs(map->GetDrawOffset().x - was);
      ASSERT_LE(stepNow, lastStep + 0.01f) << "the view eases, it does not lurch: frame " << frame;
      lastStep = stepNow;
    }
    EXPECT_NEAR(map->GetDrawOffset().x, BandOffset(scryer.GetPosition().x), 0.5f);
  }
}

TEST_F(CampaignMapUpdateTest, TheViewScrollsAfterThePointerAcrossTheBandOfTheScreenEdge) {
  LoadedMap("Zemti");
  struct Case {
    float edge;
    float pointerX;
    float offsetX;
  };
  // The visible canvas is 910 wide; the map 2048: the view moves 1138.
  const Case cases[] = {
      {0.5f, 0, 0},     {0.5f, 1024, -569},  {0.5f, 2048, -1138},
      {0.25f, 500, 0},  {0.25f, 1024, -569}, {0.25f, 1600, -1138},
      {0.25f, 768, -284.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Num(c.edge) + " " + Num(c.pointerX));
    CampaignMapAmountOfScreenEdgeToDisplay.value = c.edge;
    map->GetScryer()->PlaceAt(Vector2(c.pointerX, 100));
    map->UpdateView();
    EXPECT_EQ(Vec(map->GetDrawOffset()), Vec(Vector2(c.offsetX, 0)));
  }
  CampaignMapAmountOfScreenEdgeToDisplay.value = 0.5f;
}

// A level stores its play-field view (the canvas grown by margins above and
// below); back on the map after it, the map lies where it lay before.
TEST_F(CampaignMapUpdateTest, ALevelsPlayfieldViewLeftBehindMovesTheMapNowhere) {
  LoadedMap("Zemti");
  auto saved = GetSceneLinks().playfieldRect;
  GetSceneLinks().playfieldRect = [] { return AABB2d(-33.5f, -25.0f, 943.5f, 537.0f); };
  for (float x : {0.0f, 1024.0f, 2048.0f}) {
    map->GetScryer()->PlaceAt(Vector2(x, 100));
    map->UpdateView();
    EXPECT_EQ(Vec(map->GetDrawOffset()), Vec(Vector2(x == 0.0f ? 0.0f : -x * 1138.0f / 2048.0f, 0))) << x;
  }
  GetSceneLinks().playfieldRect = saved;
}

TEST_F(CampaignMapUpdateTest, AClickOnACityIsTakenOnlyOnceTheMapIsReadyAndTheGameRuns) {
  LoadedMap("Zemti");
  PointAt(Vector2(300 + 20, 200));  // within 32 units of Memphis
  EventSpy spy({"UIShowTravelToCityButton"});
  EXPECT_FALSE(map->HandleInput(LeftClick()));  // not ready yet
  Fire("CampaignMapReady");
  EXPECT_FALSE(map->HandleInput(InputEvent{2, INPUT_MOUSE_BUTTON_LEFT, 0}));  // a release
  EXPECT_FALSE(map->HandleInput(InputEvent{INPUT_EVENT_PRESSED, 6, 0}));     // another button
  GetCampaignMapLinks().isGamePaused = [] { return true; };
  EXPECT_FALSE(map->HandleInput(LeftClick()));
  GetCampaignMapLinks().isGamePaused = {};
  EXPECT_TRUE(spy.heard.empty());
  EXPECT_TRUE(map->HandleInput(LeftClick()));
  EXPECT_EQ(spy.heard.size(), 1u);
  // Away from every city the click is not the map's.
  PointAt(Vector2(300 + 40, 200));
  EXPECT_FALSE(map->HandleInput(LeftClick()));
}

TEST_F(CampaignMapUpdateTest, FindCityAtPicksTheNearestWithinTheRadiusWhateverItsVisibility) {
  LoadedMap("Zemti");
  CityInfo city;
  EXPECT_TRUE(map->FindCityAt(Vector2(890, 300), 32, &city));
  EXPECT_EQ(city.Name, "Hotan");  // hidden, still found
  EXPECT_TRUE(map->FindCityAt(Vector2(200, 200), 100, &city));
  EXPECT_EQ(city.Name, "Memphis");  // a tie goes to the later city
  EXPECT_FALSE(map->FindCityAt(Vector2(200, 200), 99.9f, nullptr));
}

TEST_F(CampaignMapUpdateTest, TheScryerTargetIsAShownCityOrThePlayer) {
  LoadedMap("Zemti");
  PointAt(Vector2(300, 200));
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "Memphis");
  PointAt(Vector2(500, 250));  // Tyre is closed (state 0)
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "");
  map->Draw();  // places the player at Zemti
  PointAt(Vector2(100, 200 - 30));
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "Player");
}

// The map under its own screens with a screen stack and the cursor system:
// a panel or dialog over the map has the system cursor; the map hides it
// and moves the scryer with the mouse's motion, as the game's frame does
// (the scryer reads the cursor system's visibility).
class CampaignMapPointerTest : public CampaignMapUpdateTest {
 protected:
  static constexpr const char* kScreens = R"(
screen CampaignMap { }
screen CampaignMapHud { }
screen CampaignMapCity { widget Button Travel { mins 280 345 size 170 44 } }
screen ArtifactScryerTutorial { widget Button Ok { mins 370 300 size 170 44 } }
)";
  void SetUp() override {
    screens = std::make_unique<TestScreenStack>(kScreens);
    ui = screens->ui.get();
    LoadedMap("Zemti");
    map->GetScryer()->SetInputSource([this] {
      return Scryer::PointerInput{pointer.delta, GetCursorSystem()->IsCursorVisible()};
    });
    Push("CampaignMap");
    Push("CampaignMapHud");
    map->ShowHud();  // hides the system cursor
    Fire("CampaignMapReady");
  }
  void TearDown() override {
    map.reset();
    screens.reset();
  }
  void StepScreens() { screens->Settle(); }
  void Push(const char* screen) { screens->Push(screen); }
  void Pop() { screens->Pop(); }
  bool CursorShown() const { return GetCursorSystem()->IsCursorVisible(); }
  // One frame of mouse motion: how far the scryer went.
  Vector2 Moved(const Vector2& delta) {
    const Vector2 before = map->GetScryer()->GetPosition();
    pointer.delta = delta;
    Frame(0.0f);
    pointer.delta = Vector2();
    return map->GetScryer()->GetPosition() - before;
  }
  bool ScryerDrawn() {
    renderer.Get().ClearCalls();
    Fire("DrawCampaignMapScryer");
    for (const std::string& call : renderer.Get().CallsStartingWith("Picture")) {
      if (call.find("Scryer/Scryer_") != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<TestScreenStack> screens;
  GameUI* ui = nullptr;
};

TEST_F(CampaignMapPointerTest, APanelOverTheMapHasTheSystemCursorAndTheMapHoldsStill) {
  map->Draw();
  Frame(0.0f);
  EXPECT_FALSE(CursorShown());
  EXPECT_EQ(Vec(Moved(Vector2(10, 0))), "(10,0)");
  EXPECT_TRUE(ScryerDrawn());

  // On Memphis: the click opens its panel, which takes the pointer.
  PointAt(Vector2(300, 200));
  Frame(0.0f);
  const Vector2 hotspot = map->GetScryer()->GetHotspot();
  const Vector2 offset = map->GetDrawOffset();
  ASSERT_TRUE(map->HandleInput(LeftClick()));
  StepScreens();
  ASSERT_EQ(ui->GetTopActiveScreen()->GetName(), "CampaignMapCity");
  Frame(0.0f);
  EXPECT_TRUE(CursorShown());
  EXPECT_TRUE(map->IsPointerWithDialog());
  // The system cursor comes up where the scryer pointed.
  EXPECT_EQ(Vec(ui->GetCursorPosition()), Vec(hotspot + offset));
  // The mouse moves the system cursor over the panel: the scryer holds, the
  // map does not scroll under the panel, and no click is the map's.
  EXPECT_EQ(Vec(Moved(Vector2(900, 40))), "(0,0)");
  EXPECT_EQ(Vec(map->GetDrawOffset()), Vec(offset));
  EXPECT_FALSE(map->HandleInput(LeftClick()));
  EXPECT_FALSE(ScryerDrawn());  // no second pointer over the panel

  // The panel closed: the map hides the cursor and follows the mouse again
  // from where the scryer stood, without the jump of the hand-over.
  Pop();
  pointer.delta = Vector2(500, 500);
  Frame(0.0f);
  EXPECT_FALSE(CursorShown());
  EXPECT_EQ(Vec(map->GetScryer()->GetHotspot()), Vec(hotspot));
  EXPECT_EQ(Vec(Moved(Vector2(-20, 0))), "(-20,0)");
  EXPECT_TRUE(ScryerDrawn());
}

// The display's "Menu" (data/UIScreens/CampaignMap.txt) stays in reach of the
// scryer whatever stretch of the map the view shows: the mouse takes the
// scryer onto it, and the button stays under it while the map glides.
TEST_F(CampaignMapPointerTest, TheHudsMenuIsInReachWhereverTheViewIs) {
  const AABB2d menu(655, 466, 770, 504);
  const Vector2 menuCentre = menu.GetCenter();
  for (const float x : {100.0f, 1024.0f, 2000.0f}) {
    SCOPED_TRACE(x);
    map->GetScryer()->PlaceAt(Vector2(x, 200));
    Frame(1.0f / 60);
    const Vector2 at = map->GetScryer()->GetHotspot() + map->GetDrawOffset();
    pointer.delta = menuCentre - at;
    Frame(1.0f / 60);
    pointer.delta = Vector2();
    for (int frame = 0; frame < 120; ++frame) {
      const Vector2 cursor = ui->GetCursorPosition();
      ASSERT_TRUE(menu.mins.x <= cursor.x && cursor.x <= menu.maxs.x && menu.mins.y <= cursor.y &&
                  cursor.y <= menu.maxs.y)
          << Vec(cursor) << " frame " << frame;
      Frame(1.0f / 60);
    }
  }
}

TEST_F(CampaignMapPointerTest, AfterATutorialThatShowedTheSystemCursorTheMapFollowsTheMouseAgain) {
  // The tutorial over the map shows the system cursor for itself and goes;
  // the map is back, and a click on a city is taken where the scryer is.
  Push("ArtifactScryerTutorial");
  GetCursorSystem()->SetCursorVisible(true);
  Frame(0.0f);
  Pop();
  Frame(0.0f);
  EXPECT_FALSE(CursorShown());
  PointAt(Vector2(250, 200));
  EXPECT_EQ(Vec(Moved(Vector2(50, 0))), "(50,0)");
  EXPECT_TRUE(map->HandleInput(LeftClick()));  // Memphis, 50 units on
}

// The help window answers the click that opens a city's panel ("The road
// is open..."); once the panel has gone, it tells again what lies under the
// pointer.
class CampaignMapPanelHelpTest : public CampaignMapPointerTest {
 protected:
  CampaignMapPanelHelpTest() {
    AddHelp("Memphis", MAP_HELP_MOUSE_OVER, 0.0f);
    AddHelp("CanTravelToCity", MAP_HELP_MOUSE_OVER, 0.0f);
    AddHelp("Reset", MAP_HELP_MOUSE_OVER, 0.0f);
  }
};

TEST_F(CampaignMapPanelHelpTest, TheCityPanelsAnswerGoesWithThePanel) {
  PointAt(Vector2(300, 200));
  Frame(0.0f);
  Frame(0.0f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Memphis");
  EventSpy spy({"DisplayMapHelp"});
  ASSERT_TRUE(map->HandleInput(LeftClick()));
  StepScreens();
  ASSERT_EQ(ui->GetTopActiveScreen()->GetName(), "CampaignMapCity");
  Frame(0.0f);
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().id, "CanTravelToCity");
  Pop();
  Frame(0.0f);
  Frame(0.0f);
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp CanTravelToCity", "DisplayMapHelp Memphis"}));
  EXPECT_EQ(map->GetCurrentHelp().id, "Memphis");
  // Only once: the pointer resting on the city asks for nothing more.
  Frame(0.0f);
  EXPECT_EQ(spy.heard.size(), 2u);
}

TEST_F(CampaignMapPointerTest, LeavingTheMapGivesThePointerBack) {
  // The scryer fixed the screens' pointer; the level that comes next (its
  // how-to-play box first) answers the mouse, shown, wherever it is.
  PointAt(Vector2(300, 200));
  Frame(0.0f);
  EXPECT_EQ(Vec(ui->GetCursorPosition()), Vec(map->GetScryer()->GetHotspot() + map->GetDrawOffset()));
  map->ClearEffects();
  EXPECT_TRUE(CursorShown());
  EXPECT_NE(Vec(ui->GetCursorPosition()), Vec(map->GetScryer()->GetHotspot() + map->GetDrawOffset()));
}

}  // namespace
}  // namespace tesk::maptests
