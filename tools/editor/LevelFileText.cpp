#include "tools/editor/LevelFileText.h"

#include <cctype>
#include <cstddef>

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

  std::size_t Position() const { return m_at; }
  bool AtEnd() { return SkipFiller() >= m_text.size(); }

  // Passes over white space, comments and "#" lines; answers where the next
  // token starts.
  std::size_t SkipFiller() {
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (IsSpace(c)) {
        ++m_at;
      } else if (m_text.compare(m_at, 2, "//") == 0 || (c == '#' && AtLineStart())) {
        const std::size_t end = m_text.find('\n', m_at);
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
  bool AtLineStart() const {
    for (std::size_t i = m_at; i > 0; --i) {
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
  void SkipBlock() {
    int depth = 0;
    while (m_at < m_text.size()) {
      const std::size_t start = NextToken(false);
      if (start >= m_text.size()) break;
      if (m_text[start] == '{') ++depth;
      if (m_text[start] == '}' && --depth == 0) break;
    }
  }

  const std::string& m_text;
  std::size_t m_at = 0;
};

struct Span {
  std::size_t start, end;
  std::size_t value;  // index into the values
};

}  // namespace

std::string ReplaceTopLevelValues(const std::string& text,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<Span> spans;
  std::vector<bool> found(values.size(), false);
  LevelTextScanner scanner(text);
  while (!scanner.AtEnd()) {
    const std::size_t start = scanner.NextToken(true);
    const std::string token = text.substr(start, scanner.Position() - start);
    if (token.empty() || token[0] == '{' || token[0] == '"' || token[0] == '}') continue;
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (CompareNoCase(token, values[v].first) != 0) continue;
      if (scanner.AtEnd()) break;
      const std::size_t valueStart = scanner.NextToken(true);
      spans.push_back(Span{valueStart, scanner.Position(), v});
      found[v] = true;
      break;
    }
  }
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
