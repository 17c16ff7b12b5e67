#pragma once
// Filling a localized text's "%s" places without using it as a printf
// format: texts come from data files, so only the places expected are
// filled, in order; "%%" gives "%", and every other "%" (a "%n", a "%d", a
// "%s" beyond the values given) stays as written.
//
//   SubstituteText(u"Welcome, %s!", {u"Ann"})   // u"Welcome, Ann!"

#include <initializer_list>
#include <vector>

#include "engine/core/UnicodeString.h"

namespace tesk {

UnicodeString SubstituteText(const UnicodeString& text, std::initializer_list<UnicodeString> values);
UnicodeString SubstituteText(const UnicodeString& text, const std::vector<UnicodeString>& values);

}  // namespace tesk
