/*
 * Opens an operating-system file in one of two ways. A text-mode, read-only open gets a
 * stringstream holding the whole file with CRLF collapsed to LF; every other open gets a plain
 * std::fstream. The size is taken once, in the constructor: from the translated text, from a
 * caller-supplied size when no flag can change the length, or from stat. Read, GetStream, IsOpen
 * and Close all dispatch on whether m_text exists, and Write refuses the text copy.
 */
#include "engine/files/FStreamTeskFile.h"

#include <sys/stat.h>


#include "engine/core/Assert.h"
#include "engine/core/StreamRead.h"
#include "engine/files/commonFileIOHelpers.h"

namespace tesk {
namespace {

std::ios_base::openmode ToStreamMode(int mode) {
  std::ios_base::openmode result{};
  if (mode & kOpenRead) result |= std::ios_base::in;
  if (mode & kOpenWrite) result |= std::ios_base::out;
  if (mode & kOpenAtEnd) result |= std::ios_base::ate;
  if (mode & kOpenAppend) result |= std::ios_base::app;
  if (mode & kOpenTruncate) result |= std::ios_base::trunc;
  result |= std::ios_base::binary;  // line ends are translated by hand
  return result;
}

}  // namespace

FStreamTeskFile::FStreamTeskFile(const TeskPath& path, const std::string& osName, int mode,
                                 std::optional<std::uint64_t> knownSize)
    : PlatformTeskFile(path, mode) {
  // Only reads without write or append take the in-memory path, so a text file opened for writing
  // goes through m_fstream untranslated.
  const bool textRead = !(mode & kOpenBinary) && (mode & kOpenRead) && !(mode & kOpenWrite) &&
                        !(mode & kOpenAppend);
  if (textRead) {
    std::ifstream in(osName, std::ios_base::in | std::ios_base::binary);
    if (!in.is_open()) return;
    std::string raw = ReadRest(*in.rdbuf());
    // On a read error m_text stays null and m_fstream was never opened, so IsOpen answers false.
    if (in.bad()) return;
    CollapseCrLf(raw);
    m_size = raw.size();
    m_text = std::make_unique<std::stringstream>(std::move(raw),
                                                 std::ios_base::in | std::ios_base::out);
    m_textOpen = true;
    return;
  }

  m_fstream.open(osName, ToStreamMode(mode));
  if (!m_fstream.is_open()) return;
  const bool readOnly = (mode & (kOpenWrite | kOpenAppend | kOpenTruncate)) == 0;
  // knownSize is used only when no flag given to the open can change the file's length.
  if (knownSize && readOnly) {
    m_size = *knownSize;
  } else {
    // The size as the file is now (after any truncation the opening made).
    struct stat info {};
    if (::stat(osName.c_str(), &info) != 0) {
      AssertionFailure(77, "FStreamTeskFile", "ALL BUILDS", "!m_fstream.fail()",
                       "Failed to seek to the end of the file");
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
  }
  if (mode & kOpenAtEnd) {
    // Opening at the end still reads and writes from the start.
    m_fstream.seekg(0, std::ios_base::beg);
    m_fstream.seekp(0, std::ios_base::beg);
  }
}

FStreamTeskFile::~FStreamTeskFile() { Close(); }

bool FStreamTeskFile::IsOpen() const { return m_text ? m_textOpen : m_fstream.is_open(); }

void FStreamTeskFile::Close() {
  if (m_text) {
    // The translated text is kept and only the flag drops, so IsOpen turns false while GetStream
    // still hands out the stringstream.
    m_textOpen = false;
    return;
  }
  if (m_fstream.is_open()) m_fstream.close();
}

std::size_t FStreamTeskFile::Read(void* buffer, std::size_t size) {
  std::iostream& stream = GetStream();
  stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(stream.gcount());
}

bool FStreamTeskFile::Write(const void* buffer, std::size_t size) {
  if (m_text) return false;
  m_fstream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
  return !m_fstream.fail();
}

std::iostream& FStreamTeskFile::GetStream() {
  if (m_text) return *m_text;
  return m_fstream;
}

}  // namespace tesk
