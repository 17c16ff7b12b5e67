// Mushrooms: the life cycle on a switch leg, trains passing and holding the
// switch, hits by shots, lightning and explosions, and animations that name
// no sequence.
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "game/playfield/Mushroom.h"
#include "game/playfield/tests/MapTestSupport.h"

namespace tesk {
namespace {

using maptest::MapFixture;
using tracktest::EventRecorder;
using tracktest::Locker;

// A mushroom that a player's shot has taken.
class OwnedMushroom : public Mushroom {
 public:
  using Mushroom::Mushroom;
  Players GetPlayer() const override { return owner; }
  Players owner = PLAYER_NONE;
};

class MushroomTest : public MapFixture {
 protected:
  MushroomTest() : track(tracktest::MakeTrack(tracktest::kSplit)) {
    sw = track->GetSwitches()[0];
    l0 = track->GetSectionByName("L0");
    l1 = track->GetSectionByName("L1");
  }
  std::unique_ptr<OwnedMushroom> Make(const std::string& growing = "blink", const std::string& breaking = "wave") {
    PlaceableDefinition definition;
    definition.name = "mushroom";
    definition.position = Vector2(150, -50);
    definition.trackSectionLink = "L1";
    MushroomData data;
    data.growingAnimation = growing;
    data.breakingAnimation = breaking;
    data.row = 2;
    auto mushroom = std::make_unique<OwnedMushroom>(definition, std::vector<CollisionDisc>{{Vector2(), 10.0f}}, "", data,
                                               track.get());
    return mushroom;
  }
  // Frames of 0.05 s; the registry's advance of the animation is done here.
  static void RunUntilState(Mushroom& m, int state, int maxSteps = 100) {
    for (int i = 0; i < maxSteps && m.GetState() != state; ++i) {
      if (AnimPlayback* animation = m.GetAnimation()) animation->time += 0.05;
      m.Update(0.05);
    }
  }

