#pragma once
// What a long run holds of the machine, sampled now and then, and whether
// it has levelled off: resident memory (from /proc/self/statm) and open
// file descriptors (the entries of /proc/self/fd). A run that leaks shows
// its figures still climbing in its second half. And what one step of a
// test holds at its peak (VmHWM of /proc/self/status, started anew).
//
//   std::vector<ResourceSample> samples;
//   samples.push_back(SampleResources(frame));           // every 10,000 frames
//   if (std::string why = CheckLevelledOff(samples); !why.empty()) Fail(why);
//
//   ASSERT_TRUE(ResetPeakResident());
//   const std::uint64_t before = SampleResources(0).residentBytes;
//   ...the step...
//   EXPECT_LT(PeakResidentBytes() - before, std::uint64_t{64} << 20);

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

// This process's most resident memory since it started or since the last
// ResetPeakResident; 0 when it cannot be read.
std::uint64_t PeakResidentBytes();
// Starts this process's peak anew from its resident memory now (what a step
// of a test takes at its peak is then PeakResidentBytes() after it, less
// the resident memory before); false where the system does not offer it.
bool ResetPeakResident();

// "" when, from the first sample taken at or after the half-way frame of
// the run (the last sample's frame) to the end, neither figure rose more
// than `tolerance` (a fraction) above that sample's; else what grew, by how
// much. Descriptors are few, so one more is always allowed (a file a loader
// happens to hold at the moment of a sample). Fewer than two samples in the
// second half say nothing.
std::string CheckLevelledOff(const std::vector<ResourceSample>& samples, double tolerance = 0.05);

}  // namespace tesk::testing
