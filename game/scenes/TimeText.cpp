/*
 * Splits a count of seconds into hours, minutes and seconds, then builds the clock text from those
 * parts.
 */
#include "game/scenes/TimeText.h"

#include <cstdio>

namespace tesk {

SplitTime SplitSeconds(std::uint32_t seconds) {
  const std::uint32_t hours = seconds / 3600;
  const std::uint32_t minutes = (seconds - hours * 3600) / 60;
  return {hours, minutes, seconds % 60};
}

std::string FormatMinutesSeconds(std::uint32_t seconds) {
  const SplitTime time = SplitSeconds(seconds);
  char text[48];
  std::string result;
  if (time.hours > 0) {
    std::snprintf(text, sizeof text, "%02u:", time.hours);
    result += text;
  }
  if (time.minutes > 0 || time.hours > 0) {
    std::snprintf(text, sizeof text, "%02u:", time.minutes);
    result += text;
  } else {
    // Under a minute the minutes show as a bare 0, so 5 seconds reads "0:05", not "00:05".
    result += "0:";
  }
  std::snprintf(text, sizeof text, "%02u", time.seconds);
  return result + text;
}

}  // namespace tesk
