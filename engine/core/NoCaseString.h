#pragma once
// NoCaseString: an 8-bit name whose comparisons ignore case. It stores its
// characters exactly as given (so it prints as written) but == and < compare
// them after upper-casing each byte (ASCII letters only, as the "C" locale
// does); over the length of the shorter name the first difference decides,
// and when one is a prefix of the other the shorter one orders first.
// Names of console variables, commands, aliases, event and parameter names,
// pack entries and cursors are NoCaseStrings, so ordered containers keyed by
// them sort case-insensitively and lookups ignore case.
//
//   std::map<NoCaseString, int> table;
//   table["Developer"] = 1;
//   table.count("DEVELOPER");          // 1
//   const std::string& asWritten = name.str();

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tesk {

// Upper-cases one byte the way the "C" locale does: only 'a'..'z' change.
constexpr char NoCaseUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Negative, zero or positive, comparing the upper-cased bytes as unsigned
// values; a prefix orders first.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(NoCaseUpper(a[i]));
    const unsigned char y = static_cast<unsigned char>(NoCaseUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

class NoCaseString {
 public:
  NoCaseString() = default;
  NoCaseString(const char* text) : m_text(text ? text : "") {}
  NoCaseString(const char* text, std::size_t length) : m_text(text, length) {}
  NoCaseString(const std::string& text) : m_text(text) {}
  NoCaseString(std::string&& text) : m_text(std::move(text)) {}
  explicit NoCaseString(std::string_view text) : m_text(text) {}

  // The characters as written.
  const std::string& str() const { return m_text; }
  operator const std::string&() const { return m_text; }
  const char* c_str() const { return m_text.c_str(); }
  const char* data() const { return m_text.data(); }
  std::size_t size() const { return m_text.size(); }
  std::size_t length() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }
  char operator[](std::size_t i) const { return m_text[i]; }
  std::string::const_iterator begin() const { return m_text.begin(); }
  std::string::const_iterator end() const { return m_text.end(); }

  friend bool operator==(const NoCaseString& a, const NoCaseString& b) {
    return a.m_text.size() == b.m_text.size() && CompareNoCase(a.m_text, b.m_text) == 0;
  }
  friend std::weak_ordering operator<=>(const NoCaseString& a, const NoCaseString& b) {
    const int c = CompareNoCase(a.m_text, b.m_text);
    return c < 0 ? std::weak_ordering::less
                 : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
  }

 private:
  std::string m_text;
};

std::ostream& operator<<(std::ostream& out, const NoCaseString& text);

}  // namespace tesk
