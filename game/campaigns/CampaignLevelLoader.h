#pragma once
// CampaignLevelLoader: reads one level on a worker thread while the main
// thread keeps drawing the loading screen. The worker reads and checks the
// level file (GameDataPath/levels/<mode>/<file>) into a LoadedLevel that its
// campaign owns, with loading channel 1 open for the textures it asks for.
// Once the campaign has seen the loader done, the main thread finishes the
// level with BuildPlay: the campaign behaviour, the scene and the level
// session (they register event handlers and clocks, which live on the main
// thread), then decodes the channel's textures and hands them to the
// graphics device.
//
// Neither step lets an error escape: a level that cannot be played leaves
// the LoadedLevel without a session and says why in its error text.
//
//   LevelLoadRequest request{"classic", "Vale01.lvl", "freeplay", "medium", {}, {}};
//   auto thread = std::make_unique<Thread>(new CampaignLevelLoader(request, &loaded), true,
//                                          onDone, CampaignLevelLoader::kThreadName);
//   thread->Start();  ...  thread->Wait();   // before `loaded` is read or goes
//   CampaignLevelLoader::BuildPlay(request, loaded);
//   if (loaded.IsPlayable()) ...

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ThreadRunnable.h"

namespace tesk {

class CampaignLevelSession;
class GameCampaignBehavior;
class LevelData;
class Scene;

// What to load: the mode folder under "levels" (it also picks the kind of
// level data), the level's file name, and the behaviour and difficulty it
// is played with. `readLevel` (run on the loader thread) reads the level
// data, `makeScene` (run on the main thread) builds the scene; empty means
// LevelData::CreateForMode and the level data's own scene.
struct LevelLoadRequest {
  std::string mode;
  std::string fileName;
  std::string behaviourName;
  std::string difficultyName;
  std::function<std::unique_ptr<LevelData>(const LevelLoadRequest&)> readLevel;
  std::function<std::unique_ptr<Scene>(LevelData&, GameCampaignBehavior&)> makeScene;
  // The adventure's last level: its session reports the campaign complete.
  bool finalLevel = false;
  // Where the campaign is, counted from 0 (or a bonus level or a battle,
  // SceneViewport.h): the heads-up display shows it as "stage - level".
  int stageIndex = 0;
  int levelIndex = 0;
};

// What a load built. Destroy the session first: it owns the scene, which
// refers to the level data and the behaviour.
struct LoadedLevel {
  std::unique_ptr<LevelData> levelData;
  std::unique_ptr<GameCampaignBehavior> behaviour;
  std::unique_ptr<CampaignLevelSession> session;
  // Why no session was made; empty when the level is ready to play.
  std::string error;

  LoadedLevel();
  ~LoadedLevel();
  void Release();
  bool IsPlayable() const { return session != nullptr; }
};

class CampaignLevelLoader : public ThreadRunnable {
 public:
  static constexpr const char* kThreadName = "FreeplayLevelLoader";
  static constexpr std::uint32_t kTextureChannel = 1;
  static constexpr int kPriority = 2;

  // `target` must outlive the loader's thread.
  CampaignLevelLoader(LevelLoadRequest request, LoadedLevel* target);

  void Run() override;

  // The worker's part: reads the level file into `target.levelData`.
  static void ReadLevel(const LevelLoadRequest& request, LoadedLevel& target);
  // The main thread's part, after ReadLevel: behaviour, scene, session and
  // the textures. Does nothing more once `target` has an error.
  static void BuildPlay(const LevelLoadRequest& request, LoadedLevel& target);

 private:
  LevelLoadRequest m_request;
  LoadedLevel* m_target;
};

}  // namespace tesk
