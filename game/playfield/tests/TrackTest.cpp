// The Track: starting order, depth scale, passing switches, section events
// and the track-wide state set by events.
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;
using tracktest::kLine;
using tracktest::kSplit;
using tracktest::Locker;
using tracktest::MakeTrack;

// Two separate lines: A -> A2 and B -> B2.
const char* kTwoStarts =
    "Verts { Vert 0 0 0 Vert 100 0 0 Vert 200 0 0 Vert 0 100 0 Vert 100 100 0 Vert 200 100 0 }\n"
    "Sections { \"A\" {0 1} \"A2\" {1 2} \"B\" {3 4} \"B2\" {4 5} }\n";

// Maps each section pointer to its m_name, writing "null" for a null pointer, so a whole starting
// order compares as one plain list of strings.
std::vector<std::string> Names(const std::vector<TrackSection*>& sections) {
  std::vector<std::string> names;
  for (const TrackSection* s : sections) names.push_back(s ? s->m_name : "null");
  return names;
}

// A and B are the two heads, since nothing leads into either, so the starting order holds two
// entries. Players are handed out by place in that order, the first to PLAYER_1 and the second to
// PLAYER_2, and each head's tail section takes its head's player.
TEST(Track, StartingOrderIsRoundRobinWithAlternatingPlayers) {
  // The last argument 1 builds a two-player track; the display-only flag stays false.
  auto track = MakeTrack(kTwoStarts, nullptr, false, 1);
  std::vector<TrackSection*> starts;
  // Four calls on a two-entry order: the third call wraps back to A, so the order is read
  // round-robin rather than used up.
  for (int i = 0; i < 4; ++i) starts.push_back(track->GetNextStartingSection());
  EXPECT_EQ(Names(starts), (std::vector<std::string>{"A", "B", "A", "B"}));
  EXPECT_EQ(track->FindSectionByName("A")->m_player, PLAYER_1);
  EXPECT_EQ(track->FindSectionByName("B")->m_player, PLAYER_2);
  EXPECT_EQ(track->FindSectionByName("A2")->m_player, PLAYER_1);  // tails take their start's player
  EXPECT_EQ(track->FindSectionByName("B2")->m_player, PLAYER_2);
  // Building a two-player track sets the global s_isTwoPlayerGame, so its value follows whichever
  // track was built last.
  EXPECT_EQ(s_isTwoPlayerGame, 1);

  // Default arguments mean single player: B, second in the order, now gets PLAYER_1 too, and the
  // global drops back to 0 for the tests that follow.
  auto single = MakeTrack(kTwoStarts);
  EXPECT_EQ(single->FindSectionByName("B")->m_player, PLAYER_1);
  EXPECT_EQ(s_isTwoPlayerGame, 0);
}

// Each name is looked up as a head ignoring case. "b" finds B, while "Nowhere" (no such section)
// and "A2" (a section A leads into) both fail with the same logged error and are dropped. The
// repeated B stays twice.
TEST(Track, StartingOrderFromNames) {
  auto track = MakeTrack(kTwoStarts);
  // Collects the log lines emitted from here on, so the exact error texts can be compared.
  testing::LogCapture log;
  track->BuildStartingSectionOrder({"b", "Nowhere", "A2", "B"});
  EXPECT_EQ(Names(track->GetStartingSectionOrder()), (std::vector<std::string>{"B", "B"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "Error when creating starting track section order, could not find section named Nowhere.",
                             "Error when creating starting track section order, could not find section named A2."}));
  // When no name in the list resolves, the order falls back to every head in track order, A then
  // B.
  track->BuildStartingSectionOrder({"nope"});
  EXPECT_EQ(Names(track->GetStartingSectionOrder()), (std::vector<std::string>{"A", "B"}));
  // A rebuilt order hands the players out afresh, to the exits too.
  s_isTwoPlayerGame = 1;
  // The hand-out follows the global at rebuild time, not the single-player argument the track was
  // built with. B, now first, gets PLAYER_1, A gets PLAYER_2, and the exits A2 and B2 are
  // reassigned to match.
  track->BuildStartingSectionOrder({"B", "A"});
  EXPECT_EQ(track->FindSectionByName("B")->m_player, PLAYER_1);
  EXPECT_EQ(track->FindSectionByName("A")->m_player, PLAYER_2);
  EXPECT_EQ(track->FindSectionByName("A2")->m_player, PLAYER_2);
  EXPECT_EQ(track->FindSectionByName("B2")->m_player, PLAYER_1);
  // Reset so the global does not leak into later tests in the same process.
  s_isTwoPlayerGame = 0;
}

