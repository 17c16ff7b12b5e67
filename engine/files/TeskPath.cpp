/*
 * Compares, prints and derives paths. Each derived path keeps the alias, and only the relative
 * name changes.
 */
#include "engine/files/TeskPath.h"

#include <strings.h>

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"

namespace tesk {

TeskPath::TeskPath(std::string rootAlias, std::string relativePath)
    : m_relativePath(std::move(relativePath)), m_rootAlias(std::move(rootAlias)) {}

bool TeskPath::operator==(const TeskPath& other) const {
  if (m_rootAlias != other.m_rootAlias) return false;
  // The size test short-circuits strcasecmp, which compares byte by byte while ignoring letter
  // case.
  const bool equalNoCase = m_relativePath.size() == other.m_relativePath.size() &&
                           strcasecmp(m_relativePath.c_str(), other.m_relativePath.c_str()) == 0;
  const bool equalExact = m_relativePath == other.m_relativePath;
  // Exact equality implies the case-blind one, so the two differ only for names such as "A.txt"
  // and "a.txt"; then the log is written and true is answered.
  if (equalNoCase != equalExact) {
    LogSystem::Get().Log(
        "TeskPath: Compared two path names that matched case insensitive but not case sensitive: "
        "\"%s\" == \"%s\"?",
        m_relativePath.c_str(), other.m_relativePath.c_str());
  }
  return equalNoCase;
}

bool TeskPath::operator<(const TeskPath& other) const {
  if (m_rootAlias != other.m_rootAlias) return m_rootAlias < other.m_rootAlias;
  return m_relativePath < other.m_relativePath;
}

UnicodeString TeskPath::ToWideString() const { return NormalizePathWide(WidenString(m_relativePath)); }

TeskPath TeskPath::GetDirectoryPath() const {
  return TeskPath(m_rootAlias, GetDirectoryPart(m_relativePath));
}

TeskPath TeskPath::Join(std::string_view name) const {
  std::string joined = m_relativePath;
  // An empty name gets no separator: "" joined with "x.cfg" gives "x.cfg", and "Maps" gives
  // "Maps/x.cfg" before cleaning.
  if (!joined.empty()) joined += '/';
  joined += name;
  return TeskPath(m_rootAlias, NormalizePath(joined));
}

std::string TeskPath::ToString() const { return m_rootAlias + ":/" + m_relativePath; }

}  // namespace tesk
