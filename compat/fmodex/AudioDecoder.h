#pragma once
// AudioDecoder: reads compressed audio from a byte range of a file and hands
// out interleaved float frames at the file's own rate. OpenAudioDecoder looks
// at the first bytes to choose the decoder: Ogg Vorbis (libvorbisfile) or
// MPEG audio (libmpg123). Damaged or truncated data ends the decoding early
// or fails the open; it never reads outside the range.
//
//   FMOD_RESULT result;
//   auto decoder = OpenAudioDecoder("/data/packs/a.npk", 4096, 20000, &result);
//   float block[256 * 2];
//   while (long n = decoder->Read(block, 256)) { if (n < 0) break; ... }
//
// Internal to the sound layer.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "compat/fmodex/FmodEx.h"

namespace FMOD::detail {

// A read-only view of [offset, offset + length) of a file.
class FileRange {
 public:
  ~FileRange();
  // Null (and *result set) when the file cannot be opened or the range lies
  // outside it. length 0: to the end of the file.
  static std::unique_ptr<FileRange> Open(const std::string& path, std::uint64_t offset,
                                         std::uint64_t length, FMOD_RESULT* result);

  std::size_t Read(void* out, std::size_t bytes);
  // Like fseek within the range; false (position unchanged) outside it.
  bool Seek(std::int64_t offset, int whence);
  std::uint64_t Tell() const { return m_position; }
  std::uint64_t Size() const { return m_length; }

 private:
  FileRange() = default;
  std::FILE* m_file = nullptr;
  std::uint64_t m_offset = 0;
  std::uint64_t m_length = 0;
  std::uint64_t m_position = 0;
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  int Channels() const { return m_channels; }
  int Rate() const { return m_rate; }
  // Frames at the file's rate, or 0 when unknown.
  virtual std::uint64_t LengthFrames() { return 0; }
  // Up to `frames` frames of Channels() floats each; 0 at the end, negative
  // on a decoding error.
  virtual long Read(float* out, long frames) = 0;
  // Back to the first frame; false when the data cannot be read again.
  virtual bool Rewind() = 0;

 protected:
  int m_channels = 0;
  int m_rate = 0;
};

// Channels 1..8 and a rate of 1000..384000 Hz are accepted.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::string& path, std::uint64_t offset,
                                               std::uint64_t length, FMOD_RESULT* result);

}  // namespace FMOD::detail
