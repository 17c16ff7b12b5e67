/*
 * Runs the battle scene as a per-frame loop. Update first runs the base scene, then places earned
 * force balls, then recounts the tug of war, and after a victory has been tallied it drives the
 * four-state end sequence. Level scripts and chain-reaction matches reach the scene through event
 * handlers bound to this object in the constructor. Those handlers either spawn trains and holders
 * at once or queue replacement orders and force balls for the next frame. The lead of the tug of
 * war lives in one file-wide value that the win and loss checks also read and set, and the
 * constructor resets it to 0.
 */
#include "game/scenes/SceneBattle.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainSegment.h"
#include "game/playfield/TrainWedge.h"
#include "game/scenes/GameCampaignBehavior.h"

namespace tesk {

// The constructor overwrites the first two from the level whenever it has level data.
// OnBattleMatch reads the match threshold and the replacement switch, and UpdateTugOfWar reads the
// force-ball limit.
GameVarStreamableType<int> NumberOfMatchesBeforeForceBallIsSpawned(
    "NumberOfMatchesBeforeForceBallIsSpawned", 3, true,
    "Sets the number of successive matches that must occure before spawing a push ball.");
GameVarStreamableType<int> MaximumNumberOfForceBalls("MaximumNumberOfForceBalls", 5, true,
                                                     "Sets the maximum number of forceballs.");
GameVarBool DisableReplacementTrains("DisableReplacementTrains", false, true,
                                     "Turns off the spawning of replacementtrains in battle mode.");
GameVarStreamableType<float> InitialTrainSpawnVelocity(
    "InitialTrainSpawnVelocity", 1000.0f, true, "Determines the velocity of the first trains spawned in battle mode.");
GameVarStreamableType<float> ReplacementTrainSpawnVelocity(
    "ReplacementTrainSpawnVelocity", 200.0f, true, "Determines the velocity of new trains spawned in battle mode.");

namespace {

// The tug-of-war leader (0 none, 1 player, 2 computer). It is shared by every SceneBattle and read
// by UpdateTugOfWar, IsGameWon and IsGameLost.
int g_leader = 0;

// Starts value at fallback and lets Get overwrite it from the named entry, so callers get a typed
// result in one expression.
template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  T value = fallback;
  params.Get(name, &value);
  return value;
}

// The computer controller's tuning lives with the controller; the scene
// sets it by name, so a build without the controller simply has none.
void SetVariableByName(const char* name, float value) {
  // With no manager or no variable of that name this does nothing. Otherwise the value goes
  // through text, so SetFromString parses it like console input; %g gives, for example, 0.25 as
  // "0.25" and 1000000 as "1e+06".
  GameVarManager* vars = GameVarManager::Get();
  GameVar* var = vars ? vars->FindGameVar(name) : nullptr;
  if (!var) return;
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  var->SetFromString(text);
}

// The side a train plays for: facing -1 the player, +1 the computer.
bool IsPlayerSide(const SceneTrain& train) { return train.GetFacing() < 0; }

}  // namespace

int SceneBattle::GetLeader() { return g_leader; }

// Logs only on a change of lead, but always forwards the leader to the train physics, even when it
// is unchanged.
void SceneBattle::SetLeader(int leader) {
  if (leader != g_leader) LogSystem::Get().LogLevel(kLogLevelTrace, "BATTLE: the lead goes to player %d\n", leader);
  g_leader = leader;
  // The trains' physics run toward the start at the end of a battle won by
  // the player.
  TrainSegment::SetBattleOutcome(leader);
}

