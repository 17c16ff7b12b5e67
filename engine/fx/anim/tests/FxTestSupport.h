/*
 * Lets animation tests run without a disk or a GPU. MemoryFileSystem mounts one MemoryTree as
 * "GameDataPath", and that tree holds its files in a map keyed without letter case. FakeTextures
 * hands out one FakeTexture per name, records every request and counts channel tags.
 * MessageBoxAnswer replaces the message box handler with a fixed answer and records each text,
 * then restores the previous handler when it is destroyed.
 */
#pragma once
// Test support for animation and effect tests: a file system over files held
// in memory (mounted as "GameDataPath"), and a texture source that makes a
// small fake texture for every name it is asked for and remembers what was
// asked and set.
//
//   MemoryFileSystem files;
//   files.Add("anims/walk0001.png", "");
//   FakeTextures textures;
//   ScopedAnimTextureSource use(&textures);
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MessageBox.h"
#include "engine/core/NoCaseString.h"
#include "engine/files/FileTree.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/PlatformTeskFile.h"
#include "engine/fx/anim/AnimTextures.h"
#include "engine/render/Texture.h"

namespace tesk::testing {

class MemoryTree : public FileTree {
 public:
  explicit MemoryTree(std::string alias) : FileTree(std::move(alias), false) {}

  // Adding a path already present in another letter case replaces that file, including its stored
  // spelling.
  void Add(const std::string& path, std::string content) { m_files[NoCaseString(path)] = {path, std::move(content)}; }

  std::string GetRootPath() const override { return "memory"; }
  bool DoesFileExist(const TeskPath& path) override { return m_files.count(NoCaseString(path.GetRelativePath())) > 0; }
  // Matches a prefix ending in "/", so "anim" does not match files under "anims". An empty path
  // matches as soon as any file exists.
  bool DoesDirectoryExist(const TeskPath& path) override {
    const std::string prefix = path.GetRelativePath().empty() ? "" : path.GetRelativePath() + "/";
    for (const auto& [key, file] : m_files) {
      if (CompareNoCase(file.first.substr(0, prefix.size()), prefix) == 0) return true;
    }
    return false;
  }
  // Lists only the direct children of the folder. A remainder with no "/" is a file; otherwise its
  // first segment is a subfolder, and the set removes repeats. A name no longer than the prefix is
  // skipped, and either output may be null.
  void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders, std::set<std::string>* files) override {
    const std::string prefix = folder.GetRelativePath().empty() ? "" : folder.GetRelativePath() + "/";
    for (const auto& [key, file] : m_files) {
      const std::string& name = file.first;
      if (name.size() <= prefix.size() || CompareNoCase(name.substr(0, prefix.size()), prefix) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      const std::size_t slash = rest.find('/');
      if (slash == std::string::npos) {
        if (files) files->insert(rest);
      } else if (subfolders) {
        subfolders->insert(rest.substr(0, slash));
      }
    }
  }
  // Read-only: any mode that includes the write bit gives null, as does an unknown path.
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override {
    auto it = m_files.find(NoCaseString(path.GetRelativePath()));
    if (it == m_files.end() || (mode & kOpenWrite)) return nullptr;
    return std::make_unique<StringStreamTeskFile>(path, mode, it->second.second);
  }
  bool ReadFile(const TeskPath& path, std::string& out) override {
    auto it = m_files.find(NoCaseString(path.GetRelativePath()));
    if (it == m_files.end()) return false;
    out = it->second.second;
    return true;
  }
  // The tree cannot be changed except through Add: these calls all fail.
  bool GetRealFileLocation(const TeskPath&, std::string*, std::uint64_t*, std::uint64_t*) override { return false; }
  bool DeleteFile(const TeskPath&) override { return false; }
  bool RemoveDirectory(const TeskPath&) override { return false; }
  bool MakeDirectory(const TeskPath&) override { return false; }

 private:
  // Maps each path, compared without letter case, to the path as it was added and its content.
  std::map<NoCaseString, std::pair<std::string, std::string>> m_files;
};

class MemoryFileSystem : public PlatformFileSystem {
 public:
  // The raw pointer is taken before the move, because tree is empty once ownership passes to
  // AddTree.
  MemoryFileSystem() {
    auto tree = std::make_unique<MemoryTree>("GameDataPath");
    m_tree = tree.get();
    AddTree("GameDataPath", std::move(tree));
  }
  std::string FindGamePath() override { return ""; }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string&, const std::string&, int) override {
    return nullptr;
  }
  // A file under "GameDataPath".
  void Add(const std::string& path, std::string content = "") { m_tree->Add(path, std::move(content)); }

 private:
  MemoryTree* m_tree;
};

class FakeTexture : public Texture {
 public:
  FakeTexture(std::string name, std::uint32_t w, std::uint32_t h)
      : Texture(Unregistered{}, TextureParams{}), name(std::move(name)), width(w), height(h) {
    // The size is narrowed to 16 bits, and the byte count is 4 per pixel: the default 32 by 32
    // gives 4096.
    SetSize(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), static_cast<std::int32_t>(w * h * 4));
  }
  bool IsLoaded() const override { return true; }
  bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
  void ReleaseHardwareTexture() override {}
  std::string name;
  std::uint32_t width, height;
  bool permanent = false;
  // Counts both lookups made with tagWithChannel and calls to TagWithLoadingChannel.
  int channelTags = 0;
};

class FakeTextures : public AnimTextureSource {
 public:
  // Records every request, repeats included, and ignores params. The texture is made on the first
  // request for a name, in any letter case, and keeps the spelling and size current at that time,
  // so a later change to size affects only new names.
  Texture* GetTexture(const TeskPath& path, const TextureParams&, bool tagWithChannel) override {
    requests.push_back(path.GetRelativePath());
    auto& texture = m_textures[NoCaseString(path.GetRelativePath())];
    if (!texture) texture = std::make_unique<FakeTexture>(path.GetRelativePath(), size, size);
    if (tagWithChannel) ++texture->channelTags;
    return texture.get();
  }
  // These casts hold only for textures this source handed out.
  void SetPermanent(Texture* texture) override { static_cast<FakeTexture*>(texture)->permanent = true; }
  bool IsPermanent(const Texture* texture) const override {
    return static_cast<const FakeTexture*>(texture)->permanent;
  }
  void TagWithLoadingChannel(Texture* texture) override { ++static_cast<FakeTexture*>(texture)->channelTags; }

  static std::string NameOf(const Texture* texture) {
    return texture ? static_cast<const FakeTexture*>(texture)->name : "(null)";
  }

  std::uint32_t size = 32;
  std::vector<std::string> requests;

 private:
  std::map<NoCaseString, std::unique_ptr<FakeTexture>> m_textures;
};

// Answers every message box with the given answer while it exists.
class MessageBoxAnswer {
 public:
  // The previous handler is kept and put back on destruction, so nested answers unwind in reverse
  // order.
  explicit MessageBoxAnswer(MessageBoxResult answer)
      : m_previous(SetMessageBoxHandler([answer, this](const MessageBoxRequest& request) {
          texts.push_back(request.text);
          return answer;
        })) {}
  ~MessageBoxAnswer() { SetMessageBoxHandler(m_previous); }
  std::vector<std::string> texts;

 private:
  MessageBoxHandler m_previous;
};

}  // namespace tesk::testing
