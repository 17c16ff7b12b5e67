#pragma once
// The profile chunk "CampaignData System", version 1: the player's recent
// adventure levels (CampaignDataManager's recent-level list), so that the
// level choice keeps avoiding them across runs of the game. Payload, all
// numbers little-endian: a u32 count, then per entry, most recent first, the
// level type and the level name, each a u32 length and that many bytes.
//
//   ProfileOutput out;  WriteStringPairList(out, {{"Classic", "Dunes"}});
//   ProfileInput in(out.Bytes());
//   StringPairList read;  std::string why;
//   if (!ReadStringPairList(in, read, &why)) { /* damaged: why says how */ }
//
// The reader trusts nothing it reads: the count and every length are
// checked against the bytes the chunk really holds before anything is
// allocated, so a damaged chunk is refused whole (the profile system then
// logs it once and the list stays empty) and never leaves half a list.
// The manager keeps the "MaxRecentLevelCount" most recent stored levels
// (all of them with a negative limit): a longer list is checked whole but
// only those are kept, so a huge stored list costs no memory and is not
// written back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

inline constexpr std::uint32_t kCampaignDataProfileChunkVersion = 1;
// Texts of this many bytes or more are refused, as the engine's binary
// string read refuses them.
inline constexpr std::uint32_t kMaxProfileStringLength = 4096;

using StringPairList = std::vector<std::pair<std::string, std::string>>;

// Count, then the pairs in list order; a pair with a text of 4096 bytes or
// more is left out.
void WriteStringPairList(ProfileOutput& output, const StringPairList& list);
// Appends the first `keep` stored pairs to list (the rest are checked, not
// kept) and answers true; on a damaged payload (a count or length beyond the
// bytes left, a length of 4096 or more, bytes left over) answers false with
// the reason in *problem and list unchanged.
bool ReadStringPairList(ProfileInput& input, StringPairList& list, std::string* problem = nullptr,
                        std::size_t keep = SIZE_MAX);

class CampaignDataManagerProfileChunk : public ProfileChunk {
 public:
  // Empties the recent-level list.
  void SetDefaults(SubsystemImplementation* implementation) override;
  // Appends the stored levels behind what the list holds (no trimming: the
  // next level handed out trims it); a damaged payload throws with the reason.
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kCampaignDataProfileChunkVersion; }
};

}  // namespace tesk
