/*
 * Tests the seeded random generator and the UTF-8/UTF-16 converters. Each thread's random sequence
 * must depend only on its own seed. Any malformed UTF-8 sequence must decode to U+FFFD, and valid
 * text must survive a round trip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/UnicodeString.h"

namespace tesk {
namespace {

// 100000 draws make hitting the top of the range very likely. The first ten draws are kept to
// check that reseeding with 42 replays them.
TEST(Random, StaysInFifteenBitsAndRepeatsForASeed) {
  SeedRandom(42);
  std::vector<int> first;
  int maxSeen = 0;
  for (int i = 0; i < 100000; ++i) {
    int v = Random();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandomMax);
    maxSeen = std::max(maxSeen, v);
    if (i < 10) first.push_back(v);
  }
  EXPECT_GT(maxSeen, 32000);  // the whole range is reached
  SeedRandom(42);
  for (int v : first) EXPECT_EQ(v, Random());
}

TEST(Random, EachThreadHasItsOwnSequence) {
  SeedRandom(7);
  const int expected = Random();
  SeedRandom(7);
  // This thread reseeds and draws on its own, so the main thread's next draw must still equal
  // expected.
  std::thread other([] {
    SeedRandom(999);
    for (int i = 0; i < 100; ++i) Random();
  });
  other.join();
  EXPECT_EQ(expected, Random());
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string wide;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

// PrintTo and the name lambda make a failing case report its name, not raw bytes.
TEST_P(Utf8Decode, Decodes) { EXPECT_EQ(Utf8ToUnicode(GetParam().utf8), GetParam().wide); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(Utf8Case{"ascii", "abc", u"abc"},
                      Utf8Case{"two_byte", "caf\xC3\xA9", u"caf\u00E9"},
                      Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC"},
                      Utf8Case{"astral_becomes_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Utf8Case{"cut_off_at_end", "a\xE2\x82", u"a\uFFFD"},
                      Utf8Case{"bad_lead_byte", "a\xFF" "b", u"a\uFFFDb"},
                      Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD"},
                      Utf8Case{"lone_continuation", "\x80x", u"\uFFFDx"},
                      Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, RoundTripsAndReplacesUnpairedSurrogates) {
  const std::u16string text = u"x\u00E9\u20AC\U0001F600";
  EXPECT_EQ(Utf8ToUnicode(UnicodeToUtf8(text)), text);
  // A lone high surrogate has no UTF-8 form, so the encoder writes the replacement character
  // instead.
  EXPECT_EQ(UnicodeToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(WidenAscii("Ab"), u"Ab");
}

}  // namespace
}  // namespace tesk