SceneBattle::SceneBattle(BattleLevelData* levelData, GameCampaignBehavior* behaviour, bool thiefBattle,
                         std::string thiefName)
    : SceneClassicBase(levelData, behaviour),
      m_level(levelData),
      m_thiefBattle(thiefBattle),
      m_thiefName(std::move(thiefName)),
      m_end(kEndCalming, "<<Not Set>>") {
  // Trains are told apart by facing, not by player, so the game is marked two-player for the whole
  // scene.
  s_isTwoPlayerGame = 1;
  // Matches of earlier levels and the last battle's leader do not carry over.
  for (int& count : Train::s_successiveMatches) count = 0;
  SetLeader(0);
  // A battle ammo chooser is installed only when the link provides a maker. The destructor clears
  // the scene's strategy only in that case.
  if (GetSceneTrainLinks().makeBattleAmmoStrategy) {
    m_battleAmmo = GetSceneTrainLinks().makeBattleAmmoStrategy(*this);
    SetAmmoStrategy(m_battleAmmo.get());
  }
  // End sequence: each state advances on event 0. Calming and Settling wait until all objects are
  // idle, Stepping moves on at its next update, and Fanfare calls OnWonBattle on entry and then
  // UpdateFinish every frame.
  m_end.AddUpdateCallback(kEndCalming, &SceneBattle::EndCalm_Update);
  m_end.AddUpdateCallback(kEndStepping, &SceneBattle::EndStep_Update);
  m_end.AddUpdateCallback(kEndSettling, &SceneBattle::EndCalm_Update);
  m_end.AddEnterCallback(kEndFanfare, &SceneBattle::EndFanfare_Entry);
  m_end.AddUpdateCallback(kEndFanfare, &SceneBattle::EndFanfare_Update);
  m_end.AddTransition(kEndCalming, 0, kEndStepping);
  m_end.AddTransition(kEndStepping, 0, kEndSettling);
  m_end.AddTransition(kEndSettling, 0, kEndFanfare);

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  // The handlers keep a raw this, so they must not fire after the scene is gone.
  events.RegisterHandler("Battle_SpawnEnemyTrain", boost::bind(&SceneBattle::OnSpawnEnemyTrain, this, _1));
  events.RegisterHandler("Battle_SpawnPlayerTrain", boost::bind(&SceneBattle::OnSpawnPlayerTrain, this, _1));
  events.RegisterHandler("Battle_SpawnTreasureHolder",
                         boost::bind(&SceneBattle::OnSpawnTreasureHolder, this, _1));
  events.RegisterHandler("Battle_Launch", boost::bind(&SceneBattle::OnLaunch, this, _1));
  events.RegisterHandler("OnChainReactionMatch", boost::bind(&SceneBattle::OnBattleMatch, this, _1));

  // Powerups stay off while the scene lives; the destructor turns them back on.
  SetPowerupSpawningOn(false);

  if (m_level) {
    // When progression is off, UsesProgression has found a behaviour, so difficulty is non-null
    // wherever it is dereferenced below.
    const bool progression = UsesProgression();
    const GameDifficulty* difficulty = behaviour ? &behaviour->GetDifficulty() : nullptr;
    NumberOfMatchesBeforeForceBallIsSpawned = progression
                                                  ? m_level->GetNumberOfMatchesBeforeForceBallCanSpawn()
                                                  : m_level->GetNumberOfMatchesBeforeForceBallCanSpawn(*difficulty);
    MaximumNumberOfForceBalls =
        progression ? m_level->GetMaximumForceBalls() : m_level->GetMaximumForceBalls(*difficulty);
    SetVariableByName("AIMinProbability", progression ? m_level->GetAIMinProbability()
                                                      : m_level->GetAIMinProbability(*difficulty));
    SetVariableByName("AIWeightPerMatchingBall", progression ? m_level->GetAIWeightPerMatchingBall()
                                                             : m_level->GetAIWeightPerMatchingBall(*difficulty));
    SetVariableByName("AIVelocityModifier",
                      progression ? m_level->GetAIVelocity() : m_level->GetAIVelocity(*difficulty));
    SetVariableByName("AIMinDelay", progression ? m_level->GetAIMinDelay() : m_level->GetAIMinDelay(*difficulty));
  }
  if (behaviour) TrainSegment::SetForceBallForceMultiplier(behaviour->GetDifficulty().GetForceBallForceMultiplier());
}

