#pragma once
// The bytes of the profile chunk "Stats system", version 4, and the plain
// record they hold (StatsChunkContents). StatsProfileChunk moves the record
// between the chunk and the StatsManager; this file only knows bytes.
//
// Layout, all numbers little-endian, nothing between fields:
//    1 string   saved adventure difficulty ("NOSAVEGAME" when empty)
//  2-5 stats    global (17), achievements (13), adventure (12), puzzle (3)
//    6 string   current city
//    7 maps     per level map: name ("Empty" for an empty name), stats (4)
// 8-10 lists    given artifacts, given fragments, found fragments
// 11-13 strings current path section, trapped thief, destination city
// 14-15 lists   visited cities, reached path sections
// 16-18 strings last completed artifact, found sun disc, story name
// 19-21 lists   given thieves, captured thieves, played maps
// 22-23 i32     levels played, paths completed
//   24 list     sun discs         25 text map  sun disc -> city
// 26-27 lists   disabled sun discs, canopic jars
// 28-32 text maps thief -> path section, source city, destination city,
//               direction, state
//   33 f64      adventure play time (bit for bit)
//   34 i32      levels played at the cliffhanger
//   35 flag map map help id -> played (one byte)
//   36 u8       cliffhanger played   37 string thief spawn path
// 38-40 u8      seen hidden path revealed, viewed final cinematic 1 and 2
//   41 list     regions whose bonus level was won
//   42 string   the canopic jar received and not yet handed over on the map
//
// string = u32 length + bytes; list = u32 count + strings; stats = u32 count
// + u32 values; text map = u32 count + (key, value) strings; flag map = u32
// count + (key string, u8). Text and flag maps are written in key order
// ignoring case (a prefix first); per-map records in byte order of the name.
//
// Reading is bounded by the chunk's stored bytes: every string is under
// 4096 bytes and within the bytes left, every count at most the bytes left
// over its smallest entry, and the chunk must end exactly after row 42, or
// after row 40 (a chunk written before rows 41 and 42 were kept: both read
// empty). Anything else refuses the whole chunk with a description of what
// was wrong; nothing is kept of a refused chunk.
//
//   ProfileOutput out;  WriteStatsChunk(contents, out);
//   StatsChunkContents read;  std::string problem;
//   ProfileInput in(out.Bytes());
//   if (!ReadStatsChunk(in, &read, &problem)) Log(problem);

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"

namespace tesk {

class ProfileInput;
class ProfileOutput;

inline constexpr std::uint32_t kStatsChunkVersion = 4;
// Longest name the chunk holds; longer ones are refused when read.
inline constexpr std::uint32_t kMaxStatsChunkString = 4095;
// Stands for an empty saved adventure difficulty (read ignoring case).
inline constexpr char kNoSaveGame[] = "NOSAVEGAME";
// Stands for an empty map name in the per-map records.
inline constexpr char kEmptyMapName[] = "Empty";

// A double compared bit for bit (so a NaN read back equals itself).
struct BitExactDouble {
  double value = 0.0;
  friend bool operator==(const BitExactDouble& a, const BitExactDouble& b) {
    return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
  }
};

struct StatsChunkContents {
  using Values = std::vector<std::uint32_t>;
  using NameList = std::vector<std::string>;
  using NameMap = std::map<NoCaseString, std::string>;
  using FlagMap = std::map<NoCaseString, bool>;

  std::string savedAdventureDifficulty;
  Values globalStats;
  Values achievements;
  Values adventureStats;
  Values puzzleStats;
  std::string currentCity;
  std::map<std::string, Values> mapStats;
  NameList givenArtifacts;
  NameList givenFragments;
  NameList foundFragments;
  std::string currentPathSection;
  std::string trappedThief;
  std::string destinationCity;
  NameList visitedCities;
  NameList reachedPathSections;
  std::string lastCompletedArtifact;
  std::string foundSunDisc;
  std::string storyName;
  NameList givenThieves;
  NameList capturedThieves;
  NameList playedMaps;
  std::int32_t levelsPlayed = 0;
  std::int32_t pathsCompleted = 0;
  NameList sunDiscs;
  NameMap sunDiscCities;
  NameList disabledSunDiscs;
  NameList canopicJars;
  NameMap thiefPathSections;
  NameMap thiefSourceCities;
  NameMap thiefDestinationCities;
  NameMap thiefDirections;
  NameMap thiefStates;
  BitExactDouble adventurePlayTime;
  std::int32_t levelsPlayedAtCliffhanger = 0;
  FlagMap mapHelpPlayed;
  bool cliffhangerPlayed = false;
  std::string thiefSpawnPath;
  bool hasSeenHiddenPathRevealed = false;
  bool viewedFinalCinematicPart1 = false;
  bool viewedFinalCinematicPart2 = false;
  NameList wonBonusRegions;
  std::string receivedCanopicJar;

  // Map keys compare ignoring case (as the manager's maps do), everything
  // else exactly.
  friend bool operator==(const StatsChunkContents&, const StatsChunkContents&) = default;
};

// Writes rows 1 to 42. A name longer than kMaxStatsChunkString could never
// be read back, and would cost the player the whole chunk: such a list or
// map entry is left out and such a single text written empty. Returns how
// many names were left out or emptied that way (normally 0).
std::size_t WriteStatsChunk(const StatsChunkContents& contents, ProfileOutput& output);

// Reads rows 1 to 42 (or 1 to 40) into *contents (a later map entry whose key equals an
// earlier one ignoring case replaces its value and keeps the first
// spelling). False when the bytes are not exactly one chunk of this layout;
// *problem then says what was wrong and *contents is unspecified.
bool ReadStatsChunk(ProfileInput& input, StatsChunkContents* contents, std::string* problem);

}  // namespace tesk