// X, Y and Z form a closed loop, so every section has a predecessor and there is no head. The
// starting order is empty, each call answers null, and the error is logged on the first call only.
TEST(Track, EmptyStartingOrderAnswersNullAndSaysSoOnce) {
  auto loop = MakeTrack(
      "Verts { Vert 0 0 0 Vert 100 0 0 Vert 0 100 0 }\nSections { \"X\" {0 1} \"Y\" {1 2} \"Z\" {2 0} }\n");
  testing::LogCapture log;
  EXPECT_EQ(loop->GetNextStartingSection(), nullptr);
  EXPECT_EQ(loop->GetNextStartingSection(), nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
}

// An unknown name gives null. The head lookup also gives null for B, because A leads into it.
TEST(Track, SectionNamesMatchIgnoringCase) {
  auto track = MakeTrack(kLine);
  EXPECT_EQ(track->FindSectionByName("a"), track->GetFirstSection());
  EXPECT_EQ(track->GetSectionByName("B"), track->FindSectionByName("b"));
  EXPECT_EQ(track->FindSectionByName("D"), nullptr);
  EXPECT_EQ(track->FindHeadSectionByName("B"), nullptr);
}

// Vertex depths span -40 to 20. The expectations map depth 0 to 1, with a separate linear ramp on
// each side. For example, -20 lies halfway from -40 to 0, so its scale lies halfway from MinScale
// 0.5 to 1, giving 0.75. Depth 20 gives MaxScale 2, and depths beyond the range clamp.
TEST(Track, ScaleRunsFromMinToMaxScaleOverTheDepths) {
  const char* deep =
      "Verts { Vert 0 0 -40 Vert 100 0 0 Vert 200 0 20 }\nSections { \"S\" {0 1 2} }\n";
  // The gameplay-data text sets the scale limits and goes through the overload that takes a string
  // reference.
  auto track = MakeTrack(deep, std::string("MinScale 0.5\nMaxScale 2\n"));
  EXPECT_FLOAT_EQ(track->GetScaleAt(-40.0f), 0.5f);
  EXPECT_FLOAT_EQ(track->GetScaleAt(20.0f), 2.0f);
  EXPECT_FLOAT_EQ(track->GetScaleAt(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(track->GetScaleAt(-20.0f), 0.75f);
  EXPECT_FLOAT_EQ(track->GetScaleAt(-400.0f), 0.5f);  // clamped
  // A position built from a section alone starts at its first vertex, at depth -40, so it reads
  // the minimum scale.
  TrackPosition p(track->GetFirstSection());
  EXPECT_FLOAT_EQ(p.GetScale(), 0.5f);
  // The bounds are the component-wise extremes over all vertices.
  EXPECT_EQ(track->GetBoundsMin(), Vector3(0, 0, -40));
  EXPECT_EQ(track->GetBoundsMax(), Vector3(200, 0, 20));
}

// L0 and L1 merge into J; P leads into L1.
const char* kMerge =
    "Verts { Vert 0 0 0 Vert -100 50 0 Vert 100 0 0 Vert 0 50 0 Vert 200 0 0 }\n"
    "Sections { \"L0\" {0 2} \"P\" {1 3} \"L1\" {3 2} \"J\" {2 4} }\n";

// L0 and L1 both end at the vertex J starts from, so J carries a switch with those two legs. The
// last argument of PassSwitches is used in these tests as 0 for a head move, 1 for a tail move and
// 2 for a look ahead.
TEST(Track, SwitchRefusalStopsAtThePreviousSectionEnd) {
  auto track = MakeTrack(kMerge);
  TrackSection* p = track->FindSectionByName("P");
  TrackSection* l1 = track->FindSectionByName("L1");
  TrackSection* j = track->FindSectionByName("J");
  TrackSwitch* sw = j->GetSwitch();
  ASSERT_NE(sw, nullptr);
  ASSERT_EQ(sw->GetLegIndex(l1), 1);
  Locker holder, train;
  // Another locker takes the free switch first and turns it to L0, so the train's entry into L1 is
  // refused.
  ASSERT_TRUE(sw->Lock(&holder, track->FindSectionByName("L0")));
  // The train's head moves from P into L1, which the held switch refuses.
  TrackPosition from;
  from.Set(p, 0, 90.0f);
  TrackPosition to;
  to.Set(l1, 0, 15.0f);
  TrackPosition look = to;
  // The refused move is cut back to the last point before the switch: P's end, 100 units from its
  // start, since P runs from x -100 to 0 at y 50.
  EXPECT_FALSE(track->PassSwitches(&train, from, look, 2));
  EXPECT_EQ(look.GetSection(), p);
  EXPECT_FLOAT_EQ(look.GetDistance(), 100.0f);
  EXPECT_EQ(sw->GetLockers().size(), 1u);  // a look ahead locks nothing
  // A head move is refused the same way and, like the look ahead, is not added to the lockers.
  EXPECT_FALSE(track->PassSwitches(&train, from, to, 0));
  EXPECT_EQ(to.GetSection(), p);
  EXPECT_FLOAT_EQ(to.GetDistance(), 100.0f);
  EXPECT_EQ(sw->GetLockers().size(), 1u);
  // Once free, the head locks it and turns it to its leg.
  sw->Release(&holder);
  // Resets the target, which the refused call rewrote to P's end.
  to.Set(l1, 0, 15.0f);
  EXPECT_TRUE(track->PassSwitches(&train, from, to, 0));
  EXPECT_EQ(to.GetSection(), l1);
  EXPECT_FLOAT_EQ(to.GetDistance(), 15.0f);
  // With the holder gone, the train becomes the only locker.
  EXPECT_EQ(sw->GetLockers(), std::vector<TrackSwitchLocker*>{&train});
  // Turning a merge switch points J's previous link at the entering leg.
  EXPECT_EQ(j->m_previous, l1);
}

TEST(Track, TailLeavingASplitLegFlipsTheSwitch) {
  // E leads into J, which splits into L0 and L1; L0 runs on into N.
  auto track = MakeTrack(
      "Verts { Vert 0 0 0 Vert 100 0 0 Vert 200 0 0 Vert 200 100 0 Vert 300 0 0 Vert -100 0 0 }\n"
      "Sections { \"E\" {5 0} \"J\" {0 1} \"L0\" {1 2} \"L1\" {1 3} \"N\" {2 4} }\n");
  TrackSection* j = track->FindSectionByName("J");
  TrackSwitch* sw = j->GetSwitch();
  Locker train;
  TrackPosition before;
  before.Set(track->FindSectionByName("E"), 0, 10.0f);
  TrackPosition head;
  head.Set(track->FindSectionByName("N"), 0, 10.0f);
  // The head's move from E to N crosses J's split into L0 and locks the switch on the way.
  EXPECT_TRUE(track->PassSwitches(&train, before, head, 0));  // locks on the way through
  EXPECT_TRUE(sw->IsHeld());
  TrackPosition tailFrom;
  tailFrom.Set(track->FindSectionByName("L0"), 0, 90.0f);
  TrackPosition tailTo;
  tailTo.Set(track->FindSectionByName("N"), 0, 5.0f);
  // The tail leaves L0 (100 units, from x 100 to 200) for N. Leaving the leg releases the switch
  // and turns it to the other leg.
  EXPECT_TRUE(track->PassSwitches(&train, tailFrom, tailTo, 1));
  EXPECT_FALSE(sw->IsHeld());
  EXPECT_EQ(j->m_next, track->FindSectionByName("L1"));  // the next train takes the other leg
}

// kLine's last two sections are B and C. With the blockers active, a head move from A into B is
// cut back into A. Once they are deactivated, the same start may run on into C.
TEST(Track, ActiveBlockersKeepTrainsOutOfTheLastTwoSections) {
  auto track = MakeTrack(kLine);
  Locker train;
  track->ActivateEndOfTrackBlockers();
  TrackPosition from;
  from.Set(track->FindSectionByName("A"), 0, 95.0f);
  TrackPosition to;
  to.Set(track->FindSectionByName("B"), 0, 10.0f);
  EXPECT_FALSE(track->PassSwitches(&train, from, to, 0));
  EXPECT_EQ(to.GetSection()->m_name, "A");
  track->DeactivateEndOfTrackBlockers();
  to.Set(track->FindSectionByName("C"), 0, 10.0f);
  EXPECT_TRUE(track->PassSwitches(&train, from, to, 0));
  EXPECT_EQ(to.GetSection()->m_name, "C");
}

TEST(Track, BackwardWalkStopsWhereTheLinksEnd) {
  // Two legs merge into J: J's previous link leads to L0 only, so a move
  // back from J to L1 runs out of links on the way.
  auto track = MakeTrack(
      "Verts { Vert 0 0 0 Vert 0 50 0 Vert 100 0 0 Vert 200 0 0 }\n"
      "Sections { \"L0\" {0 2} \"L1\" {1 2} \"J\" {2 3} }\n");
  Locker train;
  TrackPosition from;
  from.Set(track->FindSectionByName("J"), 0, 10.0f);
  TrackPosition to;
  to.Set(track->FindSectionByName("L1"), 0, 10.0f);
  // A copy of the target is kept because PassSwitches may rewrite `to`. A walk that never reaches
  // L1 is expected to leave the section as given.
  const TrackPosition target = to;
  // The return value is not checked here; only where `to` ends matters.
  track->PassSwitches(&train, from, to, 0);
  EXPECT_EQ(to.GetSection(), target.GetSection());
}

// RaiseSectionEnterExit fires an exit for each section left and an enter for each section reached
// between the two positions. A backward walk fires the same names with "Reverse" appended, in
// reverse section order.
TEST(Track, SectionEventsInOrderBothWays) {
  auto track = MakeTrack(kLine);
  // The reverse names must be subscribed too, since the walk from C back to A fires only those.
  EventRecorder events({"OnBallEnter", "OnBallExit", "OnBallEnterReverse", "OnBallExitReverse"});
  TrackPosition a;
  a.Set(track->FindSectionByName("A"), 0, 50.0f);
  TrackPosition c;
  c.Set(track->FindSectionByName("C"), 0, 50.0f);
  RaiseSectionEnterExit("OnBallEnter", "OnBallExit", a, c);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnBallExit A", "OnBallEnter B", "OnBallExit B",
                                                     "OnBallEnter C"}));
  events.Clear();
  RaiseSectionEnterExit("OnBallEnter", "OnBallExit", c, a);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnBallExitReverse C", "OnBallEnterReverse B",
                                                     "OnBallExitReverse B", "OnBallEnterReverse A"}));
  events.Clear();
  // A default position has no section, so the walk from it only enters the target's section.
  RaiseSectionEnterExit("OnBallEnter", "OnBallExit", TrackPosition(), c);
  EXPECT_EQ(events.Seen(), std::vector<std::string>{"OnBallEnter C"});
  events.Clear();
  // A null enter name drops the enter events and keeps the exits.
  RaiseSectionEnterExit(nullptr, "OnBallExit", a, c);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnBallExit A", "OnBallExit B"}));
  events.Clear();
  TrackPosition a2;
  a2.Set(track->FindSectionByName("A"), 0, 70.0f);
  // Both positions lie in A, so no boundary is crossed and nothing fires.
  RaiseSectionEnterExit("OnBallEnter", "OnBallExit", a, a2);
  EXPECT_TRUE(events.Seen().empty());
}