SceneBattle::~SceneBattle() {
  SetPowerupSpawningOn(true);
  // Wedges are cleared before the holders are freed, so the scene's wedge list never names a
  // destroyed holder.
  ClearWedges();
  m_holders.clear();
  if (m_battleAmmo) SetAmmoStrategy(nullptr);
}

bool SceneBattle::UsesProgression() const {
  const GameCampaignBehavior* behaviour = GetBehaviour();
  // True with no behaviour at all or with one named "Adventure" in any case. The per-difficulty
  // branches in the Level* getters rely on this to dereference GetBehaviour safely.
  return !behaviour || CompareNoCase(behaviour->GetName(), "Adventure") == 0;
}

int SceneBattle::LevelNumSpheres() const {
  if (!m_level) return 0;
  return UsesProgression() ? m_level->GetNumSpheresToSpawnWith()
                           : m_level->GetNumSpheresToSpawnWith(GetBehaviour()->GetDifficulty());
}

float SceneBattle::LevelInitialVelocity() const {
  if (!m_level) return 0.0f;
  return UsesProgression() ? m_level->GetInitialSpawnVelocity()
                           : m_level->GetInitialSpawnVelocity(GetBehaviour()->GetDifficulty());
}

float SceneBattle::LevelReplacementVelocity() const {
  if (!m_level) return 0.0f;
  return UsesProgression() ? m_level->GetReplacementSpawnVelocity()
                           : m_level->GetReplacementSpawnVelocity(GetBehaviour()->GetDifficulty());
}

// Supplies the fallbacks ReadBattleSpawnRequest uses for values an event leaves out.
BattleSpawnRequest SceneBattle::GetSpawnDefaults() const {
  // The level's own values are held to the same bounds as the events'.
  return {ClampSpawnBalls(LevelNumSpheres(), 0), ClampSpawnVelocity(LevelInitialVelocity(), 0.0f)};
}

void SceneBattle::Load(LevelData& levelData) {
  SceneClassicBase::Load(levelData);
  if (Track* track = GetTrack()) {
    // Once the starting order is built, FindHolderSection can check that the map can hold a
    // holder; a failure is only logged and loading goes on.
    track->SetFixedSpeed(55.0f, true);
    if (m_level) track->BuildStartingSectionOrder(m_level->GetStartingTrackSectionSpawnOrder());
    if (!FindHolderSection()) {
      LogSystem::Get().LogColored(Rgba::kRed, "Battle map %s has no starting section: it cannot hold a battle.\n",
                                  GetMapName().c_str());
    }
  }
  OnPlayedMap();
}

void SceneBattle::StartGame() {
  SceneClassicBase::StartGame();
  if (GetTrack() && GetBehaviour()) {
    GetTrack()->SetSceneSpeedFactor(GetBehaviour()->GetDifficulty().GetTrainSpeedMultiplier());
  }
}

std::string SceneBattle::GetLevelIntroScreenName() const {
  // For example, a thief named "Thief" gives "Battle_Thief_LevelIntro".
  return m_thiefBattle ? "Battle_" + m_thiefName + "_LevelIntro" : "Battle_LevelIntro";
}

void SceneBattle::Update(double previous, double now) {
  SceneClassicBase::Update(previous, now);
  SpawnForceBall();
  UpdateTugOfWar();
  // m_tallied is set only by TallyStats (from OnVictory), so the end sequence runs only after a
  // win.
  if (m_tallied) m_end.Update(this);
}

void SceneBattle::UpdateVisuals() {
  SceneClassicBase::UpdateVisuals();
  for (const auto& holder : m_holders) holder->DrawEffect();
}

bool SceneBattle::IsAnyTrainInDanger() const {
  for (const auto& holder : m_holders) {
    if (holder->IsInDangerSection()) return true;
  }
  return false;
}

std::vector<std::string> SceneBattle::GetAllowableTreasureFlavors() const {
  return m_level ? m_level->GetTreasureFlavorList() : std::vector<std::string>();
}

// --- starting ---------------------------------------------------------------------

