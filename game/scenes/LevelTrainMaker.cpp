/*
 * Wraps the playfield's Train in the SceneTrain interface that scenes work with, and installs the
 * classic, battle and survival train makers into the scene train links. Each maker builds its own
 * building strategy from the spawn settings. TrainOnScene owns both that strategy and the train,
 * and the train is handed only the strategy's raw pointer. A shot is handled in two calls:
 * EvaluateShot remembers the struck piece, then InsertShotBall or GetStruckFlavor act on it.
 * GetTrainOf gives back the Train itself to code that needs the full type, such as the ammo
 * chooser.
 */
#include "game/scenes/LevelTrainMaker.h"

#include "game/playfield/Track.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainSegment.h"
#include "game/playfield/TrainShot.h"
#include "game/playfield/TrainWedge.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SurvivalLevelData.h"

namespace tesk {

namespace {

// Copies a scene shot into the playfield's shot record. A shot with no flavour leaves the record's
// default flavour, and fields not copied here, such as matchCheck, keep the record's defaults.
TrainShot ShotOf(const SceneShot& shot) {
  TrainShot made;
  made.position = shot.GetPosition();
  made.velocity = shot.GetVelocity();
  made.radius = shot.GetRadius();
  made.player = shot.GetPlayer();
  if (const GamePieceFlavor* flavor = shot.GetFlavor()) made.flavor = *flavor;
  made.reflectorsHit = shot.GetReflectorsHit();
  return made;
}

class TrainOnScene : public SceneTrain {
 public:
  // m_strategy is declared before m_train, so the strategy is built before the train that points
  // at it and destroyed after it. A negative facing gives TRAIN_FACING_BACKWARD; zero or positive
  // gives forward, so -1 is backward and 0 is forward.
  TrainOnScene(std::unique_ptr<TrainBuildingStrategy> strategy, Track* track, Players player, int facing,
               int extra)
      : m_strategy(std::move(strategy)),
        m_train(std::make_unique<Train>(track, m_strategy.get(), player,
                                        facing < 0 ? TRAIN_FACING_BACKWARD : TRAIN_FACING_FORWARD, extra)) {}

