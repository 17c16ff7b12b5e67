#pragma once
// The registry of profile chunk creators: subsystem name (ignoring case) to a
// function that makes a new chunk of that subsystem. Subsystems fill the
// global registry at static initialisation:
//
//   static const bool s_registered = RegisterProfileChunkCreator(
//       "GameRenderWindow", [] { return std::unique_ptr<ProfileChunk>(new MyChunk); });
//
// A profile system can also be given a registry of its own (tests do).

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "engine/core/NoCaseString.h"
#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

using ProfileChunkCreator = std::function<std::unique_ptr<ProfileChunk>()>;

class ProfileChunkCreators {
 public:
  // Adds or replaces the creator of name; always true.
  bool Add(const NoCaseString& name, ProfileChunkCreator creator);
  bool Has(std::string_view name) const;
  // A new chunk, or null when no creator is registered under name.
  std::unique_ptr<ProfileChunk> Create(std::string_view name) const;

 private:
  std::map<NoCaseString, ProfileChunkCreator> m_creators;
};

// The program's registry, built on first use.
ProfileChunkCreators& GetProfileChunkCreators();

bool RegisterProfileChunkCreator(const NoCaseString& name, ProfileChunkCreator creator);

}  // namespace tesk
