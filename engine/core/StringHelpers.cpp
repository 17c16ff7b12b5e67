/*
 * Implements the text helpers declared in the header. A single template `Normalize` cleans both
 * narrow and wide path texts. The assign and append helpers widen their input byte by byte first,
 * then clean it. Splitting works by alternating `find_first_not_of` and `find_first_of` over the
 * delimiter set. `FormatWideString` formats into a stack buffer and widens the result.
 */
#include "engine/core/StringHelpers.h"

#include <strings.h>

#include <cstdarg>

namespace tesk {
namespace {

template <class Char>
bool IsSeparator(Char c) {
  return c == Char('/') || c == Char('\\');
}

// Worked example for "\a//b\": the leading "\" is skipped, "a" is copied, and the first "/" is
// written. The second "/" is dropped because out ends in "/". After "b", the trailing "\" becomes
// "/" and is then popped, giving "a/b". Every separator is written as "/", so checking only for
// "/" on the output also collapses mixed runs like "/\".
template <class Text>
Text Normalize(const Text& path) {
  using Char = typename Text::value_type;
  Text out;
  out.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size() && IsSeparator(path[i])) ++i;
  for (; i < path.size(); ++i) {
    const Char c = path[i];
    if (IsSeparator(c)) {
      if (!out.empty() && out.back() == Char('/')) continue;
      out += Char('/');
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == Char('/')) out.pop_back();
  return out;
}

// The cast goes through unsigned char so that bytes 0x80..0xFF become characters 128..255 instead
// of sign-extending to high values.
UnicodeChar WidenByte(char c) { return static_cast<UnicodeChar>(static_cast<unsigned char>(c)); }

// Only a..z change; every other character, including non-ASCII, is returned as it is.
UnicodeChar UpperAscii(UnicodeChar c) {
  return (c >= u'a' && c <= u'z') ? static_cast<UnicodeChar>(c - u'a' + u'A') : c;
}

}  // namespace

std::string NormalizePath(const std::string& path) { return Normalize(path); }

UnicodeString NormalizePathWide(const UnicodeString& path) { return Normalize(path); }

UnicodeString CleanPathWide(const UnicodeString& path) { return NormalizePathWide(path); }

void AssignCleanWidePath(UnicodeString& out, const char* text) {
  out = NormalizePathWide(WidenCString(text));
}

void AssignCleanWidePathW(UnicodeString& out, const UnicodeChar* text) {
  out = NormalizePathWide(text ? UnicodeString(text) : UnicodeString());
}

void AppendCleanWidePath(UnicodeString& out, const UnicodeString& text) {
  out += NormalizePathWide(text);
}

void AppendCleanWidePath(UnicodeString& out, const std::string& text) {
  out += NormalizePathWide(WidenString(text));
}

UnicodeString ToBackslashesWide(const UnicodeString& path) {
  UnicodeString out(path);
  for (UnicodeChar& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

std::string GetDirectoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // For "a//b", rfind finds index 2, and "a/" normalizes to "a". For "/a", the part before the
  // slash is empty.
  if (slash == std::string::npos || path == "/") return std::string();
  return NormalizePath(path.substr(0, slash));
}

void SplitString(const std::string& text, std::vector<std::string>& pieces,
                 const std::string& delimiters) {
  // For "1234.50" with ".-+": a=0, b=4 gives "1234"; a=5, then b=npos gives "50". When a is npos
  // from the start (empty text or only delimiters), the whole text is pushed.
  std::size_t a = text.find_first_not_of(delimiters);
  if (a == std::string::npos) {
    pieces.push_back(text);
    return;
  }
  while (a != std::string::npos) {
    const std::size_t b = text.find_first_of(delimiters, a);
    if (b == std::string::npos) {
      pieces.push_back(text.substr(a));
      return;
    }
    pieces.push_back(text.substr(a, b - a));
    a = text.find_first_not_of(delimiters, b);
  }
}

void SplitStringAtChars(const std::string& text, std::vector<std::string>& pieces,
                        const char* delimiters) {
  // A null delimiter set becomes an empty set, so the whole text is one piece.
  SplitString(text, pieces, delimiters ? std::string(delimiters) : std::string());
}

int CompareNoCaseCString(const std::string& text, const char* other) {
  // A null `other` is compared as an empty string.
  return strcasecmp(text.c_str(), other ? other : "");
}

const UnicodeChar* FindCharNoCaseWide(const UnicodeChar* range, std::size_t count, UnicodeChar c) {
  if (range == nullptr) return nullptr;
  const UnicodeChar wanted = UpperAscii(c);
  for (std::size_t i = 0; i < count; ++i) {
    if (UpperAscii(range[i]) == wanted) return range + i;
  }
  return nullptr;
}

std::string NarrowString(const UnicodeString& text) {
  std::string out(text.size(), '\0');
  // Characters above 255 lose their high byte here.
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

UnicodeString WidenString(const std::string& text) {
  UnicodeString out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = WidenByte(text[i]);
  return out;
}

UnicodeString WidenCString(const char* text) {
  return text ? WidenString(std::string(text)) : UnicodeString();
}

void AppendWidened(UnicodeString& out, const std::string& text) {
  // Reserving once avoids repeated growth while appending one character at a time.
  out.reserve(out.size() + text.size());
  for (char c : text) out += WidenByte(c);
}

UnicodeString ConcatWideStrings(const UnicodeString& a, const UnicodeString& b) { return a + b; }

UnicodeString ConcatWideAndNarrow(const UnicodeString& a, const std::string& b) {
  UnicodeString out(a);
  AppendWidened(out, b);
  return out;
}

UnicodeString FormatWideString(const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  // The formatted bytes are widened, not decoded, so UTF-8 in the output becomes one character per
  // byte.
  FormatToBufferV(buffer, sizeof buffer, format, args);
  va_end(args);
  return WidenCString(buffer);
}

}  // namespace tesk
