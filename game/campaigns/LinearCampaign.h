#pragma once
// LinearCampaign ("linear"): plays a campaign file of steps in file order,
// each a level to play or a story screen to show. The file names the kind
// "LinearCampaign" and holds one "Progression" block of "Level" blocks
// (keys "LevelName", "LevelType") and "Story" blocks (key "ScreenName"):
//
//   LinearCampaign
//   Progression {
//     Level { LevelName "Vale01" LevelType "classic" }
//     Story { ScreenName "StoryIntro" }
//   }
//
// Levels are built on the main thread with the adventure behaviour at the
// saved adventure difficulty, or at kDefaultDifficulty for a player who has
// none (no adventure begun). "NextLevel" (and, on a story screen,
// "StoryCompleted") moves to the next step; past the last step the campaign
// is finished and the game returns to the menus. "RestartLevel" replays the
// current level step with the same level data. A "Progression" without
// steps is refused when read; a level that cannot be read finishes the
// campaign with kLevelLoadFailedText as its failure text.
//
//   std::unique_ptr<CampaignBase> c = CreateCampaignFromFile(path);  // maker: RegisterLinearCampaignMaker

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/StateMachine.h"
#include "game/campaigns/CampaignBase.h"

namespace tesk {

class CampaignLevelSession;
class GameCampaignBehavior;
class LevelData;
class Scene;

struct LinearCampaignStep {
  std::string Kind;  // "level" or "story"
  int Index = 0;     // into the level list or the story screen list
};

struct LinearCampaignLevel {
  std::string LevelType;
  std::string LevelName;
};

class LinearCampaign : public CampaignBase {
 public:
  enum State { kIdle, kPlaying, kLoadingLevel, kStoryPending, kStory, kFinished, kNumStates };
  enum Event {
    kEndCampaign = 0,
    kLoadLevel = 2,
    kLevelLoaded = 3,
    kFinish = 5,
    kStoryStep = 6,
    kShowStory = 7,
    kNumEvents = 8
  };

  static constexpr const char* kLevelLoadFailedText = "#LevelLoadFailed";
  // The difficulty of a player who never began an adventure.
  static constexpr const char* kDefaultDifficulty = "medium";

  LinearCampaign();
  ~LinearCampaign() override;

  void Start() override { GotoStep(0); }
  void Update() override { m_stateMachine.Update(this); }
  void End() override { m_stateMachine.HandleEvent(kEndCampaign, this); }
  void Draw() override;
  bool OnInput(const InputEvent& event) override;
  // Throws the block reader's error naming the file and line; a
  // "Progression" without steps is an error too.
  void Parse(ParseBuffer& buffer) override;
  bool IsFinished() const override { return m_stateMachine.GetCurrentState() == kFinished; }
  std::string GetFailureText() const override { return m_failureText; }
  std::string GetName() const override { return "linear"; }

  void GotoStep(int index);
  // "NextLevel", "StoryCompleted".
  void NextStep() { GotoStep(m_currentStep + 1); }
  // "RestartLevel": only a level step with a session restarts.
  void OnRestartLevel();

  int GetState() const { return m_stateMachine.GetCurrentState(); }
  int GetCurrentStep() const { return m_currentStep; }
  const std::vector<LinearCampaignStep>& GetSteps() const { return m_steps; }
  const std::vector<LinearCampaignLevel>& GetLevels() const { return m_levels; }
  const std::vector<std::string>& GetStoryScreens() const { return m_storyScreens; }
  CampaignLevelSession* GetLevelSession() const { return m_levelSession.get(); }
  LevelData* GetLevelData() const { return m_levelData.get(); }
  GameCampaignBehavior* GetBehavior() const { return m_gameCampaignBehavior.get(); }

 protected:
  // The mode's scene for the level (the level data's own scene by default).
  virtual std::unique_ptr<Scene> MakeScene(LevelData& level, GameCampaignBehavior& behaviour);

 private:
  void ParseProgressionEntry(ParseBuffer& buffer);
  void ParseLevelStep(ParseBuffer& buffer);
  void ParseStoryStep(ParseBuffer& buffer);

  void LoadLevel();
  bool BuildLevel(const LinearCampaignLevel& level);
  void FailLevel();
  // The saved adventure difficulty, or kDefaultDifficulty when none is held.
  static std::string Difficulty();
  void Playing_Entry();
  void Playing_Update();
  void Playing_Exit();
  void StoryPending_Entry();
  void Story_Entry();

  std::vector<LinearCampaignStep> m_steps;
  std::vector<LinearCampaignLevel> m_levels;
  std::vector<std::string> m_storyScreens;
  int m_currentStep = 0;
  // The session (which owns the scene) goes before the level data and the
  // behaviour the scene was made from.
  std::unique_ptr<LevelData> m_levelData;
  std::unique_ptr<GameCampaignBehavior> m_gameCampaignBehavior;
  std::unique_ptr<CampaignLevelSession> m_levelSession;
  bool m_restartLevel = false;
  int m_progressionLine = 0;  // where "Progression" began, for errors
  std::string m_failureText;
  StateMachine<LinearCampaign, kNumStates, kNumEvents> m_stateMachine{kIdle, "<<Not Set>>"};
  EventConnection m_nextLevelConnection;
  EventConnection m_cliffhangerConnection;
  EventConnection m_restartConnection;
  EventConnection m_storyCompletedConnection;
};

// Installs the "LinearCampaign" maker of campaign files.
void RegisterLinearCampaignMaker();

}  // namespace tesk
