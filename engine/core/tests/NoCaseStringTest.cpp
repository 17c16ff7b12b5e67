#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"

namespace tesk {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  int expected;  // sign of a <=> b
};

TEST(NoCaseString, ComparesUpperCasedBytesAndOrdersPrefixesFirst) {
  const OrderCase cases[] = {
      {"Developer", "DEVELOPER", 0},
      {"developer", "Developer", 0},
      {"", "", 0},
      {"abc", "abd", -1},
      {"ABD", "abc", 1},
      {"abc", "ABCD", -1},   // prefix first
      {"abcd", "ABC", 1},
      {"", "a", -1},
      // Upper-casing, not lower-casing: 'a' becomes 'A' (0x41), below '_'
      // (0x5F); a lower-casing comparison would put "_x" first.
      {"a", "_x", -1},
      {"Z", "[", -1},
      // Bytes above 0x7F compare as unsigned and keep their case.
      {"z", "\xE9", -1},
      {"\xC9", "\xE9", -1},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const NoCaseString a(c.a), b(c.b);
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected);
    EXPECT_EQ(a == b, c.expected == 0);
    EXPECT_EQ(a < b, c.expected < 0);
    EXPECT_EQ(b < a, c.expected > 0);
  }
}

TEST(NoCaseString, KeepsItsTextAsWrittenAndWorksAsAMapKey) {
  std::map<NoCaseString, int> table;
  table["Developer"] = 1;
  table["DEVELOPER"] = 2;  // the same key
  table["bind"] = 3;
  table["Alias"] = 4;
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.begin()->first.str(), "Alias");
  EXPECT_EQ(table.find(std::string("dEvElOpEr"))->second, 2);
  EXPECT_EQ(table.find("developer")->first.str(), "Developer");  // first spelling kept

  std::vector<std::string> order;
  for (const auto& [name, value] : table) order.push_back(name.str());
  EXPECT_EQ(order, (std::vector<std::string>{"Alias", "bind", "Developer"}));

  const NoCaseString name("MixedCase");
  const std::string& asWritten = name;
  EXPECT_EQ(asWritten, "MixedCase");
  EXPECT_TRUE(name == "mixedcase");
  EXPECT_TRUE(std::string("MIXEDCASE") == name);
  EXPECT_FALSE(NoCaseString(nullptr) != "");
}

}  // namespace
}  // namespace tesk
