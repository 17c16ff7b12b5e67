// A seeded scripted player wins the sample battle "Vale01" in the real level
// session with the real map, trains, shooters and holder, while the
// computer's shooter holds its fire: every shot of the player completes a
// run of its own trains (it is sent at a ball beside one of its colour),
// so matches send the player replacement trains and earn force balls, the
// player's side takes the lead and pushes the treasure holder off the start
// of the track. The won events come in order: "OnGameWonBegin",
// "TallyBattleModeStats", "OnGameWon".
// The other way round, the computer plays its shooter as in the game (its
// controller attached when play starts, updated each playing frame) while
// the player never fires: its runs earn it replacement trains and force
// balls, its side pushes the holder past the end and the level is lost
// ("OnGameLostBegin", "OnGameLostEnd" with the "#BattleLevelFail" game-over
// box, "LevelOver").

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainWedge.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneBattle.h"
#include "game/scenes/SceneComputerPlayer.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// Sends a ball of a colour at a ball of the player's trains that has one of
// its colour beside it, from a little way off the track: the run of three
// is made as it rolls in. One shot at a time.
class RunMaker {
 public:
  explicit RunMaker(SceneWithTrains& scene) : m_scene(scene) {}

  void Update() {
    if (!m_scene.GetProjectiles().empty()) return;
    for (const auto& entry : m_scene.GetTrains()) {
      Train* train = entry ? GetTrainOf(*entry) : nullptr;
      if (!train || train->GetFacing() > 0) continue;
      const auto& pieces = train->GetPieces();
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const TrainPiece* a = pieces[i];
        const TrainPiece* b = pieces[i + 1];
        if (!a || !b || a->IsPusher() || b->IsPusher() || a->IsForceBall() || b->IsForceBall()) continue;
        if (!(a->GetFlavor() == b->GetFlavor()) || !a->IsJoined() || !a->IsInserted() || !b->IsInserted()) continue;
        if (!OnField(a->GetPosition())) continue;
        const Vector2 along = a->GetTrackPosition().GetDirection();
        const Vector2 side(-along.y, along.x);
        const Vector2 from = a->GetPosition() + side * 40.0f;
        m_scene.AddProjectile(std::make_unique<PlayerShot>(from, side * -900.0f, a->GetFlavor()));
        ++shots;
        return;
      }
    }
  }
  int shots = 0;

 private:
  static bool OnField(const Vector2& p) { return p.x > 20 && p.x < 890 && p.y > 20 && p.y < 490; }
  SceneWithTrains& m_scene;
};

class ScriptedBattle : public SampleLevelTest {
 protected:
  ScriptedBattle() : SampleLevelTest({"maps/ValeBattle", "levels/Battle"}, {"Battle"}) { SeedRandom(36); }
};

TEST_F(ScriptedBattle, RunsOfThePlayersOwnTrainsPushTheHolderOffTheStart) {
  if (!fs::exists(data / "maps" / "ValeBattle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "TallyBattleModeStats", "OnGameWon", "OnGameLostBegin",
                        "OnChainReactionMatch", "TrainDestroyed"});
  SingleLevelCampaign campaign("Vale01", "battle", "medium");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
  ViewedSession* session = viewed;
  ASSERT_NE(session, nullptr);
  auto* battle = dynamic_cast<SceneBattle*>(session->GetScene());
  ASSERT_NE(battle, nullptr);
  ASSERT_NE(battle->GetMap(), nullptr);
  RunMaker player(*battle);

  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  std::optional<float> holderStart;
  float nearestStart = 1e9f;
  for (; frame < 36000 && events.Count("OnGameWon") == 0 && events.Count("OnGameLostBegin") == 0; ++frame) {
    if (session->viewport.GetState() == SceneViewport::kPlaying) player.Update();
    session->Update(kStep);
    if (!battle->GetHolders().empty()) {
      const float d = battle->GetHolders()[0]->GetTrackPosition().GetDistanceFromStart();
      if (!holderStart) holderStart = d;
      nearestStart = std::min(nearestStart, d);
    }
  }
  std::printf("%s after %d frames (%.0f s): %d shots, %d runs, force balls %d to %d.\n",
              events.Count("OnGameWon") ? "Won" : "Not won", frame, frame * kStep, player.shots,
              events.Count("OnChainReactionMatch"), battle->GetPlayerForceBalls(), battle->GetOpponentForceBalls());
  ASSERT_TRUE(holderStart);
  EXPECT_LT(nearestStart, *holderStart - 100.0f) << "the holder left its place toward the start";
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  EXPECT_GT(battle->GetPlayerForceBalls(), 0);
  const std::size_t begin = events.IndexOf("OnGameWonBegin");
  const std::size_t tally = events.IndexOf("TallyBattleModeStats");
  const std::size_t won = events.IndexOf("OnGameWon");
  EXPECT_LT(begin, tally);
  EXPECT_LT(tally, won);
  EXPECT_LT(won, events.events.size());
}