  std::unique_ptr<Track> track;
  TrackSwitch* sw = nullptr;
  TrackSection* l0 = nullptr;
  TrackSection* l1 = nullptr;
};

TEST_F(MushroomTest, GrowsStandsBreaksAndGrowsAgain) {
  EventRecorder events({"OnBreakMushroom", "PlaySound"});
  auto m = Make();
  // Built hidden, its switch turned to its own leg.
  EXPECT_EQ(m->GetState(), Mushroom::kNotShown);
  EXPECT_EQ(sw->GetSelectedLeg(), l1);
  EXPECT_FALSE(sw->m_toggleOnRelease);
  EXPECT_EQ(m->GetOtherLeg(), l0);
  EXPECT_TRUE(m->CanGrow());
  EXPECT_FALSE(m->IsBreakable());
  EXPECT_EQ(m->GetShownPicture(), nullptr);

  m->Spawn();
  EXPECT_EQ(m->GetState(), Mushroom::kGrowing);
  // It holds the switch towards the other leg while it stands.
  EXPECT_EQ(sw->GetSelectedLeg(), l0);
  ASSERT_EQ(sw->GetLockers().size(), 1u);
  EXPECT_FALSE(m->CanGrow());
  EXPECT_FALSE(m->IsAimTarget());
  EXPECT_NE(m->GetShownPicture(), nullptr);  // the growing frames
  // A second spawn while growing changes nothing.
  m->Spawn();
  EXPECT_EQ(m->GetState(), Mushroom::kGrowing);
  // 4 frames at 8 per second.
  RunUntilState(*m, Mushroom::kStanding);
  EXPECT_EQ(m->GetState(), Mushroom::kStanding);
  EXPECT_TRUE(m->IsBreakable());
  EXPECT_TRUE(m->IsAimTarget());

  m->Break();
  EXPECT_EQ(m->GetState(), Mushroom::kBreaking);
  EXPECT_FALSE(m->IsBreakable());
  // Nobody else holds the switch: it is back on the mushroom's leg at once.
  EXPECT_EQ(sw->GetSelectedLeg(), l1);
  EXPECT_TRUE(sw->GetLockers().empty());
  RunUntilState(*m, Mushroom::kBroken);
  EXPECT_EQ(m->GetState(), Mushroom::kBroken);
  EXPECT_TRUE(m->CanGrow());
  // Breaking again while broken does nothing but the effect and sound.
  m->Break();
  EXPECT_EQ(m->GetState(), Mushroom::kBroken);
  m->Spawn();
  EXPECT_EQ(m->GetState(), Mushroom::kGrowing);

  std::vector<std::string> seen = events.Seen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "OnBreakMushroom"), 1);
  ASSERT_FALSE(events.Params().empty());
  for (const NamedParams& p : events.Params()) {
    Mushroom* which = nullptr;
    if (p.Get("Mushroom", &which) == NamedParams::kFound) EXPECT_EQ(which, m.get());
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlaySound"), 5);
}

TEST_F(MushroomTest, TrainsOnTheSwitchShowTheOccupiedEffectAndDelayTheTurnBack) {
  auto m = Make();
  m->Spawn();
  RunUntilState(*m, Mushroom::kStanding);
  Locker train;
  ASSERT_TRUE(sw->Lock(&train, l0));
  m->Update(0.05);
  EXPECT_TRUE(m->IsOccupiedShown());
  m->Update(0.05);
  EXPECT_TRUE(m->IsOccupiedShown());
  // The mushroom's leg is closed to the train while the switch is held.
  EXPECT_FALSE(sw->CanEnter(l1));

  // Broken while the train is on the switch: the switch waits for it.
  m->Break();
  EXPECT_FALSE(m->IsOccupiedShown());
  EXPECT_EQ(sw->GetSelectedLeg(), l0);
  sw->Unlock(&train, l0);
  EXPECT_EQ(sw->GetSelectedLeg(), l1);

  // Standing again, a passing train shows the effect once and stops it.
  RunUntilState(*m, Mushroom::kBroken);
  m->Spawn();
  RunUntilState(*m, Mushroom::kStanding);
  Locker second;
  ASSERT_TRUE(sw->Lock(&second, l0));
  m->Update(0.05);
  EXPECT_TRUE(m->IsOccupiedShown());
  sw->Release(&second);
  m->Update(0.05);
  EXPECT_FALSE(m->IsOccupiedShown());
  EXPECT_EQ(sw->GetSelectedLeg(), l0);
}

TEST_F(MushroomTest, OnlyAStandingMushroomTakesHits) {
  auto m = Make();
  PlaceableDefinition shotDefinition;
  Placeable shot(shotDefinition, {}, "");
  EXPECT_FALSE(m->OnHitByProjectile(shot));
  m->Spawn();
  EXPECT_FALSE(m->OnHitByProjectile(shot));  // growing
  RunUntilState(*m, Mushroom::kStanding);
  EXPECT_TRUE(m->OnHitByProjectile(shot));
  EXPECT_EQ(m->GetState(), Mushroom::kBreaking);
  EXPECT_FALSE(m->OnHitByProjectile(shot));

  // Lightning and explosions: its own player's or, without a player, either.
  struct Case {
    Players owner;
    Players hitter;
    bool breaks;
  } cases[] = {{PLAYER_NONE, PLAYER_1, true},
               {PLAYER_NONE, PLAYER_2, true},
               {PLAYER_1, PLAYER_1, true},
               {PLAYER_1, PLAYER_2, false}};
  for (const Case& c : cases) {
    for (bool lightning : {true, false}) {
      auto jar = Make();
      jar->owner = c.owner;
      jar->Spawn();
      RunUntilState(*jar, Mushroom::kStanding);
      const bool took = lightning ? jar->OnHitByLightning(c.hitter) : jar->OnHitByExplosion(c.hitter);
      EXPECT_EQ(took, c.breaks);
      EXPECT_EQ(jar->GetState(), c.breaks ? Mushroom::kBreaking : Mushroom::kStanding);
      jar->Break();
      RunUntilState(*jar, Mushroom::kBroken);
    }
  }
}

TEST_F(MushroomTest, AnimationsThatNameNoSequenceEndOnTheNextUpdate) {
  auto m = Make("no_such_growth", "");
  m->Spawn();
  EXPECT_EQ(m->GetState(), Mushroom::kGrowing);
  m->Update(0.01);
  EXPECT_EQ(m->GetState(), Mushroom::kStanding);
  m->Break();
  m->Update(0.01);
  EXPECT_EQ(m->GetState(), Mushroom::kBroken);
}

TEST_F(MushroomTest, WithoutASwitchItNeverGrows) {
  PlaceableDefinition definition;
  definition.trackSectionLink = "J";  // the junction, not a leg
  Mushroom m(definition, {}, "", MushroomData{}, track.get());
  EXPECT_EQ(m.GetSwitch(), nullptr);
  EXPECT_FALSE(m.CanGrow());
  m.Spawn();
  m.Update(0.01);
  m.Break();
  m.Update(0.01);
  EXPECT_TRUE(sw->GetLockers().empty());
}

}  // namespace
}  // namespace tesk
