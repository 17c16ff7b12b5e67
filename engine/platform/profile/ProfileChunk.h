#pragma once
// ProfileChunk: one subsystem's per-player data inside a profile file. Each
// subsystem that keeps player data registers a creator for its chunk under
// its subsystem name (RegisterProfileChunkCreator); the profile system makes
// a chunk for one operation, hands it the subsystem's implementation and
// deletes it right after.
//
// Write serialises the subsystem's values into an in-memory buffer; only a
// chunk whose Write returned normally is stored. Read gets a bounded view of
// exactly the bytes stored for the chunk. It answers false when the data are
// not acceptable (a read past the end, values out of range); the profile
// system also treats unread bytes left in the view as a bad chunk, and in
// either case calls SetDefaults again so the subsystem never keeps half of a
// damaged chunk. A careful Read reads into locals, validates, then applies.

#include <cstdint>

#include "engine/platform/profile/ProfileStreams.h"

namespace tesk {

class SubsystemImplementation;

class ProfileChunk {
 public:
  virtual ~ProfileChunk() = default;
  virtual void SetDefaults(SubsystemImplementation* implementation) = 0;
  virtual bool Read(SubsystemImplementation* implementation, ProfileInput& input) = 0;
  virtual void Write(SubsystemImplementation* implementation, ProfileOutput& output) = 0;
  virtual std::uint32_t GetVersion() const = 0;
};

}  // namespace tesk
