#pragma once
// The developer tools' module: the window toolkit and the tools built on it
// (the control panel, the level editor) are built apart from the game's
// executable, as "zemti-devtools.so" beside it, and loaded into the running
// game only when a developer asks for them, so that a player's run never
// maps the toolkit's libraries. Loading it starts the subsystems it holds in
// the running program (SubsystemManager::StartLateSubsystems); they take
// their engine and game code from the executable, never a copy of their own.
//
//   DevToolsModule& tools = DevToolsModule::Get();   // beside /proc/self/exe
//   if (tools.Load(GetSubsystemManager())) ...       // loaded now or before
//
// A module that is missing or does not load is reported in one red line
// naming the file and the loader's reason, again at each later request; the
// game goes on without the tools. A loaded module stays loaded.
#include <string>

namespace tesk {

class SubsystemManager;

class DevToolsModule {
 public:
  static constexpr const char* kFileName = "zemti-devtools.so";

  // The module at `path` (taken as it stands: never looked up on a search
  // path).
  explicit DevToolsModule(std::string path);
  DevToolsModule(const DevToolsModule&) = delete;
  DevToolsModule& operator=(const DevToolsModule&) = delete;

  // The program's module: kFileName in the folder of the running executable
  // (/proc/self/exe), whatever the current folder.
  static DevToolsModule& Get();
  static std::string PathBesideExecutable();

  // Loads the module and starts its subsystems in `manager`, the first time;
  // true when it is loaded (now or before). A failure is remembered: later
  // calls repeat its line and try no more.
  bool Load(SubsystemManager& manager);
  bool IsLoaded() const { return m_handle != nullptr; }
  const std::string& GetPath() const { return m_path; }
  // The line a failed load logged ("" before one failed).
  const std::string& GetFailure() const { return m_failure; }

 private:
  std::string m_path;
  void* m_handle = nullptr;
  std::string m_failure;
};

}  // namespace tesk
