/*
 * Moves the "Stats system" profile chunk between the manager and the profile, by way of
 * StatsChunkContents. Collect copies the manager's saved fields and its statistics' values into a
 * contents record, and Write passes that record to WriteStatsChunk. Read parses the chunk with
 * ReadStatsChunk, copies the result back with Apply, and then calls OnProfileLoaded. SetDefaults
 * runs the manager's reset and also empties the fields that the reset leaves to the read. Each
 * entry point works only on a StatsManager, which it reaches through the friend access to its
 * private fields.
 */
#include "game/stats/StatsProfileChunk.h"

#include <memory>
#include <stdexcept>

#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileText.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

// The creator makes a fresh chunk for the name "Stats system". StatsManager.cpp calls
// RegisterStatsProfileChunk, which reads this flag, so the registration comes along wherever the
// manager does.
const bool s_registered = RegisterProfileChunkCreator(
    kStatsSubsystemName, [] { return std::unique_ptr<ProfileChunk>(new StatsProfileChunk); });

// Gives null for any other subsystem. Each entry point then stops at once, and Read returns false.
StatsManager* AsManager(SubsystemImplementation* implementation) {
  return dynamic_cast<StatsManager*>(implementation);
}

// Keeps one value per statistic, in list order, which is the order that ReadValuesInto gives them
// back.
StatsChunkContents::Values ValuesOf(const StatsManager::StatList& stats) {
  StatsChunkContents::Values values;
  values.reserve(stats.size());
  for (const auto& stat : stats) values.push_back(stat->GetValue());
  return values;
}

// Each statistic reads its own 4 bytes, as from the profile; values beyond
// the list's length are dropped.
void ReadValuesInto(const StatsChunkContents::Values& values, StatsManager::StatList& stats) {
  // Only the shorter length is used. For example, 13 saved values and a list of 10 read 10 values
  // and drop the last 3. Saved values for 10 statistics in a list of 13 leave the last 3
  // statistics as they were. An empty list on either side reads nothing.
  const std::size_t n = values.size() < stats.size() ? values.size() : stats.size();
  if (n == 0) return;
  // The values go through a byte buffer because ReadBinary only takes a ProfileInput. Each value
  // is written as 4 bytes and read back in the same order, so statistic i gets value i.
  ProfileOutput bytes;
  for (std::size_t i = 0; i < n; ++i) bytes.WriteU32(values[i]);
  ProfileInput in(bytes.Bytes());
  for (std::size_t i = 0; i < n; ++i) stats[i]->ReadBinary(in);
}

}  // namespace

bool RegisterStatsProfileChunk() { return s_registered; }

// Map records are copied under their records name, byte for byte. Values are copied and not the
// statistics, so the contents record owns nothing from the manager.
StatsChunkContents StatsProfileChunk::Collect(const StatsManager& m) {
  StatsChunkContents c;
  c.savedAdventureDifficulty = m.m_savedAdventureDifficulty;
  c.globalStats = ValuesOf(m.m_globalStats);
  c.achievements = ValuesOf(m.m_achievements);
  c.adventureStats = ValuesOf(m.m_adventureStats);
  c.puzzleStats = ValuesOf(m.m_puzzleStats);
  c.currentCity = m.m_currentCity;
  for (const auto& [name, stats] : m.m_mapStats) c.mapStats[name] = ValuesOf(stats);
  c.givenArtifacts = m.m_givenArtifacts;
  c.givenFragments = m.m_givenFragments;
  c.foundFragments = m.m_foundFragments;
  c.currentPathSection = m.m_currentPathSection;
  c.trappedThief = m.m_trappedThief;
  c.destinationCity = m.m_destinationCity;
  c.visitedCities = m.m_visitedCities;
  c.reachedPathSections = m.m_reachedPathSections;
  c.lastCompletedArtifact = m.m_lastCompletedArtifact;
  c.foundSunDisc = m.m_foundSunDisc;
  c.storyName = m.m_storyName;
  c.givenThieves = m.m_givenThieves;
  c.capturedThieves = m.m_capturedThieves;
  c.playedMaps = m.m_playedMaps;
  c.levelsPlayed = m.m_levelsPlayed;
  c.pathsCompleted = m.m_pathsCompleted;
  c.sunDiscs = m.m_sunDiscs;
  c.sunDiscCities = m.m_sunDiscCities;
  c.disabledSunDiscs = m.m_disabledSunDiscs;
  c.canopicJars = m.m_canopicJars;
  c.thiefPathSections = m.m_thiefPathSections;
  c.thiefSourceCities = m.m_thiefSourceCities;
  c.thiefDestinationCities = m.m_thiefDestinationCities;
  c.thiefDirections = m.m_thiefDirections;
  c.thiefStates = m.m_thiefStates;
  c.adventurePlayTime.value = m.m_adventurePlayTime;
  c.levelsPlayedAtCliffhanger = m.m_levelsPlayedAtCliffhanger;
  c.mapHelpPlayed = m.m_mapHelpPlayed;
  c.cliffhangerPlayed = m.m_cliffhangerPlayed;
  c.thiefSpawnPath = m.m_thiefSpawnPath;
  c.hasSeenHiddenPathRevealed = m.m_hasSeenHiddenPathRevealed;
  c.viewedFinalCinematicPart1 = m.m_viewedFinalCinematicPart1;
  c.viewedFinalCinematicPart2 = m.m_viewedFinalCinematicPart2;
  c.wonBonusRegions = m.m_wonBonusRegions;
  c.receivedCanopicJar = m.m_receivedCanopicJar;
  return c;
}

