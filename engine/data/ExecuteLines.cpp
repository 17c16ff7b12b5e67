// The command system's script-file runner. Script files are read through the
// file system and the data-file reader, which sit above the console, so this
// member lives with the readers: the console itself never calls it.

#include "engine/core/Log.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/data/ParseFile.h"

namespace tesk {

void CommandSystem::ExecuteLines(const TeskPath& path) {
  try {
    ParseFile file(path, ParseBuffer::kReportSyntaxErrors, 1);
    if (!file.IsValid()) return;
    ExecuteLinesOfBuffer(file, path.ToString());
  } catch (const TeskException& e) {
    // Only the reading and include expansion get here; bad lines are
    // handled one by one.
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s was not run: %s\n", path.ToString().c_str(),
                                e.GetMessage().c_str());
  }
}

}  // namespace tesk
