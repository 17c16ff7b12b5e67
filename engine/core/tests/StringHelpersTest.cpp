/*
 * Table-driven tests for the path, splitting, case-insensitive comparison and narrow/wide
 * conversion helpers. Each path case is fed through the narrow helper and every wide variant, so
 * all of them are held to one expected output. The remaining tests pin down edge cases: empty
 * input, null pointers, search bounds and bytes above 127.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/StringHelpers.h"

namespace tesk {
namespace {

TEST(PathText, NormalizeCleansSeparatorsOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/data/", "data"},
      {"\\data", "data"},
      {"data", "data"},
      {"\\\\a\\\\b//c/", "a/b/c"},
      {"///", ""},
      {"\\/\\", ""},
      {"", ""},
      {"a/./../B\\C:", "a/./../B/C:"},  // dots and case stay
      {"C:\\Game\\Data\\", "C:/Game/Data"},
      {"a//\\//b", "a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizePath(c.in), c.out);
    const UnicodeString wideOut = WidenCString(c.out);
    EXPECT_EQ(NormalizePathWide(WidenCString(c.in)), wideOut);
    EXPECT_EQ(CleanPathWide(WidenCString(c.in)), wideOut);
    // Starting from a non-empty value checks that the assign helpers replace the old contents
    // rather than append to them.
    UnicodeString assigned = u"old";
    AssignCleanWidePath(assigned, c.in);
    EXPECT_EQ(assigned, wideOut);
    const UnicodeString wideIn = WidenCString(c.in);
    AssignCleanWidePathW(assigned, wideIn.c_str());
    EXPECT_EQ(assigned, wideOut);
  }
  // Non-ASCII wide characters pass through untouched.
  EXPECT_EQ(NormalizePathWide(u"\\\u00e9t\u00e9\\\u4e2d//"), u"\u00e9t\u00e9/\u4e2d");
  // A null source pointer assigns an empty string.
  UnicodeString nullAssigned = u"x";
  AssignCleanWidePath(nullAssigned, nullptr);
  EXPECT_EQ(nullAssigned, u"");
}

TEST(PathText, AppendAddsNoSeparatorAndBackslashesAreForWindowsCalls) {
  UnicodeString path = u"Data";
  AppendCleanWidePath(path, UnicodeString(u"/Sub\\"));
  EXPECT_EQ(path, u"DataSub");
  AppendCleanWidePath(path, std::string("\\x//y"));
  EXPECT_EQ(path, u"DataSubx/y");
  EXPECT_EQ(ToBackslashesWide(u"/a/b\\c/"), u"\\a\\b\\c\\");
}

// Only a forward slash marks the split point, and backslashes are converted just when the result
// is normalized. So a\b/c gives a/b, while a\b\c has no forward slash and no directory part;
// //a//b keeps //a/, which normalizes to a.
TEST(PathText, DirectoryPart) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/b/c.txt", "a/b"}, {"c.txt", ""},  {"/", ""},      {"a/", "a"},
      {"/a", ""},           {"//a//b", "a"}, {"a\\b/c", "a/b"}, {"a\\b\\c", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDirectoryPart(c.in), c.out) << c.in;
}

// Empty pieces before, between or after delimiters are dropped. If nothing would remain, the whole
// text comes back as one piece: -- split on - stays --, and empty text gives one empty piece. An
// empty delimiter set or a delimiter that never appears also returns the text whole.
TEST(Split, SkipsEmptyPiecesButKeepsADelimiterOnlyText) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {"1234.50", ".-+", {"1234", "50"}},
      {"-7", ".-+", {"7"}},
      {",,a,,b,", ",", {"a", "b"}},
      {"", ",", {""}},
      {"--", "-", {"--"}},
      {"a b\tc", " \t", {"a", "b", "c"}},
      {"abc", "", {"abc"}},
      {"abc", ",", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> pieces;
    SplitString(c.text, pieces, c.delimiters);
    EXPECT_EQ(pieces, c.pieces);
    std::vector<std::string> fromChars;
    SplitStringAtChars(c.text, fromChars, c.delimiters);
    EXPECT_EQ(fromChars, c.pieces);
  }
  // Pieces are appended to the vector rather than replacing it, so keep stays in front.
  std::vector<std::string> appended{"keep"};
  SplitString("x;y", appended, ";");
  EXPECT_EQ(appended, (std::vector<std::string>{"keep", "x", "y"}));
}

// Only ASCII letters fold: a finds A at index 3 and B finds b at 5, but U+00C9 does not match the
// lowercase U+00E9 at 4.
TEST(CompareAndFind, IgnoreAsciiCaseOnly) {
  EXPECT_EQ(CompareNoCaseCString("Hello", "hELLO"), 0);
  EXPECT_LT(CompareNoCaseCString("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCaseCString("abcd", "ABC"), 0);

  const UnicodeString text = u"xyzA\u00e9b";
  const struct {
    char16_t wanted;
    int position;  // -1: none
  } cases[] = {
      {u'a', 3}, {u'A', 3}, {u'B', 5}, {u'\u00e9', 4}, {u'\u00c9', -1}, {u'q', -1},
  };
  for (const auto& c : cases) {
    const UnicodeChar* found = FindCharNoCaseWide(text.data(), text.size(), c.wanted);
    if (c.position < 0) {
      EXPECT_EQ(found, nullptr) << int(c.wanted);
    } else {
      EXPECT_EQ(found, text.data() + c.position) << int(c.wanted);
    }
  }
  // The count bounds the search.
  EXPECT_EQ(FindCharNoCaseWide(text.data(), 3, u'a'), nullptr);
  // A null buffer gives null even with a nonzero count.
  EXPECT_EQ(FindCharNoCaseWide(nullptr, 5, u'a'), nullptr);
}

// Widening maps each byte 0 to 255 onto the code unit with the same value, so narrowing returns
// all 256 of them unchanged.
TEST(WideConversion, NarrowingGivesEveryWidenedByteBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const UnicodeString wide = WidenString(all);
  ASSERT_EQ(wide.size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(wide[b], static_cast<char16_t>(b));
  EXPECT_EQ(NarrowString(wide), all);
  // Narrowing keeps each character's low byte.
  EXPECT_EQ(NarrowString(u"A\u4e41\u0142"), std::string("AAB"));
  EXPECT_EQ(WidenCString(nullptr), u"");

  UnicodeString out = u"ab";
  AppendWidened(out, "cd");
  EXPECT_EQ(out, u"abcd");
  EXPECT_EQ(ConcatWideStrings(u"x", u"y"), u"xy");
  EXPECT_EQ(ConcatWideAndNarrow(u"x", "yz"), u"xyz");
  // FormatWideString takes printf-style arguments with narrow strings and returns the formatted
  // result widened.
  EXPECT_EQ(FormatWideString("%d-%s", 12, "ab"), u"12-ab");
}

}  // namespace
}  // namespace tesk
