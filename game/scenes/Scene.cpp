/*
 * Runs the shared life of a level scene. The constructor subscribes event handlers and gets the
 * shooters from the scene links, Load builds the effect emitters, requests textures and makes the
 * map, and StartPlaying hooks input and calls StartGame. Each Tick drops finished objects, moves
 * objects added since the last frame into the live lists, updates them, tests catches and shot
 * hits, then runs the mode's Update and the effects. Events and console commands spawn powerups,
 * treasures and effects into lists the scene owns, and ammo choices go through the scene's ammo
 * strategy.
 */
#include "game/scenes/Scene.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/PowerupRule.h"
#include "game/powerups/Powerups.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterAmmoSelectionStrategy.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/SceneGameVars.h"

namespace tesk {

GameVarBool ShowTrainPieceDebug("ShowTrainPieceDebug", false, true,
                                "Toggles the display of debug info about each train piece.");
GameVarBool DebugHideShooter("DebugHideShooter", false, false, "(No description)");
GameVarStreamableType<float> ReflectorBonusMultiplier("ReflectorBonusMultiplier", 3.0f, true,
                                                      "(No description)");
// Sets how many treasures each SpawnTreasure event makes.
GameVarStreamableType<int> NumGemsToSpawnOnDestroyedPowerups("NumGemsToSpawnOnDestroyedPowerups",
                                                             3, true, "(No description)");

int Scene::s_playerPoints[2] = {0, 0};

namespace {

// Toggled by the DebugPath and DrawCollision commands and read by Draw and the two queries below.
bool g_debugPath = false;
bool g_drawCollision = false;

const char* const kSpeedShotAimer = "gfx/powerups/effects/speedShotAimer";

// The words of a command's argument text, read by the tokenizer; reading
// stops at the first word it cannot read.
std::vector<std::string> Words(const std::string& arguments) {
  // A syntax error is swallowed and ends reading. For example, "Fireball 2" gives {"Fireball",
  // "2"}.
  std::vector<std::string> words;
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  try {
    while (!buffer.IsAtEnd()) words.push_back(buffer.ReadString());
  } catch (const SyntaxErrorException&) {
  }
  return words;
}

// The powerup names the typed word begins.
std::vector<std::string> CompletePowerupNames(const std::string& typed) {
  const Powerups* powerups = GetPowerups();
  return powerups ? powerups->CompletePowerupName(typed) : std::vector<std::string>();
}

bool WordIsTrue(const std::string& word) {
  // "1", or "true" in any letter case; every other word is false.
  return word == "1" || (word.size() == 4 && CompareNoCase(word, "true") == 0);
}

struct SceneCommands {
  void RegisterOnce() {
    // The commands are shared by every scene, so only the first scene constructed registers them.
    if (registered) return;
    registered = true;
    RegisterConsoleCommand(
        debugPath, "DebugPath", [](const std::string&) { g_debugPath = !g_debugPath; }, nullptr,
        "Toggle debug path info.", "");
    RegisterConsoleCommand(
        drawCollision, "DrawCollision",
        [](const std::string&) { g_drawCollision = !g_drawCollision; }, nullptr,
        "Toggle drawing game collision.", "");
    RegisterConsoleCommand(
        spawnPowerup, "SpawnPowerup",
        [](const std::string& arguments) {
          const std::vector<std::string> words = Words(arguments);
          NamedParams params;
          params.Set("Position", Vector2(400, 300));
          params.Set("Name", words.empty() ? std::string() : words[0]);
          // A missing player means 1, otherwise the word goes through atoi. 2 gives PLAYER_2, 0
          // gives PLAYER_NONE, and anything else gives PLAYER_1. So "abc" gives PLAYER_NONE, since
          // atoi returns 0, and "3" gives PLAYER_1.
          const int player = words.size() > 1 ? std::atoi(words[1].c_str()) : 1;
          params.Set("Player", player == 2 ? PLAYER_2 : player == 0 ? PLAYER_NONE : PLAYER_1);
          EventSystem::Get().FireEvent("SpawnPowerup", &params);
        },
        CompletePowerupNames,
        "Spawn a powerup of a given name for the given player (1 or 2). Usage: spawnpowerup name "
        "player",
        "");
    RegisterConsoleCommand(
        spawnTrackTracer, "SpawnTrackTracer",
        [](const std::string& arguments) {
          const std::vector<std::string> words = Words(arguments);
          NamedParams params;
          params.Set("Name", words.empty() ? std::string() : words[0]);
          // A missing looping or reversed word counts as false.
          params.Set("Looping", words.size() > 1 && WordIsTrue(words[1]));
          params.Set("Reversed", words.size() > 2 && WordIsTrue(words[2]));
          EventSystem::Get().FireEvent("SpawnTrackTracer", &params);
        },
        nullptr,
        "Spawn a track tracer of a given name. Can be looping or not. Can be revsered or not. "
        "Usage: spawntracktracer <name> <looping> <reversed>",
        "");
    RegisterConsoleCommand(
        stopTrackTracer, "StopTrackTracer",
        [](const std::string&) { EventSystem::Get().FireEvent("StopTrackTracer"); }, nullptr,
        "Stops track tracer if it is looping. Usage: stoptracktracer", "");
    RegisterConsoleCommand(
        givePowerup, "GivePowerup",
        [](const std::string& arguments) {
          NamedParams params;
          // The whole argument text is the name, without splitting it into words.
          params.Set("Name", arguments);
          EventSystem::Get().FireEvent("GivePowerup", &params);
        },
        CompletePowerupNames, "Spawn a powerup of a given name on top of the shooter", "");
  }
  bool registered = false;
  CommandHandle debugPath, drawCollision, spawnPowerup, spawnTrackTracer, stopTrackTracer,
      givePowerup;
};

SceneCommands g_sceneCommands;

template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  // If the parameter is absent, Get leaves value alone and the fallback is returned.
  T value = fallback;
  params.Get(name, &value);
  return value;
}

// Deletes the finished objects of a list, keeping the order of the rest;
// each hears of it just before it goes.
template <class T>
void EraseFinished(std::vector<std::unique_ptr<T>>& list) {
  std::erase_if(list, [](const std::unique_ptr<T>& object) {
    // Null entries are removed too, without any call.
    if (!object) return true;
    if (!object->IsFinished()) return false;
    object->BeforeRemoval();
    return true;
  });
}

}  // namespace

