/*
 * Implements the two comparators and the three wrapper statistics. Each wrapper's GetEventHandler
 * connects its inner statistic before returning, so inside EventStat::Connect the inner registers
 * its handler before the wrapper registers its own; one Connect on the outermost wrapper wires the
 * whole chain. Disconnect passes to the inner's DisconnectAll, and each destructor runs
 * DisconnectAll while the wrapper's own override is still in force.
 */
#include "game/stats/EventStatWrappers.h"

#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"

namespace tesk {

bool StatCompareGreaterOrEqual(std::uint32_t value, std::uint32_t threshold) { return value >= threshold; }
bool StatCompareEqual(std::uint32_t value, std::uint32_t threshold) { return value == threshold; }

EventStatReset::EventStatReset(std::unique_ptr<EventStat> inner, std::string eventName)
    : EventStat(std::move(eventName)), m_inner(std::move(inner)) {}

// The wrapper's own connection ends first (the base's destructor runs after
// this one), then the inner statistic, which disconnects itself.
EventStatReset::~EventStatReset() { DisconnectAll(); }

EventStat::Handler EventStatReset::GetEventHandler() {
  m_inner->Connect();
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatReset::Disconnect() { m_inner->DisconnectAll(); }

// Only the inner value is reset; the wrapper keeps no count of its own.
void EventStatReset::OnEvent(const NamedParams&) { m_inner->Reset(); }

EventStatAchievement::EventStatAchievement(std::unique_ptr<EventStat> inner, std::string eventName,
                                           std::uint32_t threshold, std::string requirementEvent,
                                           StatComparator comparator)
    : EventStat(std::move(eventName)),
      m_inner(std::move(inner)),
      m_threshold(threshold),
      m_requirementEvent(std::move(requirementEvent)),
      m_comparator(std::move(comparator)) {}

EventStatAchievement::~EventStatAchievement() { DisconnectAll(); }

EventStat::Handler EventStatAchievement::GetEventHandler() {
  m_inner->Connect();
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatAchievement::Disconnect() { m_inner->DisconnectAll(); }

void EventStatAchievement::OnEvent(const NamedParams&) {
  // Fires on every event for which the comparison holds, not just the first; without a comparator
  // it never fires.
  if (m_comparator && m_comparator(m_inner->GetValue(), m_threshold)) EventSystem::Get().FireEvent(m_requirementEvent);
}

EventStatAlsoOn::EventStatAlsoOn(std::unique_ptr<EventStat> inner, std::string eventName)
    : EventStat(std::move(eventName)), m_inner(std::move(inner)) {}

EventStatAlsoOn::~EventStatAlsoOn() { DisconnectAll(); }

EventStat::Handler EventStatAlsoOn::GetEventHandler() {
  m_inner->Connect();
  // Hands back the inner's own handler, so this wrapper's event runs the inner's OnEvent, in the
  // inner's group.
  return m_inner->GetEventHandler();
}

void EventStatAlsoOn::Disconnect() { m_inner->DisconnectAll(); }

}  // namespace tesk
