#pragma once
// Fixtures shared by the profile tests: a temporary profile folder, fake
// subsystems with simple chunks, and a capture of the log's lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/app/Subsystem.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "testing/LogCapture.h"

namespace tesk::profiletest {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// One stored chunk, as the file holds it.
inline std::string Chunk(const std::string& name, std::uint32_t version, const std::string& data) {
  return U32(static_cast<std::uint32_t>(name.size())) + name + U32(version) +
         U32(static_cast<std::uint32_t>(data.size())) + data;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A subsystem whose per-player data is one u32.
struct FakeSubsystem : SubsystemImplementation {
  void Startup() override {}
  void Preload() override {}
  void Shutdown() override {}
  void Update() override {}
  std::uint32_t value = 0;
  std::uint32_t defaultValue = 100;
  int defaultsApplied = 0;
  int reads = 0;
};

// Writes the subsystem's value; reads it back.
struct FakeChunk : ProfileChunk {
  explicit FakeChunk(std::uint32_t version) : version(version) {}
  void SetDefaults(SubsystemImplementation* impl) override {
    auto* s = static_cast<FakeSubsystem*>(impl);
    s->value = s->defaultValue;
    ++s->defaultsApplied;
  }
  bool Read(SubsystemImplementation* impl, ProfileInput& in) override {
    auto* s = static_cast<FakeSubsystem*>(impl);
    ++s->reads;
    s->value = in.ReadU32();
    return !in.Failed();
  }
  void Write(SubsystemImplementation* impl, ProfileOutput& out) override {
    out.WriteU32(static_cast<FakeSubsystem*>(impl)->value);
  }
  std::uint32_t GetVersion() const override { return version; }
  std::uint32_t version;
};

class FakeDirectory : public ProfileSubsystemDirectory {
 public:
  std::vector<std::string> GetStartOrder() const override { return order; }
  SubsystemImplementation* FindImplementation(std::string_view name) const override {
    auto it = implementations.find(std::string(name));
    return it == implementations.end() ? nullptr : it->second;
  }
  std::vector<std::string> order;
  std::map<std::string, SubsystemImplementation*> implementations;
};

using LogCapture = tesk::testing::LogCapture;

// A temporary profile folder with a profile system over fake subsystems.
class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("zemti-profiles-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
              "-" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    system.reset();
    std::filesystem::remove_all(folder);
  }

  // The next case of a table starts as a test does: no subsystems, no chunk
  // makers, and, unless asked to keep it, an empty folder.
  void StartAfresh(bool keepFolder = false) {
    if (!keepFolder) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    directory = FakeDirectory();
    subsystems.clear();
    creators = ProfileChunkCreators();
  }

  // A subsystem named name with a chunk of that version, in start order.
  FakeSubsystem& AddSubsystem(const std::string& name, std::uint32_t version) {
    subsystems.push_back(std::make_unique<FakeSubsystem>());
    FakeSubsystem* s = subsystems.back().get();
    s->SetName(name);
    directory.order.push_back(name);
    directory.implementations[name] = s;
    creators.Add(name, [version] { return std::unique_ptr<ProfileChunk>(new FakeChunk(version)); });
    return *s;
  }

  ProfileSystem& Start() {
    system = std::make_unique<ProfileSystem>(&directory, &creators, folder);
    system->Startup();
    return *system;
  }

  // Every subsystem asks for its chunk, then the preload phase ends.
  void RequestAllAndFinish() {
    for (const std::string& name : directory.order) RequestStartupProfileChunk(name);
    system->AfterPreload();
  }

  std::filesystem::path File(const std::string& name) const { return folder / name; }

  std::filesystem::path folder;
  FakeDirectory directory;
  ProfileChunkCreators creators;
  std::vector<std::unique_ptr<FakeSubsystem>> subsystems;
  std::unique_ptr<ProfileSystem> system;
};

}  // namespace tesk::profiletest
