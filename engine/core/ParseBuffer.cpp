/*
 * Runs ParseBuffer's readers over one text and a byte position, where each read stops at the first
 * NUL or at the real end. Most readers skip white space, scan a span with the byte tests from the
 * unnamed namespace, then convert it; numbers go through ParseDecimalInt and ParseDecimalDouble.
 * Every failure funnels into ThrowSyntaxError, which throws or reports according to the error
 * mode. Install resets position and line tracking whenever the text changes, and SyncStream, run
 * before any replacement and on destruction, seeks a borrowed stream to just past what was
 * consumed.
 */
#include "engine/core/ParseBuffer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <istream>

#include "engine/core/Assert.h"
#include "engine/core/StreamRead.h"

namespace tesk {

namespace {

// Unit name passed to AssertionFailure with every reported syntax error.
constexpr const char* kUnit = "ParseBuffer";

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares lengths first, then each byte after ASCII lower-casing; b must not be null, since
// strlen reads it.
bool EqualsNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Decimal text (optional sign, digits) to int; values beyond 32 bits are
// held at the nearest limit.
int ParseDecimalInt(const char* begin, const char* end) {
  bool negative = false;
  if (begin < end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  // Accumulates in 64 bits and stops at INT_MAX + 1, so the magnitude cannot overflow; that one
  // extra value lets "-2147483648" become INT_MIN after negation, while "99999999999" is held at
  // 2147483648 and then lowered to INT_MAX.
  long long value = 0;
  for (; begin < end; ++begin) {
    // Every byte is taken as a digit; ReadInt hands over exactly a sign and the digits it scanned.
    value = value * 10 + (*begin - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) {
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// Decimal text (optional sign, digits, optional point, digits) to double;
// beyond the double range it reads as an infinity, below it as zero.
double ParseDecimalDouble(const char* begin, const char* end) {
  // from_chars does not accept a leading '+', so it is stepped over here; a '-' is left for
  // from_chars.
  if (begin < end && *begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  // Success needs both no error and the whole span used; anything shorter falls through.
  if (result.ec == std::errc() && result.ptr == end) return value;
  // Out of range (or a form from_chars declines): the C conversion decides.
  const std::string copy(begin, end);
  // strtod needs a NUL-terminated string, hence the copy.
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

SyntaxErrorException::SyntaxErrorException(std::string message)
    : TeskException(std::move(message), "Syntax Error") {}

// --- construction and state ------------------------------------------------

ParseBuffer::ParseBuffer(const std::string& text, std::string name, int errorMode)
    : m_name(std::move(name)), m_errorMode(errorMode) {
  // Installs a copy of the text; with no stream attached, SyncStream does nothing.
  Install(text);
}

ParseBuffer::ParseBuffer(std::istream& stream, std::string name, int errorMode)
    : m_name(std::move(name)), m_errorMode(errorMode), m_stream(&stream) {
  if (!stream.good()) {
    // A stream that has failed or is at its end offers nothing to read and
    // is left as it is.
    m_stream = nullptr;
    Install(std::string());
    m_hitEnd = true;
    return;
  }
  // tellg answers -1 on a stream that cannot report its place; m_streamBase then stays negative
  // and SyncStream only clears and sets flags, without seeking.
  m_streamBase = static_cast<long long>(stream.tellg());
  Install(ReadRest(*stream.rdbuf()));
}

ParseBuffer::ParseBuffer(std::string name, int errorMode)
    : m_name(std::move(name)), m_errorMode(errorMode) {}

ParseBuffer::~ParseBuffer() { SyncStream(); }

void ParseBuffer::SyncStream() {
  if (!m_stream) return;
  // Leave the caller's stream just after what the buffer consumed, with its
  // end flag raised when a read ran into the end, as reading it directly
  // would have.
  m_stream->clear();
  if (m_streamBase >= 0) {
    // The target is base plus position: base 100 and position 25 seek to 125.
    m_stream->seekg(static_cast<std::streamoff>(m_streamBase + static_cast<long long>(m_pos)));
  }
  if (m_hitEnd) m_stream->setstate(std::ios::eofbit);
  m_stream = nullptr;
}

void ParseBuffer::Install(std::string text) {
  m_text = std::move(text);
  // Readers stop at the first NUL, not at the size; bytes after it stay in m_text and GetText but
  // are never read.
  const void* nul = std::memchr(m_text.data(), '\0', m_text.size());
  m_end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - m_text.data())
              : m_text.size();
  m_pos = 0;
  m_hasText = true;
  m_hitEnd = false;
  m_lineMark = 0;
  m_lineOfMark = 1;
}

// A NUL ends reading without setting m_hitEnd, so a buffer stopped at a NUL still answers true.
bool ParseBuffer::IsValid() const { return m_hasText && !m_hitEnd; }

void ParseBuffer::SetText(const std::string& text) {
  // The stream is synced against the old text's position before Install resets that position to 0.
  SyncStream();
  Install(text);
}

void ParseBuffer::Rewind() {
  if (m_text.empty()) return;
  m_pos = 0;
  m_hitEnd = false;
}

void ParseBuffer::SetPosition(int offset) {
  if (offset < 0) offset = 0;
  // Clamps to the full size, not to the first NUL; a position past a NUL reads as the end.
  m_pos = static_cast<std::size_t>(offset) > m_text.size() ? m_text.size()
                                                           : static_cast<std::size_t>(offset);
  m_hitEnd = false;
}

// --- readers -----------------------------------------------------------------

void ParseBuffer::SkipWhiteSpace() {
  while (!AtEnd() && IsSpace(m_text[m_pos])) ++m_pos;
}

bool ParseBuffer::IsAtEnd(bool noSkip) {
  if (!noSkip) SkipWhiteSpace();
  return AtEnd();
}

char ParseBuffer::PeekChar() {
  SkipWhiteSpace();
  return Next();
}

std::string ParseBuffer::ReadToken() {
  SkipWhiteSpace();
  const std::size_t start = m_pos;
  while (!AtEnd() && !IsSpace(m_text[m_pos])) ++m_pos;
  return m_text.substr(start, m_pos - start);
}

std::string ParseBuffer::ReadIdentifier() {
  SkipWhiteSpace();
  const std::size_t start = m_pos;
  while (!AtEnd() && IsIdentChar(m_text[m_pos])) ++m_pos;
  return m_text.substr(start, m_pos - start);
}

// No white space is skipped first, and only spaces directly before the line feed are trimmed, so
// "ab \r\n" gives "ab \r".
std::string ParseBuffer::ReadLine() {
  const std::size_t start = m_pos;
  while (!AtEnd() && m_text[m_pos] != '\n') ++m_pos;
  std::size_t stop = m_pos;
  if (!AtEnd()) ++m_pos;  // the line feed
  while (stop > start && m_text[stop - 1] == ' ') --stop;
  return m_text.substr(start, stop - start);
}

std::string ParseBuffer::ReadUntilAny(const std::string& stops, bool noSkip) {
  if (!noSkip) SkipWhiteSpace();
  const std::size_t start = m_pos;
  while (!AtEnd() && stops.find(m_text[m_pos]) == std::string::npos) ++m_pos;
  return m_text.substr(start, m_pos - start);
}

// Scans against m_end directly rather than through AtEnd, so it never raises the end flag.
int ParseBuffer::CountUntilAny(const std::string& stops) {
  std::size_t pos = m_pos;
  while (pos < m_end && stops.find(m_text[pos]) == std::string::npos) ++pos;
  return static_cast<int>(pos - m_pos);
}

int ParseBuffer::FindText(const std::string& text) {
  // The first test keeps m_end - m_pos from wrapping when a position past a NUL was set.
  if (m_pos > m_end || text.size() > m_end - m_pos) return -1;
  const char* base = m_text.data();
  const char* found = text.empty()
                          ? base + m_pos
                          : static_cast<const char*>(
                                memmem(base + m_pos, m_end - m_pos, text.data(), text.size()));
  if (!found) return -1;
  m_pos = static_cast<std::size_t>(found - base);
  return static_cast<int>(m_pos);
}

// Skipping moves the position, so the answer is the line of the next item.
int ParseBuffer::GetLineNumber() {
  SkipWhiteSpace();
  if (AtEnd()) return -1;
  return GetLineAt(static_cast<int>(m_pos));
}

int ParseBuffer::GetLineAt(int offset) {
  std::size_t target = offset < 0 ? 0 : static_cast<std::size_t>(offset);
  if (target > m_text.size()) target = m_text.size();
  // Only the line breaks between the last offset asked about and this one
  // are counted, forwards or backwards.
  const std::size_t from = std::min(target, m_lineMark);
  const std::size_t to = std::max(target, m_lineMark);
  int breaks = 0;
  const char* p = m_text.data() + from;
  const char* stop = m_text.data() + to;
  while (p < stop && (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p))))) {
    ++breaks;
    ++p;
  }
  m_lineOfMark += target >= m_lineMark ? breaks : -breaks;
  m_lineMark = target;
  return m_lineOfMark;
}

// The sign is consumed before the digit check, so a lone "-" fails with the position past it;
// "+12x" gives 12 and leaves "x".
int ParseBuffer::ReadInt() {
  SkipWhiteSpace();
  const std::size_t start = m_pos;
  if (!AtEnd() && (m_text[m_pos] == '-' || m_text[m_pos] == '+')) ++m_pos;
  const std::size_t digits = m_pos;
  while (!AtEnd() && IsDigit(m_text[m_pos])) ++m_pos;
  if (m_pos == digits) ThrowSyntaxError("Couldn't find expected integer expression.");
  return ParseDecimalInt(m_text.data() + start, m_text.data() + m_pos);
}

// Digits on both sides of an optional point count together, so ".5" and "5." are read while "."
// fails; the whole span, sign included, is parsed.
double ParseBuffer::ReadNumber() {
  SkipWhiteSpace();
  const std::size_t start = m_pos;
  if (!AtEnd() && (m_text[m_pos] == '-' || m_text[m_pos] == '+')) ++m_pos;
  std::size_t digits = 0;
  for (; !AtEnd() && IsDigit(m_text[m_pos]); ++m_pos) ++digits;
  if (!AtEnd() && m_text[m_pos] == '.') {
    ++m_pos;
    for (; !AtEnd() && IsDigit(m_text[m_pos]); ++m_pos) ++digits;
  }
  if (digits == 0) ThrowSyntaxError("Couldn't find expected floating-point expression.");
  return ParseDecimalDouble(m_text.data() + start, m_text.data() + m_pos);
}

bool ParseBuffer::ReadBool() {
  // The token runs to white space, so "true," does not match and fails.
  const std::string token = ReadToken();
  if (EqualsNoCase(token, "true") || token == "1") return true;
  if (EqualsNoCase(token, "false") || token == "0") return false;
  ThrowSyntaxError("couldn't find expected boolean expression");
}

char ParseBuffer::ExpectChar(char c) {
  SkipWhiteSpace();
  if (!AtEnd() && m_text[m_pos] == c) {
    ++m_pos;
    return c;
  }
  ThrowSyntaxError(std::string("Couldn't find expected '") + c + "' character.");
}

void ParseBuffer::ExpectWord(const std::string& word) {
  SkipWhiteSpace();
  for (char expected : word) {
    // Next answers 0 at the end, so the AtEnd test stops an expected NUL from matching the end.
    // Bytes matched before a mismatch stay consumed: "fal" against "false" leaves the position
    // after "fal".
    const char next = Next();
    if (AtEnd() || (next != expected && AsciiLower(next) != AsciiLower(expected))) {
      ThrowSyntaxError("Couldn't find expected token-word \"" + word + "\".");
    }
    ++m_pos;
  }
}

std::string ParseBuffer::ReadQuotedString(bool allowLineBreaks) {
  SkipWhiteSpace();
  ExpectWord("\"");
  std::string result;
  // The empty pair is handled here, because the loop below always takes one byte before it looks
  // for the closing quote.
  if (Next() == '"' && !AtEnd()) {
    ++m_pos;
    return result;
  }
  for (;;) {
    if (AtEnd()) ThrowSyntaxError("Illegal EOF found inside quoted string.");
    char c = m_text[m_pos];
    if (!allowLineBreaks && (c == '\n' || c == '\r')) {
      ThrowSyntaxError("Illegal EOL found inside quoted string.");
    }
    ++m_pos;
    // Only a quote or a backslash after a backslash is an escape; any other pair, such as "\n",
    // stays as two bytes, and `"a\"b"` gives a"b.
    if (c == '\\' && !AtEnd() && (m_text[m_pos] == '"' || m_text[m_pos] == '\\')) {
      c = m_text[m_pos];  // an escaped quote or backslash stands for itself
      ++m_pos;
    }
    result.push_back(c);
    if (!AtEnd() && m_text[m_pos] == '"') {
      ++m_pos;
      return result;
    }
  }
}

UnicodeString ParseBuffer::ReadWideQuotedString(bool allowLineBreaks) {
  SkipWhiteSpace();
  ExpectWord("\"");
  UnicodeString result;
  if (!AtEnd() && m_text[m_pos] == '"') {
    ++m_pos;
    return result;
  }
  for (;;) {
    if (AtEnd()) ThrowSyntaxError("Illegal EOF found inside quoted string.");
    const char next = m_text[m_pos];
    if (!allowLineBreaks && (next == '\n' || next == '\r')) {
      ThrowSyntaxError("Illegal EOL found inside quoted string.");
    }
    UnicodeChar c = ReadUtf8Char();
    if (c == u'\\' && !AtEnd() && (m_text[m_pos] == '"' || m_text[m_pos] == '\\')) {
      c = ReadUtf8Char();
    }
    result.push_back(c);
    if (!AtEnd() && m_text[m_pos] == '"') {
      ++m_pos;
      return result;
    }
  }
}

std::string ParseBuffer::ReadString() {
  SkipWhiteSpace();
  if (AtEnd()) return std::string();
  if (m_text[m_pos] == '"') return ReadQuotedString(false);
  return ReadToken();
}

UnicodeChar ParseBuffer::ReadUtf8Char() {
  if (AtEnd()) return 0;
  const unsigned int lead = static_cast<unsigned char>(m_text[m_pos]);
  if (!(lead <= 0xF4 && !(0x7F < lead && lead < 0xC2))) {
    // Not a lead byte (a stray continuation byte, an over-long form or a
    // value beyond Unicode): the text is not UTF-8.
    std::string message;
    FormatToString(message,
                   "Invalid character code #%d encountered; please make sure buffer '%s' uses "
                   "UTF-8 encoding",
                   static_cast<int>(lead), m_name.c_str());
    ThrowSyntaxError(message);
  }
  ++m_pos;
  int continuations;
  unsigned int value;
  if (lead < 0x80) {
    return static_cast<UnicodeChar>(lead);
  } else if (lead < 0xE0) {
    continuations = 1;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    continuations = 2;
    value = lead & 0x0F;
  } else {
    continuations = 3;
    value = lead & 0x07;
  }
  for (int i = 0; i < continuations; ++i) {
    // A sequence cut off, by the end of the text or by a byte that cannot
    // continue it (a closing quote, a line feed, plain ASCII), stops there
    // and leaves that byte to be read: it never swallows what follows.
    if (AtEnd()) return u'\xFFFD';
    const unsigned int next = static_cast<unsigned char>(m_text[m_pos]);
    if ((next & 0xC0) != 0x80) return u'\xFFFD';
    // Example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
    ++m_pos;
  }
  // Four-byte forms lose their high bits here: U+1F600 becomes 0xF600.
  return static_cast<UnicodeChar>(value & 0xFFFF);
}

template <int N>
void ParseBuffer::ReadFloats(float* out) {
  SkipWhiteSpace();
  const bool parenthesised = !AtEnd() && m_text[m_pos] == '(';
  if (parenthesised) ++m_pos;
  out[0] = static_cast<float>(ReadNumber());
  for (int i = 1; i < N; ++i) {
    SkipWhiteSpace();
    if (!AtEnd() && m_text[m_pos] == ',') ++m_pos;
    out[i] = static_cast<float>(ReadNumber());
  }
  if (parenthesised) ExpectChar(')');
}

Vector2 ParseBuffer::ReadVector2() {
  float v[2];
  ReadFloats<2>(v);
  return Vector2(v[0], v[1]);
}

Vector3 ParseBuffer::ReadVector3() {
  float v[3];
  ReadFloats<3>(v);
  return Vector3(v[0], v[1], v[2]);
}

std::array<float, 4> ParseBuffer::ReadVector4() {
  std::array<float, 4> v{};
  ReadFloats<4>(v.data());
  return v;
}

FloatInterval ParseBuffer::ReadFloatInterval() {
  SkipWhiteSpace();
  if (!AtEnd() && m_text[m_pos] == '[') {
    ExpectChar('[');
    const float a = static_cast<float>(ReadNumber());
    ExpectChar(',');
    const float b = static_cast<float>(ReadNumber());
    ExpectChar(']');
    return FloatInterval(a, b);
  }
  return FloatInterval(static_cast<float>(ReadNumber()));
}

Rgba ParseBuffer::ReadRgba() {
  SkipWhiteSpace();
  const bool parenthesised = !AtEnd() && m_text[m_pos] == '(';
  if (parenthesised) ++m_pos;
  int channels[4];
  channels[0] = ReadInt();
  for (int i = 1; i < 3; ++i) {
    SkipWhiteSpace();
    if (!AtEnd() && m_text[m_pos] == ',') ++m_pos;
    channels[i] = ReadInt();
  }
  SkipWhiteSpace();
  // Alpha defaults to 255 only when parentheses were opened and close after blue; otherwise a
  // fourth integer is always read, so "(255, 128, 0)" gives 255 and "255 128 0 64" gives 64.
  if (parenthesised && !AtEnd() && m_text[m_pos] == ')') {
    ++m_pos;
    channels[3] = 255;
  } else {
    if (!AtEnd() && m_text[m_pos] == ',') ++m_pos;
    channels[3] = ReadInt();
    if (parenthesised) ExpectChar(')');
  }
  // Each channel keeps its low eight bits: 256 becomes 0 and -1 becomes 255.
  return Rgba(static_cast<std::uint8_t>(channels[0] & 0xFF),
              static_cast<std::uint8_t>(channels[1] & 0xFF),
              static_cast<std::uint8_t>(channels[2] & 0xFF),
              static_cast<std::uint8_t>(channels[3] & 0xFF));
}

void ParseBuffer::SkipBlock() {
  SkipWhiteSpace();
  // The opening brace is not consumed here; the first ReadString reads it as an item.
  if (AtEnd() || m_text[m_pos] != '{') return;
  int depth = 1;
  while (!AtEnd() && depth > 0) {
    ReadString();
    // Depth changes on the brace that begins the next item, and the next ReadString then reads it;
    // "{ a { b } }" moves depth to 2, then 1, then 0.
    const char next = PeekChar();
    if (next == '{') {
      ++depth;
    } else if (next == '}') {
      --depth;
    }
  }
  // The final closing brace is consumed only when present, so a block cut off by the end stops
  // there.
  if (PeekChar() == '}') ++m_pos;
}

// --- text replacement ------------------------------------------------------

void ParseBuffer::StripComments() {
  std::string out;
  // Only bytes from the position up to the first NUL are copied; SetText then rewinds.
  out.reserve(m_end > m_pos ? m_end - m_pos : 0);
  const char* p = m_text.data() + m_pos;
  const char* end = m_text.data() + m_end;
  while (p < end) {
    const char c = *p++;
    if (c != '/') {
      out.push_back(c);
      continue;
    }
    if (p < end && *p == '/') {
      ++p;
      // Line comment: up to and including the line feed, which is kept, as
      // are carriage returns met on the way.
      while (p < end) {
        const char d = *p++;
        if (d == '\r') out.push_back(d);
        if (d == '\n') {
          out.push_back(d);
          break;
        }
      }
    } else if (p < end && *p == '*') {
      ++p;
      // Block comment: up to and including "*/", keeping every line break.
      while (p < end) {
        if (*p == '*' && p + 1 < end && p[1] == '/') {
          p += 2;
          break;
        }
        if (*p == '\r' || *p == '\n') out.push_back(*p);
        ++p;
      }
    } else {
      out.push_back(c);
    }
  }
  SetText(out);
}

void ParseBuffer::ReplaceSpan(const ParseBuffer& other, int start, int length) {
  const std::size_t size = m_end;
  // Start is clamped into [0, m_end], and a negative length inserts without removing. Example:
  // "abcdef", start 2, length 3, other "XY" gives "abXYf".
  const std::size_t from = start < 0 ? 0 : (static_cast<std::size_t>(start) > size ? size : start);
  std::size_t to = length < 0 ? from : from + static_cast<std::size_t>(length);
  if (to > size) to = size;
  std::string replaced;
  replaced.reserve(from + other.GetText().size() + (size - to));
  replaced.append(m_text, 0, from);
  replaced.append(other.GetText());
  replaced.append(m_text, to, size - to);
  SetText(replaced);
}

// --- errors ------------------------------------------------------------------

void ParseBuffer::ThrowSyntaxError(const std::string& message) {
  // Mode 1 throws at once, leaving the position where the failing reader stopped.
  if (m_errorMode == kThrowSyntaxErrors) throw SyntaxErrorException(message);

  // GetLineNumber skips blanks and so moves the position; it is saved and restored so that
  // reporting consumes nothing.
  const std::size_t saved = m_pos;
  const int line = GetLineNumber();
  std::string occurredAt;
  std::string lineWas;
  if (line != -1) {
    const std::size_t at = m_pos;
    std::size_t lineEnd = at;
    while (lineEnd < m_end && m_text[lineEnd] != '\n') ++lineEnd;
    std::size_t lineStart = at;
    while (lineStart > 0 && m_text[lineStart - 1] != '\n') --lineStart;
    // OCCURRED AT runs from the next non-blank byte to the end of its line; LINE WAS is that whole
    // line.
    occurredAt = m_text.substr(at, lineEnd - at);
    lineWas = m_text.substr(lineStart, lineEnd - lineStart);
  }
  m_pos = saved;
  AssertionFailure(__LINE__, kUnit, kAssertAllBuilds, "",
                   "Syntax error on line %d of buffer \"%s\":\n\nERROR: %s\n\nOCCURRED AT: "
                   "\"%s\"\n\nLINE WAS: \"%s\"",
                   line, m_name.c_str(), message.c_str(), occurredAt.c_str(), lineWas.c_str());
}

}  // namespace tesk
