/*
 * Connects a scene to the screens, the profile and the renderer, and carries one level from its
 * intro to its end. The default SessionScreens calls go to the game UI when there is one and
 * otherwise do nothing; GetSessionLinks holds the shared links that the game or tests fill in.
 * SceneViewport owns the scene, an optional results object and a clock. Its state machine goes
 * from Waiting to Intro to Querying, passes through any help dialogs, and then reaches Playing,
 * Lost or Won and finally Done. The transitions come from Start, from per-frame updates and from
 * event handlers bound to this viewport. Start, Update and Draw each push the play-field view and
 * pop it again before returning.
 */
#include "game/scenes/SceneViewport.h"

#include <boost/bind/bind.hpp>

#include <string_view>
#include <typeinfo>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/ConsoleSubsystems.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/ui/GameUI.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/ScenePuzzle.h"
#include "game/scenes/SceneSurvival.h"
#include "game/scenes/SessionResults.h"

namespace tesk {

// --- the default links: the UI system and a profile that has seen nothing ----------

void SessionScreens::PushDialog(const std::string& name) {
  // Each of these default screen calls does nothing while there is no game UI.
  if (GameUI* ui = GetGameUI()) ui->PushDialog(name);
}

void SessionScreens::PopDialogs(unsigned count) {
  if (GameUI* ui = GetGameUI()) ui->PopDialogs(count);
}

void SessionScreens::GotoScreen(const std::string& name) {
  if (GameUI* ui = GetGameUI()) ui->GotoScreen(name, "", {}, true);
}

bool SessionScreens::HasScreen(const std::string& name) const {
  GameUI* ui = GetGameUI();
  return ui && ui->FindScreen(name) != nullptr;
}

bool SessionScreens::IsCurrentReadyScreen(const std::string& name) const {
  GameUI* ui = GetGameUI();
  if (!ui) return false;
  UIScreen* screen = ui->FindScreen(name);
  // True only when the named screen exists and is the UI's current ready screen.
  return screen && screen == ui->GetCurrentReadyScreen();
}

void SessionScreens::ExecuteCommand(const std::string& line) {
  // Commands given before the command subsystem is ready are dropped.
  if (GetCommandSubsystem().IsReady()) GetCommandSubsystem().Get()->ExecuteTriggeredCommandString(line, "Screen command");
}

SessionLinks& GetSessionLinks() {
  // One shared instance, created on first use; its members stay empty until something sets them.
  static SessionLinks links;
  return links;
}

namespace {

// CloseHuds closes every one of these, whichever of them is open.
const char* const kHuds[] = {"Classic_Hud",          "Centipede_Hud",       "Survival_Hud",
                             "CrossingTheNile_Hud", "TreasureHunter_Hud", "Battle_Hud"};

void FireWithText(const char* event, const char* name, const char* text) {
  NamedParams params;
  params.Set(name, text);
  EventSystem::Get().FireEvent(event, &params);
}

}  // namespace

namespace {
// The play-field view's margin above and below the visible canvas.
constexpr float kPlayfieldMargin = 25.0f;
}  // namespace

// The height grows by the margin above and below, and the width grows so that the aspect ratio
// stays the same. For a visible area of 0,0 to 800,400, the height becomes 450, the width becomes
// 900 and the view runs from -50,-25 to 850,425.
AABB2d ComputePlayfieldView(const AABB2d& visible) {
  const float w = visible.maxs.x - visible.mins.x;
  const float h = visible.maxs.y - visible.mins.y;
  AABB2d view = visible;
  view.mins.y -= kPlayfieldMargin;
  view.maxs.y += kPlayfieldMargin;
  // With no height, only the vertical margins are added and the width stays as it is.
  if (h > 0.0f) {
    const float extra = ((h + 2.0f * kPlayfieldMargin) * w / h - w) / 2.0f;
    view.mins.x -= extra;
    view.maxs.x += extra;
  }
  return view;
}

std::string FormatStageAndLevel(int stageIndex, int levelIndex) {
  // Both indices are 0-based on display. The battle index is tested first, then any other negative
  // index reads as a bonus level. Stage 1 with level 4 gives "2 - 5".
  std::string text = std::to_string(stageIndex + 1) + " - ";
  text += levelIndex == kBattleLevelIndex ? std::string("#Battle")
           : levelIndex < 0                ? std::string("#Bonus")
                                           : std::to_string(levelIndex + 1);
  return text;
}

SceneViewport::SceneViewport(Scene* scene, int stageIndex, int levelIndex, bool completesCampaign)
    : m_scene(scene),
      m_levelIndex(levelIndex),
      m_stageIndex(stageIndex),
      m_completesCampaign(completesCampaign),
      m_machine(kWaiting, "SceneViewport") {
  // The level clock runs under the game clock when that link is set, and stands alone otherwise.
  Clock* parent = GetSessionLinks().gameClock ? GetSessionLinks().gameClock() : nullptr;
  m_clock = std::make_unique<Clock>(parent);
  // Without a results maker m_results stays null, and results updates and displays are skipped.
  if (GetSessionLinks().makeResults) m_results = GetSessionLinks().makeResults();
  static const char* const kStateNames[] = {"Waiting", "Intro", "QueryingHowToPlay", "HowToPlay"};
  // Names states 0 to 3 in the order of the array.
  for (int s = 0; s < 4; ++s) m_machine.SetStateName(s, kStateNames[s]);
  m_machine.SetStateName(kPlaying, "Playing");
  m_machine.SetStateName(kLost, "Lost");
  m_machine.SetStateName(kWon, "Won");
  m_machine.SetStateName(kDone, "Done");
  m_machine.SetEventName(kStartIntro, "StartIntro");
  m_machine.SetEventName(kQueryHowToPlay, "QueryHowToPlay");
  m_machine.SetEventName(kDisplayHowToPlay, "DisplayHowToPlay");
  m_machine.SetEventName(kStartPlaying, "StartPlaying");
  m_machine.SetEventName(kGameLost, "GameLost");
  m_machine.SetEventName(kGameWon, "GameWon");
  m_machine.SetEventName(kEventDone, "Done");
  m_machine.SetTrace(true);
  // Each help state goes back to Querying on QueryHowToPlay, so Querying_Update picks the next
  // dialog or starts play.
  m_machine.AddTransition(kWaiting, kStartIntro, kIntro, &SceneViewport::PushIntro);
  m_machine.AddTransition(kIntro, kQueryHowToPlay, kQuerying, &SceneViewport::LeaveIntro);
  for (int from : {kHowToPlay, kWildBall, kColorReplacer, kReflector}) {
    m_machine.AddTransition(from, kQueryHowToPlay, kQuerying);
  }
  m_machine.AddTransition(kQuerying, kDisplayHowToPlay, kHowToPlay, &SceneViewport::DisplayHowToPlay);
  m_machine.AddTransition(kQuerying, kIntroduceWildBall, kWildBall, &SceneViewport::PushIntroduceWildBall);
  m_machine.AddTransition(kQuerying, kIntroduceColorReplacer, kColorReplacer,
                          &SceneViewport::PushIntroduceColorReplacer);
  m_machine.AddTransition(kQuerying, kIntroduceReflector, kReflector, &SceneViewport::PushIntroduceReflector);
  // Play can begin from Querying or from the how-to-play state, and BeginPlay runs on both paths.
  m_machine.AddTransition(kQuerying, kStartPlaying, kPlaying, &SceneViewport::BeginPlay);
  m_machine.AddTransition(kHowToPlay, kStartPlaying, kPlaying, &SceneViewport::BeginPlay);
  m_machine.AddTransition(kPlaying, kGameLost, kLost);
  m_machine.AddTransition(kPlaying, kGameWon, kWon);
  m_machine.AddTransition(kLost, kEventDone, kDone);
  m_machine.AddTransition(kWon, kEventDone, kDone);
  m_machine.AddUpdateCallback(kIntro, &SceneViewport::Intro_Update);
  m_machine.AddUpdateCallback(kQuerying, &SceneViewport::Querying_Update);
  m_machine.AddUpdateCallback(kPlaying, &SceneViewport::Playing_Update);

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  // The handlers hold this raw pointer. The win handler runs at priority 10000 and the
  // end-of-stage handler at priority 1.
  events.RegisterHandler("OnGameLostEnd", boost::bind(&SceneViewport::OnLevelFailed, this, _1));
  events.RegisterHandlerWithPriority("OnGameWon", 10000, boost::bind(&SceneViewport::OnLevelComplete, this, _1));
  events.RegisterHandler("OnInstructionScreenComplete",
                         boost::bind(&SceneViewport::OnInstructionScreenComplete, this, _1));
  events.RegisterHandler("OnPuzzleHelpOK", boost::bind(&SceneViewport::OnPuzzleHelpOK, this, _1));
  events.RegisterHandlerWithPriority("BeginEndOfStage", 1, boost::bind(&SceneViewport::OnCanopicJarAward, this, _1));
  ShowStageAndLevel();
}

SceneViewport::~SceneViewport() {
  // Reset explicitly in this order: the scene, then the results, then the clock.
  m_scene.reset();
  m_results.reset();
  m_clock.reset();
}

SessionScreens& SceneViewport::Screens() const {
  static SessionScreens fallback;
  // Without a screens link, a default SessionScreens is used, which goes straight to the game UI.
  return GetSessionLinks().screens ? *GetSessionLinks().screens : fallback;
}

bool SceneViewport::HasSeenHowToPlay() const {
  const SessionProfile* profile = GetSessionLinks().profile;
  // False without a profile; the record is kept per mode name.
  return profile && profile->HasSeenHowToPlay(m_scene->GetModeName());
}

bool SceneViewport::HasViewedReflectorHelp() const {
  const SessionProfile* profile = GetSessionLinks().profile;
  return profile && profile->HasViewedReflectorHelp();
}

AABB2d SceneViewport::ApplyPlayfieldView(bool store) {
  GameRenderWindow* window = GetRenderWindow();
  // Without a window the whole canvas is visible (the stored play field
  // would grow by the margins on every frame).
  const AABB2d visible = window ? window->GetVisibleRect() : AABB2d(0.0f, 0.0f, 910.0f, 512.0f);
  // The rectangle is stored only when asked; Draw passes false.
  const AABB2d view = ComputePlayfieldView(visible);
  if (PlatformRenderer* renderer = GetRenderer()) {
    // Pushed so that the caller's PopPlayfieldView restores the previous view matrix.
    renderer->PushViewMatrix();
    renderer->SetOrthoViewForRect(view);
  }
  if (store && GetSessionLinks().storePlayfieldRect) GetSessionLinks().storePlayfieldRect(view);
  return view;
}

void SceneViewport::PopPlayfieldView() {
  if (PlatformRenderer* renderer = GetRenderer()) renderer->PopViewMatrix();
}

void SceneViewport::Start() {
  // The view is applied and stored first, so that shooter placement and loading use this level's
  // field.
  ApplyPlayfieldView(true);
  // The shooters were placed in the field stored before this level (or in
  // none at all for the first one): they move into this level's field.
  if (SceneShooter* shooter = m_scene->GetShooter1()) shooter->UpdateShooterHeight();
  if (SceneShooter* shooter = m_scene->GetShooter2()) shooter->UpdateShooterHeight();
  if (m_scene->GetLevelData()) m_scene->Load(*m_scene->GetLevelData());
  NamedParams fader;
  fader.Set("Name", std::string("LevelEndingFader"));
  fader.Set("Volume", 0.0f);
  // Sends the level-ending fader sound at volume 0.
  EventSystem::Get().FireEvent("PlaySound", &fader);
  ShowStageAndLevel();
  Screens().PushDialog(m_scene->GetHudScreenName());
  // Waiting moves to Intro, which pushes the intro screen.
  SendEvent(kStartIntro);
  NamedParams params;
  params.Set("Mode", m_scene->GetModeName());
  params.Set("MapName", m_scene->GetMapName());
  EventSystem::Get().FireEvent("NewLevel", &params);
  // The statistics count the level's score from 0 at "NewLevel": the score
  // shown before it was the last level's (a lost try's, on "Play again").
  m_scene->UpdateScoreDisplay();
  if (m_scene->GetLevelData()) m_scene->GetLevelData()->ShowInUI();
  PopPlayfieldView();
}

void SceneViewport::Update() {
  Update(m_clock->GetTotalTime(), m_clock->GetLastStep());
}

// The machine runs before the scene ticks, so a transition made this frame, such as starting play,
// applies to the tick. With now at 10.5 and a step of 0.02, the scene ticks from 10.48 to 10.5.
void SceneViewport::Update(double now, double step) {
  ApplyPlayfieldView(true);
  m_lastStep = step;
  m_machine.Update(this);
  m_scene->Tick(now - step, now);
  if (m_results) m_results->Update(m_lastStep);
  PopPlayfieldView();
}

// The view's margins leave a band above and below the field: the scene is
// drawn through a viewport of the field's own pixels, so that nothing it
// draws (balls rolling in from off the field, shots leaving it) shows in
// those bands. The view is the same; the window's viewport comes back after.
void SceneViewport::Draw() {
  const AABB2d view = ApplyPlayfieldView(false);
  PlatformRenderer* renderer = GetRenderer();
  GameRenderWindow* window = GetRenderWindow();
  // Without a renderer or a window, the scene draws in the full view with no clipping viewport.
  if (!renderer || !window) {
    m_scene->Draw();
    PopPlayfieldView();
    return;
  }
  // The view minus its margins. The view -50,-25 to 850,425 gives a field of -50,0 to 850,400.
  const AABB2d field(view.mins.x, view.mins.y + kPlayfieldMargin, view.maxs.x, view.maxs.y - kPlayfieldMargin);
  const IntVector2 from = renderer->VirtualScreenToWindow(field.mins, view);
  const IntVector2 to = renderer->VirtualScreenToWindow(field.maxs, view);
  renderer->SetViewportForWindow(from, to - from);
  renderer->SetOrthoViewForRect(field);
  m_scene->Draw();
  IntVector2 offset, size;
  // The window's own viewport and the full view come back before the pop.
  window->GetViewport(offset, size);
  renderer->SetViewportForWindow(offset, size);
  renderer->SetOrthoViewForRect(view);
  PopPlayfieldView();
}

void SceneViewport::ShowStageAndLevel() {
  NamedParams params;
  params.Set("Text", FormatStageAndLevel(m_stageIndex, m_levelIndex));
  EventSystem::Get().FireEvent("UIDisplayCurrentStageAndLevel", &params);
  m_scene->UpdateScoreDisplay();
  // The display's jar slots light up for the jars the player holds where
  // the campaign shows them (the adventure); elsewhere they stay dark.
  const bool showJars = m_scene->GetBehaviour() && m_scene->GetBehaviour()->ShowsCanopicJars();
  // The link decides the jar display when it is set; otherwise the jars are reset.
  if (GetSessionLinks().showCanopicJars) {
    GetSessionLinks().showCanopicJars(showJars);
  } else {
    EventSystem::Get().FireEvent("UIResetCanopicJars");
  }
  EventSystem::Get().FireEvent("UIDisplayNoChainIndicators");
}

// --- transitions and updates -----------------------------------------------------------

// A level whose intro screen is missing would wait for it for ever: it is
// reported and the level goes on without it.
void SceneViewport::PushIntro() {
  const std::string name = m_scene->GetLevelIntroScreenName();
  // Recording whether the screen was pushed lets LeaveIntro pop only what was pushed, and lets
  // Intro_Update move on without waiting.
  m_introShown = Screens().HasScreen(name);
  if (!m_introShown) {
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: There is no level intro screen \"%s\"; the level starts without it.\n",
                                name.c_str());
    return;
  }
  Screens().PushDialog(name);
}

