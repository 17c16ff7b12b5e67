// Trains taking shots: where a shot lands, roll-in, matches and their
// events, chain reactions, and the sounds of hits and misses.
#include <gtest/gtest.h>

#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// Adds two helpers to the train fixture: shot building and a frame loop that checks the train's
// consistency.
class TrainShotTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // A shot of `flavor` just below piece `index` (list order), flying up.
  TrainShot ShotAt(Train& train, int index, const std::string& flavor, Vector2 offset = Vector2(0.0f, 40.0f),
                   Players player = PLAYER_1) {
    TrainShot shot;
    // The offset is added to the struck piece's screen position. The default (0, 40) starts the
    // shot 40 units lower on screen, since its upward velocity runs toward negative y.
    shot.position = train.At(index)->GetPosition() + offset;
    // The shot flies 800 units per second upward; the flight times in the tests below follow from
    // this speed.
    shot.velocity = Vector2(0.0f, -800.0f);
    shot.flavor = GamePieceFlavor::FromName(flavor, player);
    shot.player = player;
    return shot;
  }
  // Steps the train one frame at a time, 1/60 s by default. It stops at the first frame whose
  // consistency check reports a problem and names the pieces.
  void Run(Train& train, int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      train.Update(dt);
      const std::string problems = traintest::CheckConsistency(train);
      ASSERT_EQ(problems, "") << "frame " << i << ": " << Names(train);
    }
  }
};

// EvaluateShot takes the frame time by reference and shortens it to the moment of contact. Here
// the shot starts 100 units below blue and flies at 800 per second.
TEST_F(TrainShotTest, EvaluateShotFindsTheFirstPieceTouchedWithinTheFrame) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  TrainShot shot = ShotAt(*train, 2, "green", Vector2(0.0f, 100.0f));
  float seconds = 0.05f;  // 40 units of flight: not yet there
  EXPECT_EQ(train->EvaluateShot(shot, seconds), nullptr);
  // When nothing is touched, the time is left as given.
  EXPECT_EQ(seconds, 0.05f);
  seconds = 0.2f;  // 160 units: touches at 100 - 32 = 68
  EXPECT_EQ(train->EvaluateShot(shot, seconds), train->At(2));
  // The contact time is 68 / 800 = 0.085 s.
  EXPECT_NEAR(seconds, 68.0f / 800.0f, 1e-4f);
  // An unshootable piece is passed over (the shot grazes its neighbours).
  train->At(2)->SetShootable(false);
  seconds = 0.2f;
  TrainPiece* grazed = train->EvaluateShot(shot, seconds);
  EXPECT_TRUE(grazed == train->At(1) || grazed == train->At(3));
  // 0.125 s is 100 units of flight at 800 per second.
  EXPECT_NEAR(seconds, 0.125f, 1e-3f);
}

// Speed multiplier 0 freezes the train, so only matching changes it. A third blue beside two
// completes a run, and one frame fires the chain match, the shot match and, with reflectorsHit
// set, the reflector match, in that order.
TEST_F(TrainShotTest, ShotCompletingThreeFiresTheChainMatchThenTheShotMatch) {
  auto train = Make({"P", "red", "blue", "blue", "yellow"}, 500.0f);
  train->SetSpeedMultiplier(0.0f);
  EventRecorder events({"OnChainReactionMatch", "OnShotMatch", "OnShotNoMatch", "OnShotMatchFromReflector",
                        "OnDestroyedBall"});
  TrainShot shot = ShotAt(*train, 3, "blue");
  shot.reflectorsHit = 1;
  train->InsertShotBall(shot, train->At(3));
  // The shot ball goes behind the struck blue, so the three blues stand together.
  EXPECT_EQ(Names(*train), "P red blue blue blue yellow");
  Run(*train, 1);
  ASSERT_GE(events.Seen().size(), 5u);
  EXPECT_EQ(events.Seen()[0], "OnChainReactionMatch");
  EXPECT_EQ(events.Seen()[1], "OnShotMatch");
  EXPECT_EQ(events.Seen()[2], "OnShotMatchFromReflector");
  unsigned chain = 0;
  int pieces = 0;
  Players player = PLAYER_NONE;
  EXPECT_EQ(events.Params()[0].Get("NumChainReactions", &chain), NamedParams::kFound);
  EXPECT_EQ(events.Params()[0].Get("NumPieces", &pieces), NamedParams::kFound);
  EXPECT_EQ(events.Params()[0].Get("Player", &player), NamedParams::kFound);
  // The first match of a chain counts 1; it removes three blues and credits the shooter.
  EXPECT_EQ(chain, 1u);
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(player, PLAYER_1);
  EXPECT_EQ(Names(*train), "P red yellow");
  EXPECT_FALSE(train->At(2)->IsJoined()) << "a gap opens in front of the removed run";
}

