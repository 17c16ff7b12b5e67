// The gameplay data beside a track file: speeds, flags, switch states and
// gates, the danger distance, and the errors of a bad file.
#include <gtest/gtest.h>

#include "engine/data/GameDataParser.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using tracktest::kLine;
using tracktest::kSplit;
using tracktest::MakeTrack;

// Returns the speed at the first or last vertex of a named section. The lookup is not checked for
// null, so the name must exist.
float FirstSpeed(Track& t, const char* name) { return t.FindSectionByName(name)->m_vertices.front()->speed; }
float LastSpeed(Track& t, const char* name) { return t.FindSectionByName(name)->m_vertices.back()->speed; }

TEST(TrackGameplayData, SpeedsSpreadLinearlyOverARun) {
  // StartSpeed and EndSpeed fix the two ends of the run A, B, C. The vertices between take speeds
  // by distance: 900 at A's start falls to 300 at C's end, each joint 200 lower.
  auto track = MakeTrack(kLine, std::string("StartSpeed A 900\nEndSpeed C 300\n"));
  EXPECT_FLOAT_EQ(FirstSpeed(*track, "A"), 900.0f);
  EXPECT_FLOAT_EQ(FirstSpeed(*track, "B"), 700.0f);
  EXPECT_FLOAT_EQ(FirstSpeed(*track, "C"), 500.0f);
  EXPECT_FLOAT_EQ(LastSpeed(*track, "C"), 300.0f);
  // B's inner vertex lies halfway along B.
  EXPECT_FLOAT_EQ(track->FindSectionByName("B")->m_vertices[1]->speed, 600.0f);
  // Positions read the interpolated speed; a negative one is 0.
  TrackPosition p;
  p.Set(track->FindSectionByName("A"), 0, 50.0f);
  // 50 units along A reads 800, halfway between A's 900 and B's 700.
  EXPECT_FLOAT_EQ(p.GetValue(), 800.0f);
  track->FindSectionByName("C")->m_vertices.back()->speed = -500.0f;
  p.Set(track->FindSectionByName("C"), 0, 90.0f);
  // With C's end forced to -500, the interpolated speed 90 units along C is below zero and reads
  // as 0.
  EXPECT_FLOAT_EQ(p.GetValue(), 0.0f);
}

TEST(TrackGameplayData, DefaultsFillStartsEndsAndJunctions) {
  // Empty data text still applies the defaults: 800 at a start and 2 at an end from the game
  // variables, and 100 at a split's junction.
  auto line = MakeTrack(kLine, std::string(""));
  EXPECT_FLOAT_EQ(FirstSpeed(*line, "A"), DefaultTrackStartSpeed.value);
  EXPECT_FLOAT_EQ(FirstSpeed(*line, "A"), 800.0f);
  EXPECT_FLOAT_EQ(LastSpeed(*line, "C"), 2.0f);
  auto split = MakeTrack(kSplit, std::string(""));
  EXPECT_FLOAT_EQ(LastSpeed(*split, "J"), 100.0f);
  // A default speed is not marked as set explicitly.
  EXPECT_FALSE(split->FindSectionByName("J")->m_vertices.back()->speedSetExplicitly);
  // Every start is spawn-restrictive.
  EXPECT_TRUE(split->FindSectionByName("J")->m_spawnRestrictive);
  EXPECT_FALSE(split->FindSectionByName("L0")->m_spawnRestrictive);
}

TEST(TrackGameplayData, WithoutAFileNothingIsSet) {
  // With no data argument at all, unlike the empty text above, speeds stay 0, nothing is
  // spawn-restrictive and the danger distance is 0.
  auto track = MakeTrack(kLine);
  for (const TrackVertex* v : track->GetVertices()) EXPECT_EQ(v->speed, 0.0f);
  EXPECT_FALSE(track->GetFirstSection()->m_spawnRestrictive);
  EXPECT_EQ(track->GetDangerDistance(), 0.0f);
}

TEST(TrackGameplayData, RepeatedSpeedMustAgree) {
  // Names match without regard to case, and a repeat with the same value is accepted. EndSpeed A
  // and StartSpeed B both set their shared vertex and agree on 500.
  auto same = MakeTrack(kLine, std::string("StartSpeed A 900\nStartSpeed a 900\nEndSpeed A 500\nStartSpeed B 500\n"));
  EXPECT_FLOAT_EQ(LastSpeed(*same, "A"), 500.0f);
  try {
    MakeTrack(kLine, std::string("StartSpeed A 900\n\nStartSpeed A 850\n"));
    FAIL() << "a differing speed was accepted";
  } catch (const GameDataParser::ValidationError& error) {
    const std::string message = error.GetMessage();
    EXPECT_NE(message.find("line number 3"), std::string::npos) << message;
    EXPECT_NE(message.find("pathGamePlayData.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("Error when parsing speed for section 'A', speed was already set to value 900, "
                           "trying to set it to 850."),
              std::string::npos)
        << message;
  }
}

TEST(TrackGameplayData, BadEntriesFailTheLoadNamingWhatWasWrong) {
  const struct {
    const char* data;
    const char* message;
  } cases[] = {
      {"Danger Nowhere\n", "Could not find section named 'Nowhere'."},
      {"SwitchState J Nowhere\n", "Could not find section named 'Nowhere'."},
      {"SwitchGate { Pivot J \"nope\" Leg L0 (1, 2) }\n", "Could not find named point 'nope'."},
      {"SwitchState C A\n", "Section named 'C' is not a switch section."},
      {"SwitchGate { Pivot J (0, 0) Leg J (1, 2) }\n", "Section named 'J' is not a switch leg."},
      {"SwitchGate { Pivot J (0, 0) }\n", "Required key 'Leg' has not been set!"},
      {"SwitchGate { Leg L0 (0, 0) }\n", "Required key 'Pivot' has not been set!"},
  };
  // Adds sections C and A to the split track so that sections which are not switches exist. Each
  // case must throw a TeskException whose message holds the expected text.
  const std::string track = std::string(kSplit) + "Verts { Vert 300 0 0  Vert 400 0 0 }\nSections { \"C\" { 4 5 } \"A\" { 0 4 } }\n";
  for (const auto& c : cases) {
    try {
      MakeTrack(track, std::string(c.data));
      ADD_FAILURE() << c.data << " was accepted";
    } catch (const TeskException& error) {
      EXPECT_NE(error.GetMessage().find(c.message), std::string::npos) << error.GetMessage();
    }
  }
}