  Train& Get() { return *m_train; }
  void Update(float seconds) override { m_train->Update(seconds); }
  int GetNumPieces() const override { return m_train->GetNumPieces(); }
  Players GetPlayer() const override { return m_train->GetPlayer(); }
  int GetFacing() const override { return m_train->GetFacing(); }
  // On a hit, the piece is remembered and its position, size and distance from its section start
  // are copied into the one SceneTrainPiece this train owns. The returned pointer is that member,
  // so the next hit overwrites it. step is written by the train.
  const SceneTrainPiece* EvaluateShot(const SceneShot& shot, float& step) override {
    TrainPiece* piece = m_train->EvaluateShot(ShotOf(shot), step);
    if (!piece) return nullptr;
    m_hit = piece;
    m_piece.position = piece->GetPosition();
    m_piece.size = piece->GetSize();
    m_piece.segmentDistance = piece->GetTrackPosition().GetDistanceFromSectionStart();
    return &m_piece;
  }
  // The struck record counts only if it is this train's own record and a hit is pending. The
  // pending hit is cleared either way, so a second insert for the same hit does nothing.
  void InsertShotBall(const SceneShot& shot, const SceneTrainPiece& struck) override {
    if (&struck == &m_piece && m_hit) m_train->InsertShotBall(ShotOf(shot), m_hit);
    m_hit = nullptr;
  }
  bool GetStruckFlavor(const SceneTrainPiece& struck, GamePieceFlavor& flavor) const override {
    if (&struck != &m_piece || !m_hit) return false;
    // A hit on a pusher reads the piece in front of it instead. The answer is false when there is
    // no such piece, when it is a pusher, or when its flavour is unset.
    const TrainPiece* piece = m_hit->IsPusher() ? m_train->GetPieceInFront(m_hit) : m_hit;
    if (!piece || piece->IsPusher() || !piece->GetFlavor().IsSet()) return false;
    flavor = piece->GetFlavor();
    return true;
  }
  void ReplaceBallFlavor(const GamePieceFlavor& from, const GamePieceFlavor& to) override {
    m_train->ReplaceBallFlavor(from, to);
  }
  // Gaps and merges work only between two TrainOnScene objects. Any other SceneTrain gives 0 and
  // is not merged, and the merge ignores its float argument.
  int GetGapToTrain(const SceneTrain& other, float& gap) const override {
    const auto* real = dynamic_cast<const TrainOnScene*>(&other);
    return real ? m_train->GetGapToTrain(*real->m_train, gap) : 0;
  }
  void MergeTrain(SceneTrain& other, float) override {
    if (auto* real = dynamic_cast<TrainOnScene*>(&other)) m_train->MergeTrain(*real->m_train);
  }
  bool IsLeadPieceInDanger() const override { return m_train->IsLeadPieceInDanger(); }
  float GetLeadDistanceToEnd() const override { return m_train->GetLeadDistanceToEnd(); }
  bool IsTailPieceInSpawnRestrictiveSection() const override { return m_train->IsTailPieceInSpawnRestrictiveSection(); }
  float GetTailDistanceFromStart() const override { return m_train->GetTailDistanceFromStart(); }
  bool HasReachedTrackEnd() const override { return m_train->HasReachedTrackEnd(); }
  bool HasUnsettledPieces() const override { return m_train->HasUnsettledPieces(); }
  bool HasFullyExitedTrack() const override { return m_train->HasFullyExitedTrack(); }
  bool IsLeadPieceBeforeTrackStart() const override { return m_train->IsLeadPieceBeforeTrackStart(); }
  Vector2 CollapseAfterScarab(float& remaining) override { return m_train->PlayCollapseScarab(remaining); }
  // The popped piece is wrapped at once, so the caller's pointer owns it.
  std::unique_ptr<GameObject> PopLastPiece() override { return std::unique_ptr<GameObject>(m_train->PopLastPiece()); }
  bool GetLeadPositionAhead(TrackPosition& lead, TrackPosition& end, float& fraction) override {
    return m_train->GetLeadPositionAhead(lead, end, fraction);
  }
  int DestroyBallsNearPoint(const Vector2& point, float radius) override {
    return m_train->DestroyBallsNearPoint(point, radius);
  }
  int DestroyBallsInRect(const Vector2& mins, const Vector2& maxs, const std::string& effectName,
                         bool report) override {
    return m_train->DestroyBallsInRect(mins, maxs, effectName, report);
  }
  void DestroyBallsOfFlavor(const GamePieceFlavor& flavor) override { m_train->DestroyBallsOfFlavor(flavor); }
  void SortBallsByColor() override { m_train->SortBallsByColor(); }
  void RecolorBallsNearPoint(const GamePieceFlavor& flavor, const Vector2& point, float radius,
                             Players player) override {
    m_train->RecolorBallsInRadius(flavor, point, radius, player);
  }
  bool IsLeadForceBall() const override {
    const TrainPiece* lead = m_train->GetLeadPiece();
    return lead && lead->IsForceBall();
  }
  void DestroyFrontPieces(int count) override { m_train->DestroyFrontPieces(count); }
  void SetHighlights(bool on, double seconds) override {
    // Null entries in the piece list are skipped.
    for (TrainPiece* piece : m_train->GetPieces()) {
      if (piece) piece->SetHighlight(on, seconds);
    }
  }
  void EnqueueDrawPieces(RenderQueue& queue) override { m_train->EnqueueDrawPieces(queue, Vector2(0, 0)); }
  void DrawDebug() override { m_train->DrawDebug(); }

