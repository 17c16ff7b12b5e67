/*
 * Reads resource figures of processes from the Linux /proc files and judges a series of samples
 * for growth that continues. Samples taken during a run go to CheckLevelledOff in rising frame
 * order, and only the part from the half-way frame on is compared with its first sample. The peak
 * functions read VmHWM, which ResetPeakResident restarts through clear_refs.
 */
#include "testing/ProcessResources.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tesk::testing {

ResourceSample SampleResources(long frame) {
  ResourceSample sample;
  sample.frame = frame;
  // statm gives sizes in pages, total first and resident second; for example 2500 resident pages
  // of 4096 bytes make 10,240,000 bytes. A failed sysconf falls back to 4096.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  if (statm >> size >> resident) {
    const long page = ::sysconf(_SC_PAGESIZE);
    sample.residentBytes = resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
  }
  std::error_code error;
  // directory_iterator never lists "." or "..". An error stops the count where it stands.
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error))
    ++sample.openDescriptors;
  // The iterator's own descriptor on the folder was counted too.
  if (sample.openDescriptors > 0) --sample.openDescriptors;
  return sample;
}

std::uint64_t PeakResidentBytesOf(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // rfind at position 0 tests for the prefix. The value is in kB, so "VmHWM:   20480 kB" gives
    // 20,971,520 bytes.
    if (line.rfind("VmHWM:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    std::uint64_t kib = 0;
    if (fields >> kib) return kib * 1024;
  }
  // A missing file or a missing field gives 0.
  return 0;
}

std::uint64_t PeakResidentBytes() { return PeakResidentBytesOf(static_cast<int>(::getpid())); }

bool ResetPeakResident() {
  // "5" resets the peak to the resident memory now.
  std::ofstream clear("/proc/self/clear_refs");
  // False when the file cannot be opened or written.
  return static_cast<bool>(clear << "5" << std::flush);
}

std::string CheckLevelledOff(const std::vector<ResourceSample>& samples, double tolerance) {
  if (samples.empty()) return "";
  // For example, a last frame of 40000 gives a half of 20000, and the base is the first sample at
  // or after it.
  const long half = samples.back().frame / 2;
  const auto base = std::find_if(samples.begin(), samples.end(),
                                 [half](const ResourceSample& s) { return s.frame >= half; });
  // The base needs at least one sample after it; otherwise there is nothing to compare.
  if (base == samples.end() || std::next(base) == samples.end()) return "";
  std::uint64_t topMemory = base->residentBytes;
  int topDescriptors = base->openDescriptors;
  long memoryFrame = base->frame, descriptorFrame = base->frame;
  // The maxima start from the base itself, so a series that only falls reports nothing. A figure
  // equal to the earlier top keeps the earlier frame.
  for (auto it = base; it != samples.end(); ++it) {
    if (it->residentBytes > topMemory) topMemory = it->residentBytes, memoryFrame = it->frame;
    if (it->openDescriptors > topDescriptors) topDescriptors = it->openDescriptors, descriptorFrame = it->frame;
  }
  std::ostringstream problems;
  // For example, a base of 100 MiB with tolerance 0.05 allows up to 105 MiB, and 106 MiB is
  // reported.
  const double memoryLimit = static_cast<double>(base->residentBytes) * (1.0 + tolerance);
  if (static_cast<double>(topMemory) > memoryLimit) {
    problems << "resident memory grew from " << base->residentBytes / 1024 << " KiB at frame " << base->frame
             << " to " << topMemory / 1024 << " KiB at frame " << memoryFrame << "; ";
  }
  // For 20 descriptors at 0.05, floor(21.0) and 20+1 both give 21, so 22 is reported. For 3
  // descriptors the +1 wins, because floor(3.15) is 3.
  const int descriptorLimit =
      std::max(base->openDescriptors + 1,
               static_cast<int>(std::floor(base->openDescriptors * (1.0 + tolerance))));
  if (topDescriptors > descriptorLimit) {
    problems << "open descriptors grew from " << base->openDescriptors << " at frame " << base->frame << " to "
             << topDescriptors << " at frame " << descriptorFrame << "; ";
  }
  // Each problem ends in "; ", and an empty string means levelled off.
  return problems.str();
}

}  // namespace tesk::testing
