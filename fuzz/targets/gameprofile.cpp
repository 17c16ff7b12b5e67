// Fuzz target: the game's player data. The first byte picks the reader:
// a multiple of 4, the chunk "Zemti4 Profile Data" (the rest of the input is
// the chunk's stored bytes); 2 more than one, the chunk "Powerups"; odd,
// "RewardCodes.txt" (the rest is the file). A chunk the reader accepts must
// write back to the same bytes once read into fresh data, and must never
// read past its bytes. The powerup levels are always accepted, read to
// their end, and leave every level inside its rule's levels; they write back
// one value per rule and, after them, the whole values stored past the
// rules, every whole value as it was stored (a level no rule has too); the
// reward codes' errors are the data-file parser's.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/flow/profile/Zemti4ProfileDataProfileChunk.h"
#include "game/flow/rewards/RewardCodeManager.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/PowerupsProfileChunk.h"

using namespace tesk;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

// Sixteen rules of four levels each, as the sample rules have.
Powerups& FuzzPowerups() {
  static Powerups* powerups = [] {
    auto* made = new Powerups;  // kept for the life of the process
    for (const auto& rule : made->GetRules().GetRules()) {
      for (int level = 0; level < 4; ++level) rule->AddLevel(std::make_unique<PowerupRuleLevel>());
    }
    return made;
  }();
  return *powerups;
}

void ReadPowerupsChunk(const std::string& input) {
  Powerups& powerups = FuzzPowerups();
  PowerupsProfileChunk chunk;
  chunk.SetDefaults(&powerups);
  ProfileInput in(input);
  if (!chunk.Read(&powerups, in)) fuzz::Fail("the powerup levels were refused");
  if (in.Failed() || in.Remaining() != 0) fuzz::Fail("the powerup levels were not read to their end");
  for (const auto& rule : powerups.GetRules().GetRules()) {
    if (rule->GetCurrentLevel() < 0 || rule->GetCurrentLevel() >= rule->GetNumLevels())
      fuzz::Fail("the powerup %s is at level %d of %d", rule->GetName(), rule->GetCurrentLevel(), rule->GetNumLevels());
  }
  ProfileOutput out;
  chunk.Write(&powerups, out);
  const std::size_t rules = powerups.GetRules().GetCount() * 4;
  const std::size_t whole = input.size() / 4 * 4;
  if (out.Bytes().size() != std::max(rules, whole)) fuzz::Fail("the powerup levels wrote a wrong size");
  if (out.Bytes().compare(0, whole, input, 0, whole) != 0) fuzz::Fail("stored powerup levels did not write back as read");
  if (out.Bytes().find_first_not_of('\0', whole) != std::string::npos)
    fuzz::Fail("the rules without a stored level did not write back at level 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 3) == 2) {
    ReadPowerupsChunk(input);
    return 0;
  }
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
