/*
 * Drives the trains of a level's scene: each Update moves projectiles, trains, wedges, reflectors
 * and switches, then removes cleared trains, pushes trains back from wedges, merges trains that
 * touch and tracks the danger zone. Trains are owned in m_trains as unique pointers; passes that
 * drop a train reset its slot to null and then erase the nulls, so other loops skip null entries.
 * The danger zone is edge-triggered: CheckDangerZone fires the occupied or clear event only on a
 * change, and the handlers here switch the music and the heartbeat sound in answer. Sounds,
 * powerup spawning and the "DestroyTrains" console command go through file-level functions and
 * flags.
 */
#include "game/scenes/SceneWithTrains.h"

#include "game/powerups/Powerups.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <limits>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/console/InternalCommand.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackReflector.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrackTracer.h"
#include "game/playfield/TrainWedge.h"
#include "game/scenes/SceneGameVars.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/StatsLink.h"

namespace tesk {

namespace {

// Set by the console command and read by the next SceneWithTrains::Update to run, which clears it,
// so only one scene acts on each request.
bool g_destroyAllTrains = false;
CommandHandle g_destroyTrainsCommand;
std::function<void(const std::string&, float)> g_frequencySetter;

// Gives fallback unless params.Get writes the named value into it.
template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  T value = fallback;
  params.Get(name, &value);
  return value;
}

// A train of player 0 plays for player 2 when it faces +1, else player 1.
Players EffectivePlayer(const SceneTrain& train) {
  const Players player = train.GetPlayer();
  if (player != PLAYER_NONE) return player;
  return train.GetFacing() > 0 ? PLAYER_2 : PLAYER_1;
}

}  // namespace

void RequestDestroyAllTrains() { g_destroyAllTrains = true; }

void PlaySceneSound(const std::string& name) {
  NamedParams params;
  params.Set("Name", name);
  EventSystem::Get().FireEvent("PlaySound", &params);
}

void StopSceneSound(const std::string& name) {
  NamedParams params;
  params.Set("Name", name);
  EventSystem::Get().FireEvent("StopSound", &params);
}

void SetSceneSoundFrequencyScale(const std::string& name, float scale) {
  // Does nothing until SetSceneSoundFrequencySetter installs a setter.
  if (g_frequencySetter) g_frequencySetter(name, scale);
}

void SetSceneSoundFrequencySetter(std::function<void(const std::string&, float)> setter) {
  g_frequencySetter = std::move(setter);
}

SceneTrainLinks& GetSceneTrainLinks() {
  // One set of links per process, shared by every scene.
  static SceneTrainLinks links;
  return links;
}

namespace {
// Stands in for the Powerups subsystem's flag where it does not run.
bool g_powerupSpawningOn = true;
}

bool IsPowerupSpawningOn() {
  const Powerups* powerups = GetPowerups();
  // With no Powerups subsystem the file-local flag answers instead, so a set made without the
  // subsystem is read back from the same flag.
  return powerups ? powerups->IsEnabled() : g_powerupSpawningOn;
}

void SetPowerupSpawningOn(bool on) {
  if (Powerups* powerups = GetPowerups()) {
    powerups->SetEnabled(on);
  } else {
    g_powerupSpawningOn = on;
  }
}

SceneWithTrains::SceneWithTrains(LevelData* levelData, GameCampaignBehavior* behaviour)
    : Scene(levelData, behaviour) {
  // The handlers are bound to this scene, so every scene built subscribes its own copies.
  SubscribeTrainEvents();
  SubscribePowerupEvents();
  // The console command is registered once per process, by the first scene built; later scenes
  // reuse g_destroyTrainsCommand.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterConsoleCommand(
      g_destroyTrainsCommand, "DestroyTrains", [](const std::string&) { RequestDestroyAllTrains(); },
      nullptr, "Destroy all trains.", "");
}

