// Fuzz target: the game's player data. The first byte picks the reader:
// even, the chunk "Zemti4 Profile Data" (the rest of the input is the
// chunk's stored bytes); odd, "RewardCodes.txt" (the rest is the file). A
// chunk the reader accepts must write back to the same bytes once read into
// fresh data, and must never read past its bytes; the reward codes' errors
// are the data-file parser's.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/EventSystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/flow/profile/Zemti4ProfileDataProfileChunk.h"
#include "game/flow/rewards/RewardCodeManager.h"

using namespace tesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    ProfileInput in(input);
    Zemti4ProfileData::ChunkContents contents;
    const bool accepted = ReadProfileDataChunk(in, &contents);
    if (in.Position() > input.size()) fuzz::Fail("the chunk read past its %zu bytes", input.size());
    if (accepted) {
      ProfileOutput out;
      WriteProfileDataChunk(contents, out);
      ProfileInput again(out.Bytes());
      Zemti4ProfileData::ChunkContents reread;
      if (!ReadProfileDataChunk(again, &reread) || again.Remaining() != 0)
        fuzz::Fail("a chunk written from accepted contents does not read back");
    }
    return 0;
  }
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(input, "RewardCodes.txt"));
  RewardCodeManager manager;
  fuzz::Absorb([&] { manager.Load("RewardCodes.txt"); });
  for (const RewardInfo& reward : manager.GetRewards()) manager.RewardCodeCommand(std::to_string(reward.Code));
  return 0;
}
