// Floating texts: lines, growth, fading, rising, their command and life.
#include <gtest/gtest.h>

#include <cmath>

#include "game/playfield/FloatingGameText.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {
namespace {

// Splits at each newline and drops empty pieces, so text of only newlines, or no text, has no
// lines.
TEST(FloatingGameText, LinesSplitAtNewlinesWithoutEmptyOnes) {
  const struct {
    const char16_t* text;
    std::vector<UnicodeString> lines;
  } cases[] = {
      {u"+300", {u"+300"}},
      {u"Chain\n+300", {u"Chain", u"+300"}},
      {u"Combo\n\n\nx3", {u"Combo", u"x3"}},
      {u"\nedge\n", {u"edge"}},
      {u"", {}},
      {u"\n\n", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatingGameText(Vector2(), c.text, Rgba::kWhite).GetLines(), c.lines);
  }
}

TEST(FloatingGameText, FadesInHoldsAndFadesOutOverItsLife) {
  FloatingGameText text(Vector2(100, 200), u"+50", Rgba(255, 200, 0, 255));
  const struct {
    double at;
    float alpha;
  } cases[] = {{0.0, 0.0f}, {0.125, 0.5f}, {0.25, 1.0f}, {0.75, 1.0f}, {1.25, 1.0f}, {1.375, 0.5f}, {1.5, 0.0f}};
  double now = 0.0;
  for (const auto& c : cases) {
    // Update takes the step since the previous sample, not the time itself.
    text.Update(c.at - now);
    now = c.at;
    EXPECT_NEAR(text.GetAlpha(), c.alpha, 1e-5) << c.at;
  }
  EXPECT_TRUE(text.IsFinished());
  // The text is finished, yet not idle.
  EXPECT_FALSE(text.IsIdle());
  // Past its lifetime it stays at the end.
  text.Update(3.0);
  EXPECT_EQ(text.GetElapsed(), 1.5);
  EXPECT_TRUE(text.IsFinished());
  EXPECT_NEAR(text.GetSize(), 29.0f, 1e-5);
}

TEST(FloatingGameText, AtHalfItsLifeItHasRisenMostOfTheWay) {
  FloatingGameText text(Vector2(100, 200), u"Great\nShot", Rgba::kWhite);
  EXPECT_FALSE(text.IsFinished());
  // The size starts at 24, and lines stack upward by one size from the start point.
  EXPECT_EQ(text.GetSize(), 24.0f);
  EXPECT_EQ(text.GetLinePosition(1), Vector2(100, 200));  // the last line sits at the start
  EXPECT_EQ(text.GetLinePosition(0), Vector2(100, 176));  // one size higher
  text.Update(0.75);
  // Half way through the 1.5 s life: 24 plus half of the 5 it grows by on the way to 29.
  EXPECT_NEAR(text.GetSize(), 26.5f, 1e-5);
  const float rise = 25.0f * std::sin(3.14159265f / 4.0f);  // about 17.7
  EXPECT_NEAR(text.GetLinePosition(1).y, 200.0f - rise, 1e-3);
  EXPECT_NEAR(text.GetLinePosition(0).y, 200.0f - rise - 26.5f, 1e-3);
  EXPECT_EQ(text.GetLinePosition(1).x, 100.0f);
}

TEST(FloatingGameText, QueuesOneCommandAboveTheGameplay) {
  FloatingGameText text(Vector2(), u"+10", Rgba::kWhite);
  RenderQueue queue;
  // All lines of the text go out as a single command.
  text.EnqueueDraw(queue);
  ASSERT_EQ(queue.GetCount(), 1u);
  EXPECT_EQ(queue.GetCommands()[0]->GetPass(), AboveGameplay);
  EXPECT_EQ(queue.GetCommands()[0]->GetDepth(), 0.0f);
  EXPECT_STREQ(queue.GetCommands()[0]->GetGroup(), "FloatingGameText");
}

}  // namespace
}  // namespace tesk
