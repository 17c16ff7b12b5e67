/*
 * Accepts a data-file name only when it has no colon and, after NormalizePath, no component equal
 * to ".."; JoinDataFileName joins only names that pass.
 */
#include "engine/files/DataFileNames.h"

#include "engine/core/StringHelpers.h"

namespace tesk {

bool IsContainedDataFileName(const std::string& name) {
  if (name.find(':') != std::string::npos) return false;
  const std::string cleaned = NormalizePath(name);
  std::size_t start = 0;
  // Running once past the last slash checks the final component too: "a/.." tests "a", then "..",
  // and is refused.
  while (start <= cleaned.size()) {
    std::size_t slash = cleaned.find('/', start);
    if (slash == std::string::npos) slash = cleaned.size();
    if (slash - start == 2 && cleaned.compare(start, 2, "..") == 0) return false;
    start = slash + 1;
  }
  return true;
}

bool JoinDataFileName(const TeskPath& folder, const std::string& name, TeskPath& out) {
  if (!IsContainedDataFileName(name)) return false;
  out = folder.Join(NormalizePath(name));
  return true;
}

}  // namespace tesk