bool IsDebugPathShown() { return g_debugPath; }
bool IsCollisionDrawn() { return g_drawCollision; }

SceneLinks& GetSceneLinks() {
  static SceneLinks links;
  return links;
}

Scene::Scene(LevelData* levelData, GameCampaignBehavior* behaviour)
    : m_levelData(levelData), m_behaviour(behaviour) {
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  // Achievement texts start 40% of the way down the playfield, and OnAchievementUnlocked moves
  // them on from there.
  m_achievementTextY = field.mins.y + (field.maxs.y - field.mins.y) * 0.4f;
  // The two-player and level-over flags are static, so constructing any scene resets them for all.
  s_isTwoPlayerGame = 0;
  s_isLevelOver = 0;
  LogSystem::Get().LogLevel(kLogLevelTrace, "Creating a scene (campaign: %s, mode %s)",
                            GetCampaignName().c_str(),
                            m_levelData ? m_levelData->GetModeName() : "");
  if (m_levelData) {
    // Done before the shooters and map exist, so it depends only on the level data and the
    // behaviour.
    PreloadCatchables(*m_levelData);
    m_musicTrack = m_levelData->PickMusicTrack();
  }
  SubscribeEvents();
  if (GetSceneLinks().makeShooter) {
    m_shooter1 = GetSceneLinks().makeShooter(1, PLAYER_1);
    m_shooter2 = GetSceneLinks().makeShooter(0, PLAYER_2);
  }
  g_sceneCommands.RegisterOnce();
}

Scene::~Scene() {
  DeleteObjects();
  // Removes the input handler that StartPlaying added under this scene's key.
  if (PlatformInputSystem* input = GetInputSystem()) input->RemoveInputHandlers(InputKeyFor(this));
  LogSystem::Get().LogLevel(kLogLevelTrace, "Destroying scene.");
}

