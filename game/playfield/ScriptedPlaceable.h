#pragma once
// ScriptedPlaceable: a placeable that runs the action lists of its Actions
// block. Its Main lists loop side by side for as long as it lives; each
// event list runs when its event is fired — for events that name a track
// section ("TrackSectionName") only when that is the placeable's
// trackSectionLink. Event actions wait in one queue and run one after the
// other, behind whatever was queued before. A shot that starts touching the
// placeable's discs runs its "OnShotStartCollide" list (the shot flies on).
//
//   ScriptedPlaceable bird(definition, discs, "");
//   bird.AddMainActions(std::move(mainActions));
//   bird.AddEventActions("OnTrainEnter", std::move(scatter));   // subscribes
//
// Pyramid: the "pyramid_tip" placeable, which shows its effects only while
// a train is in danger (the scene sets and clears its active flag).

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceableActions.h"

namespace tesk {

class NamedParams;

class ScriptedPlaceable : public Placeable {
 public:
  ScriptedPlaceable(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
                    const std::string& effectName);
  ~ScriptedPlaceable() override;

  // Runs "OnShotStartCollide"; the shot is not stopped.
  bool OnHitByProjectile(const GameObject& shot) override;
  void UpdateActions(double step) override;

  // A new looping list (its first action starts now).
  void AddMainActions(PlaceableActions actions);
  // Appends to the event's list (names ignore case); the first list of an
  // accepted event name subscribes to the event.
  void AddEventActions(const std::string& eventName, PlaceableActions actions);
  // Queues the event's actions; the first starts when the queue was empty.
  void RunEventActions(const std::string& eventName);
  // The handler of every subscribed event.
  void OnEvent(const NamedParams& params);

  // Whether an event list of that name can ever run by an event.
  static bool IsSubscribableEventName(const std::string& name);

  std::size_t GetMainListCount() const { return m_mainLists.size(); }
  std::size_t GetEventQueueLength() const { return m_eventQueue.size(); }
  const PlaceableActionList* GetMainList(std::size_t index) const { return m_mainLists[index].get(); }
  // The actions of an event (lower-cased name); null when none.
  const PlaceableActions* GetEventActions(const std::string& eventName) const;

 private:
  std::vector<std::unique_ptr<PlaceableActionList>> m_mainLists;
  std::map<std::string, PlaceableActions> m_eventLists;
  std::deque<PlaceableAction*> m_eventQueue;
  struct Connections;
  std::unique_ptr<Connections> m_connections;
};

class Pyramid : public ScriptedPlaceable {
 public:
  using ScriptedPlaceable::ScriptedPlaceable;
  void DrawPlaceable() override;
  void UpdateActions(double step) override {}
  void SetActiveFlag() { m_active = true; }
  void ClearActiveFlag() { m_active = false; }
  bool IsActive() const { return m_active; }

 private:
  bool m_active = false;
};

}  // namespace tesk
