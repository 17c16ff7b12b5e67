// The track file: both formats, the section graph, and damaged files.
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using tracktest::kTrackPath;

// Three vertices (the second in parenthesised form), one reflector, three named points and two
// sections sharing vertex 1. The tests show every y read from it comes back negated.
const char* kBlocks =
    "// a small track\n"
    "Verts {\n"
    "  Vert 0 300 0\n"
    "  Vert (100, 300, 0)\n"
    "  Vert 200 250 -40\n"
    "}\n"
    "Reflectors { \"mirror1\" { (400, 200) to (480, 260) } }\n"
    "NamedPoints { gate1 (150, 320)  \"left pivot\" 90 310  Gate1 1 2 }\n"
    "Sections {\n"
    "  \"start\" { 0 1 }\n"
    "  \"bend\" { 1 2 }\n"
    "}\n";

// The same vertices and sections in line format. Indices count from 1, a "vn" line counts as a
// vertex too, and each "l" line makes one section.
const char* kObj =
    "# the same track as lines\n"
    "v 0 300 0\n"
    "v 100 300 0\n"
    "vn 200 250 -40\n"
    "l 1 2\n"
    "l 2 3\n";

// Lists the vertex points of each section in order, so two readings can be compared by position
// rather than by vertex object.
std::vector<std::vector<Vector3>> SectionPoints(const TrackFile& file) {
  std::vector<std::vector<Vector3>> all;
  for (const TrackSection* s : file.GetSections()) {
    all.emplace_back();
    for (const TrackVertex* v : s->m_vertices) all.back().push_back(v->point);
  }
  return all;
}

TEST(TrackFile, BlockFormatBuildsLinkedSectionsWithCanvasCoordinates) {
  TrackFile file(kTrackPath, kBlocks);
  ASSERT_TRUE(file.IsValid()) << file.GetError();
  ASSERT_EQ(file.GetSections().size(), 2u);
  const TrackSection* start = file.GetSections()[0];
  const TrackSection* bend = file.GetSections()[1];
  EXPECT_EQ(start->m_name, "start");
  EXPECT_EQ(start->m_next, bend);
  EXPECT_EQ(bend->m_previous, start);
  // Consecutive sections share one vertex object at their joint, not two equal ones.
  EXPECT_EQ(start->m_vertices.back(), bend->m_vertices.front());  // one shared vertex
  // The stored y of 250 becomes -250, while x and z stay as read.
  EXPECT_EQ(file.GetVertexPoints()[2], Vector3(200, -250, -40));
  EXPECT_EQ(file.GetStartSections(), std::vector<TrackSection*>{file.GetSections()[0]});
  EXPECT_EQ(file.GetEndSections(), std::vector<TrackSection*>{file.GetSections()[1]});
  ASSERT_EQ(file.GetReflectors().size(), 1u);
  EXPECT_EQ(file.GetReflectors()[0]->GetName(), "mirror1");
  EXPECT_EQ(file.GetReflectors()[0]->GetStart(), Vector2(400, -200));
  // Named points keep case and are negated.
  EXPECT_EQ(file.GetNamedPoints().at("gate1"), Vector2(150, -320));
  EXPECT_EQ(file.GetNamedPoints().at("Gate1"), Vector2(1, -2));
  EXPECT_EQ(file.GetNamedPoints().at("left pivot"), Vector2(90, -310));
}

TEST(TrackFile, LineFormatReadsTheSameTrack) {
  TrackFile blocks(kTrackPath, kBlocks);
  // The upper-case extension .OBJ still selects the line format.
  TrackFile lines(TeskPath("GameDataPath", "maps/test/path.OBJ"), kObj);
  ASSERT_TRUE(lines.IsValid()) << lines.GetError();
  EXPECT_EQ(SectionPoints(lines), SectionPoints(blocks));
  EXPECT_EQ(lines.GetSections()[0]->m_next, lines.GetSections()[1]);
  // Line-format sections carry no names, so each has the empty name.
  EXPECT_EQ(lines.GetSections()[0]->m_name, "");
}