void Scene::SubscribeEvents() {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("DisplayFloatingText", boost::bind(&Scene::OnDisplayFloatingText, this, _1));
  events.RegisterHandler("PlayEffect", boost::bind(&Scene::OnPlayEffect, this, _1));
  events.RegisterHandler("PlayShooterCatchEffect",
                         boost::bind(&Scene::OnPlayShooterCatchEffect, this, _1));
  events.RegisterHandler("DestroyEffect", boost::bind(&Scene::OnDestroyEffect, this, _1));
  events.RegisterHandler("TakeEffect", boost::bind(&Scene::OnTakeEffect, this, _1));
  events.RegisterHandler("SpawnPowerup", boost::bind(&Scene::OnSpawnPowerup, this, _1));
  events.RegisterHandler("SpawnTreasure", boost::bind(&Scene::OnSpawnTreasure, this, _1));
  events.RegisterHandler("GivePowerup", boost::bind(&Scene::OnGivePowerup, this, _1));
  events.RegisterHandler("OnCatchPowerup", boost::bind(&Scene::OnCatchPowerup, this, _1));
  events.RegisterHandler("OnCatchTreasure", boost::bind(&Scene::OnCatchTreasure, this, _1));
  events.RegisterHandler("OnCatchAnkhCoin", boost::bind(&Scene::OnCatchAnkhCoin, this, _1));
  events.RegisterHandler("AddToPoints", boost::bind(&Scene::OnAddToPoints, this, _1));
  events.RegisterHandler("AchievementUnlocked", boost::bind(&Scene::OnAchievementUnlocked, this, _1));
  events.RegisterHandler("StopAllEffects", boost::bind(&Scene::OnStopAllEffects, this, _1));
}

void Scene::Load(LevelData& levelData) {
  m_effects = std::make_unique<EffectEmitter>();
  m_adoptedEffects = std::make_unique<EffectEmitter>();
  // The textures are requested during loading and their results are not kept.
  GetPlayfieldServices().GetTexture(kSpeedShotAimer);
  // The falling powerups' bodies, one per upgrade level.
  for (int level = 0; level < 4; ++level) {
    GetPlayfieldServices().GetTexture(FallingCatchablePowerup::BaseTextureName(level));
  }
  // The balls' shadow: the balls and shots come while the level plays, their
  // texture is the level's from its loading on.
  GetPlayfieldServices().GetTexture(TrainBall::kShadowTexture);
  // So is the highlight that marks balls (the match highlighter, the
  // puzzle's special shots): pieces made during play ask for it outside
  // any loading.
  GetPlayfieldServices().GetTexture(TrainPiece::kHighlightTexture);
  // The map maker may add collideables to the scene's list, and it reads the two-player flag as it
  // stands now.
  if (GetSceneLinks().makeMap) m_map = GetSceneLinks().makeMap(levelData, m_collideables, s_isTwoPlayerGame);
  m_levelData = &levelData;
  if (m_shooter1) m_shooter1->SetVisible(true);
  if (m_shooter2) m_shooter2->SetVisible(true);
}

void Scene::StartPlaying() {
  m_secondsPlayed = 0.0;
  m_started = true;
  EventSystem::Get().FireEvent("SpawnReflectors");
  // The handler is keyed by this scene, and the destructor removes it with the same key.
  if (PlatformInputSystem* input = GetInputSystem()) {
    input->AddInputHandler([this](const InputEvent& event) { return OnInputEvent(event); },
                           InputKeyFor(this));
  }
  // StartGame runs last, after the clock, reflectors and input are set.
  StartGame();
}

void Scene::Tick(double previous, double now) {
  // Objects finished during the last frame are removed before anything updates.
  RemoveFinishedObjects();
  m_frameStep = now - previous;
  if (m_started) m_secondsPlayed += m_frameStep;
  // AddObject and AddCollideable only append to the pending lists, so objects added during updates
  // or events never grow a list being walked. They join here and first update in this tick.
  for (auto& object : m_pendingObjects) m_objects.push_back(std::move(object));
  m_pendingObjects.clear();
  for (auto& object : m_pendingCollideables) m_collideables.push_back(std::move(object));
  m_pendingCollideables.clear();
  for (auto& object : m_objects) object->Update(m_frameStep);
  for (auto& object : m_collideables) object->Update(m_frameStep);
  if (m_shooter1) m_shooter1->UpdateAmmoRefill(m_frameStep);
  // The second shooter refills only in a two-player game.
  if (m_shooter2 && s_isTwoPlayerGame == 1) m_shooter2->UpdateAmmoRefill(m_frameStep);
  // Catches and hits are tested before the mode's own Update sees the frame.
  UpdateCollisions(m_frameStep);
  Update(previous, now);
  if (m_adoptedEffects) m_adoptedEffects->Update(m_frameStep);
  if (m_effects) m_effects->Update(m_frameStep);
}