  // Reports the lead piece's track position and its radius as Train::RadiusOf gives it, and false
  // when the train has no lead piece.
  bool GetLeadContact(TrackPosition& position, float& reach) const override {
    const TrainPiece* lead = m_train->GetLeadPiece();
    if (!lead) return false;
    position = lead->GetTrackPosition();
    reach = Train::RadiusOf(*lead);
    return true;
  }
  void PushLeadSegmentBack(float distance) override { m_train->PushLeadSegmentBack(distance); }
  void PushWedge(TrainWedge& wedge) override {
    // The segment is built from the train's lead index, and an empty segment is not pushed into
    // the wedge.
    TrainSegment lead(*m_train, m_train->LeadIndex());
    if (!lead.IsEmpty()) wedge.PushSegment(lead);
  }
  bool IsBreakingUp() const override { return m_breakingUp; }
  void CrushBalls(const std::function<void(const Vector2&, Players)>& spawnCoin) override {
    m_train->CrushBalls(spawnCoin);
  }
  int CountForceBalls() const override { return m_train->CountForceBalls(); }
  // True as soon as any piece is neither a pusher nor a force ball, so a train of only pushers and
  // force balls gives false.
  bool HasOrdinaryBall() const override {
    for (const TrainPiece* piece : m_train->GetPieces()) {
      if (piece && !piece->IsPusher() && !piece->IsForceBall()) return true;
    }
    return false;
  }
  void SetForceBallEffectsActive(bool active) override { m_train->SetForceBallEffectsActive(active); }
  bool InsertForceBall(Players player, float ahead) override {
    TrainPiece* lead = m_train->GetLeadPiece();
    if (!lead) return false;
    // The force ball goes at the lead piece's track position moved `ahead` along the track, and it
    // is inserted at the lead piece with the "ForceBall" flavour of `player`. The result is false
    // without a lead piece or when the train returns no inserted piece.
    TrackPosition at = lead->GetTrackPosition();
    at.Advance(ahead);
    // A plain shot record: nothing is left to free once the ball is in.
    TrainShot shot;
    shot.position = at.GetPoint2D();
    shot.player = player;
    shot.flavor = GamePieceFlavor::FromName("ForceBall", player);
    shot.reflectorsHit = 0;
    shot.matchCheck = 0;
    return m_train->InsertShotBall(shot, lead) != nullptr;
  }
  void SetAllPieceVelocities(float velocity) override { m_train->SetAllPieceVelocities(velocity); }
  void ClearBehaviourFlags() override {
    // Turns off both losing at the track's end and controlled speed.
    m_train->SetCanLoseAtEnd(false);
    m_train->SetControlledSpeed(false);
  }
  // The only place m_breakingUp changes; nothing in the train sets it.
  void SetBreakingUp(bool on) { m_breakingUp = on; }

 private:
  std::unique_ptr<TrainBuildingStrategy> m_strategy;
  std::unique_ptr<Train> m_train;
  TrainPiece* m_hit = nullptr;
  SceneTrainPiece m_piece;
  bool m_breakingUp = false;
};

}  // namespace

std::unique_ptr<SceneTrain> MakeSceneTrain(std::unique_ptr<TrainBuildingStrategy> strategy, Track* track,
                                           Players player, int facing, int extra) {
  return std::make_unique<TrainOnScene>(std::move(strategy), track, player, facing, extra);
}

Train* GetTrainOf(SceneTrain& train) {
  // Null for any SceneTrain not made by MakeSceneTrain.
  auto* real = dynamic_cast<TrainOnScene*>(&train);
  return real ? &real->Get() : nullptr;
}

void InstallLevelTrainMaker() {
  // Every maker returns null when there is no track. Classic and survival trains are always
  // PLAYER_1, face forward (1) and get 25 as the extra argument. Battle trains take the caller's
  // player and facing, and the count becomes the extra argument.
  GetSceneTrainLinks().makeTrain = [](Track* track, const TrainSpawnSettings& settings,
                                      bool finalTrain) -> std::unique_ptr<SceneTrain> {
    if (!track) return nullptr;
    // The settings' sphere count is cast to int for the classic strategy.
    auto strategy = std::make_unique<ClassicTrainBuildingStrategy>(
        static_cast<int>(settings.NumSpheresToSpawnWith), settings.ColorSpawnStreak, settings.GamePieceFlavors);
    // finalTrain reaches the train only through its strategy.
    strategy->SetFinal(finalTrain);
    return MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25);
  };
  GetSceneTrainLinks().makeBattleTrain = [](Track* track, const TrainSpawnSettings& settings, Players player,
                                            int facing, int count) -> std::unique_ptr<SceneTrain> {
    if (!track) return nullptr;
    auto strategy =
        std::make_unique<BattleTrainBuildingStrategy>(settings.ColorSpawnStreak, settings.GamePieceFlavors, facing);
    return MakeSceneTrain(std::move(strategy), track, player, facing, count);
  };
  GetSceneTrainLinks().makeSurvivalTrain = [](Track* track, const SurvivalTrainSettings& settings, int trainNumber,
                                               double secondsPlayed) -> std::unique_ptr<SceneTrain> {
    if (!track) return nullptr;
    // Survival strategies also receive the train's number and the seconds played so far.
    auto strategy = std::make_unique<SurvivalTrainBuildingStrategy>(
        settings.NumSpheresToSpawnWith, settings.ColorSpawnStreak, settings.AddedFlavors, trainNumber, secondsPlayed);
    return MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25);
  };
}

}  // namespace tesk
