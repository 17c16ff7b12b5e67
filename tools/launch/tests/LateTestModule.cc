// A module for the developer tools loader's tests: one self-registering
// subsystem, "Late Test Tool", whose steps are logged through the loading
// program's log (the program's own, not a copy of it).
#include "engine/core/Log.h"
#include "engine/core/app/Subsystem.h"

namespace tesk {
namespace {

class LateTestTool : public SubsystemImplementation {
 public:
  void Startup() override { LogSystem::Get().Log("Late Test Tool started\n"); }
  void Preload() override {}
  void Update() override { LogSystem::Get().Log("Late Test Tool updated\n"); }
  void Shutdown() override {}
};

AutoRegisteringSubsystem<LateTestTool> g_lateTestTool("Late Test Tool", 4);

}  // namespace
}  // namespace tesk
