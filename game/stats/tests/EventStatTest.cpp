// The event statistics: what each kind makes of its events (missing and
// mistyped parameters, the second player), start values, saved values, and
// the wrappers' chains.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/profile/ProfileStreams.h"
#include "game/playfield/Players.h"
#include "game/stats/EventStatKinds.h"
#include "game/stats/EventStatWrappers.h"
#include "game/stats/tests/StatTestSupport.h"

namespace tesk {
namespace {

using namespace stattests;
using Make = std::function<std::unique_ptr<EventStat>()>;

// Each factory builds a fresh statistic on every call, so a case can build one to fire at and a
// second, untouched one whose value is the start value that Reset must bring back.
Make Count() {
  return [] { return std::make_unique<EventStatCount>("E"); };
}
Make CountIf(const char* expected) {
  // The expected text is captured as a pointer; the literals passed at the call sites last for the
  // whole program, so the lambda may run after CountIf has returned.
  return [expected] { return std::make_unique<EventStatCountIf>("E", "Difficulty", expected); };
}
template <class Kind>
Make Valued() {
  // Used for the kinds that read the numeric parameter "P" of event "E"; Kind must take an event
  // name and a parameter name.
  return [] { return std::make_unique<Kind>("E", "P"); };
}
// An empty notification fires no notification event, as the quiet flag in
// AFlagNotifiesOnceUntilReset shows.
Make Flag(const char* notification = "", const char* name = "") {
  return [=] { return std::make_unique<EventStatBool>("E", notification, name); };
}

// The add cases show clamping at both ends: three INT32_MAX amounts sum to 6442450941, past 2^32 -
// 1, so the value stays at 0xFFFFFFFF, and a later -5 lowers it from there to 0xFFFFFFFA; 5 then
// -7 stops at 0 rather than going negative. Min starts at 4294967295, so any value it reads lowers
// it.
TEST(EventStatKindsTest, EachKindReadsItsParameterAndTreatsMissingOrMistypedAsTheStartOfItsRead) {
  struct Case {
    const char* what;
    Make make;
    std::vector<NamedParams> events;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"count: no Player", Count(), {Bag()}, 1},
      {"count: first player and none", Count(), {Bag("Player", PLAYER_1), Bag("Player", PLAYER_NONE)}, 2},
      {"count: second player ignored", Count(), {Bag("Player", PLAYER_2)}, 0},
      {"count: Player as int is no player", Count(), {Bag("Player", 2)}, 1},
      {"count-if: any case", CountIf("Easy"), {Bag("Difficulty", "eAsY"), Bag("Difficulty", std::string("EASY"))}, 2},
      {"count-if: trailing blank", CountIf("Easy"), {Bag("Difficulty", "Easy ")}, 0},
      {"count-if: missing", CountIf("Easy"), {Bag(), Bag("Other", "Easy")}, 0},
      {"count-if: not text", CountIf("Easy"), {Bag("Difficulty", 1)}, 0},
      {"add: signed amounts", Valued<EventStatAdd>(), {Bag("P", 5), Bag("P", -2)}, 3},
      {"add: below 0 stops at 0", Valued<EventStatAdd>(), {Bag("P", 5), Bag("P", -7)}, 0},
      {"add: the most negative gift gives nothing", Valued<EventStatAdd>(), {Bag("P", INT32_MIN)}, 0},
      {"add: past 2^32 stays at the top", Valued<EventStatAdd>(),
       {Bag("P", INT32_MAX), Bag("P", INT32_MAX), Bag("P", INT32_MAX)}, 0xFFFFFFFFu},
      {"add: down from the top", Valued<EventStatAdd>(),
       {Bag("P", INT32_MAX), Bag("P", INT32_MAX), Bag("P", INT32_MAX), Bag("P", -5)}, 0xFFFFFFFAu},
      {"add: unsigned or missing adds 0", Valued<EventStatAdd>(), {Bag("P", 4), Bag("P", 5u), Bag()}, 4},
      {"max: largest", Valued<EventStatMax>(), {Bag("P", 3u), Bag("P", 0x90000000u), Bag("P", 5u)}, 0x90000000u},
      {"max: missing or signed keeps", Valued<EventStatMax>(), {Bag("P", 7u), Bag(), Bag("P", 9)}, 7},
      {"min: none seen", Valued<EventStatMin>(), {}, 4294967295u},
      {"min: smallest", Valued<EventStatMin>(), {Bag("P", 9u), Bag("P", 4u), Bag("P", 6u)}, 4},
      {"min: missing or signed keeps", Valued<EventStatMin>(), {Bag("P", 9u), Bag(), Bag("P", 1)}, 9},
      {"min: missing alone keeps the start", Valued<EventStatMin>(), {Bag()}, 4294967295u},
      {"set: last", Valued<EventStatSet>(), {Bag("P", 9u), Bag("P", 4u)}, 4},
      {"set: missing sets 0", Valued<EventStatSet>(), {Bag("P", 9u), Bag()}, 0},
      {"set: signed sets 0", Valued<EventStatSet>(), {Bag("P", 9u), Bag("P", 3)}, 0},
      {"bool: set by any event", Flag(), {Bag("Player", PLAYER_2)}, 1},
      {"bool: none", Flag(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stat = c.make();
    // Connect must come before the events, since an unconnected statistic is not registered for
    // "E".
    stat->Connect();
    // An empty event list leaves the statistic at its start value, as "min: none seen" and "bool:
    // none" check.
    for (const NamedParams& params : c.events) Fire("E", params);
    EXPECT_EQ(stat->GetValue(), c.expected);
    // Reset brings back the start value, and the statistic keeps counting.
    stat->Reset();
    // Comparing with a never-fired statistic from the same factory covers Min's 4294967295 start
    // as well as the 0 of the others.
    EXPECT_EQ(stat->GetValue(), c.make()->GetValue());
    // Reset clears the value but keeps the registration that Connect made.
    EXPECT_TRUE(stat->IsConnected());
  }
}

TEST(EventStatKindsTest, ReadBinaryTakesFourLittleEndianBytesAndRefusesAShortChunk) {
  struct Case {
    const char* what;
    Make make;
    std::string bytes;
    bool read;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"count", Count(), std::string("\x78\x56\x34\x12", 4), true, 0x12345678u},
      {"min stores its start", Valued<EventStatMin>(), std::string("\xff\xff\xff\xff", 4), true, 4294967295u},
      {"bool: 2,0,0,0 sets the flag", Flag(), std::string("\x02\x00\x00\x00", 4), true, 1},
      {"bool: a high byte sets the flag", Flag(), std::string("\x00\x00\x00\x80", 4), true, 1},
      {"bool: zero clears", Flag(), std::string(4, '\0'), true, 0},
      {"three bytes leave the value", Valued<EventStatSet>(), std::string("\x01\x02\x03", 3), false, 0},
      {"wrapper passes to its inner statistic",
       [] { return std::make_unique<EventStatReset>(std::make_unique<EventStatCount>("E"), "R"); },
       std::string("\x07\x00\x00\x00", 4), true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stat = c.make();
    // The value before the read is kept so that a refused read can be shown to leave it unchanged:
    // the three-byte chunk leaves Set's 0.
    const std::uint32_t before = stat->GetValue();
    ProfileInput input(c.bytes);
    // ReadBinary reports whether it took a whole four-byte value; a short chunk is refused without
    // marking the input as failed.
    EXPECT_EQ(stat->ReadBinary(input), c.read);
    EXPECT_EQ(stat->GetValue(), c.read ? c.expected : before);
    EXPECT_FALSE(input.Failed());
  }
  // A cleared flag that was set reads back cleared.
  auto flag = Flag()();
  flag->Connect();
  // The event sets the flag first, so reading zero shows that a read clears the flag as well as
  // setting it.
  Fire("E");
  const std::string zeroBytes(4, '\0');  // the input only views its bytes
  ProfileInput zero(zeroBytes);
  ASSERT_TRUE(flag->ReadBinary(zero));
  EXPECT_EQ(flag->GetValue(), 0u);
}

TEST(EventStatKindsTest, AFlagNotifiesOnceUntilReset) {
  FiredEvents fired({"Notice", "E"});
  EventStatBool flag("E", "Notice", "#Key");
  flag.Connect();
  Fire("E");
  Fire("E");
  // The first "E" sets the flag and fires "Notice" carrying the name, recorded as "Notice #Key";
  // the second "E" finds the flag already set and adds no notice.
  EXPECT_EQ(fired.Take(), (std::vector<std::string>{"E", "Notice #Key", "E"}));
  // Reset clears the flag, so the next "E" notifies again.
  flag.Reset();
  Fire("E");
  EXPECT_EQ(fired.Take(), (std::vector<std::string>{"E", "Notice #Key"}));

  // Without a notification event it only sets its flag.
  EventStatBool quiet("Q", "", "#Key");
  quiet.Connect();
  Fire("Q");
  EXPECT_EQ(quiet.GetValue(), 1u);
  EXPECT_TRUE(fired.Take().empty());
}

TEST(EventStatKindsTest, DeletingAConnectedStatisticDisconnectsIt) {
  auto stat = std::make_unique<EventStatCount>("E");
  stat->Connect();
  // Destroying a connected statistic must remove its registration; otherwise the following Fire
  // would reach the deleted object.
  stat.reset();
  Fire("E");  // would call into freed memory (sanitizer build)
  auto again = std::make_unique<EventStatCount>("E");
  again->Connect();
  // A second Connect must not register again; a double registration would count one "E" as 2.
  again->Connect();  // already connected: still one registration
  Fire("E");
  EXPECT_EQ(again->GetValue(), 1u);
}

// An achievement over a counter of its own event, as the definitions build it.
std::unique_ptr<EventStatAchievement> AtLeast(std::uint32_t threshold) {
  // The achievement wraps the counter and listens to "E" itself, firing "Req" whenever the
  // counter's value compared with the threshold by StatCompareGreaterOrEqual holds.
  return std::make_unique<EventStatAchievement>(std::make_unique<EventStatCount>("E"), "E", threshold, "Req",
                                                StatCompareGreaterOrEqual);
}

TEST(EventStatWrappersTest, AnAchievementFiresOnTheEventThatMeetsItsThresholdAndOnEveryLaterOne) {
  FiredEvents fired({"Req"});
  auto check = AtLeast(1000);
  check->Connect();
  // 999 events leave the count one below 1000, so no "Req" is fired yet.
  for (int i = 0; i < 999; ++i) Fire("E");
  EXPECT_TRUE(fired.Take().empty());
  Fire("E");
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});
  EXPECT_EQ(check->GetValue(), 1000u);
  // The achievement does not latch: every further "E" with the count at or past the threshold
  // fires "Req" again.
  Fire("E");
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});
}