SceneWithTrains::~SceneWithTrains() {
  // The objects go first, while the trains, the track and this scene's
  // handlers still stand: an ending powerup effect switches its behaviour
  // off through them.
  DeleteObjects();
  m_trains.clear();
  m_targeting.reset();
  StopSpheresRoll();
  // Stops the heartbeat that OnDangerZoneOccupied may have started.
  StopSceneSound("WarningHeartbeat");
  m_wedges.clear();
}

void SceneWithTrains::SubscribeTrainEvents() {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnChainReactionMatch",
                         boost::bind(&SceneWithTrains::OnChainReactionMatch, this, _1));
  events.RegisterHandler("OnDangerZoneOccupied",
                         boost::bind(&SceneWithTrains::OnDangerZoneOccupied, this, _1));
  events.RegisterHandler("OnDangerZoneClear",
                         boost::bind(&SceneWithTrains::OnDangerZoneClear, this, _1));
  events.RegisterHandler("OnGameLostBegin",
                         boost::bind(&SceneWithTrains::OnGameLostBeginHeartbeat, this, _1));
  events.RegisterHandler("SpawnTrackTracer",
                         boost::bind(&SceneWithTrains::OnSpawnTrackTracer, this, _1));
  events.RegisterHandler("StopTrackTracer",
                         boost::bind(&SceneWithTrains::OnStopTrackTracer, this, _1));
}

void SceneWithTrains::Load(LevelData& levelData) {
  Scene::Load(levelData);
  SceneTrainLinks& links = GetSceneTrainLinks();
  // Without a map m_track stays as it was and every track-based step (reflectors, switches, danger
  // distance, tracers) is skipped.
  if (GetMap()) m_track = GetMap()->GetTrack();
  m_targeting = links.makeTargeting ? links.makeTargeting(GetShooter1()) : nullptr;
  // After Load m_targeting is never null: a missing maker, or one that gives null, falls back to a
  // default SceneTargeting.
  if (!m_targeting) m_targeting = std::make_unique<SceneTargeting>();
}

bool SceneWithTrains::HasReflectors() const {
  return m_track && !m_track->GetReflectors().empty();
}

void SceneWithTrains::AddTrain(std::unique_ptr<SceneTrain> train) {
  if (train) m_trains.push_back(std::move(train));
}

void SceneWithTrains::Update(double previous, double now) {
  const double step = now - previous;
  // A tracer asked for by the "SpawnTrackTracer" event is started here, on the frame step, before
  // anything moves.
  SpawnPendingTrackTracer();
  MoveProjectiles(step);
  const SceneLinks& links = GetSceneLinks();
  for (auto& train : m_trains) {
    if (!train) continue;
    train->Update(static_cast<float>(step));
    if (!train->IsBreakingUp()) continue;
    // Without a coin maker the balls go and nothing is left behind.
    train->CrushBalls([this, &links](const Vector2& position, Players player) {
      if (links.makeAnkhCoin) AddCollideable(links.makeAnkhCoin(position, player));
    });
  }
  // Every wedge moves once per train: not at all while no train runs.
  for (std::size_t i = 0; i < m_trains.size(); ++i) {
    for (TrainWedge* wedge : m_wedges) wedge->MoveBy(step);
  }
  for (TrainWedge* wedge : m_wedges) wedge->Update(step);
  if (m_track) {
    for (TrackReflector* reflector : m_track->GetReflectors()) reflector->Update(static_cast<float>(step));
    for (TrackSwitch* trackSwitch : m_track->GetSwitches()) trackSwitch->Update(static_cast<float>(step));
  }
  UpdateTargetingIndicator(PLAYER_1);
  if (m_targeting) m_targeting->CheckAmmoChanged(step);
  if (g_destroyAllTrains) {
    for (auto& train : m_trains) {
      if (train) train->DestroyBallsNearPoint(Vector2(400, 300), 1600.0f);
    }
    g_destroyAllTrains = false;
    OnTrainsDestroyedByCommand();
  }
  // The order matters: cleared trains go before wedge contacts and merging, so those passes only
  // see trains still on the track.
  RemoveClearedTrains();
  UpdateWedgeContacts();
  MergeTouchingTrains();
  CheckDangerZone();
  UpdateDangerMusic();
  UpdateForceBallHighlight();
  // A finished tracer leaves the objects at the next frame step.
  if (m_activeTracer && m_activeTracer->PollFinished()) m_activeTracer = nullptr;
}

