#include "tools/editor/LevelFileText.h"

#include <cctype>
#include <cstddef>
#include <string_view>

#include "engine/core/NoCaseString.h"

namespace tesk {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads a level file's text token by token: comments, preprocessor lines and
// white space are passed over, quoted texts and braced blocks are whole
// tokens when asked for.
class LevelTextScanner {
 public:
  explicit LevelTextScanner(const std::string& text) : m_text(text) {}

  // Collects the names of the files that "#include" lines outside braces
  // name, in order, as they are passed over.
  void CollectIncludes(std::vector<std::string>* names) { m_includes = names; }

  std::size_t Position() const { return m_at; }
  bool AtEnd() { return SkipFiller() >= m_text.size(); }

  // Passes over white space, comments and "#" lines; answers where the next
  // token starts.
  std::size_t SkipFiller() {
    // The reader drops a UTF-8 signature: it starts no key.
    if (m_at == 0 && HasSignature()) m_at = kSignature.size();
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (IsSpace(c)) {
        ++m_at;
      } else if (m_text.compare(m_at, 2, "//") == 0 || (c == '#' && AtLineStart())) {
        const std::size_t end = m_text.find('\n', m_at);
        const std::size_t lineEnd = end == std::string::npos ? m_text.size() : end;
        if (c == '#' && m_includes != nullptr && m_blockDepth == 0) NoteInclude(m_at, lineEnd);
        m_at = end == std::string::npos ? m_text.size() : end + 1;
      } else if (m_text.compare(m_at, 2, "/*") == 0) {
        const std::size_t end = m_text.find("*/", m_at + 2);
        m_at = end == std::string::npos ? m_text.size() : end + 2;
      } else {
        break;
      }
    }
    return m_at;
  }

  // The next token's span: a quoted text, a braced block (with what it
  // holds) or a bare word. Answers its start; Position() is then its end.
  std::size_t NextToken(bool wholeBlocks) {
    const std::size_t start = SkipFiller();
    if (start >= m_text.size()) return start;
    const char c = m_text[start];
    if (c == '"') {
      SkipQuoted();
    } else if (c == '{' && wholeBlocks) {
      SkipBlock();
    } else if (c == '{' || c == '}') {
      ++m_at;
    } else {
      while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != '{' && m_text[m_at] != '}' &&
             m_text[m_at] != '"' && m_text.compare(m_at, 2, "//") != 0 && m_text.compare(m_at, 2, "/*") != 0)
        ++m_at;
    }
    return start;
  }

 private:
  static constexpr std::string_view kSignature = "\xEF\xBB\xBF";
  bool HasSignature() const { return m_text.compare(0, kSignature.size(), kSignature) == 0; }
  bool AtLineStart() const {
    const std::size_t start = HasSignature() ? kSignature.size() : 0;
    for (std::size_t i = m_at; i > start; --i) {
      const char before = m_text[i - 1];
      if (before == '\n') return true;
      if (!IsSpace(before)) return false;
    }
    return true;
  }
  void SkipQuoted() {
    ++m_at;
    while (m_at < m_text.size() && m_text[m_at] != '"') {
      if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) ++m_at;
      ++m_at;
    }
    if (m_at < m_text.size()) ++m_at;
  }
  // The name an "#include" line from `at` to `lineEnd` gives in quotes.
  void NoteInclude(std::size_t at, std::size_t lineEnd) {
    static constexpr std::string_view kDirective = "#include";
    if (m_text.compare(at, kDirective.size(), kDirective) != 0) return;
    const std::size_t open = m_text.find('"', at + kDirective.size());
    if (open >= lineEnd) return;
    const std::size_t close = m_text.find('"', open + 1);
    if (close >= lineEnd) return;
    m_includes->push_back(m_text.substr(open + 1, close - open - 1));
  }
  void SkipBlock() {
    ++m_blockDepth;
    int depth = 0;
    while (m_at < m_text.size()) {
      const std::size_t start = NextToken(false);
      if (start >= m_text.size()) break;
      if (m_text[start] == '{') ++depth;
      if (m_text[start] == '}' && --depth == 0) break;
    }
    --m_blockDepth;
  }

  const std::string& m_text;
  std::size_t m_at = 0;
  std::vector<std::string>* m_includes = nullptr;
  int m_blockDepth = 0;
};

struct Span {
  std::size_t start, end;
  std::size_t value;  // index into the keys
};

// The spans of the values that `keys` are given at the top level of `text`,
// in order; the names of the files it includes there, when asked for.
std::vector<Span> FindTopLevelValues(const std::string& text, const std::vector<std::string>& keys,
                                     std::vector<std::string>* includes = nullptr) {
  std::vector<Span> spans;
  LevelTextScanner scanner(text);
  scanner.CollectIncludes(includes);
  while (!scanner.AtEnd()) {
    const std::size_t start = scanner.NextToken(true);
    const std::string token = text.substr(start, scanner.Position() - start);
    if (token.empty() || token[0] == '{' || token[0] == '"' || token[0] == '}') continue;
    if (includes != nullptr && token == "#include" && !scanner.AtEnd()) {
      // A directive within a line is expanded by the reader all the same.
      const std::size_t nameStart = scanner.NextToken(true);
      const std::size_t nameEnd = scanner.Position();
      if (text[nameStart] == '"' && nameEnd - nameStart >= 2 && text[nameEnd - 1] == '"') {
        includes->push_back(text.substr(nameStart + 1, nameEnd - nameStart - 2));
      }
      continue;
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (CompareNoCase(token, keys[k]) != 0) continue;
      if (scanner.AtEnd()) break;
      const std::size_t valueStart = scanner.NextToken(true);
      spans.push_back(Span{valueStart, scanner.Position(), k});
      break;
    }
  }
  return spans;
}

}  // namespace

TopLevelOutline OutlineTopLevel(const std::string& text, const std::vector<std::string>& keys) {
  TopLevelOutline outline;
  outline.sets.assign(keys.size(), false);
  for (const Span& span : FindTopLevelValues(text, keys, &outline.includes)) outline.sets[span.value] = true;
  return outline;
}

std::string ReplaceTopLevelValues(const std::string& text,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> keys;
  for (const auto& value : values) keys.push_back(value.first);
  const std::vector<Span> spans = FindTopLevelValues(text, keys);
  std::vector<bool> found(values.size(), false);
  for (const Span& span : spans) found[span.value] = true;
  std::string out;
  std::size_t copied = 0;
  for (const Span& span : spans) {
    out.append(text, copied, span.start - copied);
    out += values[span.value].second;
    copied = span.end;
  }
  out.append(text, copied, std::string::npos);
  for (std::size_t v = 0; v < values.size(); ++v) {
    if (found[v]) continue;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += values[v].first + " " + values[v].second + "\n";
  }
  return out;
}

}  // namespace tesk
