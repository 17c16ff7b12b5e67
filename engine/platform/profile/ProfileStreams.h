#pragma once
// Byte streams of one profile chunk. A chunk is serialised into a
// ProfileOutput (a growing in-memory buffer) so that only complete chunks
// ever reach the file, and read back from a ProfileInput, a bounded view of
// exactly the bytes stored for that chunk. Every value is little-endian and
// written field by field.
//
// A ProfileInput never reads past its end: a read that would do so yields
// zero, marks the input as failed and leaves the position at the end.
// After reading, Failed() tells a short chunk and Remaining() a long one.
//
//   ProfileOutput out;  out.WriteU32(640);  out.WriteBool(true);
//   ProfileInput in(out.Bytes());
//   uint32_t w = in.ReadU32();  bool f = in.ReadBool();
//   if (in.Failed() || in.Remaining() != 0) { /* not the expected layout */ }

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesk {

class ProfileOutput {
 public:
  void WriteU8(std::uint8_t value);
  void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
  void WriteU32(std::uint32_t value);
  void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
  void WriteFloat(float value);
  void WriteBytes(std::string_view bytes) { m_bytes.append(bytes); }
  // Length (u32) followed by the characters, no terminator.
  void WriteString(std::string_view text);

  // Overwrites four bytes already written at offset.
  void PatchU32(std::size_t offset, std::uint32_t value);

  std::size_t Size() const { return m_bytes.size(); }
  const std::string& Bytes() const { return m_bytes; }
  std::string TakeBytes() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
};

class ProfileInput {
 public:
  ProfileInput() = default;
  explicit ProfileInput(std::string_view bytes) : m_bytes(bytes) {}

  std::uint8_t ReadU8();
  // Any non-zero byte reads as true.
  bool ReadBool() { return ReadU8() != 0; }
  std::uint32_t ReadU32();
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  float ReadFloat();
  // Reads count bytes; fewer when the input ends (and then Failed()).
  std::string_view ReadBytes(std::size_t count);

  // Skips count bytes; false (and Failed()) when fewer remain.
  bool Skip(std::size_t count);

  bool Failed() const { return m_failed; }
  bool AtEnd() const { return m_position >= m_bytes.size(); }
  std::size_t Position() const { return m_position; }
  std::size_t Remaining() const { return m_bytes.size() - m_position; }
  std::size_t Size() const { return m_bytes.size(); }

 private:
  bool Take(std::size_t count, const char** data);

  std::string_view m_bytes;
  std::size_t m_position = 0;
  bool m_failed = false;
};

}  // namespace tesk
