// The modes' train building strategies laying out their trains on the
// sample track, their colour streaks, and what they do with bad names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// Reads a file of the sample vale map from $ZEMTI_BINARY_DIR/bin/data/maps/vale, or from ./bin
// when the variable is unset. The whole file comes back as one string, read in binary mode.
std::string ReadVale(const std::string& name) {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  std::ifstream in(std::filesystem::path(dir ? dir : ".") / "bin" / "data" / "maps" / "vale" / name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TrainBuildingTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // A track file that fails to load records a failure and leaves `vale` null, which each test's
  // ASSERT_TRUE(vale) then stops on. Seeding with 99 keeps the random colour draws the same on
  // every run.
  TrainBuildingTest() {
    TrackFile file(TeskPath("GameDataPath", "maps/vale/path.trk"), ReadVale("path.trk"));
    const std::string data = ReadVale("pathGamePlayData.txt");
    EXPECT_TRUE(file.IsValid()) << file.GetError();
    if (file.IsValid()) vale = std::make_unique<Track>(file, false, 0, &data);
    SeedRandom(99);
  }
  // The int facing is cast to TrainFacing, and the last argument (25 unless given) is passed on
  // unchanged. The classic 30-ball train does not follow it, while the battle test passes 12 and
  // gets 12 balls.
  std::unique_ptr<Train> Build(TrainBuildingStrategy& strategy, Players player = PLAYER_1, int facing = 1,
                               int extra = 25) {
    return std::make_unique<Train>(vale.get(), &strategy, player, static_cast<TrainFacing>(facing), extra);
  }
  // Every joined neighbour touches, in list order.
  static void ExpectTouching(const Train& train) {
    // Walks each neighbouring pair in list order, from index 1.
    for (int i = 1; i < train.GetNumPieces(); ++i) {
      const TrainPiece* a = train.At(i - 1);
      const TrainPiece* b = train.At(i);
      const float d = a->GetTrackPosition().DistanceTo(b->GetTrackPosition());
      // The join flag that covers a pair depends on facing: it is the later piece's flag for a
      // forward train and the earlier piece's for a backward train.
      const TrainPiece* joined = train.GetFacing() > 0 ? b : a;
      if (joined->IsJoined()) {
        // Joined neighbours must sit within 0.5 of the sum of their radii, so they touch with no
        // gap or overlap.
        EXPECT_NEAR(d, Train::RadiusOf(*a) + Train::RadiusOf(*b), 0.5f) << i;
      }
    }
  }
  std::unique_ptr<Track> vale;
};

// The classic train is thirty balls plus the pusher at index 0. With streak odds 1, every ball
// repeats the first colour drawn. The lead starts at distance 0 of Entry, so the rest of the
// train, down to the pusher, waits at negative distances. Every piece starts at 420.
TEST_F(TrainBuildingTest, ClassicRollsInBehindTheEntryInColourStreaks) {
  ASSERT_TRUE(vale);
  EventRecorder events({"OnTrainCreated", "OnTrainEnter", "PlaySound"});
  ClassicTrainBuildingStrategy strategy(30, 1.0f, {"red", "blue", "green"});
  auto train = Build(strategy);
  ASSERT_EQ(train->GetNumPieces(), 31);
  EXPECT_TRUE(train->At(0)->IsPusher());
  EXPECT_EQ(static_cast<TrainPusher*>(train->At(0))->GetKind(), PUSHER_NORMAL);
  const GamePieceFlavor colour = train->At(1)->GetFlavor();
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(train->At(i)->GetFlavor(), colour) << "odds 1 keep one colour";
  const TrackPosition& lead = train->GetLeadPiece()->GetTrackPosition();
  EXPECT_EQ(lead.GetSection()->m_name, "Entry");
  EXPECT_FLOAT_EQ(lead.GetDistanceFromStart(), 0.0f);
  EXPECT_LT(train->At(0)->GetTrackPosition().GetDistance(), 0.0f) << "the rest waits before the start";
  for (const TrainPiece* piece : train->GetPieces()) EXPECT_FLOAT_EQ(piece->GetVelocity(), 420.0f);
  ExpectTouching(*train);
  // The order is one creation event carrying the flavour list, one entry event naming the section,
  // then the spawn sound.
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"OnTrainCreated", "OnTrainEnter Entry", "PlaySound"}));
  std::vector<std::string> list;
  events.Params()[0].Get("FlavorList", &list);
  EXPECT_EQ(list, (std::vector<std::string>{"red", "blue", "green"}));
  std::string sound;
  events.Params()[2].Get("Name", &sound);
  EXPECT_EQ(sound, "TrainSpawn");
}

