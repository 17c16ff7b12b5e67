// Train structure queries, merging, the layout of built trains, and the
// operations powerups and game modes apply to trains.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainEaters.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// Adds flavour and join-pattern helpers on top of the shared train fixture.
class TrainOperationsTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // Every flavour in these tests is looked up for PLAYER_1.
  static GamePieceFlavor F(const char* name) { return GamePieceFlavor::FromName(name, PLAYER_1); }
  // Gives one character per piece in list order, '1' for joined and '0' otherwise. For example,
  // "0111" means the unjoined pusher comes first, followed by three joined balls.
  static std::string Joins(const Train& train) {
    std::string out;
    for (const TrainPiece* piece : train.GetPieces()) out += piece->IsJoined() ? '1' : '0';
    return out;
  }
};

// Pieces are laid 32 units apart, ending at the lead's distance: 500, 468, 436, 404. Length and
// span are both 3 × 32 = 96, and the pusher stays unjoined.
TEST_F(TrainOperationsTest, LayoutPlacesTouchingPiecesBehindTheLead) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  EXPECT_EQ(Joins(*train), "0111");
  const float expected[] = {404.0f, 436.0f, 468.0f, 500.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(train->At(i)->GetTrackPosition().GetDistance(), expected[i]);
  EXPECT_FLOAT_EQ(train->GetLength(), 96.0f);
  EXPECT_FLOAT_EQ(train->GetSpan(), 96.0f);
  EXPECT_FLOAT_EQ(train->GetInitialLength(), 2500.0f);
  // A lead laid at the start of the track leaves the rest before it.
  auto entering = Make({"P", "red", "blue"}, 0.0f);
  EXPECT_FALSE(entering->IsLeadPieceBeforeTrackStart());
  EXPECT_LT(entering->At(0)->GetTrackPosition().GetDistance(), 0.0f);
  // A backward train: its lead is the first entry, its pusher the last.
  auto backward = Make({"P", "red", "blue"}, 2500.0f, -1);
  EXPECT_EQ(Joins(*backward), "110");
  EXPECT_EQ(backward->GetLeadPiece(), backward->At(0));
  EXPECT_EQ(backward->GetPieceBehind(backward->At(0)), backward->At(1));
  EXPECT_TRUE(backward->GetTailPiece()->IsPusher());
}

// The rear train's lead sits at 900 - 96 = 804, exactly where the front train's pusher is, so the
// gap is about zero. The return value depends on order: 1 when asked from the rear train, 2 when
// asked from the front, and 0 when the trains are far apart.
TEST_F(TrainOperationsTest, OneTrainCatchingAnotherTakesItsBalls) {
  auto front = Make({"P", "red", "blue"}, 900.0f);
  auto rear = Make({"P", "yellow", "red"}, 900.0f - 96.0f);
  float gap = 0.0f;
  EXPECT_EQ(rear->GetGapToTrain(*front, gap), 1);
  EXPECT_NEAR(gap, 0.0f, 1e-3f);
  EXPECT_EQ(front->GetGapToTrain(*rear, gap), 2);
  auto far = Make({"P", "yellow"}, 500.0f);
  EXPECT_EQ(far->GetGapToTrain(*front, gap), 0);
  rear->SetChainReactionCount(1);
  front->SetChainReactionCount(2);
  // Merging moves the front's balls onto the rear train and adds the chain counts, 1 + 2 = 3. The
  // first red taken over, At(3), is held and unjoined even though it touches the rear's red.
  rear->MergeTrain(*front);
  EXPECT_EQ(Names(*rear), "P yellow red red blue");
  EXPECT_EQ(Names(*front), "P");
  EXPECT_EQ(rear->GetChainReactionCount(), 3);
  EXPECT_TRUE(rear->At(3)->IsMatchHeld()) << "matching ends do not match at the junction";
  EXPECT_FALSE(rear->At(3)->IsJoined());
  // A train of only its pusher gives nothing.
  rear->MergeTrain(*front);
  EXPECT_EQ(rear->GetNumPieces(), 5);
}

