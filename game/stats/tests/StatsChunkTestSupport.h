#pragma once
// Fixtures of the statistics chunk tests: the records of a player whose
// every saved field holds something (its cities and paths those of the
// sample campaign map, data/maps/CampaignMaps/Main/CampaignMapInfo.txt) (the same player that
// data/make-stats-chunk-golden.py encodes into data/full-profile.statschunk),
// the golden file itself, and small byte builders for hand-made chunks.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/stats/StatsChunkFormat.h"

namespace tesk::statschunktest {

inline StatsChunkContents FullProfile() {
  StatsChunkContents c;
  c.savedAdventureDifficulty = "hArD";
  // Values a statistic of each kind can hold: the flags (global 16,
  // adventure 11, the achievements) 0 or 1.
  for (std::uint32_t i = 0; i < 15; ++i) c.globalStats.push_back(0x10000000u + i);
  c.globalStats.push_back(0xFFFFFFFFu);
  c.globalStats.push_back(1);
  for (std::uint32_t i = 0; i < 13; ++i) c.achievements.push_back(i % 2);
  for (std::uint32_t i = 0; i < 11; ++i) c.adventureStats.push_back(100 + i);
  c.adventureStats.push_back(1);
  c.puzzleStats = {7, 8, 9};
  c.currentCity = "Memphis";
  c.mapStats = {{"b", {1, 2, 3, 4}},
                {"ab", {5, 6, 7, 8}},
                {"a", {9, 10, 11, 12}},
                {"B", {13, 14, 15, 16}},
                {"\xC4gypt", {17, 18, 19, 0xFFFFFFFFu}}};
  c.givenArtifacts = {"Scarab", "Scryer"};
  c.givenFragments = {"ScarabFragment01", "", "ScarabFragment02"};
  c.foundFragments = {"SphinxFragment03"};
  c.currentPathSection = "Memphis_Tyre_02";
  c.trappedThief = "Thief2";
  c.destinationCity = "Tyre";
  c.visitedCities = {"Zemti", "Memphis", "Tyre"};
  c.reachedPathSections = {"Memphis_Tyre_01", "Memphis_Tyre_02"};
  c.lastCompletedArtifact = "Scarab";
  c.foundSunDisc = "SunDisc2";
  c.storyName = "Story03";
  c.givenThieves = {"Thief2", "thief1"};
  c.capturedThieves = {"thief1"};
  c.playedMaps = {"Map01", "map02"};
  c.levelsPlayed = 42;
  c.pathsCompleted = -3;
  c.sunDiscs = {"SunDisc1", "SunDisc2"};
  c.sunDiscCities = {{"a_", "Tyre"}, {"ab", "Memphis"}};
  c.disabledSunDiscs = {"SunDisc0"};
  c.canopicJars = {"CanopicJar01", "CanopicJar03"};
  c.thiefPathSections = {{"Thief2", "Tyre_Ugarit_01"}, {"thief1", "Zemti_Memphis_01"}};
  c.thiefSourceCities = {{"Thief2", "Tyre"}, {"thief1", "Zemti"}};
  c.thiefDestinationCities = {{"Thief2", "Ugarit"}, {"thief1", "Memphis"}};
  c.thiefDirections = {{"Thief2", "WEST"}, {"thief1", "NO_DIRECTION"}};
  c.thiefStates = {{"Thief2", "EVADE_SUN_DISC"}, {"thief1", "ROAM"}};
  c.adventurePlayTime.value = std::bit_cast<double>(std::uint64_t{0x40AD16AAAAAAAAABull});
  c.levelsPlayedAtCliffhanger = 17;
  c.mapHelpPlayed = {{"helpSunDisc", false}, {"HelpThief", true}};
  c.cliffhangerPlayed = true;
  c.thiefSpawnPath = "Tyre_Ugarit";
  c.hasSeenHiddenPathRevealed = true;
  c.viewedFinalCinematicPart1 = false;
  c.viewedFinalCinematicPart2 = true;
  c.wonBonusRegions = {"Levant", "mesopotamia"};
  c.receivedCanopicJar = "CanopicJar03";
  return c;
}

inline std::filesystem::path GoldenChunkPath() {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "game/stats/tests/data/full-profile.statschunk";
}

inline std::string ReadGoldenChunk() {
  std::ifstream in(GoldenChunkPath(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The keys of a case-ignoring map as spelled, in the map's order.
template <typename Map>
std::vector<std::string> KeysAsSpelled(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first.str());
  return keys;
}

// --- byte builders ---------------------------------------------------------------

inline std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string Str(const std::string& s) { return U32(static_cast<std::uint32_t>(s.size())) + s; }
inline std::string Stats(const std::vector<std::uint32_t>& values) {
  std::string out = U32(static_cast<std::uint32_t>(values.size()));
  for (std::uint32_t v : values) out += U32(v);
  return out;
}
inline std::string Names(const std::vector<std::string>& names) {
  std::string out = U32(static_cast<std::uint32_t>(names.size()));
  for (const std::string& n : names) out += Str(n);
  return out;
}

// The chunk of a fresh player, split after each row (rows 1..42, index 0
// unused), so a test can replace or cut one row.
inline std::vector<std::string> FreshRows() {
  std::vector<std::string> rows(43);
  rows[1] = Str(kNoSaveGame);
  rows[2] = Stats(std::vector<std::uint32_t>(17, 0));
  rows[3] = Stats(std::vector<std::uint32_t>(13, 0));
  rows[4] = Stats(std::vector<std::uint32_t>(12, 0));
  rows[5] = Stats(std::vector<std::uint32_t>(3, 0));
  for (int row : {6, 11, 12, 13, 16, 17, 18, 37}) rows[row] = Str("");
  for (int row : {7, 8, 9, 10, 14, 15, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 35}) rows[row] = U32(0);
  for (int row : {22, 23, 34}) rows[row] = U32(0);
  rows[33] = std::string(8, '\0');
  for (int row : {36, 38, 39, 40}) rows[row] = std::string(1, '\0');
  rows[41] = U32(0);
  rows[42] = Str("");
  return rows;
}

inline std::string Join(const std::vector<std::string>& rows, int lastRow = 42) {
  std::string out;
  for (int row = 1; row <= lastRow; ++row) out += rows[row];
  return out;
}

}  // namespace tesk::statschunktest
