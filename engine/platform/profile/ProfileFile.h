#pragma once
// The layout of a player's profile file ("<player>.prf"): a u32 file version
// (1), then chunks one after another up to the end of the file, each
//
//   u32 name length n (1..255) | n bytes name | u32 chunk version |
//   u32 data size s | s bytes data
//
// all little-endian. ProfileFileBuilder assembles a file in memory from
// complete chunks; ParseProfileFile finds the chunks of a file already in
// memory, checking every length against what is really there. A damaged
// file (too short for its version, a chunk header cut off, an empty or
// over-long name, data running past the end) keeps the chunks found before
// the damage and says what was wrong. A name seen twice keeps its first
// chunk; the repeats are listed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

inline constexpr std::uint32_t kProfileFileVersion = 1;
inline constexpr std::uint32_t kMaxProfileChunkNameLength = 255;

// Where one chunk's data lies in the file being read.
struct ProfileChunkHeader {
  std::size_t position = 0;   // offset of the data from the start of the file
  std::uint32_t size = 0;     // number of data bytes
  std::uint32_t version = 0;  // chunk version stored with the data
  bool read = false;          // set once a subsystem has asked for the chunk
};

struct ProfileFileLayout {
  bool hasVersion = false;     // the file holds at least its four version bytes
  std::uint32_t version = 0;   // the version read (0 when there was none)
  std::map<std::string, ProfileChunkHeader> chunks;  // by exact name
  std::vector<std::string> duplicates;               // names seen again, in file order
  std::string damage;          // what was wrong; empty for a sound file
  // How many bytes from the start hold the version and whole chunks: the
  // file's size when it is sound, the offset of the damaged chunk when not.
  std::size_t soundSize = 0;
};

// Chunks are parsed only when the version is kProfileFileVersion.
ProfileFileLayout ParseProfileFile(std::string_view bytes);

class ProfileFileBuilder {
 public:
  ProfileFileBuilder();
  // False (and nothing added) when the name is empty or longer than 255
  // bytes, or the data does not fit a u32 size.
  bool AddChunk(std::string_view name, std::uint32_t version, std::string_view data);
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace tesk
