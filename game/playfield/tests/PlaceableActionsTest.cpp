// Placeable actions and scripted placeables: the Actions grammar, every
// action kind on a hand-driven clock, the Main lists, the event queue and
// its section filter, and the known event names.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "game/playfield/GameEventNames.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/tests/MapTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using maptest::MapFixture;
using tracktest::EventRecorder;

class PlaceableActionsTest : public MapFixture {
 protected:
  // Reads one scripted placeable with the given Actions block body.
  ScriptedPlaceable* Scripted(const std::string& head, const std::string& actions, Track* track = nullptr) {
    m_reader = Read("Placeable { name s " + head + "\nActions {\n" + actions + "\n}\n}\n", track);
    auto* scripted = dynamic_cast<ScriptedPlaceable*>(m_reader->GetPlaceables().back().get());
    EXPECT_NE(scripted, nullptr);
    return scripted;
  }
  static void Run(Placeable& p, double seconds, double step = 0.1) {
    for (double t = 0.0; t < seconds - 1e-9; t += step) p.Update(step);
  }
  std::unique_ptr<PlaceablesFileReader> m_reader;
};

TEST_F(PlaceableActionsTest, GrammarErrorsAreLoggedAndTheRestIsRead) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  testing::LogCapture log;
  ScriptedPlaceable* s = Scripted("", R"(Main {
  Wait minTime=3 maxTime=1
  Wait time=0
  Jump height=3
  WalkPath path=Nowhere dir=backward
  WalkPath randomOffset=3
  Rotate type=sideways degrees=3
  Rotate minDegrees=20 maxDegrees=10 speed=2
  PlayAnim name=nothing
  PlayAnim maxSecondsToPlay=1
  PlayEffect
  Wait time=1
  Translate destination="nowhere" travelTime=1 spin=3
  Wait time=1 PlayEffect name=x
}
Sideshow { Wait time=1
}
onshotmatch { Wait time=1
}
OnShotMatch { Wait time=2
}
)",
                                  track.get());
  ASSERT_NE(s, nullptr);
  for (const char* line : {
           "Error line 4, in placeable action wait, min wait time is more than max wait time.  Swapping them.",
           "Error line 5, in placeable action wait, no min or max time specified.",
           "Error line 6, unexpected parseable action token Jump.",
           "Error line 7, in placeable action walkpath, no path found named Nowhere.",
           "Error line 8, in placeable action walkpath, no path given.",
           "Error line 9, in placeable rotate action, unkown type of rotation sideways.",
           // The rest of that line is read as further action words.
           "Error line 9, unexpected parseable action token degrees=3.",
           "Error line 10, in placeable rotate action, unkown key found speed.",
           "Error line 10, in placeable action rotation, min rotation is more than max rotation.  Swapping them.",
           "Error line 11, in placeable 'PlayAnim' name, unkown sequence found nothing.",
           // The PlayEffect without keys takes the next line as its keys.
           "Error line 14, in placeable 'PlayEffect' action, unkown key found Wait time.",
           "Error line 14, in placeable 'PlayEffect' action, no effect name specified.",
           "Error line 15, could not find named point nowhere.",
           "Error line 15, in placeable 'Translate' action, unkown key found spin.",
           "Error line 16, in placeable 'Wait' action, unkown key found PlayEffect name.",
           "Error line 18, unexpected parseable action token Sideshow.",
       }) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  // Made: the first two Waits, the swapped Rotate, the Translate and the last Wait.
  ASSERT_EQ(s->GetMainListCount(), 1u);
  EXPECT_EQ(s->GetMainList(0)->GetActions().size(), 5u);
  // Blocks of one event in any case form one list, in file order.
  ASSERT_NE(s->GetEventActions("OnShotMatch"), nullptr);
  EXPECT_EQ(s->GetEventActions("ONSHOTMATCH")->size(), 2u);
  EXPECT_EQ(s->GetEventActions("Sideshow"), nullptr);
}

TEST_F(PlaceableActionsTest, WaitRestartsForEverInItsList) {
  SeedRandom(7);
  ScriptedPlaceable* s = Scripted("", "Main { Wait minTime=3 maxTime=1\n}");
  const auto* wait = static_cast<const PlaceableActionWait*>(s->GetMainList(0)->GetActions()[0].get());
  const double first = wait->GetRemaining();
  EXPECT_GE(first, 1.0);
  EXPECT_LE(first, 3.0);
  Run(*s, 3.2);
  // It ran out once and started again with a fresh time.
  EXPECT_GT(wait->GetRemaining(), 0.0);
  EXPECT_EQ(s->GetMainList(0)->GetCurrentIndex(), 0u);
}

