// The bytes of the chunk "Stats system": the golden chunk of a fully
// populated player, the fresh player's chunk, the "NOSAVEGAME" marker, and
// damaged chunks, which are refused whole and never read out of bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/stats/StatsChunkFormat.h"
#include "game/stats/tests/StatsChunkTestSupport.h"

namespace tesk {
namespace {

using namespace statschunktest;

// The count WriteStatsChunk returns is the number of names it left out; it is optional here.
std::string Write(const StatsChunkContents& contents, std::size_t* dropped = nullptr) {
  ProfileOutput out;
  const std::size_t n = WriteStatsChunk(contents, out);
  if (dropped) *dropped = n;
  return out.Bytes();
}

struct ReadResult {
  bool accepted = false;
  StatsChunkContents contents;
  std::string problem;
};

// Besides the verdict and the problem text, the function checks after every read, even a refused
// one, that the input stream never failed by reading past its end.
ReadResult Read(const std::string& bytes) {
  ReadResult r;
  ProfileInput in(bytes);
  r.accepted = ReadStatsChunk(in, &r.contents, &r.problem);
  EXPECT_FALSE(in.Failed()) << "the reader went past the chunk's end";
  return r;
}

// Two lowercase hex digits per byte, with a newline before every sixteenth byte and a space before
// the rest. For example, the bytes 0x01 0xab give "\n01 ab". A failed comparison then shows
// differing bytes in rows of sixteen.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    out += (i % 16 == 0) ? '\n' : ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(StatsChunkFormat, FullProfileWritesTheGoldenBytesAndReadsBackEqual) {
  const std::string golden = ReadGoldenChunk();
  // An empty result means the golden file could not be read, so the path is printed.
  ASSERT_FALSE(golden.empty()) << GoldenChunkPath();
  EXPECT_EQ(Hex(Write(FullProfile())), Hex(golden));

