#include "engine/core/EventSystem.h"

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"

namespace tesk {

EventSystem& EventSystem::Get() {
  // Never destroyed: objects that disconnect or fire during static
  // destruction still find it.
  static EventSystem* const system = new EventSystem();
  return *system;
}

EventSystem::EventSystem() {
  try {
    RegisterConsoleCommand(
        m_eventListCommand, "EventList",
        [](const std::string&) { EventSystem::Get().ListEvents(); }, nullptr, "List events", "");
  } catch (const TeskException&) {
    // Registration is closed (the command system has come and gone). Events
    // work all the same; only the listing command is missing.
  }
}

EventSystem::~EventSystem() {
  {
    ScopedLock lock(m_postLock);
    m_posted.clear();
  }
  {
    ScopedLock lock(m_lock);
    m_events.clear();
  }
  UnregisterConsoleCommand(m_eventListCommand);
}

EventSignal& EventSystem::GetOrCreateEvent(const NoCaseString& name) {
  ScopedLock lock(m_lock);
  std::unique_ptr<EventSignal>& entry = m_events[name];
  if (!entry) entry = std::make_unique<EventSignal>();
  return *entry;
}

EventConnection EventSystem::RegisterHandler(const NoCaseString& name,
                                             const EventHandler& handler) {
  return GetOrCreateEvent(name).connect(0, handler, boost::signals2::at_back);
}

EventConnection EventSystem::RegisterHandlerWithPriority(const NoCaseString& name, int group,
                                                         const EventHandler& handler) {
  return GetOrCreateEvent(name).connect(group, handler, boost::signals2::at_back);
}

// A main-thread handler: the handler itself sits on a private signal of its
// own, which keeps its owner tracking, so a posted call skips a handler
// whose owner has gone; `connection` is the entry in the event's list, so a
// posted call also skips a handler disconnected after the firing.
struct EventSystem::MainThreadSlot {
  EventSignal handler;
  EventConnection connection;  // guarded by m_postLock
};

EventConnection EventSystem::RegisterMainThreadHandler(const NoCaseString& name,
                                                       const EventHandler& handler) {
  return RegisterMainThreadHandlerWithPriority(name, 0, handler);
}

EventConnection EventSystem::RegisterMainThreadHandlerWithPriority(const NoCaseString& name,
                                                                   int group,
                                                                   const EventHandler& handler) {
  auto slot = std::make_shared<MainThreadSlot>();
  slot->handler.connect(handler);
  EventHandler entry([this, slot](const NamedParams& params) { CallOrPost(slot, params); });
  // The entry ends with the handler's owner too.
  entry.track(handler);
  EventConnection connection = GetOrCreateEvent(name).connect(group, entry, boost::signals2::at_back);
  ScopedLock lock(m_postLock);
  slot->connection = connection;
  return connection;
}

void EventSystem::CallOrPost(const std::shared_ptr<MainThreadSlot>& slot, const NamedParams& params) {
  {
    ScopedLock lock(m_postLock);
    if (m_mainThread != std::thread::id() && m_mainThread != std::this_thread::get_id()) {
      m_posted.push_back(PostedCall{slot, params});
      return;
    }
  }
  slot->handler(params);
}

void EventSystem::SetMainThread() {
  ScopedLock lock(m_postLock);
  m_mainThread = std::this_thread::get_id();
}

void EventSystem::ClearMainThread() {
  std::deque<PostedCall> dropped;
  ScopedLock lock(m_postLock);
  m_mainThread = std::thread::id();
  dropped.swap(m_posted);
}

bool EventSystem::IsOnMainThread() const {
  ScopedLock lock(m_postLock);
  return m_mainThread == std::thread::id() || m_mainThread == std::this_thread::get_id();
}

int EventSystem::DeliverPostedEvents() {
  int delivered = 0;
  for (;;) {
    PostedCall call;
    {
      ScopedLock lock(m_postLock);
      if (m_posted.empty()) break;
      call = std::move(m_posted.front());
      m_posted.pop_front();
      if (!call.slot->connection.connected()) continue;
    }
    // The private signal skips a handler whose owner has gone.
    call.slot->handler(call.params);
    ++delivered;
  }
  return delivered;
}

std::size_t EventSystem::GetPostedEventCount() const {
  ScopedLock lock(m_postLock);
  return m_posted.size();
}

void EventSystem::FireEvent(const NoCaseString& name, NamedParams* params) {
  EventSignal* signal = nullptr;
  {
    ScopedLock lock(m_lock);
    auto it = m_events.find(name);
    if (it == m_events.end()) return;
    // Entries are never removed while the system lives, so the list stays
    // valid after the lock is released.
    signal = it->second.get();
  }

  NamedParams fresh;
  NamedParams& bag = params ? *params : fresh;
  bag.Set("EventName", name.str());
  (*signal)(bag);
}

std::vector<std::string> EventSystem::GetEventNames() {
  ScopedLock lock(m_lock);
  std::vector<std::string> names;
  names.reserve(m_events.size());
  for (const auto& entry : m_events) names.push_back(entry.first.str());
  return names;
}

void EventSystem::ListEvents() {
  const std::vector<std::string> names = GetEventNames();
  LogSystem& log = LogSystem::Get();
  log.LogColored(Rgba::kWhite, "Total of %d registered events:\n", static_cast<int>(names.size()));
  for (const std::string& name : names) log.LogColored(Rgba::kWhite, " %s\n", name.c_str());
}

}  // namespace tesk