void SceneBattle::StartLevel() {
  // Starts the green tracer directly and asks for a non-looping red one through the event system,
  // then places the first holder with the default animation.
  if (m_thiefBattle) PlaySceneSound("RevealThief");
  StartTrackTracer("battlegreen", true);
  NamedParams tracer;
  tracer.Set("Name", std::string("battlered"));
  tracer.Set("Looping", false);
  tracer.Set("Reversed", false);
  EventSystem::Get().FireEvent("SpawnTrackTracer", &tracer);
  NamedParams holder;
  holder.Set("AnimationName", std::string("BattleDefault"));
  OnSpawnTreasureHolder(holder);
}

void SceneBattle::UpdateStarting() {
  // Play starts only once no tracer is running or waiting to start.
  if (!GetActiveTracer() && !IsTracerPending()) SendFlowEvent(kStartPlaying);
}

TrackSection* SceneBattle::FindHolderSection() const {
  const Track* track = GetTrack();
  if (!track) return nullptr;
  // An explicit starting order wins; otherwise the track's head sections are used.
  const auto& starts =
      track->GetStartingSectionOrder().empty() ? track->GetHeadSections() : track->GetStartingSectionOrder();
  return starts.empty() ? nullptr : starts.front();
}

void SceneBattle::OnSpawnTreasureHolder(const NamedParams& params) {
  const std::string animation = ParamOr(params, "AnimationName", std::string());
  TrackSection* first = FindHolderSection();
  if (!first) {
    LogSystem::Get().LogColored(Rgba::kRed, "Battle map %s has no starting section: no treasure holder placed.\n",
                                GetMapName().c_str());
    return;
  }
  // Half the length of the chain of sections from the start; a chain that
  // links back into itself is summed once.
  std::vector<const TrackSection*> visited;
  // Walks the next links, stopping at the end or at a section already seen.
  float length = 0.0f;
  for (const TrackSection* s = first; s; s = s->m_next) {
    if (std::find(visited.begin(), visited.end(), s) != visited.end()) break;
    visited.push_back(s);
    length += s->m_length;
  }
  // Finds the section holding the halfway point. For sections of 100, 60 and 40 the half is 100:
  // the first section is used up exactly, so the holder sits at distance 0 on the second. A point
  // exactly on a boundary goes to the start of the next section.
  float remaining = 0.5f * length;
  TrackSection* on = first;
  // i + 1 < visited.size() keeps on within the visited chain, so the walk never steps onto a null
  // or repeated section.
  for (std::size_t i = 0; i + 1 < visited.size() && remaining >= on->m_length; ++i) {
    remaining -= on->m_length;
    on = on->m_next;
  }
  auto holder = std::make_unique<TrainWedge>(animation);
  TrackPosition position;
  on->PositionAtDistance(remaining, position);
  holder->SetTrackPosition(position);
  holder->SetSize(24.0f);
  holder->SetDrawScale(1.0f);
  if (GetBehaviour()) {
    holder->SetPushBackIncrements(GetBehaviour()->GetDifficulty().GetPushBackForceIncrement(),
                                  GetBehaviour()->GetDifficulty().GetPushBackSecondsIncrement());
  }
  // The raw pointer is taken before ownership moves; moving a unique_ptr keeps the object's
  // address, so the wedge list stays valid.
  AddWedge(holder.get());
  m_holders.push_back(std::move(holder));
}

void SceneBattle::OnSpawnEnemyTrain(const NamedParams& params) {
  const BattleSpawnRequest request = ReadBattleSpawnRequest(params, GetSpawnDefaults());
  // The computer's train runs forward (direction 1, positive velocity) and the player's backward
  // (direction -1, negated velocity). Both pass PLAYER_NONE, so the side comes from the direction
  // alone.
  SpawnBattleTrain(PLAYER_NONE, 1, request.velocity, request.count);
  PlaySpheresRoll();
  // The flag lets UpdateTrainSpawning stop the roll sound once more than 2 seconds have passed
  // since its last reset.
  m_spheresRollPlaying = true;
}

