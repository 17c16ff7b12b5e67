#pragma once
// The game's profile chunk "Zemti4 Profile Data", version 1. Its data, all
// little-endian, nothing between fields:
//
//   table  seen how-to-play     | table  seen ball colours | table played maps
//   u8     high detail          | f32 music volume         | f32 effects volume
//   string selected ball set    | string selected shooter
//   u32 n, n strings owned ball sets | u32 m, m strings owned shooters
//   u8 x5  viewed wild-ball puzzle, colour-replacer puzzle, reflector, map,
//          artifact minigame helps
//   table  seen artifact usages
//
// string = u32 length + bytes; table = u32 count + count (string name, u8
// flag), names lower case in ascending order. Reading is bounded by the
// chunk's stored bytes: string lengths must be under 4096 and within the
// bytes left, counts must fit the bytes left. Anything else refuses the
// whole chunk (the profile system then logs it once and the defaults
// stay); nothing is applied before the whole chunk has been read.
//
//   ProfileOutput out;  WriteProfileDataChunk(data.GetChunkContents(), out);
//   Zemti4ProfileData::ChunkContents read;
//   ProfileInput in(out.Bytes());
//   if (ReadProfileDataChunk(in, &read)) data.ApplyChunkContents(read);

#include <cstdint>

#include "engine/platform/profile/ProfileChunk.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {

inline constexpr std::uint32_t kProfileDataChunkVersion = 1;
inline constexpr std::uint32_t kMaxProfileDataStringLength = 4095;

void WriteProfileDataChunk(const Zemti4ProfileData::ChunkContents& contents, ProfileOutput& output);
// False when the bytes are not a whole chunk of this layout (then *contents
// is unspecified); the input may hold more bytes after the chunk.
bool ReadProfileDataChunk(ProfileInput& input, Zemti4ProfileData::ChunkContents* contents);

class Zemti4ProfileDataProfileChunk : public ProfileChunk {
 public:
  void SetDefaults(SubsystemImplementation* implementation) override;
  // Reads the whole chunk, then merges it into the data and applies the
  // options; a damaged chunk changes nothing.
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kProfileDataChunkVersion; }
};

}  // namespace tesk
