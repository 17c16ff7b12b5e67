#pragma once
// EventStat: one number the game keeps about the player's play, fed by one
// named event. The plain kinds (EventStatKinds.h) update one 32-bit value
// from the event's bag; the wrappers (EventStatWrappers.h) own an inner
// statistic, expose its value and act on it when their own event fires.
// Plain kinds listen in handler group 1, wrappers in group 2, so a wrapper
// on the same event as its inner counter sees the count already updated.
//
//   auto coins = std::make_unique<EventStatCount>("OnCatchAnkhCoin");
//   coins->Connect();                      // registered with the event system
//   EventSystem::Get().FireEvent("OnCatchAnkhCoin");
//   coins->GetValue();                     // 1
//   coins->DisconnectAll();                // events no longer reach it
//
// The owner (StatsManager) writes GetValue as 4 little-endian bytes;
// ReadBinary reads them back. Deleting a statistic disconnects it.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tesk {

class NamedParams;
class ProfileInput;

class EventStat {
 public:
  using Handler = std::function<void(const NamedParams&)>;

  explicit EventStat(std::string eventName);
  virtual ~EventStat();
  EventStat(const EventStat&) = delete;
  EventStat& operator=(const EventStat&) = delete;

  virtual std::uint32_t GetValue() const = 0;
  virtual void Reset() = 0;
  // Reads the value from 4 little-endian bytes of the profile chunk; false
  // when the chunk ends first (the value is then left as it was).
  virtual bool ReadBinary(ProfileInput& input) = 0;
  // The handler group: 1 for the plain kinds, 2 for the wrappers.
  virtual int GetKind() const { return 1; }
  // A callable that runs this statistic's OnEvent; a wrapper connects its
  // inner statistic first.
  virtual Handler GetEventHandler() = 0;
  // Disconnects what the statistic owns besides its own connection.
  virtual void Disconnect() {}

  // Registers the handler for the event, after those already in its group.
  // Precondition: not connected.
  void Connect();
  // Disconnect, then the own connection. Safe when unconnected.
  void DisconnectAll();
  bool IsConnected() const;
  const std::string& GetEventName() const { return m_eventName; }

 private:
  struct Connection;
  std::string m_eventName;
  std::unique_ptr<Connection> m_connection;
};

}  // namespace tesk