void SceneBattle::OnSpawnPlayerTrain(const NamedParams& params) {
  const BattleSpawnRequest request = ReadBattleSpawnRequest(params, GetSpawnDefaults());
  SpawnBattleTrain(PLAYER_NONE, -1, -request.velocity, request.count);
  PlaySpheresRoll();
  m_spheresRollPlaying = true;
}

void SceneBattle::OnLaunch(const NamedParams& params) {
  // The same params go to all three handlers, and the holder is placed before either train.
  OnSpawnTreasureHolder(params);
  OnSpawnPlayerTrain(params);
  OnSpawnEnemyTrain(params);
}

void SceneBattle::SpawnBattleTrain(Players player, int direction, float velocity, int count) {
  const SceneTrainLinks& links = GetSceneTrainLinks();
  if (!links.makeBattleTrain) return;
  // Without level data or a behaviour, default settings are used.
  const TrainSpawnSettings settings =
      m_level && GetBehaviour() ? m_level->FindDifficultyData(GetBehaviour()->GetDifficulty()) : TrainSpawnSettings();
  std::unique_ptr<SceneTrain> train = links.makeBattleTrain(GetTrack(), settings, player, direction, count);
  // A missing maker or a null train drops the spawn silently.
  if (!train) return;
  train->ClearBehaviourFlags();
  train->SetAllPieceVelocities(velocity);
  AddTrain(std::move(train));
}

// --- playing ------------------------------------------------------------------------

void SceneBattle::UpdateTrainSpawning(double step) {
  m_secondsSinceSpawn += step;
  if (m_secondsSinceSpawn > 2.0 && m_spheresRollPlaying) {
    StopSpheresRoll();
    m_spheresRollPlaying = false;
  }
  // A side counts as empty when none of its trains has an ordinary ball, which includes having no
  // trains at all.
  bool playerEmpty = true;
  bool opponentEmpty = true;
  for (const auto& train : GetTrains()) {
    if (!train || !train->HasOrdinaryBall()) continue;
    (IsPlayerSide(*train) ? playerEmpty : opponentEmpty) = false;
  }
  // The trains of an empty side collapse once: the side is refilled below,
  // so next frame it is no longer empty.
  for (const auto& train : GetTrains()) {
    if (!train) continue;
    const bool playerSide = IsPlayerSide(*train);
    if (!(playerSide ? playerEmpty : opponentEmpty)) continue;
    float remaining = 0.0f;
    // Each train of an empty side is collapsed and its clearance credited to PLAYER_1 or PLAYER_2
    // by facing, not by the train's own player.
    const Vector2 position = train->CollapseAfterScarab(remaining);
    SceneClassicBase::OnTrainCleared(position, remaining, playerSide ? PLAYER_1 : PLAYER_2);
    EventSystem::Get().FireEvent("TrainDestroyed");
  }
  // Orders queued by OnBattleMatch since the last frame are sent here as well, together with the
  // refills for empty sides.
  const BattleSpawnRequest defaults = GetSpawnDefaults();
  if (playerEmpty) m_orders.push_back({defaults.count, defaults.velocity, PLAYER_1});
  if (opponentEmpty) m_orders.push_back({defaults.count, defaults.velocity, PLAYER_2});
  // With nothing to send, the roll sound and its timer are left alone.
  if (m_orders.empty()) return;
  HandleReplacementOrders();
  PlaySpheresRoll();
  m_secondsSinceSpawn = 0.0;
  m_spheresRollPlaying = true;
}

void SceneBattle::HandleReplacementOrders() {
  std::vector<ReplacementOrder> orders;
  // Swapping first means any order queued while this loop runs lands in the emptied m_orders and
  // waits for the next call. Orders for PLAYER_NONE are dropped.
  orders.swap(m_orders);
  for (const ReplacementOrder& order : orders) {
    NamedParams params;
    params.Set("NumberOfBalls", order.count);
    params.Set("SpawnVelocity", order.velocity);
    if (order.player == PLAYER_1) {
      OnSpawnPlayerTrain(params);
    } else if (order.player == PLAYER_2) {
      OnSpawnEnemyTrain(params);
    }
  }
}

