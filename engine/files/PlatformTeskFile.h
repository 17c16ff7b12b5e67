#pragma once
// PlatformTeskFile: one open file as a file tree produced it, owned by the
// TeskFile handle it is given to. Two kinds exist: FStreamTeskFile (an
// operating-system file) and StringStreamTeskFile (a private, read-only copy
// in memory, as packs hand out their entries).
//
// Open modes are bit sets of the values below (the standard stream meanings).
// Text mode (no kOpenBinary) differs from binary mode only when reading: a
// text file opened for reading alone reads CRLF line ends as LF.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

#include "engine/files/TeskPath.h"

namespace tesk {

enum TeskOpenMode : int {
  kOpenRead = 0x01,
  kOpenWrite = 0x02,
  kOpenAtEnd = 0x04,
  kOpenAppend = 0x08,
  kOpenTruncate = 0x10,
  kOpenBinary = 0x20,
};

class PlatformTeskFile {
 public:
  PlatformTeskFile(const TeskPath& path, int mode) : m_path(path), m_mode(mode) {}
  virtual ~PlatformTeskFile() = default;
  PlatformTeskFile(const PlatformTeskFile&) = delete;
  PlatformTeskFile& operator=(const PlatformTeskFile&) = delete;

  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // The file's size in bytes, measured when it was opened.
  virtual std::uint64_t GetSize() const = 0;
  // Reads up to `size` bytes at the stream position; answers the count read.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
  // Writes `size` bytes; answers whether all were written.
  virtual bool Write(const void* buffer, std::size_t size) = 0;
  // The stream for typed reads and writes and for seeking.
  virtual std::iostream& GetStream() = 0;

  const TeskPath& GetPath() const { return m_path; }
  int GetMode() const { return m_mode; }

 private:
  TeskPath m_path;
  int m_mode;
};

// A read-only file held in memory. Writing is an assertion failure.
class StringStreamTeskFile : public PlatformTeskFile {
 public:
  StringStreamTeskFile(const TeskPath& path, int mode, std::string data);

  bool IsOpen() const override { return true; }
  void Close() override {}
  std::uint64_t GetSize() const override { return m_size; }
  std::size_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  std::iostream& GetStream() override { return m_stream; }

 private:
  std::stringstream m_stream;
  std::uint64_t m_size;
};

}  // namespace tesk
