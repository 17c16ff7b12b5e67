// A seeded scripted player wins the sample classic level "Vale01" in the
// real level session (as ScriptedWinTest does), and the won level closes
// with the turbo snake: it runs from the track's end back along the track
// to where the last train's lead was cleared, drops a catchable every half
// second of its run and its burst of treasures where it stops; only then
// do the fanfare and "OnGameWon" follow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/TurboSnake.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/SceneClassic.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

class TurboSnakeWin : public SampleLevelTest {
 protected:
  // The seed the scripted player wins "Vale01" with in ScriptedWinTest.
  TurboSnakeWin() : SampleLevelTest({"maps/vale", "levels/Classic"}, {"Classic"}) { SeedRandom(13); }
};

TEST_F(TurboSnakeWin, AWonClassicLevelEndsWithTheSnakeRunningBackBeforeTheFanfare) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  // Everything in one journal, in order: drops with their frame, and events.
  struct Drop {
    std::string kind;
    Vector2 at;
    int frame;
  };
  std::vector<Drop> drops;
  std::vector<std::string> journal;
  SceneClassic* scene = nullptr;
  auto running = [&] { return scene && scene->GetEndRunSnake() != nullptr; };
  GetSceneLinks().spawnRandomTreasure = [&](const Vector2& at, const std::vector<std::string>&,
                                            Players) -> std::unique_ptr<GameObjectCollideable> {
    if (running()) {
      drops.push_back({"treasure", at, frame});
      journal.push_back("drop");
    }
    return nullptr;
  };
  GetSceneLinks().makeAnkhCoin = [&](const Vector2& at, Players) -> std::unique_ptr<GameObjectCollideable> {
    if (running()) {
      drops.push_back({"coin", at, frame});
      journal.push_back("drop");
    }
    return nullptr;
  };
  EventRecorder events({"OnGameWonBegin", "GameWonBeginFanfare", "OnGameWon", "OnGameLostBegin", "PlaySound",
                        "StopSound"});
  std::vector<boost::signals2::scoped_connection> order;
  for (const char* name : {"GameWonBeginFanfare", "OnGameWon"}) {
    order.emplace_back(EventSystem::Get().RegisterHandler(
        name, [&journal, name](const NamedParams&) { journal.push_back(name); }));
  }

  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_NE(viewed, nullptr);
  ViewedSession* session = viewed;
  scene = dynamic_cast<SceneClassic*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->GetTrack(), nullptr);
  auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
  ASSERT_NE(shooter, nullptr);
  SceneSink sink(*scene);
  AimingPlayer player(*scene);
  player.Attach(shooter, &sink);

  // The snake's way, frame by frame: its distance from the track's start.
  std::vector<float> way;
  TrackPosition start;
  TrackPosition target;
  for (; frame < 36000 && events.Count("OnGameWon") == 0 && events.Count("OnGameLostBegin") == 0; ++frame) {
    if (session->viewport.GetState() == SceneViewport::kPlaying) player.Update(kStep);
    session->Update(kStep);
    if (TurboSnake* snake = scene->GetEndRunSnake()) {
      if (way.empty()) {
        start = scene->GetEndRunStart();
        target = scene->GetEndRunTarget();
      }
      way.push_back(snake->GetTrackPosition().GetDistanceFromStart());
    }
  }
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0) << "lost after " << frame << " frames";
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  ASSERT_GE(way.size(), 2u) << "the snake ran";

  // The recorded path: from the track's end back toward the start, always
  // backward, until the last train's lead.
  const float from = start.GetDistanceFromStart();
  const float to = target.GetDistanceFromStart();
  EXPECT_NEAR(from, start.GetDistanceFromStart() + start.GetDistanceToEnd(), 0.5f) << "the track's end";
  EXPECT_LT(to, from);
  const float perFrame = 1000.0f * static_cast<float>(kStep);
  EXPECT_NEAR(way.front(), from, perFrame + 0.5f);
  for (std::size_t i = 1; i < way.size(); ++i) EXPECT_LE(way[i], way[i - 1]) << "frame " << i;
  EXPECT_NEAR(way.back(), to, perFrame + 0.5f) << "it stopped at the target";

  // A catchable every half second of the run (treasures: not the
  // adventure), then the burst at the target, in the arrival's frame.
  const int burst = scene->GetEndRunTreasureCount();
  ASSERT_GE(static_cast<int>(drops.size()), burst);
  const std::size_t onTheWay = drops.size() - static_cast<std::size_t>(burst);
  const double runSeconds = (from - to) / 1000.0;
  ASSERT_GE(runSeconds, 1.0) << "a run long enough for drops on the way";
  EXPECT_NEAR(static_cast<double>(onTheWay), std::floor(runSeconds / 0.5), 1.0);
  // A single level plays with the adventure's rules: coins on the way.
  const std::string wayKind = scene->GetBehaviour() && scene->GetBehaviour()->UsesAnkhCoins() ? "coin" : "treasure";
  for (std::size_t i = 0; i < onTheWay; ++i) {
    EXPECT_EQ(drops[i].kind, wayKind) << i;
    if (i > 0) {
      EXPECT_NEAR(drops[i].frame - drops[i - 1].frame, 30, 1) << "half a second apart, drop " << i;
    }
  }
  for (std::size_t i = onTheWay; i < drops.size(); ++i) {
    EXPECT_EQ(drops[i].kind, "treasure") << i;
    EXPECT_EQ(drops[i].frame, drops.back().frame) << "one burst";
    EXPECT_NEAR(drops[i].at.x, target.GetPoint2D().x, perFrame + 1.0f) << i;
    EXPECT_NEAR(drops[i].at.y, target.GetPoint2D().y, perFrame + 1.0f) << i;
  }
  // The end run's sounds and the won events in their order (cleared
  // trains sounded the burst's sound before; the end run's loop is the
  // last "ScorpionMove" started).
  const std::vector<std::string>& seen = events.events;
  auto after = [&seen](const std::string& line, std::size_t from) {
    for (std::size_t i = from; i < seen.size(); ++i) {
      if (seen[i] == line) return i;
    }
    return seen.size();
  };
  std::size_t loop = seen.size();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == "PlaySound ScorpionMove") loop = i;
  }
  ASSERT_LT(loop, seen.size());
  const std::size_t burstSound = after("PlaySound CollapseBonusScarab", loop);
  const std::size_t stop = after("StopSound ScorpionMove", burstSound);
  const std::size_t fanfare = after("GameWonBeginFanfare", stop);
  EXPECT_LT(after("OnGameWonBegin", 0), loop) << "the win is detected first";
  EXPECT_EQ(after("GameWonBeginFanfare", 0), fanfare) << "no fanfare before the run";
  EXPECT_LT(after("OnGameWon", fanfare), seen.size());

  // Drops, then the fanfare, then the won level.
  ASSERT_FALSE(journal.empty());
  std::size_t lastDrop = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i] == "drop") lastDrop = i;
  }
  std::size_t begin = journal.size();
  std::size_t won = journal.size();
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i] == "GameWonBeginFanfare" && begin == journal.size()) begin = i;
    if (journal[i] == "OnGameWon" && won == journal.size()) won = i;
  }
  EXPECT_EQ(journal.front(), "drop");
  EXPECT_LT(lastDrop, begin);
  EXPECT_LT(begin, won);
  EXPECT_LT(won, journal.size());
  std::printf("The snake ran %.0f units in %zu frames, %zu drops on the way, a burst of %d.\n", from - to,
              way.size(), onTheWay, burst);
}

}  // namespace
}  // namespace tesk::scenetests