// The balls a match destroys are its player's, as its points are: a
// rival's match in a battle takes balls (the train's own, a shot of the
// player's among them) that the player's count of balls never sees, and
// the player's match counts the rival's shot ball it takes.
TEST_F(TrainShotTest, TheBallsAMatchDestroysAreThePlayersWhoseMatchItIs) {
  // Each case names who shot the earlier blue (PLAYER_NONE means the train already had it) and who
  // shoots the third blue that completes the run.
  struct Case {
    const char* name;
    Players earlier;  // who shot the second blue in (none: the train's own)
    Players matcher;
  } const cases[] = {
      {"the rival's match of the train's balls", PLAYER_NONE, PLAYER_2},
      {"the rival's match with the player's shot ball", PLAYER_1, PLAYER_2},
      {"the player's match with the rival's shot ball", PLAYER_2, PLAYER_1},
      {"the player's match of the train's balls", PLAYER_NONE, PLAYER_1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto train = c.earlier == PLAYER_NONE ? Make({"P", "red", "blue", "blue", "yellow"}, 500.0f)
                                          : Make({"P", "red", "blue", "yellow"}, 500.0f);
    train->SetSpeedMultiplier(0.0f);
    // The earlier blue is shot in and given 60 frames to settle, so the train reads P red blue
    // blue yellow before the matching shot.
    if (c.earlier != PLAYER_NONE) {
      train->InsertShotBall(ShotAt(*train, 2, "blue", Vector2(0.0f, 40.0f), c.earlier), train->At(2));
      ASSERT_NO_FATAL_FAILURE(Run(*train, 60));
      ASSERT_EQ(Names(*train), "P red blue blue yellow");
    }
    EventRecorder events({"OnDestroyedBall"});
    train->InsertShotBall(ShotAt(*train, 3, "blue", Vector2(0.0f, 40.0f), c.matcher), train->At(3));
    ASSERT_NO_FATAL_FAILURE(Run(*train, 60));
    EXPECT_EQ(Names(*train), "P red yellow");
    // Three balls go: the two blues already in the train and the matching shot.
    ASSERT_EQ(events.Params().size(), 3u);
    for (const NamedParams& destroyed : events.Params()) {
      Players player = PLAYER_NONE;
      EXPECT_EQ(destroyed.Get("Player", &player), NamedParams::kFound);
      // Every destroyed ball reports the matcher, whoever shot it in or owned it.
      EXPECT_EQ(player, c.matcher);
    }
  }
}

// A green among red, blue and yellow makes no run. The roll-in checks for a match on each of the
// 60 frames, yet OnShotNoMatch must fire only once. The miss sound comes first, then the accuracy
// miss.
TEST_F(TrainShotTest, AShotMakingNoRunReportsNoMatchOncePerShotAndMisses) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  train->SetSpeedMultiplier(0.0f);
  EventRecorder events({"OnShotNoMatch", "OnShotAccuracyMiss", "PlaySound"});
  train->InsertShotBall(ShotAt(*train, 2, "green"), train->At(2));
  Run(*train, 60);
  int noMatch = 0;
  for (const std::string& e : events.Seen()) noMatch += e == "OnShotNoMatch";
  EXPECT_EQ(noMatch, 1) << "the roll-in checks every frame; the shot counts once";
  ASSERT_GE(events.Params().size(), 2u);
  std::string sound;
  events.Params()[0].Get("Name", &sound);
  EXPECT_EQ(sound, "CollideSpheresShotMissed");
  EXPECT_EQ(events.Seen()[1], "OnShotAccuracyMiss");
  // After 60 frames, the piece at index 3 has finished inserting.
  EXPECT_TRUE(train->At(3)->IsInserted());
}

