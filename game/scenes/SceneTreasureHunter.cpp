/*
 * Runs the treasure-hunter level as a small state machine on top of the train scene. The
 * constructor hands the base scene an ammo chooser it owns and wires Idle to Playing to Done,
 * where only Playing has a per-frame callback. Each frame the base scene updates first, then the
 * timer text is fired, then the flow runs. While playing, the flow keeps ammo topped up, drops
 * trains that have left and spawns new ones on a timed interval. Clearing a train drops treasures
 * and can cut the wait. The win takes two Playing frames: one to begin it and one to finish it.
 */
#include "game/scenes/SceneTreasureHunter.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/LocalizedString.h"
#include "engine/ui/GameUI.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/StatsLink.h"
#include "game/scenes/TreasureHunterLevelData.h"

namespace tesk {

// Read each time a train is cleared, so a change to it applies to the next cleared train; the
// default cap is 10.
GameVarStreamableType<int> TreasureHunterMaxTreasuresPerTrain("TreasureHunterMaxTreasuresPerTrain", 10, true,
                                                              "(No description)");

namespace {

// A value between `low` and `high` by the game's 15-bit generator, in
// single precision.
float RandomBetween(float low, float high) {
  // Random()/kRandomMax runs from 0 toward 1. For example, a draw of half of kRandomMax with low
  // 0.8 and high 1.2 gives 1.0.
  return low + static_cast<float>(Random()) / static_cast<float>(kRandomMax) * (high - low);
}

}  // namespace

SceneTreasureHunter::SceneTreasureHunter(TreasureHunterLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneWithTrains(levelData, behaviour), m_level(levelData), m_flow(kIdle, "<<Not Set>>") {
  // The scene owns the chooser; the base class only holds the raw pointer, which the destructor
  // clears again.
  m_ammoStrategy = MakeTreasureHunterAmmoStrategy(*this);
  SetAmmoStrategy(m_ammoStrategy.get());
  // Only Playing has an update callback. Idle and Done do nothing per frame, and Finish runs
  // OnFinish on its way to Done.
  m_flow.AddUpdateCallback(kPlaying, &SceneTreasureHunter::Playing_Update);
  m_flow.AddTransition(kIdle, kStartGame, kPlaying);
  m_flow.AddTransition(kPlaying, kFinish, kDone, &SceneTreasureHunter::OnFinish);
}

SceneTreasureHunter::~SceneTreasureHunter() {
  // The objects and trains go while the chooser still stands.
  DeleteObjects();
  DeleteAllTrains();
  // m_ammoStrategy is destroyed after this body, so the base class must stop pointing at it first.
  SetAmmoStrategy(nullptr);
}

void SceneTreasureHunter::StartGame() {
  // The difficulty's train speed multiplier is applied to the track before the flow starts, so
  // every train spawned while playing moves at it.
  if (GetTrack() && GetBehaviour()) {
    GetTrack()->SetSceneSpeedFactor(GetBehaviour()->GetDifficulty().GetTrainSpeedMultiplier());
  }
  m_flow.HandleEvent(kStartGame, this);
  if (GameUI* ui = GetGameUI()) ui->PlayUIAnim("TreasureHunter_Hud", "ShowTimer");
}

void SceneTreasureHunter::Update(double previous, double now) {
  // The base update runs first so that the seconds played and the train list are current for the
  // timer and for the flow.
  SceneWithTrains::Update(previous, now);
  UpdateTimerDisplay();
  m_flow.Update(this);
}

bool SceneTreasureHunter::GetTrainsRemaining() const {
  // With a level length of 120, 119.9 seconds played is still true and 120 is false; without level
  // data it is always false.
  return m_level && GetSecondsPlayed() < m_level->LevelLengthSeconds;
}

UnicodeString SceneTreasureHunter::GetTimerText() const {
  const float length = m_level ? m_level->LevelLengthSeconds : 0.0f;
  // The upper bound max(length, 0) keeps the clamp range valid for a negative length. With a
  // length of 60 and 61.3 played, -1.3 clamps to 0 and shows "0.0".
  const float left = std::clamp(length - static_cast<float>(GetSecondsPlayed()), 0.0f, std::max(length, 0.0f));
  return FormatLocalizedFloat(left, "%.1f");
}

void SceneTreasureHunter::UpdateTimerDisplay() {
  LocalizedString text;
  static_cast<UnicodeString&>(text) = GetTimerText();
  NamedParams params;
  params.Set("Text", text);
  EventSystem::Get().FireEvent("UIDisplayTreasureHunterTimer", &params);
}

void SceneTreasureHunter::Playing_Update() {
  if (!m_level) return;
  // The win needs the time strictly past the length, no trains left and every object idle. The
  // first frame that meets this begins the win, and m_wonBegun makes the next such frame send
  // Finish instead, so OnGameWonBegin runs once.
  if (m_level->LevelLengthSeconds < GetSecondsPlayed() && GetTrains().empty() && AreAllObjectsIdle()) {
    if (!m_wonBegun) {
      OnGameWonBegin(*m_level);
      m_wonBegun = true;
    } else {
      m_flow.HandleEvent(kFinish, this);
    }
    return;
  }
  // Only reached while time or trains remain. Ammo is tidied first, then trains that left are
  // deleted before spawning counts the list.
  DropUnusableAmmo(1);
  RefillAmmo(false, 1);
  DeleteExitedTrains();
  UpdateTrainSpawning();
}

void SceneTreasureHunter::OnFinish() {
  PlaySceneSound("NEF_LEVELCOMPLETE");
  if (m_level) OnGameWon(*m_level);
}

void SceneTreasureHunter::UpdateTrainSpawning() {
  // The frame step accumulates until an interval passes; SpawnTrain resets it.
  m_secondsSinceLastSpawn += GetLastFrameStep();
  const int trains = static_cast<int>(GetTrains().size());
  // No spawn unless the wait strictly exceeds the interval, fewer than MaxAllowedTrains are on the
  // track and time is left. With a maximum of 4 and 4 trains, nothing spawns.
  if (!(m_secondsSinceLastSpawn > m_nextSpawnInterval) || trains >= m_level->MaxAllowedTrains ||
      !(m_level->LevelLengthSeconds > GetSecondsPlayed())) {
    return;
  }
  SpawnTrain(1, 1, 25);
  // The count is taken after the spawn. With MinDesiredTrains 3 and 2 trains now, the short
  // build-up interval follows; otherwise a random wait between the shortest and longest interval
  // is used.
  if (static_cast<int>(GetTrains().size()) < m_level->MinDesiredTrains) {
    m_nextSpawnInterval = m_level->BuildUpSpawnInterval;
  } else {
    m_nextSpawnInterval = RandomBetween(static_cast<float>(m_level->ShortestSpawnInterval),
                                        static_cast<float>(m_level->LongestSpawnInterval));
  }
}

void SceneTreasureHunter::SpawnTrain(int, int, int) {
  // Whatever comes of it, the wait starts again: a level that cannot make
  // trains tries once an interval, not every frame.
  m_secondsSinceLastSpawn = 0.0;
  Track* track = GetTrack();
  if (!track || !m_level) return;
  // The pool is refilled from the track's order only once it has been used up, so a section is
  // drawn again only after every other one.
  if (m_sectionPool.empty()) m_sectionPool = track->GetStartingSectionOrder();
  if (m_sectionPool.empty()) {
    if (!m_reportedNoStart) {
      LogSystem::Get().LogColored(Rgba::kRed, "Treasure hunter map %s has no starting section: no train can enter.\n",
                                  GetMapName().c_str());
      m_reportedNoStart = true;
    }
    return;
  }
  // A random pick that is erased afterwards. With 3 sections left and Random() returning 7, index
  // 1 is taken and 2 sections remain.
  const std::size_t index = static_cast<std::size_t>(Random()) % m_sectionPool.size();
  TrackSection* section = m_sectionPool[index];
  m_sectionPool.erase(m_sectionPool.begin() + static_cast<std::ptrdiff_t>(index));

  // A copy: the difficulty's settings when a campaign behaviour exists, otherwise the level's base
  // settings; the starting section is then set on that copy.
  TreasureHunterTrainSettings settings =
      GetBehaviour() ? m_level->FindDifficultyData(GetBehaviour()->GetDifficulty()) : m_level->baseSettings;
  settings.startingSection = section;
  auto strategy = std::make_unique<TreasureHunterTrainBuildingStrategy>(settings.flavors, settings.startingSection);
  std::unique_ptr<SceneTrain> train = MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25);
  const float speed = RandomBetween(settings.MinSpeedScale, settings.MaxSpeedScale);
  // A train without balls (no colour known for the difficulty) would count
  // as cleared at once and drop treasures for nothing: it never enters.
  if (!train || train->GetNumPieces() < 2) {
    if (!m_reportedEmptyTrain) {
      LogSystem::Get().LogColored(Rgba::kRed, "Level %s: a treasure hunter train has no ball colour for %s.\n",
                                  m_level->GetName().c_str(), GetDifficultyName());
      m_reportedEmptyTrain = true;
    }
    return;
  }
  // The speed is applied only when a real Train stands behind the scene train; a test train keeps
  // its own speed.
  if (Train* real = GetTrainOf(*train)) real->SetSpeedMultiplier(speed);
  AddTrain(std::move(train));
}

void SceneTreasureHunter::OnTrainCleared(const Vector2& position, float, Players player) {
  if (!m_level) return;
  // The treasure count is the smaller of the cap and the current match streak. A streak of 4 with
  // a cap of 10 drops 4; a streak of 15 drops 10; a streak of 0 drops none.
  const int count = std::min<int>(TreasureHunterMaxTreasuresPerTrain, StatsLink::GetMatchStreak());
  if (count > 0 && GetSceneLinks().spawnRandomTreasure) {
    for (int i = 0; i < count; ++i) {
      AddCollideable(GetSceneLinks().spawnRandomTreasure(position, m_level->AllowableTreasureFlavors, player));
    }
  }
  // With at most MinDesiredTrains left, a zero interval lets the next frame with any accumulated
  // time spawn a train.
  if (static_cast<int>(GetTrains().size()) <= m_level->MinDesiredTrains) m_nextSpawnInterval = 0.0;
}

}  // namespace tesk