// The rect case touches only the ball at 436, whose square spans 420 to 452, at its edge. The
// point case reaches the balls 32 units either side of 500 but not those 64 away.
// DestroyFrontPieces does nothing here because the lead is red, not a force ball.
TEST_F(TrainOperationsTest, DestroyingOperationsSelectTheirBalls) {
  // Layout: P at 404, then balls at 436, 468, 500, 532, 564 (y = -300).
  struct Case {
    const char* name;
    std::function<int(Train&)> apply;
    const char* left;
    const char* joins;
  } cases[] = {
      {"colour bomb takes its flavour and wild balls",
       [](Train& t) { t.DestroyBallsOfFlavor(F("red")); return 0; }, "P blue yellow", "000"},
      {"a box that only touches a ball's square takes it",
       [](Train& t) { return t.DestroyBallsInRect(Vector2(400.0f, -400.0f), Vector2(420.0f, -200.0f)); },
       "P blue wild yellow red", "00111"},
      {"near a point",
       [](Train& t) { return t.DestroyBallsNearPoint(Vector2(500.0f, -300.0f), 33.0f); }, "P red red", "010"},
      {"front pieces only behind a force ball lead", [](Train& t) { t.DestroyFrontPieces(2); return 0; },
       "P red blue wild yellow red", "011111"},
      {"the last entry", [](Train& t) { t.DestroyLastPiece(); return 0; }, "P red blue wild yellow", "01111"},
  };
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "blue", "wild", "yellow", "red"}, 564.0f);
    c.apply(*train);
    EXPECT_EQ(Names(*train), c.left) << c.name;
    EXPECT_EQ(Joins(*train), c.joins) << c.name;
    EXPECT_EQ(traintest::CheckConsistency(*train, 0.0f), "") << c.name;
  }
}

// A single destroyed ball raises effect, report and score events in that order. The effect name
// carries the ball's flavour, and the ball is worth 100 points.
TEST_F(TrainOperationsTest, DestroyedBallsBurstScoreAndReport) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  EventRecorder events({"PlayEffect", "OnDestroyedBall", "AddToPoints"});
  EXPECT_EQ(train->DestroyBallsNearPoint(train->At(2)->GetPosition(), 1.0f), 1);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"PlayEffect", "OnDestroyedBall", "AddToPoints"}));
  std::string effect;
  int points = 0;
  events.Params()[0].Get("EffectName", &effect);
  events.Params()[2].Get("Points", &points);
  EXPECT_EQ(effect, "ball_burst_blue");
  EXPECT_EQ(points, 100);
  events.Clear();
  // This rect covers the whole train and destroys the remaining two balls. With the "Zap" and
  // false arguments, only the effects are raised, with no destroy reports or points.
  EXPECT_EQ(train->DestroyBallsInRect(Vector2(0.0f, -1000.0f), Vector2(2000.0f, 0.0f), "Zap", false), 2);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"PlayEffect", "PlayEffect"}));
  EXPECT_EQ(Names(*train), "P");
}

// The yellow lead at 1010 is the only piece in B. Destroying it releases B as a reverse exit,
// since the new lead at 978 lies back in A.
TEST_F(TrainOperationsTest, DestroyingTheLeadReleasesItsSections) {
  auto train = Make({"P", "red", "blue", "yellow"}, 1010.0f);  // the lead just into B
  EventRecorder events({"OnTrainExit", "OnTrainExitReverse"});
  train->DestroyBallsOfFlavor(F("yellow"));
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnTrainExitReverse B"}));
}

