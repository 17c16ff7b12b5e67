// File system speed: opening a file by path among many files with packs
// mounted over the folder, and mounting the sample data at start-up.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/files/PackWriter.h"
#include "engine/files/TeskFile.h"
#include "platform/win32/files/Win32FileSystem.h"

namespace tesk {
namespace {

std::string RepositoryRoot() {
  // platform/win32/bench/FilesBench.cpp -> the repository root
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path()
      .string();
}

// Points the file system at a chosen folder with fixed company and application names;
// executableFolder must be set before Startup, since both folder overrides return it.
class BenchFileSystem : public Win32FileSystem {
 public:
  std::string executableFolder;

 protected:
  std::string GetExecutableFolder() const override { return executableFolder; }
  std::string GetCurrentFolder() const override { return executableFolder; }
  std::string GetCompanyName() const override { return "Hollowmere"; }
  std::string GetApplicationName() const override { return "Zemti Bench"; }
};

// 10,000 loose files in 100 folders under the data folder, and three packs
// of 1,000 entries each mounted over it (asked first, and missed).
struct LargeTree {
  LargeTree() {
    // mkdtemp rewrites the trailing six X's in place and creates that folder, so the pattern has
    // to be a writable array rather than a string literal.
    char pattern[] = "/tmp/zemti-files-bench-XXXXXX";
    root = mkdtemp(pattern);
    // XDG_DATA_HOME is set inside the temporary root, so anything written under it is removed
    // along with the tree.
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    const std::string data = root + "/game/data";
    for (int folder = 0; folder < 100; ++folder) {
      const std::string dir = data + "/Folder" + std::to_string(folder);
      std::filesystem::create_directories(dir);
      for (int file = 0; file < 100; ++file) {
        std::ofstream(dir + "/File" + std::to_string(file) + ".txt") << "data " << file;
      }
    }
    // The packs sit in the game folder beside data, and their entries are all under packedN
    // folders, so a loose-file lookup asks every pack and finds nothing there.
    for (int pack = 0; pack < 3; ++pack) {
      PackWriter writer;
      for (int entry = 0; entry < 1000; ++entry) {
        writer.AddFile("packed" + std::to_string(pack) + "/entry" + std::to_string(entry) + ".txt",
                       "packed");
      }
      writer.WriteToFile(root + "/game/pack" + std::to_string(pack) + ".npk");
    }
    fs = std::make_unique<BenchFileSystem>();
    fs->executableFolder = root + "/game";
    fs->Startup();
  }
  // Shutdown runs before the file system is destroyed, and only then are the files deleted.
  ~LargeTree() {
    fs->Shutdown();
    fs.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<BenchFileSystem> fs;
};

// The static builds the tree once, on the first call, and destroys it at exit; each benchmark
// calls this before its timed loop, so building is never timed.
LargeTree& Tree() {
  static LargeTree tree;
  return tree;
}

void BM_OpenLooseFileByPath(benchmark::State& state) {
  Tree();
  int i = 0;
  for (auto _ : state) {
    // A stride of 7919 spreads opens across folders: i=1 gives 7919, which is Folder79/File19, and
    // i=2 gives 5838, which is Folder58/File38; since 7919 shares no factor with 10000, all files
    // come up before any repeats.
    const int n = (i++ * 7919) % 10000;
    TeskFileBinary file(TeskPath("GameDataPath", "Folder" + std::to_string(n / 100) + "/File" +
                                                     std::to_string(n % 100) + ".txt"),
                        kOpenRead);
    benchmark::DoNotOptimize(file.IsOpen());
  }
}
BENCHMARK(BM_OpenLooseFileByPath);

void BM_OpenLooseFileByPathOtherCase(benchmark::State& state) {
  Tree();
  int i = 0;
  for (auto _ : state) {
    const int n = (i++ * 7919) % 10000;
    // The same files are asked for with a different letter case from the disk names, so the timing
    // includes whatever the lookup does with case.
    TeskFileBinary file(TeskPath("GameDataPath", "FOLDER" + std::to_string(n / 100) + "/file" +
                                                     std::to_string(n % 100) + ".TXT"),
                        kOpenRead);
    benchmark::DoNotOptimize(file.IsOpen());
  }
}
BENCHMARK(BM_OpenLooseFileByPathOtherCase);

void BM_OpenPackedFileByPath(benchmark::State& state) {
  Tree();
  int i = 0;
  for (auto _ : state) {
    // Only the first pack's entries are opened here.
    const int n = (i++ * 7919) % 1000;
    TeskFileBinary file(TeskPath("GameDataPath", "packed0/entry" + std::to_string(n) + ".txt"),
                        kOpenRead);
    benchmark::DoNotOptimize(file.IsOpen());
  }
}
BENCHMARK(BM_OpenPackedFileByPath);

void BM_MountSampleData(benchmark::State& state) {
  // Each iteration mounts the repository's own data from scratch, using a fixed home folder that
  // is removed after the loop.
  const std::string home = "/tmp/zemti-files-bench-home";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  for (auto _ : state) {
    BenchFileSystem fs;
    fs.executableFolder = RepositoryRoot();
    fs.Startup();
    benchmark::DoNotOptimize(fs.DoesFileExist(TeskPath("GameDataPath", "Default.cfg")));
    fs.Shutdown();
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_MountSampleData)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
