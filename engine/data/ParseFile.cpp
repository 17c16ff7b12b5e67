#include "engine/data/ParseFile.h"

#include <strings.h>

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "engine/files/commonFileIOHelpers.h"

namespace tesk {
namespace {

bool SameFile(const TeskPath& a, const TeskPath& b) {
  return a.GetRootAlias() == b.GetRootAlias() &&
         strcasecmp(a.GetRelativePath().c_str(), b.GetRelativePath().c_str()) == 0;
}

std::string ChainText(const std::vector<TeskPath>& chain, const TeskPath& last) {
  std::string text;
  for (const TeskPath& p : chain) text += p.GetRelativePath() + " -> ";
  return text + last.GetRelativePath();
}

// Directives the expansion of one outermost file may still replace (files
// that include others many times over, level after level, would otherwise
// take without bound); set by the outermost expansion on this thread.
thread_local int t_includesLeft = 0;
// Bytes the expansion of one outermost file may still produce, counted at
// every level of nesting.
thread_local std::size_t t_bytesLeft = 0;
// The most one outermost file's expansion may produce (ExpansionBound).
thread_local std::size_t t_expansionBound = ParseFile::kMaxExpandedSize;

std::string SizeText(std::size_t bytes) {
  return bytes % (std::size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                             : std::to_string(bytes) + " bytes";
}

// The file's length, before anything of it is read: the 64-bit size of its
// place on disk or in a pack where there is one (the handle's is 32 bits).
std::uint64_t LengthOf(const PlatformFileSystem& files, const TeskPath& path, const TeskFile& file) {
  std::uint64_t size = 0;
  if (files.GetRealFileLocation(path, nullptr, nullptr, &size)) return std::max<std::uint64_t>(size, file.GetSize());
  return file.GetSize();
}

}  // namespace

ParseFile::ParseFile(const TeskPath& path, int errorMode, int expandIncludes)
    : ParseBuffer(path.GetRelativePath(), errorMode), m_path(path) {
  Load(expandIncludes);
}

ParseFile::ParseFile(const TeskPath& path, int errorMode, int expandIncludes,
                     const std::vector<TeskPath>& chain)
    : ParseBuffer(path.GetRelativePath(), errorMode), m_path(path), m_chain(chain) {
  Load(expandIncludes);
}

ParseFile::~ParseFile() = default;

ParseFile::ExpansionBound::ExpansionBound(std::size_t bytes) : m_saved(t_expansionBound) {
  t_expansionBound = std::min(bytes, kMaxExpandedSize);
}

ParseFile::ExpansionBound::~ExpansionBound() { t_expansionBound = m_saved; }

void ParseFile::Load(int expandIncludes) {
  PlatformFileSystem* fileSystem = GetFileSystem();
  if (!fileSystem || !fileSystem->DoesFileExist(m_path)) return;
  std::string text;
  {
    // Opened as bytes, which reads nothing yet: the length is measured
    // before anything is read, since an included file may be far longer
    // than the expansion may still grow (an outermost one than it may grow
    // at all while a bound is set). Line ends are made what a text read
    // makes them afterwards.
    TeskFileBinary file(m_path, kOpenRead);
    if (!file.IsOpen()) return;
    const std::size_t room = !m_chain.empty() ? t_bytesLeft : t_expansionBound;
    if (expandIncludes == 1 && (!m_chain.empty() || t_expansionBound < kMaxExpandedSize)) {
      const std::uint64_t length = LengthOf(*fileSystem, m_path, file);
      if (length > room) {
        m_tooLong = length;
        return;
      }
    }
    if (!file.ReadAll(text)) return;
    CollapseCrLf(text);
  }
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.erase(0, 3);
  }
  SetText(text);
  if (expandIncludes == 1) {
    std::string failedName;
    if (!ExpandIncludes(failedName)) {
      AssertionFailure(__LINE__, "ParseFile", kAssertAllBuilds, "success",
                       "Failed to include file %s while parsing.", failedName.c_str());
    }
  }
}

bool ParseFile::GrowsPast(const std::string& name, const std::vector<TeskPath>& chain, std::string& failedName) {
  failedName = name + (!name.empty() && name.back() == ':' ? " " : " (") + "the expanded text grows past " + SizeText(t_expansionBound) +
               ", below " + chain.front().GetRelativePath() + ")";
  LogSystem::Get().LogColored(Rgba::kRed, "The text of '%s' grows past %s through its includes.",
                              chain.front().GetRelativePath().c_str(), SizeText(t_expansionBound).c_str());
  return false;
}

bool ParseFile::ExpandIncludes(std::string& failedName) {
  if (!IsValid()) return false;
  const TeskPath folder = m_path.GetDirectoryPath();
  Rewind();
  StripComments();
  Rewind();
  std::vector<TeskPath> chain = m_chain;
  chain.push_back(m_path);
  struct Budget {
    explicit Budget(bool outermost) : outermost(outermost) {
      if (!outermost) return;
      savedIncludes = t_includesLeft;
      savedBytes = t_bytesLeft;
      t_includesLeft = kMaxIncludes;
      t_bytesLeft = t_expansionBound;
    }
    ~Budget() {
      if (!outermost) return;
      t_includesLeft = savedIncludes;
      t_bytesLeft = savedBytes;
    }
    bool outermost;
    int savedIncludes = 0;
    std::size_t savedBytes = 0;
  } budget(m_chain.empty());

  // One pass: the text is copied piece by piece into `expanded`, each
  // directive replaced by the included file's (already expanded) text, and
  // the search goes on after the directive, never over text already done.
  const std::string& text = GetText();
  const std::size_t textEnd = std::min(text.find('\0'), text.size());
  std::string expanded;
  std::size_t copied = 0;  // bytes of `text` handled so far
  bool replacedAny = false;
  int directive = FindText("#include");
  while (directive != -1) {
    ExpectWord("#include");
    const std::string name = ReadQuotedString(false);
    // The directive runs from its "#" through the closing quote, wherever
    // that quote lies.
    const int directiveEnd = GetPosition();
    const TeskPath includedPath = folder.Join(name);

    for (const TeskPath& outer : chain) {
      if (SameFile(outer, includedPath)) {
        failedName = ChainText(chain, includedPath);
        LogSystem::Get().LogColored(Rgba::kRed, "Include cycle in '%s': %s",
                                    m_path.GetRelativePath().c_str(), failedName.c_str());
        return false;
      }
    }
    if (static_cast<int>(chain.size()) >= kMaxIncludeDepth) {
      failedName = name + " (includes nested more than " + std::to_string(kMaxIncludeDepth) +
                   " deep: " + ChainText(chain, includedPath) + ")";
      LogSystem::Get().LogColored(Rgba::kRed, "Includes nested too deep in '%s'.",
                                  m_path.GetRelativePath().c_str());
      return false;
    }

    if (t_includesLeft <= 0) {
      failedName = name + " (more than " + std::to_string(kMaxIncludes) + " includes in all, below " +
                   chain.front().GetRelativePath() + ")";
      LogSystem::Get().LogColored(Rgba::kRed, "Too many includes while reading '%s'.",
                                  chain.front().GetRelativePath().c_str());
      return false;
    }
    --t_includesLeft;

    ParseFile included(includedPath, kReportSyntaxErrors, 1, chain);
    if (included.m_tooLong) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "The included file '%s' in file '%s' is %ju bytes long, more than the %zu bytes "
                                  "the expanded text may still grow; it is not read.",
                                  name.c_str(), m_path.GetRelativePath().c_str(),
                                  static_cast<std::uintmax_t>(included.m_tooLong), t_bytesLeft);
      return GrowsPast(name + " (" + std::to_string(included.m_tooLong) + " bytes long:", chain, failedName);
    }
    if (!included.IsValid()) {
      LogSystem::Get().LogColored(Rgba::kRed, "Could not find included file '%s' in file '%s'.",
                                  name.c_str(), m_path.GetRelativePath().c_str());
      failedName = name;
      return false;
    }
    const std::string& inserted = included.GetText();
    const std::size_t before = static_cast<std::size_t>(directive) - copied;
    if (before + inserted.size() > t_bytesLeft) return GrowsPast(name, chain, failedName);
    t_bytesLeft -= before + inserted.size();
    expanded.append(text, copied, before);
    expanded.append(inserted);
    copied = static_cast<std::size_t>(directiveEnd);
    replacedAny = true;
    // A NUL ends the text for every reader: nothing after it is read, so
    // nothing after it is expanded.
    if (inserted.find('\0') != std::string::npos) break;
    directive = FindText("#include");
  }
  if (!replacedAny) {
    Rewind();
    return true;  // no directive: the text stands as it is
  }
  if (copied < textEnd) expanded.append(text, copied, textEnd - copied);
  // The whole text within the bound, its own lines after the last
  // directive too.
  if (budget.outermost && expanded.size() > t_expansionBound) return GrowsPast(m_path.GetRelativePath(), chain, failedName);
  SetText(expanded);
  Rewind();
  return true;
}

}  // namespace tesk
