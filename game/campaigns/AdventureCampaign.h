#pragma once
// AdventureCampaign ("adventure"): the game's main campaign, played on the
// campaign map. The player travels from city to city; every path section
// and every city has a level, and between levels the campaign shows
// stories, tutorials, the artifact minigame, bonus and thief levels and, at
// "Hotan", the two final cinematics. The campaign keeps almost no progress
// of its own: it reads the player's place from the statistics and changes
// it only by firing named events ("CityReached", "PathSectionReached", ...).
//
// Each "NextCampaignStep" picks what comes next (AdventureCampaignProgress.cpp);
// the map and the levels are read on loader threads and finished on the
// main thread (AdventureCampaignLoaders.cpp). The map and the artifact
// minigame come from AdventureMapLink: without a map maker the campaign
// cannot be played and goes back to the menus with kMapLoadFailedText;
// without a minigame maker a completed artifact is given at once.
//
//   RegisterAdventureCampaignMaker();            // at start-up
//   game->SetCurrentCampaign(CreateCampaignFromFile(TeskPath("GameDataPath", "levels/adventure.campaign")));
//
// Ending or deleting the campaign waits for a running loader, puts the
// console variable "ShouldSpawnArtifact" (set for each level it loads) back
// as it found it, and the callbacks it hands to the "Transition" screen do
// nothing once it is gone.
// Main thread, except the loaders' bodies.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Mutex.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/StateMachine.h"
#include "game/campaigndata/CampaignRecords.h"
#include "game/campaigns/AdventureMapLink.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/CampaignLevelLoader.h"

namespace tesk {

class CampaignDataManager;
class StatsManager;
class Thread;

// The level a load of the adventure plays.
struct AdventureLevelChoice {
  std::string mode;
  std::string name;
  bool thief = false;       // a thief battle against `thiefName`
  std::string thiefName;
  bool finalLevel = false;  // the level of "Hotan" at the end of the way
  // Set for a normal level that is not a restart: whether the level offers
  // the section's (or city's) artifact fragment.
  bool decidesArtifact = false;
  bool spawnArtifact = false;
  // Why no level could be chosen (an unknown kind); empty otherwise.
  std::string error;
};

class AdventureCampaign : public CampaignBase {
 public:
  enum State : int {
    kInitial = 0,
    kStoryPending = 1,
    kPlayingStory = 2,
    kLoadingMap = 3,
    kCampaignMap = 4,
    kLoadingLevel = 5,
    kPlayingLevel = 6,
    kLoadingBonusLevel = 7,
    kPlayingBonusLevel = 8,
    kLoadingThiefLevel = 9,
    kPlayingThiefLevel = 10,
    kArtifactMinigamePending = 11,
    kArtifactMinigame = 12,
    // A map or level that could not be loaded: the campaign is over.
    kFailed = 13,
    kStateCount = 14
  };
  enum Event : int {
    kStop = 0,
    kShowMap,
    kMapLoaded,
    kPlayLevel,
    kLevelLoaded,
    kPlayBonusLevel,
    kBonusLevelLoaded,
    kPlayThiefLevel,
    kThiefLevelLoaded,
    kShowStory,
    kStoryReady,
    kMinigameReady,
    kAssembleArtifact,
    kFail,
    kEventCount
  };
  enum LevelKind : int { kNormalLevel = 0, kBonusLevel = 1, kThiefLevel = 2 };
  using Machine = StateMachine<AdventureCampaign, kStateCount, kEventCount>;

  static constexpr const char* kMapLoadFailedText = "#CampaignMapLoadFailed";
  static constexpr const char* kLevelLoadFailedText = "#LevelLoadFailed";
  static constexpr const char* kFinalCity = "Hotan";
  static constexpr const char* kFinalApproachSection = "Kashgar_Hotan_03";
  static constexpr std::uint32_t kMapTextureChannel = 5;
  static constexpr unsigned int kLoadPollMilliseconds = 15;

  AdventureCampaign();
  ~AdventureCampaign() override;

  // --- CampaignBase ---------------------------------------------------------
  void Start() override;
  void Update() override;
  // Saves the profile, waits for a running loader and stops the machine.
  void End() override;
  void Draw() override;
  bool OnInput(const InputEvent& event) override;
  // Reads nothing: the stories, tutorials, map name and starting city come
  // from the campaign data, which read the adventure file at start-up.
  void Parse(ParseBuffer& buffer) override;
  // What Parse takes from the campaign data.
  void ReadCampaignData();
  bool IsFinished() const override { return GetState() == kFailed; }
  std::string GetFailureText() const override { return m_failureText; }
  std::string GetName() const override { return "adventure"; }

  int GetState() const { return m_machine.GetCurrentState(); }
  AdventureMapView* GetMap() const { return m_campaignMap.get(); }
  CampaignLevelSession* GetLevelSession() const;
  LevelData* GetLevelData() const;
  GameCampaignBehavior* GetBehavior() const;
  bool IsLoaderStarted() const { return m_loaderStarted; }
  const std::string& GetLastLevelName() const { return m_lastLevelName; }
  const std::string& GetLastLevelMode() const { return m_lastLevelMode; }
  const std::string& GetStartingCity() const { return m_startingCity; }
  const std::string& GetMapName() const { return m_mapName; }