// These sounds fire inside InsertShotBall itself, with no frame run. A shot next to its own colour
// plays the hit sound and any other shot the missed sound, and a PLAYER_2 shot adds "_glass". Only
// PLAYER_1's green also fires OnShotAccuracyMiss.
TEST_F(TrainShotTest, HitAndMissSoundsCarryTheShootersBallSetPostfix) {
  struct Case {
    const char* flavor;
    Players player;
    const char* sound;
  } cases[] = {{"blue", PLAYER_1, "CollideSpheresShotHit"},
               {"green", PLAYER_1, "CollideSpheresShotMissed"},
               {"blue", PLAYER_2, "CollideSpheresShotHit_glass"},
               {"green", PLAYER_2, "CollideSpheresShotMissed_glass"}};
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
    EventRecorder events({"PlaySound", "OnShotAccuracyMiss"});
    train->InsertShotBall(ShotAt(*train, 2, c.flavor, Vector2(0.0f, 40.0f), c.player), train->At(2));
    ASSERT_FALSE(events.Params().empty());
    std::string sound;
    events.Params()[0].Get("Name", &sound);
    EXPECT_EQ(sound, c.sound) << c.flavor << " " << c.player;
    // When the accuracy miss fires, it comes right after the sound.
    const bool accuracyMiss = events.Seen().size() > 1 && events.Seen()[1] == "OnShotAccuracyMiss";
    EXPECT_EQ(accuracyMiss, c.player == PLAYER_1 && std::string(c.flavor) == "green");
  }
}

// The shot's x offset from the struck piece picks the side. A positive offset goes in front, later
// in the list; zero or negative goes behind. A struck pusher always takes the shot in front, and a
// shot in front of the lead becomes the last entry.
TEST_F(TrainShotTest, WhereTheShotLands) {
  // Facing +1 along increasing x: "in front" is toward larger x.
  struct Case {
    const char* name;
    int struck;
    Vector2 offset;
    const char* expected;
  } cases[] = {
      {"from the lead side goes in front", 2, Vector2(10.0f, 30.0f), "P red blue green yellow"},
      {"from the tail side goes behind", 2, Vector2(-10.0f, 30.0f), "P red green blue yellow"},
      {"the exact side goes behind", 2, Vector2(0.0f, 30.0f), "P red green blue yellow"},
      {"the pusher takes it in front from any side", 0, Vector2(-10.0f, 30.0f), "P green red blue yellow"},
      {"in front of the lead: the new lead", 3, Vector2(10.0f, 30.0f), "P red blue yellow green"},
  };
  for (const auto& c : cases) {
    auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
    TrainPiece* added = train->InsertShotBall(ShotAt(*train, c.struck, "green", c.offset), train->At(c.struck));
    EXPECT_EQ(Names(*train), c.expected) << c.name;
    // A new piece joins at once but counts as inserted only after it has rolled in.
    EXPECT_TRUE(added->IsJoined()) << c.name;
    EXPECT_FALSE(added->IsInserted()) << c.name;
    EXPECT_EQ(added->GetInsertionOffset(),
              train->At(train->FindIndexForPiece(added))->GetInsertionOffset()) << c.name;
    // Sixty frames of roll-in must leave the train consistent, checked again with zero tolerance.
    Run(*train, 60);
    EXPECT_EQ(traintest::CheckConsistency(*train, 0.0f), "") << c.name;
  }
}

