#pragma once
// PackWriter: builds ".npk" data packs in the layout PackFile reads. Files
// are added with their relative names and bytes; the pack holds the data
// first and the index after it. Writing goes through WriteFileAtomically, so
// a failed write never leaves half a pack behind.
//
//   PackWriter writer;
//   writer.AddFile("locale/strings/English.txt", text);
//   std::string why;
//   if (!writer.WriteToFile("/path/to/data.npk", &why)) ...

#include <filesystem>
#include <string>
#include <vector>

namespace tesk {

class PackWriter {
 public:
  // A later file of the same name (ignoring case) replaces the earlier one
  // when the pack is read. Names are written as given.
  void AddFile(const std::string& relativePath, std::string bytes);
  // Adds every file below `folder`, named relative to it with "/"
  // separators, in sorted order. Answers false when the folder cannot be read.
  bool AddFolder(const std::filesystem::path& folder, std::string* error = nullptr);

  // The whole pack. Refuses (false) a path longer than 4095 bytes or a pack
  // that would not fit 32-bit offsets.
  bool Build(std::string& out, std::string* error = nullptr) const;
  bool WriteToFile(const std::filesystem::path& target, std::string* error = nullptr) const;

  std::size_t GetFileCount() const { return m_files.size(); }

 private:
  struct File {
    std::string path;
    std::string bytes;
  };
  std::vector<File> m_files;
};

}  // namespace tesk
