/*
 * Serializes the game's profile data into its profile chunk and back. Each field kind has a writer
 * and a bounded reader. ReadProfileDataChunk fills a separate ChunkContents, and Read applies it
 * to the data only after every field has been read and no byte is left over. The creator
 * registration lets the profile system build this chunk by subsystem name. SetDefaults, Read and
 * Write reach the data through a dynamic_cast; with another implementation type they do nothing,
 * or Read fails. The write order must match the read order field for field.
 */
#include "game/flow/profile/Zemti4ProfileDataProfileChunk.h"

#include <cmath>

#include "engine/platform/profile/ProfileChunkCreators.h"

namespace tesk {

namespace {

// Runs the registration during static initialization; the flag only exists to make that call
// happen.
const bool s_registered = RegisterProfileChunkCreator(
    kProfileDataSubsystemName, [] { return std::unique_ptr<ProfileChunk>(new Zemti4ProfileDataProfileChunk); });

// Writes the entry count, then each name lower-cased with its flag, in the table's own iteration
// order.
void WriteTable(const NameFlagTable& table, ProfileOutput& out) {
  out.WriteU32(static_cast<std::uint32_t>(table.size()));
  for (const auto& [name, flag] : table) {
    out.WriteString(LowerCaseName(name));
    out.WriteBool(flag);
  }
}

void WriteList(const std::vector<std::string>& list, ProfileOutput& out) {
  out.WriteU32(static_cast<std::uint32_t>(list.size()));
  for (const std::string& name : list) out.WriteString(name);
}

// A string of the chunk; always a fresh value, empty for a zero length.
bool ReadString(ProfileInput& in, std::string* text) {
  const std::uint32_t length = in.ReadU32();
  // The length is checked against both the cap and the bytes left before anything is read, so a
  // huge stored length fails instead of allocating.
  if (in.Failed() || length > kMaxProfileDataStringLength || length > in.Remaining()) return false;
  text->assign(in.ReadBytes(length));
  return !in.Failed();
}

// A count of entries each at least minBytes long.
bool ReadCount(ProfileInput& in, std::size_t minBytes, std::uint32_t* count) {
  *count = in.ReadU32();
  // Dividing instead of multiplying avoids overflow. With 20 bytes left and minBytes 5, at most 4
  // entries pass, and a count of 5 fails before any entry is read.
  return !in.Failed() && *count <= in.Remaining() / minBytes;
}

bool ReadTable(ProfileInput& in, NameFlagTable* table) {
  std::uint32_t count = 0;
  // 5 bytes is the smallest entry: a 4-byte length for an empty name plus a 1-byte flag. The table
  // is cleared only after the count passes, and a repeated name keeps its last flag.
  if (!ReadCount(in, 5, &count)) return false;
  table->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadString(in, &name)) return false;
    const bool flag = in.ReadBool();
    if (in.Failed()) return false;
    (*table)[LowerCaseName(name)] = flag;
  }
  return true;
}

bool ReadList(ProfileInput& in, std::vector<std::string>* list) {
  std::uint32_t count = 0;
  // 4 bytes is the smallest entry: the length field of an empty string.
  if (!ReadCount(in, 4, &count)) return false;
  list->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadString(in, &name)) return false;
    list->push_back(std::move(name));
  }
  return true;
}

// Refuses NaN and infinities, so such a volume never reaches the options.
bool ReadVolume(ProfileInput& in, float* volume) {
  *volume = in.ReadFloat();
  return !in.Failed() && std::isfinite(*volume);
}

Zemti4ProfileData* AsProfileData(SubsystemImplementation* implementation) {
  return dynamic_cast<Zemti4ProfileData*>(implementation);
}

}  // namespace

void WriteProfileDataChunk(const Zemti4ProfileData::ChunkContents& c, ProfileOutput& out) {
  WriteTable(c.seenHowToPlay, out);
  WriteTable(c.seenColors, out);
  WriteTable(c.playedMaps, out);
  out.WriteBool(c.highDetail);
  out.WriteFloat(c.musicVolume);
  out.WriteFloat(c.soundEffectsVolume);
  out.WriteString(LowerCaseName(c.selectedBallSet));
  out.WriteString(LowerCaseName(c.selectedShooter));
  WriteList(c.ballSets, out);
  WriteList(c.shooters, out);
  out.WriteBool(c.viewedWildBallPuzzleHelp);
  out.WriteBool(c.viewedColorReplacerPuzzleHelp);
  out.WriteBool(c.viewedReflectorHelp);
  out.WriteBool(c.viewedMapHelp);
  out.WriteBool(c.viewedArtifactMiniGameHelp);
  WriteTable(c.seenArtifactUsage, out);
}

// Stops at the first failed field, leaving *c partly filled. The unchecked bool reads are caught
// by the final in.Failed().
bool ReadProfileDataChunk(ProfileInput& in, Zemti4ProfileData::ChunkContents* c) {
  if (!ReadTable(in, &c->seenHowToPlay) || !ReadTable(in, &c->seenColors) ||
      !ReadTable(in, &c->playedMaps))
    return false;
  c->highDetail = in.ReadBool();
  if (!ReadVolume(in, &c->musicVolume) || !ReadVolume(in, &c->soundEffectsVolume)) return false;
  if (!ReadString(in, &c->selectedBallSet) || !ReadString(in, &c->selectedShooter)) return false;
  if (!ReadList(in, &c->ballSets) || !ReadList(in, &c->shooters)) return false;
  c->viewedWildBallPuzzleHelp = in.ReadBool();
  c->viewedColorReplacerPuzzleHelp = in.ReadBool();
  c->viewedReflectorHelp = in.ReadBool();
  c->viewedMapHelp = in.ReadBool();
  c->viewedArtifactMiniGameHelp = in.ReadBool();
  if (!ReadTable(in, &c->seenArtifactUsage)) return false;
  return !in.Failed();
}

void Zemti4ProfileDataProfileChunk::SetDefaults(SubsystemImplementation* implementation) {
  if (Zemti4ProfileData* data = AsProfileData(implementation)) data->ResetToDefaults();
}

bool Zemti4ProfileDataProfileChunk::Read(SubsystemImplementation* implementation, ProfileInput& input) {
  Zemti4ProfileData* data = AsProfileData(implementation);
  if (!data) return false;
  Zemti4ProfileData::ChunkContents contents;
  // Trailing bytes after the last field also refuse the chunk. The data is touched only after both
  // checks pass, then its options are applied.
  if (!ReadProfileDataChunk(input, &contents) || input.Remaining() != 0) return false;
  data->ApplyChunkContents(contents);
  data->ApplyOptions();
  return true;
}

void Zemti4ProfileDataProfileChunk::Write(SubsystemImplementation* implementation, ProfileOutput& output) {
  if (Zemti4ProfileData* data = AsProfileData(implementation)) WriteProfileDataChunk(data->GetChunkContents(), output);
}

}  // namespace tesk