void Scene::RemoveFinishedObjects() {
  EraseFinished(m_objects);
  EraseFinished(m_collideables);
  // A shot that left the field reports its miss once, as it goes.
  for (auto& shot : m_projectiles) {
    // OnLeftField comes before EraseFinished, which then also calls BeforeRemoval on the shot.
    if (shot && shot->IsFinished()) shot->OnLeftField();
  }
  EraseFinished(m_projectiles);
}

void Scene::DeleteObjects() {
  // Each list is taken out before its objects go, so that nothing walks a
  // list while it is being emptied; what an object adds as it goes is
  // dropped with the pending ones.
  auto drop = [](auto& list) {
    auto going = std::move(list);
    list.clear();
    going.clear();
  };
  drop(m_projectiles);
  drop(m_objects);
  drop(m_collideables);
  drop(m_pendingObjects);
  drop(m_pendingCollideables);
  drop(m_pendingObjects);
  drop(m_pendingCollideables);
}

void Scene::UpdateCollisions(double step) {
  // Indexed on purpose: the size is read again each pass.
  for (std::size_t c = 0; c < m_collideables.size(); ++c) {
    GameObjectCollideable& collideable = *m_collideables[c];
    const Players owner = collideable.GetPlayer();
    // A catch needs a collision fraction below 1 within this step. Only a collideable owned by
    // PLAYER_1 or by no one can go to the first shooter.
    if ((owner == PLAYER_1 || owner == PLAYER_NONE) && m_shooter1 &&
        collideable.TestCollisionWithRect(m_shooter1->GetCatchBounds(), step) < 1.0f) {
      collideable.OnCaughtByPlayer(PLAYER_1);
    }
    // A catch by the first shooter made the object its player's: no second
    // catch in the same frame.
    const Players now = collideable.GetPlayer();
    if (s_isTwoPlayerGame == 1 && (now == PLAYER_2 || now == PLAYER_NONE) && m_shooter2 &&
        collideable.TestCollisionWithRect(m_shooter2->GetCatchBounds(), step) < 1.0f) {
      collideable.OnCaughtByPlayer(PLAYER_2);
    }
    for (auto& entry : m_projectiles) {
      // A shot that has hit is gone for the rest of this pass.
      if (!entry) continue;
      SceneShot& shot = *entry;
      // An owned collideable takes only its own player's shots; one owned by PLAYER_NONE takes
      // anyone's. A PLAYER_2 treasure ignores PLAYER_1 shots.
      if (owner != PLAYER_NONE && shot.GetPlayer() != owner) continue;
      const float fraction =
          collideable.TestCollision(shot.GetPosition(), shot.GetRadius(), shot.GetVelocity(), step);
      // Only an impact strictly inside the step counts, one that the collideable accepts and then
      // reports as handled.
      if (fraction > 0.0f && fraction < 1.0f && collideable.AcceptsHit(shot) &&
          collideable.OnHitByProjectile(shot)) {
        collideable.OnHitByPlayer(shot.GetPlayer());
        OnProjectileImpact(shot);
        // Nulling rather than erasing keeps the list's positions valid for the remaining
        // collideables.
        entry.reset();
      }
    }
  }
  // Shots that hit during this pass are removed at the end.
  std::erase(m_projectiles, nullptr);
}

