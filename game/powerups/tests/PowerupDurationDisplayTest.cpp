// The rings of the running powerups: the scene's bookkeeper and the HUD's
// widget as they talk through their events, on a screen of the recording
// interface with a game clock the test advances. Slot order, renewals,
// notices of no time, the sixth powerup, the level's start angle, the blink
// of the last three seconds, what is drawn where, and what a screen that
// is not shown loses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/ParseBuffer.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/powerups/PowerupEffectDurationDisplay.h"
#include "game/powerups/PowerupRuleParser.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/UIPowerupDurationDisplay.h"

namespace tesk {
namespace {

using uitests::FakeTexture;

const char* const kFlavors = R"(
  AvailableFlavors { Red Blue Green }
  Set "normal" {
    DisplayName "Normal" Description "The usual balls" Cost 0 PointsRequired 0
    Flavor red { Tint 200 30 30 BallRollAnim Ball_red }
    Flavor blue { Tint 30 30 200 BallRollAnim Ball_blue }
    Flavor green { Tint 30 200 30 BallRollAnim Ball_green }
  }
)";

// A rule of four levels lasting 10, 20, 30 and 40 seconds.
std::string RuleBlock(const std::string& name, const std::string& flavor) {
  std::string block = "Powerup " + name + " {\n  AssociatedFlavor " + flavor + "\n  SpawnWeight 1\n" +
                      "  CatchText \"#Catch\"\n  CatchTextColor 1 2 3 4\n  Icon gfx/icons/" + name + "\n";
  for (int level = 1; level <= 4; ++level) {
    const std::string v = std::to_string(level * 10);
    block += "  Level { cost " + v + " description \"#" + name + v + "\" duration " + v + " }\n";
  }
  return block + "}\n";
}

// The names of the events heard, in order.
class EventLog {
 public:
  explicit EventLog(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      m_connections.push_back(
          EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams&) { order.push_back(name); }));
    }
  }
  ~EventLog() {
    for (auto& connection : m_connections) connection.disconnect();
  }
  std::vector<std::string> order;

 private:
  std::vector<EventConnection> m_connections;
};

const char* const kHud =
    "screen Hud {\n"
    "  widget PowerupDurationDisplay Rings { mins 100 20 size 300 60\n"
    "    IndicatorBackgroundTexture gfx/hud/back IndicatorRingTexture gfx/hud/ring\n"
    "    IndicatorOverlayTexture gfx/hud/glass RingRadius 24 StartPosition 30 30 DeltaPosition 60 0\n"
    "    LevelStartAngles 360 300 240 180\n"
    "    EventToUpdatePowerupsOn UIUpdateCurrentPowerups EventToAddNewPowerupOn UIPushNewPowerupEffect\n"
    "    EventToClearOn UIClearAllPowerupDurations }\n"
    "}\n"
    "screen Other { widget Label L { mins 0 0 size 10 10 } }\n";

// The six timed kinds the tests catch, each of its own colour.
const char* const kKinds[] = {"Slow", "Reverse", "Stop", "SpeedShot", "MatchHighlighter", "Net"};

