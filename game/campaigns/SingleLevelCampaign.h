#pragma once
// SingleLevelCampaign ("singlelevel"): plays one level, named by its level
// name (the ".lvl" file's name in the mode's folder under "levels"), its
// game mode and a difficulty, with the adventure behaviour. The mode
// "endless" plays a level of the Survival folder with the plain "freeplay"
// behaviour (survival without a time limit). The level is
// built on the main thread when the campaign starts; "RestartLevel" builds
// it anew, "NextLevel" finishes the campaign (the game returns to the menus).
// A single level has no next one: its won level's results hide the tally's
// "Next level" ("UIHideNextLevelButton"), leaving "Play again" and "Main
// menu"; the next results of any campaign show it again. Nor has a lost
// puzzle a level to skip to: the lost box's "Skip level", shown for a puzzle
// played with the adventure's rules, is hidden again ("HideSkipLevelButton").
// A level that cannot be read (missing, damaged, or its reader gives up with
// an error) logs "'<level> <mode> <difficulty>' is not a valid level." in
// red and finishes at once, with kLevelLoadFailedText as its failure text
// for the player.
//
//   game.SetCurrentCampaign(new SingleLevelCampaign("Vale01", "classic", "medium"));

#include <memory>
#include <string>

#include "engine/core/EventSystem.h"
#include "game/campaigns/CampaignBase.h"

namespace tesk {

class CampaignLevelSession;
class GameCampaignBehavior;
class LevelData;
class Scene;

class SingleLevelCampaign : public CampaignBase {
 public:
  SingleLevelCampaign(std::string levelName, std::string modeName, std::string difficultyName);
  ~SingleLevelCampaign() override;

  void Start() override;
  void Update() override;
  void End() override {}
  void Draw() override;
  bool OnInput(const InputEvent& event) override;
  bool IsFinished() const override { return m_finished; }
  std::string GetName() const override { return "singlelevel"; }
  std::string GetFailureText() const override { return m_failureText; }

  static constexpr const char* kLevelLoadFailedText = "#LevelLoadFailed";

  // The level folder and the campaign behaviour a mode name is played with.
  static std::string LevelModeOf(const std::string& modeName);
  static std::string BehaviourOf(const std::string& modeName);

  // "NextLevel": the player moves on.
  void OnNextLevel() { m_finished = true; }

  CampaignLevelSession* GetLevelSession() const { return m_levelSession.get(); }
  LevelData* GetLevelData() const { return m_levelData.get(); }
  GameCampaignBehavior* GetBehavior() const { return m_behaviour.get(); }
  const std::string& GetLevelName() const { return m_levelName; }
  const std::string& GetModeName() const { return m_modeName; }
  const std::string& GetDifficultyName() const { return m_difficultyName; }

 protected:
  // The mode's scene for the level (the level data's own scene by default).
  virtual std::unique_ptr<Scene> MakeScene(LevelData& level, GameCampaignBehavior& behaviour);

 private:
  void ReleaseLevel();
  void BuildLevel();
  void Fail();

  std::string m_levelName;
  std::string m_modeName;
  std::string m_difficultyName;
  bool m_finished = false;
  std::string m_failureText;
  // Destroyed in this order: the session (it owns the scene), then the
  // level data and the behaviour the scene was made from.
  std::unique_ptr<LevelData> m_levelData;
  std::unique_ptr<GameCampaignBehavior> m_behaviour;
  std::unique_ptr<CampaignLevelSession> m_levelSession;
  EventConnection m_restartConnection;
  EventConnection m_nextConnection;
  EventConnection m_cliffhangerConnection;
  EventConnection m_resultsConnection;
  EventConnection m_skipConnection;
  // The event group of the handlers that answer after the screens' own.
  static constexpr int kAfterTheScreens = 10000;
};

// A level or mode name from outside (the console): a plain name, not a path
// (no folder separators, no "..", not empty after trimming).
bool IsPlainLevelName(const std::string& name);

}  // namespace tesk