void SceneViewport::LeaveIntro() {
  NamedParams params;
  params.Set("TrackName", m_scene->GetMusicTrack());
  // The level's music starts as the intro closes.
  EventSystem::Get().FireEvent("PlayMusicTrack", &params);
  if (m_introShown) Screens().PopDialogs(1);
  m_introShown = false;
}

void SceneViewport::DisplayHowToPlay() {
  // For example, "HowToPlayTreasureHunter" for the treasure-hunter mode.
  const std::string name = std::string("HowToPlay") + m_scene->GetModeName();
  if (Screens().HasScreen(name)) {
    Screens().PushDialog(name);
    return;
  }
  LogSystem::Get().LogColored(Rgba::kYellow, "No valid how-to-play screen found for mode type %s",
                              m_scene->GetModeName());
  // Without a screen, play starts without the instructions.
  SendEvent(kStartPlaying);
}

void SceneViewport::PushIntroduceWildBall() { Screens().PushDialog("IntroduceWildBall"); }
void SceneViewport::PushIntroduceColorReplacer() { Screens().PushDialog("IntroduceColorReplacer"); }
void SceneViewport::PushIntroduceReflector() { Screens().PushDialog("IntroduceReflector"); }

void SceneViewport::BeginPlay() {
  m_scene->StartPlaying();
  // Only the bonus-level index fires the unlock event, and it fires as play begins.
  if (m_levelIndex == kBonusLevelIndex) EventSystem::Get().FireEvent("BonusLevelUnlocked");
}

