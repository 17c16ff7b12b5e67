#pragma once
// Shared fixtures of the file tests: a temporary folder, small file helpers,
// a file system whose executable folder, current folder and application
// names are chosen by the test, and a capture of log lines.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "platform/win32/files/Win32FileSystem.h"
#include "testing/LogCapture.h"
#include "testing/TempFolder.h"

namespace tesk::filetests {

// The test's own temporary folder; folder / "a/b" is the native path of a file in it.
class TempFolder : public tesk::testing::TempFolder {
 public:
  std::string operator/(const std::string& relative) const { return (Path() / relative).string(); }
};

inline void WriteNative(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadNative(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The console lines logged since its construction, as plain texts.
class LogCapture : public tesk::testing::LogCapture {
 public:
  std::vector<std::string> Lines() const { return Texts(); }
};

// A Win32FileSystem whose surroundings the test chooses.
class TestFileSystem : public Win32FileSystem {
 public:
  std::string executableFolder;
  std::string currentFolder;
  std::string company = "Hollowmere";
  std::string application = "Zemti Test";

 protected:
  std::string GetExecutableFolder() const override { return executableFolder; }
  std::string GetCurrentFolder() const override { return currentFolder; }
  std::string GetCompanyName() const override { return company; }
  std::string GetApplicationName() const override { return application; }
};

// Points XDG_DATA_HOME at a folder for the life of the object.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& folder) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old, m_had = true;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (m_had) {
      setenv("XDG_DATA_HOME", m_old.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

 private:
  std::string m_old;
  bool m_had = false;
};

// Reads a whole file through the file system; "<missing>" when it does not open.
std::string ReadThrough(const TeskPath& path);

}  // namespace tesk::filetests