TEST_F(TrainShotTest, OnABackwardTrainTheNewPieceInFrontSitsOneEntryBefore) {
  auto train = Make({"P", "red", "blue", "yellow"}, 2500.0f, -1);
  ASSERT_EQ(Names(*train), "P red blue yellow");
  ASSERT_EQ(train->GetLeadPiece()->GetFlavor().GetName(), "yellow");
  // Names reads from the pusher end, so for this backward train its text runs opposite to At's
  // indices, and At(0) is yellow, the lead.
  TrainPiece* blue = train->At(1);  // list: yellow blue red P
  ASSERT_EQ(blue->GetFlavor().GetName(), "blue");
  // The lead side of a backward train is toward smaller x.
  train->InsertShotBall(ShotAt(*train, 1, "green", Vector2(-10.0f, 30.0f)), train->At(1));
  // Green lands between blue and yellow: it takes list index 1, one entry before blue, which moves
  // to index 2.
  EXPECT_EQ(Names(*train), "P red blue green yellow");
  EXPECT_EQ(train->FindIndexForPiece(blue), 2);
  EXPECT_EQ(train->At(1)->GetFlavor().GetName(), "green");
}

// A shot at any force ball of a consecutive group goes behind the whole group, even from the lead
// side. When the middle of three is struck, green lands before the first of them.
TEST_F(TrainShotTest, AShotAtAForceBallGoesBehindTheWholeGroup) {
  struct Case {
    std::vector<std::string> names;
    int struck;
    const char* expected;
  } cases[] = {
      {{"P", "red", "forceball", "forceball", "forceball", "blue"}, 3, "P red green forceball forceball forceball blue"},
      {{"P", "forceball", "forceball", "blue"}, 2, "P green forceball forceball blue"},
  };
  for (const auto& c : cases) {
    auto train = Make(c.names, 500.0f);
    train->InsertShotBall(ShotAt(*train, c.struck, "green", Vector2(10.0f, 30.0f)), train->At(c.struck));
    EXPECT_EQ(Names(*train), c.expected);
  }
}

// The shot green completes three greens. Their removal closes blue blue onto blue, and that
// removal closes red onto red red, so the chain counts 1, 2, 3 and leaves P yellow purple.
TEST_F(TrainShotTest, ThreeStepChainCountsUpAndKicksFromTheSecondMatch) {
  auto train = Make({"P", "yellow", "red", "blue", "blue", "green", "green", "blue", "red", "red", "purple"}, 900.0f);
  train->SetSpeedMultiplier(0.0f);
  std::vector<unsigned> chain;
  std::vector<float> leadVelocity;
  // The handler reads the lead's velocity at the moment each chain match fires. It captures locals
  // by reference, so it is disconnected before they go out of scope.
  auto connection = EventSystem::Get().RegisterHandler("OnChainReactionMatch", [&](const NamedParams& p) {
    unsigned n = 0;
    p.Get("NumChainReactions", &n);
    chain.push_back(n);
    leadVelocity.push_back(train->GetLeadPiece()->GetVelocity());
  });
  EventRecorder shots({"OnShotMatch"});
  train->InsertShotBall(ShotAt(*train, 6, "green", Vector2(10.0f, 30.0f)), train->At(6));
  Run(*train, 240);
  connection.disconnect();
  EXPECT_EQ(chain, (std::vector<unsigned>{1, 2, 3}));
  ASSERT_EQ(leadVelocity.size(), 3u);
  EXPECT_EQ(leadVelocity[0], 0.0f) << "no kick on the first match";
  // From the second match on, the lead is kicked back to -340, though the train is otherwise
  // frozen.
  EXPECT_EQ(leadVelocity[1], -340.0f);
  EXPECT_EQ(leadVelocity[2], -340.0f);
  // Chain matches do not count as shot matches.
  EXPECT_EQ(shots.Seen().size(), 1u) << "only the shot's own match is a shot match";
  EXPECT_EQ(Names(*train), "P yellow purple");
  EXPECT_EQ(train->GetChainReactionCount(), 0) << "the chain ends once nothing can close";
}