class PowerupRingsTest : public uitests::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    if (!MakeUIWidget("PowerupDurationDisplay")) {
      RegisterUIWidgetType("PowerupDurationDisplay", [] { return new UIPowerupDurationDisplay; });
    }
    GetPlayfieldServices().getTexture = [this](const std::string& name) -> Texture* {
      auto& texture = textures[name];
      if (!texture) texture = std::make_unique<FakeTexture>(48, 56);
      return texture.get();
    };
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(kFlavors, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    powerups = std::make_unique<Powerups>();
    std::string rules;
    const char* colours[] = {"red", "blue", "green", "red", "blue", "green"};
    for (int i = 0; i < 6; ++i) rules += RuleBlock(kKinds[i], colours[i]);
    PowerupRuleParser(powerups->GetRules()).ParseText(rules, "PowerupRules.txt");
    ParseBuffer effect(
        "Version 2\nVariables { % Tint 255 255 255 }\nEffectDefinition {\n"
        "  EffectComponent ParticleEffect \"p\" {\n    RepeatTime 0.5\n    ParticleLifespan 5\n"
        "    EmitterEvents { SpawnParticles { count 1 } }\n    ParticleEvents { RGB { age 0, rgb %Tint } }\n"
        "  }\n}\n",
        "effects/Hud_Powerup_Caught.effect", ParseBuffer::kThrowSyntaxErrors);
    effects.AddDefinition(std::make_unique<EffectDefinition>("Hud_Powerup_Caught", effect));
    UIPowerupDurationDisplay::SetGameClock(&gameClock);
    for (const char* picture : {"gfx/hud/back", "gfx/hud/ring", "gfx/hud/glass"}) images.AddImage(picture, 48, 56);
    Build(kHud);
    ui->GotoScreen("Hud", "", {}, true);
    Frame(0.0);
    rings = dynamic_cast<UIPowerupDurationDisplay*>(Widget("Hud", "Rings"));
    ASSERT_TRUE(rings);
    display = std::make_unique<PowerupEffectDurationDisplay>();
  }
  void TearDown() override {
    display.reset();
    UIPowerupDurationDisplay::SetGameClock(nullptr);
    GetPlayfieldServices().getTexture = nullptr;
    UITest::TearDown();
    powerups.reset();
    GetBallSetRegistry().Clear();
  }

  // A frame of the game: the scene's object first, then the interface.
  void Frame(double seconds) {
    if (display) display->Update(seconds);
    gameClock.Update(seconds);
    Step(seconds);
  }
  const PowerupDurationIndicator& Slot(int i) const { return *rings->GetIndicators()[static_cast<std::size_t>(i)]; }
  // The slots' names, "" for an inactive one.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const auto& slot : rings->GetIndicators()) names.push_back(slot->IsActive() ? slot->GetName() : "");
    return names;
  }
  static void Notice(const std::string& name, double seconds) {
    NamedParams params;
    params.Set("Name", name);
    params.Set("Duration", seconds);
    EventSystem::Get().FireEvent("OnPowerupEffectTimeChange", &params);
  }
  static std::size_t Flashes(const PowerupDurationIndicator& slot) { return slot.GetEmitter().GetEffectCount(); }

  std::map<std::string, std::unique_ptr<FakeTexture>> textures;
  std::unique_ptr<Powerups> powerups;
  EffectSystem effects;
  Clock gameClock;
  UIPowerupDurationDisplay* rings = nullptr;
  std::unique_ptr<PowerupEffectDurationDisplay> display;
};

TEST_F(PowerupRingsTest, TheDefinitionGivesFiveSlotsStepByStepAndKeysMatchInAnyCase) {
  ASSERT_EQ(rings->GetIndicators().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Slot(i).GetPosition(), Vector2(30.0f + 60.0f * i, 30.0f)) << i;
  EXPECT_FLOAT_EQ(rings->GetRingRadius(), 24.0f);
  EXPECT_EQ(rings->GetLevelStartAngles(), (std::array<float, 4>{{360, 300, 240, 180}}));
  // The pictures are the interface's, clamped (the ring's sector spans its
  // whole square).
  EXPECT_NE(std::find(images.requests.begin(), images.requests.end(), "gfx/hud/ring clampU clampV"),
            images.requests.end());
  // Defaults, and keys in any case with parentheses and commas.
  auto bare = uitests::ParseWidget("PowerupDurationDisplay R { }");
  auto* plain = dynamic_cast<UIPowerupDurationDisplay*>(bare.get());
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->GetRingRadius(), 16.0f);
  EXPECT_EQ(plain->GetLevelStartAngles(), (std::array<float, 4>{{360, 360, 360, 360}}));
  EXPECT_EQ(plain->GetStartPosition(), Vector2(0, 0));
  ASSERT_EQ(plain->GetIndicators().size(), 5u);
  EXPECT_EQ(plain->GetIndicators()[4]->GetPosition(), Vector2(4, 4));  // delta (1, 1)
  auto odd = uitests::ParseWidget(
      "PowerupDurationDisplay R { ringradius 12 levelstartangles (10, 20, 30, 40) STARTPOSITION (5, 6) "
      "deltaposition 0,-10 mins 1 2 }");
  auto* read = dynamic_cast<UIPowerupDurationDisplay*>(odd.get());
  ASSERT_TRUE(read);
  EXPECT_FLOAT_EQ(read->GetRingRadius(), 12.0f);
  EXPECT_EQ(read->GetLevelStartAngles(), (std::array<float, 4>{{10, 20, 30, 40}}));
  EXPECT_EQ(read->GetIndicators()[2]->GetPosition(), Vector2(5, -14));
  EXPECT_EQ(read->m_definedPosition, Vector2(1, 2));
  EXPECT_EQ(log.All().find("widget attribute"), std::string::npos) << log.All();
}

