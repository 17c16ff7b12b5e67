#pragma once
// Shared fixtures of the scene tests: a file system over files held in
// memory (mounted as "GameDataPath"), message boxes answered "no" so that
// data-file errors leave the reader as exceptions, and log capture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/MessageBox.h"
#include "engine/core/engineCommon.h"
#include "game/scenes/tests/MemoryFileSystem.h"
#include "game/scenes/StatsLink.h"
#include "testing/LogCapture.h"

namespace tesk::scenetests {

// Answers every message box with "no" while it lives.
class DeclineMessageBoxes {
 public:
  DeclineMessageBoxes()
      : m_previous(SetMessageBoxHandler(
            [](const MessageBoxRequest&) { return MessageBoxResult::No; })) {}
  ~DeclineMessageBoxes() { SetMessageBoxHandler(m_previous); }

 private:
  MessageBoxHandler m_previous;
};

// A file system with one memory tree under "GameDataPath"; the player at
// progression level 1.
class DataTest : public ::testing::Test {
 protected:
  DataTest() {
    tree = fs.Mount("GameDataPath");
    SetTier(1);
  }
  ~DataTest() override { StatsLink::Remove(); }

  void Put(const std::string& name, std::string text) { tree->Put(name, std::move(text)); }
  void SetTier(int tier) {
    StatsLink::Answers answers;
    answers.levelsPlayedTier = [tier] { return tier; };
    StatsLink::Install(answers);
  }
  // A file of the source tree's data folder, put under the same name.
  void PutFromSourceData(const std::string& name) {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/data/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    Put(name, text.str());
  }

  MemoryFileSystem fs;
  MemoryTree* tree = nullptr;
  DeclineMessageBoxes declineBoxes;
  testing::LogCapture log;
};

}  // namespace tesk::scenetests

#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"

namespace tesk::scenetests {

// The console variable of that name. The first call starts a variable
// registry of its own for the whole test program, so that variables are
// found by name whatever other fixtures start and stop.
inline GameVar* FindGameVar(const std::string& name) {
  static GameVarManager* registry = [] {
    GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
    auto* made = new GameVarManager();
    made->Startup();
    GameVarManager::SetCommandLineSource({});
    return made;
  }();
  return registry->FindGameVar(name);
}

}  // namespace tesk::scenetests
