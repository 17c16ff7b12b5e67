#pragma once
// A stage for the sound system's tests: a data folder mounted as
// "GameDataPath" in a file system of the test's own, the sound layer in its
// offline mode (no device; the mixer renders on demand), and a clock and
// frame step the test moves by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "compat/fmodex/FmodEx.h"
#include "compat/fmodex/tests/AudioFixtures.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/Win32APIDirectoryTree.h"
#include "engine/fx/sound/FmodExSoundSystem.h"
#include "engine/fx/sound/Sound2D.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "testing/TempFolder.h"

namespace soundtest {

// A read-only folder tree on std::filesystem.
class FolderTree : public tesk::Win32APIDirectoryTree {
 public:
  using Win32APIDirectoryTree::Win32APIDirectoryTree;

 protected:
  bool ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& out) override {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
      out.push_back({item.path().filename().string(), item.is_directory()});
    return !error;
  }
  ItemKind GetItemKind(const std::string& path, std::uint64_t* size) override {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return ItemKind::kMissing;
    if (std::filesystem::is_directory(status)) return ItemKind::kDirectory;
    if (!std::filesystem::is_regular_file(status)) return ItemKind::kOther;
    if (size) *size = std::filesystem::file_size(path, error);
    return ItemKind::kFile;
  }
  bool GetItemTimeAndSize(const std::string& path, std::uint64_t* time, std::uint64_t* size) override {
    std::error_code error;
    if (time) *time = 0;
    if (size) *size = std::filesystem::file_size(path, error);
    return !error;
  }
  bool RemoveNativeFile(const std::string&) override { return false; }
  bool RemoveNativeFolder(const std::string&) override { return false; }
  bool MakeNativeFolder(const std::string&) override { return false; }
};

class FolderFileSystem : public tesk::PlatformFileSystem {
 public:
  std::string FindGamePath() override { return ""; }
  std::unique_ptr<tesk::FileTree> CreateDirectoryTree(const std::string& alias,
                                                      const std::string& root,
                                                      int writable) override {
    return std::make_unique<FolderTree>(alias, root, writable == 1);
  }
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A short tone of the given pitch, at the mixer's rate.
inline std::string Tone(double hz, double seconds = 0.25) {
  const int frames = static_cast<int>(FMOD_OUTPUT_RATE * seconds);
  return fmodtest::EncodeOgg(fmodtest::Sine(frames, 1, FMOD_OUTPUT_RATE, hz), 1, FMOD_OUTPUT_RATE);
}

class SoundStage : public ::testing::Test {
 protected:
  void SetUp() override {
    tesk::SetSoundClock([this] { return m_now; });
    m_data = m_folder.Path() / "data";
    std::filesystem::create_directories(m_data / "sound");
  }
  void TearDown() override {
    if (m_sound) m_sound->Shutdown();
    m_sound.reset();
    if (m_fmod) m_fmod->Shutdown();
    m_fmod.reset();
    m_files.reset();
    tesk::SetSoundClock({});
  }

  // Mounts the data folder, starts the sound layer (offline unless told) and
  // the sound system, and reads the catalogue.
  void Start(tesk::FmodExSoundSystem::Output output = tesk::FmodExSoundSystem::Output::kOffline) {
    m_files = std::make_unique<FolderFileSystem>();
    m_files->AddDirectoryTree("GameDataPath", m_data.string(), false);
    m_fmod = std::make_unique<tesk::FmodExSoundSystem>(output);
    m_fmod->Startup();
    m_sound = std::make_unique<tesk::SoundSystem2D>();
    m_sound->SetName("SoundSystem2D");
    m_sound->SetFrameStepSource([this] { return m_step; });
    m_sound->Startup();
    m_sound->Preload();
  }

  // Waits until the named sound has loaded (sounds load in the background).
  void WaitLoaded(const std::string& name) {
    tesk::Sound2D* sound = m_sound->FindSound(name);
    ASSERT_NE(sound, nullptr) << name;
    for (int tries = 0; tries < 1000 && !sound->IsLoaded(); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(sound->IsLoaded()) << name;
  }

  // One frame of `seconds`: the clock moves and the sound system updates.
  void Frame(double seconds) {
    m_now += seconds;
    m_step = seconds;
    m_sound->Update();
  }

  std::vector<float> Render(unsigned frames) {
    std::vector<float> out(frames * 2u);
    EXPECT_EQ(m_fmod->GetSystem()->mixOutput(out.data(), frames), FMOD_OK);
    return out;
  }

  tesk::testing::TempFolder m_folder;
  std::filesystem::path m_data;
  std::unique_ptr<FolderFileSystem> m_files;
  std::unique_ptr<tesk::FmodExSoundSystem> m_fmod;
  std::unique_ptr<tesk::SoundSystem2D> m_sound;
  double m_now = 100.0;
  double m_step = 0.0;
};

}  // namespace soundtest
