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
  return [&calls, label](const NamedParams&) { calls.push_back(label); };
}

// A handler object that goes away; its connections must go with it.
class Listener : public boost::signals2::trackable {
 public:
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
  EXPECT_TRUE(params.IsEmpty());
  EXPECT_TRUE(events.GetEventNames().empty());
}

TEST(EventSystem, GroupsRunAscendingAndConnectionOrderWithinAGroup) {
  EventSystem events;
  Calls calls;
  events.RegisterHandlerWithPriority("E", 10000, Recorder(calls, "g10000"));
  events.RegisterHandlerWithPriority("E", 3, Recorder(calls, "g3"));
  events.RegisterHandler("E", Recorder(calls, "g0-first"));
  events.RegisterHandlerWithPriority("E", 1, Recorder(calls, "g1"));
  events.RegisterHandler("E", Recorder(calls, "g0-second"));
  events.RegisterHandlerWithPriority("E", 100, Recorder(calls, "g100"));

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
  EXPECT_EQ(events.GetEventNames(), std::vector<std::string>{"Owned"});
}

TEST(EventSystem, ReturnedConnectionDisconnects) {
  EventSystem events;
  Calls calls;
  EventConnection connection = events.RegisterHandler("E", Recorder(calls, "a"));
  {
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
  EXPECT_THROW(events.FireEvent("E"), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST(EventSystem, ListEventsLogsCountAndNamesInTableOrderInWhite) {
  EventSystem events;
  events.RegisterHandler("zeta", [](const NamedParams&) {});
  events.RegisterHandler("Alpha", [](const NamedParams&) {});
  events.GetOrCreateEvent("ALPHA");  // the same entry

  LogSystem& log = LogSystem::Get();
  const int before = log.GetLastConsoleLine();
  events.ListEvents();
  ScopedLock lock(log.GetConsoleLock());
  log.ScrollConsoleToNewest();
  const int last = log.GetLastConsoleLine();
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
    threads.emplace_back([&events, t] {
      for (int i = 0; i < kNamesPerThread; ++i) {
        events.GetOrCreateEvent("T" + std::to_string(t) + "_" + std::to_string(i));
        events.FireEvent("Shared");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(events.GetEventNames().size(), static_cast<std::size_t>(kThreads * kNamesPerThread + 1));
  EXPECT_EQ(fired.load(), kThreads * kNamesPerThread);
}

TEST(EventSystem, GetReturnsOneSystem) {
  EXPECT_EQ(&EventSystem::Get(), &EventSystem::Get());
}

}  // namespace
}  // namespace tesk
