/*
 * Builds the adventure campaign's state machine and runs the states that need no loader. The
 * constructor wires the transitions and the enter, update and exit callbacks, then subscribes to
 * named game events; most handlers only fire further events such as "NextCampaignStep". Each
 * Update first retries a leave that was deferred while the "Transition" screen was still arriving,
 * then runs the current state's update. Draw and OnInput go to the map, the level session or the
 * minigame, depending on the state. End and the destructor join the loader before stopping or
 * tearing down, and they put "ShouldSpawnArtifact" back as it was found.
 */
#include "game/campaigns/AdventureCampaign.h"

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/core/Thread.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/LevelTextureLoading.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/StatsManager.h"

namespace tesk {

// m_alive only serves as a liveness token: LeaveCallback keeps weak copies of it, and they expire
// when the destructor resets it.
AdventureCampaign::AdventureCampaign()
    : m_loaderMutex(std::make_unique<Mutex>()), m_alive(std::make_shared<int>(0)) {
  Machine& m = m_machine;
  // The three playing states share the same outgoing transitions and the same enter and update
  // callbacks, so they are listed once here.
  const int playing[] = {kPlayingLevel, kPlayingBonusLevel, kPlayingThiefLevel};

  for (int from : {kPlayingStory, kCampaignMap, kPlayingLevel, kPlayingBonusLevel, kPlayingThiefLevel,
                   kArtifactMinigame}) {
    // A kStop from any running state returns the machine to kInitial; kStoryPending and
    // kArtifactMinigamePending have no kStop transition of their own.
    m.AddTransition(from, kStop, kInitial);
  }
  // Ending while a loader runs waits for it (the loading states' exit) and
  // leaves the campaign at rest.
  for (int from : {kLoadingMap, kLoadingLevel, kLoadingBonusLevel, kLoadingThiefLevel}) {
    m.AddTransition(from, kStop, kInitial);
    // Only the loading states can fail; kFailed is the state IsFinished reports, and it has no way
    // out.
    m.AddTransition(from, kFail, kFailed);
  }
  // kShowMap always passes through kLoadingMap, and kMapLoaded finishes it; kCampaignMap itself
  // has no kShowMap transition.
  for (int from : {kInitial, kPlayingStory, kArtifactMinigame}) m.AddTransition(from, kShowMap, kLoadingMap);
  for (int from : playing) m.AddTransition(from, kShowMap, kLoadingMap);
  m.AddTransition(kLoadingMap, kMapLoaded, kCampaignMap);

  // From kCampaignMap, this is the event RequestLeave(Leave::kToLevel) raises once "Transition" is
  // ready.
  for (int from : {kInitial, kPlayingStory, kCampaignMap, kArtifactMinigame}) m.AddTransition(from, kPlayLevel, kLoadingLevel);
  for (int from : playing) m.AddTransition(from, kPlayLevel, kLoadingLevel);
  m.AddTransition(kLoadingLevel, kLevelLoaded, kPlayingLevel);

  // A bonus level cannot start from kPlayingStory or kPlayingBonusLevel, and a thief level (below)
  // cannot start from kPlayingThiefLevel or the minigame.
  for (int from : {kInitial, kCampaignMap, kPlayingLevel, kPlayingThiefLevel, kArtifactMinigame}) {
    m.AddTransition(from, kPlayBonusLevel, kLoadingBonusLevel);
  }
  m.AddTransition(kLoadingBonusLevel, kBonusLevelLoaded, kPlayingBonusLevel);

  for (int from : {kInitial, kPlayingStory, kCampaignMap, kPlayingLevel, kPlayingBonusLevel}) {
    m.AddTransition(from, kPlayThiefLevel, kLoadingThiefLevel);
  }
  m.AddTransition(kLoadingThiefLevel, kThiefLevelLoaded, kPlayingThiefLevel);

  // A story first enters kStoryPending, whose update raises kStoryReady. PlayingStory_Entry
  // therefore runs on the machine update after the event, not inside the handler that raised
  // kShowStory.
  for (int from : {kInitial, kPlayingStory, kCampaignMap, kArtifactMinigame}) m.AddTransition(from, kShowStory, kStoryPending);
  for (int from : playing) m.AddTransition(from, kShowStory, kStoryPending);
  m.AddTransition(kStoryPending, kStoryReady, kPlayingStory);

  // The minigame follows the same two-step pattern: the pending state's entry builds the view, and
  // its update raises kMinigameReady.
  m.AddTransition(kArtifactMinigamePending, kMinigameReady, kArtifactMinigame);
  for (int from : {kInitial, kPlayingStory, kCampaignMap, kPlayingLevel}) {
    m.AddTransition(from, kAssembleArtifact, kArtifactMinigamePending);
  }

  m.AddUpdateCallback(kStoryPending, &AdventureCampaign::StoryPending_Update);
  m.AddEnterCallback(kPlayingStory, &AdventureCampaign::PlayingStory_Entry);
  m.AddEnterCallback(kLoadingMap, &AdventureCampaign::LoadingMap_Entry);
  m.AddUpdateCallback(kLoadingMap, &AdventureCampaign::LoadingMap_Update);
  m.AddEnterCallback(kCampaignMap, &AdventureCampaign::CampaignMap_Entry);
  m.AddUpdateCallback(kCampaignMap, &AdventureCampaign::CampaignMap_Update);
  m.AddExitCallback(kCampaignMap, &AdventureCampaign::CampaignMap_Exit);
  m.AddEnterCallback(kLoadingLevel, &AdventureCampaign::LoadingLevel_Entry);
  m.AddEnterCallback(kLoadingBonusLevel, &AdventureCampaign::LoadingBonusLevel_Entry);
  m.AddEnterCallback(kLoadingThiefLevel, &AdventureCampaign::LoadingThiefLevel_Entry);
  // All three level-loading states share one update; the map loader has its own update.
  for (int loading : {kLoadingLevel, kLoadingBonusLevel, kLoadingThiefLevel}) {
    m.AddUpdateCallback(loading, &AdventureCampaign::LoadingAnyLevel_Update);
  }
  // All four loading states share one exit, so leaving any of them by kStop or kFail goes through
  // the same cleanup.
  for (int loading : {kLoadingMap, kLoadingLevel, kLoadingBonusLevel, kLoadingThiefLevel}) {
    m.AddExitCallback(loading, &AdventureCampaign::Loading_Exit);
  }
  for (int state : playing) {
    m.AddEnterCallback(state, &AdventureCampaign::Playing_Entry);
    m.AddUpdateCallback(state, &AdventureCampaign::Playing_Update);
  }
  // Only a normal level's exit records the name and mode used to restart it; bonus and thief exits
  // only release the level.
  m.AddExitCallback(kPlayingLevel, &AdventureCampaign::PlayingLevel_Exit);
  m.AddExitCallback(kPlayingBonusLevel, &AdventureCampaign::PlayingSpecialLevel_Exit);
  m.AddExitCallback(kPlayingThiefLevel, &AdventureCampaign::PlayingSpecialLevel_Exit);
  m.AddEnterCallback(kArtifactMinigamePending, &AdventureCampaign::ArtifactMinigamePending_Entry);
  m.AddUpdateCallback(kArtifactMinigamePending, &AdventureCampaign::ArtifactMinigamePending_Update);
  m.AddEnterCallback(kArtifactMinigame, &AdventureCampaign::ArtifactMinigame_Entry);
  m.AddUpdateCallback(kArtifactMinigame, &AdventureCampaign::ArtifactMinigame_Update);
  m.AddExitCallback(kArtifactMinigame, &AdventureCampaign::ArtifactMinigame_Exit);

  EventSystem& events = EventSystem::Get();
  // Wraps a parameterless member handler and ignores the event's params. The connections are kept
  // so the destructor can disconnect them before anything else.
  auto on = [&](const char* name, void (AdventureCampaign::*handler)()) {
    m_connections.push_back(events.RegisterHandler(name, [this, handler](const NamedParams&) { (this->*handler)(); }));
  };
  on("GameWonBeginFanfare", &AdventureCampaign::GameWonBeginFanfare);
  on("NextCampaignStep", &AdventureCampaign::NextCampaignStep);
  on("TestForCliffhanger", &AdventureCampaign::TestForCliffhanger);
  on("NextLevel", &AdventureCampaign::NextLevel);
  on("RestartLevel", &AdventureCampaign::RestartLevel);
  on("FinishedPlayingStory", &AdventureCampaign::FinishedPlayingStory);
  on("FinishedPlayingTutorial", &AdventureCampaign::FinishedPlayingTutorial);
  // PlayStory reads its story name from the params, so it is registered directly instead of
  // through `on`.
  m_connections.push_back(
      events.RegisterHandler("PlayStory", [this](const NamedParams& params) { PlayStory(params); }));
  on("EndAdventureCampaign", &AdventureCampaign::EndAdventureCampaign);
  on("ResetCities", &AdventureCampaign::ResetCities);
}

AdventureCampaign::~AdventureCampaign() {
  // Disconnecting first means no event can reach a handler while the rest of the campaign is being
  // torn down.
  for (EventConnection& connection : m_connections) connection.disconnect();
  // The loader writes into this campaign until it ends; the screens'
  // callbacks see it gone from here on.
  JoinLoader();
  PutBackArtifactChoice();
  // From here on, every callback made by LeaveCallback finds its token expired.
  m_alive.reset();
  // The level is released only after JoinLoader, so the loader is no longer writing into it.
  m_level.Release();
  m_artifactMinigame.reset();
  m_campaignMap.reset();
}

// The buffer is ignored; all the data comes from the campaign data manager.
void AdventureCampaign::Parse(ParseBuffer&) { ReadCampaignData(); }

// True only when a profile system, its list and a non-empty selected name all exist.
bool AdventureCampaign::IsProfileSelected() const {
  const ProfileSystem* profiles = GetProfileSystem();
  const ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
  return list && !list->GetSelectedProfileName().empty();
}

// Without a profile the player has seen no help.
bool AdventureCampaign::HasViewedArtifactMiniGameHelp() const {
  const SessionProfile* profile = GetSessionLinks().profile;
  return profile && profile->HasViewedArtifactMiniGameHelp();
}

bool AdventureCampaign::HasSeenArtifactUsage(const std::string& artifact) const {
  const SessionProfile* profile = GetSessionLinks().profile;
  return profile && profile->HasSeenArtifactUsage(artifact);
}

// The stories and tutorials are cleared first, so a missing data manager leaves them empty, while
// the map name and starting city keep their earlier values.
void AdventureCampaign::ReadCampaignData() {
  m_stories.clear();
  m_tutorials.clear();
  if (const CampaignDataManager* data = GetCampaignDataManager()) {
    m_stories = data->GetStories();
    m_tutorials = data->GetTutorials();
    m_mapName = data->GetMapName();
    m_startingCity = data->GetStartingCity();
  }
}

void AdventureCampaign::Start() {
  // Made before the campaign data had loaded (the command line's
  // "LoadCampaign adventure" runs while the game still loads): read it now.
  if (m_mapName.empty()) ReadCampaignData();
  // The map is made once and kept, so a later Start reuses it.
  if (!m_campaignMap) m_campaignMap = AdventureMapLink::MakeMap(m_mapName);
  m_firstStep = true;
  // The play time counts from here, not from the game clock's start.
  m_lastStepTime = GetCampaignGameTime();
  // The handler of this event picks the first step; m_firstStep tells it this is the first one.
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::Update() {
  // The deferred leave is retried before the machine runs, so a leave that was waiting on
  // "Transition" acts before the state's own update.
  RunDeferredLeave();
  m_machine.Update(this);
}

void AdventureCampaign::End() {
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();
  // Clearing the deferred leave keeps a waiting leave from raising events after the stop.
  m_deferredLeave = Leave::kNone;
  JoinLoader();
  // The loader has already been joined here, so the loading states' exit finds it finished.
  RaiseEvent(kStop);
  PutBackArtifactChoice();
}

void AdventureCampaign::PutBackArtifactChoice() {
  // The call is a no-op when nothing was saved. Because the saved value is reset after use, End
  // followed by the destructor restores the value only once.
  if (!m_artifactChoiceFound) return;
  ShouldSpawnArtifact = *m_artifactChoiceFound;
  m_artifactChoiceFound.reset();
}

void AdventureCampaign::Draw() {
  switch (GetState()) {
    case kCampaignMap:
      if (m_campaignMap) m_campaignMap->Draw();
      break;
    case kPlayingLevel:
    case kPlayingBonusLevel:
    case kPlayingThiefLevel:
      if (m_level.session) m_level.session->Draw();
      break;
    case kArtifactMinigame:
      if (m_artifactMinigame) m_artifactMinigame->Draw();
      break;
    // The story, pending, loading and failed states draw nothing from here.
    default:
      break;
  }
}

bool AdventureCampaign::OnInput(const InputEvent& event) {
  switch (GetState()) {
    case kCampaignMap:
      return m_campaignMap && m_campaignMap->HandleInput(event);
    case kPlayingLevel:
    case kPlayingBonusLevel:
    case kPlayingThiefLevel:
      // The session offers it to the scene, then to the player's shooter.
      return m_level.session && m_level.session->OnInput(event);
    // In every other state the campaign consumes no input.
    default:
      return false;
  }
}

CampaignLevelSession* AdventureCampaign::GetLevelSession() const {
  // While a loader has started it may be writing m_level, so these accessors return null until it
  // is finished.
  return m_loaderStarted ? nullptr : m_level.session.get();
}
LevelData* AdventureCampaign::GetLevelData() const { return m_loaderStarted ? nullptr : m_level.levelData.get(); }
GameCampaignBehavior* AdventureCampaign::GetBehavior() const {
  return m_loaderStarted ? nullptr : m_level.behaviour.get();
}

// --- states --------------------------------------------------------------------

void AdventureCampaign::StoryPending_Update() { RaiseEvent(kStoryReady); }

void AdventureCampaign::PlayingStory_Entry() {
  const StatsManager* stats = GetStatsManager();
  const std::string name = stats ? stats->GetStoryName() : std::string();
  // operator[] inserts a default StoryInfo for an unknown or empty name, so such a story has empty
  // text, transition and screen name.
  const StoryInfo story = m_stories[NoCaseString(name)];
  NamedParams params;
  params.Set("Text", story.Text);
  params.Set("Transition", story.Transition);
  // The story's own event receives the text and transition; the screen switch below gets empty
  // params.
  if (!story.EventToPopulateFrom.empty()) EventSystem::Get().FireEvent(story.EventToPopulateFrom, &params);
  if (GameUI* ui = GetGameUI()) ui->GotoScreen(story.ScreenName, story.Transition, {}, false);
}

void AdventureCampaign::CampaignMap_Entry() {
  if (SoundSystem2D* sound = GetSoundSystem()) sound->PlaySound("MenuMusic");
  if (!m_campaignMap) return;
  m_campaignMap->ShowHud();
  const StatsManager* stats = GetStatsManager();
  if (stats && !stats->GetTutorialName().empty()) {
    // Here too, a tutorial name that is not in the table inserts an empty entry, and that entry's
    // empty screen name is what gets passed on.
    m_campaignMap->SetActiveTutorial(m_tutorials[NoCaseString(stats->GetTutorialName())].ScreenName);
  }
}

void AdventureCampaign::CampaignMap_Update() {
  const StatsManager* stats = GetStatsManager();
  // Until a destination city is set, the map updates and plays its sequence.
  if (!stats || stats->GetDestinationCity().empty()) {
    if (!m_campaignMap) return;
    m_campaignMap->Update(static_cast<float>(GetCampaignFrameStep()));
    m_campaignMap->UpdateSequence();
    return;
  }
  GameUI* ui = GetGameUI();
  UIScreen* transition = ui ? ui->FindScreen("Transition") : nullptr;
  // Once set, "Transition" is pushed a single time. While it is active this returns early, and
  // when it finishes its callback leaves for the level, taking kCampaignMap to kLoadingLevel.
  if (transition && ui->IsScreenActive(transition)) return;
  if (transition) {
    ui->PushDialogScreen(transition, LeaveCallback(Leave::kToLevel));
  } else {
    // Without the screen there is nothing to wait for.
    RequestLeave(Leave::kToLevel);
  }
}

void AdventureCampaign::CampaignMap_Exit() {
  // Leaving the map stops its music, which CampaignMap_Entry started, along with every other
  // sound, and clears its effects.
  if (SoundSystem2D* sound = GetSoundSystem()) sound->StopAllSounds();
  if (m_campaignMap) m_campaignMap->ClearEffects();
}

void AdventureCampaign::Playing_Entry() {
  // Beginning the level makes its map, which asks for the map's pictures:
  // they are the level's, decoded and handed over before its first frame.
  LevelTextureLoading textures;
  // The screen is switched before the session advances to the level.
  if (GameUI* ui = GetGameUI()) ui->GotoScreen("Playing", "", {}, true);
  // Beginning the level attaches the player's controller to shooter 1 and
  // the computer's to shooter 2; the session updates both while it plays.
  if (m_level.session) m_level.session->AdvanceToNextLevel();
  textures.Commit();
}

void AdventureCampaign::Playing_Update() {
  if (m_level.session) m_level.session->Update(GetCampaignFrameStep());
}

void AdventureCampaign::PlayingLevel_Exit() {
  // Nothing is recorded when no level data was loaded, so the previous restart target stays.
  if (m_level.levelData) {
    // The file this level was read from, to read it again on a restart.
    std::string name = m_request.fileName;
    // For example "Kashgar_01.lvl" becomes "Kashgar_01". The size must exceed 4, so a name that is
    // exactly ".lvl" is kept as it is.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lvl") == 0) name.resize(name.size() - 4);
    m_lastLevelName = name;
    m_lastLevelMode = m_request.mode;
  }
  m_level.Release();
}

void AdventureCampaign::PlayingSpecialLevel_Exit() { m_level.Release(); }

void AdventureCampaign::ArtifactMinigamePending_Entry() {
  // The old view is dropped first. If the maker gives no view, ArtifactMinigame_Entry hands over
  // the artifact directly.
  m_artifactMinigame.reset();
  const StatsManager* stats = GetStatsManager();
  // The minigame's pictures are put on the graphics device before its first
  // frame, as a level's are.
  LevelTextureLoading textures;
  m_artifactMinigame = AdventureMapLink::MakeMinigame(stats ? stats->GetLastCompletedArtifact() : std::string());
  textures.Commit();
  EventSystem::Get().FireEvent("UIMakeArtifactMinigameDescriptionAppear");
}

// Raises kMinigameReady on the first update spent in the pending state.
void AdventureCampaign::ArtifactMinigamePending_Update() { RaiseEvent(kMinigameReady); }

void AdventureCampaign::ArtifactMinigame_Entry() {
  const StatsManager* stats = GetStatsManager();
  const std::string artifact = stats ? stats->GetLastCompletedArtifact() : std::string();
  if (!m_artifactMinigame) {
    // No minigame to play: the artifact is assembled at once, and the
    // adventure goes on as after the minigame's results.
    NamedParams give;
    give.Set("Name", artifact);
    EventSystem::Get().FireEvent("GiveArtifact", &give);
    NamedParams story;
    story.Set("StoryName", artifact + "ArtifactReceived");
    EventSystem::Get().FireEvent("SetStory", &story);
    EventSystem::Get().FireEvent("NextCampaignStep");
    return;
  }
  // The assembly tutorial is requested only while the profile has not marked the minigame's help
  // as viewed; without a profile this is always the case.
  if (!HasViewedArtifactMiniGameHelp()) {
    NamedParams tutorial;
    tutorial.Set("TutorialName", std::string("ArtifactAssemblyTutorial"));
    EventSystem::Get().FireEvent("SetTutorial", &tutorial);
  }
  m_artifactMinigame->Begin();
}

void AdventureCampaign::ArtifactMinigame_Update() {
  if (!m_artifactMinigame) return;
  const StatsManager* stats = GetStatsManager();
  const std::string tutorial = stats ? stats->GetTutorialName() : std::string();
  auto found = m_tutorials.find(NoCaseString(tutorial));
  GameUI* ui = GetGameUI();
  // While a known tutorial is set and the help is unseen, its screen is pushed if inactive and the
  // minigame skips that frame. Once the screen is active, the minigame updates beneath it.
  if (!tutorial.empty() && found != m_tutorials.end() && ui && !HasViewedArtifactMiniGameHelp()) {
    UIScreen* screen = ui->FindScreen(found->second.ScreenName);
    if (screen && !ui->IsScreenActive(screen)) {
      ui->PushDialogScreen(screen);
      return;
    }
  }
  m_artifactMinigame->Update(static_cast<float>(GetCampaignFrameStep()));
}

void AdventureCampaign::ArtifactMinigame_Exit() {
  // The view is dropped in either case; the usage tutorial follows only a minigame that was
  // actually played.
  const bool played = m_artifactMinigame != nullptr;
  m_artifactMinigame.reset();
  if (!played) return;
  const StatsManager* stats = GetStatsManager();
  const std::string artifact = stats ? stats->GetLastCompletedArtifact() : std::string();
  if (HasSeenArtifactUsage(artifact)) return;
  NamedParams params;
  // For example, an artifact named "Jade" selects the tutorial "ArtifactJadeTutorial".
  params.Set("TutorialName", "Artifact" + artifact + "Tutorial");
  EventSystem::Get().FireEvent("SetTutorial", &params);
}

// --- leaving through "Transition" -------------------------------------------------

std::function<void()> AdventureCampaign::LeaveCallback(Leave leave) {
  // The lambda captures a raw `this`, so it relies on the weak token: once m_alive is reset the
  // callback returns without touching the campaign.
  std::weak_ptr<int> alive = m_alive;
  return [this, alive, leave] {
    if (alive.expired()) return;
    RequestLeave(leave);
  };
}

void AdventureCampaign::RequestLeave(Leave leave) {
  // While "Transition" is still coming in, the leave waits for it.
  if (GameUI* ui = GetGameUI()) {
    UIScreen* transition = ui->FindScreen("Transition");
    if (transition && ui->GetTopActiveScreen() == transition && !ui->IsTopScreenReady()) {
      // Update retries a deferred leave on every frame through RunDeferredLeave, until
      // "Transition" reports ready.
      m_deferredLeave = leave;
      return;
    }
  }
  // The deferred leave is cleared before acting, so a successful leave runs only once.
  m_deferredLeave = Leave::kNone;
  switch (leave) {
    case Leave::kToMap:
      RaiseEvent(kShowMap);
      break;
    case Leave::kToLevel:
      RaiseEvent(kPlayLevel);
      break;
    case Leave::kToFinalCinematic:
      // The final cinematic only changes screens; the machine receives no event.
      if (GameUI* ui = GetGameUI()) ui->GotoScreen("FinalCinematic01", "", {}, true);
      break;
    case Leave::kNone:
      break;
  }
}

void AdventureCampaign::RunDeferredLeave() {
  if (m_deferredLeave != Leave::kNone) RequestLeave(m_deferredLeave);
}

// --- the handlers that only pass on ---------------------------------------------

void AdventureCampaign::NextLevel() {
  // When the game is paused, the "Paused" dialog is shown if it is not already, and the step still
  // goes ahead.
  if (IsCampaignGamePaused()) {
    if (GameUI* ui = GetGameUI()) {
      UIScreen* paused = ui->FindScreen("Paused");
      if (paused && !ui->IsScreenActive(paused)) ui->PushDialogScreen(paused);
    }
  }
  // The step selection reads m_restartLevel to choose between a new level and the last one again.
  m_restartLevel = false;
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::RestartLevel() {
  m_restartLevel = true;
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::PlayStory(const NamedParams& params) {
  std::string name;
  params.Get("StoryName", &name);
  NamedParams story;
  // The requested name is passed on as "SetStory", and the next step then shows that story.
  story.Set("StoryName", name);
  EventSystem::Get().FireEvent("SetStory", &story);
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::FinishedPlayingStory() {
  EventSystem::Get().FireEvent("SetStory");
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::FinishedPlayingTutorial() {
  EventSystem::Get().FireEvent("SetTutorial");
  EventSystem::Get().FireEvent("NextCampaignStep");
}

void AdventureCampaign::EndAdventureCampaign() {
  // The profile is saved before the campaign hands control back to the main menu.
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();
  EventSystem::Get().FireEvent("ReturnToMainMenu");
}

void AdventureCampaign::ResetCities() {
  // The starting city is refreshed from the data when it is available, and the stored one is used
  // otherwise. The player is then placed there through "CityReached".
  if (const CampaignDataManager* data = GetCampaignDataManager()) m_startingCity = data->GetStartingCity();
  NamedParams params;
  params.Set("CityName", m_startingCity);
  EventSystem::Get().FireEvent("CityReached", &params);
}

void RegisterAdventureCampaignMaker() {
  // Each call to the maker creates a new campaign, owned by the caller.
  RegisterCampaignMaker(kAdventureCampaignKind, [] { return std::make_unique<AdventureCampaign>(); });
}

}  // namespace tesk