void Scene::Draw() {
  RenderQueue queue;
  if (m_map) m_map->Draw(queue);
  EnqueueDraw(queue);
  for (auto& object : m_objects) object->EnqueueDraw(queue);
  for (auto& object : m_collideables) object->EnqueueDraw(queue);
  for (auto& object : m_projectiles) object->EnqueueDraw(queue);
  // Everything queued, from the map through the projectiles, is drawn in one go; the map decides
  // whether reflections are drawn.
  queue.DrawAndClear(m_map && m_map->HasReflections());
  if (g_debugPath && m_map) m_map->DrawDebug();
  // Shooters, effects and debug overlays are drawn after the queue, so they sit above the
  // playfield.
  if (!DebugHideShooter) {
    UpdateVisuals();
    if (m_shooter1) m_shooter1->Draw();
    if (m_shooter2 && s_isTwoPlayerGame == 1) m_shooter2->Draw();
  }
  // Adopted effects are drawn before the scene's own effects.
  if (m_adoptedEffects) m_adoptedEffects->Draw();
  if (m_effects) m_effects->Draw();
  if (g_drawCollision) {
    for (auto& object : m_collideables) object->DrawCollision();
    if (m_shooter1) m_shooter1->DrawCollisionBox();
    if (m_shooter2 && s_isTwoPlayerGame == 1) m_shooter2->DrawCollisionBox();
  }
  if (ShowPlayerMarkers) {
    for (auto& object : m_collideables) object->DrawPlayerTag();
  }
}

// Each allowed treasure is made once at the origin and its result is not kept. One ankh coin is
// made likewise when the behaviour uses them.
void Scene::PreloadCatchables(LevelData& levelData) {
  SceneLinks& links = GetSceneLinks();
  if (links.spawnTreasureByName) {
    for (const std::string& name : levelData.GetAllowableTreasureFlavors()) {
      links.spawnTreasureByName(name, Vector2(), PLAYER_NONE);
    }
  }
  if (m_behaviour && m_behaviour->UsesAnkhCoins() && links.makeAnkhCoin) {
    links.makeAnkhCoin(Vector2(), PLAYER_1);
  }
}

void Scene::AddProjectile(std::unique_ptr<SceneShot> shot) {
  if (shot) m_projectiles.push_back(std::move(shot));
}

void Scene::AddObject(std::unique_ptr<GameObject> object) {
  if (object) m_pendingObjects.push_back(std::move(object));
}

void Scene::AddCollideable(std::unique_ptr<GameObjectCollideable> collideable) {
  if (!collideable) return;
  // The cap counts live and pending collideables together. Past it the new one is dropped, and the
  // log is written once per full spell, because a successful add clears the flag.
  if (m_collideables.size() + m_pendingCollideables.size() >= kMaxCollideables) {
    if (!m_collideablesFullReported) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "The scene holds %zu powerups and treasures already; more are not spawned until "
                                  "some are gone.",
                                  kMaxCollideables);
    }
    m_collideablesFullReported = true;
    return;
  }
  m_collideablesFullReported = false;
  m_pendingCollideables.push_back(std::move(collideable));
}

void Scene::AddFloatingText(const Vector2& position, const UnicodeString& text, const Rgba& tint) {
  if (GetSceneLinks().makeFloatingText) {
    AddObject(GetSceneLinks().makeFloatingText(position, text, tint));
  }
}

void Scene::AddLocalizedFloatingText(const Vector2& position, const std::string& key,
                                     const Rgba& tint) {
  AddFloatingText(position, ExpandLocalizedText(key), tint);
}

// Pending plain objects and projectiles are not consulted.
bool Scene::AreAllObjectsIdle() const {
  for (const auto& object : m_collideables) {
    if (!object->IsIdle()) return false;
  }
  for (const auto& object : m_pendingCollideables) {
    if (!object->IsIdle()) return false;
  }
  for (const auto& object : m_objects) {
    if (!object->IsIdle()) return false;
  }
  return true;
}

