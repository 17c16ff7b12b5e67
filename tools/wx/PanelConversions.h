#pragma once
// The control panel pages' conversions, kept apart from the toolkit so they
// can be checked on their own: slider positions to fractions and back, the
// time-scale slider's positions, and the text a debug timing is shown as.
//
//   SliderToFraction(100, 0, 200) == 0.5f;  FractionToSlider(0.25f, 0, 200) == 50;
//   TimescaleToSlider(4.0) == 400;  SliderToTimescale(250) == 2.5;  TimescaleText(0.02) == "0.02x"
//   FormatTimingText(0.0123456) == "12.3456 ms"
#include <string>

namespace tesk {

// (value - minimum) / (maximum - minimum); 0 for an empty range.
float SliderToFraction(int value, int minimum, int maximum);
// minimum + (maximum - minimum) * fraction, truncated.
int FractionToSlider(float fraction, int minimum, int maximum);
// The time-scale slider: a position per hundredth of the application's
// time scale, from 0 to kTimescaleSliderMaximum (the fastest the console
// takes); a scale shows at its nearest position, and a position sets the
// scale it shows. TimescaleText is the scale as the panel writes it ("4x").
constexpr int kTimescaleSliderMaximum = 10000;
int TimescaleToSlider(double timescale);
double SliderToTimescale(int value);
std::string TimescaleText(double timescale);
// Milliseconds, from the seconds cut to tenths of a microsecond, with six
// significant digits, then " ms".
std::string FormatTimingText(double seconds);
// The "<width>x<height>" text of a resolution box read back; false when it
// does not hold two numbers.
bool ParseResolutionText(const std::string& text, unsigned& width, unsigned& height);

}  // namespace tesk
