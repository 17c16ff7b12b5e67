/*
 * Queues achievement names from "AchievementUnlocked" events and shows them one at a time, moving
 * from idle to showing to leaving and back to idle. Each "UIFinishedDrawing" event calls Advance
 * with the UI clock's last step and then Draw. Advance adds up shown time, starts "Out" after
 * kShowSeconds and, once that animation ends, takes the next name. ShowNext is the only place a
 * name leaves the queue. While the screens are not built it leaves names waiting; once they are
 * built without the screen, it logs once and empties the queue.
 */
#include "game/stats/AchievementNotice.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/time/Clock.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

// An empty finder falls back to GetGameUI, so a test can give its own screen stack.
AchievementNotice::AchievementNotice(UIFinder ui)
    : m_ui(ui ? std::move(ui) : UIFinder([] { return GetGameUI(); })), m_effects(std::make_unique<EffectEmitter>()) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterMainThreadHandler("AchievementUnlocked",
                                   boost::bind(&AchievementNotice::OnAchievementUnlocked, this, _1));
  events.RegisterMainThreadHandler("UIFinishedDrawing", boost::bind(&AchievementNotice::OnUIFinishedDrawing, this, _1));
}

AchievementNotice::~AchievementNotice() = default;

// Null when there is no UI or its screens are not built yet, so callers wait rather than fail.
UIScreen* AchievementNotice::FindScreen() const {
  GameUI* ui = m_ui();
  return ui && ui->AreScreensBuilt() ? ui->FindScreen(kScreenName) : nullptr;
}

void AchievementNotice::OnAchievementUnlocked(const NamedParams& params) {
  // "Params" when the console's "Event" fired it.
  std::string name;
  if (params.Get("Name", &name) != NamedParams::kFound) params.Get("Params", &name);
  // A name is queued, and it is shown now only when nothing is on screen; otherwise the Advance
  // that ends "Out" takes it.
  if (name.empty()) return;
  m_waiting.push_back(name);
  if (m_phase == kIdle) ShowNext();
}

void AchievementNotice::ShowNext() {
  if (m_waiting.empty()) return;
  UIScreen* screen = FindScreen();
  if (!screen) {
    // Before the screens are built the name waits; a build without the
    // screen is a data fault, said once.
    GameUI* ui = m_ui();
    if (ui && ui->AreScreensBuilt() && !m_reportedMissingScreen) {
      m_reportedMissingScreen = true;
      LogSystem::Get().LogColored(Rgba(255, 255, 0, 255), "The screen \"%s\" is missing: achievements are not shown.\n",
                                  kScreenName);
    }
    // Once the screens are built, a missing screen never appears, so the waiting names are dropped
    // rather than kept forever.
    if (ui && ui->AreScreensBuilt()) m_waiting.clear();
    return;
  }
  // Names are shown in the order they arrived.
  m_showing = m_waiting.front();
  m_waiting.pop_front();
  m_phase = kShowing;
  // Shown time restarts here, so kShowSeconds counts from the start of "In".
  m_shownFor = 0.0;

  NamedParams text;
  text.Set("Text", m_showing);
  EventSystem::Get().FireEvent("UIDisplayAchievementName", &text);
  screen->ClearCurrentAnimation();
  screen->PlayAnimation("In");
  // The effect plays at (455, 60) unless the screen has a "Banner" widget, whose centre is used
  // instead.
  Vector2 where(455.0f, 60.0f);
  if (UIWidget* banner = screen->FindWidget("Banner")) where = banner->GetScreenCenter();
  m_effects->SetPosition(where);
  m_effects->PlayEffect(kEffectName);
}

void AchievementNotice::Advance(double seconds) {
  // The effect is updated even while idle, so an effect still playing after "Out" goes on moving.
  m_effects->Update(seconds);
  if (m_phase == kIdle) {
    ShowNext();  // a name that waited for the screens
    return;
  }
  UIScreen* screen = FindScreen();
  if (!screen) return;
  screen->Update();
  screen->UpdateWidgetsAndHover(false, Vector2());
  m_shownFor += seconds;
  if (m_phase == kShowing && m_shownFor >= kShowSeconds) {
    m_phase = kLeaving;
    screen->ClearCurrentAnimation();
    screen->PlayAnimation("Out");
  }
  // Leaving ends only when the screen has no current animation, that is once "Out" is over; the
  // next name then starts in this same call.
  if (m_phase == kLeaving && !screen->GetCurrentAnimation()) {
    m_phase = kIdle;
    m_showing.clear();
    ShowNext();
  }
}

void AchievementNotice::Draw() {
  if (m_phase != kIdle) {
    if (UIScreen* screen = FindScreen()) screen->Draw(false, false);
  }
  m_effects->Draw();
}

void AchievementNotice::OnUIFinishedDrawing(const NamedParams&) {
  GameUI* ui = m_ui();
  const Clock* clock = ui ? ui->GetUIClock() : nullptr;
  // With no UI or clock the step is 0: screen animations are still updated but shown time does not
  // grow.
  Advance(clock ? clock->GetLastStep() : 0.0);
  Draw();
}

}  // namespace tesk