// The track handles named global events. SetTrackReverse reads "Reverse", SetTrackSpeedModifier
// reads "SpeedModifier", and OnGameWonBegin ends the level and also sets the global s_isLevelOver.
// That global is cleared before and after, so no other test sees it.
TEST(Track, EventsSetTheTrackWideState) {
  auto track = MakeTrack(kLine);
  s_isLevelOver = 0;
  NamedParams reverse;
  reverse.Set("Reverse", true);
  EventSystem::Get().FireEvent("SetTrackReverse", &reverse);
  EXPECT_TRUE(track->IsReversed());
  // Without a "Reverse" parameter the flag stays as it was.
  EventSystem::Get().FireEvent("SetTrackReverse");  // missing: unchanged
  EXPECT_TRUE(track->IsReversed());
  NamedParams speed;
  speed.Set("SpeedModifier", 0.25f);
  EventSystem::Get().FireEvent("SetTrackSpeedModifier", &speed);
  EXPECT_FLOAT_EQ(track->GetSpeedModifier(), 0.25f);
  EXPECT_FALSE(track->IsLevelOver());
  EventSystem::Get().FireEvent("OnGameWonBegin");
  EXPECT_TRUE(track->IsLevelOver());
  EXPECT_EQ(s_isLevelOver, 1);
  s_isLevelOver = 0;

  // A display-only track listens to nothing and has no blockers.
  auto display = MakeTrack(kLine, nullptr, true, 0);
  EventSystem::Get().FireEvent("SetTrackReverse", &reverse);
  // The display track stays forward even though `track` still hears the same event.
  EXPECT_FALSE(display->IsReversed());
  // kLine has no junctions, so an empty switch list here means the display track has no
  // end-of-track blockers.
  EXPECT_TRUE(display->GetSwitches().empty());
}