TEST_F(PowerupRingsTest, SlotsFillMiddleFirstAndTheSixthPowerupIsCountedButNotShown) {
  const double durations[] = {10, 11, 12, 13, 14, 15};
  const int nextFree[] = {1, 3, 0, 4, -1};
  for (int i = 0; i < 5; ++i) {
    Notice(kKinds[i], durations[i]);
    EXPECT_EQ(rings->FindFreeIndicator(), nextFree[i]) << i;
  }
  EXPECT_EQ(Shown(), (std::vector<std::string>{"SpeedShot", "Reverse", "Slow", "Stop", "MatchHighlighter"}));
  Notice("Net", 15);
  ASSERT_EQ(display->GetRecords().size(), 6u);
  Frame(1.0);
  EXPECT_EQ(display->GetRecords()[5].name, "Net");
  EXPECT_DOUBLE_EQ(display->GetRecords()[5].remaining, 14.0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(Shown()[static_cast<std::size_t>(i)], "Net");
  }
  // Each ring took its first update; the icon is its rule's.
  EXPECT_DOUBLE_EQ(Slot(2).GetRemaining(), 9.0);
  EXPECT_DOUBLE_EQ(Slot(2).GetTotal(), 10.0);
  EXPECT_EQ(Slot(2).GetIcon(), powerups->FindRule("slow")->GetIcon());
  EXPECT_NE(Slot(2).GetIcon(), nullptr);
  // The first to end frees its slot, which the next powerup takes; the one
  // that had no slot stays unseen.
  Frame(9.0);
  EXPECT_EQ(Shown()[2], "");
  EXPECT_EQ(display->GetRecords().size(), 5u);
  EXPECT_EQ(rings->FindFreeIndicator(), 2);
  Notice("Slow", 8);
  EXPECT_EQ(Shown()[2], "Slow");
}

TEST_F(PowerupRingsTest, ARenewedPowerupFlashesAgainAndItsRingMayPassItsStartAngle) {
  Notice("Slow", 10);
  EXPECT_EQ(Flashes(Slot(2)), 1u);
  Frame(4.0);
  EXPECT_DOUBLE_EQ(Slot(2).GetRingAngle(), 216.0);  // 360 x 6 / 10
  EventLog heard({"RenewPowerupEffect", "UIPushNewPowerupEffect"});
  const std::size_t before = Flashes(Slot(2));
  Notice("Slow", 15);
  EXPECT_EQ(heard.order, (std::vector<std::string>{"RenewPowerupEffect"}));
  EXPECT_EQ(Flashes(Slot(2)), before + 1);
  EXPECT_DOUBLE_EQ(Slot(2).GetRemaining(), 6.0);  // the times wait for the next update
  Frame(0.5);
  EXPECT_DOUBLE_EQ(Slot(2).GetRemaining(), 14.5);
  EXPECT_DOUBLE_EQ(Slot(2).GetTotal(), 10.0);
  EXPECT_DOUBLE_EQ(Slot(2).GetRingAngle(), 522.0);
  // Another letter case is another powerup to the bookkeeper.
  Notice("SLOW", 3);
  EXPECT_EQ(display->GetRecords().size(), 2u);
}

