#pragma once
// SceneViewport: the level session. It owns one level's scene and walks it
// from the mode's intro screen through the how-to-play screen and the
// introductions the profile has not seen, into play, and from play to the
// won or lost end: it closes the heads-up screens, plays the end sound,
// shows the game-over dialog or the results and fires the level's
// completion events. A campaign makes one per level:
//
//   SceneViewport session(level->CreateScene(behaviour), 1, 1, false);
//   session.Start();                       // the campaign's playing state
//   every frame: session.Update(); session.Draw();
//
// States 0 "Waiting", 1 "Intro", 2 "QueryingHowToPlay", 3 "HowToPlay",
// 4..6 the wild-ball, colour-replacer and reflector introductions,
// 7 "Playing", 8 "Lost", 9 "Won", 10 "Done". Screens, the profile, the
// maker of the end-of-level results (SessionResults.h: one per session,
// updated every frame) and the game's clock are reached through
// SessionLinks, installed by the game; unset, screens are taken from the UI
// system, the profile has seen nothing, no results are shown and the
// session keeps its own clock. Main thread only (it may be constructed on a
// loader thread).

#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/StateMachine.h"
#include "engine/core/math/AABB2d.h"
#include "game/scenes/SessionResults.h"

namespace tesk {

class Clock;
class NamedParams;
class Scene;

// What the session asks of the screens.
class SessionScreens {
 public:
  virtual ~SessionScreens() = default;
  virtual void PushDialog(const std::string& name);
  virtual void PopDialogs(unsigned count);
  virtual void GotoScreen(const std::string& name);
  virtual bool HasScreen(const std::string& name) const;
  // The screen of that name is the current ready screen.
  virtual bool IsCurrentReadyScreen(const std::string& name) const;
  virtual void ExecuteCommand(const std::string& line);
};

// What the session (and the adventure's artifact minigame) asks of the
// player's profile (Zemti4ProfileData).
class SessionProfile {
 public:
  virtual ~SessionProfile() = default;
  virtual bool HasSeenHowToPlay(const std::string& mode) const { return m_seen.count(mode) != 0; }
  virtual void SetSeenHowToPlay(const std::string& mode) { m_seen.insert(mode); }
  virtual bool HasViewedReflectorHelp() const { return m_reflectorHelp; }
  virtual void SetViewedReflectorHelp() { m_reflectorHelp = true; }
  // The puzzle introductions of the wild ball and the colour replacer; the
  // screens tell the profile with "OnViewedWildBallPuzzleHelp" and
  // "OnViewedColorReplacerPuzzleHelp".
  virtual bool HasViewedWildBallPuzzleHelp() const { return m_wildBallHelp; }
  virtual void SetViewedWildBallPuzzleHelp() { m_wildBallHelp = true; }
  virtual bool HasViewedColorReplacerPuzzleHelp() const { return m_colorReplacerHelp; }
  virtual void SetViewedColorReplacerPuzzleHelp() { m_colorReplacerHelp = true; }
  // The adventure's artifact helps, set by their screens
  // ("OnViewedArtifactMiniGameHelp", "OnViewedArtifactUsageHelp"): the
  // assembly minigame's, and the usage help of each artifact by name.
  virtual bool HasViewedArtifactMiniGameHelp() const { return false; }
  virtual bool HasSeenArtifactUsage(const std::string& artifact) const { return false; }

