#include "game/stats/EventStat.h"

#include <utility>

#include "engine/core/EventSystem.h"

namespace tesk {

struct EventStat::Connection {
  EventConnection connection;
};

EventStat::EventStat(std::string eventName)
    : m_eventName(std::move(eventName)), m_connection(std::make_unique<Connection>()) {}

EventStat::~EventStat() { m_connection->connection.disconnect(); }

void EventStat::Connect() {
  // A second registration could never be removed again: a connected
  // statistic stays as it is.
  if (IsConnected()) return;
  // Registered for the main thread: an event fired on a loader thread (the
  // map loader's "CityReached") reaches the statistics on the main thread,
  // still group by group, in firing order.
  Handler handler = GetEventHandler();
  m_connection->connection =
      EventSystem::Get().RegisterMainThreadHandlerWithPriority(m_eventName, GetKind(), EventHandler(handler));
}

void EventStat::DisconnectAll() {
  Disconnect();
  m_connection->connection.disconnect();
}

bool EventStat::IsConnected() const { return m_connection->connection.connected(); }

}  // namespace tesk
