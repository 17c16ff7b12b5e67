/*
 * Pure arithmetic and formatting behind the control panel's sliders, time-scale label, timing text
 * and resolution box.
 */
#include "tools/wx/PanelConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/time/PlatformTimeSystem.h"

namespace tesk {

float SliderToFraction(int value, int minimum, int maximum) {
  // An empty range would divide by zero.
  if (maximum == minimum) return 0.0f;
  return static_cast<float>(value - minimum) / static_cast<float>(maximum - minimum);
}

int FractionToSlider(float fraction, int minimum, int maximum) {
  // Truncates toward zero, so 0.999f over 0 to 200 gives 199, not 200.
  return minimum + static_cast<int>(static_cast<float>(maximum - minimum) * fraction);
}

// Ties the slider's top to the time system's fastest scale, so the build fails if the two drift
// apart.
static_assert(kTimescaleSliderMaximum == static_cast<int>(PlatformTimeSystem::kMaxTimescale * 100.0),
              "the slider reaches the fastest time scale the console takes");

int TimescaleToSlider(double timescale) {
  // The negated test also catches NaN and negative scales, which map to 0. The cap is checked in
  // double before the cast, so a huge scale cannot overflow int; 0.014 rounds to position 1.
  if (!(timescale > 0.0)) return 0;
  const double position = std::round(timescale * 100.0);
  return position >= kTimescaleSliderMaximum ? kTimescaleSliderMaximum : static_cast<int>(position);
}

double SliderToTimescale(int value) { return std::clamp(value, 0, kTimescaleSliderMaximum) / 100.0; }

std::string TimescaleText(double timescale) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%gx", timescale);
  return buffer;
}

std::string FormatTimingText(double seconds) {
  // Cut toward zero to 100 ns ticks. 1.23456789 s gives 12345678 ticks, 1234.5678 ms, printed by
  // %g as "1234.57 ms".
  const double ticks = std::trunc(seconds * 10000000.0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g ms", ticks / 10000.0);
  return buffer;
}

bool ParseResolutionText(const std::string& text, unsigned& width, unsigned& height) {
  std::string pieces[2];
  int count = 0;
  std::string current;
  // Runs of x are skipped because empty pieces are never stored, so "1920xx1080" parses. Pieces
  // past the second are counted but ignored.
  auto flush = [&] {
    if (!current.empty() && count < 2) pieces[count++] = current;
    else if (!current.empty()) ++count;
    current.clear();
  };
  for (char c : text) {
    if (c == 'x' || c == 'X') flush();
    else current += c;
  }
  flush();
  if (count < 2) return false;
  char* end = nullptr;
  // strtoul skips leading spaces and stops at trailing ones, so "1920 x 1080" parses. Text with no
  // digits leaves end at the start and is refused.
  const unsigned long w = std::strtoul(pieces[0].c_str(), &end, 10);
  if (end == pieces[0].c_str()) return false;
  const unsigned long h = std::strtoul(pieces[1].c_str(), &end, 10);
  if (end == pieces[1].c_str()) return false;
  // A negative number such as "-5" wraps to a huge value and is refused by the 65535 bound.
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return false;
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
  return true;
}

}  // namespace tesk
