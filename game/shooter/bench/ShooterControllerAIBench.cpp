// The computer opponent's direction evaluation with 300 balls on the
// track: three trains of 100 balls in red and blue runs of one to three, laid
// along a track winding across the whole field, scored for the top
// shooter's held ball (goal: under 50 µs per evaluation).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainBuildingStrategy.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterDescription.h"

namespace tesk {
namespace {

// One section zigzagging down the field: 12 nearly level rows from
// x = 40 to 870 and back, 30 units apart from y = 110 (the track's y axis
// points up the screen), about 10,000 units in all.
std::string WindingTrack() {
  std::string verts = "Verts {";
  std::string list = "Sections { \"zigzag\" {";
  for (int k = 0; k <= 12; ++k) {
    verts += " Vert " + std::to_string(k % 2 == 0 ? 40 : 870) + " " + std::to_string(-(110 + 30 * k)) + " 0";
    list += " " + std::to_string(k);
  }
  return verts + " }\n" + list + " } }\n";
}

// A pusher and `count` balls in alternating red and blue runs of one, two
// and three, the lead `lead` units along the track.
class RunsStrategy : public TrainBuildingStrategy {
 public:
  RunsStrategy(int count, Track* track, float lead)
      : TrainBuildingStrategy(1), m_count(count), m_track(track), m_lead(lead) {}

  std::vector<TrainPiece*> BuildTrain(Track*, Train*, Players player, int) override {
    std::vector<TrainPiece*> list;
    list.push_back(new TrainPusher(false, player, PUSHER_NORMAL));
    int colour = 0;
    int run = 1;
    int left = run;
    for (int i = 0; i < m_count; ++i) {
      list.push_back(new TrainBall(GamePieceFlavor::FromName(colour == 0 ? "red" : "blue", player)));
      if (--left == 0) {
        colour ^= 1;
        run = run % 3 + 1;
        left = run;
      }
    }
    TrackPosition start(m_track->GetFirstSection());
    start.Advance(m_lead);
    LayOutPieces(list, static_cast<int>(list.size()) - 1, 0, start);
    SetPieceListVelocities(list, 0.0f);
    return list;
  }

 private:
  int m_count;
  Track* m_track;
  float m_lead;
};

class Field : public objtest::ObjectFixture, public ShooterAIField, public ShotSink {
 public:
  Field() : file(TeskPath("GameDataPath", "bench/path.trk"), WindingTrack()) {
    const std::string data;
    track = std::make_unique<Track>(file, true, 0, &data);
    for (int k = 0; k < 3; ++k) {
      RunsStrategy strategy(100, track.get(), 3300.0f * static_cast<float>(k + 1));
      trains.push_back(std::make_unique<Train>(track.get(), &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25));
    }
  }
  std::size_t GetTrainCount() const override { return trains.size(); }
  const Train* GetTrain(std::size_t index) const override { return trains[index].get(); }
  void AddProjectile(std::unique_ptr<SceneShot>) override {}

  TrackFile file;
  std::unique_ptr<Track> track;
  std::vector<std::unique_ptr<Train>> trains;
};

// The field is not owned by the controller here; it outlives it.
class Borrowed : public ShooterAIField {
 public:
  explicit Borrowed(const ShooterAIField& field) : m_field(field) {}
  std::size_t GetTrainCount() const override { return m_field.GetTrainCount(); }
  const Train* GetTrain(std::size_t index) const override { return m_field.GetTrain(index); }

 private:
  const ShooterAIField& m_field;
};

void BM_AIDirectionWith300BallsOnTheTrack(benchmark::State& state) {
  Field field;
  int balls = 0;
  for (const auto& train : field.trains) balls += train->GetNumPieces() - 1;
  ShooterDescription skin;
  Shooter shooter(0, PLAYER_2, skin);
  shooter.Reload(BallProjectile::Make(GamePieceFlavor::FromName("red", PLAYER_2)));
  ShooterControllerAI ai;
  ai.Attach(std::make_unique<Borrowed>(field), &shooter, &field);
  const float xs[] = {120.0f, 455.0f, 800.0f};
  int frame = 0;
  int score = 0;
  for (auto _ : state) {
    shooter.SetPosition(Vector2(xs[frame++ % 3], shooter.GetPosition().y));
    shooter.SetAiShotProbability(10.0f);
    score += ai.ComputeMoveDirection();
  }
  benchmark::DoNotOptimize(score);
  state.counters["balls"] = balls;
  // The last shot line's raise over the minimum of 10: the probe struck a run.
  state.counters["raised"] = shooter.GetAiShotProbability() - 10.0f;
}
BENCHMARK(BM_AIDirectionWith300BallsOnTheTrack)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
