// Fuzz target: localized strings. The first section is the language's
// string file "locale/strings/English.txt"; later sections ("=== name") are
// further files of the game data folder: more string files
// ("locale/strings/English_x.txt") or files they include. The table is
// loaded as the game loads it (references expanded), then keys are looked
// up and expanded inside texts, and numbers are formatted with the
// localized delimiters.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;
using tesk::fuzz::Absorb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  std::vector<fuzz::NamedFile> files =
      fuzz::SplitSections(fuzz::AsText(data, size), "locale/strings/English.txt");
  env.MountFiles("GameDataPath", files);

  DeleteLocalizedStringTable();
  Absorb([] { LoadLocalizedStringFiles(GetLanguageName(), "GameDataPath"); });

  std::size_t total = 0;
  for (const auto& entry : GetLocalizedStringTable()) {
    const std::string& key = entry.first;
    total += entry.second.size();
    // Every key, and the key inside a text.
    Absorb([&] { LookupLocalizedString(key); });
    Absorb([&] { ExpandLocalizedText("[" + key + "] " + key + "#" + key + "."); });
  }
  // The pasting stops at 16 Mi characters; what is left as written is at
  // most the input itself, many times over only through the per-text limit.
  if (total > (std::size_t{48} << 20)) fuzz::Fail("the table holds %zu characters", total);

  Absorb([] { FormatLocalizedInt(-1234567, "%d"); });
  Absorb([] { FormatLocalizedUnsigned(4000000000u, "%u"); });
  Absorb([] { FormatLocalizedFloat(-12345.5, "%.1f"); });
  Absorb([] { FormatLocalizedFloat(1e300, "%f"); });
  Absorb([&] { ExpandLocalizedText(std::string(fuzz::AsText(data, size).substr(0, 256))); });
  DeleteLocalizedStringTable();
  return 0;
}