bool Scene::RefillAmmo(bool once, int strategyArgument) {
  bool result = false;
  auto refill = [&](SceneShooter* shooter, Players player) {
    if (!shooter || !m_ammoStrategy) return;
    // The held primary's flavour is passed so the strategy can choose relative to it. A null shot
    // from the strategy ends the loop. With once, at most one reload happens per shooter.
    while (shooter->NeedsAmmo()) {
      const SceneShot* held = shooter->GetPrimaryAmmo();
      auto shot = m_ammoStrategy->NextAmmo(held ? held->GetFlavor() : nullptr, player,
                                           strategyArgument);
      if (!shot) break;
      // result ends up as the answer of the last reload made.
      result = shooter->Reload(std::move(shot));
      if (once) break;
    }
  };
  // With AssignPlayer2toPlayer1 set, the first shooter draws PLAYER_2's ammo.
  refill(m_shooter1.get(), AssignPlayer2toPlayer1 ? PLAYER_2 : PLAYER_1);
  if (s_isTwoPlayerGame == 1) refill(m_shooter2.get(), PLAYER_2);
  return result;
}

void Scene::DropUnusableAmmo(int strategyArgument) {
  auto drop = [&](SceneShooter* shooter, Players player) {
    if (!shooter || !m_ammoStrategy || !shooter->GetPrimaryAmmo()) return;
    // Each discard moves the next shot up, so a bound keeps a shooter that
    // refills itself from looping for ever.
    for (int guard = 0; guard < 64; ++guard) {
      SceneShot* first = shooter->GetPrimaryAmmo();
      if (!first || m_ammoStrategy->AcceptsFlavor(first->GetFlavor(), player, strategyArgument)) break;
      shooter->DiscardPrimaryAmmo();
    }
    // The secondary shot is checked once and is not replaced here.
    SceneShot* second = shooter->GetSecondaryAmmo();
    if (second && !m_ammoStrategy->AcceptsFlavor(second->GetFlavor(), player, strategyArgument)) {
      shooter->DiscardSecondaryAmmo();
    }
  };
  drop(m_shooter1.get(), PLAYER_1);
  if (s_isTwoPlayerGame == 1) drop(m_shooter2.get(), PLAYER_2);
}

void Scene::DiscardShooterAmmo() {
  // Both shooters are emptied, even in a one-player game.
  for (SceneShooter* shooter : {m_shooter1.get(), m_shooter2.get()}) {
    if (!shooter) continue;
    shooter->DiscardSecondaryAmmo();
    shooter->DiscardPrimaryAmmo();
  }
}

const GamePieceFlavor* Scene::GetRandomAmmoFlavor(int a, int b) {
  return m_ammoStrategy ? m_ammoStrategy->RandomFlavor(a, b) : nullptr;
}

void Scene::OnPlayedMap() {
  if (!m_behaviour || !m_behaviour->RecordsPlayedMap()) return;
  // The id is the map's folder ("maps/vale"), the id freeplay asks about
  // when it opens the levels of a played map; the map's display name would
  // open nothing.
  std::string id;
  if (m_map) id = m_map->GetFolder().GetRelativePath();
  // The level's map path is used when the map is missing or reports an empty folder, and the event
  // is fired even if both give nothing.
  if (id.empty() && m_levelData) id = m_levelData->GetMapPath().GetRelativePath();
  NamedParams params;
  params.Set("MapId", id);
  EventSystem::Get().FireEvent("OnPlayedMap", &params);
}

void Scene::LoadShooterAimerSprites() {
  if (PlatformRenderer* renderer = GetRenderer()) LoadShooterAimerSprites(*renderer);
}

void Scene::LoadShooterAimerSprites(PlatformRenderer& renderer) {
  // Drawn only while the first shooter's speed factor is above 1; the negated test also skips a
  // NaN factor.
  if (!m_shooter1 || !(m_shooter1->GetSpeedFactor() > 1.0f)) return;
  Vector2 aim;
  GetAimTarget(aim);
  const Vector2 shooter = m_shooter1->GetPosition();
  // The tint comes from the primary shot, else the secondary, else fully transparent black.
  Rgba tint(0, 0, 0, 0);
  if (const SceneShot* shot = m_shooter1->GetPrimaryAmmo()) {
    tint = shot->GetTint();
  } else if (const SceneShot* second = m_shooter1->GetSecondaryAmmo()) {
    tint = second->GetTint();
  }
  renderer.DrawTexturedRectFull2d(GetPlayfieldServices().GetTexture(kSpeedShotAimer),
                                  Vector2(aim.x - 32.0f, aim.y), Vector2(shooter.x + 32.0f, shooter.y),
                                  0.0f, Vector2(1.0f, 1.0f), tint);
}

