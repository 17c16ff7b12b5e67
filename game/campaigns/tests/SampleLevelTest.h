#pragma once
// A headless level on the built sample data for the scripted level tests:
// the level's folders of the built data folder with the animations and
// pictures, the difficulty and flavour files, the real map and train makers
// and ammunition choosers, the end-of-level screen, real shooters, and the
// scripted tests' level session (`viewed` once a campaign has started it)
// over a stack of screen names. The player has seen how to play the modes
// named. Everything installed is taken down again at the end.
//
//   class MyLevel : public SampleLevelTest {
//    protected:
//     MyLevel() : SampleLevelTest({"maps/vale", "levels/Classic"}, {"Classic"}) { SeedRandom(7); }
//   };
//   TEST_F(MyLevel, ...) {
//     if (!Built()) GTEST_SKIP();
//     SingleLevelCampaign campaign("Vale01", "classic", "easy");
//     campaign.Start();  // viewed->viewport is the level, in its intro
//   }

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/BallSetShop.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneTrainLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterServices.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {

class SampleLevelTest : public DataTest {
 protected:
  SampleLevelTest(const std::vector<std::string>& folders, const std::vector<std::string>& modesSeen) {
    // The links start as a fresh program has them, whatever an earlier test
    // in the program installed (a started TheGame installs many).
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
    GetSessionLinks() = SessionLinks();
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    data = std::filesystem::path(binary ? binary : ".") / "bin" / "data";
    std::vector<std::string> all = folders;
    all.insert(all.end(), {"anims", "gfx"});
    for (const std::string& folder : all) {
      if (!std::filesystem::is_directory(data / folder)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(data / folder)) {
        if (entry.is_regular_file()) {
          Put(std::filesystem::relative(entry.path(), data).generic_string(),
              ::tesk::testing::ReadWholeFile(entry.path()));
        }
      }
    }
    if (!std::filesystem::exists(data / "AnimDefs.txt")) return;
    PutFromSourceData("DifficultyGameVariables.txt");
    PutFromSourceData("GamePieceFlavors.txt");
    Put("AnimDefs.txt", ::tesk::testing::ReadWholeFile(data / "AnimDefs.txt"));
    anims.LoadAnimDefs();
    LoadGamePieceFlavors("GamePieceFlavors.txt");
    InstallLevelMapMaker();
    InstallLevelTrainMaker();
    InstallSceneAmmoStrategies();
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int, int, bool, bool) {
      auto made = std::make_unique<ViewedSession>(std::move(scene), computer);
      viewed = made.get();
      return made;
    };
    InstallEndOfLevelResults();
    GetSceneLinks().makeShooter = [](int placement, Players player) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<Shooter>(placement, player);
    };
    GetShooterServices().isCursorShown = [] { return false; };
    for (const std::string& mode : modesSeen) profile.SetSeenHowToPlay(mode);
    profile.SetViewedReflectorHelp();
    GetSessionLinks().screens = &screens;
    GetSessionLinks().profile = &profile;
  }
  ~SampleLevelTest() override {
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
    GetSessionLinks() = SessionLinks();
    GetCampaignLevelSessionMaker() = nullptr;
    GetShooterServices().isCursorShown = nullptr;
    textures.Shutdown();
  }

  // Whether the build made the sample data the level needs.
  bool Built() const { return std::filesystem::exists(data / "AnimDefs.txt"); }

  std::filesystem::path data;
  RecordingRenderer renderer;
  TextureManager textures{&renderer};
  AnimSystem anims;
  StackScreens screens;
  SessionProfile profile;
  ViewedSession* viewed = nullptr;
  // The computer's controller plays the top shooter in the sessions made.
  bool computer = false;
};

}  // namespace tesk::scenetests