TEST(TrackFile, FacesRunBackwards) {
  // One face over vertices 1, 2 and 3 gives one section with its points reversed, x running 20,
  // 10, 0.
  TrackFile file(TeskPath("GameDataPath", "t.obj"), "v 0 0 0\nv 10 0 0\nv 20 0 0\nf 1 2 3\n");
  ASSERT_TRUE(file.IsValid()) << file.GetError();
  const auto points = SectionPoints(file);
  ASSERT_EQ(points[0].size(), 3u);
  EXPECT_EQ(points[0][0].x, 20.0f);
  EXPECT_EQ(points[0][2].x, 0.0f);
}

// Line-format indices count from 1; 0, negatives and the lowest int are out
// of range like any other index (the lowest int once overflowed).
TEST(TrackFile, LineFormatIndicesBelowOneAreOutOfRange) {
  // Each bad "l" line is dropped without failing the file, so only the section from "l 1 2"
  // remains.
  for (const char* index : {"0", "-3", "-2147483648"}) {
    TrackFile file(TeskPath("GameDataPath", "t.obj"),
                   std::string("v 0 0 0\nv 10 0 0\nl 1 ") + index + "\nl 1 2\n");
    ASSERT_TRUE(file.IsValid()) << index << ": " << file.GetError();
    EXPECT_EQ(file.GetSections().size(), 1u) << index;
  }
}

TEST(TrackFile, SplitsMergesAndCrowdedJoints) {
  // A ends where B and C start; D and E end where F starts.
  TrackFile file(kTrackPath,
                 "Verts { Vert 0 0 0 Vert 10 0 0 Vert 20 0 0 Vert 20 10 0 Vert 30 0 0 Vert 40 0 0 Vert 30 10 0 }\n"
                 "Sections { \"A\" {0 1} \"B\" {1 2} \"C\" {1 3} \"D\" {2 4} \"E\" {3 4} \"F\" {4 5} }\n");
  ASSERT_TRUE(file.IsValid());
  ASSERT_EQ(file.GetSwitches().size(), 2u);
  // Here the split comes first in GetSwitches. Its junction is the section leading in and its legs
  // are the ones leaving, and A starts out linked to leg 0.
  const TrackSwitch* split = file.GetSwitches()[0];
  EXPECT_EQ(split->GetJunction()->m_name, "A");
  EXPECT_EQ(split->GetLeg(0)->m_name, "B");
  EXPECT_TRUE(split->IsSplit());
  EXPECT_EQ(file.GetSections()[0]->m_next->m_name, "B");
  const TrackSwitch* merge = file.GetSwitches()[1];
  // For the merge, the junction is the section leading out and the legs are the ones arriving, in
  // file order.
  EXPECT_EQ(merge->GetJunction()->m_name, "F");
  EXPECT_EQ(merge->GetLeg(0)->m_name, "D");
  EXPECT_EQ(merge->GetLeg(1)->m_name, "E");
  EXPECT_FALSE(merge->IsSplit());

  testing::LogCapture log;
  // Three sections ending on vertex 3 are more than a switch takes. No switch is made, S takes the
  // first of them, P, as its previous, one error is logged and the file stays valid.
  TrackFile crowded(kTrackPath,
                    "Verts { Vert 0 0 0 Vert 0 10 0 Vert 0 20 0 Vert 10 10 0 Vert 20 10 0 }\n"
                    "Sections { \"P\" {0 3} \"Q\" {1 3} \"R\" {2 3} \"S\" {3 4} }\n");
  ASSERT_TRUE(crowded.IsValid());
  EXPECT_TRUE(crowded.GetSwitches().empty());
  EXPECT_EQ(crowded.GetSections()[3]->m_previous->m_name, "P");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"More than two merging sections are not allowed for the level path."});
}

TEST(TrackFile, BadSectionsAreSkippedWithTheirLine) {
  testing::LogCapture log;
  // Each bad section is logged with its 1-based line and skipped, and the file stays valid with
  // the rest. "far" names a vertex that does not exist, "lonely" has one vertex, and "flat" starts
  // and ends on the same one.
  TrackFile file(kTrackPath,
                 "Verts { Vert 0 0 0 Vert 10 0 0 Vert 20 0 0 }\n"
                 "Sections {\n"
                 "  \"good\" { 0 1 }\n"
                 "  \"far\" { 1 7 }\n"
                 "  \"lonely\" { 2 }\n"
                 "  \"flat\" { 2 2 }\n"
                 "  \"../etc/passwd\" { 1 2 }\n"
                 "}\n");
  ASSERT_TRUE(file.IsValid()) << file.GetError();
  ASSERT_EQ(file.GetSections().size(), 2u);
  EXPECT_EQ(file.GetSections()[1]->m_name, "../etc/passwd");  // just a name
  // The two kept sections still link through their shared vertex 1, although skipped ones stood
  // between them in the file.
  EXPECT_EQ(file.GetSections()[0]->m_next, file.GetSections()[1]);
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Error line 4 of maps/test/path.trk: section 'far' names vertex 7"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("line 5"), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find("fewer than two vertices"), std::string::npos);
  EXPECT_NE(errors[2].find("'flat' has no length"), std::string::npos) << errors[2];
}

