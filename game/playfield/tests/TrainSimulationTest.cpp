// A long deterministic run on the sample track: trains roll in from the
// entry, seeded random shots strike them, matches and chain reactions
// follow, now and then a powerup acts or the track reverses; after every
// frame every train must be whole (order, contacts, segments, its count of
// pieces against what was built, shot in and destroyed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

// The data root comes from ZEMTI_BINARY_DIR, or the working directory when it is unset.
std::string ReadSample(const std::string& name) {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  std::ifstream in(std::filesystem::path(dir ? dir : ".") / "bin" / "data" / "maps" / "vale" / name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TrainSimulation : public ::testing::Test, public traintest::TrainFixture {
 protected:
  TrainSimulation() {
    const std::string trackText = ReadSample("path.trk");
    const std::string data = ReadSample("pathGamePlayData.txt");
    TrackFile file(TeskPath("GameDataPath", "maps/vale/path.trk"), trackText);
    EXPECT_TRUE(file.IsValid()) << file.GetError();
    // When the file is invalid, `sample` stays null, and the test asserts that first.
    if (file.IsValid()) sample = std::make_unique<Track>(file, false, 0, &data);
  }
  std::unique_ptr<Track> sample;
};

// `expected` follows the piece count the train should have: its build count plus shots inserted,
// minus balls destroyed.
struct Tracked {
  std::unique_ptr<Train> train;
  int expected = 0;
};

TEST_F(TrainSimulation, TenThousandFramesOfRandomShotsKeepEveryTrainWhole) {
  ASSERT_TRUE(sample);
  // The fixed seed makes every run replay the same shots and powerups.
  SeedRandom(20261212);
  const char* colours[] = {"red", "blue", "green", "yellow", "purple"};
  int destroyed = 0;
  auto counter = EventSystem::Get().RegisterHandler("OnDestroyedBall", [&](const NamedParams&) { ++destroyed; });
  int matches = 0;
  int longestChain = 0;
  auto chains = EventSystem::Get().RegisterHandler("OnChainReactionMatch", [&](const NamedParams& p) {
    unsigned n = 0;
    p.Get("NumChainReactions", &n);
    ++matches;
    longestChain = std::max(longestChain, static_cast<int>(n));
  });

  std::vector<Tracked> trains;
  // Each train is a pusher at the tail plus 20 to 49 balls of the first four colours. Shots also
  // use the fifth colour, purple.
  auto spawn = [&] {
    std::vector<std::string> names{"P"};
    const int count = 20 + Random() % 30;
    for (int i = 0; i < count; ++i) names.push_back(colours[Random() % 4]);
    traintest::ListStrategy strategy(names, sample->GetNextStartingSection(), 0.0f);
    Tracked t;
    t.train = std::make_unique<Train>(sample.get(), &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
    t.expected = t.train->GetNumPieces();
    trains.push_back(std::move(t));
  };
  spawn();

  const float dt = 1.0f / 60.0f;
  int shots = 0;
  for (int frame = 0; frame < 10000; ++frame) {
    // A new train once the last one has fully come onto the track.
    if (trains.size() < 2 && !trains.back().train->IsLeadPieceBeforeTrackStart() &&
        trains.back().train->GetTailDistanceFromStart() > 200.0f) {
      spawn();
    }
    if (frame % 7 == 0) {
      Tracked& t = trains[static_cast<std::size_t>(Random()) % trains.size()];
      Train& train = *t.train;
      // Indices run from 1 to n - 1, so shots never aim at index 0, the pusher at the tail. With
      // fewer than two pieces the check below skips the shot.
      const int index = 1 + Random() % std::max(1, train.GetNumPieces() - 1);
      if (index < train.GetNumPieces()) {
        const float angle = static_cast<float>(Random()) / kRandomMax * 6.2831853f;
        const Vector2 dir(std::cos(angle), std::sin(angle));
        TrainShot shot;
        shot.position = train.At(index)->GetPosition() + dir * 60.0f;
        // The shot starts 60 units out from the piece at a random angle and flies back toward it
        // at 900 a second.
        shot.velocity = dir * -900.0f;
        shot.flavor = GamePieceFlavor::FromName(colours[Random() % 5], PLAYER_1);
        shot.reflectorsHit = Random() % 2;
        float seconds = 0.1f;
        if (TrainPiece* hit = train.EvaluateShot(shot, seconds)) {
          train.InsertShotBall(shot, hit);
          ++t.expected;
          ++shots;
        }
      }
    }
    const int destroyedBefore = destroyed;
    if (frame % 1500 == 1499) {
      Train& train = *trains.front().train;
      switch (Random() % 3) {
        case 0:
          train.DestroyBallsOfFlavor(GamePieceFlavor::FromName(colours[Random() % 4], PLAYER_1));
          break;
        case 1:
          train.SortBallsByColor();
          break;
        default:
          if (train.GetNumPieces() > 3) train.DestroyBallsNearPoint(train.At(3)->GetPosition(), 50.0f);
          break;
      }
      // A powerup can destroy balls, so the front train's expected count drops by the number
      // destroyed. Sorting leaves the count unchanged.
      trains.front().expected -= destroyed - destroyedBefore;
    }
    // Within every 2000 frames the track runs reversed from frame 1000 to 1180, which is 3 s.
    if (frame % 2000 == 1000) sample->SetReversed(true);
    if (frame % 2000 == 1180) sample->SetReversed(false);
    for (Tracked& t : trains) {
      const int before = destroyed;
      t.train->Update(dt);
      t.expected -= destroyed - before;
      // Overlap up to 40 is allowed here, twice the default.
      const std::string problems = traintest::CheckConsistency(*t.train, 40.0f);
      ASSERT_EQ(problems, "") << "frame " << frame << ": " << Names(*t.train);
      ASSERT_EQ(t.train->GetNumPieces(), t.expected) << "frame " << frame;
    }
    // Trains that have reached the end or lost their balls leave.
    for (std::size_t i = 0; i < trains.size();) {
      // Trains that reach the end or keep one piece or fewer are dropped. The list is then
      // refilled so that one train always runs.
      if (trains[i].train->HasReachedTrackEnd() || trains[i].train->GetNumPieces() <= 1) {
        trains.erase(trains.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    if (trains.empty()) spawn();
  }
  counter.disconnect();
  chains.disconnect();
  // The run was not idle: shots landed, matched and chained.
  EXPECT_GT(shots, 500);
  EXPECT_GT(matches, 50);
  EXPECT_GE(longestChain, 2);
}

}  // namespace
}  // namespace tesk
