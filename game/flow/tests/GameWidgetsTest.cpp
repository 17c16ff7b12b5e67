// The game's widget kinds in screen files: the draw callback's event and its
// parameters, its key in any letter case, what the screen editor writes back,
// the shooter's two display kinds, the loading animation's draw handler, and
// the scene event names level scripts may name.

#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/flow/GameWidgets.h"
#include "game/flow/TheGame.h"
#include "game/playfield/GameEventNames.h"
#include "game/powerups/UIPowerupDurationDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"

namespace tesk {
namespace {

using uitests::ParseWidget;

// Collects what the handler from Listen hears, one entry per fired event, in firing order. The
// three vectors stay parallel, so index 0 of each belongs to the first event heard.
struct Heard {
  std::vector<std::string> names;
  std::vector<Rgba> tints;
  std::vector<Vector2> positions;
};

// Builds on the UI test fixture, which supplies the parser, the screen builder, the recording
// renderer and the captured log that these tests check.
class GameWidgetsTest : public uitests::UITest {
 protected:
  // Registers a handler for one event name that copies the event's name, tint and position into
  // `heard`. The lambda holds `heard` by reference, so the caller must keep `heard` alive until
  // the returned connection is dropped or disconnected. A missing Tint or Position is reported as
  // a failure, and the default value is still recorded.
  EventConnection Listen(const std::string& name, Heard& heard) {
    return EventSystem::Get().RegisterHandler(name, [&heard](const NamedParams& params) {
      std::string fired;
      Rgba tint;
      Vector2 position;
      params.Get("EventName", &fired);
      EXPECT_EQ(params.Get("Tint", &tint), NamedParams::kFound);
      EXPECT_EQ(params.Get("Position", &position), NamedParams::kFound);
      heard.names.push_back(fired);
      heard.tints.push_back(tint);
      heard.positions.push_back(position);
    });
  }
};

TEST_F(GameWidgetsTest, TheGamesKindsAreKnownToTheScreenReader) {
  // Through the factories the registry was given (the same objects the
  // game's screens make).
  auto display = MakeUIWidget("PowerupDurationDisplay");
  // Each kind name goes through the registry's factory, and the casts below prove the factory
  // returned the concrete widget class and not just a base UIWidget.
  auto queue = MakeUIWidget("PuzzleAmmoQueue");
  auto callback = MakeUIWidget("GameDrawCallback");
  EXPECT_TRUE(dynamic_cast<UIPowerupDurationDisplay*>(display.get()));
  EXPECT_TRUE(dynamic_cast<UIPuzzleAmmoQueue*>(queue.get()));
  EXPECT_TRUE(dynamic_cast<UIWidgetGameDrawCallback*>(callback.get()));
  // The Create functions return raw pointers; wrapping each in unique_ptr frees the widget once
  // its type name has been compared.
  EXPECT_STREQ(std::unique_ptr<UIWidget>(CreateUIPuzzleAmmoQueue())->GetTypeName(), "PuzzleAmmoQueue");
  EXPECT_STREQ(std::unique_ptr<UIWidget>(CreateUIPowerupDurationDisplay())->GetTypeName(), "PowerupDurationDisplay");
  EXPECT_STREQ(std::unique_ptr<UIWidget>(CreateUIWidgetGameDrawCallback())->GetTypeName(), "GameDrawCallback");
  // Type keywords are exact.
  EXPECT_FALSE(MakeUIWidget("gamedrawcallback"));
  // The shooter's displays read every widget key.
  auto parsed = ParseWidget("PuzzleAmmoQueue Ammo { mins 20 440 size 200 40 }");
  // The shooter widget must take the ordinary keys as well: `size 200 40` has to land in m_size.
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->m_size, Vector2(200, 40));
  // Parsing must not log an error for any of these definitions; the fixture's log collected them
  // all.
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(GameWidgetsTest, TheEventKeyIsReadInAnyLetterCaseQuotedOrBare) {
  // Each definition is paired with the event name the parser should store. The last case has no
  // key, so it expects the empty name.
  const struct {
    const char* definition;
    const char* event;
  } cases[] = {
      {"GameDrawCallback W { EventToFireOnDraw LoadingAnimDraw }", "LoadingAnimDraw"},
      {"GameDrawCallback W { eventtofireondraw \"Draw Over\" }", "Draw Over"},
      {"GameDrawCallback W { EVENTTOFIREONDRAW DrawOverTest mins 4 5 }", "DrawOverTest"},
      {"GameDrawCallback W { mins 4 5 }", ""},
  };
  // SCOPED_TRACE labels any failure with the definition being checked, because ASSERT_TRUE stops
  // only that iteration's checks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    auto widget = ParseWidget(c.definition);
    auto* callback = dynamic_cast<UIWidgetGameDrawCallback*>(widget.get());
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->GetEventToFireOnDraw(), c.event);
  }
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(GameWidgetsTest, DrawingFiresTheEventWithTheTintAndThePositionOnTheCanvas) {
  Build(
      "screen S {\n"
      "  widget GameDrawCallback Spot { mins 100 50 size 40 40 color 200 100 50 128\n"
      "                                 EventToFireOnDraw SpotDraw }\n"
      "  widget GameDrawCallback Nameless { mins 1 2 size 3 3 }\n"
      "}\n");
  Heard heard;
  EventConnection spot = Listen("SpotDraw", heard);
  ui->GotoScreen("S", "", {}, true);
  UIScreen* screen = Screen("S");
  ASSERT_TRUE(screen);
  // The offset is set after GotoScreen, so this draw uses it: Spot's mins (100, 50) plus (10, -20)
  // gives the expected (110, 30).
  screen->m_currentOffset = Vector2(10, -20);
  // A screen alpha of 128 scales down the widget's own alpha of 128, which is why the expected
  // tint's alpha comes out below 128.
  screen->m_color = Rgba(255, 255, 255, 128);
  // Clearing the recorded calls first means the checks below see only what this one Draw produced.
  renderer.ClearCalls();
  ui->Draw();
  // Only one event reaches the SpotDraw handler; Nameless fires under an empty name, which no
  // handler here listens for.
  ASSERT_EQ(heard.names, std::vector<std::string>{"SpotDraw"});
  EXPECT_EQ(heard.positions[0], Vector2(110, 30));  // mins plus the screen's offset
  const Rgba expected = Widget("S", "Spot")->GetDrawColor();
  EXPECT_EQ(heard.tints[0], expected);
  EXPECT_LT(expected.a, 128);  // the widget's alpha scaled by the screen's
  // The widget itself draws nothing: no box, no picture.
  EXPECT_TRUE(renderer.CallsStartingWith("DrawAABB2d").empty());
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedRect2d").empty());
  // The nameless one fires an event of no name; the handlers of real names
  // hear nothing of it.
  EXPECT_EQ(heard.names.size(), 1u);
  // The handler refers to the local `heard`, so it is disconnected before `heard` goes out of
  // scope.
  spot.disconnect();
}

TEST_F(GameWidgetsTest, WritingTheDefinitionBackLeavesTheEventOut) {
  auto widget = ParseWidget("GameDrawCallback W { mins 7 8 size 9 10 EventToFireOnDraw LoadingAnimDraw }");
  ASSERT_TRUE(widget);
  std::ostringstream out;
  widget->WriteDefinition(out, 1);
  // The writer separates the two numbers of mins with a comma, and it leaves the event key and its
  // value out entirely.
  EXPECT_NE(out.str().find("mins 7, 8"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("EventToFireOnDraw"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("LoadingAnimDraw"), std::string::npos) << out.str();
}

TEST_F(GameWidgetsTest, TheLoadingAnimationIsDrawnCentredOnTheWidgetOnlyWhenThereIsOne) {
  Build(
      "screen Loading {\n"
      "  widget GameDrawCallback Spinner { mins 400 300 size 10 10 color 255 255 255 200\n"
      "                                    EventToFireOnDraw LoadingAnimDraw }\n"
      "}\n");
  // The game has to be ready and have its handlers registered; otherwise nothing answers
  // LoadingAnimDraw and the widget's event would go unheard.
  TheGame game;
  game.SetReady(true);
  game.RegisterEventHandlers();
  ui->GotoScreen("Loading", "", {}, true);

  renderer.ClearCalls();
  // No loading animation has been set yet, so the LoadingAnimDraw handler draws nothing.
  ui->Draw();  // no animation: nothing
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedRect2d").empty());

  // Two frames, one second each; the second is 40 x 20 pixels.
  uitests::FakeTexture first(16, 16), second(40, 20);
  // Each frame lasts one second, so at time 1.5 the playback shows the second, 40 x 20 frame.
  uitests::FakeSequence sequence({&first, &second}, true);
  auto playback = std::make_unique<UIImagePlayback>();
  playback->sequence = &sequence;
  playback->time = 1.5;
  game.SetLoadingAnimation(std::move(playback));
  renderer.ClearCalls();
  ui->Draw();
  const std::vector<std::string> draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 1u);
  // Centred on the widget's corner, at the frame's size, tinted like the widget.
  EXPECT_NE(draws[0].find("(380,290)-(420,310)"), std::string::npos) << draws[0];
  EXPECT_NE(draws[0].find("rot 0"), std::string::npos) << draws[0];
  EXPECT_NE(draws[0].find("(255,255,255,200)"), std::string::npos) << draws[0];
  // The playback points at the local `sequence`, and the game is destroyed after the locals
  // declared below it, so the animation is cleared first.
  game.SetLoadingAnimation(nullptr);
}

TEST(SceneEventNames, TheNamesLevelScriptsMayNameAreKnownInAnyCase) {
  const char* names[] = {
      "OnBallEnter", "OnBallExit", "OnBallEnterReverse", "OnBallExitReverse", "OnTrainEnter", "OnTrainExit",
      "OnTrainEnterReverse", "OnAllTrainsOffStart", "OnDangerZoneOccupied", "OnDangerZoneClear", "OnGameLostBegin",
      "OnGameLostEnd", "OnGameWon", "OnShotMatch", "OnShotNoMatch", "OnShotMiss", "OnDestroyedBall",
      "OnBreakMushroom", "OnCatchAnkhCoin", "OnCatchPowerup", "OnCatchPowerupColorBomb", "OnCatchPowerupSandstorm",
      "OnCatchPowerupColorCloud", "OnCatchPowerupColorSort", "OnCatchPowerupColorReplacer", "OnCatchPowerupFireball",
      "OnCatchPowerupLightningBolt", "OnCatchPowerupWild", "OnCatchPowerupMatchHiglighter",
      "OnCatchPowerupReflector", "OnCatchPowerupNet", "OnCatchPowerupScorpion", "OnCatchPowerupReverse",
      "OnCatchPowerupStop", "OnCatchPowerupSlow", "OnCatchPowerupSpeedShot", "OnCatchPowerupTrainBlocker",
      "OnPowerupTrainBlockerExpire", "OnPowerupTrainBlockerDestroyedBall", "TrainBlockerStopBlinking",
      "SetTrainBlockerBlinkRate", "OnPowerupSandstormUpdate", "OnShootLightningBolt", "HighlightPotentialMatches",
      "ClearMatchHighlighting", "OnPrimaryAmmoReplaced", "OnProjectileHitReflector", "OnPowerupColorCloudHit",
      "SetShooterNetEffect", "OnPyramidReachedTop", "SpawnPyramidPowerup", "OnGoodPyramidHit",
      "OnPowerupEffectTimeChange", "RefreshPotentialMatchHighlighting", "OnTrainCreated", "PlayMusicTrack",
      "StopMusic", "ChangeMusicVolume", "ChangeSoundEffectsVolume", "OkDisplaySettings", "CancelDisplaySettings",
      "OnPlayedMap", "ConfirmOptions", "RevertOptions", "PickFullScreen", "PickWindowed", "HideContinueGameButton",
      "ShowContinueGameButton", "SetRankText", "PlayGodEffect", "RenewPowerupEffect", "NewPowerupUnlocked"};
  // The count check makes the test fail loudly if a name is added to or dropped from the list
  // unintentionally.
  ASSERT_EQ(std::size(names), 72u);
  for (const char* name : names) {
    std::string lower = name, upper = name;
    // Converting to unsigned char before tolower and toupper keeps a negative char from being
    // passed to them.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsKnownGameEventName(name)) << name;
    EXPECT_TRUE(IsKnownGameEventName(lower)) << lower;
    EXPECT_TRUE(IsKnownGameEventName(upper)) << upper;
  }
  // Mixed case within one name must also match, not only the all-lower and all-upper forms built
  // above.
  EXPECT_TRUE(IsKnownGameEventName("oNsHoTmAtCh"));
  // The trains also raise the backward exit; scripts may name it.
  EXPECT_TRUE(IsKnownGameEventName("OnTrainExitReverse"));
  // Accepted by the trigger check itself, not here; near misses are not names.
  for (const char* other : {"OnShotStartCollide", "", "OnShotMatc", "OnShotMatch ", "OnCatchPowerupColorRed"}) {
    // Each of these must be refused: a name the trigger check handles elsewhere, the empty string,
    // a name cut short, one with a trailing space, and a powerup name that is not in the list.
    EXPECT_FALSE(IsKnownGameEventName(other)) << "'" << other << "'";
  }
}

}  // namespace
}  // namespace tesk