TEST_F(TrainShotTest, ARunWaitsForAMatchingBallAcrossAGap) {
  // blue | blue blue: a shot blue behind the front pair waits for the gap.
  auto train = Make({"P", "yellow", "blue", "red", "blue", "blue", "purple"}, 900.0f);
  train->SetSpeedMultiplier(0.0f);
  // Destroying the red splits the train into P yellow blue and blue blue purple, which must still
  // close although the train is frozen.
  train->DestroyBallsOfFlavor(GamePieceFlavor::FromName("red", PLAYER_1));
  ASSERT_EQ(Names(*train), "P yellow blue blue blue purple");
  EventRecorder events({"OnChainReactionMatch"});
  Run(*train, 240);
  // Over 240 frames the parts meet, and the three blues match once.
  ASSERT_EQ(events.Params().size(), 1u);
  int pieces = 0;
  events.Params()[0].Get("NumPieces", &pieces);
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(Names(*train), "P yellow purple");
}

// A wild shot counts with the runs of either colour around it: red, wild, red makes 3, and red
// red, wild, green green makes 5, all in one match.
TEST_F(TrainShotTest, WildBallsJoinTheRunsOnBothSides) {
  struct Case {
    std::vector<std::string> names;
    int struck;
    int pieces;
  } cases[] = {
      {{"P", "yellow", "red", "red", "purple"}, 2, 3},  // red, wild, red
      {{"P", "yellow", "red", "red", "green", "green", "purple"}, 3, 5},
  };
  for (const auto& c : cases) {
    auto train = Make(c.names, 900.0f);
    train->SetSpeedMultiplier(0.0f);
    EventRecorder events({"OnChainReactionMatch"});
    // An x offset of +10 puts the wild ball in front of the struck red, which is after it in list
    // order.
    train->InsertShotBall(ShotAt(*train, c.struck, "wild", Vector2(10.0f, 30.0f)), train->At(c.struck));
    Run(*train, 1);
    ASSERT_EQ(events.Params().size(), 1u);
    int pieces = 0;
    events.Params()[0].Get("NumPieces", &pieces);
    EXPECT_EQ(pieces, c.pieces);
  }
}

// A force ball shot becomes a pusher piece instead of a ball. PLAYER_1's is green and PLAYER_2's
// is red, and on a backward train it is turned 180 degrees. It lands without a sound and counts as
// the train's one force ball.
TEST_F(TrainShotTest, ForceBallShotsBecomeThePlayersForcePieces) {
  struct Case {
    Players player;
    int facing;
    TrainPusherKind kind;
    float angle;
  } cases[] = {{PLAYER_1, 1, PUSHER_GREEN, 0.0f}, {PLAYER_2, 1, PUSHER_RED, 0.0f}, {PLAYER_2, -1, PUSHER_RED, 180.0f}};
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "blue"}, c.facing > 0 ? 500.0f : 2500.0f, c.facing);
    EventRecorder sounds({"PlaySound"});
    TrainShot shot = ShotAt(*train, 1, "forceball", Vector2(0.0f, 30.0f), c.player);
    // The cast yields null unless the inserted piece is a TrainPusher.
    auto* piece = dynamic_cast<TrainPusher*>(train->InsertShotBall(shot, train->At(1)));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetKind(), c.kind);
    EXPECT_TRUE(piece->IsForceBall());
    EXPECT_EQ(piece->GetAngleOffset(), c.angle);
    EXPECT_TRUE(sounds.Seen().empty()) << "force pieces land silently";
    EXPECT_EQ(train->CountForceBalls(), 1);
  }
}

// shot.matchCheck selects whose shots may complete a run. In these cases, mode 1 lets the train's
// own player match, and mode 0 refuses that same shot. Mode 2 refuses a shot by the train's player
// but allows a rival's shot, or any shot at a train with no player.
TEST_F(TrainShotTest, MatchCheckModesDecideWhoseShotsBreakATrain) {
  struct Case {
    int mode;
    Players trainPlayer;
    Players shooter;
    bool matches;
  } cases[] = {{1, PLAYER_1, PLAYER_1, true},  {0, PLAYER_1, PLAYER_1, false}, {2, PLAYER_1, PLAYER_1, false},
               {2, PLAYER_1, PLAYER_2, true},  {2, PLAYER_NONE, PLAYER_1, true},
               // Refused on the first frame; from the second the ball is the train's (no player).
               {2, PLAYER_NONE, PLAYER_2, true}};
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "blue", "blue", "yellow"}, 500.0f, 1, c.trainPlayer);
    train->SetSpeedMultiplier(0.0f);
    EventRecorder events({"OnChainReactionMatch"});
    TrainShot shot = ShotAt(*train, 3, "blue", Vector2(0.0f, 40.0f), c.shooter);
    shot.matchCheck = c.mode;
    TrainPiece* added = train->InsertShotBall(shot, train->At(3));
    Run(*train, 30);
    EXPECT_EQ(!events.Seen().empty(), c.matches) << c.mode << " " << c.trainPlayer << " " << c.shooter;
    if (events.Seen().empty()) {
      // A ball whose match is refused takes over the train's player.
      EXPECT_EQ(added->GetPlayer(), c.trainPlayer) << "the ball takes the train's player";
    }
  }
}

