/*
 * Tests CheckLevelledOff on made-up series and SampleResources on this process itself. Samples
 * builds a series spaced 10,000 frames apart, so five figures run to frame 40,000 and the judged
 * half starts at the third of them.
 */
#include "testing/ProcessResources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Each pair is memory in MiB and a descriptor count; for example {{100, 20}, {104, 20}} gives
// samples at frames 0 and 10000.
std::vector<ResourceSample> Samples(const std::vector<std::pair<std::uint64_t, int>>& figures) {
  std::vector<ResourceSample> samples;
  long frame = 0;
  for (const auto& [mib, descriptors] : figures) {
    samples.push_back({frame, mib * kMiB, descriptors});
    frame += 10000;
  }
  return samples;
}

TEST(ProcessResourcesTest, LevelledOffJudgesOnlyTheSecondHalf) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint64_t, int>> figures;
    const char* expected;  // a part of the answer; "" for none
  };
  // With five samples the base is frame 20000 at 100 MiB and 20 descriptors. So 104 stays within
  // the limit of 105, 108 and 120 exceed it, 21 descriptors is the allowed one more, and 24 is
  // not. Two samples give a half of 5000, whose base is the last sample with nothing after it.
  const Case cases[] = {
      {"flat", {{100, 20}, {100, 20}, {100, 20}, {100, 20}, {100, 20}}, ""},
      {"start-up growth in the first half is fine", {{50, 10}, {90, 18}, {100, 20}, {101, 20}, {102, 20}}, ""},
      {"within five percent", {{100, 20}, {100, 20}, {100, 20}, {103, 20}, {104, 20}}, ""},
      {"memory still climbing", {{100, 20}, {100, 20}, {100, 20}, {104, 20}, {108, 20}}, "resident memory grew"},
      {"a bump that went back down is still growth", {{100, 20}, {100, 20}, {100, 20}, {120, 20}, {100, 20}},
       "resident memory grew"},
      {"one descriptor more is allowed", {{100, 20}, {100, 20}, {100, 20}, {100, 21}, {100, 21}}, ""},
      {"descriptors leaking", {{100, 20}, {100, 20}, {100, 20}, {100, 22}, {100, 24}}, "open descriptors grew"},
      {"too short a run says nothing", {{100, 20}, {200, 40}}, ""},
  };
  for (const Case& c : cases) {
    const std::string answer = CheckLevelledOff(Samples(c.figures));
    // An empty expectation wants no answer at all; otherwise the answer only has to contain the
    // expected text.
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(answer, "") << c.what;
    } else {
      EXPECT_NE(answer.find(c.expected), std::string::npos) << c.what << ": " << answer;
    }
  }
}

TEST(ProcessResourcesTest, SamplesSeeDescriptorsAndMemory) {
  const ResourceSample before = SampleResources(0);
  EXPECT_GT(before.residentBytes, 0u);
  // Standard input, output and error are counted as open descriptors.
  EXPECT_GE(before.openDescriptors, 3);
  const int fd = ::open("/proc/self/statm", O_RDONLY);
  ASSERT_GE(fd, 0);
  const ResourceSample during = SampleResources(1);
  ::close(fd);
  // One more open file must raise the count by exactly one, which also checks that the iterator's
  // own descriptor is left out of the count.
  EXPECT_EQ(during.openDescriptors, before.openDescriptors + 1);
}

}  // namespace
}  // namespace tesk::testing
