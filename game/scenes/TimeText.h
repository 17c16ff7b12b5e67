#pragma once
// Clock texts for counts of seconds (the survival timer, the statistics
// screens): under a minute "0:SS", from a minute on "MM:SS", from an hour on
// "HH:MM:SS", each part padded to two digits:
//
//   FormatMinutesSeconds(75);     // "01:15"
//   FormatMinutesSeconds(3725);   // "01:02:05"

#include <cstdint>
#include <string>

namespace tesk {

struct SplitTime {
  std::uint32_t hours;
  std::uint32_t minutes;
  std::uint32_t seconds;
};

SplitTime SplitSeconds(std::uint32_t seconds);
std::string FormatMinutesSeconds(std::uint32_t seconds);

}  // namespace tesk
