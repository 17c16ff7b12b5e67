/*
 * Wraps a PlatformTeskFile obtained from the active file system, closing the one held before
 * whenever a new one is set. The forwarding calls answer 0 or false, or throw, when nothing is
 * held. ReadAll rewinds and reads by the size measured at opening. LoadIntoMemory swaps the held
 * file for an in-memory copy built from ReadAll.
 */
#include "engine/files/TeskFile.h"

#include <iostream>

#include "engine/core/Assert.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

// Calls LineEnd so that its static string is built when the first handle is made.
TeskFile::TeskFile() { LineEnd(); }

TeskFile::~TeskFile() {
  if (m_implementation && m_implementation->IsOpen()) m_implementation->Close();
}

TeskFileText::~TeskFileText() = default;
TeskFileBinary::~TeskFileBinary() = default;

const std::string& TeskFile::LineEnd() {
  static const std::string lineEnd = [] {
    std::ostringstream stream;
    stream << std::endl;
    return stream.str();
  }();
  return lineEnd;
}

bool TeskFile::Open(const TeskPath& path, int mode) {
  std::unique_ptr<PlatformTeskFile> opened;
  // Without an active file system nothing is opened, yet the old file is still dropped below.
  if (PlatformFileSystem* fileSystem = PlatformFileSystem::GetActive()) {
    opened = fileSystem->Open(path, mode);
  }
  SetImplementation(std::move(opened));
  return IsOpen();
}

void TeskFile::SetImplementation(std::unique_ptr<PlatformTeskFile> implementation) {
  if (m_implementation && m_implementation->IsOpen()) m_implementation->Close();
  m_implementation = std::move(implementation);
}

bool TeskFile::IsOpen() const { return m_implementation && m_implementation->IsOpen(); }

// The held file object is kept, so GetPath still answers after closing.
void TeskFile::Close() {
  if (m_implementation && m_implementation->IsOpen()) m_implementation->Close();
}

std::size_t TeskFile::Read(void* buffer, std::size_t size) {
  if (!m_implementation) return 0;
  return m_implementation->Read(buffer, size);
}

bool TeskFile::Write(const void* buffer, std::size_t size) {
  if (!m_implementation) return false;
  return m_implementation->Write(buffer, size);
}

std::uint32_t TeskFile::GetSize() const {
  return m_implementation ? static_cast<std::uint32_t>(m_implementation->GetSize()) : 0;
}

std::iostream& TeskFile::GetStream() {
  if (!m_implementation) {
    throw TeskException("TeskFile: Requested a stream, but no file is open.", "Exception");
  }
  return m_implementation->GetStream();
}

const TeskPath& TeskFile::GetPath() const {
  if (!m_implementation) {
    throw TeskException("TeskFile: Requested file path, but no file path was set.", "Exception");
  }
  return m_implementation->GetPath();
}

bool TeskFile::ReadAll(std::string& out) {
  out.clear();
  if (!IsOpen()) return false;
  std::iostream& stream = m_implementation->GetStream();
  // Clears eof and fail flags left by an earlier read; with failbit still set, the seek below
  // would fail.
  stream.clear();
  stream.seekg(0, std::ios_base::beg);
  const std::uint64_t size = m_implementation->GetSize();
  std::string text(static_cast<std::size_t>(size), '\0');
  const std::size_t got = size ? m_implementation->Read(text.data(), text.size()) : 0;
  // Any shortfall fails, for example 8 bytes read of a measured 10, and `out` stays cleared.
  if (got != size) return false;
  out = std::move(text);
  return true;
}

bool TeskFile::LoadIntoMemory() {
  if (!IsOpen()) return false;
  std::string text;
  if (!ReadAll(text)) return false;
  // Path and mode are copied from the old file before SetImplementation closes and destroys it.
  auto copy = std::make_unique<StringStreamTeskFile>(m_implementation->GetPath(),
                                                     m_implementation->GetMode(), std::move(text));
  SetImplementation(std::move(copy));
  return true;
}

}  // namespace tesk
