/*
 * Implements the little-endian chunk streams: ProfileOutput appends to its string, and
 * ProfileInput sends every fixed-size read through Take, which checks the count against what
 * remains. On failure Take sets m_failed and moves to the end, so every later read also yields
 * zero.
 */
#include "engine/platform/profile/ProfileStreams.h"

#include <bit>
#include <cstring>

namespace tesk {

void ProfileOutput::WriteU8(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }

void ProfileOutput::WriteU32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ProfileOutput::WriteFloat(float value) { WriteU32(std::bit_cast<std::uint32_t>(value)); }

void ProfileOutput::WriteString(std::string_view text) {
  WriteU32(static_cast<std::uint32_t>(text.size()));
  WriteBytes(text);
}

void ProfileOutput::PatchU32(std::size_t offset, std::uint32_t value) {
  // An offset whose four bytes are not all written yet leaves the buffer untouched, and nothing
  // reports it.
  if (offset + 4 > m_bytes.size()) return;
  for (int i = 0; i < 4; ++i)
    m_bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool ProfileInput::Take(std::size_t count, const char** data) {
  // Comparing count with what remains, instead of adding count to the position, cannot overflow
  // for a huge count; the position never passes the size.
  if (m_failed || count > m_bytes.size() - m_position) {
    m_failed = true;
    m_position = m_bytes.size();
    return false;
  }
  *data = m_bytes.data() + m_position;
  m_position += count;
  return true;
}

std::uint8_t ProfileInput::ReadU8() {
  const char* p = nullptr;
  return Take(1, &p) ? static_cast<std::uint8_t>(*p) : 0;
}

std::uint32_t ProfileInput::ReadU32() {
  const char* p = nullptr;
  if (!Take(4, &p)) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return value;
}

float ProfileInput::ReadFloat() { return std::bit_cast<float>(ReadU32()); }

std::string_view ProfileInput::ReadBytes(std::size_t count) {
  if (m_failed) return {};
  const std::size_t available = m_bytes.size() - m_position;
  // Unlike Take, a short read still hands back the bytes that were there, for example 3 of a
  // requested 5.
  if (count > available) {
    std::string_view rest = m_bytes.substr(m_position);
    m_position = m_bytes.size();
    m_failed = true;
    return rest;
  }
  std::string_view part = m_bytes.substr(m_position, count);
  m_position += count;
  return part;
}

bool ProfileInput::Skip(std::size_t count) {
  const char* p = nullptr;
  return Take(count, &p);
}

}  // namespace tesk
