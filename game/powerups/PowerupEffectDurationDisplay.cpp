/*
 * Keeps one countdown record per powerup name and reports it to the heads-up display by events.
 * Each "OnPowerupEffectTimeChange" notice goes through OnEffectStarted, which either resets the
 * matching record and posts a renewal, or appends a record and, when a rule of that name exists,
 * pushes the display's new-ring data. Update lowers every record by the frame step, posts each
 * one, then drops the expired ones, so a record's last post carries its non-positive time. The
 * destructor empties the list before posting the clear-all event.
 */
#include "game/powerups/PowerupEffectDurationDisplay.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/powerups/PowerupRule.h"
#include "game/powerups/Powerups.h"

namespace tesk {

PowerupEffectDurationDisplay::PowerupEffectDurationDisplay() {
  using boost::placeholders::_1;
  EventSystem::Get().RegisterHandler(
      "OnPowerupEffectTimeChange",
      boost::bind(&PowerupEffectDurationDisplay::OnPowerupEffectTimeChange, this, _1));
}

PowerupEffectDurationDisplay::~PowerupEffectDurationDisplay() {
  m_records.clear();
  EventSystem::Get().FireEvent("UIClearAllPowerupDurations");
}

void PowerupEffectDurationDisplay::OnPowerupEffectTimeChange(const NamedParams& params) {
  std::string name;
  double seconds = 0.0;
  // Both keys are required; a notice lacking either is ignored and lists nothing.
  if (params.Get("Name", &name) != NamedParams::kFound || params.Get("Duration", &seconds) != NamedParams::kFound) {
    return;
  }
  OnEffectStarted(name, seconds);
}

void PowerupEffectDurationDisplay::OnEffectStarted(const std::string& name, double seconds) {
  // Records are only appended when no name matches, so each name appears at most once and the
  // first match is the only one.
  for (Record& record : m_records) {
    if (record.name != name) continue;
    // Renewal replaces the time rather than adding to it: 3 s left, renewed with 10, gives 10.
    record.remaining = seconds;
    NamedParams params;
    params.Set("Name", name);
    EventSystem::Get().FireEvent("RenewPowerupEffect", &params);
    return;
  }
  // The record is added before the rule lookup, so a name without a rule still counts down and
  // gets per-frame updates.
  m_records.push_back(Record{name, seconds});
  Powerups* powerups = GetPowerups();
  const PowerupRule* rule = powerups ? powerups->FindRule(name) : nullptr;
  if (!rule) return;
  UIPowerupDurationDisplay::NewPowerupData data;
  data.name = name;
  data.icon = rule->GetIcon();
  data.duration = seconds;
  data.level = rule->GetCurrentLevel();
  data.tint = rule->GetAssociatedFlavor().GetTint();
  NamedParams params;
  params.Set("NewData", data);
  EventSystem::Get().FireEvent("UIPushNewPowerupEffect", &params);
}

void PowerupEffectDurationDisplay::Update(double step) {
  // By index: a handler of the update may list a powerup.
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    // Example: 0.05 s left and a step of 0.1 leaves -0.05, which is still posted before
    // RemoveExpired drops it.
    m_records[i].remaining -= step;
    PushUpdate(m_records[i]);
  }
  RemoveExpired();
}

void PowerupEffectDurationDisplay::PushUpdate(const Record& record) {
  NamedParams params;
  params.Set("UpdateData", record);
  EventSystem::Get().FireEvent("UIUpdateCurrentPowerups", &params);
}

void PowerupEffectDurationDisplay::RemoveExpired() {
  // A record at exactly 0.0 counts as expired.
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [](const Record& record) { return !(record.remaining > 0.0); }),
                  m_records.end());
}

}  // namespace tesk
