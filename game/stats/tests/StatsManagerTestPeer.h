/*
 * Gives tests read and write access to a StatsManager's private records and lets them run its
 * subscription step, and records the events a test names. StatsManagerTestPeer keeps only a
 * reference to one manager, and each accessor returns a reference into it, so a test can set state
 * before a manager step and read the result afterwards. EventRecorder connects one handler per
 * name when it is built. It appends to its public lists as events are delivered, and it
 * disconnects all of them when it is destroyed.
 */
#pragma once
// Test access to a StatsManager's private records and steps, and a
// recorder of the events a test cares about (name, and whether it reached
// its handler on the thread that was then the main thread).

#include <boost/signals2/connection.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EventSystem.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatsManager.h"

namespace tesk {

class StatsManagerTestPeer {
 public:
  // Holds a reference, not a copy, so the manager must outlive the peer, and every change made
  // through it lands in that manager.
  explicit StatsManagerTestPeer(StatsManager& manager) : m(manager) {}

  // Runs the manager's private subscription step. The tests call it after ResetStats, before they
  // fire events the manager handles.
  void Subscribe() { m.SubscribeEvents(); }

  // Each accessor returns a mutable reference. Assigning through it replaces the manager's field
  // directly, with none of the manager's own bookkeeping or events.
  std::string& currentCity() { return m.m_currentCity; }
  std::string& currentPathSection() { return m.m_currentPathSection; }
  std::string& destinationCity() { return m.m_destinationCity; }
  std::string& trappedThief() { return m.m_trappedThief; }
  std::string& foundSunDisc() { return m.m_foundSunDisc; }
  std::string& receivedCanopicJar() { return m.m_receivedCanopicJar; }
  std::string& thiefSpawnPath() { return m.m_thiefSpawnPath; }
  std::string& storyName() { return m.m_storyName; }
  std::string& tutorialName() { return m.m_tutorialName; }
  std::string& savedAdventureDifficulty() { return m.m_savedAdventureDifficulty; }
  std::string& lastGivenFragment() { return m.m_lastGivenFragment; }
  std::string& lastCompletedArtifact() { return m.m_lastCompletedArtifact; }
  std::int32_t& levelsPlayed() { return m.m_levelsPlayed; }
  std::int32_t& pathsCompleted() { return m.m_pathsCompleted; }
  std::int32_t& levelsPlayedAtCliffhanger() { return m.m_levelsPlayedAtCliffhanger; }
  double& adventurePlayTime() { return m.m_adventurePlayTime; }
  bool& cliffhangerPlayed() { return m.m_cliffhangerPlayed; }
  bool& hasSeenHiddenPathRevealed() { return m.m_hasSeenHiddenPathRevealed; }
  // The list and map accessors expose the containers themselves, so a test can pre-fill them, for
  // example with seventeen visited cities, to bring a count to the edge of a threshold.
  StatsManager::NameList& visitedCities() { return m.m_visitedCities; }
  StatsManager::NameList& reachedPathSections() { return m.m_reachedPathSections; }
  StatsManager::NameList& playedMaps() { return m.m_playedMaps; }
  StatsManager::NameList& givenArtifacts() { return m.m_givenArtifacts; }
  StatsManager::NameList& givenFragments() { return m.m_givenFragments; }
  StatsManager::NameList& foundFragments() { return m.m_foundFragments; }
  StatsManager::NameList& sunDiscs() { return m.m_sunDiscs; }
  StatsManager::NameList& disabledSunDiscs() { return m.m_disabledSunDiscs; }
  StatsManager::NameList& givenThieves() { return m.m_givenThieves; }
  StatsManager::NameList& capturedThieves() { return m.m_capturedThieves; }
  StatsManager::NameList& canopicJars() { return m.m_canopicJars; }
  StatsManager::NameList& wonBonusRegions() { return m.m_wonBonusRegions; }
  StatsManager::NameMap& sunDiscCities() { return m.m_sunDiscCities; }
  StatsManager::NameMap& thiefPathSections() { return m.m_thiefPathSections; }
  StatsManager::NameMap& thiefDirections() { return m.m_thiefDirections; }
  StatsManager::NameMap& thiefStates() { return m.m_thiefStates; }
  std::map<NoCaseString, bool>& mapHelpPlayed() { return m.m_mapHelpPlayed; }
  StatsManager::StatList& adventureStats() { return m.m_adventureStats; }
  StatsManager::StatList& puzzleStats() { return m.m_puzzleStats; }
  StatsManager::StatList& achievements() { return m.m_achievements; }
  // Returns a reference to the pointer itself, so a test can point the manager at another list or
  // at none, not just edit the current one.
  StatsManager::StatList*& currentMapStats() { return m.m_currentMapStats; }
  // Lets a test install its own RankTable before a reset, so the ranks shown come from text the
  // test controls.
  std::unique_ptr<RankTable>& rankTable() { return m.m_rankTable; }
  std::string& campaignPlayed() { return m.m_campaignPlayed; }
  std::uint32_t& campaignRunScore() { return m.m_campaignRunScore; }
  bool& levelJoinsCampaign() { return m.m_levelJoinsCampaign; }

 private:
  StatsManager& m;
};

// Records, in order, the events of the given names as their plain handlers
// (group 0) see them, and whether each arrived on the main thread.
class EventRecorder {
 public:
  // Takes the names by value. Each handler captures this recorder and its own copy of the name, so
  // the recorder must stay at its address for as long as its connections live.
  explicit EventRecorder(std::vector<std::string> names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams&) {
        // Appended at delivery, so the order is the order in which handlers ran, and an event
        // delivered twice appears twice.
        heard.push_back(name);
        // Tested when the handler runs, not when the event was fired, so a posted event counts as
        // on the main thread once it is delivered there.
        if (!EventSystem::Get().IsOnMainThread()) offMainThread.push_back(name);
      }));
    }
  }
  std::vector<std::string> heard;
  std::vector<std::string> offMainThread;

 private:
  // Scoped connections disconnect in the recorder's destructor, so a recorder built inside a loop
  // body stops hearing events when that iteration ends.
  std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace tesk
