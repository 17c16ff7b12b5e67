#pragma once
// What a long run holds of the machine, sampled now and then, and whether
// it has levelled off: resident memory (from /proc/self/statm) and open
// file descriptors (the entries of /proc/self/fd). A run that leaks shows
// its figures still climbing in its second half.
//
//   std::vector<ResourceSample> samples;
//   samples.push_back(SampleResources(frame));           // every 10,000 frames
//   if (std::string why = CheckLevelledOff(samples); !why.empty()) Fail(why);

#include <cstdint>
#include <string>
#include <vector>

namespace tesk::testing {

struct ResourceSample {
  long frame = 0;
  std::uint64_t residentBytes = 0;
  int openDescriptors = 0;
};

// This process's figures now, labelled with `frame`; zeros where /proc
// cannot be read.
ResourceSample SampleResources(long frame);

// The most resident memory another process of ours has held so far (VmHWM
// of /proc/<pid>/status); 0 when it cannot be read (the process has ended).
std::uint64_t PeakResidentBytesOf(int pid);

// "" when, from the first sample taken at or after the half-way frame of
// the run (the last sample's frame) to the end, neither figure rose more
// than `tolerance` (a fraction) above that sample's; else what grew, by how
// much. Descriptors are few, so one more is always allowed (a file a loader
// happens to hold at the moment of a sample). Fewer than two samples in the
// second half say nothing.
std::string CheckLevelledOff(const std::vector<ResourceSample>& samples, double tolerance = 0.05);

}  // namespace tesk::testing