void SceneBattle::OnBattleMatch(const NamedParams& params) {
  const int pieces = ParamOr(params, "NumPieces", 1);
  const int chains = ParamOr(params, "NumChainReactions", 1);
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  if (!DisableReplacementTrains) {
    // A replacement of the matched balls less one, faster for chains. For example, 4 pieces in 2
    // chain reactions at a replacement velocity of 200 queue 3 balls at 400. A chain count below 1
    // counts as 1.
    const float multiplier = chains >= 1 ? static_cast<float>(chains) : 1.0f;
    m_orders.push_back({pieces - 1, multiplier * LevelReplacementVelocity(), player});
  }
  const int increment =
      GetBehaviour() ? GetBehaviour()->GetDifficulty().GetNumberOfMatchesBeforeForceBallIsSpawnedIncrement() : 0;
  // For example, a variable of 3 and a difficulty increment of 1 need 4 successive matches. The
  // counter is only read and reset here.
  const int threshold = NumberOfMatchesBeforeForceBallIsSpawned.Get() + increment;
  // The replacement order above is queued even for other players, but only PLAYER_1 and PLAYER_2
  // can earn force balls.
  if (player != PLAYER_1 && player != PLAYER_2) return;
  int& count = Train::s_successiveMatches[player];
  if (count < threshold) return;
  count = 0;
  m_pendingForceBalls.push_back(player);
  // These totals count earned balls, placed or still waiting; TallyStats reports them.
  ++(player == PLAYER_1 ? m_playerForceBalls : m_opponentForceBalls);
}

void SceneBattle::SpawnForceBall() {
  if (m_pendingForceBalls.empty() || m_holders.empty()) return;
  // Only the first holder is used as the reference point.
  const TrackPosition& holder = m_holders.front()->GetTrackPosition();
  // A ball whose side has no train with a head on the holder's track (the
  // match that earned it emptied the train, the next one has not rolled in
  // yet) waits for one: an earned ball is never dropped.
  std::vector<Players> waiting;
  for (Players side : m_pendingForceBalls) {
    const int facing = side == PLAYER_1 ? -1 : 1;
    SceneTrain* chosen = nullptr;
    Vector2 head;
    // Picks the train of the ball's side, by facing, whose lead contact is nearest the holder in
    // absolute track distance. Trains without a lead contact are skipped.
    float nearest = std::numeric_limits<float>::max();
    for (const auto& train : GetTrains()) {
      TrackPosition lead;
      float reach = 0.0f;
      if (!train || train->GetFacing() != facing || !train->GetLeadContact(lead, reach)) continue;
      const float distance = std::fabs(holder.DistanceTo(lead));
      if (distance < nearest) {
        nearest = distance;
        chosen = train.get();
        head = lead.GetPoint2D();
      }
    }
    // The 16-unit offset is signed by facing.
    if (!chosen || !chosen->InsertForceBall(side, 16.0f * static_cast<float>(facing))) {
      waiting.push_back(side);
      continue;
    }
    LogSystem::Get().LogLevel(kLogLevelTrace, "BATTLE: a force ball for player %d at the head near (%.0f, %.0f)\n",
                              static_cast<int>(side), head.x, head.y);
    PlaySceneSound("SpawnForceBall");
  }
  // Balls that could not be placed are kept for the next frame, in their original order.
  m_pendingForceBalls = std::move(waiting);
}

