#include "tools/wx/PanelConversions.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(PanelConversions, SlidersAndFractions) {
  EXPECT_FLOAT_EQ(SliderToFraction(100, 0, 200), 0.5f);   // music at 100 of 200
  EXPECT_EQ(FractionToSlider(0.25f, 0, 200), 50);         // "Volume" 0.25
  EXPECT_FLOAT_EQ(SliderToFraction(20, 0, 40) * 4.0f, 2.0f);  // time scale slider at 20
  EXPECT_FLOAT_EQ(SliderToFraction(0, 0, 40) * 4.0f, 0.0f);
  EXPECT_EQ(FractionToSlider(1.0f * 0.25f, 0, 40), 10);   // time scale 1 shows as 10
  EXPECT_EQ(FractionToSlider(0.999f, 0, 200), 199);       // truncated, not rounded
  EXPECT_FLOAT_EQ(SliderToFraction(5, 5, 5), 0.0f);       // an empty range divides by nothing
}

// The time-scale slider reaches every scale the console takes, 0 to 100,
// in hundredths; a scale set elsewhere shows at its nearest position, and
// each position sets the scale it shows.
TEST(PanelConversions, TimeScaleSliderPositions) {
  struct Case {
    double timescale;
    int position;
    const char* text;
  } cases[] = {{0.0, 0, "0x"},     {0.02, 2, "0.02x"}, {0.2, 20, "0.2x"},         {1.0, 100, "1x"},
               {4.0, 400, "4x"},   {8.0, 800, "8x"},   {100.0, 10000, "100x"},    {0.333, 33, "0.333x"},
               {250.0, 10000, "250x"}, {-1.0, 0, "-1x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TimescaleToSlider(c.timescale), c.position) << c.timescale;
    EXPECT_EQ(TimescaleText(c.timescale), c.text);
  }
  for (int position : {0, 1, 2, 20, 100, 255, 400, 9999, 10000}) {
    EXPECT_EQ(TimescaleToSlider(SliderToTimescale(position)), position) << "a position sets the scale it shows";
  }
  EXPECT_DOUBLE_EQ(SliderToTimescale(2550), 25.5);
  EXPECT_DOUBLE_EQ(SliderToTimescale(kTimescaleSliderMaximum + 5), 100.0);
}

TEST(PanelConversions, TimingTextIsMillisecondsWithSixDigits) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case& c : {Case{0.0123456, "12.3456 ms"}, Case{0.0, "0 ms"}, Case{1.5, "1500 ms"},
                        Case{0.00000001, "0 ms"}, Case{0.123456789, "123.457 ms"}}) {
    EXPECT_EQ(FormatTimingText(c.seconds), c.text) << c.seconds;
  }
}

TEST(PanelConversions, ResolutionTexts) {
  struct Case {
    const char* text;
    bool ok;
    unsigned width, height;
  };
  const Case cases[] = {
      {"1024x768", true, 1024, 768}, {"800x600", true, 800, 600}, {"x1024xx768x", true, 1024, 768},
      {"1024", false, 0, 0},         {"", false, 0, 0},           {"axb", false, 0, 0},
      {"0x600", false, 0, 0},        {"99999999x5", false, 0, 0},
  };
  for (const Case& c : cases) {
    unsigned w = 0, h = 0;
    EXPECT_EQ(ParseResolutionText(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.width) << c.text;
      EXPECT_EQ(h, c.height) << c.text;
    }
  }
}

}  // namespace
}  // namespace tesk
