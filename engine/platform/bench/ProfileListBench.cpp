// Reading a player list near its size limit: 200,000 names of four letters
// and digits (1 MB). Goal: well under a second, growing with the length of
// the list, not with its square.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/profile/ProfileList.h"

namespace tesk {
namespace {

std::filesystem::path ListFolder(int names) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zemti-profile-list-bench-" + std::to_string(names));
  std::filesystem::create_directories(folder);
  std::string text = "NOPROFILESELECTED\n";
  const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < names; ++i) {
    int n = i;
    for (int k = 0; k < 4; ++k, n /= 36) text += digits[n % 36];
    text += '\n';
  }
  std::ofstream(folder / ProfileList::kListFileName, std::ios::binary) << text;
  return folder;
}

void BM_ReadPlayerList(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  const std::filesystem::path folder = ListFolder(names);
  for (auto _ : state) {
    ProfileList list(TeskPath("ProfileDataPath", ""), folder, nullptr);
    benchmark::DoNotOptimize(list.GetNames().size());
  }
  std::filesystem::remove_all(folder);
  state.SetComplexityN(names);
}
BENCHMARK(BM_ReadPlayerList)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tesk