void SceneBattle::UpdateTugOfWar() {
  int opponent = 0;
  int player = 0;
  for (const auto& train : GetTrains()) {
    if (!train) continue;
    (IsPlayerSide(*train) ? player : opponent) += train->CountForceBalls();
  }
  int winner = 0;
  const char* animation = "BattleDefault";
  // The side with more force balls leads. Equal nonzero counts show the neutral animation with no
  // leader, and zero on both sides shows the default one.
  if (player < opponent) {
    winner = 2;
    animation = "BattlePlayer2";
  } else if (opponent < player) {
    winner = 1;
    animation = "BattlePlayer1";
  } else if (player != 0) {
    animation = "BattleNeutral";
  }
  std::string effect;
  // The lead changes only when no tracer is pending. For a new winner the leader is set only if
  // StopTrackTracer left no active tracer; otherwise g_leader is unchanged and the switch is
  // retried next frame. effect stays empty on frames without a change of lead, but PlayEffect is
  // still fired for each holder.
  if (!IsTracerPending() && winner != g_leader) {
    EventSystem::Get().FireEvent("StopTrackTracer");
    auto askTracer = [](const char* name, bool reversed) {
      NamedParams params;
      params.Set("Name", std::string(name));
      params.Set("Looping", true);
      params.Set("Reversed", reversed);
      EventSystem::Get().FireEvent("SpawnTrackTracer", &params);
    };
    if (winner == 1) {
      if (!GetActiveTracer()) {
        askTracer("battlegreen", true);
        SetLeader(1);
      }
      effect = "battle_green";
    } else if (winner == 2) {
      if (!GetActiveTracer()) {
        askTracer("battlered", false);
        SetLeader(2);
      }
      effect = "battle_red";
    } else {
      SetLeader(0);
      effect = "battle_yellow";
    }
  }
  for (const auto& train : GetTrains()) {
    // Each train's force-ball effects are on only while its own side leads.
    if (train) train->SetForceBallEffectsActive(IsPlayerSide(*train) ? winner == 1 : winner == 2);
  }
  for (const auto& holder : m_holders) {
    holder->SetAnimationByName(animation);
    NamedParams params;
    params.Set("Position", holder->GetPosition());
    params.Set("EffectName", effect);
    EventSystem::Get().FireEvent("PlayEffect", &params);
  }
  const int limit = MaximumNumberOfForceBalls.Get();
  // The blow-up needs both sides over the limit. For example, with a limit of 5, counts of 6 and 7
  // fire DestroyForceBalls with 5.
  if (opponent > limit && player > limit) {
    NamedParams destroy;
    destroy.Set("NumberOfPieces", limit);
    EventSystem::Get().FireEvent("DestroyForceBalls", &destroy);
    NamedParams text;
    const Vector2 at = m_holders.empty() ? Vector2(0, 0) : m_holders.front()->GetPosition();
    text.Set("Position", at + Vector2(0, -80));
    text.Set("Text", std::string("#ScarabExplosion"));
    EventSystem::Get().FireEvent("DisplayFloatingText", &text);
    PlaySceneSound("CollapseBonusScarab");
  }
}

// --- danger, winning and losing ---------------------------------------------------------

namespace {

// The section a walk along the next links from `section` ends on (a loop of
// links ends where it would come round again).
const TrackSection* LastSectionFrom(const TrackSection* section) {
  std::set<const TrackSection*> seen;
  while (section && section->m_next && seen.insert(section).second) section = section->m_next;
  return section;
}

}  // namespace