void SceneWithTrains::StartTrackTracer(const std::string& effectName, bool backward) {
  if (!m_track) return;
  auto tracer = std::make_unique<TrackTracer>(m_track, backward, effectName);
  LogSystem::Get().LogLevel(kLogLevelTrace, "TRACER: '%s' runs %s along the track\n", effectName.c_str(),
                            backward ? "backward" : "forward");
  // m_activeTracer only points at the tracer; AddObject takes ownership, and a tracer started
  // while another runs replaces the pointer without stopping the old one.
  m_activeTracer = tracer.get();
  AddObject(std::move(tracer));
}

void SceneWithTrains::RemoveClearedTrains() {
  std::size_t removed = 0;
  for (auto& entry : m_trains) {
    if (!entry) continue;
    SceneTrain& train = *entry;
    // Only trains of at most one piece that the scene agrees to drop are removed.
    if (train.GetNumPieces() > 1 || !CanRemoveTrain(train)) continue;
    float remaining = 0.0f;
    const Vector2 position = train.CollapseAfterScarab(remaining);
    ++removed;
    // OnLastTrainCleared fires once this pass has removed as many trains as the list holds and
    // GetTrainsRemaining reports none to come.
    if (removed >= m_trains.size() && !GetTrainsRemaining()) OnLastTrainCleared(train);
    // An empty train has no last piece: nothing joins the objects.
    if (std::unique_ptr<GameObject> last = train.PopLastPiece()) AddObject(std::move(last));
    EventSystem::Get().FireEvent("TrainDestroyed");
    OnTrainCleared(position, remaining, EffectivePlayer(train));
    // The slot is nulled rather than erased so the loop's iterators stay valid; the erase below
    // compacts the list.
    entry.reset();
  }
  std::erase(m_trains, nullptr);
}

int SceneWithTrains::DeleteExitedTrains() {
  // Returns how many trains left; null slots are kept for the other passes to erase.
  return static_cast<int>(
      std::erase_if(m_trains, [](const auto& train) { return train && train->HasFullyExitedTrack(); }));
}

void SceneWithTrains::UpdateWedgeContacts() {
  for (auto& train : m_trains) {
    if (!train) continue;
    for (TrainWedge* wedge : m_wedges) {
      TrackPosition lead;
      float leadReach = 0.0f;
      // A train with no lead contact is checked against no further wedges.
      if (!train->GetLeadContact(lead, leadReach)) break;
      const float facing = static_cast<float>(train->GetFacing());
      const float reach = wedge->GetSize() * wedge->GetDrawScale() + leadReach;
      const float distance = lead.DistanceTo(wedge->GetTrackPosition(), train->GetFacing() < 0);
      if (distance == TrackPosition::kNotConnected) continue;
      const float gap = distance * facing;
      // Worked case, facing +1: wedge size 10 at draw scale 2 with lead reach 10 gives reach 30; a
      // distance of 20 gives gap 20, so the lead is pushed back by 10 against its facing.
      if (reach < gap) continue;
      train->PushLeadSegmentBack(-facing * (reach - gap));
      train->PushWedge(*wedge);
    }
  }
}

