#pragma once
// FStreamTeskFile: a PlatformTeskFile over an operating-system file, as the
// folder trees open them. The size is measured once, when the file opens;
// writes do not change it. A file opened in text mode for reading only is
// read whole at opening with its CRLF line ends turned into LF, so its size
// and its bytes are those of the translated text.

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/files/PlatformTeskFile.h"

namespace tesk {

class FStreamTeskFile : public PlatformTeskFile {
 public:
  // `osName` is the operating-system file name (UTF-8, "/" separators).
  // A caller that has just measured the file may pass its size; it is used
  // only for binary files opened for reading alone.
  FStreamTeskFile(const TeskPath& path, const std::string& osName, int mode,
                  std::optional<std::uint64_t> knownSize = std::nullopt);
  ~FStreamTeskFile() override;

  bool IsOpen() const override;
  void Close() override;
  std::uint64_t GetSize() const override { return m_size; }
  std::size_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  std::iostream& GetStream() override;

 private:
  std::fstream m_fstream;
  std::unique_ptr<std::stringstream> m_text;  // translated text of a text-mode read
  bool m_textOpen = false;
  std::uint64_t m_size = 0;
};

}  // namespace tesk