void SceneViewport::Intro_Update() {
  // Waits until the intro is the current ready screen, or moves on at once when no intro was
  // shown.
  if (!m_introShown || Screens().IsCurrentReadyScreen(m_scene->GetLevelIntroScreenName())) SendEvent(kQueryHowToPlay);
}

void SceneViewport::Querying_Update() {
  const SessionProfile* profile = GetSessionLinks().profile;
  // The cast is tried only when the mode name is "Puzzle"; for other modes it is null.
  const auto* puzzle = std::string_view(m_scene->GetModeName()) == "Puzzle"
                           ? dynamic_cast<const ScenePuzzle*>(m_scene.get())
                           : nullptr;
  // The checks run in order: how-to-play, then wild-ball help, then colour-replacer help, then
  // reflector help, then play. Each dismissed dialog sends QueryHowToPlay, so this runs again for
  // the next item. Without a profile, each of these counts as unseen.
  if (!HasSeenHowToPlay()) {
    SendEvent(kDisplayHowToPlay);
  } else if (puzzle && puzzle->HasWildAmmo() && !(profile && profile->HasViewedWildBallPuzzleHelp())) {
    SendEvent(kIntroduceWildBall);
  } else if (puzzle && puzzle->HasColorReplacerAmmo() &&
             !(profile && profile->HasViewedColorReplacerPuzzleHelp())) {
    SendEvent(kIntroduceColorReplacer);
  } else if (m_scene->HasReflectors() && !HasViewedReflectorHelp()) {
    SendEvent(kIntroduceReflector);
  } else {
    SendEvent(kStartPlaying);
  }
}