TEST_F(TrainShotTest, TheComputerPlayerWeighsATrain) {
  auto train = Make({"P", "red", "red", "blue", "yellow"}, 500.0f);
  float probability = 0.0f;
  // Below and left of every ball, aiming at the first red.
  const Vector2 shooter = train->At(1)->GetPosition() + Vector2(0.0f, -100.0f);
  // EvaluateShotForAI returns a score and writes a weight through its last argument.
  const int score = train->EvaluateShotForAI(GamePieceFlavor::FromName("red", PLAYER_1), shooter, 16.0f, 1.0f,
                                             probability);
  // 15 per ball, times the run of two reds the shot would hit, gives 30.
  EXPECT_FLOAT_EQ(probability, 15.0f * 2.0f) << "the weight per ball of the run it would hit";
  // The first red stands straight above (dx 0), the second to the right.
  EXPECT_EQ(score, 2);
  float none = 0.0f;
  const Vector2 far = shooter + Vector2(-500.0f, 0.0f);
  // From 500 units further left the shot reaches no ball: the score is 4 and the weight stays 0.
  EXPECT_EQ(train->EvaluateShotForAI(GamePieceFlavor::FromName("red", PLAYER_1), far, 16.0f, 1.0f, none), 4);
  EXPECT_EQ(none, 0.0f) << "nothing in the line of fire";
}

TEST_F(TrainShotTest, CollapseSoundsByRunLength) {
  auto train = Make({"P", "red"}, 500.0f);
  const std::pair<int, const char*> cases[] = {{3, "Collapse1"}, {4, "Collapse2"}, {5, "Collapse3"},
                                               {6, "Collapse4"}, {7, "Collapse5"}, {12, "Collapse5"}};
  // Run lengths 3 to 7 pick Collapse1 to Collapse5, the count minus 2. Longer runs stay at
  // Collapse5, as 12 shows.
  for (const auto& [count, name] : cases) {
    EventRecorder sounds({"PlaySound"});
    train->PlayCollapseSound(count);
    ASSERT_EQ(sounds.Params().size(), 1u);
    std::string sound;
    sounds.Params()[0].Get("Name", &sound);
    EXPECT_EQ(sound, name) << count;
  }
}

// Only balls of the given flavour that have a same-coloured neighbour light up. The reds at 1 and
// 2 do, but the red at 4, between blue and yellow, does not, giving "011000".
TEST_F(TrainShotTest, HighlightingLightsBallsBesideAMatchingNeighbour) {
  auto train = Make({"P", "red", "red", "blue", "red", "yellow"}, 500.0f);
  NamedParams params;
  params.Set("Flavor", GamePieceFlavor::FromName("red", PLAYER_1));
  EventSystem::Get().FireEvent("HighlightPotentialMatches", &params);
  std::string lit;
  for (const TrainPiece* piece : train->GetPieces()) lit += piece->HasPotentialMatchHighlight() ? '1' : '0';
  EXPECT_EQ(lit, "011000");
  // The clearing event turns every highlight off.
  EventSystem::Get().FireEvent("ClearMatchHighlighting");
  for (const TrainPiece* piece : train->GetPieces()) EXPECT_FALSE(piece->HasPotentialMatchHighlight());
}

}  // namespace
}  // namespace tesk
