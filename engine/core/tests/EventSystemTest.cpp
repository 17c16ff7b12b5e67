/*
 * Tests EventSystem: handlers are registered under case-insensitive event names and run by
 * priority group, then by connection order. Each handler gets a NamedParams bag that carries
 * "EventName". Connections end by disconnect, by scoped_connection, or when a trackable owner
 * bound through boost::bind is destroyed. Further tests cover list changes during delivery, nested
 * firing, exceptions, listing, and concurrent registration. Once SetMainThread names a thread, a
 * firing from another thread runs plain handlers at once and posts a bag copy for each main-thread
 * handler; DeliverPostedEvents later runs these on the main thread in firing order.
 */
#include "engine/core/EventSystem.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace tesk {
namespace {

using Calls = std::vector<std::string>;

// Records each call under its own label.
EventHandler Recorder(Calls& calls, std::string label) {
  // The label is copied into the handler, but calls is captured by reference, so the vector must
  // outlive every firing.
  return [&calls, label](const NamedParams&) { calls.push_back(label); };
}

// A handler object that goes away; its connections must go with it.
class Listener : public boost::signals2::trackable {
 public:
  // Listener derives from trackable, so signals2 drops the slots bound to it when it is destroyed.
  explicit Listener(Calls& calls) : m_calls(calls) {}
  void OnEvent(const NamedParams& params) {
    std::string name;
    params.Get("EventName", &name);
    m_calls.push_back("listener:" + name);
  }

