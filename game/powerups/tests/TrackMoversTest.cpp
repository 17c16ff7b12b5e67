// The scorpion and the track blocker on a long straight track (sections A,
// B, C of 1000 units each, the trains entering A and leaving through C),
// with real trains and a manual clock.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/powerups/Scorpion.h"
#include "game/powerups/TrackBlocker.h"

namespace tesk {
namespace {

// One frame at 60 frames per second.
constexpr double kFrame = 1.0 / 60.0;

// Named events in order; sounds as "PlaySound <name>" / "StopSound <name>".
class Journal {
 public:
  // Each handler captures this. Because the scoped_connection objects disconnect when they are
  // destroyed, no handler outlives its Journal. Each line is the event name, followed by the
  // event's Name and EffectName parameters when present, e.g. "PlaySound ScorpionMove".
  explicit Journal(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string line = name;
        std::string sound;
        if (params.Get("Name", &sound) == NamedParams::kFound) line += " " + sound;
        std::string effect;
        if (params.Get("EffectName", &effect) == NamedParams::kFound) line += " " + effect;
        lines.push_back(line);
      }));
    }
  }
  // Counts whole-line matches only, so "PlaySound X" does not match "PlaySound XY".
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// Finds positions and trains on the three-section straight track built by TrainFixture.
class TrackMoversTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // Builds a position at the given distance into the named section.
  TrackPosition At(const char* section, float distance) const {
    TrackPosition p;
    p.Set(track->FindSectionByName(section), 0, distance);
    return p;
  }
  // Returns non-owning pointers. The fixture's vector keeps ownership, so pushes made after the
  // call are not in the returned list.
  std::vector<Train*> Trains() const {
    std::vector<Train*> list;
    for (const auto& t : trains) list.push_back(t.get());
    return list;
  }
  // Runs the scorpion as the scene does, frame by frame, until it is done
  // (or the frames run out); answers the frames taken.
  int RunScorpion(Scorpion& scorpion, int maxFrames = 600) {
    // Each frame calls Update before EatFrom, as the scene does. It returns -1 when the frames run
    // out first: 600 frames is 10 seconds.
    for (int frame = 1; frame <= maxFrames; ++frame) {
      scorpion.Update(kFrame);
      if (scorpion.EatFrom(Trains())) return frame;
    }
    return -1;
  }
  std::vector<std::unique_ptr<Train>> trains;
};

TEST_F(TrackMoversTest, AScorpionStandsAtTheEndAheadOfItsStartAndRunsBack) {
  Journal journal({"PlaySound", "StopSound"});
  {
    Scorpion scorpion(10, At("A", 300.0f), track.get(), PLAYER_1);
    // The start position given is ignored: the scorpion begins at the track's far end, 3000 units,
    // heading back at 1000 units a second.
    EXPECT_EQ(scorpion.GetTrackPosition().GetSection(), track->FindSectionByName("C"));
    EXPECT_NEAR(scorpion.GetTrackPosition().GetDistanceFromStart(), 3000.0f, 0.01f);
    EXPECT_FLOAT_EQ(scorpion.GetVelocity(), -1000.0f);
    EXPECT_EQ(scorpion.GetPlayer(), PLAYER_1);
    EXPECT_FALSE(scorpion.IsFinished());
    scorpion.Update(0.5);
    // After half a second it has moved 500 units back, to 2500.
    EXPECT_NEAR(scorpion.GetTrackPosition().GetDistanceFromStart(), 2500.0f, 0.01f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"PlaySound ScorpionMove"}));
  }
  EXPECT_EQ(journal.Count("StopSound ScorpionMove"), 1) << "its sound ends with it";
}