TEST(EventStatWrappersTest, AnEqualZeroCheckOverAFlagFiresWhileTheFlagIsClear) {
  FiredEvents fired({"Req"});
  // With StatCompareEqual against 0, each "Fanfare" fires "Req" while the inner flag is 0; one
  // "Miss" sets the flag to 1 and stops it until Reset clears the flag.
  EventStatAchievement check(std::make_unique<EventStatBool>("Miss", "", ""), "Fanfare", 0, "Req", StatCompareEqual);
  check.Connect();
  Fire("Fanfare");
  Fire("Fanfare");
  EXPECT_EQ(fired.Take().size(), 2u);
  Fire("Miss");
  Fire("Fanfare");
  EXPECT_TRUE(fired.Take().empty());
  check.Reset();
  Fire("Fanfare");
  EXPECT_EQ(fired.Take().size(), 1u);
}

// The wrapper and its counter both listen to "E"; in every connect order the check must run after
// the counter has counted, so the first "E" (count 1) fires nothing and the second (count 2) fires
// "Req".
TEST(EventStatWrappersTest, AWrapperSeesTheCountOfTheSameEventWhateverTheConnectOrder) {
  // The ways its counter may come to be connected: by the wrapper, before
  // it, and again after a DisconnectAll.
  struct Case {
    const char* what;
    std::function<void(EventStatAchievement&)> connect;
  };
  const Case cases[] = {
      {"wrapper connects its counter", [](EventStatAchievement& w) { w.Connect(); }},
      {"counter first",
       [](EventStatAchievement& w) {
         // Connecting the counter before the wrapper must not register it twice, or one "E" would
         // count 2 and meet the threshold at once.
         w.GetInner().Connect();
         w.Connect();
       }},
      {"connected again",
       [](EventStatAchievement& w) {
         w.Connect();
         // DisconnectAll drops the registrations of both the wrapper and its counter, so the next
         // Connect must register both again.
         w.DisconnectAll();
         w.Connect();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiredEvents fired({"Req"});
    auto check = AtLeast(2);
    c.connect(*check);
    Fire("E");
    EXPECT_TRUE(fired.Take().empty());
    Fire("E");
    EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});
    EXPECT_EQ(check->GetValue(), 2u);
  }
}

