#pragma once
// Small stateless helpers on 8-bit and wide (16-bit) text shared by the
// engine: path-text cleaning, splitting at delimiter characters,
// case-insensitive comparison and search, byte-wise widening and narrowing,
// and printf-style formatting into wide text.
//
// Path cleaning (NormalizePath and its wide forms): leading "/" and "\" are
// dropped, "\" becomes "/", runs of separators become one "/", and trailing
// separators are dropped; nothing else changes ("." and ".." parts, case).
//
//   NormalizePath("\\\\a\\\\b//c/")        -> "a/b/c"
//   std::vector<std::string> parts;
//   SplitString("1234.50", parts, ".-+");  // parts: "1234", "50"
//
// Widening maps each byte to the character of the same value (0..255) and
// narrowing keeps each character's low byte, so narrowing gives back any
// widened byte. The texts passing through here are ASCII by convention.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"

namespace tesk {

// --- path texts -------------------------------------------------------------

std::string NormalizePath(const std::string& path);
UnicodeString NormalizePathWide(const UnicodeString& path);
UnicodeString CleanPathWide(const UnicodeString& path);
// out = NormalizePathWide(widened text); a null text counts as empty.
void AssignCleanWidePath(UnicodeString& out, const char* text);
void AssignCleanWidePathW(UnicodeString& out, const UnicodeChar* text);
// Appends the cleaned text to `out` directly; no separator is put between.
void AppendCleanWidePath(UnicodeString& out, const UnicodeString& text);
void AppendCleanWidePath(UnicodeString& out, const std::string& text);
// Every "/" turned into "\".
UnicodeString ToBackslashesWide(const UnicodeString& path);
// The text before the last "/", normalized; empty when there is no "/" or
// the text is exactly "/".
std::string GetDirectoryPart(const std::string& path);

// --- splitting and comparing ------------------------------------------------

// Appends to `pieces` the runs of the text between delimiter characters;
// empty runs are skipped. A text that is empty or made only of delimiters
// is appended whole, as one piece. `pieces` is appended to, not cleared.
void SplitString(const std::string& text, std::vector<std::string>& pieces,
                 const std::string& delimiters);
void SplitStringAtChars(const std::string& text, std::vector<std::string>& pieces,
                        const char* delimiters);

// Case-insensitive comparison of the C library (negative, zero, positive).
int CompareNoCaseCString(const std::string& text, const char* other);

// The first of `count` characters from `range` equal to `c` after ASCII
// upper-casing of both; nullptr when there is none.
const UnicodeChar* FindCharNoCaseWide(const UnicodeChar* range, std::size_t count, UnicodeChar c);

// --- conversion and formatting ----------------------------------------------

std::string NarrowString(const UnicodeString& text);
UnicodeString WidenString(const std::string& text);
UnicodeString WidenCString(const char* text);  // a null text widens to empty
void AppendWidened(UnicodeString& out, const std::string& text);
UnicodeString ConcatWideStrings(const UnicodeString& a, const UnicodeString& b);
UnicodeString ConcatWideAndNarrow(const UnicodeString& a, const std::string& b);

// printf-style formatting into a 2048-byte buffer (at most 2047 characters,
// longer output is cut), then widened.
UnicodeString FormatWideString(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);

}  // namespace tesk