 private:
  std::set<std::string> m_seen;
  bool m_reflectorHelp = false;
  bool m_wildBallHelp = false;
  bool m_colorReplacerHelp = false;
};

struct SessionLinks {
  SessionScreens* screens = nullptr;
  SessionProfile* profile = nullptr;
  // The game's clock, parent of the session's.
  std::function<Clock*()> gameClock;
  // Stores the play-field rectangle in the game.
  std::function<void(const AABB2d&)> storePlayfieldRect;
  // Makes the end-of-level results of one session (the statistics'
  // EndOfLevelStatsManager); unset, a session shows no results.
  std::function<std::unique_ptr<SessionResults>()> makeResults;
  // Resets the display's canopic jars and, when told, shows those the
  // player holds (StatsManager::ShowCanopicJars); unset, only
  // "UIResetCanopicJars" is fired.
  std::function<void(bool show)> showCanopicJars;
};

SessionLinks& GetSessionLinks();

// The play field shown: the visible canvas grown by 25 above and below,
// widened about its centre to keep its aspect.
AABB2d ComputePlayfieldView(const AABB2d& visible);
// The levels that are no step along a road, named on the display instead
// of numbered: a region's bonus level and a thief's battle.
constexpr int kBonusLevelIndex = -1;
constexpr int kBattleLevelIndex = -2;
// "1 - 3", "3 - #Bonus" (kBonusLevelIndex), "3 - #Battle" (kBattleLevelIndex).
std::string FormatStageAndLevel(int stageIndex, int levelIndex);

class SceneViewport : public boost::signals2::trackable {
 public:
  enum State { kWaiting, kIntro, kQuerying, kHowToPlay, kWildBall, kColorReplacer, kReflector, kPlaying, kLost, kWon, kDone };
  enum Event {
    kStartIntro,
    kQueryHowToPlay,
    kDisplayHowToPlay,
    kIntroduceWildBall,
    kIntroduceColorReplacer,
    kIntroduceReflector,
    kStartPlaying,
    kGameLost,
    kGameWon,
    kEventDone
  };

  SceneViewport(Scene* scene, int stageIndex, int levelIndex, bool completesCampaign);
  ~SceneViewport();
  SceneViewport(const SceneViewport&) = delete;
  SceneViewport& operator=(const SceneViewport&) = delete;

  void Start();
  // Where the campaign is (counted from 0, or kBonusLevelIndex or
  // kBattleLevelIndex): shown on the heads-up display as "stage - level"
  // from Start on.
  void SetStageAndLevel(int stageIndex, int levelIndex) {
    m_stageIndex = stageIndex;
    m_levelIndex = levelIndex;
  }
  int GetStageIndex() const { return m_stageIndex; }
  int GetLevelIndex() const { return m_levelIndex; }
  // One frame by the session's clock.
  void Update();
  // One frame at a given time (scripted runs and tests).
  void Update(double now, double step);
  void Draw();

  Scene* GetScene() const { return m_scene.get(); }
  // The results this session made (null without a maker).
  SessionResults* GetResults() const { return m_results.get(); }
  int GetState() const { return m_machine.GetCurrentState(); }
  void SendEvent(int event) { m_machine.HandleEvent(event, this); }

 private:
  SessionScreens& Screens() const;
  // What the player's profile has seen (nothing without a profile).
  bool HasSeenHowToPlay() const;
  bool HasViewedReflectorHelp() const;
  void ShowStageAndLevel();
  AABB2d ApplyPlayfieldView(bool store);
  void PopPlayfieldView();
  void PushIntro();
  void LeaveIntro();
  void DisplayHowToPlay();
  void PushIntroduceWildBall();
  void PushIntroduceColorReplacer();
  void PushIntroduceReflector();
  void BeginPlay();
  void Intro_Update();
  void Querying_Update();
  void Playing_Update();
  void CloseHuds();
  void OnLevelFailed(const NamedParams& params);
  void OnLevelComplete(const NamedParams& params);
  void OnInstructionScreenComplete(const NamedParams& params);
  void OnPuzzleHelpOK(const NamedParams& params);
  void OnCanopicJarAward(const NamedParams& params);

  std::unique_ptr<Scene> m_scene;
  std::unique_ptr<Clock> m_clock;
  std::unique_ptr<SessionResults> m_results;
  int m_levelIndex;
  int m_stageIndex;
  bool m_completesCampaign;
  // The level's intro screen was pushed (a missing one is skipped).
  bool m_introShown = false;
  double m_lastStep = 0.0;
  StateMachine<SceneViewport, 11, 10> m_machine;
};

}  // namespace tesk
