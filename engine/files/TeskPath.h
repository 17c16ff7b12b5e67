#pragma once
// TeskPath: how every file of the engine and the game is named. A path is a
// root alias (the name under which file trees are mounted: "GamePath",
// "GameDataPath", "RawGameDataPath", "UserDataPath", "ProfileDataPath",
// "Logs", "AbsolutePath") and a relative name below that alias's roots, with
// "/" separators and no leading or trailing separator. Callers clean
// relative names with NormalizePath before building a path; the file system
// does not clean them again.
//
//   TeskPath path("UserDataPath", "GameVars.txt");
//   LogSystem::Get().Log("Reading %s", path.ToString().c_str());  // UserDataPath:/GameVars.txt
//
// Equality ignores the case of the relative name (and logs when only case
// differs); ordering is exact, alias first. Ordered sets of paths therefore
// keep "A.txt" and "a.txt" apart.

#include <string>
#include <string_view>

#include "engine/core/UnicodeString.h"

namespace tesk {

class TeskPath {
 public:
  TeskPath() = default;
  TeskPath(std::string rootAlias, std::string relativePath);

  const std::string& GetRelativePath() const { return m_relativePath; }
  const std::string& GetRootAlias() const { return m_rootAlias; }
  void SetRelativePath(std::string relativePath) { m_relativePath = std::move(relativePath); }
  void SetRootAlias(std::string rootAlias) { m_rootAlias = std::move(rootAlias); }

  // Aliases equal exactly, relative names equal ignoring case. When the
  // names match only ignoring case the log says so; the answer is still true.
  bool operator==(const TeskPath& other) const;
  bool operator!=(const TeskPath& other) const { return !(*this == other); }
  // Alias first, then relative name; both compared exactly.
  bool operator<(const TeskPath& other) const;

  // The relative name widened byte by byte and cleaned.
  UnicodeString ToWideString() const;

  // The folder holding this path: same alias, the relative name before its
  // last "/" (cleaned); empty when there is no "/".
  TeskPath GetDirectoryPath() const;

  // A path of the same alias with `name` appended below this one ("/"
  // between, the result cleaned).
  TeskPath Join(std::string_view name) const;

  // The name as messages write it: alias, ":/", relative name.
  std::string ToString() const;

 private:
  std::string m_relativePath;
  std::string m_rootAlias;
};

}  // namespace tesk