void SceneWithTrains::MergeTouchingTrains() {
  for (std::size_t a = 0; a < m_trains.size(); ++a) {
    if (!m_trains[a]) continue;
    for (std::size_t b = a + 1; b < m_trains.size(); ++b) {
      if (!m_trains[b]) continue;
      float gap = 0.0f;
      // Answer 2 merges train a into b, answer 1 merges b into a; any other answer leaves the pair
      // apart.
      const int answer = m_trains[a]->GetGapToTrain(*m_trains[b], gap);
      if (answer == 2) {
        m_trains[b]->MergeTrain(*m_trains[a], gap);
        m_trains[a].reset();
        // After a merge the inner loop stops, so each outer train takes part in at most one merge
        // per frame.
        break;
      }
      if (answer == 1) {
        m_trains[a]->MergeTrain(*m_trains[b], gap);
        m_trains[b].reset();
        break;
      }
    }
  }
  std::erase(m_trains, nullptr);
}

bool SceneWithTrains::IsAnyTrainInDanger() const {
  return std::any_of(m_trains.begin(), m_trains.end(),
                     [](const auto& train) { return train && train->IsLeadPieceInDanger(); });
}

void SceneWithTrains::CheckDangerZone() {
  if (!UsesDangerZone()) return;
  const bool occupied = IsAnyTrainInDanger();
  // Events fire only on a change of state, not every frame the zone stays occupied or clear.
  if (!m_dangerZoneOccupied && occupied) EventSystem::Get().FireEvent("OnDangerZoneOccupied");
  if (m_dangerZoneOccupied && !occupied) EventSystem::Get().FireEvent("OnDangerZoneClear");
  m_dangerZoneOccupied = occupied;
}

void SceneWithTrains::UpdateDangerMusic() {
  if (!UsesDangerZone()) return;
  // The map's pyramid tips glow while a train's lead is in the danger zone.
  std::vector<Pyramid*> pyramids;
  for (const auto& object : GetCollideables()) {
    if (auto* pyramid = dynamic_cast<Pyramid*>(object.get())) {
      // Every pyramid is cleared first, then lit again below only if some train's lead is in
      // danger.
      pyramid->ClearActiveFlag();
      pyramids.push_back(pyramid);
    }
  }
  constexpr float kFar = std::numeric_limits<float>::max();
  float shortest = kFar;
  for (const auto& train : m_trains) {
    if (!train || !train->IsLeadPieceInDanger()) continue;
    shortest = std::min(shortest, train->GetLeadDistanceToEnd());
    for (Pyramid* pyramid : pyramids) pyramid->SetActiveFlag();
  }
  // Leaves when no lead is in danger (shortest still kFar) or the distance is negative.
  if (!(shortest < kFar) || shortest < 0.0f) return;
  // A track without a danger distance gives no pitch (no division by 0).
  const float danger = m_track ? m_track->GetDangerDistance() : 0.0f;
  if (!(danger > 0.0f)) return;
  // Pitch rises as the lead nears the end: with danger 200, a lead 50 away gives 2 − 0.25 = 1.75;
  // 200 or more away gives 1; at the end it gives 2.
  m_heartbeatScale = std::clamp(2.0f - shortest / danger, 1.0f, 2.0f);
  SetSceneSoundFrequencyScale("WarningHeartbeat", m_heartbeatScale);
}

void SceneWithTrains::UpdateForceBallHighlight() {
  SceneShooter* shooter = GetShooter1();
  if (!shooter || !shooter->GetPrimaryAmmo()) return;
  const GamePieceFlavor* flavor = shooter->GetPrimaryAmmo()->GetFlavor();
  // Player 1's trains (facing −1) glow for 0.5 seconds while the primary ammo is a force ball;
  // ammo with no flavor turns the glow off.
  SetTrainHighlights(PLAYER_1, flavor && flavor->IsForceBall(), 0.5);
}

void SceneWithTrains::SetTrainHighlights(Players player, bool on, double seconds) {
  // Player 2 matches facing +1 and every other player facing −1, as in EffectivePlayer.
  const int facing = player == PLAYER_2 ? 1 : -1;
  for (auto& train : m_trains) {
    if (train && train->GetFacing() == facing) train->SetHighlights(on, seconds);
  }
}