 private:
  Calls& m_calls;
};

TEST(EventSystem, NamesIgnoreCaseAndTheBagCarriesTheFiredName) {
  EventSystem events;
  std::string seen;
  int count = 0;
  events.RegisterHandler("OnShot", [&](const NamedParams& params) {
    ++count;
    params.Get("EventName", &seen);
  });

  // An upper-case firing reaches the handler registered as "OnShot", and "EventName" carries the
  // name as fired.
  events.FireEvent("ONSHOT");  // no bag: handlers still get "EventName"
  EXPECT_EQ(count, 1);
  EXPECT_EQ(seen, "ONSHOT");

  NamedParams params;
  params.Set("EventName", 5);  // replaced, whatever its type
  params.Set("Count", 3);
  events.FireEvent("onshot", &params);
  EXPECT_EQ(count, 2);
  std::string kept;
  EXPECT_EQ(params.Get("EventName", &kept), NamedParams::kFound);  // the caller's bag keeps it
  EXPECT_EQ(kept, "onshot");
  EXPECT_EQ(params.Get<int>("Count", nullptr), NamedParams::kFound);
}

TEST(EventSystem, FiringAnUnknownNameDoesNothingAndCreatesNoEntry) {
  EventSystem events;
  NamedParams params;
  events.FireEvent("NobodyListens", &params);
  // Not even "EventName" is added to the bag, since no handler exists for the name.
  EXPECT_TRUE(params.IsEmpty());
  EXPECT_TRUE(events.GetEventNames().empty());
}

TEST(EventSystem, GroupsRunAscendingAndConnectionOrderWithinAGroup) {
  EventSystem events;
  Calls calls;
  // Registered first yet run last. RegisterHandler puts a handler in group 0, which runs before
  // group 1.
  events.RegisterHandlerWithPriority("E", 10000, Recorder(calls, "g10000"));
  events.RegisterHandlerWithPriority("E", 3, Recorder(calls, "g3"));
  events.RegisterHandler("E", Recorder(calls, "g0-first"));
  events.RegisterHandlerWithPriority("E", 1, Recorder(calls, "g1"));
  events.RegisterHandler("E", Recorder(calls, "g0-second"));
  events.RegisterHandlerWithPriority("E", 100, Recorder(calls, "g100"));

  // A lower-case "e" reaches handlers registered under "E".
  events.FireEvent("e");
  EXPECT_EQ(calls, (Calls{"g0-first", "g0-second", "g1", "g3", "g100", "g10000"}));
}

TEST(EventSystem, ConnectionsEndWithTheirOwnerAndTheEventStaysListed) {
  EventSystem events;
  Calls calls;
  auto listener = std::make_unique<Listener>(calls);
  events.RegisterHandler("Owned",
                         boost::bind(&Listener::OnEvent, listener.get(), boost::placeholders::_1));
  events.FireEvent("Owned");
  EXPECT_EQ(calls, Calls{"listener:Owned"});

  listener.reset();
  events.FireEvent("Owned");  // must not reach the destroyed object
  EXPECT_EQ(calls.size(), 1u);
  // The entry stays in the table even with no live handler left.
  EXPECT_EQ(events.GetEventNames(), std::vector<std::string>{"Owned"});
}

TEST(EventSystem, ReturnedConnectionDisconnects) {
  EventSystem events;
  Calls calls;
  EventConnection connection = events.RegisterHandler("E", Recorder(calls, "a"));
  {
    // scoped disconnects "b" at the end of the block; "a" is disconnected by hand, so the last
    // firing calls nothing.
    boost::signals2::scoped_connection scoped(events.RegisterHandler("E", Recorder(calls, "b")));
    events.FireEvent("E");
  }
  connection.disconnect();
  events.FireEvent("E");
  EXPECT_EQ(calls, (Calls{"a", "b"}));
}

TEST(EventSystem, HandlersMayChangeTheListDuringDelivery) {
  EventSystem events;
  Calls calls;
  EventConnection later;
  events.RegisterHandler("E", [&](const NamedParams&) {
    calls.push_back("first");
    later.disconnect();  // not reached yet: skipped in this very walk
    // The size check lets "added" be registered once. Its group 5 runs after group 0, so the
    // second firing gives "first" then "added", while "later" stays gone.
    if (calls.size() == 1) events.RegisterHandlerWithPriority("E", 5, Recorder(calls, "added"));
  });
  later = events.RegisterHandler("E", Recorder(calls, "later"));

  events.FireEvent("E");
  EXPECT_EQ(calls, Calls{"first"});
  // A handler connected during a delivery takes part from the next one.
  events.FireEvent("E");
  EXPECT_EQ(calls, (Calls{"first", "first", "added"}));
}

TEST(EventSystem, AnOwnerDestroyedByAnEarlierHandlerIsSkipped) {
  EventSystem events;
  Calls calls;
  auto listener = std::make_unique<Listener>(calls);
  events.RegisterHandler("E", [&](const NamedParams&) {
    calls.push_back("destroyer");
    listener.reset();
  });
  // Connected second, this slot would run after the destroyer; its owner is gone by then, so it
  // must not be called.
  events.RegisterHandler("E",
                         boost::bind(&Listener::OnEvent, listener.get(), boost::placeholders::_1));
  events.FireEvent("E");
  EXPECT_EQ(calls, Calls{"destroyer"});
}

TEST(EventSystem, NestedFiringRunsInsideTheOuterWalk) {
  EventSystem events;
  Calls calls;
  int depth = 0;
  events.RegisterHandler("E", [&](const NamedParams&) {
    calls.push_back("outer-start:" + std::to_string(depth));
    // Only depth 0 fires again. The inner walk runs both handlers fully before the outer handler
    // resumes, so "second" appears once per walk.
    if (depth++ == 0) events.FireEvent("E");
    calls.push_back("outer-end");
  });
  events.RegisterHandler("E", Recorder(calls, "second"));

  events.FireEvent("E");
  EXPECT_EQ(calls, (Calls{"outer-start:0", "outer-start:1", "outer-end", "second", "outer-end",
                          "second"}));
}

TEST(EventSystem, AThrowingHandlerReachesTheFirerAndStopsTheDelivery) {
  EventSystem events;
  Calls calls;
  events.RegisterHandler("E", [](const NamedParams&) { throw std::runtime_error("boom"); });
  events.RegisterHandler("E", Recorder(calls, "after"));
  // The exception leaves FireEvent itself, so "after" never runs.
  EXPECT_THROW(events.FireEvent("E"), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST(EventSystem, ListEventsLogsCountAndNamesInTableOrderInWhite) {
  EventSystem events;
  events.RegisterHandler("zeta", [](const NamedParams&) {});
  events.RegisterHandler("Alpha", [](const NamedParams&) {});
  // A different case finds the existing entry, so the count stays at 2 and "Alpha" keeps the
  // spelling of its first registration.
  events.GetOrCreateEvent("ALPHA");  // the same entry

  LogSystem& log = LogSystem::Get();
  const int before = log.GetLastConsoleLine();
  events.ListEvents();
  ScopedLock lock(log.GetConsoleLock());
  log.ScrollConsoleToNewest();
  const int last = log.GetLastConsoleLine();
  // Three new lines: a header, then one line per name prefixed with a space.
  ASSERT_EQ(last - before, 3);
  EXPECT_EQ(log.GetConsoleLineText(before + 1), "Total of 2 registered events:");
  EXPECT_EQ(log.GetConsoleLineText(before + 2), " Alpha");
  EXPECT_EQ(log.GetConsoleLineText(before + 3), " zeta");
  EXPECT_EQ(log.GetConsoleLineColor(before + 1), Rgba::kWhite);
  EXPECT_EQ(log.GetConsoleLineColor(before + 3), Rgba::kWhite);
}

TEST(EventSystem, TheTableStaysWholeWhenThreadsRegisterAndFireAtOnce) {
  EventSystem events;
  constexpr int kThreads = 4;
  constexpr int kNamesPerThread = 300;
  std::atomic<int> fired{0};
  events.RegisterHandler("Shared", [&](const NamedParams&) { ++fired; });

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread creates 300 names made unique by its "T<t>_" prefix, firing the shared event
    // between them.
    threads.emplace_back([&events, t] {
      for (int i = 0; i < kNamesPerThread; ++i) {
        events.GetOrCreateEvent("T" + std::to_string(t) + "_" + std::to_string(i));
        events.FireEvent("Shared");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // 4 × 300 = 1200 new names plus "Shared" makes 1201 entries; 1200 firings are counted by the
  // atomic.
  EXPECT_EQ(events.GetEventNames().size(), static_cast<std::size_t>(kThreads * kNamesPerThread + 1));
  EXPECT_EQ(fired.load(), kThreads * kNamesPerThread);
}

// --- main-thread handlers -----------------------------------------------------

// Where and with what each call of a main-thread handler happened.
struct ThreadedCall {
  std::string label;
  std::thread::id thread;
  // Stays -1 when a call is recorded without a count.
  int count = -1;
};

class ThreadedListener : public boost::signals2::trackable {
 public:
  ThreadedListener(std::vector<ThreadedCall>& calls, std::string label) : m_calls(calls), m_label(std::move(label)) {}
  void OnEvent(const NamedParams& params) {
    int count = -1;
    params.Get("Count", &count);
    m_calls.push_back({m_label, std::this_thread::get_id(), count});
  }

 private:
  std::vector<ThreadedCall>& m_calls;
  std::string m_label;
};

// Fires `name` on a worker thread with "Count" = each of `counts`, in turn.
void FireOnWorker(EventSystem& events, const char* name, std::vector<int> counts) {
  // Capturing name and counts by reference works because join waits for the worker before
  // FireOnWorker returns.
  std::thread worker([&] {
    for (int count : counts) {
      NamedParams params;
      params.Set("Count", count);
      events.FireEvent(name, &params);
      // Changing the bag after the firing checks that each posted call holds its own copy: the
      // deliveries see 1, 2 and 3, never -7.
      params.Set("Count", -7);  // the firer's bag is its own again
    }
  });
  worker.join();
}

TEST(EventSystemMainThread, AWorkerFiringReachesMainThreadHandlersOnlyThroughTheMainThreadInOrder) {
  EventSystem events;
  events.SetMainThread();
  std::vector<ThreadedCall> mainCalls;
  std::atomic<int> plainCalls{0};
  std::thread::id plainThread;
  ThreadedListener screen(mainCalls, "screen");
  events.RegisterMainThreadHandler("SetSlider",
                                   boost::bind(&ThreadedListener::OnEvent, &screen, boost::placeholders::_1));
  events.RegisterHandler("SetSlider", [&](const NamedParams&) {
    ++plainCalls;
    plainThread = std::this_thread::get_id();
  });

  FireOnWorker(events, "SetSlider", {1, 2, 3});
  // The plain handler ran on the worker, at once; the screen's waits.
  EXPECT_EQ(plainCalls.load(), 3);
  EXPECT_NE(plainThread, std::this_thread::get_id());
  EXPECT_TRUE(mainCalls.empty());
  // One posted call per firing for the single main-thread handler.
  EXPECT_EQ(events.GetPostedEventCount(), 3u);

  EXPECT_EQ(events.DeliverPostedEvents(), 3);
  ASSERT_EQ(mainCalls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mainCalls[i].thread, std::this_thread::get_id());
    EXPECT_EQ(mainCalls[i].count, i + 1);  // a copy of each bag, in firing order
  }
  // The queue was emptied by the first delivery, so the second delivers nothing.
  EXPECT_EQ(events.DeliverPostedEvents(), 0);
  events.ClearMainThread();
}

TEST(EventSystemMainThread, OnTheMainThreadOrWithNoneNamedEveryHandlerRunsAtOnceInGroupOrder) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named);
    EventSystem events;
    if (named) events.SetMainThread();
    Calls calls;
    // The groups are 2, 1 and 0; when handlers run at once, the order follows the groups
    // regardless of handler kind.
    events.RegisterMainThreadHandlerWithPriority("Tick", 2, Recorder(calls, "main2"));
    events.RegisterHandlerWithPriority("Tick", 1, Recorder(calls, "plain1"));
    events.RegisterMainThreadHandler("Tick", Recorder(calls, "main0"));

    events.FireEvent("Tick");
    EXPECT_EQ(calls, (Calls{"main0", "plain1", "main2"}));
    EXPECT_EQ(events.GetPostedEventCount(), 0u);
    if (!named) {
      // No main thread: a worker calls them itself.
      calls.clear();
      // With no main thread named, the worker runs the main-thread handlers itself and nothing is
      // posted.
      std::thread worker([&] { events.FireEvent("Tick"); });
      worker.join();
      EXPECT_EQ(calls, (Calls{"main0", "plain1", "main2"}));
      EXPECT_EQ(events.GetPostedEventCount(), 0u);
    }
  }
}

TEST(EventSystemMainThread, APostedCallIsDroppedWhenItsHandlerWentAwayBeforeDelivery) {
  struct Case {
    const char* name;
    bool destroyOwner;  // else the connection is disconnected
  };
  for (const Case& c : {Case{"owner destroyed", true}, Case{"disconnected", false}}) {
    SCOPED_TRACE(c.name);
    EventSystem events;
    events.SetMainThread();
    std::vector<ThreadedCall> calls;
    auto gone = std::make_unique<ThreadedListener>(calls, "gone");
    ThreadedListener stays(calls, "stays");
    EventConnection goneConnection = events.RegisterMainThreadHandler(
        "Refresh", boost::bind(&ThreadedListener::OnEvent, gone.get(), boost::placeholders::_1));
    events.RegisterMainThreadHandler("Refresh",
                                     boost::bind(&ThreadedListener::OnEvent, &stays, boost::placeholders::_1));

    FireOnWorker(events, "Refresh", {5});
    // Two main-thread handlers and one firing make two posted calls.
    EXPECT_EQ(events.GetPostedEventCount(), 2u);
    if (c.destroyOwner) {
      gone.reset();
    } else {
      goneConnection.disconnect();
    }
    // Only "stays" runs: the call for "gone" is dropped both when its owner was destroyed and when
    // it was disconnected.
    EXPECT_EQ(events.DeliverPostedEvents(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].label, "stays");
    EXPECT_EQ(calls[0].count, 5);
  }
}

TEST(EventSystemMainThread, ClearingTheMainThreadDropsWhatIsStillPosted) {
  EventSystem events;
  events.SetMainThread();
  Calls calls;
  events.RegisterMainThreadHandler("Late", Recorder(calls, "late"));
  FireOnWorker(events, "Late", {1, 2});
  EXPECT_EQ(events.GetPostedEventCount(), 2u);
  // The two posted calls are discarded unrun. Afterwards IsOnMainThread reports true on this
  // thread.
  events.ClearMainThread();
  EXPECT_EQ(events.GetPostedEventCount(), 0u);
  EXPECT_EQ(events.DeliverPostedEvents(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(events.IsOnMainThread());
}

TEST(EventSystemMainThread, WorkersFiringWhileTheMainThreadDeliversLoseNoCallAndTouchNothingOffIt) {
  EventSystem events;
  events.SetMainThread();
  // Plain state, touched only by the main-thread handler: a call on a worker
  // would be a data race (seen by ThreadSanitizer) and a wrong thread here.
  int delivered = 0;
  bool offMainThread = false;
  const std::thread::id mainThread = std::this_thread::get_id();
  events.RegisterMainThreadHandler("Progress", [&](const NamedParams&) {
    ++delivered;
    offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
  });
  constexpr int kWorkers = 3;
  constexpr int kFirings = 400;
  std::atomic<int> running{kWorkers};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < kFirings; ++i) events.FireEvent("Progress");
      --running;
    });
  }
  while (running.load() > 0) events.DeliverPostedEvents();
  for (std::thread& worker : workers) worker.join();
  events.DeliverPostedEvents();
  EXPECT_EQ(delivered, kWorkers * kFirings);
  EXPECT_FALSE(offMainThread);
}

TEST(EventSystem, GetReturnsOneSystem) {
  // This is the shared instance that the DebugTimerTest fixture subscribes to.
  EXPECT_EQ(&EventSystem::Get(), &EventSystem::Get());
}

}  // namespace
}  // namespace tesk
