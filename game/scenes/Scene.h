#pragma once
// Scene: the play field of one level, the base of every mode's scene. It
// owns the map, the two shooters, two effect emitters and three lists of
// game objects (plain objects, collideables, shots in flight); it runs the
// frame step all modes share (finished objects out, pending objects in,
// updates, shooter refills, catches and hits, then the mode's own step),
// draws the play field through the render queue, turns the game's events
// into floating texts, effects, powerups, treasures and points, and scores
// (SceneScoring.cpp):
//
//   Scene* scene = levelData->CreateScene(behaviour);   // a mode's scene
//   scene->Load(*levelData);                             // map, emitters
//   scene->StartPlaying();                               // input, the mode's game
//   every frame: scene->Tick(previous, now); scene->Draw();
//
// Objects added during a frame wait in a pending list and join their list
// at the next step, so no list changes while it is walked; a shot that hits
// is removed at once without disturbing the walk. Main thread only (the
// constructor may run on a level loader thread).

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/powerups/PowerupScene.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {

class EffectEmitter;
class GameCampaignBehavior;
class LevelData;
class NamedParams;
class PlatformRenderer;
struct InputEvent;

class Scene : public boost::signals2::trackable, public ShotSink, public PowerupScene {
 public:
  Scene(LevelData* levelData, GameCampaignBehavior* behaviour);
  virtual ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- the modes' operations -------------------------------------------------
  // Makes the emitters and the map; shows the shooters.
  virtual void Load(LevelData& levelData);
  virtual void StartGame() = 0;
  virtual bool HasReflectors() const { return false; }
  virtual const char* GetModeName() const = 0;
  virtual std::string GetHudScreenName() const = 0;
  virtual std::string GetLevelIntroScreenName() const = 0;
  virtual bool OnInputEvent(const InputEvent& event) { return false; }
  virtual void Update(double previous, double now) = 0;
  virtual void EnqueueDraw(RenderQueue& queue) = 0;
  virtual void UpdateVisuals() = 0;
  virtual void GetAimTarget(Vector2& target) const {}
  // Whether this is a battle against the computer's shooter.
  virtual bool IsBattle() const { return false; }

  // --- what the powerups ask (PowerupScene) ----------------------------------
  // The ammunition chooser's colour for the player; empty without one.
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;
  bool HasTrack() const override { return false; }
  bool AreTrainsInDanger() const override { return false; }

  // --- lifetime and frames ---------------------------------------------------
  // Play begins: the time count, "SpawnReflectors", the input handler, the
  // mode's game.
  void StartPlaying();
  void Tick(double previous, double now);
  void Draw();

  // --- services for the modes ------------------------------------------------
  void AddProjectile(std::unique_ptr<SceneShot> shot) override;
  void AddObject(std::unique_ptr<GameObject> object);
  // A scene holds at most kMaxCollideables powerups, treasures and coins
  // (live and pending): one more is dropped with a red line (once until
  // there is room again), so that no command or script can fill a frame
  // with thousands of catches.
  static constexpr std::size_t kMaxCollideables = 500;
  void AddCollideable(std::unique_ptr<GameObjectCollideable> collideable);
  void AddFloatingText(const Vector2& position, const UnicodeString& text, const Rgba& tint);
  // The same after expanding "#" keys.
  void AddLocalizedFloatingText(const Vector2& position, const std::string& key, const Rgba& tint);
  bool AreAllObjectsIdle() const;
  bool RefillAmmo(bool once, int strategyArgument);
  void DropUnusableAmmo(int strategyArgument);
  void DiscardShooterAmmo();
  const GamePieceFlavor* GetRandomAmmoFlavor(int a, int b);
  void OnPlayedMap();
  // Whether secondsPlayed runs (a mode may hold the clock, and start it again).
  void SetStarted(bool started) { m_started = started; }
  // While the first shooter's shots are sped up: the aimer picture from
  // the aim target down to the shooter, tinted with the held shot's colour.
  void LoadShooterAimerSprites();
  void LoadShooterAimerSprites(PlatformRenderer& renderer);
  void OnProjectileImpact(const SceneShot& shot);

  // --- scoring and results (SceneScoring.cpp) --------------------------------
  void AddScore(int points, int combo, int bonus, const Vector2& position, const Rgba& tint,
                bool showText, int reflections, Players player);
  void UpdateScoreDisplay();
  void OnGameWonBegin(const LevelData& levelData);
  void OnGameWon(const LevelData& levelData);
  void OnGameLost(const LevelData& levelData);

  // --- accessors ---------------------------------------------------------------
  SceneMap* GetMap() const { return m_map.get(); }
  LevelData* GetLevelData() const { return m_levelData; }
  GameCampaignBehavior* GetBehaviour() const { return m_behaviour; }
  const std::string& GetCampaignName() const;
  std::string GetMapName() const;
  const char* GetDifficultyName() const;
  const std::string& GetMusicTrack() const { return m_musicTrack; }
  SceneShooter* GetShooter1() const { return m_shooter1.get(); }
  SceneShooter* GetShooter2() const { return m_shooter2.get(); }
  double GetSecondsPlayed() const { return m_secondsPlayed; }
  // Starts the elapsed time again from 0 (a mode whose play begins after
  // its own opening).
  void ResetSecondsPlayed() { m_secondsPlayed = 0.0; }
  bool HasStarted() const { return m_started; }
  void SetAmmoStrategy(SceneAmmoStrategy* strategy) { m_ammoStrategy = strategy; }
  const std::vector<std::unique_ptr<GameObject>>& GetObjects() const { return m_objects; }
  const std::vector<std::unique_ptr<GameObjectCollideable>>& GetCollideables() const {
    return m_collideables;
  }
  const std::vector<std::unique_ptr<SceneShot>>& GetProjectiles() const { return m_projectiles; }
  std::size_t GetPendingObjectCount() const { return m_pendingObjects.size(); }
  std::size_t GetPendingCollideableCount() const { return m_pendingCollideables.size(); }
  float GetAchievementTextY() const { return m_achievementTextY; }
  // The step of the last frame, seconds.
  double GetLastFrameStep() const { return m_frameStep; }

  // The players' point totals, raised by AddScore and never reset here.
  static int s_playerPoints[2];

 protected:
  void RemoveFinishedObjects();
  // Deletes every object, shot and collideable now (pending ones too). A
  // mode's destructor calls it before its own parts go, so that what the
  // objects post as they go (an ending powerup effect switching its
  // behaviour off) reaches a whole scene.
  void DeleteObjects();
  void UpdateCollisions(double step);
  void PreloadCatchables(LevelData& levelData);
  SceneShooter* ShooterOf(Players player) const;

 private:
  void SubscribeEvents();
  void OnDisplayFloatingText(const NamedParams& params);
  void OnPlayEffect(const NamedParams& params);
  void OnPlayShooterCatchEffect(const NamedParams& params);
  void OnDestroyEffect(const NamedParams& params);
  void OnTakeEffect(const NamedParams& params);
  void OnSpawnPowerup(const NamedParams& params);
  void OnSpawnTreasure(const NamedParams& params);
  void OnGivePowerup(const NamedParams& params);
  void OnCatchPowerup(const NamedParams& params);
  void OnCatchTreasure(const NamedParams& params);
  void OnCatchAnkhCoin(const NamedParams& params);
  void OnAddToPoints(const NamedParams& params);
  void OnAchievementUnlocked(const NamedParams& params);
  void OnStopAllEffects(const NamedParams& params);
  void SpawnPowerupAt(const std::string& name, const Vector2& position, Players player);

  std::unique_ptr<SceneMap> m_map;
  LevelData* m_levelData;
  std::unique_ptr<EffectEmitter> m_effects;
  std::unique_ptr<EffectEmitter> m_adoptedEffects;
  std::unique_ptr<SceneShooter> m_shooter1;
  std::unique_ptr<SceneShooter> m_shooter2;
  SceneAmmoStrategy* m_ammoStrategy = nullptr;
  double m_secondsPlayed = 0.0;
  bool m_started = false;
  std::string m_musicTrack;
  float m_achievementTextY = 0.0f;
  double m_frameStep = 0.0;
  GameCampaignBehavior* m_behaviour;
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<std::unique_ptr<GameObject>> m_pendingObjects;
  std::vector<std::unique_ptr<GameObjectCollideable>> m_collideables;
  std::vector<std::unique_ptr<GameObjectCollideable>> m_pendingCollideables;
  bool m_collideablesFullReported = false;
  std::vector<std::unique_ptr<SceneShot>> m_projectiles;
};

// The debug toggles of the scene's console commands.
bool IsDebugPathShown();
bool IsCollisionDrawn();

}  // namespace tesk
