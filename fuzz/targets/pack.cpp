// Fuzz target: ".npk" data packs. The input is the pack file. It is mounted
// as the game mounts its packs; then every folder is listed and every entry
// read, opened and read again through its stream, and its real location
// asked for. Whatever the index says, no entry may reach past the pack.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/files/PackFile.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;
using tesk::fuzz::Absorb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("PackSource", {{"fuzz.npk", std::string(fuzz::AsText(data, size))}});

  Absorb([&] {
    PackFile pack("GameDataPath", TeskPath("PackSource", "fuzz.npk"));
    pack.Load();
    std::set<TeskPath> everything;
    pack.FindFiles(everything, TeskPath("GameDataPath", ""), [](const std::string&) { return true; },
                   true, kListBoth);
    for (const TeskPath& path : everything) {
      pack.DoesDirectoryExist(path);
      if (!pack.DoesFileExist(path)) continue;
      std::string bytes;
      if (pack.ReadFile(path, bytes) && bytes.size() > size) {
        fuzz::Fail("entry %s reads %zu bytes out of a %zu-byte pack", path.ToString().c_str(),
                   bytes.size(), size);
      }
      for (int mode : {int{kOpenRead | kOpenBinary}, int{kOpenRead}}) {
        std::unique_ptr<PlatformTeskFile> file = pack.Open(path, mode);
        if (!file) continue;
        char buffer[512];
        while (file->Read(buffer, sizeof buffer) == sizeof buffer) {
        }
      }
      std::uint64_t offset = 0, length = 0;
      if (pack.GetRealFileLocation(path, nullptr, &offset, &length) && offset + length > size) {
        fuzz::Fail("entry %s lies at %llu + %llu in a %zu-byte pack", path.ToString().c_str(),
                   static_cast<unsigned long long>(offset), static_cast<unsigned long long>(length),
                   size);
      }
    }
    // Names the index cannot hold are simply missing.
    pack.DoesFileExist(TeskPath("GameDataPath", "../fuzz.npk"));
    pack.DoesFileExist(TeskPath("GameDataPath", "a//b"));
  });
  return 0;
}