// A count of 5 removes every ball down to the pusher, including the plain red. The treasures equal
// the pieces removed, so red spawns one too. A count of 0 removes nothing.
TEST_F(TrainOperationsTest, FrontPiecesOfAForceBallLeadStopAtThePusher) {
  struct Case {
    int count;
    const char* left;
    int treasures;
  } cases[] = {{1, "P red forceball", 1}, {2, "P red", 2}, {5, "P", 3}, {0, "P red forceball forceball", 0}};
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "forceball", "forceball"}, 564.0f);
    EventRecorder events({"SpawnTreasure"});
    train->DestroyFrontPieces(c.count);
    EXPECT_EQ(Names(*train), c.left) << c.count;
    EXPECT_EQ(static_cast<int>(events.Seen().size()), c.treasures) << c.count;
  }
}

// In the three-colour case the input first shows red, blue, green but the result is red, green,
// blue. So sorting groups by a fixed colour order, not by order of appearance.
TEST_F(TrainOperationsTest, RecolouringAndSorting) {
  struct Case {
    const char* name;
    std::vector<std::string> balls;
    std::function<void(Train&)> apply;
    const char* expected;
  } cases[] = {
      {"sort", {"P", "red", "green", "red", "green"}, [](Train& t) { t.SortBallsByColor(); }, "P red red green green"},
      {"sort three colours",
       {"P", "red", "blue", "green", "red", "blue", "green"},
       [](Train& t) { t.SortBallsByColor(); },
       "P red red green green blue blue"},
      {"replace (wild too)",
       {"P", "red", "wild", "blue"},
       [](Train& t) { t.ReplaceBallFlavor(F("red"), F("yellow")); },
       "P yellow yellow blue"},
      {"recolour near a point for the player",
       {"P", "red", "blue", "green"},
       [](Train& t) { t.RecolorBallsInRadius(F("purple"), t.At(2)->GetPosition(), 40.0f, PLAYER_1); },
       "P purple purple purple"},
      {"not the other player's",
       {"P", "red", "blue", "green"},
       [](Train& t) { t.RecolorBallsInRadius(F("purple"), t.At(2)->GetPosition(), 40.0f, PLAYER_2); },
       "P red blue green"},
  };
  for (const Case& c : cases) {
    auto train = Make(c.balls, 900.0f);
    c.apply(*train);
    EXPECT_EQ(Names(*train), c.expected) << c.name;
  }
}

// With both flags set, wild and force balls are left out of the counts. Clearing the second flag
// lets the force ball be counted.
TEST_F(TrainOperationsTest, QueriesOfTheAmmunitionChoosers) {
  auto train = Make({"P", "red", "red", "wild", "blue", "forceball", "blue"}, 900.0f);
  std::map<GamePieceFlavor, int> present;
  train->GetFlavorsPresent(present, true, true);
  EXPECT_EQ(present, (std::map<GamePieceFlavor, int>{{F("red"), 2}, {F("blue"), 2}}));
  present.clear();
  train->GetFlavorsPresent(present, true, false);
  EXPECT_EQ(present[F("forceball")], 1);
  // A wild ball counts the runs on both of its sides.
  EXPECT_EQ(train->GetLongestRunFlavor(0), F("wild"));
  auto runs = Make({"P", "red", "red", "blue", "forceball", "blue"}, 900.0f);
  EXPECT_EQ(runs->GetLongestRunFlavor(0), F("red"));
  // With 2, only the lead blue and the force ball behind it are considered. The tie goes to the
  // lead's flavour.
  EXPECT_EQ(runs->GetLongestRunFlavor(2), F("blue")) << "the two pieces nearest the lead; ties to the lead";
  auto pair = Make({"P", "green", "green"}, 900.0f);
  EXPECT_EQ(pair->GetLongestRunFlavor(0), F("green"));
  std::map<GamePieceFlavor, int> weights;
  pair->GetFlavorWeightsByPosition(weights);
  EXPECT_EQ(weights[F("green")], 3);
  EXPECT_EQ(train->CountForceBalls(), 1);
}