TEST_F(TrackMoversTest, AScorpionEatsUpToItsLimitAndSparesThePusher) {
  struct Case {
    const char* name;
    std::vector<std::string> train;
    Players player;
    int limit;
    const char* left;
    int eaten;
    bool ranOff;  // finished by running off the start, not by being full
  };
  // It eats from the tail end: with limit two, "P red blue green red blue" keeps "P red blue
  // green". Once a train is down to its pusher, the eaten count reads as the limit (5, not 3).
  const Case cases[] = {
      {"three balls, limit five", {"P", "red", "blue", "green"}, PLAYER_1, 5, "P", 5, false},
      {"five balls, limit two", {"P", "red", "blue", "green", "red", "blue"}, PLAYER_1, 2, "P red blue green", 2, false},
      {"only a pusher", {"P"}, PLAYER_1, 5, "P", 5, false},
      {"limit zero", {"P", "red", "blue"}, PLAYER_1, 0, "P red blue", 0, false},
      // The second player's scorpion counts nothing: it eats what it meets
      // and ends at the start of the track.
      {"second player", {"P", "red", "blue", "green", "red", "blue"}, PLAYER_2, 2, "P", 0, true},
  };
  for (const Case& c : cases) {
    trains.clear();
    // Each case rebuilds the single train, owned by the player of that case.
    trains.push_back(Make(c.train, 500.0f, 1, c.player));
    Journal journal({"PlaySound"});
    Scorpion scorpion(c.limit, trains[0]->GetTailPosition(), track.get(), c.player);
    const int frames = RunScorpion(scorpion);
    ASSERT_GT(frames, 0) << c.name;
    EXPECT_TRUE(scorpion.IsFinished()) << c.name;
    EXPECT_EQ(Names(*trains[0]), c.left) << c.name;
    EXPECT_EQ(scorpion.GetEaten(), c.eaten) << c.name;
    EXPECT_EQ(scorpion.GetTrackPosition().GetDistance() < 0.0f, c.ranOff) << c.name;
    // The balls actually removed. The first player hears one CollapseScarab per ball, the second
    // player hears none.
    const int balls = static_cast<int>(c.train.size()) - trains[0]->GetNumPieces();
    EXPECT_EQ(journal.Count("PlaySound CollapseScarab"), c.player == PLAYER_1 ? balls : 0) << c.name;
  }
}

// Both checks call EatFrom directly, without moving the scorpion.
TEST_F(TrackMoversTest, AScorpionIsDoneAtOnceWhenATrainIsDownToItsPusherOrTheLimitIsZero) {
  trains.push_back(Make({"P"}, 500.0f));
  Scorpion lone(7, trains[0]->GetTailPosition(), track.get(), PLAYER_1);
  // A train that is only a pusher ends it at once, and the eaten count reads as the limit.
  EXPECT_TRUE(lone.EatFrom(Trains())) << "tested once, without moving";
  EXPECT_EQ(lone.GetEaten(), 7);

  Scorpion none(0, trains[0]->GetTailPosition(), track.get(), PLAYER_1);
  // With limit zero, EatFrom ends the scorpion only when it is given some train. With an empty
  // list it keeps going.
  EXPECT_FALSE(none.EatFrom({})) << "without a train nothing ends it";
  EXPECT_TRUE(none.EatFrom(Trains()));
}

// It passes the second player's train and runs off the start of the track, at a negative distance.
TEST_F(TrackMoversTest, AScorpionLeavesTheOtherPlayersTrainsAlone) {
  trains.push_back(Make({"P", "red", "blue"}, 500.0f, 1, PLAYER_2));
  Scorpion scorpion(5, At("A", 500.0f), track.get(), PLAYER_1);
  RunScorpion(scorpion);
  EXPECT_TRUE(scorpion.IsFinished());
  EXPECT_LT(scorpion.GetTrackPosition().GetDistance(), 0.0f);
  EXPECT_EQ(Names(*trains[0]), "P red blue");
}

// --- the track blocker -----------------------------------------------------------

class TrackBlockerTest : public TrackMoversTest {
 protected:
  // A forward train whose lead stands at `lead` units into section B.
  std::unique_ptr<Train> MakeInB(const std::vector<std::string>& names, float lead, Players player) {
    traintest::ListStrategy strategy(names, track->FindSectionByName("B"), lead, 1);
    // The strategy is a local whose address is passed to the Train constructor.
    return std::make_unique<Train>(track.get(), &strategy, player, TRAIN_FACING_FORWARD, 25);
  }
  // Trains are supplied through a callback, so trains pushed after the drop are still seen by the
  // blocker.
  std::unique_ptr<TrackBlocker> Drop(const char* section, Players player = PLAYER_1) {
    return std::make_unique<TrackBlocker>(track->FindSectionByName(section), [this] { return Trains(); }, player);
  }
  static void Run(TrackBlocker& blocker, double seconds) {
    // The 1e-9 margin stops float drift in t from adding an extra frame, so 0.5 seconds runs
    // exactly 30 frames.
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) blocker.Update(kFrame);
  }
};

