#pragma once
// ParseFile: a ParseBuffer whose text is a file read through the file
// system. A leading UTF-8 signature is dropped. With include expansion on,
// comments are removed and every `#include "name"` directive is replaced by
// the named file's text (itself expanded), the name taken relative to the
// including file's folder under the same alias.
//
//   ParseFile file(TeskPath("GameDataPath", "sounds.txt"), ParseBuffer::kThrowSyntaxErrors, 1);
//   if (!file.IsValid()) ...   // missing or unreadable: nothing was reported
//
// The buffer's name is the relative path, so errors name the file. A missing
// included file is logged ("Could not find included file ...") and then an
// assertion failure ("Failed to include file %s while parsing."). A file that
// includes itself, directly or through others, is refused the same way, the
// failure naming the whole chain ("a.txt -> b.txt -> a.txt"); includes nest
// at most kMaxIncludeDepth deep, and one file's expansion replaces at most
// kMaxIncludes directives in all and produces at most kMaxExpandedSize bytes
// (less while an ExpansionBound lives); an included file longer than what
// is left of that is refused before it is read.
// The text is expanded in one pass: the search for the next directive goes
// on after the text just inserted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class ParseFile : public ParseBuffer {
 public:
  static constexpr int kMaxIncludeDepth = 32;
  // Directives replaced in all while one outermost file is expanded.
  static constexpr int kMaxIncludes = 1000;
  // Bytes the expansion of one outermost file may produce in all (each
  // level's output counted): past it the expansion fails, naming the file.
  static constexpr std::size_t kMaxExpandedSize = std::size_t{64} << 20;

  // While one lives on this thread, the expansion of each outermost file
  // produces at most `bytes` in all (the whole expanded text within it too),
  // and a file longer than that is not read: the player's own script files
  // are held to the size they may have, whatever they include.
  //   { ParseFile::ExpansionBound bound(kMaxUserScriptSize); commands->ExecuteLines(path); }
  class ExpansionBound {
   public:
    explicit ExpansionBound(std::size_t bytes);
    ~ExpansionBound();
    ExpansionBound(const ExpansionBound&) = delete;
    ExpansionBound& operator=(const ExpansionBound&) = delete;

   private:
    std::size_t m_saved;
  };

  // expandIncludes: 1 removes comments and expands directives; any other
  // value keeps the text as read.
  ParseFile(const TeskPath& path, int errorMode, int expandIncludes);
  ~ParseFile() override;

  // Removes comments and expands every directive of the current text. On
  // failure answers false with the missing file's name (or the include
  // chain of a cycle) in `failedName`.
  bool ExpandIncludes(std::string& failedName);

  const TeskPath& GetPath() const { return m_path; }

 private:
  ParseFile(const TeskPath& path, int errorMode, int expandIncludes,
            const std::vector<TeskPath>& chain);
  void Load(int expandIncludes);
  // Fails the expansion: the text grows past the bound at `name` (which
  // may end in "(...:", the detail the failure's parentheses open with).
  static bool GrowsPast(const std::string& name, const std::vector<TeskPath>& chain, std::string& failedName);

  TeskPath m_path;
  std::vector<TeskPath> m_chain;  // the files whose expansion led here, outermost first
  // The file was not read: it is longer than the expansion may still grow.
  std::uint64_t m_tooLong = 0;
};

}  // namespace tesk
