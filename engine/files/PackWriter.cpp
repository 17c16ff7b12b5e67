/*
 * Collects files in memory and lays them out as a pack. Build writes a header, then every file's
 * bytes in the order added, then the index, and patches the index offset into the header last.
 * AddFolder only feeds AddFile. WriteToFile builds the whole pack in memory before handing it to
 * WriteFileAtomically.
 */
#include "engine/files/PackWriter.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/SafeWrite.h"
#include "engine/core/StreamRead.h"
#include "engine/files/PackFile.h"
#include "engine/files/commonFileIOHelpers.h"

namespace tesk {

void PackWriter::AddFile(const std::string& relativePath, std::string bytes) {
  m_files.push_back(File{relativePath, std::move(bytes)});
}

bool PackWriter::AddFolder(const std::filesystem::path& folder, std::string* error) {
  std::error_code code;
  std::vector<std::filesystem::path> found;
  // The error_code overloads end the walk at the first error instead of throwing. The error is
  // then reported and nothing from the folder is added.
  for (std::filesystem::recursive_directory_iterator it(folder, code), end; !code && it != end;
       it.increment(code)) {
    if (it->is_regular_file(code)) found.push_back(it->path());
  }
  if (code) {
    if (error) *error = folder.string() + ": " + code.message();
    return false;
  }
  // Sorting makes the pack's order independent of the order in which the directory is listed.
  std::sort(found.begin(), found.end());
  for (const auto& path : found) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes = ReadRest(*in.rdbuf());
    // Stopping at end of file counts as a full read. Any other failure rejects the rest of the
    // folder, but files added before it stay.
    if (!in.good() && !in.eof()) {
      if (error) *error = path.string() + ": could not be read";
      return false;
    }
    AddFile(path.lexically_relative(folder).generic_string(), std::move(bytes));
  }
  return true;
}

bool PackWriter::Build(std::string& out, std::string* error) const {
  // The total is 16 header bytes, plus each file's bytes, path and 12 index bytes, plus 20 around
  // the entries (9 + 4 for the count + 7). One 10-byte file named "a.txt" gives 16 + 10 + 5 + 12 +
  // 20 = 63.
  std::uint64_t total = 16;
  for (const File& file : m_files) {
    if (file.path.size() > PackFile::kMaxPathLength) {
      if (error) *error = "path too long: " + file.path.substr(0, 64) + "...";
      return false;
    }
    total += file.bytes.size() + file.path.size() + 12;
  }
  total += 20;
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    if (error) *error = "the pack would be larger than 4 GiB";
    return false;
  }

  std::ostringstream pack;
  pack.write("NPK\x01\0\0\0\0", 8);  // not interpreted by the reader
  WriteU32(pack, 0);
  WriteU32(pack, 0);  // index offset, filled in below
  std::vector<std::uint32_t> offsets;
  for (const File& file : m_files) {
    // The size check above keeps each tellp offset within 32 bits.
    offsets.push_back(static_cast<std::uint32_t>(pack.tellp()));
    pack.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
  }
  const auto indexOffset = static_cast<std::uint32_t>(pack.tellp());
  pack.write("\0\0\0\0\0\0\0\0\0", 9);
  WriteU32(pack, static_cast<std::uint32_t>(m_files.size()));
  for (std::size_t i = 0; i < m_files.size(); ++i) {
    WriteBinary(pack, m_files[i].path);
    WriteU32(pack, offsets[i]);
    WriteU32(pack, static_cast<std::uint32_t>(m_files[i].bytes.size()));
  }
  pack.write("\0\0\0\0\0\0\0", 7);
  out = pack.str();
  const char offsetBytes[4] = {static_cast<char>(indexOffset & 0xFF),
                               static_cast<char>((indexOffset >> 8) & 0xFF),
                               static_cast<char>((indexOffset >> 16) & 0xFF),
                               static_cast<char>((indexOffset >> 24) & 0xFF)};
  // Bytes 12 to 15 held the placeholder; they now take the index offset low byte first, which is
  // 26 for the example above.
  out.replace(12, 4, offsetBytes, 4);
  return true;
}

bool PackWriter::WriteToFile(const std::filesystem::path& target, std::string* error) const {
  std::string bytes;
  if (!Build(bytes, error)) return false;
  return WriteFileAtomically(target, bytes, error);
}

}  // namespace tesk
