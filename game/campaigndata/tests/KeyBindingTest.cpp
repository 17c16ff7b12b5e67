// The campaign readers bind whole numbers to record fields: "Distance"
// optional, "Placement" required with a callback (as the sun disc and thief
// blocks do). A value reaches the field and then the callback; a missing
// required key is an error naming it.

#include <gtest/gtest.h>

#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"

namespace tesk {
namespace {

struct Bound {
  int distance = 0;
  int placement = 0;
  std::vector<int> heard;
};

void ReadBlock(const std::string& text, Bound& out) {
  ParseBuffer buffer(text, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  GameDataParser parser(buffer);
  parser.AddOptionalKey<int>("Distance", out.distance);
  parser.AddRequiredKey<int>("Placement", out.placement, [&out](const int& value) { out.heard.push_back(value); });
  parser.ParseBlock();
}

TEST(KeyBindingTest, WholeNumbersReachTheirFieldsThenTheCallback) {
  const struct {
    const char* text;
    int distance, placement;
  } cases[] = {
      {"{ Placement 3 }", 0, 3},
      {"{ placement -2 DISTANCE 40 }", 40, -2},
      {"{ Distance 7 Placement 0 }", 7, 0},
  };
  for (const auto& c : cases) {
    Bound out;
    ReadBlock(c.text, out);
    EXPECT_EQ(out.distance, c.distance) << c.text;
    EXPECT_EQ(out.placement, c.placement) << c.text;
    EXPECT_EQ(out.heard, std::vector<int>{c.placement}) << c.text;
  }
}

TEST(KeyBindingTest, AMissingRequiredNumberOrAWordInItsPlaceIsAnError) {
  for (const char* text : {"{ Distance 4 }", "{ Placement north }", "{ Placement"}) {
    Bound out;
    EXPECT_THROW(ReadBlock(text, out), TeskException) << text;
    EXPECT_TRUE(out.heard.empty()) << text;
  }
}

}  // namespace
}  // namespace tesk
