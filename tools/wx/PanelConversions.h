#pragma once
// The control panel pages' conversions, kept apart from the toolkit so they
// can be checked on their own: slider positions to fractions and back, and
// the text a debug timing is shown as.
//
//   SliderToFraction(100, 0, 200) == 0.5f;  FractionToSlider(0.25f, 0, 200) == 50;
//   FormatTimingText(0.0123456) == "12.3456 ms"
#include <string>

namespace tesk {

// (value - minimum) / (maximum - minimum); 0 for an empty range.
float SliderToFraction(int value, int minimum, int maximum);
// minimum + (maximum - minimum) * fraction, truncated.
int FractionToSlider(float fraction, int minimum, int maximum);
// Milliseconds, from the seconds cut to tenths of a microsecond, with six
// significant digits, then " ms".
std::string FormatTimingText(double seconds);
// The "<width>x<height>" text of a resolution box read back; false when it
// does not hold two numbers.
bool ParseResolutionText(const std::string& text, unsigned& width, unsigned& height);

}  // namespace tesk