TEST_F(PowerupRingsTest, ANoticeOfNoTimeEndsARingAtTheNextFrameAndStartsNone) {
  Notice("Slow", 10);
  Notice("Reverse", 10);
  Frame(1.0);
  const std::size_t before = Flashes(Slot(2));
  Notice("Slow", 0);
  EXPECT_EQ(Flashes(Slot(2)), before + 1);  // the renew flash
  EXPECT_TRUE(Slot(2).IsActive());
  Frame(0.02);
  EXPECT_FALSE(Slot(2).IsActive());
  EXPECT_EQ(display->GetRecords().size(), 1u);
  // A powerup not listed yet with no time: its slot is at once inactive,
  // and the same slot is free for the next.
  Notice("Stop", 0);
  EXPECT_EQ(Slot(2).GetName(), "Stop");
  EXPECT_FALSE(Slot(2).IsActive());
  EXPECT_EQ(rings->FindFreeIndicator(), 2);
  Frame(0.02);
  EXPECT_EQ(display->GetRecords().size(), 1u);
}

TEST_F(PowerupRingsTest, TheRingStartsAtItsLevelsAngleAndNeverShowsANumberThatIsNot) {
  struct Case {
    int level;
    double duration, remaining, angle;
  };
  const Case cases[] = {
      {0, 10, 5, 180}, {1, 10, 5, 150}, {2, 10, 10, 240}, {3, 8, 2, 45},
      // Past the four angles: the last; below them: the first.
      {4, 10, 10, 180}, {9, 10, 5, 90}, {-3, 10, 5, 180},
      // No time in all: an empty ring.
      {0, 0, 5, 0}, {2, -4, 5, 0},
  };
  for (const Case& c : cases) {
    PowerupDurationIndicator slot(PowerupDurationIndicator::Look{nullptr, nullptr, nullptr, 24.0f, {{360, 300, 240, 180}}},
                                  Vector2(0, 0));
    slot.Start("x", c.level, c.duration, nullptr, Rgba(1, 2, 3, 4));
    slot.SetRemaining(c.remaining);
    EXPECT_DOUBLE_EQ(slot.GetRingAngle(), c.angle) << c.level << " " << c.duration;
  }
  // The rule's current level chooses the angle in play.
  powerups->FindRule("reverse")->SetLevel(3);
  Notice("Reverse", 10);
  Frame(5.0);
  EXPECT_EQ(Slot(2).GetLevel(), 3);
  EXPECT_DOUBLE_EQ(Slot(2).GetRingAngle(), 90.0);
}

TEST_F(PowerupRingsTest, TheLastThreeSecondsBlinkFasterAsTheTimeRunsOut) {
  struct Case {
    double remaining, step;
    int alpha;
  };
  // rate = 3 / remaining blinks per second, 1 to 5; alpha =
  // (cos(rate x step x 2 pi) / 2 + 1/2) x 255 from a bright start.
  const Case cases[] = {
      {6.0, 0.25, 255}, {3.0, 0.25, 255}, {2.9, 0.0, 255}, {1.5, 0.25, 0}, {1.5, 0.125, 127},
      {1.5, 0.5, 255},  {0.6, 0.1, 0},    {0.6, 0.05, 127}, {0.3, 0.05, 127},  // five a second at most
      {0.0, 0.1, 0},
  };
  for (const Case& c : cases) {
    PowerupDurationIndicator slot(PowerupDurationIndicator::Look{}, Vector2(0, 0));
    slot.Start("x", 0, 10, nullptr, Rgba(1, 2, 3, 4));
    slot.SetRemaining(c.remaining);
    slot.Update(c.step, Vector2(0, 0));
    EXPECT_EQ(slot.GetTint().a, c.alpha) << c.remaining << " " << c.step;
    EXPECT_EQ(slot.GetTint().r, 255);
  }
  // In play the blink runs on the game's clock: a paused game holds it.
  Notice("Slow", 1.6);
  Frame(0.1);  // 1.5 s left, phase 0.2
  const int shown = Slot(2).GetTint().a;
  EXPECT_EQ(shown, static_cast<int>((std::cos(0.2 * 6.283185307179586) * 0.5 + 0.5) * 255));
  gameClock.SetPaused(true);
  gameClock.Update(0.1);
  Step(0.1);
  EXPECT_EQ(Slot(2).GetTint().a, shown);
}

