#pragma once
// Support shared by the fuzz targets (fuzz/targets/*.cpp): one process-wide
// set-up (message boxes answered without a person, a file system of memory
// trees, a running console), a way to read several files out of one fuzz
// input, and the report of a finding.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//     tesk::fuzz::InputScope scope;
//     tesk::fuzz::FuzzEnvironment& env = tesk::fuzz::FuzzEnvironment::Get();
//     env.MountFiles("GameDataPath", tesk::fuzz::SplitSections(AsText(data, size), "main.txt"));
//     tesk::fuzz::Absorb([&] { ...read the files... });
//     return 0;
//   }
//
// Several files in one input: the input is split at lines that begin with
// "=== " (the rest of such a line names the next file); the text before the
// first such line is the file named by the caller. Seeds and dictionaries
// use the same form.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/TeskException.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {
class CommandSystem;
class GameVarManager;
}  // namespace tesk

namespace tesk::fuzz {

using NamedFile = std::pair<std::string, std::string>;

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The files of one input (see above); at most `maxFiles` (later sections
// join the last file).
std::vector<NamedFile> SplitSections(std::string_view input, const std::string& firstName,
                                     std::size_t maxFiles = 16);

// The file system the targets read through: memory trees only.
class FuzzFileSystem : public PlatformFileSystem {
 public:
  FuzzFileSystem() { SetReady(true); }
  std::string FindGamePath() override { return "memory:"; }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string&, const std::string&,
                                                int) override {
    return nullptr;
  }
};

class FuzzEnvironment {
 public:
  // Made on first use and kept for the life of the process.
  static FuzzEnvironment& Get();

  FuzzFileSystem& FileSystem() { return *m_fileSystem; }
  // Replaces every tree of the alias with one memory tree holding `files`
  // (paths relative to the alias).
  void MountFiles(const std::string& alias, const std::vector<NamedFile>& files);

  // Starts the console-variable registry and the command system (once);
  // "Crash" is removed, so no input can ask for a deliberate fault.
  void StartConsole();
  GameVarManager* Vars() { return m_vars.get(); }
  CommandSystem* Commands() { return m_commands.get(); }

  // A folder of this process for targets that must read real files
  // (on a memory file system where there is one).
  const std::string& ScratchFolder();

 private:
  FuzzEnvironment();

  std::unique_ptr<FuzzFileSystem> m_fileSystem;
  std::unique_ptr<GameVarManager> m_vars;
  std::unique_ptr<CommandSystem> m_commands;
  std::string m_scratch;
};

// Lives for one input: afterwards it empties the log's console lines, so
// that one input leaves nothing behind (the fuzzer looks for leaks after
// every input that did not free all it allocated). Every target makes one
// first thing.
class InputScope {
 public:
  InputScope() { FuzzEnvironment::Get(); }
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
};

// Runs `read`, absorbing the errors readers report to their callers (every
// TeskException, including syntax and validation errors, and the
// std::runtime_error the "ThrowStd" command raises). Anything else leaving
// a reader (std::bad_alloc, std::out_of_range, ...) is a finding.
template <class Fn>
void Absorb(Fn&& read) {
  try {
    read();
  } catch (const TeskException&) {
  } catch (const std::runtime_error&) {
  }
}

// A finding that no sanitizer sees (a broken round trip, a value out of
// range): prints the message and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tesk::fuzz
