/*
 * Reads and writes the chunked profile file format. ParseProfileFile walks the chunks with a
 * ProfileInput, checking each header before trusting its sizes, and records only where each
 * chunk's data lies. ProfileFileBuilder appends whole encoded chunks after the version written in
 * its constructor.
 */
#include "engine/platform/profile/ProfileFile.h"

#include <limits>

#include "engine/platform/profile/ProfileText.h"
#include "engine/platform/profile/ProfileStreams.h"

namespace tesk {

ProfileFileLayout ParseProfileFile(std::string_view bytes) {
  ProfileFileLayout layout;
  ProfileInput in(bytes);
  if (bytes.size() < 4) {
    layout.damage = ProfileFormat("the file holds %zu bytes, too few for its version", bytes.size());
    return layout;
  }
  layout.hasVersion = true;
  layout.version = in.ReadU32();
  // Another version returns with no chunks and no damage, leaving the decision to the caller.
  if (layout.version != kProfileFileVersion) return layout;

  // soundSize moves on only after a whole chunk, so at damage it still marks the offset where the
  // broken chunk starts.
  layout.soundSize = in.Position();
  while (!in.AtEnd()) {
    const std::size_t start = in.Position();
    const std::uint32_t nameLength = in.ReadU32();
    if (in.Failed()) {
      layout.damage = ProfileFormat("the file ends inside the chunk header at offset %zu", start);
      break;
    }
    if (nameLength == 0 || nameLength > kMaxProfileChunkNameLength) {
      layout.damage = ProfileFormat("the chunk at offset %zu has a name length of %u (1 to %u allowed)",
                                     start, nameLength, kMaxProfileChunkNameLength);
      break;
    }
    const std::string_view nameBytes = in.ReadBytes(nameLength);
    const std::uint32_t version = in.ReadU32();
    const std::uint32_t size = in.ReadU32();
    if (in.Failed()) {
      layout.damage = ProfileFormat("the file ends inside the chunk header at offset %zu", start);
      break;
    }
    std::string name(nameBytes);
    // Checked before Skip, so a size reaching past the end (100 claimed with 40 left) becomes
    // damage.
    if (size > in.Remaining()) {
      layout.damage = ProfileFormat(
          "chunk '%s' at offset %zu claims %u bytes of data but only %zu remain", name.c_str(),
          start, size, in.Remaining());
      break;
    }
    ProfileChunkHeader header;
    header.position = in.Position();
    header.size = size;
    header.version = version;
    in.Skip(size);
    // emplace keeps the first chunk of a name; a later one is only listed.
    if (!layout.chunks.emplace(name, header).second) layout.duplicates.push_back(name);
    layout.soundSize = in.Position();
  }
  return layout;
}

ProfileFileBuilder::ProfileFileBuilder() {
  ProfileOutput out;
  out.WriteU32(kProfileFileVersion);
  m_bytes = out.TakeBytes();
}

bool ProfileFileBuilder::AddChunk(std::string_view name, std::uint32_t version,
                                  std::string_view data) {
  // These are the limits ParseProfileFile enforces, so every chunk built can be parsed back.
  if (name.empty() || name.size() > kMaxProfileChunkNameLength ||
      data.size() > std::numeric_limits<std::uint32_t>::max())
    return false;
  ProfileOutput out;
  out.WriteString(name);
  out.WriteU32(version);
  out.WriteU32(static_cast<std::uint32_t>(data.size()));
  out.WriteBytes(data);
  m_bytes += out.Bytes();
  return true;
}

}  // namespace tesk
