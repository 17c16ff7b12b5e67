#pragma once
// PowerupEffectDurationDisplay: the scene's bookkeeper of the running timed
// powerups for the heads-up display's rings (UIPowerupDurationDisplay). It
// hears each effect's time notice ("OnPowerupEffectTimeChange": "Name",
// "Duration"), counts the seconds down with the scene's frames and tells
// the display by events:
//   "UIPushNewPowerupEffect"     "NewData"    a powerup not yet listed
//   "RenewPowerupEffect"         "Name"       one listed, caught again
//   "UIUpdateCurrentPowerups"    "UpdateData" every listed one, every frame
//   "UIClearAllPowerupDurations"              when the scene ends
// A powerup is listed until its time is up; its last update says so. The
// classic-family scenes keep one among their objects from the start:
//
//   scene.AddObject(std::make_unique<PowerupEffectDurationDisplay>());
//
// It draws nothing and never finishes. Main thread only.

#include <string>
#include <vector>

#include "game/playfield/GameObject.h"
#include "game/powerups/UIPowerupDurationDisplay.h"

namespace tesk {

class NamedParams;

class PowerupEffectDurationDisplay : public GameObject {
 public:
  using Record = UIPowerupDurationDisplay::ExistingPowerupTickData;

  PowerupEffectDurationDisplay();
  ~PowerupEffectDurationDisplay() override;

  void Update(double step) override;

  void OnPowerupEffectTimeChange(const NamedParams& params);
  // A powerup's time set anew: a listed one (same name, letter case
  // included) is renewed, another one listed and shown. A name that no
  // powerup rule has is counted but given no ring.
  void OnEffectStarted(const std::string& name, double seconds);

  const std::vector<Record>& GetRecords() const { return m_records; }

 private:
  static void PushUpdate(const Record& record);
  // Drops every record whose time is up (or is not a number).
  void RemoveExpired();

  std::vector<Record> m_records;
};

}  // namespace tesk