// It starts 20 units into C, at 2020, and rests 8 units before C, at 1992 in B, which is 28 units
// behind its start.
TEST_F(TrackBlockerTest, ItStartsTwentyIntoTheEndSectionAndRestsEightBeforeIt) {
  auto blocker = Drop("C");
  EXPECT_NEAR(blocker->GetTrackPosition().GetDistanceFromStart(), 2020.0f, 0.01f);
  EXPECT_NEAR(blocker->GetStopPosition().GetDistanceFromStart(), 1992.0f, 0.01f);
  EXPECT_EQ(blocker->GetStopPosition().GetSection(), track->FindSectionByName("B"));
  Run(*blocker, 0.5);
  // At 30 units a second, half a second takes it 15 units, from 2020 to 2005.
  EXPECT_NEAR(blocker->GetTrackPosition().GetDistanceFromStart(), 2005.0f, 0.1f) << "30 units a second";
  Run(*blocker, 2.0);
  // Two more seconds would take it 60 units, but it stops at its rest point.
  EXPECT_NEAR(blocker->GetTrackPosition().GetDistanceFromStart(), 1992.0f, 0.01f) << "and there it stays";
  EXPECT_FALSE(blocker->IsFinished());
  EXPECT_FLOAT_EQ(blocker->GetDepth(), 2.0f);
}

// Section B is only 12 units long, so the blocker starts at B's end, 1012, and rests 28 units
// behind, at 984.
TEST_F(TrackBlockerTest, InASectionShorterThanTwentyItStartsAtItsEnd) {
  std::string data = "StartSpeed A 100\nEndSpeed B 100\n";
  track = tracktest::MakeTrack(
      "Verts { Vert 0 300 0  Vert 1000 300 0  Vert 1012 300 0 }\nSections { \"A\" { 0 1 }  \"B\" { 1 2 } }\n",
      &data);
  auto blocker = Drop("B");
  EXPECT_NEAR(blocker->GetTrackPosition().GetDistanceFromStart(), 1012.0f, 0.01f);
  EXPECT_NEAR(blocker->GetStopPosition().GetDistanceFromStart(), 984.0f, 0.01f);
}

// With no section, the blocker has no track position, its expiry posts no effect, and the train it
// could see stays whole.
TEST_F(TrackBlockerTest, WithoutASectionItIsNotPlacedAndItsExpiryBreaksNothing) {
  trains.push_back(Make({"P", "red", "blue"}, 60.0f));
  TrackBlocker blocker(nullptr, [this] { return Trains(); }, PLAYER_1);
  EXPECT_EQ(blocker.GetTrackPosition().GetSection(), nullptr);
  blocker.Update(kFrame);
  Journal journal({"PlayEffect"});
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  EXPECT_TRUE(blocker.IsFinished());
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_EQ(Names(*trains[0]), "P red blue");
}

TEST_F(TrackBlockerTest, BlinkingAlternatesRedAndNormalPhasesUntilToldToStop) {
  auto blocker = Drop("C");
  Rgba colour;
  // The normal colour has full alpha even for reflections, and it is not the blink red.
  blocker->GetShadowColor(colour, true);
  EXPECT_EQ(colour.a, 255) << "full alpha, also for reflections";
  EXPECT_NE(colour, Rgba(255, 0, 0, 255));

  NamedParams rate;
  rate.Set("BlinkOnTime", 0.5);
  rate.Set("BlinkOffTime", 0.25);
  EventSystem::Get().FireEvent("SetTrainBlockerBlinkRate", &rate);
  // Steps of 1/16 s: red from the first update for 0.5 s, then normal for
  // 0.25 s, and so on.
  std::string phases;
  // With steps of 1/16 s, 0.5 s of red is 8 steps and 0.25 s of normal colour is 4 steps.
  for (int step = 0; step < 24; ++step) {
    blocker->Update(0.0625);
    phases += blocker->IsRed() ? 'R' : '.';
  }
  EXPECT_EQ(phases, "RRRRRRRR....RRRRRRRR....");
  // The 25th step begins the next red phase.
  blocker->Update(0.0625);
  ASSERT_TRUE(blocker->IsRed());
  blocker->GetShadowColor(colour, false);
  EXPECT_EQ(colour, Rgba(255, 0, 0, 255));

  // A missing time keeps the stored one.
  NamedParams onlyOn;
  onlyOn.Set("BlinkOnTime", 0.1);
  EventSystem::Get().FireEvent("SetTrainBlockerBlinkRate", &onlyOn);
  // Stopping the blink clears the red at once, and later updates leave it off.
  EventSystem::Get().FireEvent("TrainBlockerStopBlinking");
  EXPECT_FALSE(blocker->IsRed());
  EXPECT_FALSE(blocker->IsBlinking());
  blocker->Update(0.0625);
  EXPECT_FALSE(blocker->IsRed()) << "stopped in the normal colour";
  // The rate event with no parameters restarts the blink with the stored times. Red now lasts 0.1
  // s, which covers 2 steps, and normal lasts 0.25 s, which covers 4 steps.
  EventSystem::Get().FireEvent("SetTrainBlockerBlinkRate");
  phases.clear();
  for (int step = 0; step < 10; ++step) {
    blocker->Update(0.0625);
    phases += blocker->IsRed() ? 'R' : '.';
  }
  EXPECT_EQ(phases, "RR....RR..") << "red 0.1 s (the new time), normal 0.25 s (the kept one)";
}