TEST(TrackFile, UnknownBlocksAreSkipped) {
  testing::LogCapture log;
  // The unknown block, nested braces included, is passed over with one error, and the known blocks
  // after it still read.
  TrackFile file(kTrackPath, std::string("Extras { a { b } c }\n") + kBlocks);
  EXPECT_TRUE(file.IsValid()) << file.GetError();
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Error while parsing Zemti3 track file, unrecognized block Extras."});
}

TEST(TrackFile, UnreadableOrEmptyFilesAreErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no usable section"},
      {"   \n // nothing\n", "no usable section"},
      {"Verts { Vert 0 0 0 }\n", "no usable section"},
      {"Sections { \"a\" { 0 1 } }\n", "names vertex 0"},
  };
  // Empty text, text with only whitespace and a comment, and vertices without sections all fail as
  // having no usable section. A section naming a vertex that was never defined fails on that.
  for (const auto& c : cases) {
    testing::LogCapture log;
    TrackFile file(kTrackPath, c.text);
    EXPECT_FALSE(file.IsValid()) << c.text;
    // GetError must carry the path followed by a parenthesis. The expected words may be in
    // GetError or in the log, so both are searched together.
    EXPECT_NE(file.GetError().find("maps/test/path.trk("), std::string::npos) << file.GetError();
    std::string all = file.GetError();
    for (const std::string& line : log.Errors()) all += "\n" + line;
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    EXPECT_TRUE(file.GetSections().empty());
  }
  // No file system: the file cannot be read.
  TrackFile missing(TeskPath("GameDataPath", "maps/none/path.trk"));
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetError(), "Error reading in path file maps/none/path.trk for map.");
}

TEST(TrackFile, EveryTruncationFailsWithALineAndLeavesNothingBehind) {
  const std::string text = kBlocks;
  // Reflectors listen on the "SpawnReflectors" event. Its slot count before any read is the
  // baseline that every failed read must return to.
  EventSignal& spawn = EventSystem::Get().GetOrCreateEvent("SpawnReflectors");
  const std::size_t handlersBefore = spawn.num_slots();
  // Every prefix that does not end after the last closing brace.
  const std::size_t complete = text.rfind('}');
  for (std::size_t length = 0; length <= complete; ++length) {
    TrackFile file(kTrackPath, text.substr(0, length));
    ASSERT_FALSE(file.IsValid()) << "length " << length;
    EXPECT_NE(file.GetError().find("path.trk("), std::string::npos) << file.GetError();
    EXPECT_TRUE(file.GetReflectors().empty());
    EXPECT_EQ(spawn.num_slots(), handlersBefore) << "a reflector of a failed read still listens";
  }
  // Truncated line-format files fail as well.
  const std::string obj = "v 0 0 0\nv 10 0 0\nl 1 2\n";
  // Lengths stop two short of the full size, so "...l 1 " is the longest prefix tried. The text
  // missing only its final newline is not among them.
  for (std::size_t length = 0; length < obj.size() - 1; ++length) {
    TrackFile file(TeskPath("GameDataPath", "t.obj"), obj.substr(0, length));
    EXPECT_FALSE(file.IsValid()) << "length " << length;
  }
}