// The stat lists must already be built, as the reset builds them. A list left empty takes no
// values.
void StatsProfileChunk::Apply(const StatsChunkContents& c, StatsManager& m) {
  m.m_savedAdventureDifficulty = c.savedAdventureDifficulty;
  ReadValuesInto(c.globalStats, m.m_globalStats);
  ReadValuesInto(c.achievements, m.m_achievements);
  ReadValuesInto(c.adventureStats, m.m_adventureStats);
  ReadValuesInto(c.puzzleStats, m.m_puzzleStats);
  m.m_currentCity = c.currentCity;
  // A saved map with no records yet gets a fresh AddMapStats list before its values are read into
  // it.
  for (const auto& [name, values] : c.mapStats) ReadValuesInto(values, m.GetOrCreateMapStats(name));
  m.m_givenArtifacts = c.givenArtifacts;
  m.m_givenFragments = c.givenFragments;
  m.m_foundFragments = c.foundFragments;
  m.m_currentPathSection = c.currentPathSection;
  m.m_trappedThief = c.trappedThief;
  m.m_destinationCity = c.destinationCity;
  m.m_visitedCities = c.visitedCities;
  m.m_reachedPathSections = c.reachedPathSections;
  m.m_lastCompletedArtifact = c.lastCompletedArtifact;
  m.m_foundSunDisc = c.foundSunDisc;
  m.m_storyName = c.storyName;
  m.m_givenThieves = c.givenThieves;
  m.m_capturedThieves = c.capturedThieves;
  m.m_playedMaps = c.playedMaps;
  m.m_levelsPlayed = c.levelsPlayed;
  m.m_pathsCompleted = c.pathsCompleted;
  m.m_sunDiscs = c.sunDiscs;
  m.m_sunDiscCities = c.sunDiscCities;
  m.m_disabledSunDiscs = c.disabledSunDiscs;
  m.m_canopicJars = c.canopicJars;
  m.m_thiefPathSections = c.thiefPathSections;
  m.m_thiefSourceCities = c.thiefSourceCities;
  m.m_thiefDestinationCities = c.thiefDestinationCities;
  m.m_thiefDirections = c.thiefDirections;
  m.m_thiefStates = c.thiefStates;
  m.m_adventurePlayTime = c.adventurePlayTime.value;
  m.m_levelsPlayedAtCliffhanger = c.levelsPlayedAtCliffhanger;
  m.m_mapHelpPlayed = c.mapHelpPlayed;
  m.m_cliffhangerPlayed = c.cliffhangerPlayed;
  m.m_thiefSpawnPath = c.thiefSpawnPath;
  m.m_hasSeenHiddenPathRevealed = c.hasSeenHiddenPathRevealed;
  m.m_viewedFinalCinematicPart1 = c.viewedFinalCinematicPart1;
  m.m_viewedFinalCinematicPart2 = c.viewedFinalCinematicPart2;
  m.m_wonBonusRegions = c.wonBonusRegions;
  m.m_receivedCanopicJar = c.receivedCanopicJar;
}

void StatsProfileChunk::SetDefaults(SubsystemImplementation* implementation) {
  StatsManager* manager = AsManager(implementation);
  if (!manager) return;
  // Rebuilds every statistic and empties most of the progress. The lines below empty the rest.
  manager->ResetStats();
  // The reset leaves these to the read that normally follows; a profile
  // without the chunk, or with one refused, must not keep the previous
  // player's thieves and paths.
  manager->m_pathsCompleted = 0;
  manager->m_givenThieves.clear();
  manager->m_capturedThieves.clear();
  manager->m_thiefSourceCities.clear();
  manager->m_thiefDestinationCities.clear();
  manager->m_thiefDirections.clear();
  manager->m_thiefStates.clear();
  manager->m_hasSeenHiddenPathRevealed = false;
}

// Read returns false only for another subsystem. A chunk that does not parse throws, with
// ReadStatsChunk's message, so no partly read contents are ever applied.
bool StatsProfileChunk::Read(SubsystemImplementation* implementation, ProfileInput& input) {
  StatsManager* manager = AsManager(implementation);
  if (!manager) return false;
  StatsChunkContents contents;
  std::string problem;
  if (!ReadStatsChunk(input, &contents, &problem)) throw std::runtime_error(problem);
  Apply(contents, *manager);
  // Runs after Apply, so the coin count, the rank text and the continue button show the values
  // just read.
  manager->OnProfileLoaded();
  return true;
}

void StatsProfileChunk::Write(SubsystemImplementation* implementation, ProfileOutput& output) {
  StatsManager* manager = AsManager(implementation);
  if (!manager) return;
  // WriteStatsChunk reports how many names it left out as too long. These are names of
  // kMaxStatsChunkString + 1 bytes or more. The rest of the chunk is still written.
  const std::size_t dropped = WriteStatsChunk(Collect(*manager), output);
  if (dropped != 0)
    ProfileLogWarning(ProfileFormat("The statistics left out %zu names of %u bytes or more: a profile "
                                    "cannot hold them.",
                                    dropped, kMaxStatsChunkString + 1));
}

}  // namespace tesk
