#pragma once
// Placeable: an object placed on the map besides the track — a decoration
// drawn from an animation or a picture, optionally with a particle effect,
// in one of the level's render passes. The map's placeables file builds
// them (with their subclasses ScriptedPlaceable, Pyramid and Mushroom); the
// scene updates them every frame, queues their drawing and tests them
// against shots like every collideable.
//
//   Placeable reed(definition, discs, "reed_sparkle");   // plays the effect at once
//   reed.Update(dt);                                     // scrolling, actions, effects
//   reed.EnqueueDraw(queue);                             // one command, group "Placeables"
//
// A child (definition with a parent) is drawn in its parent's pass, offset
// by the parent's position, scaled by its scale and turned by its rotation
// (only the parent's own values: a grandparent does not reach the child).
// Placeables flagged high-detail-only are drawn only while "DetailLevel" is
// 1.0 or more.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/console/GameVar.h"
#include "game/playfield/GameObject.h"
#include "game/playfield/PlaceableDefinition.h"

namespace tesk {

class AnimSequence;
class EffectEmitter;
class Texture;

// The player's high-detail option: 1.0 on, 0.0 off.
extern GameVarStreamableType<float> DetailLevel;

class Placeable : public GameObjectCollideable {
 public:
  // Takes over the definition's anim playback.
  Placeable(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
            const std::string& effectName);
  ~Placeable() override;

  void EnqueueDraw(RenderQueue& queue) override;
  // Scrolls the texture window, runs the actions, advances the effects.
  void Update(double step) override;
  // The definition's position, as stored (a child's is relative).
  Vector2 GetPosition() const override { return m_definition.position; }
  // Placeables let shots pass.
  bool OnHitByProjectile(const GameObject& shot) override { return false; }

  // Draws the sprite, then the effects (the render command runs it).
  virtual void DrawPlaceable();
  // Per-frame behaviour of the subclasses.
  virtual void UpdateActions(double step) {}

  // Moves the emitter to the position and starts the effect there.
  void PlayEffect(const std::string& name);
  AnimSequence* GetAnimSequence() const;
  // Restarts the playback on the sequence (or makes one).
  void SetAnimSequence(AnimSequence* sequence);
  bool IsAnimFinished() const;
  // The larger side of the current frame, 0 without an animation.
  float GetFrameMaxDimension() const;

  PlaceableDefinition& GetDefinition() { return m_definition; }
  const PlaceableDefinition& GetDefinition() const { return m_definition; }
  const std::string& GetName() const { return m_definition.name; }
  EffectEmitter& GetEmitter() { return *m_emitter; }

  // Where and how the sprite of a picture of `size` is drawn this frame
  // (parent applied, pivot turned); what DrawPlaceable hands the renderer.
  struct SpritePlacement {
    Vector2 centre;
    float scale = 1.0f;
    float rotationDegrees = 0.0f;
    Vector2 uvMin;
    Vector2 uvMax;
  };
  SpritePlacement ComputeSpritePlacement() const;

 protected:
  // Draws a picture the way a placeable draws its frame, at `size`.
  void DrawSprite(Texture* texture, const Vector2& size) const;
  // The frame the playback shows now; null without one.
  Texture* GetCurrentFrame() const;

  PlaceableDefinition m_definition;

 private:
  std::unique_ptr<EffectEmitter> m_emitter;
};

}  // namespace tesk