  const ReadResult r = Read(golden);
  ASSERT_TRUE(r.accepted) << r.problem;
  EXPECT_TRUE(r.contents == FullProfile());
  // Equality of the folded maps ignores case; the spelling and order must
  // still be the stored ones.
  EXPECT_EQ(KeysAsSpelled(r.contents.sunDiscCities), (std::vector<std::string>{"ab", "a_"}));
  EXPECT_EQ(KeysAsSpelled(r.contents.mapHelpPlayed), (std::vector<std::string>{"helpSunDisc", "HelpThief"}));
  EXPECT_EQ(KeysAsSpelled(r.contents.thiefStates), (std::vector<std::string>{"thief1", "Thief2"}));
  std::vector<std::string> maps;
  for (const auto& entry : r.contents.mapStats) maps.push_back(entry.first);
  // The map records come back in plain byte order: the capital "B" first, then the lowercase
  // names, and the name starting with byte 0xC4 last.
  EXPECT_EQ(maps, (std::vector<std::string>{"B", "a", "ab", "b", "\xC4gypt"}));
  // A negative count survives the round trip.
  EXPECT_EQ(r.contents.pathsCompleted, -3);
}

// The full player travels the sample campaign's map: every city, path
// section and path it names is one of that map's.
TEST(StatsChunkFormat, TheFullProfileNamesTheSampleMapsCitiesAndPaths) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const std::string mapFile = "maps/CampaignMaps/Main/CampaignMapInfo.txt";
  // Without the variable, the map is looked for under "..". A file that cannot be opened leaves
  // the text empty, which the assertion on the cities catches.
  std::ifstream in(std::filesystem::path(source ? source : "..") / "data" / mapFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  MemoryFileSystem files;
  // The map text is served from memory under "GameDataPath", so the parser resolves the TeskPath
  // without touching the disk.
  files.AddMemoryTree("GameDataPath").SetFile(mapFile, text.str());
  CampaignDataManager map;
  map.ParseCampaignMapInfo(TeskPath("GameDataPath", mapFile));
  ASSERT_FALSE(map.GetCities().empty());

  const StatsChunkContents c = FullProfile();
  std::vector<std::string> cities = {c.currentCity, c.destinationCity};
  cities.insert(cities.end(), c.visitedCities.begin(), c.visitedCities.end());
  std::vector<std::string> sections = {c.currentPathSection};
  sections.insert(sections.end(), c.reachedPathSections.begin(), c.reachedPathSections.end());
  for (const auto& [disc, city] : c.sunDiscCities) cities.push_back(city);
  for (const auto& [thief, city] : c.thiefSourceCities) cities.push_back(city);
  for (const auto& [thief, city] : c.thiefDestinationCities) cities.push_back(city);
  for (const auto& [thief, section] : c.thiefPathSections) sections.push_back(section);
  // Each name passes only when the info returned for it carries that same name.
  for (const std::string& city : cities) EXPECT_EQ(map.GetCityInfo(city).Name, city);
  for (const std::string& section : sections) EXPECT_EQ(map.GetPathSectionInfo(section).Name, section);
  EXPECT_EQ(map.GetPathInfo(c.thiefSpawnPath).Name, c.thiefSpawnPath);
}

TEST(StatsChunkFormat, FreshPlayerIsTheMarkerEmptyListsAndZeros) {
  const std::string fresh = Join(FreshRows());
  StatsChunkContents empty;
  // A default StatsChunkContents has empty lists, but a fresh chunk stores zero-filled lists of
  // these sizes. Row 1 of the fresh chunk holds the marker, so the writer stores the marker for an
  // empty saved difficulty.
  empty.globalStats.assign(17, 0);
  empty.achievements.assign(13, 0);
  empty.adventureStats.assign(12, 0);
  empty.puzzleStats.assign(3, 0);
  EXPECT_EQ(Hex(Write(empty)), Hex(fresh));
  const ReadResult r = Read(fresh);
  ASSERT_TRUE(r.accepted) << r.problem;
  EXPECT_TRUE(r.contents == empty);
}

// A player saved by a game that kept neither the bonus levels won nor the
// jar waiting for its box: the chunk ends after row 40 and reads whole, the
// two empty; written again, it gains them.
TEST(StatsChunkFormat, AChunkEndingAfterTheFinalCinematicFlagsReadsWithoutBonusLevelsOrAWaitingJar) {
  const std::string full = Write(FullProfile());
  // This removes the last two rows: Names of "Levant" and "mesopotamia" is 4 + 10 + 15 = 29 bytes,
  // and Str of "CanopicJar03" is 4 + 12 = 16 bytes, 45 bytes in all.
  const std::string earlier = full.substr(0, full.size() - Names({"Levant", "mesopotamia"}).size() -
                                                 Str("CanopicJar03").size());
  const ReadResult r = Read(earlier);
  ASSERT_TRUE(r.accepted) << r.problem;
  StatsChunkContents expected = FullProfile();
  expected.wonBonusRegions.clear();
  expected.receivedCanopicJar.clear();
  EXPECT_TRUE(r.contents == expected);
  // Written again, the chunk gains an empty region list (a zero count) and an empty jar name.
  EXPECT_EQ(Hex(Write(r.contents)), Hex(earlier + U32(0) + Str("")));
}

TEST(StatsChunkFormat, NoSaveGameMarkerInAnyCaseReadsAsNoSavedAdventure) {
  const struct {
    std::string stored;
    std::string saved;
  } cases[] = {
      {"NOSAVEGAME", ""},           {"nosavegame", ""},           {"NoSaveGame", ""},
      {"NOSAVEGAME ", "NOSAVEGAME "}, {"NOSAVEGAM", "NOSAVEGAM"}, {"Insane", "Insane"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows = FreshRows();
    // Only the marker spelled in full, in any case, reads as no saved adventure. A trailing space,
    // a shortened marker or another word is kept as stored, and an empty row stays empty.
    rows[1] = Str(c.stored);
    const ReadResult r = Read(Join(rows));
    ASSERT_TRUE(r.accepted) << c.stored << ": " << r.problem;
    EXPECT_EQ(r.contents.savedAdventureDifficulty, c.saved) << c.stored;
  }
}

TEST(StatsChunkFormat, EmptyMapNameIsStoredUnderEmpty) {
  StatsChunkContents contents;
  contents.mapStats[""] = {1, 2, 3, 4};
  const ReadResult r = Read(Write(contents));
  ASSERT_TRUE(r.accepted) << r.problem;
  ASSERT_EQ(r.contents.mapStats.size(), 1u);
  // An empty map name comes back from the round trip under the key "Empty".
  EXPECT_EQ(r.contents.mapStats.begin()->first, "Empty");
  EXPECT_EQ(r.contents.mapStats.begin()->second, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// Damaged chunks: each refused whole, with the row it broke at named.
TEST(StatsChunkFormat, DamagedChunksAreRefusedNamingTheField) {
  // 4096 bytes is refused wherever a name is read, while 4095 is accepted in the test of whole
  // chunks.
  const std::string longName(4096, 'x');
  struct Case {
    const char* what;
    // Row 0 replaces nothing. The chunk is rows 1 to lastRow, followed by the tail bytes.
    int row;               // the row replaced (0: none)
    std::string replacement;
    int lastRow;           // rows kept
    std::string tail;      // bytes after them
    const char* problem;   // part of the description
  };
  // For example, "cut inside the play time" keeps rows 1 to 32 and adds 5 of row 33's 8 bytes.
  // "Zero-length entries" claims 1000 names, whose lengths alone need 4000 bytes, more than the
  // chunk holds.
  const std::vector<Case> cases = {
      {"huge string length", 6, U32(0xFFFFFFF0u) + "Memphis", 40, "", "the current city is 4294967280 bytes"},
      {"string longer than the bytes left", 37, U32(200) + "Tyre_Ugarit", 40, "", "only"},
      {"name of 4096 bytes in a list", 14, U32(1) + Str(longName), 40, "", "the visited cities is 4096 bytes"},
      {"saved difficulty of 4096 bytes", 1, Str(longName), 40, "", "the saved adventure difficulty"},
      {"map key of 4096 bytes", 25, U32(1) + Str(longName) + Str("Tyre"), 40, "", "the sun disc cities"},
      {"huge list count", 14, U32(0x7FFFFFFFu), 40, "", "the visited cities claims 2147483647 entries"},
      {"huge statistic count", 2, U32(0x40000000u), 40, "", "the global statistics claims"},
      {"huge map record count", 7, U32(0xFFFFFFFFu), 40, "", "the per-map records claims"},
      {"huge flag map count", 35, U32(0x10000000u), 40, "", "the played map helps claims"},
      {"zero-length entries, more than the bytes hold", 8, U32(1000) + Str("") + Str(""), 40, "",
       "the given artifacts claims 1000 entries"},
      {"cut after row 7", 0, "", 7, "", "the given artifacts is cut off"},
      {"cut inside the play time", 0, "", 32, std::string(5, '\0'), "the adventure play time is cut off"},
      {"cut before the last flag", 0, "", 39, "", "the second final cinematic flag is cut off"},
      {"cut inside the bonus levels' regions", 0, "", 40, std::string(2, '\0'),
       "the regions of the bonus levels won is cut off"},
      {"cut before the received jar", 0, "", 41, "", "the canopic jar received is cut off"},
      {"received jar longer than the bytes left", 42, U32(12) + "Canopic", 42, "", "only"},
      {"one byte too many", 0, "", 42, std::string(1, '\0'), "1 bytes follow the last field"},
      {"nothing at all", 0, "", 0, "", "the saved adventure difficulty is cut off"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = FreshRows();
    if (c.row != 0) rows[c.row] = c.replacement;
    const ReadResult r = Read(Join(rows, c.lastRow) + c.tail);
    EXPECT_FALSE(r.accepted) << c.what;
    // Only a part of the description is required, so the rest of its wording may change.
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.what << ": " << r.problem;
  }
}

// Chunks that look odd but are whole: read as stored.
TEST(StatsChunkFormat, UnusualButWholeChunksAreRead) {
  const std::string longest(4095, 'y');
  struct Case {
    const char* what;
    int row;
    std::string replacement;
    void (*check)(const StatsChunkContents&);
  };
  // Surplus or fewer statistic values are kept as stored, and the next row is still read at its
  // own place. When keys repeat, the first spelling is kept and the last value wins: "SUNDISC1"
  // replaces the value of "SunDisc1", and a record under an empty name is replaced by the later
  // one under "Empty".
  const std::vector<Case> cases = {
      {"zero-length entries", 14, Names({"", "", ""}),
       [](const StatsChunkContents& c) { EXPECT_EQ(c.visitedCities, (std::vector<std::string>(3))); }},
      {"surplus statistic values", 2, Stats(std::vector<std::uint32_t>(18, 5)),
       [](const StatsChunkContents& c) {
         EXPECT_EQ(c.globalStats.size(), 18u);
         EXPECT_EQ(c.achievements.size(), 13u);  // the rows after it are where they belong
       }},
      {"fewer statistic values", 2, Stats(std::vector<std::uint32_t>(16, 5)),
       [](const StatsChunkContents& c) { EXPECT_EQ(c.globalStats, std::vector<std::uint32_t>(16, 5)); }},
      {"name of 4095 bytes", 6, Str(longest),
       [](const StatsChunkContents& c) { EXPECT_EQ(c.currentCity.size(), 4095u); }},
      {"keys equal but for case", 25,
       U32(3) + Str("SunDisc1") + Str("Memphis") + Str("sundisc2") + Str("Zemti") + Str("SUNDISC1") + Str("Tyre"),
       [](const StatsChunkContents& c) {
         EXPECT_EQ(KeysAsSpelled(c.sunDiscCities), (std::vector<std::string>{"SunDisc1", "sundisc2"}));
         EXPECT_EQ(c.sunDiscCities.at("sundisc1"), "Tyre");
       }},
      {"one map's records twice", 7, U32(2) + Str("Map01") + Stats({1, 2, 3, 4}) + Str("Map01") + Stats({5, 6, 7, 8}),
       [](const StatsChunkContents& c) {
         ASSERT_EQ(c.mapStats.size(), 1u);
         EXPECT_EQ(c.mapStats.at("Map01"), (std::vector<std::uint32_t>{5, 6, 7, 8}));
       }},
      {"a map stored under an empty name", 7, U32(2) + Str("") + Stats({1, 2, 3, 4}) + Str("Empty") + Stats({5}),
       [](const StatsChunkContents& c) {
         ASSERT_EQ(c.mapStats.size(), 1u);
         EXPECT_EQ(c.mapStats.at("Empty"), (std::vector<std::uint32_t>{5}));
       }},
      {"flag byte other than 1", 36, std::string(1, '\x02'),
       [](const StatsChunkContents& c) { EXPECT_TRUE(c.cliffhangerPlayed); }},
      {"a region's bonus level won", 41, Names({"SilkRoad"}),
       [](const StatsChunkContents& c) { EXPECT_EQ(c.wonBonusRegions, std::vector<std::string>{"SilkRoad"}); }},
      {"a jar waiting for its box", 42, Str("CanopicJar01"),
       [](const StatsChunkContents& c) { EXPECT_EQ(c.receivedCanopicJar, "CanopicJar01"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = FreshRows();
    // Unlike the damaged cases, every case here replaces a row and joins all 42 rows.
    rows[c.row] = c.replacement;
    const ReadResult r = Read(Join(rows));
    ASSERT_TRUE(r.accepted) << r.problem;
    c.check(r.contents);
  }
}

TEST(StatsChunkFormat, WriterLeavesOutNamesItCouldNotReadBack) {
  StatsChunkContents contents = FullProfile();
  const std::string tooLong(4096, 'z');
  contents.visitedCities = {"Memphis", tooLong, "Tyre"};
  contents.currentCity = tooLong;
  contents.thiefStates[NoCaseString(tooLong)] = "ROAM";
  contents.thiefDirections["Thief2"] = tooLong;
  contents.mapStats[tooLong] = {1, 2, 3, 4};
  std::size_t dropped = 0;
  const ReadResult r = Read(Write(contents, &dropped));
  // Five over-long names are left out: one visited city, the current city, one thief-state key,
  // one thief-direction value and one map key.
  EXPECT_EQ(dropped, 5u);
  ASSERT_TRUE(r.accepted) << r.problem;
  EXPECT_EQ(r.contents.visitedCities, (std::vector<std::string>{"Memphis", "Tyre"}));
  EXPECT_EQ(r.contents.currentCity, "");
  // A name too long as a key or as a value drops its whole entry. The thief states lose the long
  // key, and the directions lose "Thief2", whose value was too long.
  EXPECT_EQ(KeysAsSpelled(r.contents.thiefStates), (std::vector<std::string>{"thief1", "Thief2"}));
  EXPECT_EQ(KeysAsSpelled(r.contents.thiefDirections), (std::vector<std::string>{"thief1"}));
  EXPECT_EQ(r.contents.mapStats.size(), 5u);
  // Fields with no over-long name are written unchanged.
  EXPECT_EQ(r.contents.givenArtifacts, FullProfile().givenArtifacts);
}

}  // namespace
}  // namespace tesk