TEST_F(TrainBuildingTest, ClassicStreakOddsAndItsEdges) {
  ASSERT_TRUE(vale);
  ClassicTrainBuildingStrategy mixed(60, 0.0f, {"red", "blue", "green", "yellow"});
  auto train = Build(mixed);
  int changes = 0;
  // Starting at index 2 skips the pusher, so only ball-to-ball changes count: 59 pairs among 60
  // balls. With odds 0 each ball is drawn anew, and more than 30 of those pairs must change
  // colour.
  for (int i = 2; i < train->GetNumPieces(); ++i) changes += train->At(i)->GetFlavor() != train->At(i - 1)->GetFlavor();
  EXPECT_GT(changes, 30) << "odds 0 draw every ball anew";

  ClassicTrainBuildingStrategy last(3, 0.5f, {"red"});
  // A final train gets the PUSHER_FINAL pusher instead of the normal one.
  last.SetFinal(true);
  auto finalTrain = Build(last);
  EXPECT_EQ(static_cast<TrainPusher*>(finalTrain->At(0))->GetKind(), PUSHER_FINAL);

  ClassicTrainBuildingStrategy none(0, 0.5f, {"red"});
  // Zero balls still builds the pusher alone.
  EXPECT_EQ(Names(*Build(none)), "P");

  // On a reversed track the lead starts at -100. The flag is restored afterwards so later tests
  // see a forward track.
  vale->SetReversed(true);
  ClassicTrainBuildingStrategy reversed(3, 0.5f, {"red"});
  auto back = Build(reversed);
  EXPECT_EQ(back->GetLeadPiece()->GetVelocity(), -100.0f);
  vale->SetReversed(false);
}

// Names that aren't ball colours ("nosuch", "forceball" and the empty name) are dropped, and the
// draws come from what is left, here blue alone. When nothing is left, the train is built empty
// with one logged error, and an Update on it leaves it with no lead piece.
TEST_F(TrainBuildingTest, UnknownNamesAreFilteredAndNoneLeftBuildsNothing) {
  ASSERT_TRUE(vale);
  ClassicTrainBuildingStrategy some(10, 0.5f, {"nosuch", "forceball", "blue", ""});
  auto train = Build(some);
  ASSERT_EQ(train->GetNumPieces(), 11);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(train->At(i)->GetFlavor().GetName(), "blue");

  testing::LogCapture log;
  ClassicTrainBuildingStrategy nothing(10, 0.5f, {"nosuch", "forceball"});
  auto empty = Build(nothing);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(log.Errors().size(), 1u) << log.All();
  empty->Update(0.1f);
  EXPECT_EQ(empty->GetLeadPiece(), nullptr);
}

