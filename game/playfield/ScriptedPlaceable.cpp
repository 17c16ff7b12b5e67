/*
 * Runs a scripted placeable's action lists. Every Main list is updated on every step. Event lists
 * are stored under lower-cased names, and running one appends its actions to a single queue in
 * which only the front action updates. The first time AddEventActions stores a subscribable name,
 * it binds OnEvent to the event system. Those scoped connections end when m_connections is reset.
 * Pyramid draws its frame and, while active, its emitter.
 */
#include "game/playfield/ScriptedPlaceable.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/StringHelpers.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "game/playfield/GameEventNames.h"

namespace tesk {

// Each scoped_connection disconnects when destroyed, so destroying this list ends every handler
// that was bound to this object.
struct ScriptedPlaceable::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

namespace {

// Lower-cases byte by byte, casting to unsigned char so tolower stays defined for bytes above 127.
// This makes "OnTrainEnter" and "ontrainenter" share one list.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

ScriptedPlaceable::ScriptedPlaceable(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
                                     const std::string& effectName)
    : Placeable(definition, discs, effectName), m_connections(std::make_unique<Connections>()) {}

ScriptedPlaceable::~ScriptedPlaceable() {
  // The subscriptions end before the lists they run go.
  m_connections.reset();
}

// 19 is the length of "OnCatchPowerupColor", so any name beginning with it is accepted whatever
// colour follows; any other name must be a known game event name.
bool ScriptedPlaceable::IsSubscribableEventName(const std::string& name) {
  return (name.size() >= 19 && CompareNoCase(name.substr(0, 19), "OnCatchPowerupColor") == 0) ||
         IsKnownGameEventName(name);
}

bool ScriptedPlaceable::OnHitByProjectile(const GameObject&) {
  RunEventActions("OnShotStartCollide");
  return false;
}

void ScriptedPlaceable::AddMainActions(PlaceableActions actions) {
  m_mainLists.push_back(std::make_unique<PlaceableActionList>(std::move(actions)));
}

void ScriptedPlaceable::AddEventActions(const std::string& eventName, PlaceableActions actions) {
  const std::string name = Lower(eventName);
  auto found = m_eventLists.find(name);
  if (found == m_eventLists.end()) {
    // Only a name not seen before gets a new list and a handler, so later calls just append and
    // OnEvent is never registered twice for one name.
    found = m_eventLists.emplace(name, PlaceableActions()).first;
    if (IsSubscribableEventName(name)) {
      using boost::placeholders::_1;
      m_connections->list.emplace_back(
          EventSystem::Get().RegisterHandler(name, boost::bind(&ScriptedPlaceable::OnEvent, this, _1)));
    }
  }
  for (auto& action : actions) found->second.push_back(std::move(action));
}

const PlaceableActions* ScriptedPlaceable::GetEventActions(const std::string& eventName) const {
  auto found = m_eventLists.find(Lower(eventName));
  return found == m_eventLists.end() ? nullptr : &found->second;
}

// The queue holds pointers into the stored lists. An event fired twice therefore queues the same
// actions twice, and each is restarted when its turn comes.
void ScriptedPlaceable::RunEventActions(const std::string& eventName) {
  auto found = m_eventLists.find(Lower(eventName));
  if (found == m_eventLists.end() || found->second.empty()) return;
  const bool wasEmpty = m_eventQueue.empty();
  for (auto& action : found->second) m_eventQueue.push_back(action.get());
  // Example: with [a] running, an event adding b and c gives [a, b, c]. Nothing new starts now; b
  // starts when a is done.
  if (wasEmpty) m_eventQueue.front()->Start();
}

void ScriptedPlaceable::OnEvent(const NamedParams& params) {
  std::string eventName;
  // Params without "EventName" are ignored. Params without "TrackSectionName" run for every
  // subscribed placeable.
  if (params.Get("EventName", &eventName) != NamedParams::kFound) return;
  std::string section;
  if (params.Get("TrackSectionName", &section) == NamedParams::kFound &&
      CompareNoCase(section, m_definition.trackSectionLink) != 0) {
    return;
  }
  RunEventActions(eventName);
}

void ScriptedPlaceable::UpdateActions(double step) {
  for (auto& list : m_mainLists) list->Update(step);
  if (m_eventQueue.empty()) return;
  // When the front reports done, the next action is started in the same call but first updated on
  // the following step.
  PlaceableAction* front = m_eventQueue.front();
  front->Update(step);
  if (!front->IsDone()) return;
  m_eventQueue.pop_front();
  if (!m_eventQueue.empty()) m_eventQueue.front()->Start();
}

void Pyramid::DrawPlaceable() {
  if (Texture* frame = GetCurrentFrame()) DrawSprite(frame, m_definition.size);
  if (m_active) GetEmitter().Draw();
}

}  // namespace tesk