TEST_F(ScriptedBattle, WithNoPlayerShotsTheComputerPushesTheHolderPastTheEndAndTheLevelIsLost) {
  if (!fs::exists(data / "maps" / "ValeBattle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  // The scene hands the level's tuning to the controller through the
  // console's variables, as in the game.
  ASSERT_NE(FindGameVar("AIMinProbability"), nullptr);
  AIOff = false;
  computer = true;
  EventRecorder events({"OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "OnGameLostEnd", "LevelOver",
                        "OnChainReactionMatch"});
  std::vector<std::string> gameOverTexts;
  std::size_t gameOverAt = 0;
  boost::signals2::scoped_connection gameOver =
      EventSystem::Get().RegisterHandler("UISetGameOverText", [&](const NamedParams& params) {
        std::string text;
        params.Get("Text", &text);
        gameOverTexts.push_back(text);
        gameOverAt = events.events.size();
      });
  // The balls the player's count takes (of no player or the first) and the
  // balls the player's points pay for: those of the matches of no player or
  // the first, and those a force ball pushes off for the first.
  int ballsCounted = 0, ballsPaid = 0;
  const auto players = [](const NamedParams& params) {
    Players player = PLAYER_NONE;
    params.Get("Player", &player);
    return player != PLAYER_2;
  };
  std::vector<boost::signals2::scoped_connection> balls;
  balls.emplace_back(EventSystem::Get().RegisterHandler("OnDestroyedBall", [&](const NamedParams& params) {
    if (players(params)) ++ballsCounted;
  }));
  balls.emplace_back(EventSystem::Get().RegisterHandler("OnChainReactionMatch", [&](const NamedParams& params) {
    int pieces = 0;
    params.Get("NumPieces", &pieces);
    if (players(params)) ballsPaid += pieces;
  }));
  balls.emplace_back(EventSystem::Get().RegisterHandler("AddToPoints", [&](const NamedParams& params) {
    if (players(params)) ++ballsPaid;
  }));
  SingleLevelCampaign campaign("Vale01", "battle", "medium");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
  ViewedSession* session = viewed;
  ASSERT_NE(session, nullptr);
  auto* battle = dynamic_cast<SceneBattle*>(session->GetScene());
  ASSERT_NE(battle, nullptr);
  auto* top = dynamic_cast<Shooter*>(battle->GetShooter2());
  ASSERT_NE(top, nullptr);

  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  std::optional<float> holderStart;
  float farthest = 0.0f;
  bool pastEnd = false;
  std::optional<float> topX;
  bool topMoved = false;
  int shots = 0;
  // Two minutes of play at most: the level's rival fires at a few in a
  // hundred of its decisions and surely at a run it would complete.
  for (; frame < 7200 && events.Count("LevelOver") == 0; ++frame) {
    const std::size_t flying = battle->GetProjectiles().size();
    session->Update(kStep);
    if (battle->GetProjectiles().size() > flying) ++shots;
    if (!topX) topX = top->GetPosition().x;
    topMoved = topMoved || top->GetPosition().x != *topX;
    if (!battle->GetHolders().empty()) {
      const TrackPosition& at = battle->GetHolders()[0]->GetTrackPosition();
      if (!holderStart) holderStart = at.GetDistanceFromStart();
      farthest = std::max(farthest, at.GetDistanceFromStart());
      pastEnd = pastEnd || at.IsPastEnd();
    }
  }
  std::printf("%s after %d frames (%.0f s): %d computer shots, %d runs, force balls %d to %d.\n",
              events.Count("OnGameLostBegin") ? "Lost" : "Not lost", frame, frame * kStep, shots,
              events.Count("OnChainReactionMatch"), battle->GetPlayerForceBalls(), battle->GetOpponentForceBalls());
  // The level's tuning is in percent, as the controller's rolls are.
  EXPECT_GE(AIMinProbability.Get(), 1.0f);
  EXPECT_GE(AIWeightPerMatchingBall.Get(), 1.0f);
  EXPECT_TRUE(topMoved) << "the computer's shooter slides toward its colours";
  EXPECT_GT(shots, 0) << "the computer fires";
  EXPECT_GT(events.Count("OnChainReactionMatch"), 0) << "the computer's shots make runs";
  ASSERT_TRUE(holderStart);
  EXPECT_GT(farthest, *holderStart + 100.0f) << "the holder was pushed toward the end";
  EXPECT_TRUE(pastEnd) << "the holder went past the end";
  ASSERT_EQ(events.Count("OnGameWonBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 0);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 1);
  ASSERT_EQ(events.Count("OnGameLostEnd"), 1);
  ASSERT_EQ(events.Count("LevelOver"), 1);
  const std::size_t begin = events.IndexOf("OnGameLostBegin");
  const std::size_t end = events.IndexOf("OnGameLostEnd");
  const std::size_t over = events.IndexOf("LevelOver");
  EXPECT_LT(begin, end);
  EXPECT_LT(end, over);
  ASSERT_EQ(gameOverTexts, std::vector<std::string>{"#BattleLevelFail"});
  EXPECT_GT(gameOverAt, end) << "the game-over box comes with the loss's end";
  EXPECT_LE(gameOverAt, over);
  ASSERT_FALSE(screens.stack.empty());
  EXPECT_EQ(screens.stack.back(), "GameOver");
  // The computer's runs took balls of the trains and paid the player
  // nothing for them: the player's count of balls has none of them.
  std::printf("Balls counted for the player %d, paid to the player %d.\n", ballsCounted, ballsPaid);
  EXPECT_EQ(ballsCounted, ballsPaid);
}

}  // namespace
}  // namespace tesk::scenetests
