/*
 * Runs the puzzle mode on top of SceneWithTrains. Load builds the ammunition queue from the
 * level's list and places standing, puzzle-flagged trains on a stopped track. A state machine,
 * driven from Update, then walks Idle, Appearing, Playing, Solving and Solved, or goes from
 * Playing to Failed. The queue is a scene object reached through the raw m_queue; the shooter
 * draws shots through the ammunition strategy, whose context forwards PopFrontAmmo back to this
 * scene. Playing refills the shooter, calls the puzzle solved when no train is left and failed
 * when nothing is held, queued, flying or settling; a shot-miss event fails it too.
 */
#include "game/scenes/ScenePuzzle.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/powerups/PuzzleAmmoQueue.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/PuzzleLevelData.h"
#include "game/scenes/SceneLinks.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterAmmoSelectionStrategy.h"

namespace tesk {

// Spacing of the first two loads in Playing_Update, compared with m_secondsSinceLastLoad.
GameVarStreamableType<double> PuzzleMinSecondsBetweenLoads("PuzzleMinSecondsBetweenLoads", 0.5, true);
// Passed with the maximum to PlayEffectOnPieces as the range of the balls' appearance delays.
GameVarStreamableType<float> PuzzleModeMinSecondsBeforeShowingBall("PuzzleModeMinSecondsBeforeShowingBall", 0.5f,
                                                                   true);
// Appearing_Update waits until this many seconds have been played before play starts, so every
// delay in the range has passed.
GameVarStreamableType<float> PuzzleModeMaxSecondsBeforeShowingBall("PuzzleModeMaxSecondsBeforeShowingBall", 2.0f,
                                                                   true);

namespace {

// Each cleared train drops this many treasures and coins in OnTrainCleared.
constexpr int kTreasuresPerTrain = 5;
constexpr int kCoinsPerTrain = 3;

// What the puzzle's ammunition strategy reads: only the queue.
class PuzzleAmmoContext : public AmmoSelectionContext {
 public:
  explicit PuzzleAmmoContext(ScenePuzzle& scene) : m_scene(scene) {}
  // Empty lists: this context offers the strategy no trains and no flavours to choose from.
  std::vector<const AmmoTrain*> GetTrains() const override { return {}; }
  std::vector<std::string> GetAllowableFlavors() const override { return {}; }
  std::unique_ptr<ShooterAmmo> PopFrontAmmo() override { return m_scene.PopFrontAmmo(); }