TEST_F(PowerupRingsTest, AnActiveSlotDrawsBackRingIconAndGlassAtItsPlaceOnTheScreen) {
  Notice("Reverse", 10);
  Frame(5.0);
  UIScreen* screen = Screen("Hud");
  screen->m_currentOffset = Vector2(0, -10);
  Step(0.0);
  ASSERT_EQ(screen->m_currentOffset, Vector2(0, -10));
  renderer.ClearCalls();
  ui->Draw();
  const std::vector<std::string> rects = renderer.CallsStartingWith("DrawTexturedRect2d");
  const std::vector<std::string> arcs = renderer.CallsStartingWith("DrawTexturedArc2d");
  // One slot drawn: the middle one at (100 + 30 + 120, 20 - 10 + 30); the
  // 48 x 56 pictures centred there, the icon and ring 5 lower at scale 1.
  ASSERT_EQ(rects.size(), 3u) << ::testing::PrintToString(renderer.calls());
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NE(rects[0].find("(226,12)-(274,68)"), std::string::npos) << rects[0];
  EXPECT_NE(rects[1].find("(226,17)-(274,73)"), std::string::npos) << rects[1];
  EXPECT_NE(rects[2].find("(226,12)-(274,68)"), std::string::npos) << rects[2];
  EXPECT_NE(arcs[0].find("(250,45) 24 -90 -180 (255,255,255,255)"), std::string::npos) << arcs[0];
  // Background, ring, icon, glass: in that order.
  std::vector<std::string> order;
  for (const std::string& call : renderer.calls()) {
    if (call.rfind("DrawTextured", 0) == 0) order.push_back(call.substr(0, call.find(' ')));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"DrawTexturedRect2d", "DrawTexturedArc2d", "DrawTexturedRect2d",
                                             "DrawTexturedRect2d"}));
  // The caught flash stands at the slot on the screen.
  EXPECT_EQ(Slot(2).GetEmitter().GetPosition(), Vector2(250, 40));
}

TEST_F(PowerupRingsTest, UpdatesWhileTheHudIsNotShownAreLostAndTheSceneEndClearsEveryRing) {
  Notice("Slow", 10);
  Notice("Stop", 10);
  Frame(2.0);
  ui->GotoScreen("Other", "", {}, true);
  Frame(0.0);
  ASSERT_FALSE(ui->IsScreenActive(Screen("Hud")));
  Frame(3.0);
  EXPECT_DOUBLE_EQ(Slot(2).GetRemaining(), 8.0);  // the last time it heard
  Notice("Net", 5);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"", "Stop", "Slow", "", ""}));
  ui->GotoScreen("Hud", "", {}, true);
  Frame(1.0);
  EXPECT_DOUBLE_EQ(Slot(2).GetRemaining(), 4.0);
  // The scene goes: every ring ends, names kept.
  display.reset();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", "", "", ""}));
  EXPECT_EQ(Slot(2).GetName(), "Slow");
  renderer.ClearCalls();
  ui->Draw();
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedArc2d").empty());
}

TEST_F(PowerupRingsTest, ANameNoRuleHasAndATimeThatIsNotANumberGetNoRing) {
  EventLog heard({"UIPushNewPowerupEffect"});
  Notice("Sparkle", 10);
  EXPECT_TRUE(heard.order.empty());  // a new name with no rule is not pushed
  Notice("Slow", std::nan(""));
  EXPECT_EQ(heard.order.size(), 1u);
  EXPECT_EQ(Slot(2).GetName(), "Slow");  // pushed, but inactive at once
  EXPECT_FALSE(Slot(2).IsActive());
  EXPECT_DOUBLE_EQ(Slot(2).GetRingAngle(), 0.0);
  Frame(0.5);
  // Both counted for one frame; the one without a number is dropped.
  ASSERT_EQ(display->GetRecords().size(), 1u);
  EXPECT_EQ(display->GetRecords()[0].name, "Sparkle");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", "", "", ""}));
  // Notices without a name or a time are ignored.
  NamedParams nameOnly;
  nameOnly.Set("Name", std::string("Stop"));
  EventSystem::Get().FireEvent("OnPowerupEffectTimeChange", &nameOnly);
  NamedParams wrongType;
  wrongType.Set("Name", std::string("Stop"));
  wrongType.Set("Duration", 4.0f);
  EventSystem::Get().FireEvent("OnPowerupEffectTimeChange", &wrongType);
  EXPECT_EQ(display->GetRecords().size(), 1u);
}

}  // namespace
}  // namespace tesk
