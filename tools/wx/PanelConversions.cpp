#include "tools/wx/PanelConversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tesk {

float SliderToFraction(int value, int minimum, int maximum) {
  if (maximum == minimum) return 0.0f;
  return static_cast<float>(value - minimum) / static_cast<float>(maximum - minimum);
}

int FractionToSlider(float fraction, int minimum, int maximum) {
  return minimum + static_cast<int>(static_cast<float>(maximum - minimum) * fraction);
}

std::string FormatTimingText(double seconds) {
  const double ticks = std::trunc(seconds * 10000000.0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g ms", ticks / 10000.0);
  return buffer;
}

bool ParseResolutionText(const std::string& text, unsigned& width, unsigned& height) {
  std::string pieces[2];
  int count = 0;
  std::string current;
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
  const unsigned long w = std::strtoul(pieces[0].c_str(), &end, 10);
  if (end == pieces[0].c_str()) return false;
  const unsigned long h = std::strtoul(pieces[1].c_str(), &end, 10);
  if (end == pieces[1].c_str()) return false;
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return false;
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
  return true;
}

}  // namespace tesk
