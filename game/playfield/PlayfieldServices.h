#pragma once
// PlayfieldServices: the outside services the track objects draw on —
// textures by name, animation sequences, and effect emitters for the gate
// effect of a switch. By default they are the running texture registry,
// animation registry and effect system (nothing when one does not run);
// tests install hooks of their own:
//
//   GetPlayfieldServices().findSequence = [](const std::string& name) { ... };
//
// Without a running effect system an emitter only remembers what it was
// asked to play.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class Texture;

// An animation sequence as the track objects use it.
class PlayfieldAnimSequence {
 public:
  virtual ~PlayfieldAnimSequence() = default;
  // A non-looping sequence has reached its last frame at that time (always
  // false for a looping one).
  virtual bool IsOnLastFrame(double seconds) const = 0;
  // The frame texture shown at that time; null when none.
  virtual Texture* GetFrameAtTime(double seconds) const = 0;
  // Keeps the frames loaded for the level being loaded (tags them with the
  // texture registry's current loading channel).
  virtual void TagFramesWithLoadingChannel() {}
};

// A positioned owner of running effects (the gate effect of a switch).
class PlayfieldEffectEmitter {
 public:
  virtual ~PlayfieldEffectEmitter() = default;
  // Starts the named effect; the previous ones keep running until stopped.
  virtual void PlayEffect(const std::string& name) { m_lastPlayed = name; }
  // Running effects stop spawning; particles already out finish.
  virtual void StopEffects() { m_lastPlayed.clear(); }
  virtual void SetPosition(const Vector2& position, float rotationRadians) {
    m_position = position;
    m_rotation = rotationRadians;
  }
  virtual void Update(double seconds) {}
  virtual void Draw() {}

  // What the emitter was last asked to play ("" after StopEffects).
  const std::string& GetLastPlayed() const { return m_lastPlayed; }
  const Vector2& GetPosition() const { return m_position; }
  float GetRotation() const { return m_rotation; }

 private:
  std::string m_lastPlayed;
  Vector2 m_position;
  float m_rotation = 0.0f;
};

struct PlayfieldServices {
  // The texture of a data-path name without extension (under "GameDataPath").
  std::function<Texture*(const std::string& name)> getTexture;
  // The registered animation sequence of that name.
  std::function<const PlayfieldAnimSequence*(const std::string& name)> findSequence;
  // A new effect emitter.
  std::function<std::unique_ptr<PlayfieldEffectEmitter>()> makeEmitter;

  // The hook's answer, else the running system's.
  Texture* GetTexture(const std::string& name) const;
  const PlayfieldAnimSequence* FindSequence(const std::string& name) const;
  std::unique_ptr<PlayfieldEffectEmitter> MakeEmitter() const;
};

PlayfieldServices& GetPlayfieldServices();

}  // namespace tesk
