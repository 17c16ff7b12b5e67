// Fuzz target: the player list "Profiles.dat". The input is the file, put
// in a profile folder of its own and read as the profile system reads it.
// Every name listed, and the selected one, must make a safe file name
// inside that folder, and the list saved again must read back the same.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/NoCaseString.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileNames.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  static const fs::path folder = fs::path(env.ScratchFolder()) / "Profiles";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  {
    std::ofstream out(folder / ProfileList::kListFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const TeskPath alias("ProfileDataPath", "");
  ProfileList list(alias, folder, nullptr);
  for (const NoCaseString& name : list.GetNames()) {
    std::string cleaned;
    if (!CleanProfileName(name.str(), &cleaned) || cleaned != name.str()) {
      fuzz::Fail("listed name '%s' is not a clean name", name.c_str());
    }
    const fs::path file = list.GetNativeProfilePath(name.str());
    if (file.parent_path() != folder || file.filename().string() != MakeProfileFileName(name.str())) {
      fuzz::Fail("name '%s' makes the file %s", name.c_str(), file.string().c_str());
    }
  }
  // The selected name is taken as it stands, listed or not (a player whose
  // first save failed stays selected), but it too must be a safe file name.
  const std::string selected = list.GetSelectedProfileName();
  if (!selected.empty() && list.GetNativeProfilePath(selected).parent_path() != folder) {
    fuzz::Fail("selected name '%s' makes the file %s", selected.c_str(),
               list.GetNativeProfilePath(selected).string().c_str());
  }

  if (!list.Save()) fuzz::Fail("the list could not be saved");
  ProfileList again(alias, folder, nullptr);
  if (again.GetSelectedProfileName() != selected || again.GetNames().size() != list.GetNames().size()) {
    fuzz::Fail("the saved list reads back differently");
  }
  for (std::size_t i = 0; i < list.GetNames().size(); ++i) {
    if (again.GetNames()[i].str() != list.GetNames()[i].str()) {
      fuzz::Fail("name %zu reads back as '%s', not '%s'", i, again.GetNames()[i].c_str(),
                 list.GetNames()[i].c_str());
    }
  }
  return 0;
}
