#pragma once
// The adventure progress keeps names of cities, fragments, sun discs,
// thieves and jars in lists that hold each name once, compared ignoring
// ASCII case, in the order they were first added, with the spelling first
// added:
//
//   AddName(visited, "Memphis");   // true
//   AddName(visited, "MEMPHIS");   // false: already held
//   ContainsName(visited, "memphis");
//   ReleaseStorage(visited);       // empty, and its storage given back

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NoCaseString.h"

namespace tesk {

inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

inline bool ContainsName(const std::vector<std::string>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& held) { return SameName(held, name); });
}

// Appends the name unless the list holds it; answers whether it was added.
inline bool AddName(std::vector<std::string>& list, const std::string& name) {
  if (ContainsName(list, name)) return false;
  list.push_back(name);
  return true;
}

// Empties a record and gives its storage back.
template <class Record>
void ReleaseStorage(Record& record) {
  Record().swap(record);
}

}  // namespace tesk