void SceneViewport::Playing_Update() {
  // The cursor is hidden again on every playing frame.
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(false);
}

// --- events ----------------------------------------------------------------------------

void SceneViewport::CloseHuds() {
  // Sends a command such as "PlayUIAnim Closed Classic_Hud" for each HUD.
  for (const char* hud : kHuds) Screens().ExecuteCommand(std::string("PlayUIAnim Closed ") + hud);
  EventSystem::Get().FireEvent("UIStopBonusLevelUnlockedEffect");
  EventSystem::Get().FireEvent("StopMusic");
}

void SceneViewport::OnLevelFailed(const NamedParams& params) {
  CloseHuds();
  FireWithText("PlaySound", "Name", "LevelFail");
  Scene* const scene = m_scene.get();
  // The skip-level button shows only for a scene of exactly type ScenePuzzle, whose behaviour is
  // named "Adventure" in any case.
  if (scene && typeid(*scene) == typeid(ScenePuzzle) && scene->GetBehaviour() &&
      CompareNoCase(scene->GetBehaviour()->GetName(), "Adventure") == 0) {
    EventSystem::Get().FireEvent("ShowSkipLevelButton");
  }
  const std::string mode = m_scene->GetModeName();
  // The scene's kind, not its mode name: a survival campaign's behaviour
  // sets no time limit, so its survival scene calls its mode "Endless".
  if (scene && typeid(*scene) == typeid(SceneSurvival) && CompareNoCase(m_scene->GetCampaignName(), "Survival") == 0 &&
      m_results) {
    m_results->ShowResults(params, *m_scene);
  } else {
    // The game-over text is chosen by mode name, in any case, and falls back to the general text.
    const char* text = CompareNoCase(mode, "Puzzle") == 0            ? "#PuzzleLevelFail"
                       : CompareNoCase(mode, "Battle") == 0          ? "#BattleLevelFail"
                       : CompareNoCase(mode, "CrossingTheNile") == 0 ? "#NileLevelFail"
                                                                     : "#LevelFail";
    FireWithText("UISetGameOverText", "Text", text);
    Screens().PushDialog("GameOver");
  }
  // GameLost is handled only from Playing, which moves to Lost.
  SendEvent(kGameLost);
}