void SceneBattle::UpdateDangerMusic() {
  if (!UsesDangerZone()) return;
  // The map's pyramids are lit afresh each frame: those named like the last
  // section ahead of a holder in the danger zone.
  std::vector<Pyramid*> pyramids;
  for (const auto& object : GetCollideables()) {
    if (auto* pyramid = dynamic_cast<Pyramid*>(object.get())) {
      pyramid->ClearActiveFlag();
      pyramids.push_back(pyramid);
    }
  }
  constexpr float kFar = std::numeric_limits<float>::max();
  float shortest = kFar;
  for (const auto& holder : m_holders) {
    if (!holder->IsInDangerSection()) continue;
    shortest = std::min(shortest, holder->GetTrackPosition().GetDistanceToEnd());
    const TrackSection* last = LastSectionFrom(holder->GetTrackPosition().GetSection());
    if (!last) continue;
    for (Pyramid* pyramid : pyramids) {
      if (NoCaseString(pyramid->GetName()) == NoCaseString(last->m_name)) pyramid->SetActiveFlag();
    }
  }
  // Returns when no holder is in danger (shortest is still kFar) or the distance is negative.
  if (!(shortest < kFar) || shortest < 0.0f) return;
  // A track without a danger length gives no pitch (no division by 0), and
  // the pitch stays between normal and double speed.
  const float danger = GetTrack() ? GetTrack()->GetDangerDistance() : 0.0f;
  if (!(danger > 0.0f)) return;
  // For example, a danger distance of 400 and a shortest distance of 100 give 1.75. A distance of
  // 0 gives 2, and 400 or more gives 1.
  SetSceneSoundFrequencyScale("WarningHeartbeat", std::clamp(2.0f - shortest / danger, 1.0f, 2.0f));
}

bool SceneBattle::IsGameWon() const {
  for (const auto& holder : m_holders) {
    const TrackPosition& at = holder->GetTrackPosition();
    // A holder on a section with a negative distance has been pushed off the start. Despite being
    // const, a hit here also sets the leader to 1 and explodes shooter 2's scarab. It counts only
    // while the computer does not lead.
    if (at.GetSection() && at.GetDistance() < 0.0f && (g_leader == 1 || g_leader == 0)) {
      SetLeader(1);
      if (GetShooter2()) GetShooter2()->ExplodeGoldenScarab();
      return true;
    }
  }
  return false;
}

void SceneBattle::OnTrainsDestroyedByCommand() {
  for (const auto& holder : m_holders) {
    if (!holder || !holder->GetTrackPosition().GetSection()) continue;
    TrackPosition at = holder->GetTrackPosition();
    // Back along the track, section by section, until it stands before the
    // first one's start (a bounded walk: a track has a start).
    for (int step = 0; step < 100000 && !(at.GetDistance() < 0.0f) && at.GetSection(); ++step) at.Advance(-50.0f);
    if (at.GetSection()) holder->SetTrackPosition(at);
  }
}

bool SceneBattle::IsGameLost() const {
  for (const auto& holder : m_holders) {
    // Mirrors IsGameWon: a holder past the end loses while the player does not lead, and the check
    // sets the leader to 2 and explodes shooter 1's scarab.
    if (holder->GetTrackPosition().IsPastEnd() && (g_leader == 2 || g_leader == 0)) {
      SetLeader(2);
      if (GetShooter1()) GetShooter1()->ExplodeGoldenScarab();
      return true;
    }
  }
  return false;
}

void SceneBattle::TallyStats() {
  // Setting the flag starts the end sequence in Update. The counts are sent as unsigned values.
  m_tallied = true;
  NamedParams params;
  params.Set("BattleNumScarabsCPU", static_cast<unsigned int>(m_opponentForceBalls));
  params.Set("BattleNumScarabsPlayer", static_cast<unsigned int>(m_playerForceBalls));
  EventSystem::Get().FireEvent("TallyBattleModeStats", &params);
}

void SceneBattle::EndCalm_Update() {
  // Used by both Calming and Settling; it fires event 0 every idle frame, which the state machine
  // treats as the next transition.
  if (AreAllObjectsIdle()) m_end.HandleEvent(0, this);
}

void SceneBattle::OnWonBattle() {
  PlaySceneSound("NEF_WONBATTLE");
  if (GetLevelData()) OnGameWonBegin(*GetLevelData());
}

void SceneBattle::UpdateFinish() {
  for (const auto& train : GetTrains()) {
    // Waits until every train's lead piece is back before the track start and every object is
    // idle. The latch means m_readyToFinish is set once and never reset here.
    if (train && !train->IsLeadPieceBeforeTrackStart()) return;
  }
  if (!AreAllObjectsIdle() || m_finishLatched) return;
  m_readyToFinish = true;
  m_finishLatched = true;
}

}  // namespace tesk