TEST(EventStatWrappersTest, DisconnectAllStopsAWholeChainAndConnectRestoresIt) {
  FiredEvents fired({"Req"});
  // A reset over an achievement over a counter: three statistics, one chain.
  auto chain = std::make_unique<EventStatReset>(AtLeast(1), "R");
  // The cast relies on AtLeast having put an EventStatAchievement inside the reset wrapper.
  auto& check = static_cast<EventStatAchievement&>(chain->GetInner());
  EventStat& counter = check.GetInner();
  // Connecting the outermost wrapper connects every statistic of the chain, as the next check
  // confirms.
  chain->Connect();
  EXPECT_TRUE(chain->IsConnected() && check.IsConnected() && counter.IsConnected());
  Fire("E");
  // A wrapper's value is its inner statistic's, passed down through the achievement to the
  // counter.
  EXPECT_EQ(chain->GetValue(), 1u);
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});

  chain->DisconnectAll();
  EXPECT_FALSE(chain->IsConnected() || check.IsConnected() || counter.IsConnected());
  Fire("E");
  // Disconnected, "R" no longer resets anything either, so the value stays at 1.
  Fire("R");
  EXPECT_EQ(chain->GetValue(), 1u);
  EXPECT_TRUE(fired.Take().empty());

  chain->Connect();
  EXPECT_TRUE(chain->IsConnected() && check.IsConnected() && counter.IsConnected());
  Fire("E");
  EXPECT_EQ(chain->GetValue(), 2u);
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});
  // "R" reaches the reset wrapper, which clears the chain's value down to the counter.
  Fire("R");
  EXPECT_EQ(chain->GetValue(), 0u);

  // Deleting the outer wrapper ends every connection of the chain.
  chain.reset();
  Fire("E");
  Fire("R");
  EXPECT_TRUE(fired.Take().empty());
}

