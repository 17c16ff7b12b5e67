/*
 * Converts between UTF-8 bytes and UTF-16 UnicodeString. DecodeSequence validates one sequence and
 * returns either its code point and length or how many bytes to skip. Utf8ToUnicode puts one
 * U+FFFD in place of each bad sequence. Utf8OrLatin1ToUnicode instead keeps each bad byte as the
 * Latin-1 character of the same value. The two encoders produce surrogate pairs and 1- to 4-byte
 * UTF-8.
 */
#include "engine/core/UnicodeString.h"

#include <cstddef>

namespace tesk {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

void AppendCodePoint(UnicodeString& out, char32_t cp) {
  // U+1F600: cp-0x10000 = 0xF600; 0xD800+(0xF600>>10) = 0xD83D; 0xDC00+(0xF600&0x3FF) = 0xDE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// U+00E9 takes two bytes: 0xC0|(0xE9>>6) = 0xC3, 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}


// One UTF-8 sequence at `at`: its code point and its length in bytes, or a
// length of 0 when it is malformed, cut off, over-long, a surrogate or past
// U+10FFFF (`skip` is then how many bytes of it were read).
struct Decoded {
  char32_t cp = 0;
  std::size_t length = 0;
  // Defaults to 1 so an invalid lead byte advances by exactly one byte.
  std::size_t skip = 1;
};

Decoded DecodeSequence(std::string_view in, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(in[at]);
  if (lead < 0x80) return {lead, 1, 1};
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1; cp = lead & 0x1F; minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2; cp = lead & 0x0F; minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3; cp = lead & 0x07; minimum = 0x10000;
  } else {
    return {};
  }
  std::size_t j = at + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    // The offending byte is not counted in skip. For "\xC3A", skip is 1 and "A" is decoded on the
    // next pass.
    if (j >= in.size() || (static_cast<unsigned char>(in[j]) & 0xC0) != 0x80) return {0, 0, j - at};
    cp = (cp << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
  }
  // The minimum rejects over-long forms; "\xC0\x80" decodes to 0, which is below 0x80.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0, j - at};
  return {cp, j - at, j - at};
}
}  // namespace

UnicodeString Utf8ToUnicode(std::string_view in) {
  UnicodeString out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const Decoded one = DecodeSequence(in, i);
    // A bad sequence is one replacement, past the lead and the continuation
    // bytes that were read.
    AppendCodePoint(out, one.length ? one.cp : kReplacement);
    i += one.skip;
  }
  return out;
}

UnicodeString Utf8OrLatin1ToUnicode(std::string_view in) {
  UnicodeString out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const Decoded one = DecodeSequence(in, i);
    if (one.length) {
      AppendCodePoint(out, one.cp);
      i += one.length;
    } else {
      // Advances one byte, unlike the skip in Utf8ToUnicode, so each continuation byte after a bad
      // lead also becomes its own Latin-1 character.
      out.push_back(static_cast<unsigned char>(in[i]));
      ++i;
    }
  }
  return out;
}

std::string UnicodeToUtf8(std::u16string_view in) {
  std::string out;
  // Reserves the input length as a lower bound; non-ASCII characters need two to four bytes.
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

UnicodeString WidenAscii(std::string_view text) {
  UnicodeString out;
  out.reserve(text.size());
  // No validation is done; bytes 0x80..0xFF become characters 128..255.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace tesk
