#pragma once
// Binary values in the engine's files: little-endian, written and read field
// by field (never by copying structures). A binary string is a u32 length
// followed by that many bytes without terminator.
//
//   WriteBinary(file.GetStream(), "abc");           // 03 00 00 00 61 62 63
//   std::string name;
//   if (!ReadBinary(file.GetStream(), name)) ...     // short or empty stream
//
// Reading answers false on a short read (the stream ran out): a truncated
// file is never taken as zero-filled data.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tesk {

void WriteU32(std::ostream& stream, std::uint32_t value);
void WriteI32(std::ostream& stream, std::int32_t value);
void WriteFloat(std::ostream& stream, float value);
void WriteU8(std::ostream& stream, std::uint8_t value);
bool ReadU32(std::istream& stream, std::uint32_t& value);
bool ReadI32(std::istream& stream, std::int32_t& value);
bool ReadFloat(std::istream& stream, float& value);
bool ReadU8(std::istream& stream, std::uint8_t& value);

// The longest string ReadBinary accepts is kMaxBinaryStringLength - 1.
constexpr std::uint32_t kMaxBinaryStringLength = 4096;

void WriteBinary(std::ostream& stream, const std::string& text);
// Reads a binary string into `text` (an empty stored string reads as empty).
// A length of 4096 or more is an assertion failure (TeskException). Answers
// false, with `text` emptied, when the stream ends before the string does.
bool ReadBinary(std::istream& stream, std::string& text);
// The same without the length limit; the bytes are read in steps, so a
// huge stored length in a short stream fails without a huge allocation.
bool ReadBinaryUnchecked(std::istream& stream, std::string& text);

// Turns every CR LF pair of `text` into a single LF, as files read in text
// mode are seen (a lone CR stays).
void CollapseCrLf(std::string& text);

// Case-insensitive comparison (negative, zero, positive).
int CompareNoCase(const std::string& a, const std::string& b);
// True when the texts differ (exact comparison).
bool StringNotEqual(const std::string& a, const std::string& b);

}  // namespace tesk
