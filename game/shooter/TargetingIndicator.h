#pragma once
// TargetingIndicator: where the next shot will go. A reticle at the point
// the shot would hit, tinted with the held ball's colour, beside it a sprite
// in the next ball's colour, a small sprite at each reflector the shot
// would bounce off, and a reticle effect: the shot's own (a wild ball's) or
// the plain "Reticle_background". The scene traces the path each frame and
// hands the results over; the indicator keeps them and draws.
//
//   indicator.ClearPathPoints();  indicator.AddPathPoint(bounce, angle + 90, facing);
//   indicator.SetOrigin(end);  indicator.SetAngle(angle);   // or SetOrigin({-1, -1}): no target
//   indicator.Update(dt);  ...  indicator.Draw();
//
// The shot last seen is remembered by its kind and flavour (never by
// address), so a swap or a new ball between two frames restarts the effect.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/shooter/ShotLinks.h"

namespace tesk {

class EffectEmitter;
class Shooter;
class ShooterAmmo;
class Texture;
struct GamePieceFlavorDef;

class TargetingIndicator {
 public:
  struct PathPoint {
    Vector2 position;
    float angle;
    bool facing;
  };

  static constexpr Rgba kNoBallTint{128, 128, 128, 255};

  explicit TargetingIndicator(Shooter* shooter);
  ~TargetingIndicator();
  TargetingIndicator(const TargetingIndicator&) = delete;
  TargetingIndicator& operator=(const TargetingIndicator&) = delete;

  void SetOrigin(const Vector2& origin);
  void AddPathPoint(const Vector2& position, float angle, bool facing);
  void ClearPathPoints() { m_pathPoints.clear(); }
  void SetScale(float scale) { m_scale = scale; }
  void SetAngle(float degrees);
  void Update(float dt);
  void Draw();
  Vector2 GetFirstPathPoint() const;

  const Vector2& GetOrigin() const { return m_origin; }
  float GetAngle() const { return m_angle; }
  const std::vector<PathPoint>& GetPathPoints() const { return m_pathPoints; }
  EffectEmitter& GetReticleEmitter() { return *m_reticleEmitter; }
  // What the reticle effect was last started with ("" for none).
  const std::string& GetPlayingEffect() const { return m_playingEffect; }
  // How many times the reticle effect was (re)started.
  int GetRefreshCount() const { return m_refreshCount; }

  void RefreshReticleEffect();

 private:
  // What identifies the held shot for the effect: its kind and flavour.
  struct SeenAmmo {
    int kind = -1;
    const GamePieceFlavorDef* flavor = nullptr;
    bool operator==(const SeenAmmo&) const = default;
  };
  static SeenAmmo Identify(const ShooterAmmo* ammo);
  int Orientation() const;
  void DrawReticle(const Vector2& position, float angle);
  void DrawPathPoint(const PathPoint& point);

  Texture* m_reticleTexture;
  Texture* m_nextBallTexture;
  Texture* m_reflectorTexture;
  std::unique_ptr<EffectEmitter> m_reticleEmitter;
  std::vector<PathPoint> m_pathPoints;
  Shooter* m_shooter;
  SeenAmmo m_lastSeen;
  Vector2 m_origin{-1.0f, -1.0f};
  float m_scale = 1.0f;
  float m_angle = 0.0f;
  std::string m_playingEffect;
  int m_refreshCount = 0;
};

}  // namespace tesk
