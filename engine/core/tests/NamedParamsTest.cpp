/*
 * Checks NamedParams, a bag of named values of any type. Get answers kEmpty when the bag holds
 * nothing, kMissing for an unknown name, kWrongType unless the stored type matches the requested
 * one exactly, and kFound otherwise; only kFound writes through the out pointer, which may be null
 * to just test for a value. Names ignore case, character pointers are kept as owned strings, and
 * copies, nested bags included, own their values.
 */
#include "engine/core/NamedParams.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {
namespace {

enum class Side { Left, Right };

TEST(NamedParams, ReadAnswersFoundMissingWrongTypeAndEmpty) {
  NamedParams empty;
  int value = 42;
  // An empty bag answers kEmpty before any name is looked at, so the name does not matter.
  EXPECT_EQ(empty.Get("EventName", &value), NamedParams::kEmpty);
  EXPECT_EQ(empty.Get<int>("Anything", nullptr), NamedParams::kEmpty);
  EXPECT_EQ(value, 42);

  NamedParams params;
  params.Set("Count", 7);
  EXPECT_EQ(params.Get("Count", &value), NamedParams::kFound);
  EXPECT_EQ(value, 7);

  value = 42;
  EXPECT_EQ(params.Get("Other", &value), NamedParams::kMissing);
  EXPECT_EQ(value, 42);

  unsigned int asUnsigned = 99;
  // An int was stored and an unsigned asked for: there is no conversion, and the out value keeps
  // 99.
  EXPECT_EQ(params.Get("Count", &asUnsigned), NamedParams::kWrongType);
  EXPECT_EQ(asUnsigned, 99u);
}

TEST(NamedParams, NullOutAnswersAsUsualAndWritesNothing) {
  NamedParams params;
  EXPECT_EQ(params.Get<float>("X", nullptr), NamedParams::kEmpty);
  params.Set("X", 1.5f);
  EXPECT_EQ(params.Get<float>("X", nullptr), NamedParams::kFound);
  EXPECT_EQ(params.Get<float>("Y", nullptr), NamedParams::kMissing);
  EXPECT_EQ(params.Get<double>("X", nullptr), NamedParams::kWrongType);
  // A float is not readable as a character pointer either.
  EXPECT_EQ(params.Get("X", static_cast<const char**>(nullptr)), NamedParams::kWrongType);
}

TEST(NamedParams, TypesMatchExactlyWithoutConversion) {
  NamedParams params;
  params.Set("Int", 1);
  params.Set("Float", 1.0f);
  params.Set("Enum", Side::Right);
  params.Set("Bool", true);

  EXPECT_EQ(params.Get<unsigned int>("Int", nullptr), NamedParams::kWrongType);
  EXPECT_EQ(params.Get<bool>("Int", nullptr), NamedParams::kWrongType);
  EXPECT_EQ(params.Get<double>("Float", nullptr), NamedParams::kWrongType);
  // The enum and the bool do not read as int, although both convert to it in plain C++.
  EXPECT_EQ(params.Get<int>("Enum", nullptr), NamedParams::kWrongType);
  EXPECT_EQ(params.Get<int>("Bool", nullptr), NamedParams::kWrongType);

  Side side = Side::Left;
  EXPECT_EQ(params.Get("Enum", &side), NamedParams::kFound);
  EXPECT_EQ(side, Side::Right);
}

TEST(NamedParams, NamesIgnoreCaseAndSetReplaces) {
  NamedParams params;
  params.Set("Text", std::string("first"));
  // A differently cased name reaches the same entry, so the count stays 1 and the first value is
  // replaced.
  params.Set("TEXT", std::string("second"));
  EXPECT_EQ(params.GetCount(), 1u);
  std::string text;
  EXPECT_EQ(params.Get("text", &text), NamedParams::kFound);
  EXPECT_EQ(text, "second");

  // A value of another type replaces the old one.
  params.Set("Value", 3);
  params.Set("value", 2.5f);
  int asInt = 0;
  EXPECT_EQ(params.Get("Value", &asInt), NamedParams::kWrongType);
  float asFloat = 0;
  EXPECT_EQ(params.Get("VALUE", &asFloat), NamedParams::kFound);
  EXPECT_EQ(asFloat, 2.5f);
  // Two entries remain, Text and Value, each set twice.
  EXPECT_EQ(params.GetCount(), 2u);
}

TEST(NamedParams, CharacterPointersAreStoredAsStringsAndReadBackBothWays) {
  NamedParams params;
  char buffer[] = "mutable";
  params.Set("Literal", "hello");
  params.Set("Buffer", buffer);
  buffer[0] = 'X';  // the bag holds its own copy

  std::string text;
  EXPECT_EQ(params.Get("Literal", &text), NamedParams::kFound);
  EXPECT_EQ(text, "hello");
  const char* pointer = nullptr;
  // A stored string can also be read back as a const char*, and it shows the text as it was at Set
  // time, not the changed buffer.
  EXPECT_EQ(params.Get("Buffer", &pointer), NamedParams::kFound);
  EXPECT_STREQ(pointer, "mutable");

  const char* none = nullptr;
  // A null character pointer is stored as an empty string rather than rejected.
  params.Set("Null", none);
  EXPECT_EQ(params.Get("Null", &text), NamedParams::kFound);
  EXPECT_EQ(text, "");
}

TEST(NamedParams, CopiesOwnTheirValuesAndBagsNest) {
  NamedParams inner;
  inner.Set("Color", Rgba(1, 2, 3, 4));
  inner.Set("Where", Vector2(5.0f, 6.0f));
  inner.Set("Title", Utf8ToUnicode("T\xC3\xA9"));

  NamedParams outer;
  outer.Set("Inner", inner);
  inner.Set("Color", Rgba::kRed);  // must not reach the stored copy

  NamedParams copy = outer;
  // Overwriting the outer entry after copying leaves the copy's nested bag in place.
  outer.Set("Inner", 0);

  NamedParams read;
  // Lookups ignore case in copies too, and the nested bag reads out as a NamedParams.
  ASSERT_EQ(copy.Get("inner", &read), NamedParams::kFound);
  Rgba color;
  EXPECT_EQ(read.Get("Color", &color), NamedParams::kFound);
  EXPECT_EQ(color, Rgba(1, 2, 3, 4));
  Vector2 where;
  EXPECT_EQ(read.Get("Where", &where), NamedParams::kFound);
  EXPECT_EQ(where, Vector2(5.0f, 6.0f));
  UnicodeString title;
  EXPECT_EQ(read.Get("Title", &title), NamedParams::kFound);
  EXPECT_EQ(title, u"T\u00E9");
}

}  // namespace
}  // namespace tesk