// Only colour-cloud and fireball shots announce an impact; every other kind fires nothing.
void Scene::OnProjectileImpact(const SceneShot& shot) {
  NamedParams params;
  if (shot.GetKind() == SceneShot::Kind::ColorCloud) {
    params.Set("Radius", shot.GetBlastRadius());
    params.Set("Origin", shot.GetPosition());
    params.Set("Flavor", shot.GetFlavor());
    params.Set("Player", shot.GetPlayer());
    EventSystem::Get().FireEvent("OnPowerupColorCloudHit", &params);
  } else if (shot.GetKind() == SceneShot::Kind::Fireball) {
    params.Set("Radius", shot.GetBlastRadius());
    params.Set("Origin", shot.GetPosition());
    params.Set("Level", shot.GetLevel());
    params.Set("Player", shot.GetPlayer());
    EventSystem::Get().FireEvent("OnPowerupFireballHit", &params);
  }
}

const std::string& Scene::GetCampaignName() const {
  // A static empty string keeps the returned reference valid when there is no behaviour.
  static const std::string none;
  return m_behaviour ? m_behaviour->GetName() : none;
}

std::string Scene::GetMapName() const { return m_map ? m_map->GetName() : std::string(); }

const char* Scene::GetDifficultyName() const {
  return m_behaviour ? m_behaviour->GetDifficulty().GetCurrentDifficultyName() : "UNDEFINED";
}

// Any player other than PLAYER_2, including PLAYER_NONE, maps to the first shooter.
SceneShooter* Scene::ShooterOf(Players player) const {
  return player == PLAYER_2 ? m_shooter2.get() : m_shooter1.get();
}

// --- events ---------------------------------------------------------------------

void Scene::OnDisplayFloatingText(const NamedParams& params) {
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Rgba tint = ParamOr(params, "Tint", Rgba::kWhite);
  std::string text;
  // A plain string Text is expanded through localization, while a LocalizedString Text is used as
  // given.
  if (params.Get("Text", &text) == NamedParams::kFound) {
    AddFloatingText(position, ExpandLocalizedText(text), tint);
    return;
  }
  LocalizedString localized;
  if (params.Get("Text", &localized) == NamedParams::kFound) {
    AddFloatingText(position, localized, tint);
  }
}

void Scene::OnPlayEffect(const NamedParams& params) {
  if (!m_effects) return;
  const NamedParams variables = ParamOr(params, "EffectVariables", NamedParams());
  // The emitter is shared, so its position is set just before each effect starts.
  m_effects->SetPosition(ParamOr(params, "Position", Vector2()));
  m_effects->PlayEffect(ParamOr(params, "EffectName", std::string()), &variables);
}

void Scene::OnPlayShooterCatchEffect(const NamedParams& params) {
  if (!m_effects) return;
  const NamedParams variables = ParamOr(params, "EffectVariables", NamedParams());
  SceneShooter* shooter = ShooterOf(ParamOr(params, "Player", PLAYER_1));
  // The shooter's position wins, and Position is used only when that player has no shooter.
  m_effects->SetPosition(shooter ? shooter->GetPosition() : ParamOr(params, "Position", Vector2()));
  m_effects->PlayEffect(ParamOr(params, "EffectName", std::string()), &variables);
}

void Scene::OnDestroyEffect(const NamedParams& params) {
  if (m_effects) m_effects->KillEffect(ParamOr(params, "EffectName", std::string()));
}

void Scene::OnTakeEffect(const NamedParams& params) {
  EffectEmitter* emitter = ParamOr<EffectEmitter*>(params, "EffectEmitter", nullptr);
  // An emitter never adopts its own effects.
  if (m_adoptedEffects && emitter && emitter != m_adoptedEffects.get()) {
    m_adoptedEffects->AdoptEffects(*emitter);
  }
}

void Scene::SpawnPowerupAt(const std::string& name, const Vector2& position, Players player) {
  std::unique_ptr<GameObjectCollideable> powerup;
  if (GetSceneLinks().spawnPowerupByName) {
    powerup = GetSceneLinks().spawnPowerupByName(name, *this, position, player);
  }
  // Logs both an unknown name and a missing link. A powerup that is made can still be refused by
  // AddCollideable at the cap.
  if (!powerup) {
    LogSystem::Get().LogColored(Rgba::kRed, "No powerup exists by the name %s.", name.c_str());
    return;
  }
  AddCollideable(std::move(powerup));
}

