/*
 * Implements PlayfieldServices' texture, sequence and emitter lookups. Each one first uses its
 * installed hook, when set, and otherwise falls back to the engine's texture manager, anim system
 * or effect system. Engine objects are wrapped in the playfield interfaces.
 */
#include "game/playfield/PlayfieldServices.h"

#include <map>

#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {

namespace {

// A registry sequence as the track objects see it. One adapter per
// sequence, kept for the program's life (an adapter only points at it).
class RegistrySequence : public PlayfieldAnimSequence {
 public:
  explicit RegistrySequence(AnimSequence* sequence) : m_sequence(sequence) {}
  bool IsOnLastFrame(double seconds) const override { return m_sequence->IsOnLastFrame(seconds); }
  Texture* GetFrameAtTime(double seconds) const override { return m_sequence->GetFrameAtTime(seconds); }
  void TagFramesWithLoadingChannel() override { m_sequence->TagFramesWithLoadingChannel(); }

 private:
  AnimSequence* m_sequence;
};

// An effect-system emitter that also remembers what it was asked to play.
class SystemEmitter : public PlayfieldEffectEmitter {
 public:
  // Calls the base class first so the request is recorded, then forwards it to the engine emitter.
  void PlayEffect(const std::string& name) override {
    PlayfieldEffectEmitter::PlayEffect(name);
    m_emitter.PlayEffect(name);
  }
  void StopEffects() override {
    PlayfieldEffectEmitter::StopEffects();
    m_emitter.StopEffects();
  }
  void SetPosition(const Vector2& position, float rotationRadians) override {
    PlayfieldEffectEmitter::SetPosition(position, rotationRadians);
    m_emitter.SetPosition(position);
    m_emitter.SetRotation(rotationRadians);
  }
  void Update(double seconds) override { m_emitter.Update(seconds); }
  void Draw() override { m_emitter.Draw(); }

 private:
  EffectEmitter m_emitter;
};

}  // namespace

Texture* PlayfieldServices::GetTexture(const std::string& name) const {
  if (getTexture) return getTexture(name);
  TextureManager* textures = TextureManager::Get();
  // Without a hook, the name is resolved under GameDataPath; with no texture manager the result is
  // null.
  return textures ? textures->GetTexture(TeskPath("GameDataPath", name)) : nullptr;
}

const PlayfieldAnimSequence* PlayfieldServices::FindSequence(const std::string& name) const {
  if (findSequence) return findSequence(name);
  AnimSystem* anims = GetAnimSystem();
  AnimSequence* sequence = anims ? anims->FindSequence(name) : nullptr;
  if (!sequence) return nullptr;
  // A function-local static map keeps one adapter per sequence for the program's life. Returned
  // pointers therefore stay valid, and repeated lookups of the same sequence return the same
  // pointer.
  static std::map<const AnimSequence*, std::unique_ptr<RegistrySequence>> adapters;
  auto& adapter = adapters[sequence];
  if (!adapter) adapter = std::make_unique<RegistrySequence>(sequence);
  return adapter.get();
}

std::unique_ptr<PlayfieldEffectEmitter> PlayfieldServices::MakeEmitter() const {
  if (makeEmitter) {
    // A hook that returns null falls back to the engine emitter.
    if (auto made = makeEmitter()) return made;
  }
  if (GetEffectSystem()) return std::make_unique<SystemEmitter>();
  // With no effect system, a plain base emitter is returned.
  return std::make_unique<PlayfieldEffectEmitter>();
}

}  // namespace tesk