TEST(TrackGameplayData, SwitchStateAndGatePoints) {
  const std::string track = std::string(kSplit) + "NamedPoints { rightGate (250, 40) }\n";
  // SwitchState J L1 selects leg 1, which becomes J's onward link. Gate points written in the data
  // are taken as given.
  auto t = MakeTrack(track, std::string("SwitchState J L1\n"
                                        "SwitchGate { Pivot J (7, 8) Leg L0 (100, 50) Leg L1 \"rightGate\" }\n"));
  TrackSwitch* sw = t->FindSectionByName("J")->GetSwitch();
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->GetCurrentLeg(), 1);
  EXPECT_EQ(t->FindSectionByName("J")->m_next, t->FindSectionByName("L1"));
  EXPECT_EQ(sw->m_selectedLegSection, t->FindSectionByName("L1"));
  EXPECT_EQ(sw->m_pivot, Vector2(7, 8));
  EXPECT_EQ(sw->m_leg0Gate, Vector2(100, 50));
  EXPECT_EQ(sw->m_leg1Gate, Vector2(250, -40));  // named points were negated by the track reader
  try {
    // Other joins the split track but is not one of J's legs, so selecting it must throw.
    MakeTrack(kSplit + std::string("Verts { Vert 0 -50 0 }\nSections { \"Other\" { 0 4 } }\n"),
              std::string("SwitchState J Other\n"));
    ADD_FAILURE() << "a section that is no leg was selected";
  } catch (const TeskException& error) {
    EXPECT_NE(error.GetMessage().find("Section named 'Other' is not a leg section for section 'J'."),
              std::string::npos)
        << error.GetMessage();
  }
}

TEST(TrackGameplayData, FlagsAndHiddenSwitches) {
  // Each flag line sets one field on the named section. Hidden naming L0, a leg of J, leaves J's
  // switch inactive.
  auto t = MakeTrack(kSplit, std::string("Underwater L0\nOccluded L1\nShadowed J\nUnshootable L0\n"
                                         "SwitchGate { Pivot J (0, 0) Leg L0 (1, 1) Hidden L0 }\n"));
  EXPECT_TRUE(t->FindSectionByName("L0")->m_underwater);
  EXPECT_TRUE(t->FindSectionByName("L1")->m_occluded);
  EXPECT_TRUE(t->FindSectionByName("J")->m_shadowed);
  EXPECT_TRUE(t->FindSectionByName("L0")->m_unshootable);
  EXPECT_FALSE(t->FindSectionByName("J")->GetSwitch()->IsActive());
  // "Hidden" on a section without a switch changes nothing.
  const std::string split = std::string(kSplit) + "Verts { Vert 500 0 0  Vert 600 0 0 }\nSections { \"Free\" { 4 5 } }\n";
  auto free = MakeTrack(split, std::string("SwitchGate { Pivot J (0, 0) Leg L0 (1, 1) Hidden Free }\n"));
  EXPECT_TRUE(free->FindSectionByName("J")->GetSwitch()->IsActive());
  EXPECT_EQ(free->FindSectionByName("Free")->GetSwitch(), nullptr);
}

TEST(TrackGameplayData, DangerBeforeASplitReachesBothBranchesAndSetsTheDistance) {
  const char* track =
      "Verts { Vert 0 0 0  Vert 100 0 0  Vert 200 0 0  Vert 300 0 0  Vert 200 50 0 }\n"
      "Sections { \"Entry\" { 0 1 }  \"Short\" { 1 2 }  \"Long1\" { 2 3 }  \"Other\" { 2 4 } }\n";
  // Danger on Short marks it and both branches after the split, but not Entry before it. MinScale
  // and MaxScale set the track's scale limits.
  auto t = MakeTrack(track, std::string("MinScale 0.5\nMaxScale 2\nDanger Short\n"));
  EXPECT_FALSE(t->FindSectionByName("Entry")->m_danger);
  for (const char* name : {"Short", "Long1", "Other"}) EXPECT_TRUE(t->FindSectionByName(name)->m_danger) << name;
  // From Short's start along the selected links: 100 + 100.
  EXPECT_FLOAT_EQ(t->GetDangerDistance(), 200.0f);
  EXPECT_FLOAT_EQ(t->GetMinScale(), 0.5f);
  EXPECT_FLOAT_EQ(t->GetMaxScale(), 2.0f);
}

TEST(TrackGameplayData, FileNameFollowsTheTrackFile) {
  // The data file sits beside the track file: the extension is dropped and "GamePlayData.txt" is
  // appended, whatever the extension was.
  EXPECT_EQ(Track::GamePlayDataPathFor(TeskPath("GameDataPath", "maps/vale/path.trk")).GetRelativePath(),
            "maps/vale/pathGamePlayData.txt");
  EXPECT_EQ(Track::GamePlayDataPathFor(TeskPath("GameDataPath", "maps/vale/river.obj")).GetRelativePath(),
            "maps/vale/riverGamePlayData.txt");
}

}  // namespace
}  // namespace tesk
