/*
 * Holds a placed object's definition, collision discs and effect emitter. Update scrolls the
 * texture window, runs the subclass's UpdateActions, then updates the emitter. EnqueueDraw queues
 * a command that later calls DrawPlaceable, using the definition's layer and depth. DrawSprite
 * positions the sprite from the definition combined with its parent's position, scale and
 * rotation.
 */
#include "game/playfield/Placeable.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

// When this is below 1, placeables marked highDetailOnly are not queued.
GameVarStreamableType<float> DetailLevel("DetailLevel", 1.0f, true, "(No description)");

namespace {

// Holds a raw pointer, so the placeable must still exist when the queue executes.
class PlaceableDrawRenderCommand : public RenderQueue::RenderCommand {
 public:
  explicit PlaceableDrawRenderCommand(Placeable* placeable) : m_placeable(placeable) {}
  void Execute() override { m_placeable->DrawPlaceable(); }
  SceneRenderPass GetPass() const override {
    return static_cast<SceneRenderPass>(m_placeable->GetDefinition().drawLayer);
  }
  float GetDepth() const override { return m_placeable->GetDefinition().depth; }
  const char* GetGroup() const override { return "Placeables"; }

 private:
  Placeable* m_placeable;
};

}  // namespace

// A child takes its parent's draw layer. A zero size takes the frame's size. Tiling sets uvMax to
// size divided by frame size: 256×64 on a 64×64 frame gives (4, 1).
Placeable::Placeable(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
                     const std::string& effectName)
    : m_definition(definition), m_emitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)) {
  SetCollisionDiscs(discs);
  if (m_definition.parent) m_definition.drawLayer = m_definition.parent->GetDefinition().drawLayer;
  Texture* frame = GetCurrentFrame();
  if (m_definition.size == Vector2(0.0f, 0.0f) && frame) m_definition.size = frame->GetSize();
  if (m_definition.textureParameters.tile && frame) {
    const Vector2 frameSize = frame->GetSize();
    if (frameSize.x > 0.0f && frameSize.y > 0.0f) {
      m_definition.textureParameters.uvMax =
          Vector2(m_definition.size.x / frameSize.x, m_definition.size.y / frameSize.y);
    }
  }
  if (!effectName.empty()) PlayEffect(effectName);
}

// The definition's animation instance belongs to the placeable and is destroyed with it.
Placeable::~Placeable() {
  if (m_definition.anim) {
    if (AnimSystem* anims = GetAnimSystem()) anims->DestroyAnimInstance(m_definition.anim);
  }
}

void Placeable::EnqueueDraw(RenderQueue& queue) {
  if (m_definition.highDetailOnly && DetailLevel.Get() < 1.0f) return;
  queue.Add(std::make_unique<PlaceableDrawRenderCommand>(this));
}

// Both UV corners move by velocity times step, so the window keeps its width: (0.5, 0) over 0.1 s
// shifts both by 0.05.
void Placeable::Update(double step) {
  PlaceableTextureParameters& texture = m_definition.textureParameters;
  if (texture.scrollVelocity != Vector2(0.0f, 0.0f)) {
    const Vector2 move = texture.scrollVelocity * static_cast<float>(step);
    texture.uvMax += move;
    texture.uvMin += move;
  }
  UpdateActions(step);
  m_emitter->Update(step);
}

// Moves the emitter to the current position first, because the object may have moved since the
// last effect.
void Placeable::PlayEffect(const std::string& name) {
  m_emitter->SetPosition(GetPosition());
  m_emitter->PlayEffect(name);
}

AnimSequence* Placeable::GetAnimSequence() const {
  return m_definition.anim ? m_definition.anim->sequence : nullptr;
}

// An existing instance restarts at time 0 with the new sequence, even a null one. Without an
// instance, one is created only for a non-null sequence.
void Placeable::SetAnimSequence(AnimSequence* sequence) {
  if (m_definition.anim) {
    m_definition.anim->time = 0.0;
    m_definition.anim->sequence = sequence;
    return;
  }
  if (!sequence) return;
  if (AnimSystem* anims = GetAnimSystem()) m_definition.anim = anims->NewAnimInstance(sequence, nullptr);
}

// With no animation it counts as finished. A non-looping sequence is finished on its last frame; a
// looping one only while playing and past its last frame.
bool Placeable::IsAnimFinished() const {
  const AnimPlayback* anim = m_definition.anim;
  if (!anim || !anim->sequence) return true;
  if (!anim->sequence->IsLooping()) return anim->sequence->IsOnLastFrame(anim->time);
  return anim->playing && anim->sequence->IsPastLastFrame(anim->time);
}

Texture* Placeable::GetCurrentFrame() const {
  const AnimPlayback* anim = m_definition.anim;
  if (!anim || !anim->sequence) return nullptr;
  return anim->sequence->GetFrameAtTime(anim->time);
}

float Placeable::GetFrameMaxDimension() const {
  Texture* frame = GetCurrentFrame();
  if (!frame) return 0.0f;
  const Vector2 size = frame->GetSize();
  return std::max(size.x, size.y);
}

// Parent scale multiplies, and parent position and rotation add. With a pivot offset, the centre
// is turned about centre plus offset, with degrees converted to radians. Rotation 90 with offset
// (10, 0) moves the centre by (10, -10). UVs are multiplied by the texture scale.
Placeable::SpritePlacement Placeable::ComputeSpritePlacement() const {
  SpritePlacement out;
  out.centre = m_definition.position;
  out.scale = m_definition.scale;
  out.rotationDegrees = m_definition.rotationDegrees;
  if (const Placeable* parent = m_definition.parent) {
    out.scale *= parent->GetDefinition().scale;
    out.centre += parent->GetPosition();
    out.rotationDegrees += parent->GetDefinition().rotationDegrees;
  }
  const Vector2& pivotOffset = m_definition.originOffset;
  if (out.rotationDegrees != 0.0f && pivotOffset != Vector2(0.0f, 0.0f)) {
    const Vector2 pivot = out.centre + pivotOffset;
    const Vector2 half = m_definition.size * 0.5f;
    const float a = -out.rotationDegrees * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    auto turn = [&](const Vector2& p) {
      const Vector2 d = p - pivot;
      return Vector2(d.x * c + d.y * s, -d.x * s + d.y * c) + pivot;
    };
    out.centre = (turn(out.centre - half) + turn(out.centre + half)) * 0.5f;
  }
  const PlaceableTextureParameters& texture = m_definition.textureParameters;
  out.uvMin = texture.uvMin * texture.scale;
  out.uvMax = texture.uvMax * texture.scale;
  return out;
}

// Without a renderer or texture nothing is drawn. Draws with the definition's blend factors and a
// uniform scale, then restores source-alpha blending for later draws.
void Placeable::DrawSprite(Texture* texture, const Vector2& size) const {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer || !texture) return;
  const SpritePlacement placement = ComputeSpritePlacement();
  renderer->SetBlendFactors(m_definition.sourceBlend, m_definition.destinationBlend);
  renderer->DrawTexturedRectCenteredUV2d(texture, placement.centre, size, placement.uvMin, placement.uvMax,
                                         placement.rotationDegrees, Vector2(placement.scale, placement.scale),
                                         m_definition.tint);
  renderer->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
}

// Draws the current frame at the definition's size, then the emitter's effects over it.
void Placeable::DrawPlaceable() {
  if (Texture* frame = GetCurrentFrame()) DrawSprite(frame, m_definition.size);
  m_emitter->Draw();
}

}  // namespace tesk
