/*
 * Serves one file's bytes from a private in-memory stream: the constructor fills it and rewinds
 * it, Read copies bytes out of it, and Write refuses and reports an assertion.
 */
#include "engine/core/Assert.h"
#include "engine/files/PlatformTeskFile.h"

namespace tesk {

StringStreamTeskFile::StringStreamTeskFile(const TeskPath& path, int mode, std::string data)
    : PlatformTeskFile(path, mode), m_size(data.size()) {
  // m_size was already taken in the initializer list; the move here leaves `data` empty, so it
  // must not be measured afterwards.
  m_stream.str(std::move(data));
  m_stream.seekg(0);
}

std::size_t StringStreamTeskFile::Read(void* buffer, std::size_t size) {
  m_stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  // gcount gives the short count: asking for 5 bytes with 3 left answers 3 and sets eof, and later
  // reads answer 0 until the flags are cleared.
  return static_cast<std::size_t>(m_stream.gcount());
}

bool StringStreamTeskFile::Write(const void*, std::size_t) {
  AssertionFailure(34, "StringStreamTeskFile", "ALL BUILDS", "",
                   "StringStreamTeskFile: Attempted to write to file '%s' that is read only.",
                   GetPath().GetRelativePath().c_str());
  return false;
}

}  // namespace tesk
