// Tracks read through the file system, as a map loads them: the track file
// with its includes and comments, the gameplay data beside it, and the
// failure a map reports for a bad track.
#include <gtest/gtest.h>

#include "engine/files/MemoryFileTree.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

class TrackLoading : public ::testing::Test {
 protected:
  MemoryFileSystem fs;
  // data refers into fs, so fs must stay declared first: members are initialized in declaration
  // order, and the tree must be added to a file system that already exists.
  MemoryFileTree& data = fs.AddMemoryTree("GameDataPath");
};

TEST_F(TrackLoading, ReadsTheTrackAndTheGameplayDataNamedAfterIt) {
  data.SetFile("maps/vale/verts.inc", "Verts { Vert 0 0 0 /* start */ Vert 100 0 0 Vert 200 0 0 }\n");
  data.SetFile("maps/vale/path.trk",
               "#include \"verts.inc\"\n"
               "// two sections\n"
               "Sections { \"A\" { 0 1 } \"B\" { 1 2 } }\n");
  // The gameplay file named after the track's stem ("path" + "GamePlayData.txt") sits beside the
  // plain GamePlayData.txt; the speed check of 300 shows that the 999 is not what reaches section
  // A.
  data.SetFile("maps/vale/pathGamePlayData.txt", "// speeds\nStartSpeed A 300\nDanger B\n");
  data.SetFile("maps/vale/GamePlayData.txt", "StartSpeed A 999\n");
  std::string error;
  auto track = LoadTrackForMap(TeskPath("GameDataPath", "maps/vale/path.trk"), "vale", &error);
  ASSERT_TRUE(track) << error;
  EXPECT_FLOAT_EQ(track->FindSectionByName("A")->m_vertices.front()->speed, 300.0f);
  EXPECT_TRUE(track->FindSectionByName("B")->m_danger);
  // Each section here spans 100 units: A runs from x 0 to 100, and B from 100 to 200.
  EXPECT_FLOAT_EQ(track->GetDangerDistance(), 100.0f);
}

TEST_F(TrackLoading, WithoutGameplayDataTheTrackStillLoads) {
  // An .obj track (v lines and an l line) loads with no gameplay file next to it, and its speeds
  // then stay 0.
  data.SetFile("maps/river/river.obj", "v 0 0 0\nv 10 0 0\nl 1 2\n");
  auto track = LoadTrackForMap(TeskPath("GameDataPath", "maps/river/river.obj"), "river");
  ASSERT_TRUE(track);
  EXPECT_EQ(track->GetFirstSection()->m_vertices.front()->speed, 0.0f);
}

TEST_F(TrackLoading, ABadTrackFailsTheMapWithTheReason) {
  const struct {
    const char* file;
    const char* track;
    const char* data;
    const char* reason;
  } cases[] = {
      {"maps/a/path.trk", nullptr, nullptr, "Error reading in path file maps/a/path.trk for map."},
      {"maps/b/path.trk", "", nullptr, "maps/b/path.trk(1): the track file holds no usable section."},
      {"maps/c/path.trk", "Verts { Vert 0 0 0 }\nSections { \"A\" {", nullptr, "maps/c/path.trk(2)"},
      {"maps/d/path.trk", "Verts { Vert 0 0 0 Vert 1 0 0 }\nSections { \"A\" { 0 1 } }\n", "Danger Z\n",
       "Could not find section named 'Z'."},
  };
  // The cases share one in-memory tree but use separate map folders, so one case's files cannot
  // satisfy another's lookup.
  for (const auto& c : cases) {
    // A null track writes no file, which gives the unreadable-file case.
    if (c.track) data.SetFile(c.file, c.track);
    // substr(0, 7) keeps "maps/x/", the seven characters of a one-letter folder, so the gameplay
    // file lands beside the track.
    if (c.data) data.SetFile(std::string(c.file).substr(0, 7) + "pathGamePlayData.txt", c.data);
    // A fresh capture per case makes each failure log its own error.
    testing::LogCapture log;
    std::string error;
    auto track = LoadTrackForMap(TeskPath("GameDataPath", c.file), "level", &error);
    EXPECT_FALSE(track) << c.file;
    // rfind with position 0 is a prefix test: the reason must follow this exact wrapper at the
    // start of the message.
    EXPECT_EQ(error.rfind("Could not read track file '" + std::string(c.file) + "' for map 'level': ", 0), 0u)
        << error;
    // The reason may appear anywhere after the wrapper. For the truncated file, only the file name
    // and line "(2)" are fixed.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    const auto errors = log.Errors();
    EXPECT_FALSE(errors.empty());
  }
}

}  // namespace
}  // namespace tesk
