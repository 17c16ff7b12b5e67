/*
 * Finds and loads the developer tools library. Get builds one module whose path is beside
 * /proc/self/exe, and Load opens it with dlopen and hands the subsystems that register during the
 * open to the manager to start. The handle and the failure text persist between calls: once a
 * handle is set, Load returns true at once; once a failure is set, Load only logs that failure
 * again.
 */
#include "tools/launch/DevToolsModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/math/Rgba.h"

namespace tesk {

DevToolsModule::DevToolsModule(std::string path) : m_path(std::move(path)) {}

DevToolsModule& DevToolsModule::Get() {
  static DevToolsModule module(PathBesideExecutable());
  return module;
}

std::string DevToolsModule::PathBesideExecutable() {
  std::string executable(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
  // readlink does not end its output with a terminator, and a length that fills all 4096 bytes may
  // be cut short, so that case and any error both give an empty path.
  if (length <= 0 || static_cast<std::size_t>(length) >= executable.size()) return {};
  executable.resize(static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return {};
  // For example, /opt/g/game gives /opt/g/ followed by kFileName.
  return executable.substr(0, slash + 1) + kFileName;
}

bool DevToolsModule::Load(SubsystemManager& manager) {
  if (m_handle) return true;
  if (m_failure.empty()) {
    std::string reason;
    if (m_path.empty()) {
      reason = "the game's own folder could not be found";
    } else {
      // Its subsystem objects register while it loads; every symbol is bound
      // now, so a module that does not fit this executable fails here, named.
      const std::vector<SubsystemBaseParent*> roots = SubsystemManager::CollectLateRegistrations(
          [this] { m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL); });
      if (m_handle) {
        LogSystem::Get().Log("Loaded the developer tools from %s.\n", m_path.c_str());
        manager.StartLateSubsystems(roots);
        return true;
      }
      const char* error = dlerror();
      reason = error ? error : "unknown error";
    }
    m_failure = "The developer tools are off: " + (m_path.empty() ? std::string(kFileName) : m_path) +
                " could not be loaded (" + reason + ").";
  }
  // The text is data, never a format.
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", m_failure.c_str());
  return false;
}

}  // namespace tesk