// With facing -1 the list is red, P, so the last entry popped is the pusher. The caller then owns
// it through the unique_ptr, and the train is left without a tail.
TEST_F(TrainOperationsTest, PoppingTheLastPieceHandsItOver) {
  auto train = Make({"P", "red"}, 900.0f, -1);  // list: red P
  std::unique_ptr<TrainPiece> popped(train->PopLastPiece());
  ASSERT_TRUE(popped);
  EXPECT_TRUE(popped->IsPusher());
  EXPECT_EQ(Names(*train), "red");
  EXPECT_EQ(train->GetTailPiece(), nullptr);
  // Without a pusher the walks leave the train alone.
  train->SortBallsByColor();
  train->DestroyBallsOfFlavor(F("red"));
  EXPECT_EQ(Names(*train), "red");
  train->Update(0.1f);
}

TEST_F(TrainOperationsTest, PuzzleFlagsAndEffectTimes) {
  auto train = Make({"P", "red", "blue"}, 900.0f);
  train->SetPuzzleFlagOnAllPieces();
  train->PlayEffectOnPieces("Puzzle_balls_appear", 0.5f, 1.0f);
  for (const TrainPiece* piece : train->GetPieces()) EXPECT_TRUE(piece->HasPuzzleFlag());
  EventRecorder sounds({"PlaySound"});
  float fraction = 0.0f;
  // The scarab point is the lead's position with fraction 1, and exactly one sound is played.
  const Vector2 at = train->PlayCollapseScarab(fraction);
  EXPECT_EQ(at, train->GetLeadPiece()->GetPosition());
  EXPECT_FLOAT_EQ(fraction, 1.0f);
  ASSERT_EQ(sounds.Params().size(), 1u);
}

// Test double that stays hungry while eaten is below capacity and records when the whole train has
// been eaten.
struct Scorpion : TrainScorpionLink {
  Players player = PLAYER_1;
  TrackPosition at;
  int capacity = 2;
  int eaten = 0;
  bool trainEaten = false;
  Players GetScorpionPlayer() const override { return player; }
  const TrackPosition& GetScorpionPosition() const override { return at; }
  bool IsHungry() const override { return eaten < capacity; }
  void OnAtePiece() override { ++eaten; }
  void OnTrainEaten() override { trainEaten = true; }
};

// Test double with a fixed radius of 10 that counts as finished once hits reach strength.
struct Blocker : TrainBlockerLink {
  Players player = PLAYER_1;
  Vector2 at;
  int hits = 0;
  int strength = 5;
  Players GetBlockerPlayer() const override { return player; }
  Vector2 GetBlockerPosition() const override { return at; }
  float GetBlockerRadius() const override { return 10.0f; }
  bool IsBlockerFinished() const override { return hits >= strength; }
  void OnBlockerHit() override { ++hits; }
};

// Balls sit at 436, 468 and 500. A scorpion at 484 is 16 from both 468 and 500, so it takes two,
// unless capacity 1 stops it after the lead. At 530 it is 30 away and takes nothing. In the last
// case it is moved to each new lead, eats all three balls and then reports the train eaten.
TEST_F(TrainOperationsTest, AScorpionEatsFromTheLeadWhileItReaches) {
  struct Case {
    const char* name;
    Players player;
    float at;  // track distance of the scorpion
    int capacity;
    const char* left;
    bool trainEaten;
  } cases[] = {
      {"two within reach", PLAYER_1, 484.0f, 5, "P red", false},
      {"the capacity stops it", PLAYER_1, 484.0f, 1, "P red blue", false},
      {"out of reach", PLAYER_1, 530.0f, 5, "P red blue yellow", false},
      {"the other player's train", PLAYER_2, 500.0f, 5, "P red blue yellow", false},
      {"down to the pusher", PLAYER_1, 468.0f, 9, "P", true},
  };
  for (const Case& c : cases) {
    auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
    Scorpion scorpion;
    scorpion.player = c.player;
    scorpion.capacity = c.capacity;
    scorpion.at.Set(track->FindSectionByName("A"), 0, c.at);
    // It stays with the lead as it eats.
    if (std::string(c.name) == "down to the pusher") {
      for (int k = 0; k < 3; ++k) {
        scorpion.at = train->GetLeadPiece()->GetTrackPosition();
        train->FeedScorpion(scorpion);
      }
    } else {
      train->FeedScorpion(scorpion);
    }
    EXPECT_EQ(Names(*train), c.left) << c.name;
    EXPECT_EQ(scorpion.trainEaten, c.trainEaten) << c.name;
  }
}

