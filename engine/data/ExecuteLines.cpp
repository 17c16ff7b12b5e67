// The command system's script-file runner. Script files are read through the
// file system and the data-file reader, which sit above the console, so this
// member lives with the readers: the console itself never calls it.

#include "engine/core/Log.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

bool CommandSystem::ExecuteLines(const TeskPath& path) {
  try {
    ParseFile file(path, ParseBuffer::kReportSyntaxErrors, 1);
    if (!file.IsValid()) {
      // Missing is no failure; there but unreadable (an include that cannot
      // be expanded) is.
      const PlatformFileSystem* files = GetFileSystem();
      return !(files && files->DoesFileExist(path));
    }
    ExecuteLinesOfBuffer(file, path.ToString());
    return true;
  } catch (const TeskException& e) {
    // Only the reading and include expansion get here; bad lines are
    // handled one by one.
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s was not run: %s\n", path.ToString().c_str(),
                                e.GetMessage().c_str());
    return false;
  }
}

}  // namespace tesk
