#pragma once
// A fresh, empty folder in the temporary folder for one test, removed with all it holds
// when the object goes. Header only: any test program may include it without
// linking zemti_testing.
//
//   tesk::testing::TempFolder folder;
//   std::ofstream(folder.Path() / "file.txt") << "x";

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tesk::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemti-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace tesk::testing
