/*
 * Keeps one process-wide environment for the fuzz targets, splits a fuzz input into named files
 * and reports findings. FuzzEnvironment::Get builds the environment on first use; its constructor
 * installs the message-box answers, MountFiles swaps in each input's files, StartConsole starts
 * the console once, and ScratchFolder makes a folder per process on first call. InputScope touches
 * Get on construction and clears the log's console lines when it ends. Fail writes the message to
 * stderr and aborts.
 */
#include "fuzz/support/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "fuzz/support/MemoryFileTree.h"

namespace tesk::fuzz {

std::vector<NamedFile> SplitSections(std::string_view input, const std::string& firstName,
                                     std::size_t maxFiles) {
  // Example: "a\n=== b\nc" with firstName "main.txt" gives ("main.txt", "a\n") and ("b", "c"); an
  // empty input gives the one empty first file.
  static constexpr std::string_view kMarker = "=== ";
  std::vector<NamedFile> files{{firstName, std::string()}};
  std::size_t start = 0;
  // The `<=` gives a text ending in '\n' one last empty line, so its newline is kept in the file.
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    // Once `maxFiles` files exist, a marker line is kept as text of the last file.
    if (line.substr(0, kMarker.size()) == kMarker && files.size() < maxFiles) {
      std::string name(line.substr(kMarker.size()));
      // Only the name loses a trailing CR; content lines keep theirs.
      if (!name.empty() && name.back() == '\r') name.pop_back();
      files.emplace_back(std::move(name), std::string());
    } else {
      files.back().second.append(line);
      if (!last) files.back().second += '\n';
    }
    if (last) break;
    start = end + 1;
  }
  return files;
}

FuzzEnvironment& FuzzEnvironment::Get() {
  static FuzzEnvironment* environment = new FuzzEnvironment;  // kept until the process ends
  return *environment;
}

FuzzEnvironment::FuzzEnvironment() : m_fileSystem(std::make_unique<FuzzFileSystem>()) {
  // Every reported error is answered "continue", so reading goes on as far
  // as it can; the few errors that end a read anyway are absorbed.
  SetMessageBoxHandler([](const MessageBoxRequest& request) {
    return request.buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes
                                                       : MessageBoxResult::Ok;
  });
}

void FuzzEnvironment::MountFiles(const std::string& alias, const std::vector<NamedFile>& files) {
  auto tree = std::make_unique<MemoryFileTree>(alias);
  for (const NamedFile& file : files) tree->AddFile(file.first, file.second);
  // The old trees go first, so files of an earlier input cannot be found through the alias.
  m_fileSystem->RemoveTreesForAlias(alias);
  m_fileSystem->AddTree(alias, std::move(tree));
}

void FuzzEnvironment::StartConsole() {
  // A console already made means both parts are running, so a second call does nothing.
  if (m_commands) return;
  // The registry is given no command-line values at all.
  GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
  m_vars = std::make_unique<GameVarManager>();
  m_commands = std::make_unique<CommandSystem>();
  m_vars->Startup();
  m_commands->Startup();
  if (InternalCommand* crash = m_commands->FindCommand("Crash")) m_commands->UnregisterCommand(crash);
}

const std::string& FuzzEnvironment::ScratchFolder() {
  if (!m_scratch.empty()) return m_scratch;
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  // Falls back to the system's temporary folder when /dev/shm is not a folder.
  if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
  // Folders left by runs that ended in a finding (no clean exit) go first.
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zemti-fuzz-", 0) != 0) continue;
    // Skips the 11-character prefix; a name whose rest is not a number parses as 0 and is left
    // alone.
    const long pid = std::strtol(name.c_str() + 11, nullptr, 10);
    // Signal 0 only tests whether the process exists; just ESRCH (no such process) removes the
    // folder, so one owned by a live process, or one whose check fails otherwise, stays.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  m_scratch = (base / ("zemti-fuzz-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(m_scratch, ec);
  // The folder goes when the process ends normally.
  static struct Remover {
    std::string* folder;
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    }
  } remover{&m_scratch};
  return m_scratch;
}

InputScope::~InputScope() { LogSystem::Get().ClearConsole(); }

// The stream is flushed before abort so the message is not lost.
void Fail(const char* format, ...) {
  std::fputs("FUZZ FINDING: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tesk::fuzz
