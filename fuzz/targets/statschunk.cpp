// Fuzz target: the statistics' profile chunk "Stats system" (version 4); the
// input is the chunk's stored bytes. The reader must never read past them;
// a chunk it accepts must write back without leaving anything out and read
// again to equal records, and that second chunk must write back to itself.
// An accepted chunk is then put into a statistics manager just reset, as a
// profile load does: its statistic lists keep their lengths (stored values
// beyond them dropped), every map's records are four, and what the manager
// then saves reads back as it holds it.

#include <cstdint>
#include <string>

#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsChunkFormat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/StatsProfileChunk.h"

using namespace tesk;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

void ApplyToManager(const StatsChunkContents& contents) {
  static StatsManager* manager = new StatsManager;  // kept for the life of the process
  StatsProfileChunk chunk;
  chunk.SetDefaults(manager);
  StatsProfileChunk::Apply(contents, *manager);
  const StatsChunkContents held = StatsProfileChunk::Collect(*manager);
  if (held.globalStats.size() != kGlobalStatCount || held.achievements.size() != kAchievementCount ||
      held.adventureStats.size() != kAdventureStatCount ||
      held.puzzleStats.size() != kPuzzleStatCount)
    fuzz::Fail("a statistic list changed its length");
  for (const auto& [name, values] : held.mapStats)
    if (values.size() != kMapStatCount) fuzz::Fail("the map %s has %zu records", name.c_str(), values.size());
  if (held.mapStats.size() != contents.mapStats.size()) fuzz::Fail("maps were lost or made up");
  if (held.visitedCities != contents.visitedCities || !(held.thiefStates == contents.thiefStates))
    fuzz::Fail("the manager holds other progress than read");
  ProfileOutput out;
  chunk.Write(manager, out);
  ProfileInput in(out.Bytes());
  StatsChunkContents reread;
  std::string problem;
  if (!ReadStatsChunk(in, &reread, &problem)) fuzz::Fail("the manager's chunk was refused: %s", problem.c_str());
  if (!(reread == held)) fuzz::Fail("the manager's chunk read back different records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ProfileInput in(input);
  StatsChunkContents contents;
  std::string problem;
  const bool accepted = ReadStatsChunk(in, &contents, &problem);
  if (in.Position() > input.size() || in.Failed()) fuzz::Fail("the chunk read past its %zu bytes", input.size());
  if (!accepted) {
    if (problem.empty()) fuzz::Fail("a refused chunk gave no reason");
    return 0;
  }
  if (in.Remaining() != 0) fuzz::Fail("an accepted chunk left %zu bytes unread", in.Remaining());

  ProfileOutput out;
  if (WriteStatsChunk(contents, out) != 0) fuzz::Fail("an accepted chunk held a name the writer left out");
  ProfileInput again(out.Bytes());
  StatsChunkContents reread;
  if (!ReadStatsChunk(again, &reread, &problem)) fuzz::Fail("a written chunk was refused: %s", problem.c_str());
  if (!(reread == contents)) fuzz::Fail("a written chunk read back different records");
  ProfileOutput second;
  WriteStatsChunk(reread, second);
  if (second.Bytes() != out.Bytes()) fuzz::Fail("a chunk read back wrote different bytes");
  ApplyToManager(contents);
  return 0;
}