// The upgrade entries are gathered up to the train number: the third train takes the entries at 0
// and 2 but not the one at 5. The expected streak odds are 0.8 halved to 0.4 at 400 s, and 0.6 for
// the first train at 10 s.
TEST_F(TrainBuildingTest, SurvivalGathersUpgradesAndLowersItsOdds) {
  ASSERT_TRUE(vale);
  const std::map<int, std::vector<std::string>> upgrades{{0, {"red", "blue"}}, {2, {"green"}}, {5, {"yellow"}}};
  SurvivalTrainBuildingStrategy third(5, 0.8f, upgrades, 3, 400.0);
  EXPECT_EQ(third.GetFlavorNames(), (std::vector<std::string>{"red", "blue", "green"}));
  EXPECT_FLOAT_EQ(third.GetStreakOdds(), 0.4f) << "S x 0.5 at 400 s";
  SurvivalTrainBuildingStrategy early(5, 0.8f, upgrades, 1, 10.0);
  EXPECT_FLOAT_EQ(early.GetStreakOdds(), 0.6f) << "the full decrease from the first train";
  auto train = Build(third, PLAYER_2);
  // The pusher stays PLAYER_1 even in a PLAYER_2 train, and five balls make six pieces.
  EXPECT_EQ(train->At(0)->GetPlayer(), PLAYER_1) << "the pusher is the first player's";
  EXPECT_EQ(train->GetNumPieces(), 6);
}

// The Nile odds rise above the base 0.5, giving the expression shown at 150 s. The train appears
// at its named section and fires no creation, entry or sound events. An unknown section logs the
// exact error and leaves the train empty.
TEST_F(TrainBuildingTest, NileOddsGrowAndItsTrainsAreSilent) {
  ASSERT_TRUE(vale);
  NileTrainBuildingStrategy nile("NearEnd", 4, 0.5f, {"red"}, 150.0);
  EXPECT_FLOAT_EQ(nile.GetStreakOdds(), 0.5f + 0.5f * 0.5f / 120.0f);
  EventRecorder events({"OnTrainCreated", "OnTrainEnter", "PlaySound"});
  auto train = Build(nile);
  EXPECT_EQ(train->GetLeadPiece()->GetTrackPosition().GetSection()->m_name, "NearEnd");
  EXPECT_TRUE(events.Seen().empty());
  testing::LogCapture log;
  NileTrainBuildingStrategy missing("Nowhere", 4, 0.5f, {"red"}, 0.0);
  EXPECT_TRUE(Build(missing)->IsEmpty());
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Error constructing train, can't find track section 'Nowhere'."}));
}

// Both battle trains keep the pusher at the tail. Going forward, the pusher is list index 0 and
// the lead sits at Entry. Going backward, the pusher is index 12, the last of 13, turned 180
// degrees, and the lead sits on the track's first section. The balls carry the train's player.
TEST_F(TrainBuildingTest, BattleTrainsHaveTheirPusherAtTheTailForEitherFacing) {
  ASSERT_TRUE(vale);
  BattleTrainBuildingStrategy forward(0.5f, {"red", "blue"}, 1);
  auto a = Build(forward, PLAYER_1, 1, 12);
  ASSERT_EQ(a->GetNumPieces(), 13);
  EXPECT_TRUE(a->At(0)->IsPusher());
  EXPECT_EQ(a->GetLeadPiece()->GetTrackPosition().GetSection()->m_name, "Entry");
  BattleTrainBuildingStrategy backward(0.5f, {"red", "blue"}, -1);
  auto b = Build(backward, PLAYER_2, -1, 12);
  ASSERT_EQ(b->GetNumPieces(), 13);
  EXPECT_TRUE(b->At(12)->IsPusher());
  EXPECT_EQ(b->At(12)->GetAngleOffset(), 180.0f);
  EXPECT_EQ(b->GetTailPiece(), b->At(12));
  EXPECT_EQ(b->GetLeadPiece()->GetTrackPosition().GetSection(), vale->GetFirstSection());
  EXPECT_EQ(b->At(3)->GetPlayer(), PLAYER_2);
  ExpectTouching(*b);
}

// An unknown name is skipped without any error, so four names give three balls. The pusher stands
// at the very start of NearEnd.
TEST_F(TrainBuildingTest, SpecificStandsOnItsSectionAndSkipsUnknownNames) {
  ASSERT_TRUE(vale);
  testing::LogCapture log;
  SpecificTrainBuildingStrategy specific({"red", "nosuch", "blue", "red"}, "NearEnd");
  auto train = Build(specific);
  EXPECT_EQ(Names(*train), "P red blue red");
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(train->At(0)->GetTrackPosition().GetSection()->m_name, "NearEnd");
  EXPECT_FLOAT_EQ(train->At(0)->GetTrackPosition().GetDistanceFromSectionStart(), 0.0f);
  ExpectTouching(*train);
}