  // --- the event handlers (public for the console and the tests) ------------
  void NextCampaignStep();
  void GameWonBeginFanfare();
  void TestForCliffhanger();
  void NextLevel();
  void RestartLevel();
  void PlayStory(const NamedParams& params);
  void FinishedPlayingStory();
  void FinishedPlayingTutorial();
  void EndAdventureCampaign();
  void ResetCities();

  // Which level a load of that kind plays, from the player's place
  // (`restartName`/`restartMode`: the level to play again, when both are
  // set). Records the level among the recent ones, as every choice does.
  static AdventureLevelChoice ChooseLevel(int kind, const std::string& restartName, const std::string& restartMode,
                                          CampaignDataManager& data, const StatsManager& stats);

 protected:
  enum class Leave { kNone, kToMap, kToLevel, kToFinalCinematic };
  // A callback for a screen: runs `leave` unless the campaign has gone.
  std::function<void()> LeaveCallback(Leave leave);

  // The load about to start, after the level has been chosen: a test
  // replaces the reader or the scene maker here.
  virtual void PrepareLoadRequest(LevelLoadRequest&) {}
  // Sends a machine event (the tests drive the machine through it too).
  void RaiseEvent(int event) { m_machine.HandleEvent(event, this); }
  // Waits for a running loader. The destructor does it too, but by then a
  // derived campaign's members are gone: one whose load request refers to
  // its own members calls this first in its destructor.
  void WaitForLoader() { JoinLoader(); }
  // Whether a player is selected (no cliffhanger without one).
  virtual bool IsProfileSelected() const;
  // Whether the player's profile holds the minigame's help as viewed, and
  // an artifact's usage help as seen (SessionLinks' profile).
  bool HasViewedArtifactMiniGameHelp() const;
  bool HasSeenArtifactUsage(const std::string& artifact) const;
  // The callback "Transition" gets when the campaign leaves for a level.
  std::function<void()> LeaveCallbackForTest() { return LeaveCallback(Leave::kToLevel); }

 private:
  // --- machine callbacks ------------------------------------------------------
  void StoryPending_Update();
  void PlayingStory_Entry();
  void LoadingMap_Entry();
  void LoadingMap_Update();
  void CampaignMap_Entry();
  void CampaignMap_Update();
  void CampaignMap_Exit();
  void LoadingLevel_Entry();
  void LoadingBonusLevel_Entry();
  void LoadingThiefLevel_Entry();
  void LoadingAnyLevel_Update();
  void Loading_Exit();
  void Playing_Entry();
  void Playing_Update();
  void PlayingLevel_Exit();
  void PlayingSpecialLevel_Exit();
  void ArtifactMinigamePending_Entry();
  void ArtifactMinigamePending_Update();
  void ArtifactMinigame_Entry();
  void ArtifactMinigame_Update();
  void ArtifactMinigame_Exit();

  // --- loaders ------------------------------------------------------------------
  void StartLoader(std::function<void()> body, const char* threadName);
  void StartLevelLoader(int kind, const char* threadName);
  void OnLoaderFinished();
  bool IsLoaderFinished();
  void JoinLoader();
  void SleepWhileLoading();
  void FinishWithFailure(const std::string& text, const std::string& why);
  // Puts "ShouldSpawnArtifact" back as the first level load found it: the
  // chest of an adventure's level does not follow the player out of it.
  void PutBackArtifactChoice();

  // --- leaving through "Transition" ---------------------------------------
  void RequestLeave(Leave leave);
  void RunDeferredLeave();
  void CheckSunDiscUnlock();

  std::string m_startingCity;
  std::unique_ptr<AdventureMapView> m_campaignMap;
  std::string m_mapName;
  std::unique_ptr<ArtifactMinigameView> m_artifactMinigame;
  // The level being loaded or played; its request.
  LoadedLevel m_level;
  LevelLoadRequest m_request;
  bool m_restartLevel = false;
  // "ShouldSpawnArtifact" as it was before this campaign first set it.
  std::optional<bool> m_artifactChoiceFound;
  std::map<NoCaseString, StoryInfo> m_stories;
  std::map<NoCaseString, TutorialInfo> m_tutorials;
  bool m_firstStep = false;
  double m_stepTime = 0.0;
  double m_lastStepTime = 0.0;
  std::unique_ptr<Mutex> m_loaderMutex;
  bool m_loaderFinished = false;  // under m_loaderMutex
  bool m_loaderStarted = false;   // main thread
  std::unique_ptr<Thread> m_loader;
  // Written by the map loader before it finishes.
  std::string m_mapLoadError;
  std::string m_lastLevelName;
  std::string m_lastLevelMode;
  std::string m_failureText;
  Leave m_deferredLeave = Leave::kNone;
  // Lives as long as the campaign: the screens' callbacks hold it weakly.
  std::shared_ptr<int> m_alive;
  std::vector<EventConnection> m_connections;
  Machine m_machine{kInitial, "AdventureCampaignState"};
};

// Installs the "AdventureCampaign" maker of campaign files.
void RegisterAdventureCampaignMaker();

}  // namespace tesk