 private:
  ScenePuzzle& m_scene;
};

}  // namespace

// m_ammoContext is declared before m_ammoStrategy, so the context exists before the strategy binds
// to it by reference; the flow starts in kIdle.
ScenePuzzle::ScenePuzzle(PuzzleLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneWithTrains(levelData, behaviour),
      m_level(levelData),
      m_ammoContext(std::make_unique<PuzzleAmmoContext>(*this)),
      m_ammoStrategy(std::make_unique<PuzzleShooterAmmoSelectionStrategy>(*m_ammoContext)),
      m_flow(kIdle, "<<Not Set>>") {
  // The base scene asks this strategy for ammunition; the destructor detaches it again before the
  // strategy is destroyed.
  SetAmmoStrategy(m_ammoStrategy.get());
  m_flow.AddEnterCallback(kAppearing, &ScenePuzzle::OnBallsAppear);
  m_flow.AddUpdateCallback(kAppearing, &ScenePuzzle::Appearing_Update);
  m_flow.AddUpdateCallback(kPlaying, &ScenePuzzle::Playing_Update);
  m_flow.AddUpdateCallback(kSolving, &ScenePuzzle::Solving_Update);
  m_flow.AddEnterCallback(kSolved, &ScenePuzzle::OnPuzzleSolved);
  m_flow.AddUpdateCallback(kSolved, &ScenePuzzle::Solved_Update);
  // A single forward path; only kPlaying has two exits, solved or failed.
  m_flow.AddTransition(kIdle, kStartGame, kAppearing);
  m_flow.AddTransition(kAppearing, kBallsShown, kPlaying);
  m_flow.AddTransition(kPlaying, kPuzzleSolved, kSolving);
  m_flow.AddTransition(kSolving, kSolveSettled, kSolved);
  // The transition's callback reports the loss through Scene::OnGameLost.
  m_flow.AddTransition(kPlaying, kPuzzleFailed, kFailed, &ScenePuzzle::OnPuzzleFailed);
  // Any shot that misses is turned into kPuzzleFailed.
  EventSystem::Get().RegisterHandler("OnShotMiss", boost::bind(&ScenePuzzle::OnShotMiss, this, boost::placeholders::_1));
}

ScenePuzzle::~ScenePuzzle() {
  // Detach the strategy first, so the base scene holds no pointer to it while members are torn
  // down.
  SetAmmoStrategy(nullptr);
  // The queue and the shots go while the strategy and its context still
  // stand.
  DeleteObjects();
  // The queue was owned by the deleted objects; the raw pointer must not outlive it.
  m_queue = nullptr;
}

void ScenePuzzle::Load(LevelData& levelData) {
  SceneWithTrains::Load(levelData);
  // An empty list when there is no level data, so m_queue is still set and the ammo queries answer
  // from an empty queue.
  auto queue = std::make_unique<PuzzleAmmoQueue>(m_level ? m_level->Ammo() : std::vector<std::string>());
  m_queue = queue.get();
  // Ownership passes to the scene's objects; m_queue only observes.
  AddObject(std::move(queue));
  Track* track = GetTrack();
  // Without level data or a track the scene has a queue but no trains.
  if (!m_level || !track) return;
  for (const PuzzleTrainData& data : m_level->Trains()) {
    auto strategy = std::make_unique<PuzzleTrainBuildingStrategy>(
        data.TrackSegment, static_cast<int>(data.TrackSegmentOffset), data.FlavorList);
    std::unique_ptr<SceneTrain> made = MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25);
    Train* train = made ? GetTrainOf(*made) : nullptr;
    // A train on a section the track lacks has no pieces (the building
    // reported it): it is left out rather than counted as cleared.
    if (!train || train->IsEmpty()) continue;
    // Flag and freeze the train so it waits in place instead of rolling.
    train->SetPuzzleFlagOnAllPieces();
    train->SetStandsStill(true);
    AddTrain(std::move(made));
  }
  // A zero speed modifier keeps the track from moving any train during the puzzle.
  track->SetSpeedModifier(0.0f);
}

void ScenePuzzle::StartGame() { SendFlowEvent(kStartGame); }

void ScenePuzzle::Update(double previous, double now) {
  SceneWithTrains::Update(previous, now);
  // Accumulates the time that Playing_Update uses to space loads.
  m_secondsSinceLastLoad += now - previous;
  // The flow runs after the base update, so its checks see this frame's train and object state.
  m_flow.Update(this);
}

void ScenePuzzle::OnBallsAppear() {
  // Each train plays the appearance effect on its pieces; null entries and entries without a train
  // are skipped.
  for (const auto& entry : GetTrains()) {
    if (Train* train = entry ? GetTrainOf(*entry) : nullptr) {
      train->PlayEffectOnPieces("Puzzle_balls_appear", PuzzleModeMinSecondsBeforeShowingBall.value,
                                PuzzleModeMaxSecondsBeforeShowingBall.value);
    }
  }
}

void ScenePuzzle::Appearing_Update() {
  // Example: with the maximum at 2.0, at 1.9 s played this returns; from 2.0 s play begins.
  if (PuzzleModeMaxSecondsBeforeShowingBall.value > GetSecondsPlayed()) return;
  SendFlowEvent(kBallsShown);
  // Resets the clock so the "SecondsLasted" reported on a win counts only the playing time.
  ResetSecondsPlayed();
}

void ScenePuzzle::Playing_Update() {
  // The first two loads each wait until more than PuzzleMinSecondsBetweenLoads has passed since
  // the last; from the third on, RefillAmmo is called on every update.
  if (m_loadsDone >= 2 || m_secondsSinceLastLoad > PuzzleMinSecondsBetweenLoads.value) {
    RefillAmmo(true, 1);
    ++m_loadsDone;
    m_secondsSinceLastLoad = 0.0;
  }
  // No trains left means every train was cleared; the win is announced before the state changes.
  if (GetTrains().empty()) {
    NamedParams params;
    params.Set("SecondsLasted", static_cast<unsigned int>(GetSecondsPlayed()));
    EventSystem::Get().FireEvent("OnGameWonBegin", &params);
    SendFlowEvent(kPuzzleSolved);
    // Returning here keeps the out-of-ammo check from failing a puzzle that was solved on the same
    // frame.
    return;
  }
  // Reached only while trains remain, so the last shot must settle before this can fail the
  // puzzle.
  if (IsOutOfAmmo()) SendFlowEvent(kPuzzleFailed);
}

void ScenePuzzle::Solving_Update() {
  // Waits for every scene object to be idle before the fanfare state.
  if (AreAllObjectsIdle()) SendFlowEvent(kSolveSettled);
}

void ScenePuzzle::OnPuzzleSolved() {
  PlaySceneSound("NEF_SOLVEPUZZLE");
  // Fires the "GameWonBeginFanfare" results event on entering kSolved.
  if (GetLevelData()) Scene::OnGameWonBegin(*GetLevelData());
}

void ScenePuzzle::Solved_Update() {
  // m_wonReported makes the final win report fire once, and only after the scene has settled
  // again.
  if (m_wonReported || !AreAllObjectsIdle()) return;
  if (GetLevelData()) Scene::OnGameWon(*GetLevelData());
  m_wonReported = true;
}

void ScenePuzzle::OnPuzzleFailed() {
  if (GetLevelData()) Scene::OnGameLost(*GetLevelData());
}

void ScenePuzzle::OnShotMiss(const NamedParams&) { SendFlowEvent(kPuzzleFailed); }

void ScenePuzzle::OnTrainCleared(const Vector2& position, float, Players player) {
  const SceneLinks& links = GetSceneLinks();
  if (links.spawnRandomTreasure) {
    const std::vector<std::string> flavors = GetLevelData() ? GetLevelData()->GetAllowableTreasureFlavors()
                                                            : std::vector<std::string>();
    // Each treasure is spawned at the cleared train's position with the level's treasure flavours;
    // with no level data the flavour list is empty.
    for (int i = 0; i < kTreasuresPerTrain; ++i) AddCollideable(links.spawnRandomTreasure(position, flavors, player));
  }
  if (links.makeAnkhCoin) {
    // Coins are added only when the link to make them is set.
    for (int i = 0; i < kCoinsPerTrain; ++i) AddCollideable(links.makeAnkhCoin(position, player));
  }
}

// With no queue yet, or after destruction clears it, there is no shot.
std::unique_ptr<ShooterAmmo> ScenePuzzle::PopFrontAmmo() { return m_queue ? m_queue->PopFrontAmmo() : nullptr; }

bool ScenePuzzle::HasWildAmmo() const { return m_queue && m_queue->HasWildAmmo(); }

bool ScenePuzzle::HasColorReplacerAmmo() const { return m_queue && m_queue->HasColorReplacerAmmo(); }

// The level's full list, however many shots have been used; GetRemainingAmmoCount gives what the
// queue still holds.
int ScenePuzzle::GetLevelAmmoCount() const { return m_level ? static_cast<int>(m_level->Ammo().size()) : 0; }

int ScenePuzzle::GetRemainingAmmoCount() const { return m_queue ? m_queue->GetCount() : 0; }

bool ScenePuzzle::IsOutOfAmmo() const {
  if (const SceneShooter* shooter = GetShooter1()) {
    // A held primary or secondary shot means the player can still act.
    if (shooter->GetPrimaryAmmo() || shooter->GetSecondaryAmmo()) return false;
  }
  if (m_queue && !m_queue->IsEmpty()) return false;
  // A shot in flight may still clear balls, so the puzzle is not out of ammo until it lands.
  if (!GetProjectiles().empty()) return false;
  for (const auto& train : GetTrains()) {
    // Pieces still moving or settling may yet clear the train.
    if (train && train->HasUnsettledPieces()) return false;
  }
  return true;
}

}  // namespace tesk