TEST_F(TrackBlockerTest, ItBreaksItsPlayersArrivingBallsAndExplodesAtTheEnd) {
  // Both trains' leads stand where the blocker comes to rest.
  trains.push_back(MakeInB({"P", "red", "blue", "green"}, 992.0f, PLAYER_1));
  trains.push_back(MakeInB({"P", "yellow", "purple"}, 992.0f, PLAYER_2));
  Journal journal({"PlaySound", "OnPowerupTrainBlockerDestroyedBall", "PlayEffect"});
  auto blocker = Drop("C", PLAYER_1);
  // 1.5 s is enough to cover the 28 units from start to rest at 30 units a second, which takes
  // about 0.93 s.
  Run(*blocker, 1.5);
  EXPECT_LT(trains[0]->GetNumPieces(), 4) << "its player's lead ball broke";
  const int broken = 4 - trains[0]->GetNumPieces();
  // Each broken ball posts one destroyed-ball event and one Collapse1 sound.
  EXPECT_EQ(journal.Count("OnPowerupTrainBlockerDestroyedBall"), broken);
  EXPECT_EQ(journal.Count("PlaySound Collapse1"), broken);
  EXPECT_EQ(Names(*trains[1]), "P yellow purple") << "the other player's balls pass unharmed";

  journal.lines.clear();
  // Expiry stops the blocker, plays one explosion effect and one sound, and reduces both players'
  // trains to their pushers.
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  EXPECT_TRUE(blocker->IsFinished());
  EXPECT_FLOAT_EQ(blocker->GetVelocity(), 0.0f);
  EXPECT_EQ(journal.Count("PlayEffect TrackBlocker_explode"), 1);
  EXPECT_EQ(journal.Count("PlaySound CollapseFireball"), 1);
  EXPECT_EQ(Names(*trains[1]), "P") << "the explosion takes either player's balls within 100 units";
  EXPECT_EQ(Names(*trains[0]), "P");

  // A finished blocker breaks nothing more and does not explode twice.
  journal.lines.clear();
  // The callback lets the finished blocker see this new train. It must still leave the train
  // whole.
  trains.push_back(MakeInB({"P", "red"}, 992.0f, PLAYER_1));
  blocker->Update(kFrame);
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  EXPECT_EQ(Names(*trains[2]), "P red");
  EXPECT_TRUE(journal.lines.empty());
}

// The second player's blocker still breaks that player's balls, but it posts neither sounds nor
// destroyed-ball events.
TEST_F(TrackBlockerTest, TheSecondPlayersBlockerBreaksBallsSilently) {
  trains.push_back(MakeInB({"P", "red", "blue"}, 992.0f, PLAYER_2));
  Journal journal({"PlaySound", "OnPowerupTrainBlockerDestroyedBall"});
  auto blocker = Drop("C", PLAYER_2);
  Run(*blocker, 1.5);
  EXPECT_LT(trains[0]->GetNumPieces(), 3);
  EXPECT_TRUE(journal.lines.empty());
}

}  // namespace
}  // namespace tesk