// "Gap" in any case leaves the next ball unjoined, a trailing gap has nothing to unjoin, and an
// unknown colour such as Mauve is dropped. Each joins string holds one flag per piece in list
// order, so "010" reads: pusher, joined red, then blue left free after the gap.
TEST_F(TrainBuildingTest, PuzzleTrainsKeepAFreePlaceAtEachGap) {
  ASSERT_TRUE(vale);
  struct Case {
    std::vector<std::string> list;
    const char* names;
    const char* joins;
  } cases[] = {{{"Red", "Gap", "Blue"}, "P red blue", "010"},
               {{"Red", "Blue", "gap"}, "P red blue", "011"},
               {{"Red", "Mauve", "Blue"}, "P red blue", "011"}};
  for (const Case& c : cases) {
    PuzzleTrainBuildingStrategy puzzle("Entry", 40, c.list);
    auto train = Build(puzzle);
    EXPECT_EQ(Names(*train), c.names);
    std::string joins;
    for (const TrainPiece* piece : train->GetPieces()) {
      joins += piece->IsJoined() ? '1' : '0';
      EXPECT_TRUE(piece->HasPuzzleFlag());
    }
    EXPECT_EQ(joins, c.joins);
    // The pusher stands 40 units into the track, the distance given to the strategy.
    EXPECT_FLOAT_EQ(train->At(0)->GetTrackPosition().GetDistanceFromStart(), 40.0f);
    for (const TrainPiece* piece : train->GetPieces()) EXPECT_FALSE(piece->IsMarkedForDestruction());
  }
  // The gap leaves one ball's width between red and blue.
  PuzzleTrainBuildingStrategy gap("Entry", 0, {"Red", "Gap", "Blue"});
  auto train = Build(gap);
  const float d = train->At(1)->GetTrackPosition().DistanceTo(train->At(2)->GetTrackPosition());
  // Touching balls would sit the sum of their two radii apart; the gap doubles that distance,
  // checked to within 1 unit.
  EXPECT_NEAR(d, 2.0f * (Train::RadiusOf(*train->At(1)) + Train::RadiusOf(*train->At(2))), 1.0f);
}

// The puzzle lay-out clears the destruction mark of both pieces of every
// join it makes; a backward walk leaves its last piece unjoined and as it was.
TEST_F(TrainBuildingTest, PuzzleLayOutUnmarksThePiecesItJoins) {
  ASSERT_TRUE(vale);
  const GamePieceFlavor red = GamePieceFlavor::FromName("Red", PLAYER_1);
  struct Case {
    int first, last;
    const char* joins;
    const char* marks;
  } cases[] = {{0, 2, "011", "000"}, {2, 0, "011", "100"}};
  // Both walks leave pieces 1 and 2 joined. Only the backward walk, from 2 down to 0, leaves piece
  // 0 still marked, giving "100".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<TrainPiece*> list;
    for (int i = 0; i < 3; ++i) {
      // Each ball is created marked, so a cleared mark shows the lay-out's work. The test owns the
      // balls and deletes each one once it has been read.
      list.push_back(new TrainBall(red));
      list.back()->MarkForDestruction();
    }
    PuzzleTrainBuildingStrategy puzzle("Entry", 0, {});
    TrackPosition start(vale->GetSectionByName("Entry"));
    // The lay-out starts 100 units into Entry.
    start.Advance(100.0f);
    puzzle.LayOutPieces(list, c.first, c.last, start);
    std::string joins, marks;
    for (TrainPiece* piece : list) {
      joins += piece->IsJoined() ? '1' : '0';
      marks += piece->IsMarkedForDestruction() ? '1' : '0';
      delete piece;
    }
    EXPECT_EQ(joins, c.joins);
    EXPECT_EQ(marks, c.marks);
  }
}

}  // namespace
}  // namespace tesk