void Scene::OnSpawnPowerup(const NamedParams& params) {
  SpawnPowerupAt(ParamOr(params, "Name", std::string()), ParamOr(params, "Position", Vector2()),
                 ParamOr(params, "Player", PLAYER_1));
}

void Scene::OnSpawnTreasure(const NamedParams& params) {
  if (!GetSceneLinks().spawnRandomTreasure || !m_levelData) return;
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  const std::vector<std::string> flavors = m_levelData->GetAllowableTreasureFlavors();
  // Each of the configured count is added separately, so the cap may stop some of them.
  for (int i = 0; i < NumGemsToSpawnOnDestroyedPowerups.value; ++i) {
    AddCollideable(GetSceneLinks().spawnRandomTreasure(position, flavors, player));
  }
}

void Scene::OnGivePowerup(const NamedParams& params) {
  // The console command names no player: the powerup is the first
  // shooter's, as its help says ("on top of the shooter"). A player given
  // that is neither is reported.
  Players player = PLAYER_1;
  if (params.Get("Player", &player) == NamedParams::kFound && player != PLAYER_1 && player != PLAYER_2) {
    LogSystem::Get().LogColored(
        Rgba::kRed, "Scene::GivePower - Player parameter is not defined or set to PLAYER_NONE.");
    player = PLAYER_1;
  }
  SceneShooter* shooter = ShooterOf(player);
  SpawnPowerupAt(ParamOr(params, "Name", std::string()),
                 shooter ? shooter->GetPosition() : Vector2(), player);
}

GamePieceFlavor Scene::PickFlavor(Players player, bool excludeForceBalls) {
  // Only a strategy that is a ShooterAmmoSelectionStrategy can pick; otherwise a default flavour
  // comes back.
  auto* strategy = dynamic_cast<ShooterAmmoSelectionStrategy*>(m_ammoStrategy);
  return strategy ? strategy->PickFlavor(player, excludeForceBalls) : GamePieceFlavor();
}

void Scene::OnCatchPowerup(const NamedParams& params) {
  PowerupRule* rule = ParamOr<PowerupRule*>(params, "Rule", nullptr);
  if (!rule) return;
  const Players player = ParamOr(params, "Player", PLAYER_1);
  // A rule that makes an effect stops there; only otherwise is a projectile made.
  if (auto effect = rule->CreateEffect(player)) {
    AddObject(std::move(effect));
    return;
  }
  std::unique_ptr<SceneShot> shot = rule->CreateProjectile();
  if (!shot) return;
  // A second player's shot is dropped outside a two-player game.
  if (player == PLAYER_2 && s_isTwoPlayerGame != 1) return;
  shot->SetPlayer(player);
  if (SceneShooter* shooter = ShooterOf(player)) shooter->ReplacePrimaryAmmo(std::move(shot));
}

void Scene::OnAchievementUnlocked(const NamedParams& params) {
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  const float height = field.maxs.y - field.mins.y;
  const float x = field.mins.x + (field.maxs.x - field.mins.x) * 0.5f;
  AddLocalizedFloatingText(Vector2(x, m_achievementTextY), ParamOr(params, "Name", std::string()),
                           Rgba(255, 180, 0, 255));
  // Each achievement moves the next text down 20 units and wraps back at 60% of the height. With a
  // playfield from 0 to 600, texts land at 240, 260 and so on up to 340, and then start again at
  // 240.
  m_achievementTextY += 20.0f;
  if (m_achievementTextY >= field.mins.y + height * 0.6f) {
    m_achievementTextY = field.mins.y + height * 0.4f;
  }
  if (m_effects) {
    // The achievement effect always plays at the origin.
    m_effects->SetPosition(Vector2());
    m_effects->PlayEffect("AchievementUnlocked");
  }
}

void Scene::OnStopAllEffects(const NamedParams&) {
  if (m_effects) m_effects->StopEffects();
}

}  // namespace tesk