TEST_F(PlaceableActionsTest, TranslateRotateAndPlayEffectRunSideBySide) {
  EventRecorder effects({"PlayEffect"});
  ScriptedPlaceable* s = Scripted("pos 10 10 rotationDegrees 5",
                                  "Main { Translate destination=\"gate\" travelTime=2\n PlayEffect name=puff\n Wait time=100\n}\n"
                                  "Main { Rotate type=counterclockwise degrees=90 degreesPerSecond=45\n}");
  s->Update(1.0);
  // Half way to the named point (150, 320); a quarter turn down at 45 per second.
  EXPECT_NEAR(s->GetDefinition().position.x, 80.0f, 1e-3);
  EXPECT_NEAR(s->GetDefinition().position.y, 165.0f, 1e-3);
  EXPECT_NEAR(s->GetDefinition().rotationDegrees, -40.0f, 1e-3);
  s->Update(1.0);
  EXPECT_EQ(s->GetDefinition().position, Vector2(150, 320));
  EXPECT_EQ(s->GetDefinition().rotationDegrees, -85.0f);
  // The Translate is done: the PlayEffect fired at once with the position.
  ASSERT_EQ(effects.Seen().size(), 1u);
  Vector2 at;
  std::string name;
  effects.Params()[0].Get("Position", &at);
  effects.Params()[0].Get("EffectName", &name);
  EXPECT_EQ(at, Vector2(150, 320));
  EXPECT_EQ(name, "puff");
  // The turn was done and starts again from where it stopped.
  s->Update(0.2);
  EXPECT_NEAR(s->GetDefinition().rotationDegrees, -94.0f, 1e-3);
}

TEST_F(PlaceableActionsTest, TranslateWithoutTravelTimeJumps) {
  ScriptedPlaceable* s = Scripted("pos 1 1", "Main { Translate destination=(100, 100)\n Wait time=50\n}");
  s->Update(0.01);
  EXPECT_EQ(s->GetDefinition().position, Vector2(100, 100));
}

TEST_F(PlaceableActionsTest, RotateOscillatesToBothSidesAndBack) {
  SeedRandom(11);
  ScriptedPlaceable* s =
      Scripted("", "Main { Rotate type=oscillate minDegrees=10 maxDegrees=20 degreesPerSecond=30\n Wait time=100\n}");
  float highest = -1000.0f, lowest = 1000.0f;
  for (int i = 0; i < 400 && s->GetMainList(0)->GetCurrentIndex() == 0; ++i) {
    s->Update(0.01);
    highest = std::max(highest, s->GetDefinition().rotationDegrees);
    lowest = std::min(lowest, s->GetDefinition().rotationDegrees);
  }
  EXPECT_EQ(s->GetMainList(0)->GetCurrentIndex(), 1u);
  EXPECT_GE(highest, 10.0f);
  EXPECT_LE(highest, 20.0f);
  EXPECT_LE(lowest, -10.0f);
  EXPECT_GE(lowest, -20.0f);
  EXPECT_EQ(s->GetDefinition().rotationDegrees, 0.0f);
}

TEST_F(PlaceableActionsTest, PlayAnimRestoresThePreviousSequence) {
  ScriptedPlaceable* s = Scripted("anim glow", "Main { PlayAnim name=blink maxSecondsToPlay=0.25\n Wait time=100\n}");
  AnimPlayback* playback = s->GetDefinition().anim;
  ASSERT_NE(playback, nullptr);
  EXPECT_EQ(s->GetAnimSequence()->GetName(), "blink");
  s->Update(0.2);
  EXPECT_EQ(s->GetAnimSequence()->GetName(), "blink");
  s->Update(0.1);
  EXPECT_EQ(s->GetAnimSequence()->GetName(), "glow");
  EXPECT_EQ(playback->time, 0.0);
  EXPECT_EQ(s->GetMainList(0)->GetCurrentIndex(), 1u);

  // Without a limit it plays once through: 4 frames at 8 per second.
  ScriptedPlaceable* once = Scripted("anim glow", "Main { PlayAnim name=blink\n Wait time=100\n}");
  once->Update(0.45);
  EXPECT_EQ(once->GetAnimSequence()->GetName(), "blink");
  once->Update(0.1);
  EXPECT_EQ(once->GetAnimSequence()->GetName(), "glow");

  // A placeable without an animation keeps the new one.
  ScriptedPlaceable* bare = Scripted("", "Main { PlayAnim name=wave\n Wait time=100\n}");
  bare->Update(0.01);
  ASSERT_NE(bare->GetAnimSequence(), nullptr);
  EXPECT_EQ(bare->GetAnimSequence()->GetName(), "wave");
  EXPECT_EQ(bare->GetMainList(0)->GetCurrentIndex(), 1u);
}

