#pragma once
// EventSystem: the engine's loose channel between parts. Any code fires an
// event by name with a NamedParams bag; every handler registered for that
// name is called in turn, on the firing thread, before FireEvent returns.
// Names ignore case ("OnShot" and "ONSHOT" are one event).
//
//   class Scoreboard : public boost::signals2::trackable {
//    public:
//     Scoreboard() {
//       EventSystem::Get().RegisterHandler(
//           "OnShot", boost::bind(&Scoreboard::OnShot, this, boost::placeholders::_1));
//     }
//     void OnShot(const NamedParams& params);
//   };
//   ...
//   NamedParams params;
//   params.Set("Count", 3);
//   EventSystem::Get().FireEvent("OnShot", &params);
//
// Connections end with their owner: a handler bound with boost::bind to an
// object deriving from boost::signals2::trackable is disconnected when that
// object is destroyed (the slot type finds the object inside the bind
// expression, so pass the bind expression itself, not a boost::function
// wrapping it). Other handlers stay connected until the returned connection
// is disconnected (boost::signals2::scoped_connection does that on scope
// exit).
//
// Handlers run group by group in ascending order (a plain registration is
// group 0), in connection order within a group. FireEvent stores the event
// name under "EventName" in the bag (a fresh bag when none is given); a
// handler may fire further events, register handlers or disconnect them
// while an event is being delivered: a handler disconnected (or whose owner
// is destroyed) before its turn is skipped, and one connected during a
// delivery is called from the next delivery on. Exceptions thrown by a handler reach
// the firer and end that delivery. Firing a name nobody registered does
// nothing; an event stays known (listed by "EventList") once registered,
// even after all its handlers have gone.
//
// Threads. Screens, widgets and the game's objects live on the main thread;
// a handler of theirs registers as a main-thread handler:
//
//   EventSystem::Get().RegisterMainThreadHandler(
//       "SetMusicVolumeSlider", boost::bind(&UISlider::OnSetValue, this, boost::placeholders::_1));
//
// Once the application has named its main thread (SetMainThread), an event
// fired on any other thread (a loader) calls the plain handlers at once, on
// that thread, and posts a copy of the bag for each main-thread handler; the
// main thread calls them, in firing order, at the start of its next frame
// (DeliverPostedEvents). Fired on the main thread, or before a main thread is
// named, every handler runs at once. A posted call whose handler has been
// disconnected, or whose owner has been destroyed, by then is dropped. Plain
// handlers must guard what they touch themselves (the "Log" event, for one,
// fires on the logging thread).

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/InternalCommand.h"

namespace tesk {

using EventSignal = boost::signals2::signal<void(const NamedParams&),
                                            boost::signals2::optional_last_value<void>, int>;
using EventHandler = EventSignal::slot_type;
using EventConnection = boost::signals2::connection;

class EventSystem {
 public:
  // The single event system, created on first use.
  static EventSystem& Get();

  EventSystem();
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // Connects the handler in group 0, after the handlers already there.
  EventConnection RegisterHandler(const NoCaseString& name, const EventHandler& handler);
  // Connects the handler at the back of the given group; lower groups run
  // first.
  EventConnection RegisterHandlerWithPriority(const NoCaseString& name, int group,
                                              const EventHandler& handler);

  // Connects a handler that runs on the main thread (see "Threads" above),
  // in group 0 or the given group.
  EventConnection RegisterMainThreadHandler(const NoCaseString& name, const EventHandler& handler);
  EventConnection RegisterMainThreadHandlerWithPriority(const NoCaseString& name, int group,
                                                        const EventHandler& handler);

  // Calls every handler of the event with the bag (or a fresh empty bag),
  // after storing the event's name under "EventName" in it; off the main
  // thread, main-thread handlers get a posted copy of the bag instead.
  void FireEvent(const NoCaseString& name, NamedParams* params = nullptr);

  // The calling thread becomes the main thread (the application, at
  // start-up).
  void SetMainThread();
  // No main thread: every handler runs on the firing thread again; calls
  // still posted are dropped (the application, at the end of shutdown).
  void ClearMainThread();
  // Whether the calling thread is the main thread, or none is named.
  bool IsOnMainThread() const;
  // Main thread, once per frame: calls the posted main-thread handlers in
  // firing order (also those posted by the handlers themselves, while this
  // runs); answers how many were called. An exception of a handler reaches
  // the caller; the calls after it stay posted.
  int DeliverPostedEvents();
  // How many calls are waiting for the main thread.
  std::size_t GetPostedEventCount() const;

  // The handler list of that name, created empty when missing.
  EventSignal& GetOrCreateEvent(const NoCaseString& name);

  // The "EventList" command: logs the number of known events and their names.
  void ListEvents();

  // The names of all known events, in table order.
  std::vector<std::string> GetEventNames();

 private:
  struct MainThreadSlot;
  struct PostedCall {
    std::shared_ptr<MainThreadSlot> slot;
    NamedParams params;
  };
  void CallOrPost(const std::shared_ptr<MainThreadSlot>& slot, const NamedParams& params);

  std::map<NoCaseString, std::unique_ptr<EventSignal>> m_events;
  Mutex m_lock;
  // Guards m_mainThread, m_posted and each MainThreadSlot's connection.
  mutable Mutex m_postLock;
  std::thread::id m_mainThread;  // default: none named
  std::deque<PostedCall> m_posted;
  CommandHandle m_eventListCommand;
};

}  // namespace tesk
