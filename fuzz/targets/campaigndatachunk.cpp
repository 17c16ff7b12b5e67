// Fuzz target: the campaign data's profile chunk "CampaignData System"
// (version 1, the player's recent levels); the input is the chunk's stored
// bytes. The reader must never read past them, must refuse a damaged chunk
// with a reason and leave the list as it was, and a chunk it accepts is in
// the one form the writer makes: written back it gives the same bytes. The
// accepted chunk then goes through the profile chunk into a manager just
// reset, whose own chunk writes the same bytes again.

#include <cstdint>
#include <string>

#include "engine/core/console/GameVar.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignDataProfileChunk.h"

using namespace tesk;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ProfileInput in(input);
  const StringPairList before = {{"Battle", "Kept"}};
  StringPairList list = before;
  std::string problem;
  const bool accepted = ReadStringPairList(in, list, &problem);
  if (in.Position() > input.size() || in.Failed()) fuzz::Fail("the chunk read past its %zu bytes", input.size());
  if (!accepted) {
    if (problem.empty()) fuzz::Fail("a refused chunk gave no reason");
    if (list != before) fuzz::Fail("a refused chunk changed the list");
    return 0;
  }
  if (in.Remaining() != 0) fuzz::Fail("an accepted chunk left %zu bytes unread", in.Remaining());
  if (list.empty() || list.front() != before.front()) fuzz::Fail("the stored levels were not put behind the list");
  list.erase(list.begin());
  ProfileOutput out;
  WriteStringPairList(out, list);
  if (out.Bytes() != input) fuzz::Fail("an accepted chunk wrote back other bytes");

  static CampaignDataManager* manager = new CampaignDataManager;  // kept for the life of the process
  CampaignDataManagerProfileChunk chunk;
  chunk.SetDefaults(manager);
  ProfileInput again(input);
  if (!chunk.Read(manager, again)) fuzz::Fail("the profile chunk refused what the reader accepted");
  // The manager keeps the most recent "MaxRecentLevelCount" levels read.
  const std::size_t limit = static_cast<std::size_t>(tesk::MaxRecentLevelCount.value);
  if (list.size() > limit) list.resize(limit);
  if (manager->GetRecentLevels().size() != list.size()) fuzz::Fail("the manager holds another number of levels");
  ProfileOutput kept;
  WriteStringPairList(kept, list);
  ProfileOutput saved;
  chunk.Write(manager, saved);
  if (saved.Bytes() != kept.Bytes()) fuzz::Fail("the manager's chunk wrote other levels than it kept");
  return 0;
}
