// The sample maps' generated tracks read cleanly and make playable tracks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/playfield/Track.h"
#include "game/playfield/TrainPusherThatHovers.h"
#include "game/playfield/TrackFile.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Points at bin/data under the build tree named by the environment, or under the current directory
// when the variable is unset.
std::filesystem::path DataFolder() {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  return std::filesystem::path(dir ? dir : ".") / "bin" / "data";
}

// An unreadable file gives empty text rather than an error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds the built track, left null when the track file did not read, and the errors logged while
// building it.
struct SampleTrack {
  std::unique_ptr<Track> track;
  std::vector<std::string> errors;
};

// Missing files are reported with EXPECT, so the test goes on. The log capture spans both reading
// the track file and building the Track, so errors from either end up in errors.
SampleTrack LoadSample(const std::string& map) {
  const std::filesystem::path folder = DataFolder() / "maps" / map;
  EXPECT_TRUE(std::filesystem::exists(folder / "path.trk")) << folder;
  EXPECT_TRUE(std::filesystem::exists(folder / "BACK_01.jpg")) << folder;
  testing::LogCapture log;
  TrackFile file(TeskPath("GameDataPath", "maps/" + map + "/path.trk"), ReadText(folder / "path.trk"));
  EXPECT_TRUE(file.IsValid()) << file.GetError();
  SampleTrack sample;
  // Returning here leaves track null, so every caller must ASSERT on it before dereferencing.
  if (!file.IsValid()) return sample;
  const std::string data = ReadText(folder / "pathGamePlayData.txt");
  sample.track = std::make_unique<Track>(file, false, 0, &data);
  sample.errors = log.Errors();
  return sample;
}

// Walks a position from the first start to the end of the track.
float WalkToTheEnd(Track& track) {
  // Starts from GetNextStartingSection. The hunter test calls this once per start and expects each
  // walk to reach the end.
  TrackPosition p(track.GetNextStartingSection());
  float walked = 0.0f;
  // Walks in steps of 7 units. The 100000 cap ends the loop on a track whose end is never reached.
  // The total overshoots the true length by less than one step, hence the tolerance of 8 in the
  // spiral test.
  while (!p.IsPastEnd() && walked < 100000.0f) {
    p.Advance(7.0f);
    walked += 7.0f;
    // A speed of zero or less at any step fails, naming the section it happened in.
    EXPECT_GT(p.GetValue(), 0.0f) << p.GetSection()->m_name;
  }
  return walked;
}

TEST(SampleTracks, TheSpiralIsOneLongSinkingRunIntoADangerZone) {
  SampleTrack sample = LoadSample("vale");
  ASSERT_TRUE(sample.track);
  Track& track = *sample.track;
  // The streamed message is built only when the check fails, that is when errors is not empty, so
  // front() is never called on an empty vector.
  EXPECT_TRUE(sample.errors.empty()) << sample.errors.front();
  EXPECT_EQ(track.GetHeadSections().size(), 1u);
  EXPECT_EQ(track.GetTailSections().size(), 1u);
  EXPECT_GE(track.GetSections().size(), 5u);
  EXPECT_GT(track.GetDangerDistance(), 100.0f);
  // The bounds reach both below and above z = 0, so the run passes through both depths.
  EXPECT_LT(track.GetBoundsMin().z, 0.0f);
  EXPECT_GT(track.GetBoundsMax().z, 0.0f);
  float total = 0.0f;
  for (const TrackSection* s : track.GetSections()) total += s->m_length;
  EXPECT_GT(total, 2500.0f);
  EXPECT_NEAR(WalkToTheEnd(track), total, 8.0f);
  for (const TrackVertex* v : track.GetVertices()) {
    EXPECT_GE(v->point.x, 0.0f);
    EXPECT_LE(v->point.x, 910.0f);
  }
}

TEST(SampleTracks, TheForkSplitsMergesLoopsAndHasReflectors) {
  SampleTrack sample = LoadSample("ValeFork");
  ASSERT_TRUE(sample.track);
  Track& track = *sample.track;
  EXPECT_TRUE(sample.errors.empty()) << sample.errors.front();
  int splits = 0, merges = 0;
  // Switches without legs are left out. The rest count as a split or a merge by IsSplit.
  for (const TrackSwitch* sw : track.GetSwitches()) {
    if (!sw->HasLegs()) continue;
    (sw->IsSplit() ? splits : merges) += 1;
  }
  EXPECT_EQ(splits, 1);
  EXPECT_EQ(merges, 1);
  EXPECT_EQ(track.GetReflectors().size(), 2u);
  // When the track is built, Entry's onward link goes to Lower.
  EXPECT_EQ(track.FindSectionByName("Entry")->m_next, track.FindSectionByName("Lower"));
  EXPECT_TRUE(track.FindSectionByName("LoopUnder")->m_shadowed);
  EXPECT_GT(track.GetDangerDistance(), 0.0f);
  EXPECT_GT(WalkToTheEnd(track), 1000.0f);
}