bool SceneWithTrains::IsFinalMatch(int balls) const {
  // With 6 pieces in the one train left, a match of 5 balls is final.
  return !GetTrainsRemaining() && m_trains.size() == 1 && m_trains[0] &&
         m_trains[0]->GetNumPieces() - 1 == balls;
}

void SceneWithTrains::PlaySpheresRoll() {
  PlaySceneSound("SpheresRoll" + GamePieceFlavor::GetCurrentSetSoundPostfix(PLAYER_1));
}

void SceneWithTrains::StopSpheresRoll() {
  StopSceneSound("SpheresRoll" + GamePieceFlavor::GetCurrentSetSoundPostfix(PLAYER_1));
}

void SceneWithTrains::EnqueueDraw(RenderQueue& queue) {
  for (auto& train : m_trains) {
    if (train) train->EnqueueDrawPieces(queue);
  }
  for (TrainWedge* wedge : m_wedges) wedge->EnqueueDraw(queue);
}

void SceneWithTrains::UpdateVisuals() {
  if (m_targeting) {
    // Targeting is stepped with 0 here; its timed check runs in Update through CheckAmmoChanged.
    m_targeting->Update(0.0);
    m_targeting->Draw();
  }
  if (ShowPlayerMarkers) {
    for (auto& train : m_trains) {
      if (train) train->DrawDebug();
    }
  }
}

// --- events ---------------------------------------------------------------------

void SceneWithTrains::OnChainReactionMatch(const NamedParams& params) {
  const unsigned int chains = ParamOr(params, "NumChainReactions", 0u);
  const int pieces = ParamOr(params, "NumPieces", 0);
  const GamePieceFlavor flavor = ParamOr(params, "Flavor", GamePieceFlavor());
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const int reflectors = ParamOr(params, "NumReflectorsHit", 0);
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  const int streak = StatsLink::GetMatchStreak();
  // Streak bonus starts past 2 matches in a row: a streak of 5 gives 300, a streak of 2 or less
  // gives 0.
  const int bonus = streak > 2 ? (streak - 2) * 100 : 0;
  // Each matched piece scores 100, shown at the match position moved by −16 on y in the matched
  // flavor's tint.
  AddScore(pieces * 100, static_cast<int>(chains), bonus, position + Vector2(0, -16), flavor.GetTint(),
           true, reflectors, player);
}

void SceneWithTrains::OnDangerZoneOccupied(const NamedParams&) {
  NamedParams params;
  params.Set("TrackName", std::string("DangerMusic"));
  EventSystem::Get().FireEvent("PlayMusicTrack", &params);
  PlaySceneSound("WarningHeartbeat");
}

void SceneWithTrains::OnDangerZoneClear(const NamedParams&) {
  NamedParams params;
  // Returns to the level's own music track once no lead is in danger.
  params.Set("TrackName", GetMusicTrack());
  EventSystem::Get().FireEvent("PlayMusicTrack", &params);
  StopSceneSound("WarningHeartbeat");
}

void SceneWithTrains::OnGameLostBeginHeartbeat(const NamedParams&) { StopSceneSound("WarningHeartbeat"); }

void SceneWithTrains::OnSpawnTrackTracer(const NamedParams& params) {
  // Only records the request; nothing is spawned in this handler.
  m_tracerName = ParamOr(params, "Name", std::string());
  m_tracerPending = true;
  m_tracerLooping = ParamOr(params, "Looping", false);
  m_tracerReversed = ParamOr(params, "Reversed", false);
}

void SceneWithTrains::OnStopTrackTracer(const NamedParams&) {
  // Cancels a request not yet spawned; a tracer already running is left alone.
  m_tracerPending = false;
  m_tracerLooping = false;
}

}  // namespace tesk