TEST(EventStatWrappersTest, AResetWrapperResetsItsCounterEvenWhileTheCounterIsDisconnected) {
  EventStatReset run(std::make_unique<EventStatCount>("Match"), "NoMatch");
  run.Connect();
  Fire("Match");
  Fire("Match");
  // Only the counter is disconnected; the reset wrapper still listens to "NoMatch" and resets the
  // counter directly.
  run.GetInner().DisconnectAll();
  Fire("Match");
  // The third "Match" was not heard by the disconnected counter, so the count stays at 2.
  EXPECT_EQ(run.GetValue(), 2u);
  Fire("NoMatch");
  EXPECT_EQ(run.GetValue(), 0u);
}

// One record fed by two events: a maximum of a loss's and a win's seconds
// keeps the larger of both; disconnected, neither reaches it, and deleting
// it ends both connections.
TEST(EventStatWrappersTest, AnAlsoOnWrapperFeedsItsStatisticBothEventsUntilDisconnected) {
  // The max reads "S" of "Lost", and the wrapper also routes "Won" to the same inner statistic, so
  // 40, 60 and 50 from both events leave 60.
  auto longest = std::make_unique<EventStatAlsoOn>(std::make_unique<EventStatMax>("Lost", "S"), "Won");
  EventStat& inner = longest->GetInner();
  longest->Connect();
  EXPECT_TRUE(longest->IsConnected() && inner.IsConnected());
  Fire("Lost", Bag("S", 40u));
  Fire("Won", Bag("S", 60u));
  Fire("Lost", Bag("S", 50u));
  EXPECT_EQ(longest->GetValue(), 60u);
  longest->DisconnectAll();
  EXPECT_FALSE(longest->IsConnected() || inner.IsConnected());
  Fire("Won", Bag("S", 90u));
  Fire("Lost", Bag("S", 80u));
  // Neither 90 nor 80 reached the statistic while it was disconnected.
  EXPECT_EQ(longest->GetValue(), 60u);
  longest->Connect();
  // After reconnecting, 70 beats the kept 60.
  Fire("Won", Bag("S", 70u));
  EXPECT_EQ(longest->GetValue(), 70u);
  longest->Reset();
  EXPECT_EQ(longest->GetValue(), 0u);
  // Deleting the wrapper must remove both its own "Won" registration and the inner statistic's
  // "Lost" one, so the two later events reach nothing.
  longest.reset();
  Fire("Won", Bag("S", 5u));
  Fire("Lost", Bag("S", 5u));
}

TEST(EventStatThreadTest, AnEventOfALoaderThreadReachesTheStatisticsOnTheMainThreadInGroupOrder) {
  EventSystem& events = EventSystem::Get();
  // With a main thread set, an event fired on another thread is posted and only delivered when
  // DeliverPostedEvents runs on this thread.
  events.SetMainThread();
  FiredEvents fired({"Req"});
  auto check = AtLeast(1);
  check->Connect();
  std::thread loader([] { Fire("E"); });
  loader.join();
  EXPECT_EQ(check->GetValue(), 0u);  // nothing touched on the loader thread
  // Delivery runs the counter's posted call before the achievement's, so the check sees count 1
  // and fires "Req".
  events.DeliverPostedEvents();
  EXPECT_EQ(check->GetValue(), 1u);
  // The wrapper ran after its counter had counted: the threshold was met.
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"Req"});

  // A statistic deleted before its posted call is delivered is not called
  // (a player's statistics are rebuilt while a loader's event waits).
  std::thread again([] { Fire("E"); });
  again.join();
  // Deleting the check while its posted calls wait must drop them, so the delivery below reports 0
  // and fires nothing.
  check.reset();
  EXPECT_EQ(events.DeliverPostedEvents(), 0);
  EXPECT_TRUE(fired.Take().empty());
  // The event system is shared through EventSystem::Get, so the main-thread setting is undone for
  // the other tests.
  events.ClearMainThread();
}

}  // namespace
}  // namespace tesk
