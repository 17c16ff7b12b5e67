// The train scene's side of the train blocker: placing the blockers when
// the powerup is caught, and opening the track's ends again when it ends.

#include "game/scenes/SceneTrackMovers.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSwitch.h"
#include "game/powerups/TrackBlocker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

TrainBlockerHooks& GetTrainBlockerHooks() {
  static TrainBlockerHooks hooks;
  return hooks;
}

std::vector<Train*> RealTrainsOf(const SceneWithTrains& scene) {
  std::vector<Train*> trains;
  for (const auto& entry : scene.GetTrains()) {
    if (Train* train = entry ? GetTrainOf(*entry) : nullptr) trains.push_back(train);
  }
  return trains;
}

void SceneWithTrains::SubscribeTrainBlockerEvents() {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnCatchPowerupTrainBlocker",
                         boost::bind(&SceneWithTrains::OnCatchPowerupTrainBlocker, this, _1));
  events.RegisterHandler("OnPowerupTrainBlockerExpire",
                         boost::bind(&SceneWithTrains::OnPowerupTrainBlockerExpire, this, _1));
}

void SceneWithTrains::OnCatchPowerupTrainBlocker(const NamedParams& params) {
  Players player = PLAYER_NONE;
  params.Get("Player", &player);
  if (!GetTrainBlockerHooks().TryActivate()) return;
  if (!m_track) return;
  m_track->ActivateEndOfTrackBlockers();
  for (TrackSwitch* entry : m_track->GetSwitches()) {
    auto* end = dynamic_cast<EndOfTrackBlockerSwitch*>(entry);
    if (!end || !end->GetSection() || end->GetSection()->m_player != player) continue;
    AddObject(std::make_unique<TrackBlocker>(end->GetSection(), [this] { return RealTrainsOf(*this); }, player));
  }
}

void SceneWithTrains::OnPowerupTrainBlockerExpire(const NamedParams&) {
  if (m_track) m_track->DeactivateEndOfTrackBlockers();
}

}  // namespace tesk