// The treasure hunter's map: three ways in, merging two and then the
// third into one way out; each way in reaches the end.
TEST(SampleTracks, TheHunterMapsThreeWaysInMergeIntoOneWayOut) {
  SampleTrack sample = LoadSample("ValeHunter");
  ASSERT_TRUE(sample.track);
  Track& track = *sample.track;
  EXPECT_TRUE(sample.errors.empty()) << sample.errors.front();
  std::vector<std::string> starts;
  // GetStartingSectionOrder gives the starts in a fixed order, compared here by name.
  for (const TrackSection* s : track.GetStartingSectionOrder()) starts.push_back(s->m_name);
  EXPECT_EQ(starts, (std::vector<std::string>{"StartLeft", "StartMiddle", "StartRight"}));
  ASSERT_EQ(track.GetTailSections().size(), 1u);
  EXPECT_EQ(track.GetTailSections().front()->m_name, "Exit");
  int splits = 0, merges = 0;
  for (const TrackSwitch* sw : track.GetSwitches()) {
    if (!sw->HasLegs()) continue;
    (sw->IsSplit() ? splits : merges) += 1;
  }
  // No split and two merges fits three ways in joining pairwise into one.
  EXPECT_EQ(splits, 0);
  EXPECT_EQ(merges, 2);
  // The index only labels a failure. Each call walks from whichever start GetNextStartingSection
  // hands out.
  for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_GT(WalkToTheEnd(track), 500.0f) << starts[i];
}

// Every fixed name the track objects ask for is in the sample data: the
// switch pictures and gate effects, the reflector animations and sounds.
TEST(SampleTracks, TheNamesTheTrackObjectsAskForExist) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  // Unlike the ball set tests, a missing source root fails here instead of skipping.
  ASSERT_NE(source, nullptr) << "run through CTest";
  const std::filesystem::path sources = std::filesystem::path(source) / "data";
  for (const char* picture : {"gfx/switcher/switcher_base", "gfx/debug/occupied", "gfx/debug/unoccupied",
                              "gfx/debug/open", "gfx/debug/blocked", "gfx/reflector/reflector_spawn0001",
                              "gfx/reflector/reflector_idle0001", "gfx/reflector/reflector_hit0001"}) {
    // Pictures are looked up as .png files in the built data folder. Effects, sequences and sounds
    // are read from the source data.
    EXPECT_TRUE(std::filesystem::exists(DataFolder() / (std::string(picture) + ".png"))) << picture;
  }
  for (const char* effect : {"SwitchGate_Normal", "SwitchGate_Occupied", "SwitchGate_Toggle"}) {
    EXPECT_TRUE(std::filesystem::exists(sources / "effects" / "switches" / (std::string(effect) + ".effect")))
        << effect;
  }
  const std::string sequences = ReadText(sources / "anims" / "reflector.animset");
  for (const char* sequence : {"\"Reflector_Spawn\"", "\"Reflector_Idle\"", "\"Reflector_Hit\""}) {
    // A plain text search, so the quoted name counts wherever it stands in the file.
    EXPECT_NE(sequences.find(sequence), std::string::npos) << sequence;
  }
  const std::string sounds = ReadText(sources / "GameSounds.txt");
  for (const char* sound : {"Sound ReflectorSpawn ", "Sound ReflectorBounce "}) {
    // The trailing space keeps a longer sound name that merely starts with one of these from
    // matching.
    EXPECT_NE(sounds.find(sound), std::string::npos) << sound;
  }
}

// The pushers' animations are in the sample data, the treasure hunt's
// hovering one among them (without it its trains showed two balls and no
// pusher).
TEST(SampleTracks, EveryPushersAnimationsExist) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through CTest";
  const std::string sequences = ReadText(std::filesystem::path(source) / "data" / "anims" / "pushers.animset");
  // The hovering pusher's animation plus 4 kinds times 5 states gives 21 names in all, e.g.
  // "RedPusherBack2".
  std::vector<std::string> names = {TrainPusherThatHovers::kAnimation};
  for (const char* kind : {"Normal", "Red", "Green", "Final"}) {
    for (const char* state : {"Walk", "Back1", "Back2", "Back3", "Death"}) {
      names.push_back(std::string(kind) + "Pusher" + state);
    }
  }
  for (const std::string& name : names) {
    // Needs exactly one space between name and the quoted sequence name.
    EXPECT_NE(sequences.find("name \"" + name + "\""), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace tesk
