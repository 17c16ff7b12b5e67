/*
 * Runs the end-of-stage canopic jar show as a three-state machine driven by Update. kAwarding
 * launches one CanopicJarAward per held jar, in campaign order. It then moves to kBonus for a full
 * set or to kDone otherwise. Update advances the awards and the bonus emitter before the state
 * machine, and it stores the frame time in m_lastDt because the state callbacks take no time step.
 * Awarding removes names from m_heldJars, so whether the set is full is fixed at construction.
 * Drawing happens only in the two event handlers registered in the constructor.
 */
#include "game/campaignmap/CanopicJarAwardManager.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIWidget.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CanopicJarAward.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/StatsManager.h"

namespace tesk {

using namespace boost::placeholders;

// Default 4.0: at 60 updates a second, the bonus state counts down for about 240 frames before the
// manager reports idle.
GameVarStreamableType<double> CanopicJarAwardSecondsForMadeBonusLevelEffect(
    "CanopicJarAwardSecondsForMadeBonusLevelEffect", 4.0, true, "(No description)");

CanopicJarAwardManager::CanopicJarAwardManager(std::vector<std::string> jarNames,
                                               std::vector<std::string> heldJars, Clock* animClock)
    : m_jarNames(std::move(jarNames)),
      m_heldJars(std::move(heldJars)),
      m_bonusEmitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)),
      m_animClock(animClock) {
  // Event 0 leads to the bonus and event 1 straight to kDone. kDone has no callbacks, so the
  // machine rests there.
  m_stateMachine.AddTransition(kAwarding, 0, kBonus);
  m_stateMachine.AddTransition(kAwarding, 1, kDone);
  m_stateMachine.AddUpdateCallback(kAwarding, &CanopicJarAwardManager::Awarding_Update);
  m_stateMachine.AddEnterCallback(kBonus, &CanopicJarAwardManager::PlayEndOfStageBonus);
  m_stateMachine.AddUpdateCallback(kBonus, &CanopicJarAwardManager::Bonus_Update);

  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("CanopicJarDraw", boost::bind(&CanopicJarAwardManager::OnCanopicJarDraw, this, _1));
  events.RegisterHandler("CanopicJarEffectDraw",
                         boost::bind(&CanopicJarAwardManager::OnCanopicJarEffectDraw, this, _1));
  // Fired once here, before the first update awards any jar.
  events.FireEvent("StopAllEffects");

  // Only the counts are compared: a held name that is no campaign jar counts.
  m_allJarsHeld = m_heldJars.size() == m_jarNames.size();
}

CanopicJarAwardManager::~CanopicJarAwardManager() = default;

void CanopicJarAwardManager::Update(double seconds) {
  // Kept for Bonus_Update, which the state machine calls without a time step. It must be stored
  // before m_stateMachine.Update below.
  m_lastDt = seconds;
  // The awards advance before the state machine, so Awarding_Update judges IsIdle and IsFinished
  // on this frame's progress.
  for (const auto& award : m_awards) award->Update(seconds);
  m_bonusEmitter->Update(seconds);
  m_stateMachine.Update(this);
}

// m_settled is set only by Bonus_Update, so a full set stays busy until its bonus timer runs out.
// A partial set is idle once the machine reaches kDone.
bool CanopicJarAwardManager::IsIdle() const {
  // A player without the full set has nothing more to see once the jars
  // have landed: the stage goes on.
  return m_settled || GetState() == kDone;
}

void CanopicJarAwardManager::Awarding_Update() {
  GameUI* ui = GetGameUI();
  // Without a ready screen, nothing advances, because the markers are looked up on that screen.
  if (!ui || !ui->GetCurrentReadyScreen()) return;
  const bool allFinished = std::all_of(m_awards.begin(), m_awards.end(),
                                       [](const auto& award) { return award->IsFinished(); });
  // Ends once every campaign index has been visited and each launched award has finished. With no
  // awards, all_of is true, so with three jars and none held, three frames advance the index and
  // the fourth ends the awarding.
  if (m_nextIndex >= static_cast<int>(m_jarNames.size()) && allFinished) {
    // Example: jars {A, B, C} with B held. A is skipped, B is launched, and C is skipped once B is
    // idle. With 1 held against 3, event 1 then goes to kDone.
    m_stateMachine.HandleEvent(m_allJarsHeld ? 0 : 1, this);
    return;
  }
  const bool allSettled =
      std::all_of(m_awards.begin(), m_awards.end(), [](const auto& award) { return award->IsIdle(); });
  // A new index is visited only when every award already launched is idle, so the jars fly one
  // after another.
  if (allSettled) AwardNext();
}

void CanopicJarAwardManager::AwardNext() {
  if (m_nextIndex >= static_cast<int>(m_jarNames.size())) return;
  const std::string& name = m_jarNames[static_cast<std::size_t>(m_nextIndex)];
  // Only held names launch an award. Any other name just advances the index, one per frame.
  if (std::find(m_heldJars.begin(), m_heldJars.end(), name) != m_heldJars.end()) AwardJar(m_nextIndex);
  ++m_nextIndex;
}

