// Fuzz target: the statistics' profile chunk "Stats system" (version 4); the
// input is the chunk's stored bytes. The reader must never read past them;
// a chunk it accepts must write back without leaving anything out and read
// again to equal records, and that second chunk must write back to itself.

#include <cstdint>
#include <string>

#include "engine/platform/profile/ProfileStreams.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/stats/StatsChunkFormat.h"

using namespace tesk;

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
  return 0;
}
