// The profile system's start with many listed players whose files are
// missing, each with a copy (".prf.bad") beside where its file was: the
// list read, the saves cut short looked at, every missing player found with
// its copy and told. Goal: growing with the number of players, not with its
// square (one walk of the profile folder for them all); 10,000 players well
// under a second.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileSystem.h"

namespace tesk {
namespace {

class NoSubsystems : public ProfileSubsystemDirectory {
 public:
  std::vector<std::string> GetStartOrder() const override { return {}; }
  SubsystemImplementation* FindImplementation(std::string_view) const override { return nullptr; }
};

std::filesystem::path MissingPlayersFolder(int players) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zemti-profile-startup-bench-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(players));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string list = "Player0\n";
  for (int i = 0; i < players; ++i) {
    const std::string name = "Player" + std::to_string(i);
    list += name + "\n";
    std::ofstream(folder / (name + ".prf.bad"), std::ios::binary) << std::string("\x01\x00\x00\x00", 4);
  }
  std::ofstream(folder / "Profiles.dat", std::ios::binary) << list;
  return folder;
}

void BM_StartWithMissingPlayers(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const std::filesystem::path folder = MissingPlayersFolder(players);
  NoSubsystems subsystems;
  ProfileChunkCreators creators;
  std::size_t told = 0;
  for (auto _ : state) {
    ProfileSystem system(&subsystems, &creators, folder);
    system.Startup();
    told = system.TakeNotices().size();
    benchmark::DoNotOptimize(told);
  }
  std::filesystem::remove_all(folder);
  if (told != static_cast<std::size_t>(players)) state.SkipWithError("not every missing player was told");
  state.SetComplexityN(players);
}
BENCHMARK(BM_StartWithMissingPlayers)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace tesk