// A strength-1 blocker is finished after one hit, so only the lead yellow breaks. Moved 27 from
// the new lead, it is beyond the 26 reach named in the message, and a PLAYER_2 blocker leaves this
// train alone even when placed at the lead.
TEST_F(TrainOperationsTest, ATrackBlockerBreaksBallsUntilItIsFinished) {
  auto train = Make({"P", "red", "blue", "yellow"}, 500.0f);
  Blocker blocker;
  blocker.at = train->GetLeadPiece()->GetPosition() + Vector2(20.0f, 0.0f);
  blocker.strength = 1;
  train->HitTrackBlocker(blocker);
  EXPECT_EQ(Names(*train), "P red blue");
  blocker.strength = 5;
  blocker.at = train->GetLeadPiece()->GetPosition() + Vector2(27.0f, 0.0f);
  train->HitTrackBlocker(blocker);
  EXPECT_EQ(Names(*train), "P red blue") << "26 apart is out of reach";
  blocker.player = PLAYER_2;
  blocker.at = train->GetLeadPiece()->GetPosition();
  train->HitTrackBlocker(blocker);
  EXPECT_EQ(Names(*train), "P red blue");
}

// The chance is a global game variable, so it is saved and restored around the cases. Chance 1
// pays one coin per crushed ball, 3 here, in either facing, always to PLAYER_1. Chance 0 pays
// none.
TEST_F(TrainOperationsTest, CrushingDestroysEveryBallWithACoinChance) {
  struct Case {
    float chance;
    int facing;
    int coins;
    Players coinPlayer;
  } cases[] = {{1.0f, 1, 3, PLAYER_1}, {0.0f, 1, 0, PLAYER_1}, {1.0f, -1, 3, PLAYER_1}};
  const float saved = CrushBonusChancePerBall.Get();
  for (const Case& c : cases) {
    CrushBonusChancePerBall.value = c.chance;
    auto train = Make({"P", "red", "blue", "yellow"}, c.facing > 0 ? 500.0f : 2500.0f, c.facing);
    std::vector<Players> coins;
    train->CrushBalls([&](const Vector2&, Players p) { coins.push_back(p); });
    EXPECT_EQ(Names(*train), "P");
    EXPECT_EQ(static_cast<int>(coins.size()), c.coins);
    for (Players p : coins) EXPECT_EQ(p, c.coinPlayer);
  }
  CrushBonusChancePerBall.value = saved;
  // A single entry, or no pusher: nothing happens.
  auto lone = Make({"P"}, 500.0f);
  lone->CrushBalls(nullptr);
  EXPECT_EQ(Names(*lone), "P");
}

// A two-piece train at 500 sees its lead range as clear in both query modes. The position ahead
// reaches the track's end with fraction 1.
TEST_F(TrainOperationsTest, LeadRangeAsksTheSwitchesAhead) {
  auto train = Make({"P", "red"}, 500.0f);
  EXPECT_TRUE(train->QueryLeadRange(false));
  EXPECT_TRUE(train->QueryLeadRange(true));
  TrackPosition lead, end;
  float fraction = 0.0f;
  EXPECT_TRUE(train->GetLeadPositionAhead(lead, end, fraction));
  EXPECT_TRUE(end.IsPastEnd() || end.GetDistanceToEnd() < 1.0f);
  EXPECT_FLOAT_EQ(fraction, 1.0f);
}

}  // namespace
}  // namespace tesk
