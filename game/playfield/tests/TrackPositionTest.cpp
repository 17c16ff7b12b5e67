// Positions on the track: walking across segments and sections, the ends of
// the track, distances, and looping links.
#include <gtest/gtest.h>

#include <cmath>

#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk {
namespace {

using tracktest::kLine;
using tracktest::MakeTrack;

// X -> Y -> Z -> X: a closed loop without head or tail.
const char* kLoop =
    "Verts { Vert 0 0 0  Vert 100 0 0  Vert 0 100 0 }\n"
    "Sections { \"X\" { 0 1 }  \"Y\" { 1 2 }  \"Z\" { 2 0 } }\n";

// C starts at x 200 on kLine, so 130 along its only segment extrapolates to x 330. The position
// keeps C and segment 0 and only reports that it is past the end.
TEST(TrackPosition, AdvancingPastTheEndStaysOnTheLastSegmentAlongItsLine) {
  auto track = MakeTrack(kLine);
  TrackSection* c = track->FindSectionByName("C");
  TrackPosition p(c);
  p.Advance(130.0f);
  EXPECT_EQ(p.GetSection(), c);
  EXPECT_EQ(p.GetSegment(), 0);
  EXPECT_FLOAT_EQ(p.GetDistance(), 130.0f);
  EXPECT_FLOAT_EQ(p.GetPoint().x, 330.0f);
  EXPECT_TRUE(p.IsPastEnd());
}

// 5 - 20 leaves -15 on A's first segment, and the point is extrapolated backwards to x -15. The
// gameplay value comes from the start, so A's StartSpeed 900 is used rather than an interpolation
// toward C's 300.
TEST(TrackPosition, AdvancingBeforeTheStartKeepsANegativeDistanceAndTheFirstSpeed) {
  const std::string data = "StartSpeed A 900\nEndSpeed C 300\n";
  auto track = MakeTrack(kLine, data);
  TrackPosition p;
  p.Set(track->FindSectionByName("A"), 0, 5.0f);
  p.Advance(-20.0f);
  EXPECT_EQ(p.GetSection()->m_name, "A");
  EXPECT_EQ(p.GetSegment(), 0);
  EXPECT_FLOAT_EQ(p.GetDistance(), -15.0f);
  EXPECT_FLOAT_EQ(p.GetPoint().x, -15.0f);
  EXPECT_FLOAT_EQ(p.GetValue(), 900.0f);  // t is held at 0 before the start
  EXPECT_FALSE(p.IsPastEnd());
}

// Per kLine, A is 100 long and B has two 50-unit segments. 90 + 30 = 120 is 20 into B. 20 + 40 =
// 60 overflows B's first segment by 10. 10 - 70 = -60 runs back through B's 50 and leaves 10
// before A's end, which is 90.
TEST(TrackPosition, CrossingSectionsCarriesTheRestBothWays) {
  auto track = MakeTrack(kLine);
  TrackPosition p;
  p.Set(track->FindSectionByName("A"), 0, 90.0f);
  p.Advance(30.0f);  // 10 past A's end, 20 into B
  EXPECT_EQ(p.GetSection()->m_name, "B");
  EXPECT_EQ(p.GetSegment(), 0);
  EXPECT_FLOAT_EQ(p.GetDistance(), 20.0f);
  p.Advance(40.0f);  // into B's second segment
  EXPECT_EQ(p.GetSegment(), 1);
  EXPECT_FLOAT_EQ(p.GetDistance(), 10.0f);
  p.Advance(-70.0f);  // back into A's last segment, measured from its start
  EXPECT_EQ(p.GetSection()->m_name, "A");
  EXPECT_FLOAT_EQ(p.GetDistance(), 90.0f);
}

// A distance exactly equal to the segment length stays on A rather than becoming 0 on B. Because
// both points coincide, DistanceTo gives 0. The smallest step either way then crosses the
// boundary.
TEST(TrackPosition, ExactSegmentEndsStayWhereTheyAre) {
  auto track = MakeTrack(kLine);
  TrackSection* a = track->FindSectionByName("A");
  TrackPosition p(a);
  p.Advance(100.0f);
  EXPECT_EQ(p.GetSection(), a);
  EXPECT_FLOAT_EQ(p.GetDistance(), 100.0f);
  EXPECT_FLOAT_EQ(p.DistanceTo(TrackPosition(track->FindSectionByName("B"))), 0.0f);
  p.Advance(0.001f);
  EXPECT_EQ(p.GetSection()->m_name, "B");

  TrackPosition q(track->FindSectionByName("B"));  // distance 0 of B's first segment
  EXPECT_EQ(q.GetSection()->m_name, "B");
  q.Advance(-0.001f);
  EXPECT_EQ(q.GetSection(), a);
}

// Canvas y is the negated file y. The second segment, (100,0) to (100,100), therefore points to
// canvas (0,-1), an angle of 270. The third points to (-1,0), an angle of 180.
TEST(TrackPosition, AngleChangesOnlyWithTheSegment) {
  const char* bend =
      "Verts { Vert 0 0 0  Vert 100 0 0  Vert 100 100 0  Vert 0 100 0 }\n"
      "Sections { \"S\" { 0 1 2 3 } }\n";
  auto track = MakeTrack(bend);
  TrackPosition p(track->GetFirstSection());
  EXPECT_FLOAT_EQ(p.GetAngle(), 0.0f);
  p.Advance(50.0f);
  EXPECT_FLOAT_EQ(p.GetAngle(), 0.0f);
  EXPECT_FLOAT_EQ(p.GetPoint().x, 50.0f);
  p.Advance(100.0f);  // up the screen: file y grows, canvas y shrinks
  EXPECT_FLOAT_EQ(p.GetAngle(), 270.0f);
  p.Advance(100.0f);
  EXPECT_FLOAT_EQ(p.GetAngle(), 180.0f);
  EXPECT_FLOAT_EQ(p.GetDirection().x, -1.0f);
}

// S has three 10-unit segments, 30 in all. From 5, advancing 30 clamps at S's end (segment 2,
// distance 10) and does not enter T. -1000 clamps at distance 0 of segment 0.
TEST(TrackPosition, AdvanceWithinSectionStopsAtTheSectionEnds) {
  auto track = MakeTrack(
      "Verts { Vert 0 0 0  Vert 10 0 0  Vert 20 0 0  Vert 30 0 0  Vert 40 0 0 }\n"
      "Sections { \"S\" { 0 1 2 3 }  \"T\" { 3 4 } }\n");
  TrackSection* s = track->FindSectionByName("S");
  TrackPosition p;
  p.Set(s, 0, 5.0f);
  p.AdvanceWithinSection(s->m_length);
  EXPECT_EQ(p.GetSection(), s);
  EXPECT_EQ(p.GetSegment(), 2);
  EXPECT_FLOAT_EQ(p.GetDistance(), 10.0f);
  p.AdvanceWithinSection(-1000.0f);
  EXPECT_EQ(p.GetSection(), s);
  EXPECT_EQ(p.GetSegment(), 0);
  EXPECT_FLOAT_EQ(p.GetDistance(), 0.0f);
}

// MoveToNextSection from the last section leaves no section, and the position then counts as past
// the end.
TEST(TrackPosition, StepsToTheNextAndPreviousSection) {
  auto track = MakeTrack(kLine);
  TrackPosition p(track->FindSectionByName("B"));
  p.MoveToPreviousSectionEnd();
  EXPECT_EQ(p.GetSection()->m_name, "A");
  EXPECT_FLOAT_EQ(p.GetDistance(), 100.0f);
  p.MoveToNextSection();
  p.MoveToNextSection();
  EXPECT_EQ(p.GetSection()->m_name, "C");
  p.MoveToNextSection();
  EXPECT_EQ(p.GetSection(), nullptr);
  EXPECT_TRUE(p.IsPastEnd());
}

// From A at 25 to B segment 1 at 10: (100 - 25) + 50 + 10 = 135. The reverse direction is
// negative. A's distance to the end is 75 + 100 + 100 = 275. B's distance from the start is 100 +
// 50 + 10 = 160. A default position has no section and so reports kNotConnected.
TEST(TrackPosition, DistancesAlongTheTrack) {
  auto track = MakeTrack(kLine);
  TrackPosition a;
  a.Set(track->FindSectionByName("A"), 0, 25.0f);
  TrackPosition b;
  b.Set(track->FindSectionByName("B"), 1, 10.0f);
  EXPECT_FLOAT_EQ(a.DistanceTo(b), 135.0f);
  EXPECT_FLOAT_EQ(b.DistanceTo(a), -135.0f);
  EXPECT_FLOAT_EQ(b.DistanceTo(a, true), -135.0f);
  EXPECT_FLOAT_EQ(a.GetDistanceToEnd(), 275.0f);
  EXPECT_FLOAT_EQ(b.GetDistanceFromStart(), 160.0f);
  TrackPosition a2;
  a2.Set(track->FindSectionByName("A"), 0, 75.0f);
  EXPECT_FLOAT_EQ(a.DistanceTo(a2), 50.0f);
  EXPECT_FLOAT_EQ(a2.DistanceTo(a), -50.0f);
  EXPECT_EQ(TrackPosition().DistanceTo(a), TrackPosition::kNotConnected);
}

// Two tracks built from the same text share no links, so no walk joins them.
TEST(TrackPosition, UnlinkedTracksAreNotConnected) {
  auto one = MakeTrack(kLine);
  auto other = MakeTrack(kLine);
  EXPECT_EQ(TrackPosition(one->GetFirstSection()).DistanceTo(TrackPosition(other->GetFirstSection())),
            TrackPosition::kNotConnected);
}

// A loop has no head, so the distances to the end and from the start report -1. Z runs from
// (0,100) to (0,0), 100 long. From its middle, 50 remains, plus 10 into X, giving 60. The round is
// 100 + 141.42 + 100, and two rounds plus 30 return to X at 30 within float error. Flags placed on
// Y reach every section, and the danger distance stays 0.
TEST(TrackPosition, LoopingLinksEndEveryWalk) {
  auto track = MakeTrack(kLoop);
  ASSERT_EQ(track->GetSections().size(), 3u);
  EXPECT_TRUE(track->GetHeadSections().empty());
  TrackSection* x = track->FindSectionByName("X");
  TrackSection* z = track->FindSectionByName("Z");
  TrackPosition p(x);
  EXPECT_EQ(p.GetDistanceToEnd(), -1.0f);
  EXPECT_EQ(p.GetDistanceFromStart(), -1.0f);
  // Forward through the join: from Z's middle into X.
  TrackPosition onZ;
  onZ.Set(z, 0, 50.0f);
  TrackPosition onX;
  onX.Set(x, 0, 10.0f);
  EXPECT_FLOAT_EQ(onZ.DistanceTo(onX), 60.0f);
  // Within one section: the plain difference.
  TrackPosition laterX;
  laterX.Set(x, 0, 60.0f);
  EXPECT_FLOAT_EQ(laterX.DistanceTo(onX), -50.0f);
  // Keeps going round.
  const float round = x->m_length + track->FindSectionByName("Y")->m_length + z->m_length;
  p.Advance(2.0f * round + 30.0f);
  EXPECT_EQ(p.GetSection(), x);
  EXPECT_NEAR(p.GetDistance(), 30.0f, 0.01f);
  // Flag spreading and gameplay data end too.
  const std::string data = "Danger Y\nSpawnRestrictive Y\nStartSpeed X 100\n";
  auto withData = MakeTrack(kLoop, data);
  for (TrackSection* s : withData->GetSections()) {
    EXPECT_TRUE(s->m_danger) << s->m_name;
    EXPECT_TRUE(s->m_spawnRestrictive) << s->m_name;
  }
  EXPECT_EQ(withData->GetDangerDistance(), 0.0f);
}

// The test requires only that each walk returns with a section. It makes no claim about the final
// place.
TEST(TrackPosition, HugeDistancesDoNotHangTheWalk) {
  auto track = MakeTrack(kLoop);
  TrackPosition p(track->GetFirstSection());
  p.Advance(3.0e38f);
  EXPECT_NE(p.GetSection(), nullptr);
  p.Advance(-3.0e38f);
  EXPECT_NE(p.GetSection(), nullptr);
}

}  // namespace
}  // namespace tesk
