// Switches: locking, refusing, flipping on release, scheduled toggles, the
// gate effect, hidden switches and the end-of-track blocker.
#include <gtest/gtest.h>

#include <cmath>

#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;
using tracktest::kSplit;
using tracktest::Locker;
using tracktest::MakeTrack;

// Each test gets a fresh split track, where J's switch chooses between legs L0 and L1.
class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    track = MakeTrack(kSplit);
    j = track->FindSectionByName("J");
    l0 = track->FindSectionByName("L0");
    l1 = track->FindSectionByName("L1");
    sw = j->GetSwitch();
    ASSERT_NE(sw, nullptr);
  }
  std::unique_ptr<Track> track;
  TrackSection *j = nullptr, *l0 = nullptr, *l1 = nullptr;
  TrackSwitch* sw = nullptr;
  Locker first, second;
  // Records PlayEffect events, used to see toggle effects.
  EventRecorder effects{{"PlayEffect"}};
};

// Locking from L1 turns the free switch, relinks J's m_next and plays the toggle effect at the
// pivot. A repeat lock by the same locker adds no second entry.
TEST_F(SwitchTest, FreeSwitchTurnsToTheLegItIsLockedFrom) {
  EXPECT_EQ(sw->GetCurrentLeg(), 0);
  EXPECT_EQ(j->m_next, l0);
  EXPECT_TRUE(sw->Lock(&first, l1));
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_EQ(j->m_next, l1);
  ASSERT_EQ(effects.Params().size(), 1u);
  std::string name;
  Vector2 where;
  effects.Params()[0].Get("EffectName", &name);
  effects.Params()[0].Get("Position", &where);
  EXPECT_EQ(name, "SwitchGate_Toggle");
  EXPECT_EQ(where, sw->m_pivot);
  // Locking again changes nothing.
  EXPECT_TRUE(sw->Lock(&first, l1));
  EXPECT_EQ(sw->GetLockers().size(), 1u);
}

// While the switch is held on leg 0, entering L1 is refused, both by CanEnter and by Lock. J
// itself and L0 stay open, so a second locker can share leg 0.
TEST_F(SwitchTest, HeldSwitchRefusesTheOtherLeg) {
  ASSERT_TRUE(sw->Lock(&first, l0));
  EXPECT_FALSE(sw->CanEnter(l1));
  EXPECT_FALSE(sw->Lock(&second, l1));
  EXPECT_EQ(sw->GetLockers().size(), 1u);
  EXPECT_TRUE(sw->CanEnter(l0));
  EXPECT_TRUE(sw->CanEnter(j));
  EXPECT_TRUE(sw->Lock(&second, l0));
  EXPECT_EQ(sw->GetCurrentLeg(), 0);
}

// Only the last holder's unlock flips, and only when it names a leg: unlocking from L0 selects leg
// 1. Unlocking from J keeps the selection, and a locker that holds nothing changes nothing.
TEST_F(SwitchTest, LastHolderOutFlipsWhenItNamesALeg) {
  sw->Lock(&first, l0);
  sw->Lock(&second, l0);
  sw->Unlock(&first, l0);
  EXPECT_EQ(sw->GetCurrentLeg(), 0);  // still held
  sw->Unlock(&second, l0);
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_EQ(j->m_next, l1);
  sw->Lock(&first, l1);
  sw->Unlock(&first, j);  // not a leg: the selection stays
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  sw->Unlock(&second, l1);  // not holding: nothing
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
}

// With m_toggleOnRelease false, a free switch toggles at once and silently. A held switch stores
// the other leg in m_pendingLeg, and the last holder's Unlock or Release applies it.
TEST_F(SwitchTest, ScheduledToggleWaitsForTheLastHolder) {
  sw->m_toggleOnRelease = false;
  sw->ScheduleToggle();  // free: turns now, no effect
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_TRUE(effects.Seen().empty());
  sw->Lock(&first, l1);
  sw->ScheduleToggle();  // held: later
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_EQ(sw->m_pendingLeg, 0);
  sw->Unlock(&first, l1);
  EXPECT_EQ(sw->GetCurrentLeg(), 0);
  sw->Lock(&first, l0);
  sw->ScheduleToggle();
  sw->Release(&first);
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
}

// ReplaceLocker swaps the holder in place. Release frees the switch without the leg flip that
// Unlock performs.
TEST_F(SwitchTest, ReleaseAndReplaceDoNotFlip) {
  sw->Lock(&first, l0);
  sw->ReplaceLocker(&second, &first);
  EXPECT_EQ(sw->GetLockers(), std::vector<TrackSwitchLocker*>{&second});
  sw->Release(&second);
  EXPECT_FALSE(sw->IsHeld());
  EXPECT_EQ(sw->GetCurrentLeg(), 0);
}