void CanopicJarAwardManager::AwardJar(int index) {
  const std::string name = m_jarNames[static_cast<std::size_t>(index)];
  // Reached only after AwardNext found the name. It is erased before any check can fail, so a jar
  // with no marker or animation is still consumed. With duplicate held names, each award removes
  // one copy.
  m_heldJars.erase(std::find(m_heldJars.begin(), m_heldJars.end(), name));

  Vector2 target;
  // Returning without adding an award means Awarding_Update never waits on a jar it cannot show.
  if (!FindMarkerPosition(index, target)) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Canopic jar award: the screen has no marker 'CanopicJar0%dMarker'; jar '%s' is "
                                "not shown.\n",
                                index + 1, name.c_str());
    return;
  }
  AnimSystem* anims = GetAnimSystem();
  if (!anims || !anims->FindSequence(name)) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Canopic jar award: no animation sequence '%s'; the jar is not shown.\n",
                                name.c_str());
    return;
  }
  // The award flies from the start position to the marker's corner, scaling from 0.54 to 1.0.
  m_awards.push_back(std::make_unique<CanopicJarAward>(GetStartPosition(), target, kStartScale, kEndScale, name,
                                                       CanopicJarAwardSecondsForJarToTravel.Get(), m_animClock));
}

bool CanopicJarAwardManager::FindMarkerPosition(int index, Vector2& position) {
  GameUI* ui = GetGameUI();
  UIScreen* ready = ui ? ui->GetCurrentReadyScreen() : nullptr;
  if (!ready) return false;
  // Index 0 gives "CanopicJar01Marker". The "0" is fixed, so index 9 gives "CanopicJar010Marker".
  const std::string name = "CanopicJar0" + std::to_string(index + 1) + "Marker";
  // The award's own screen lies over the heads-up display that holds the
  // markers: the ready screen first, then the screens below it.
  UIWidget* marker = ready->FindWidget(name);
  const std::vector<UIScreen*>& stack = ui->GetActiveStack();
  // Searched from the top of the active stack downward; the first match wins.
  for (auto it = stack.rbegin(); !marker && it != stack.rend(); ++it) marker = (*it)->FindWidget(name);
  if (!marker) return false;
  // The target is the widget's minimum corner, not its centre.
  position = marker->GetScreenMins();
  return true;
}

Vector2 CanopicJarAwardManager::GetStartPosition() {
  // The display's markers are canvas positions, so the start is one too.
  AABB2d visible(Vector2(0.0f, 0.0f), Vector2(910.0f, 512.0f));
  if (GameRenderWindow* window = GetRenderWindow()) visible = window->GetVisibleRect();
  // Example: without a render window, the fallback canvas of 910 by 512 gives the start (455,
  // 512).
  return Vector2((visible.mins.x + visible.maxs.x) * 0.5f, visible.maxs.y);
}

void CanopicJarAwardManager::PlayEndOfStageBonus() {
  m_bonusEmitter->SetPosition(Vector2(0.0f, 0.0f));
  m_bonusEmitter->PlayEffect("CanopicJarEndOfStageBonus");
  // Steps the just-started effect once by a negligible time, so it has advanced before the next
  // draw.
  m_bonusEmitter->Update(0.0001);
  // Read from the game variable on entering kBonus, so a change made during the countdown applies
  // only to a later bonus.
  m_bonusTimer = CanopicJarAwardSecondsForMadeBonusLevelEffect.Get();
}

void CanopicJarAwardManager::Bonus_Update() {
  m_bonusTimer -= m_lastDt;
  // m_settled is never cleared, and the machine stays in kBonus while IsIdle reports done.
  if (m_bonusTimer <= 0.0) m_settled = true;
}

void CanopicJarAwardManager::OnCanopicJarDraw(const NamedParams& params) {
  Rgba tint = Rgba::kWhite;
  // A Tint that is not found draws the jars in white.
  if (params.Get("Tint", &tint) != NamedParams::kFound) tint = Rgba::kWhite;
  for (const auto& award : m_awards) award->Draw(tint);
}

void CanopicJarAwardManager::OnCanopicJarEffectDraw(const NamedParams&) { m_bonusEmitter->Draw(); }

std::unique_ptr<CanopicJarAwardManager> MakeCanopicJarAwardForPlayer() {
  // The jars by the names the player's progress holds them by (each also
  // its animation's name); their display names are for the player to read.
  std::vector<std::string> jarNames;
  // Without campaign data the list stays empty, and no jar can be awarded.
  if (const CampaignDataManager* data = GetCampaignDataManager()) {
    for (const CanopicJarInfo& jar : data->GetCanopicJarInfos()) jarNames.push_back(jar.Name);
  }
  std::vector<std::string> held;
  // Without statistics the player holds no jars.
  if (const StatsManager* stats = GetStatsManager()) held = stats->GetCanopicJars();
  return std::make_unique<CanopicJarAwardManager>(std::move(jarNames), std::move(held));
}

void InstallCanopicJarAwards() {
  // The scene link hands the manager out as a plain GameObject.
  GetSceneLinks().makeCanopicJarAward = []() -> std::unique_ptr<GameObject> { return MakeCanopicJarAwardForPlayer(); };
  GetSessionLinks().showCanopicJars = [](bool show) {
    if (StatsManager* stats = GetStatsManager()) {
      stats->ShowCanopicJars(show);
    } else {
      // With no statistics manager, the jar display is reset through an event instead, whatever
      // show is.
      EventSystem::Get().FireEvent("UIResetCanopicJars");
    }
  };
}

void RemoveCanopicJarAwards() {
  // With both links cleared, scenes get no award until InstallCanopicJarAwards runs again.
  GetSceneLinks().makeCanopicJarAward = nullptr;
  GetSessionLinks().showCanopicJars = nullptr;
}

}  // namespace tesk
