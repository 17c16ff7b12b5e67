#pragma once
// Wide text: 16-bit characters (UTF-16), as displayed text is stored and
// compared everywhere in the program. wchar_t is 32-bit on this platform and
// is never used for text that is stored or compared. Files hold UTF-8; these
// helpers convert at the file boundary.
//
//   UnicodeString title = Utf8ToUnicode("Level 1");
//   std::string bytes = UnicodeToUtf8(title);

#include <string>
#include <string_view>

namespace tesk {

using UnicodeChar = char16_t;
using UnicodeString = std::u16string;

// Decodes UTF-8. Malformed or cut-off sequences become U+FFFD; code points
// above U+FFFF become surrogate pairs. Never reads past the input.
UnicodeString Utf8ToUnicode(std::string_view utf8);

// Decodes text that is UTF-8 where it is UTF-8: each byte that does not
// begin a whole, well-formed sequence stands for its Latin-1 character, so
// 8-bit text that never was UTF-8 reads as it always did.
UnicodeString Utf8OrLatin1ToUnicode(std::string_view text);

// Encodes UTF-16 as UTF-8. An unpaired surrogate becomes U+FFFD.
std::string UnicodeToUtf8(std::u16string_view text);

// Widens 8-bit text one byte per character (Latin-1), as the engine does for
// names and keys that are plain ASCII.
UnicodeString WidenAscii(std::string_view text);

}  // namespace tesk
