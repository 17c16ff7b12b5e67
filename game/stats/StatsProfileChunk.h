#pragma once
// StatsProfileChunk: the statistics manager's part of a player profile, the
// chunk "Stats system", version 4 (layout in StatsChunkFormat.h). The
// profile system makes one for each reset, read or write:
//   - SetDefaults rebuilds every statistic and empties the progress
//     (StatsManager::ResetStats), and empties the saved records the reset
//     leaves for the read (thieves, completed paths, the hidden path flag),
//     so a player without a readable chunk starts as a new one;
//   - Read takes the whole chunk into a StatsChunkContents first; only a
//     chunk read exactly to its end is applied to the manager, followed by
//     StatsManager::OnProfileLoaded. A short or damaged chunk is refused
//     whole by throwing an error that says what was wrong; the profile
//     system logs it once and resets the manager again, so nothing of it is
//     kept and OnProfileLoaded does not run;
//   - Write collects the manager's records and writes them.
//
//   StatsChunkContents saved = StatsProfileChunk::Collect(*GetStatsManager());
//   StatsProfileChunk::Apply(saved, other);   // other was just reset

#include <cstdint>

#include "engine/platform/profile/ProfileChunk.h"
#include "game/stats/StatsChunkFormat.h"

namespace tesk {

class StatsManager;

class StatsProfileChunk : public ProfileChunk {
 public:
  void SetDefaults(SubsystemImplementation* implementation) override;
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kStatsChunkVersion; }

  // Every saved record of the manager.
  static StatsChunkContents Collect(const StatsManager& manager);
  // Puts the records into a manager whose statistics were just rebuilt:
  // each statistic list takes as many stored values as it has statistics
  // (stored values beyond its length are dropped, missing ones leave their
  // statistics at the start value); the per-map records are made with their
  // definitions and stay unconnected. Does not run OnProfileLoaded.
  static void Apply(const StatsChunkContents& contents, StatsManager& manager);
};

// Makes sure the chunk's creator is registered under "Stats system" (it is
// at static initialisation; calling this keeps the registration linked).
bool RegisterStatsProfileChunk();

}  // namespace tesk
