/*
 * Shows the active powerups as up to five ring indicators. ParseAttribute stores textures, ring
 * radius, start angles and layout, and binds handlers to the event names given in the definition.
 * ParseDefinition then builds the slots from those values. The add event starts a free slot in
 * fill order. The update and renew events find a slot by name to set its remaining time or replay
 * its flash, and the clear event empties all remaining times. Each frame, Update advances the
 * emitters and blinking; Draw draws every ring and then every effect.
 */
#include "game/powerups/UIPowerupDurationDisplay.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/files/TeskPath.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIServices.h"
#include "game/powerups/PowerupRule.h"
#include "game/powerups/Powerups.h"

namespace tesk {

namespace {

// This effect flashes a slot when a powerup starts or is renewed.
constexpr char kCaughtEffect[] = "Hud_Powerup_Caught";
constexpr double kTwoPi = 6.283185307179586;
// The last seconds in which a ring blinks, and its slowest and fastest
// blinks per second.
constexpr double kBlinkSeconds = 3.0;
// A ring blinks 3 / remaining times per second, kept between 1 and 5. For example, 1.5 s left
// gives 2 blinks per second, and 0.5 s left gives 6, held to 5.
constexpr double kSlowestBlink = 1.0;
constexpr double kFastestBlink = 5.0;

// This is set through the static SetGameClock and shared by every display. When it is null, Update
// uses the UI application clock.
const Clock* g_gameClock = nullptr;

// Keys and powerup names are matched case-insensitively.
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// A picture of the interface's (loaded with the screens); null when it
// cannot be loaded.
Texture* ReadPicture(ParseBuffer& buffer) {
  const std::string path = buffer.ReadString();
  UIImageSequence* picture = GetUIImageLibrary().GetImage(TeskPath("GameDataPath", path), true, true);
  // Only the sequence's first frame is used.
  return picture ? picture->GetFrameAtTime(0.0) : nullptr;
}

// The slots in the order they are handed out: the middle first, then its
// neighbours, then the outer ones.
constexpr int kFillOrder[UIPowerupDurationDisplay::kSlots] = {2, 1, 3, 0, 4};

void DrawCentred(PlatformRenderer& renderer, Texture* texture, const Vector2& centre, const Vector2& scale,
                 const Rgba& tint) {
  // A texture that failed to load is silently skipped.
  if (!texture) return;
  renderer.DrawTexturedRectCentered2d(texture, centre, texture->GetSize(), 0.0f, scale, tint);
}

}  // namespace

// --- one slot ------------------------------------------------------------------------

PowerupDurationIndicator::PowerupDurationIndicator(const Look& look, const Vector2& position)
    : m_look(look),
      m_emitter(std::make_unique<EffectEmitter>(position)),
      m_scale(look.ringRadius / 24.0f, look.ringRadius / 24.0f),
      m_iconOffset(0.0f, 5.0f * look.ringRadius / 24.0f),
      m_position(position) {}

PowerupDurationIndicator::~PowerupDurationIndicator() = default;

void PowerupDurationIndicator::Start(const std::string& name, int level, double duration, Texture* icon,
                                     const Rgba& tint) {
  m_name = name;
  m_level = level;
  m_icon = icon;
  // Total and remaining both start at the duration, so the ring starts at its full start angle.
  m_remaining = m_total = duration;
  // Phase 0 means the blink begins at full brightness, since cos 0 is 1.
  m_blinkPhase = 0.0;
  Flash(tint);
  UpdateAngle();
}

void PowerupDurationIndicator::Flash(const Rgba& tint) {
  NamedParams variables;
  variables.Set("Tint", tint);
  m_emitter->PlayEffect(kCaughtEffect, &variables);
}

void PowerupDurationIndicator::SetRemaining(double seconds) {
  m_remaining = seconds;
  UpdateAngle();
}

void PowerupDurationIndicator::UpdateAngle() {
  const int last = static_cast<int>(m_look.startAngles.size()) - 1;
  // The level is clamped to the available start angles, so an out-of-range level uses the first or
  // last one.
  const float start = m_look.startAngles[static_cast<std::size_t>(std::clamp(m_level, 0, last))];
  // For example, a start angle of 360 with 5 of 20 s left gives 90. A zero total gives 0.
  const double angle = m_total > 0.0 ? start * m_remaining / m_total : 0.0;
  m_ringAngle = std::isfinite(angle) ? angle : 0.0;
}

void PowerupDurationIndicator::Update(double seconds, const Vector2& offset) {
  m_emitter->SetPosition(m_position + offset);
  m_emitter->Update(seconds);
  // With 3 s or more left, the ring is opaque.
  if (m_remaining >= kBlinkSeconds) {
    m_tint.a = 255;
  } else if (!(m_remaining > 0.0)) {
    m_tint.a = 0;
  } else {
    const double rate = std::clamp(kBlinkSeconds / m_remaining, kSlowestBlink, kFastestBlink);
    // For example, a rate of 2 over a 0.1 s step advances the phase 0.2, which brightens to
    // cos(0.4π)·0.5+0.5, about 0.65.
    m_blinkPhase += rate * seconds;
    const double bright = std::cos(m_blinkPhase * kTwoPi) * 0.5 + 0.5;
    m_tint.a = static_cast<std::uint8_t>(std::clamp(static_cast<int>(bright * 255.0), 0, 255));
  }
}

void PowerupDurationIndicator::Draw(const Vector2& offset) const {
  PlatformRenderer* renderer = GetUIRenderer();
  if (!renderer || !IsActive()) return;
  const Vector2 centre = m_position + offset;
  DrawCentred(*renderer, m_look.background, centre, m_scale, m_tint);
  // The ring: a sector from straight up, turning anticlockwise on the screen
  // by the angle still left.
  if (m_look.ring) {
    // The arc starts at -90 degrees and sweeps by the negative remaining angle, so it shrinks as
    // time runs out.
    renderer->DrawTexturedArc2d(m_look.ring, centre + m_iconOffset, m_look.ringRadius, -90.0f,
                                static_cast<float>(-m_ringAngle), m_tint);
  }
  // The background, ring, icon and overlay are drawn in that order, all sharing the blink alpha.
  DrawCentred(*renderer, m_icon, centre + m_iconOffset, m_scale, m_tint);
  DrawCentred(*renderer, m_look.overlay, centre, m_scale, m_tint);
}

void PowerupDurationIndicator::DrawEffects() const { m_emitter->Draw(); }

// --- the widget -------------------------------------------------------------------------

UIPowerupDurationDisplay::UIPowerupDurationDisplay() {
  using boost::placeholders::_1;
  EventSystem::Get().RegisterMainThreadHandler(
      "RenewPowerupEffect", boost::bind(&UIPowerupDurationDisplay::OnRenewPowerupEffect, this, _1));
}

UIPowerupDurationDisplay::~UIPowerupDurationDisplay() = default;

// This is stored in the file-wide pointer, so it affects every display instance.
void UIPowerupDurationDisplay::SetGameClock(const Clock* clock) { g_gameClock = clock; }

void UIPowerupDurationDisplay::ParseDefinition(ParseBuffer& buffer) {
  UIWidget::ParseDefinition(buffer);
  // Any earlier slots are dropped, so a re-parse starts every slot inactive.
  m_indicators.clear();
  Vector2 position = m_startPosition;
  // For example, a start of (100,50) and a delta of (60,0) put the five slots at x = 100, 160,
  // 220, 280 and 340.
  for (int i = 0; i < kSlots; ++i) {
    m_indicators.push_back(std::make_unique<PowerupDurationIndicator>(m_look, position));
    position += m_deltaPosition;
  }
}

void UIPowerupDurationDisplay::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  // The event names come from the definition, so these handlers listen to whatever events the
  // screen names.
  if (Is(key, "EventToUpdatePowerupsOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(),
                                     boost::bind(&UIPowerupDurationDisplay::OnUpdatePowerups, this, _1));
  } else if (Is(key, "EventToAddNewPowerupOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(),
                                     boost::bind(&UIPowerupDurationDisplay::OnAddNewPowerup, this, _1));
  } else if (Is(key, "EventToClearOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIPowerupDurationDisplay::OnClear, this, _1));
  } else if (Is(key, "IndicatorBackgroundTexture")) {
    m_look.background = ReadPicture(buffer);
  } else if (Is(key, "IndicatorRingTexture")) {
    m_look.ring = ReadPicture(buffer);
  } else if (Is(key, "IndicatorOverlayTexture")) {
    m_look.overlay = ReadPicture(buffer);
  } else if (Is(key, "RingRadius")) {
    m_look.ringRadius = buffer.ReadFloat();
  } else if (Is(key, "StartPosition")) {
    m_startPosition = buffer.ReadVector2();
  } else if (Is(key, "DeltaPosition")) {
    m_deltaPosition = buffer.ReadVector2();
  } else if (Is(key, "LevelStartAngles")) {
    // This holds one start angle per level index.
    m_look.startAngles = buffer.ReadVector4();
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

bool UIPowerupDurationDisplay::IsOnActiveScreen() const {
  GameUI* ui = GetGameUI();
  return ui && ui->IsScreenActive(m_screen);
}

int UIPowerupDurationDisplay::FindFreeIndicator() const {
  for (int slot : kFillOrder) {
    // The size check guards against calls made before ParseDefinition has built any slots.
    if (slot < static_cast<int>(m_indicators.size()) && !m_indicators[static_cast<std::size_t>(slot)]->IsActive()) {
      return slot;
    }
  }
  return -1;
}

void UIPowerupDurationDisplay::OnAddNewPowerup(const NamedParams& params) {
  // Events that arrive while the widget's screen is inactive are dropped, not queued.
  if (!IsOnActiveScreen()) return;
  NewPowerupData data;
  if (params.Get("NewData", &data) != NamedParams::kFound) return;
  const int slot = FindFreeIndicator();
  // When all five slots are busy, the new powerup is not shown.
  if (slot < 0) return;
  m_indicators[static_cast<std::size_t>(slot)]->Start(data.name, data.level, data.duration, data.icon, data.tint);
}

void UIPowerupDurationDisplay::OnUpdatePowerups(const NamedParams& params) {
  if (!IsOnActiveScreen()) return;
  ExistingPowerupTickData data;
  if (params.Get("UpdateData", &data) != NamedParams::kFound) return;
  for (const auto& indicator : m_indicators) {
    // Only the first active slot with a matching name is updated.
    if (indicator->IsActive() && CompareNoCase(indicator->GetName(), data.name) == 0) {
      indicator->SetRemaining(data.remaining);
      return;
    }
  }
}

void UIPowerupDurationDisplay::OnRenewPowerupEffect(const NamedParams& params) {
  if (!IsOnActiveScreen()) return;
  std::string name;
  if (params.Get("Name", &name) != NamedParams::kFound) return;
  for (const auto& indicator : m_indicators) {
    if (!indicator->IsActive() || CompareNoCase(indicator->GetName(), name) != 0) continue;
    Powerups* powerups = GetPowerups();
    const PowerupRule* rule = powerups ? powerups->FindRule(name) : nullptr;
    // If no rule matches the name, the flash is white.
    indicator->Flash(rule ? rule->GetAssociatedFlavor().GetTint() : Rgba(255, 255, 255, 255));
    return;
  }
}

void UIPowerupDurationDisplay::OnClear(const NamedParams&) {
  // Every slot gets a remaining time of zero, so each turns transparent at its next Update.
  for (const auto& indicator : m_indicators) indicator->SetRemaining(0.0);
}

void UIPowerupDurationDisplay::Update() {
  // The game clock takes priority. With neither clock present, the step is 0 and all blinking
  // freezes.
  const Clock* clock = g_gameClock ? g_gameClock : GetUIApplicationClock();
  const double step = clock ? clock->GetLastStep() : 0.0;
  const Vector2 offset = GetScreenMins();
  for (const auto& indicator : m_indicators) indicator->Update(step, offset);
}

void UIPowerupDurationDisplay::Draw(UIWidgetState) {
  const Vector2 offset = GetScreenMins();
  for (const auto& indicator : m_indicators) indicator->Draw(offset);
  // Effects are drawn in a second pass, so each slot's particles appear over every ring.
  for (const auto& indicator : m_indicators) indicator->DrawEffects();
}

}  // namespace tesk
