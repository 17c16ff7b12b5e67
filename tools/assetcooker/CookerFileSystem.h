#pragma once
// CookerFileSystem: the file system the asset cooker reads pictures through.
// It mounts one operating-system folder, read-only, as "RawGameDataPath", so
// Image::LoadWithAlpha finds a picture and its "_alpha" picture there exactly
// as it does in the game (names found ignoring letter case). It becomes the
// active file system while it exists.
//
//   CookerFileSystem fs("/opt/z/RawData");
//   Image picture(TeskPath("RawGameDataPath", "gfx/ball"), TeskPath());
#include <memory>
#include <string>

#include "engine/files/PlatformFileSystem.h"

namespace tesk::cooker {

class CookerFileSystem : public PlatformFileSystem {
public:
    explicit CookerFileSystem(const std::string& rawFolder);
    ~CookerFileSystem() override;

    std::string FindGamePath() override { return m_rawFolder; }
    std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                  int writable) override;

private:
    std::string m_rawFolder;
};

}  // namespace tesk::cooker