TEST(Track, SetSectionSpeedByNameRespreadsTheSection) {
  auto track = MakeTrack(kLine);
  // The lookup ignores case, so "b" sets B. The check reads B's middle vertex (index 1, at x 150).
  track->SetSectionSpeedByName("b", 300.0f);
  EXPECT_FLOAT_EQ(track->FindSectionByName("B")->m_vertices[1]->speed, 300.0f);
  // An unknown name only has to pass without failing.
  track->SetSectionSpeedByName("missing", 1.0f);
  track->SetFixedSpeed(55.0f, true);
  TrackPosition p(track->GetFirstSection());
  // After SetFixedSpeed, the value read at the start of the first section is the fixed 55.
  EXPECT_FLOAT_EQ(p.GetValue(), 55.0f);
}

// A label is the name plus the section's flags in brackets, SR before D and joined by a comma.
// "Danger B" in the gameplay data marks B as a danger section. A section with no flags shows its
// bare name, as C does once m_danger is cleared.
TEST(Track, DebugLabelsCarryTheFlags) {
  auto track = MakeTrack(kLine, std::string("Danger B\n"));
  EXPECT_EQ(track->FindSectionByName("A")->GetDebugLabel(), "A (SR)");
  EXPECT_EQ(track->FindSectionByName("B")->GetDebugLabel(), "B (D)");
  track->FindSectionByName("B")->m_spawnRestrictive = true;
  EXPECT_EQ(track->FindSectionByName("B")->GetDebugLabel(), "B (SR,D)");
  track->FindSectionByName("C")->m_danger = false;
  EXPECT_EQ(track->FindSectionByName("C")->GetDebugLabel(), "C");
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// With s_drawPathSections off, only labels are drawn. With it on, each section draws its path as
// line pairs of width 5, in its own colour (red, blue and yellow here), and its vertices as points
// of size 10. B's middle vertex at x 150 splits it into two segments, so its line call lists four
// points.
TEST(TrackDebugView, SectionsDrawTheirPathsInTurnColoursWhileSwitchedOn) {
  auto track = tracktest::MakeTrack(tracktest::kLine);
  RecordingRenderer renderer;
  track->DrawDebug(&renderer);
  EXPECT_TRUE(renderer.CallsStartingWith("DrawLines").empty());  // labels only
  TrackSection::s_drawPathSections = true;
  track->DrawDebug(&renderer);
  // The flag is static, so it is switched off again before any other test runs.
  TrackSection::s_drawPathSections = false;
  const auto lines = renderer.CallsStartingWith("DrawLines");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "DrawLines (0,0) (100,0) 5 (255,0,0,255)");
  EXPECT_EQ(lines[1], "DrawLines (100,0) (150,0) (150,0) (200,0) 5 (0,0,255,255)");
  EXPECT_EQ(lines[2], "DrawLines (200,0) (300,0) 5 (255,255,0,255)");
  const auto points = renderer.CallsStartingWith("DrawPoints");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1], "DrawPoints (100,0) (150,0) (200,0) 10 (0,255,0,255)");
}

}  // namespace
}  // namespace tesk
