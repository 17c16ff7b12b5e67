/*
 * Copies the text one character at a time, replacing each "%s" with the next value and each "%%"
 * with one "%". Every other "%" is copied as written.
 */
#include "game/flow/profile/SafeTextFormat.h"

namespace tesk {

UnicodeString SubstituteText(const UnicodeString& text, std::initializer_list<UnicodeString> values) {
  return SubstituteText(text, std::vector<UnicodeString>(values));
}

UnicodeString SubstituteText(const UnicodeString& text, const std::vector<UnicodeString>& values) {
  UnicodeString out;
  auto next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" in the last position has no following character and is copied as written.
    if (text[i] == u'%' && i + 1 < text.size()) {
      if (text[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      // Once the values run out, the remaining "%s" stay as written: u"%s and %s" with {u"A"}
      // gives u"A and %s".
      if (text[i + 1] == u's' && next != values.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace tesk
