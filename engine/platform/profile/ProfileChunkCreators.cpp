/*
 * Keeps a case-blind map from subsystem name to chunk creator. Add overwrites an earlier creator,
 * while Has and Create treat an empty creator like a missing one.
 */
#include "engine/platform/profile/ProfileChunkCreators.h"

namespace tesk {

bool ProfileChunkCreators::Add(const NoCaseString& name, ProfileChunkCreator creator) {
  m_creators[name] = std::move(creator);
  return true;
}

bool ProfileChunkCreators::Has(std::string_view name) const {
  auto it = m_creators.find(NoCaseString(name));
  return it != m_creators.end() && it->second;
}

std::unique_ptr<ProfileChunk> ProfileChunkCreators::Create(std::string_view name) const {
  auto it = m_creators.find(NoCaseString(name));
  if (it == m_creators.end() || !it->second) return nullptr;
  return it->second();
}

ProfileChunkCreators& GetProfileChunkCreators() {
  // A function-local static is built on the first call, so registrations made during other files'
  // static initialisation find it ready.
  static ProfileChunkCreators creators;
  return creators;
}

bool RegisterProfileChunkCreator(const NoCaseString& name, ProfileChunkCreator creator) {
  return GetProfileChunkCreators().Add(name, std::move(creator));
}

}  // namespace tesk