TEST_F(PlaceableActionsTest, WalkPathFollowsTheTrackFromItsOffset) {
  // A, B, C along the x axis at 100 units per second.
  auto track = tracktest::MakeTrack(tracktest::kLine, std::string("StartSpeed A 100\nEndSpeed C 100\n"));
  SeedRandom(3);
  ScriptedPlaceable* s = Scripted("pos 100 -5", "Main { WalkPath path=B randomOffset=10\n Wait time=100\n}", track.get());
  // Within randomOffset of the path's start: the 5-unit offset is kept.
  EXPECT_EQ(s->GetDefinition().position, Vector2(100, -5));
  s->Update(1.0);
  // 100 units on: half the start offset and half the random offset.
  EXPECT_NEAR(s->GetDefinition().position.x, 200.0f, 5.01f);
  EXPECT_NEAR(s->GetDefinition().position.y, -2.5f, 5.01f);
  Run(*s, 1.2);
  // Past the end of the track: done, near the end point.
  EXPECT_EQ(s->GetMainList(0)->GetCurrentIndex(), 1u);
  // (The last step may run up to 10 units past the end.)
  EXPECT_LE((s->GetDefinition().position - Vector2(300, 0)).Length(), 20.01f);

  // Backwards from the end of B to the start of the track.
  ScriptedPlaceable* back = Scripted("", "Main { WalkPath path=B dir=backward\n Wait time=100\n}", track.get());
  EXPECT_EQ(back->GetDefinition().position, Vector2(200, 0));
  back->Update(0.5);
  EXPECT_NEAR(back->GetDefinition().position.x, 150.0f, 1.0f);
}

TEST_F(PlaceableActionsTest, EventListsQueueInOrderAndFilterBySection) {
  EventRecorder effects({"PlayEffect"});
  ScriptedPlaceable* s = Scripted("trackSectionLink A",
                                  "OnTrainEnter { Wait time=1\n PlayEffect name=enter\n}\n"
                                  "OnShotMatch { PlayEffect name=match\n}\n"
                                  "OnShotStartCollide { PlayEffect name=touched\n}");
  NamedParams onB;
  onB.Set("TrackSectionName", std::string("B"));
  EventSystem::Get().FireEvent("OnTrainEnter", &onB);
  EXPECT_EQ(s->GetEventQueueLength(), 0u);
  NamedParams onA;
  onA.Set("TrackSectionName", std::string("a"));
  EventSystem::Get().FireEvent("ontrainenter", &onA);
  EXPECT_EQ(s->GetEventQueueLength(), 2u);
  // A second event waits behind the running Wait.
  EventSystem::Get().FireEvent("OnShotMatch");
  EXPECT_EQ(s->GetEventQueueLength(), 3u);
  s->Update(0.5);
  EXPECT_TRUE(effects.Seen().empty());
  s->Update(0.6);
  s->Update(0.1);
  s->Update(0.1);
  ASSERT_EQ(effects.Params().size(), 2u);
  std::string first, second;
  effects.Params()[0].Get("EffectName", &first);
  effects.Params()[1].Get("EffectName", &second);
  EXPECT_EQ(first, "enter");
  EXPECT_EQ(second, "match");
  EXPECT_EQ(s->GetEventQueueLength(), 0u);
  // A shot runs "OnShotStartCollide" and flies on.
  EXPECT_FALSE(s->OnHitByProjectile(*s));
  EXPECT_EQ(effects.Params().size(), 3u);

  // Without a link every section event is ignored.
  ScriptedPlaceable* unlinked = Scripted("", "OnTrainEnter { Wait time=1\n}");
  EventSystem::Get().FireEvent("OnTrainEnter", &onA);
  EXPECT_EQ(unlinked->GetEventQueueLength(), 0u);
}

TEST_F(PlaceableActionsTest, SubscriptionsEndWithThePlaceable) {
  EventRecorder effects({"PlayEffect"});
  {
    auto reader = Read("Placeable { name s Actions { OnShotMatch { PlayEffect name=x\n} } }");
    EventSystem::Get().FireEvent("OnShotMatch");
    EXPECT_EQ(effects.Seen().size(), 1u);
  }
  EventSystem::Get().FireEvent("OnShotMatch");
  EXPECT_EQ(effects.Seen().size(), 1u);
}

TEST(GameEventNames, EverySectionEventTheTrainsRaiseIsKnown) {
  for (const char* name : {"OnBallEnter", "OnBallExit", "OnBallEnterReverse", "OnBallExitReverse", "OnTrainEnter",
                           "OnTrainExit", "OnTrainEnterReverse", "OnTrainExitReverse"}) {
    EXPECT_TRUE(IsKnownGameEventName(name)) << name;
  }
  EXPECT_TRUE(IsKnownGameEventName("onbreakmushroom"));
  EXPECT_FALSE(IsKnownGameEventName("OnShotStartCollide"));
  EXPECT_EQ(GetKnownGameEventNames().size(), 73u);
  EXPECT_TRUE(ScriptedPlaceable::IsSubscribableEventName("OnCatchPowerupColorRed"));
  EXPECT_FALSE(ScriptedPlaceable::IsSubscribableEventName("OnCatchPowerupColo"));
}

}  // namespace
}  // namespace tesk