TEST(TrackFile, SyntaxErrorsNameTheLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"Verts {\n Vert 0 0 0\n Vurt 1 1 1\n}\n", 3},
      {"Verts { Vert 0 0 0 Vert 1 0 0 }\nSections {\n start { 0 1 }\n}\n", 3},
      {"Verts { Vert 0 0 0 }\nReflectors {\n \"m\" { (0, 0) (1, 1) }\n}\n", 3},
      {"Verts { Vert 0 0 0 }\n\nSections { \"a\n\" { 0 1 } }\n", 3},
      {"Verts { Vert 0 0 0 Vert 1 0 0 }\nSections { \"a\" { 0 x } }\n", 2},
  };
  // Line numbers count the newlines before the fault, including one inside a quoted name. The
  // other cases are a misspelt keyword, an unquoted section name, a reflector without "to", and a
  // letter as a vertex index.
  for (const auto& c : cases) {
    TrackFile file(kTrackPath, c.text);
    EXPECT_FALSE(file.IsValid()) << c.text;
    EXPECT_NE(file.GetError().find("path.trk(" + std::to_string(c.line) + ")"), std::string::npos)
        << c.text << " -> " << file.GetError();
  }
}

// Damaged files of both kinds, with damaged gameplay data: every one either
// reads or fails with a message; none crashes, hangs or leaves a reflector
// listening.
TEST(TrackFile, RandomDamageIsReportedNeverFatal) {
  // The gameplay lines name kBlocks's sections "start" and "bend" and its named point "gate1", so
  // undamaged lines apply to the track.
  const std::string gamePlay =
      "MinScale 0.5\nStartSpeed start 300\nEndSpeed bend 20\nDanger bend\nSpawnRestrictive start\n"
      "SwitchState start bend\nSwitchGate { Pivot start \"gate1\" Leg bend (1, 2) Hidden start }\n";
  // Characters that carry meaning in either format, so edits tend to leave text that almost reads.
  const std::string alphabet = "{}()\"\n 0123456789-.,/*#VvertSsectionlf";
  // Every message box during the loop is answered No. The value returned here is passed back to
  // SetMessageBoxHandler after the loop.
  const MessageBoxHandler quiet = SetMessageBoxHandler([](const MessageBoxRequest&) { return MessageBoxResult::No; });
  EventSignal& spawn = EventSystem::Get().GetOrCreateEvent("SpawnReflectors");
  const std::size_t handlersBefore = spawn.num_slots();
  // A fixed seed makes the same damaged texts on every run.
  SeedRandom(4242);
  int valid = 0;
  for (int round = 0; round < 1500; ++round) {
    // Every third round uses the line format with an .obj path; the other rounds use the block
    // format.
    std::string track = round % 3 == 0 ? std::string(kObj) : std::string(kBlocks);
    std::string data = gamePlay;
    for (std::string* text : {&track, &data}) {
      // Makes one to four edits per text, each replacing one character, erasing one to eight, or
      // inserting one. An emptied text takes no further edits.
      const int edits = 1 + Random() % 4;
      for (int e = 0; e < edits && !text->empty(); ++e) {
        const std::size_t at = static_cast<std::size_t>(Random()) % text->size();
        switch (Random() % 3) {
          case 0: (*text)[at] = alphabet[static_cast<std::size_t>(Random()) % alphabet.size()]; break;
          case 1: text->erase(at, 1 + Random() % 8); break;
          default: text->insert(at, 1, alphabet[static_cast<std::size_t>(Random()) % alphabet.size()]); break;
        }
      }
    }
    const TeskPath path = round % 3 == 0 ? TeskPath("GameDataPath", "t.obj") : kTrackPath;
    TrackFile file(path, track);
    if (!file.IsValid()) {
      EXPECT_FALSE(file.GetError().empty());
      continue;
    }
    ++valid;
    try {
      // round % 2 alternates the third argument between 0 and 1. Advancing 1000 and then -3000
      // drives a position both ways. A TeskException from damaged data is accepted if it carries a
      // message.
      Track built(file, false, round % 2, &data);
      TrackPosition p(built.GetNextStartingSection());
      p.Advance(1000.0f);
      p.Advance(-3000.0f);
      built.ActivateEndOfTrackBlockers();
    } catch (const TeskException& error) {
      EXPECT_FALSE(error.GetMessage().empty());
    }
  }
  SetMessageBoxHandler(quiet);
  // At least 100 of the 1500 rounds must read, so that building a Track from damaged data is
  // really exercised.
  EXPECT_GT(valid, 100);
  EXPECT_EQ(spawn.num_slots(), handlersBefore);
}

}  // namespace
}  // namespace tesk
