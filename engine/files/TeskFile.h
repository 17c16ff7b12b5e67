#pragma once
// TeskFile: the handle through which every file is read or written. A handle
// asks the file system (PlatformFileSystem::Open) for the file named by a
// TeskPath and owns what it gets; a path that no mounted tree holds leaves
// the handle closed (IsOpen false), which is not an error.
//
//   TeskFileText file(TeskPath("GameDataPath", "Default.cfg"), kOpenRead);
//   std::string text;
//   if (file.IsOpen() && file.ReadAll(text)) { ... }
//
//   TeskFileBinary out(TeskPath("ProfileDataPath", "Kim.prf"), kOpenWrite);
//   WriteBinary(out.GetStream(), "name");
//
// TeskFileText opens without kOpenBinary, TeskFileBinary with it. A handle
// belongs to the thread that made it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/files/PlatformTeskFile.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class TeskFile {
 public:
  virtual ~TeskFile() = 0;
  TeskFile(const TeskFile&) = delete;
  TeskFile& operator=(const TeskFile&) = delete;

  // Drops the file held so far (even when the new open fails), then opens
  // `path` with `mode` as given. Answers IsOpen().
  bool Open(const TeskPath& path, int mode);
  bool IsOpen() const;
  // Closes the file; the handle keeps it until destroyed or reopened.
  void Close();

  // Both need an open file. Read answers the number of bytes read.
  std::size_t Read(void* buffer, std::size_t size);
  bool Write(const void* buffer, std::size_t size);
  std::uint32_t GetSize() const;
  std::iostream& GetStream();
  // Throws TeskException when no file was ever opened.
  const TeskPath& GetPath() const;

  // Reads the whole file from its start into `out`. A file that yields fewer
  // bytes than its size is a failure: answers false and leaves `out` empty.
  bool ReadAll(std::string& out);
  // Replaces the open operating-system file by a read-only copy in memory.
  // Answers false (and keeps the file as it was) when it cannot be read whole.
  bool LoadIntoMemory();

  // The line end writers of text files put after each line: "\n".
  static const std::string& LineEnd();

 protected:
  TeskFile();
  void SetImplementation(std::unique_ptr<PlatformTeskFile> implementation);

 private:
  std::unique_ptr<PlatformTeskFile> m_implementation;
};

class TeskFileText : public TeskFile {
 public:
  TeskFileText() = default;
  TeskFileText(const TeskPath& path, int mode) { Open(path, mode); }
  ~TeskFileText() override;
  // Opens with kOpenBinary cleared.
  bool Open(const TeskPath& path, int mode) { return TeskFile::Open(path, mode & ~kOpenBinary); }
};

class TeskFileBinary : public TeskFile {
 public:
  TeskFileBinary() = default;
  TeskFileBinary(const TeskPath& path, int mode) { Open(path, mode); }
  ~TeskFileBinary() override;
  // Opens with kOpenBinary set.
  bool Open(const TeskPath& path, int mode) { return TeskFile::Open(path, mode | kOpenBinary); }
};

}  // namespace tesk