void SceneViewport::OnLevelComplete(const NamedParams& params) {
  CloseHuds();
  FireWithText("PlaySound", "Name", "LevelComplete");
  if (m_completesCampaign) {
    NamedParams complete;
    // The event name joins the campaign name with "CampaignComplete"; a campaign named "Classic"
    // fires "ClassicCampaignComplete".
    complete.Set("Difficulty", std::string(m_scene->GetDifficultyName()));
    EventSystem::Get().FireEvent(m_scene->GetCampaignName() + "CampaignComplete", &complete);
  }
  if (m_results) m_results->ShowResults(params, *m_scene);
  NamedParams level;
  // The level data's mode and name are preferred; without level data the scene's mode is sent with
  // an empty name.
  level.Set("Mode", m_scene->GetLevelData() ? m_scene->GetLevelData()->GetModeName() : m_scene->GetModeName());
  level.Set("Name", m_scene->GetLevelData() ? m_scene->GetLevelData()->GetName() : std::string());
  level.Set("MapName", m_scene->GetMapName());
  EventSystem::Get().FireEvent("LevelComplete", &level);
  SendEvent(kGameWon);
}

void SceneViewport::OnInstructionScreenComplete(const NamedParams&) {
  Screens().PopDialogs(1);
  // The mode is recorded as seen before the new query, so Querying_Update moves past the
  // how-to-play step.
  if (SessionProfile* profile = GetSessionLinks().profile) profile->SetSeenHowToPlay(m_scene->GetModeName());
  SendEvent(kQueryHowToPlay);
}

void SceneViewport::OnPuzzleHelpOK(const NamedParams&) {
  Screens().PopDialogs(1);
  SendEvent(kQueryHowToPlay);
}

void SceneViewport::OnCanopicJarAward(const NamedParams&) {
  // Only the classic family ends its stage with the jar award, after which
  // it fires "AdvanceLevel"; the other modes have no stage to end and go on
  // at once.
  if (!dynamic_cast<SceneClassicBase*>(m_scene.get())) {
    EventSystem::Get().FireEvent("AdvanceLevel");
    return;
  }
  // The Playing screen comes back, then the HUD, with the award dialog pushed on top.
  Screens().GotoScreen("Playing");
  Screens().PushDialog(m_scene->GetHudScreenName());
  Screens().PushDialog("CanopicJarAward");
}

}  // namespace tesk