// Update picks the gate effect: Occupied while any locker remains, Normal once none do.
TEST_F(SwitchTest, GateEffectShowsWhileAnyoneHolds) {
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "SwitchGate_Normal");
  sw->Lock(&first, l0);
  sw->Update(0.1f);
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "SwitchGate_Occupied");
  sw->Lock(&second, l0);
  sw->Unlock(&first, l0);
  sw->Update(0.1f);
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "SwitchGate_Occupied");
  sw->Unlock(&second, l0);
  sw->Update(0.1f);
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "SwitchGate_Normal");
  // The gate points at the leg that is not selected.
  const Vector2 g = sw->GetGateDirection();
  EXPECT_NEAR(sw->GetGateEmitter().GetRotation(), std::atan2(g.y, g.x), 1e-6);
  EXPECT_EQ(sw->GetGateEmitter().GetPosition(), sw->m_pivot);
}

// h = sqrt(0.5) is the x and y size of a 45° unit leg. m is half the sum of the unit directions
// (1,0) and (h,-h), about (0.854,-0.354). The pivot is therefore about (100 + 34.14 + 20, -14.14)
// = (154.14, -14.14), with each gate 40 away.
TEST_F(SwitchTest, GateGeometryFollowsTheLegs) {
  // Legs straight on and diagonally up the screen; not parallel, so the
  // pivot is also moved along the junction.
  const float h = std::sqrt(0.5f);
  const Vector2 m((1.0f + h) * 0.5f, -h * 0.5f);
  const Vector2 pivot = Vector2(100, 0) + m * 40.0f + Vector2(20, 0);
  EXPECT_NEAR(sw->m_pivot.x, pivot.x, 1e-3);
  EXPECT_NEAR(sw->m_pivot.y, pivot.y, 1e-3);
  EXPECT_NEAR((sw->m_leg0Gate - sw->m_pivot).Length(), 40.0f, 1e-3);
  EXPECT_NEAR((sw->m_leg1Gate - sw->m_pivot).Length(), 40.0f, 1e-3);
}

// An active switch queues two draws. A hidden one queues none, or one with ShowSwitchDebug. That
// global is reset before the asserts so other tests are unaffected. Locking and leg choice still
// work, but no effect plays.
TEST_F(SwitchTest, HiddenSwitchStillWorksButShowsNothing) {
  RenderQueue queue;
  sw->Draw(queue);
  EXPECT_EQ(queue.GetCount(), 2u);
  queue.Clear();
  sw->SetActive(false);
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "");
  sw->Draw(queue);
  EXPECT_EQ(queue.GetCount(), 0u);
  ShowSwitchDebug = true;
  sw->Draw(queue);
  ShowSwitchDebug = false;
  EXPECT_EQ(queue.GetCount(), 1u);
  EXPECT_TRUE(sw->Lock(&first, l1));
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_FALSE(sw->Lock(&second, l0));
  EXPECT_TRUE(effects.Seen().empty());
  sw->Update(0.1f);
  EXPECT_EQ(sw->GetGateEmitter().GetLastPlayed(), "");
}

// B and C share one blocker. Activating it destroys a holding train once, on C. It then refuses
// entry and new locks until deactivated. Unlocking the late locker leaves the two earlier holders.
TEST(EndOfTrackBlocker, BlockingRefusesLocksAndClearsHoldingTrains) {
  auto track = MakeTrack(tracktest::kLine);
  TrackSection* b = track->FindSectionByName("B");
  TrackSection* c = track->FindSectionByName("C");
  EndOfTrackBlockerSwitch* blocker = c->GetEndOfTrackBlocker();
  ASSERT_NE(blocker, nullptr);
  EXPECT_EQ(b->GetEndOfTrackBlocker(), blocker);
  EXPECT_FALSE(blocker->IsActive());
  Locker train, scorpion;
  EXPECT_TRUE(blocker->Lock(&train, b));
  EXPECT_TRUE(blocker->Lock(&scorpion, b));
  track->ActivateEndOfTrackBlockers();
  EXPECT_TRUE(blocker->IsBlocking());
  EXPECT_EQ(train.destroyedOn, std::vector<TrackSection*>{c});  // once, on the blocker's section
  EXPECT_FALSE(blocker->CanEnter(b));
  Locker late;
  EXPECT_FALSE(blocker->Lock(&late, b));
  track->DeactivateEndOfTrackBlockers();
  EXPECT_TRUE(blocker->Lock(&late, b));
  blocker->Unlock(&late, b);
  EXPECT_EQ(blocker->GetLockers().size(), 2u);
}

// J's switch has legs, yet J shares T's blocker. The track counts two switches, so the blocker did
// not take the junction's place.
TEST(EndOfTrackBlocker, NeverHidesAJunctionSwitch) {
  // L0 and L1 merge into J, which is the last section before the exit T.
  auto track = MakeTrack(
      "Verts { Vert 0 0 0 Vert 0 50 0 Vert 100 0 0 Vert 200 0 0 Vert 300 0 0 }\n"
      "Sections { \"L0\" {0 2} \"L1\" {1 2} \"J\" {2 3} \"T\" {3 4} }\n");
  TrackSection* j = track->FindSectionByName("J");
  ASSERT_NE(j->GetSwitch(), nullptr);
  EXPECT_TRUE(j->GetSwitch()->HasLegs());
  EXPECT_EQ(j->GetEndOfTrackBlocker(), track->FindSectionByName("T")->GetEndOfTrackBlocker());
  EXPECT_EQ(track->GetSwitches().size(), 2u);
}

}  // namespace
}  // namespace tesk
