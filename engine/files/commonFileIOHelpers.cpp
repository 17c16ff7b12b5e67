/*
 * Encodes fixed-width integers, floats, bytes and length-prefixed strings as little-endian bytes
 * on standard streams, and decodes them back. Each Read function mirrors a Write function and
 * returns false on a short stream instead of filling in the value. The checked and unchecked
 * string readers share one chunked helper.
 */
#include "engine/files/commonFileIOHelpers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "engine/core/Assert.h"

namespace tesk {

// Lowest byte first: 0x12345678 is written as 78 56 34 12, whatever the machine's own byte order.
void WriteU32(std::ostream& stream, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF),
                         static_cast<char>((value >> 24) & 0xFF)};
  stream.write(bytes, 4);
}

// The two's-complement bits go out unchanged, so -1 is written as FF FF FF FF, and ReadI32 casts
// them back.
void WriteI32(std::ostream& stream, std::int32_t value) {
  WriteU32(stream, static_cast<std::uint32_t>(value));
}

// memcpy moves the float's bit pattern into an integer without breaking aliasing rules; ReadFloat
// reverses it.
void WriteFloat(std::ostream& stream, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteU32(stream, bits);
}

void WriteU8(std::ostream& stream, std::uint8_t value) { stream.put(static_cast<char>(value)); }

bool ReadU32(std::istream& stream, std::uint32_t& value) {
  unsigned char bytes[4];
  stream.read(reinterpret_cast<char*>(bytes), 4);
  // gcount is the number of bytes really read; with fewer than four, value is left untouched.
  if (stream.gcount() != 4) return false;
  value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
          (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

bool ReadI32(std::istream& stream, std::int32_t& value) {
  std::uint32_t bits;
  if (!ReadU32(stream, bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ReadFloat(std::istream& stream, float& value) {
  std::uint32_t bits;
  if (!ReadU32(stream, bits)) return false;
  std::memcpy(&value, &bits, 4);
  return true;
}

bool ReadU8(std::istream& stream, std::uint8_t& value) {
  const int c = stream.get();
  if (c == std::char_traits<char>::eof()) return false;
  value = static_cast<std::uint8_t>(c);
  return true;
}

void WriteBinary(std::ostream& stream, const std::string& text) {
  WriteU32(stream, static_cast<std::uint32_t>(text.size()));
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

bool ReadChars(std::istream& stream, std::uint32_t length, std::string& text) {
  // Grow in steps so that a stored length larger than the stream costs no
  // more memory than the bytes really there.
  constexpr std::uint32_t kStep = 64 * 1024;
  std::string result;
  std::uint32_t done = 0;
  while (done < length) {
    // With a length of 150000 the chunks are 65536, 65536 and 18928. A stream holding only 10
    // bytes fails on the first chunk, after at most one 64 KiB allocation.
    const std::uint32_t chunk = std::min(kStep, length - done);
    result.resize(done + chunk);
    stream.read(result.data() + done, chunk);
    // On a short read the partial result is thrown away and text is emptied, so a caller never
    // sees half a string.
    if (static_cast<std::uint32_t>(stream.gcount()) != chunk) {
      text.clear();
      return false;
    }
    done += chunk;
  }
  text = std::move(result);
  return true;
}

}  // namespace

bool ReadBinary(std::istream& stream, std::string& text) {
  std::uint32_t length = 0;
  if (!ReadU32(stream, length)) {
    text.clear();
    return false;
  }
  // The check only reports the length. The same length is still passed to ReadChars afterwards,
  // unless the failure handler ends the call.
  if (length >= kMaxBinaryStringLength) {
    AssertionFailure(44, "commonFileIOHelpers", "ALL BUILDS", "stringLength < 4096",
                     "Trying to read a string of unusual size.");
  }
  return ReadChars(stream, length, text);
}

bool ReadBinaryUnchecked(std::istream& stream, std::string& text) {
  std::uint32_t length = 0;
  if (!ReadU32(stream, length)) {
    text.clear();
    return false;
  }
  return ReadChars(stream, length, text);
}

void CollapseCrLf(std::string& text) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Copies in place with a write index that never passes the read index. Only a CR directly
    // followed by LF is dropped, so "a\r\r\nb" becomes "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
}

int CompareNoCase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str());
}

bool StringNotEqual(const std::string& a, const std::string& b) { return a != b; }

}  // namespace tesk
