#pragma once
// ParticleEffectDefinition: one "EffectComponent ParticleEffect" of an
// effect file. It says what particles look like (images or animation
// sequences, nested effects or texts, chosen by weight), how long they live
// and how they blend, whether the effect repeats, and holds the emitter and
// particle timelines (ParticleTimeline.h). Built once by its file's parse,
// read-only afterwards; every played instance reads it.
//
//   EffectComponent ParticleEffect "sparks" {
//     ParticleLifespan [0.5, 1]
//     BlendMode add
//     Texture "gfx/particles/spark" 1
//     EmitterEvents { SpawnParticles { count 20 speed [40, 90] direction [0, 360] } }
//     ParticleEvents { Alpha { age 0, alpha 255 age 1, alpha 0 } }
//   }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Vector2.h"
#include "engine/fx/effects/EffectComponentDefinition.h"
#include "engine/fx/effects/ParticleTimeline.h"
#include "engine/render/BlendAndAlignment.h"

namespace tesk {

class ParseBuffer;

enum ParticleTypeKind : int {
  kParticleTypeUnset = -1,
  kParticleTypeImageSequence = 0,
  kParticleTypeSubEffect = 1,
  kParticleTypeTextString = 2,
};

enum class ParticleBlendMode : int { Add = 0, Alpha = 1, Burn = 2, Overlay = 3, Modulate = 4, Modulate2x = 5 };

// The renderer's blend factors for a mode.
void GetParticleBlendFactors(ParticleBlendMode mode, BlendFactor& source, BlendFactor& destination);
// The mode of a keyword (any case); false when it is none.
bool ParseParticleBlendMode(const std::string& keyword, ParticleBlendMode& mode);

class Font;

struct TextStringDefinition {
  Font* font = nullptr;        // owned by the font system; null: its current font
  std::string fontName;
  UnicodeString text;          // the literal text or the variable's declared text
  std::string variableName;    // empty for a literal text
  Vector2 size{256.0f, 64.0f};  // the box the text is fitted into
};

struct ParticleTypeDescriptor {
  int kind = kParticleTypeUnset;
  std::string name;
  int weight = 1;
  std::unique_ptr<TextStringDefinition> text;
};

class ParticleEffectDefinition : public EffectComponentDefinition {
 public:
  // Reads the component from just after its "ParticleEffect" token. Throws
  // on a bad component (the owner keeps the components before it).
  ParticleEffectDefinition(EffectDefinition* owner, ParseBuffer& buffer);

  std::unique_ptr<EffectComponentInstance> CreateInstance(EffectEmitter* emitter,
                                                          const NamedParams* variables) override;

  // One type chosen at random by weight; null when no type has a chance.
  const ParticleTypeDescriptor* PickParticleType() const;
  Vector2 GetScaleAt(float age) const { return EvaluateScaleCurve(scaleKeys, age); }
  float GetMoveWithEmitterAt(float age) const { return EvaluateMoveWithEmitterCurve(moveWithEmitterKeys, age); }

  // A sub-effect type that closes a loop of sub-effects is dropped (by the
  // effect system, after loading).
  void RemoveParticleType(std::size_t index);

  std::vector<ParticleTypeDescriptor> particleTypes;
  FloatInterval repeatTime;
  FloatInterval particleLifespan{3.0f};
  ParticleBlendMode blendMode = ParticleBlendMode::Add;
  bool spawnFromInitialEmissionPoint = false;
  std::vector<SpawnParticlesEvent> spawnEvents;
  std::vector<DynamicsEvent> dynamicsEvents;
  std::vector<SignalEvent> signalEvents;
  std::vector<RgbKey> rgbKeys;
  std::vector<AlphaKey> alphaKeys;
  std::vector<ScaleKey> scaleKeys;
  std::vector<MoveWithEmitterKey> moveWithEmitterKeys;

  // The shortest cycle of a repeating effect, in seconds.
  static constexpr float kMinRepeatTime = 0.01f;

 private:
  void ParseBlendMode(ParseBuffer& buffer);
  void ParseSections(ParseBuffer& buffer);
  void ParseSpawnParticles(ParseBuffer& buffer);
  void ParseDynamics(ParseBuffer& buffer);
  void ParseSignalEvents(ParseBuffer& buffer);
  void ParseAgeCurves(ParseBuffer& buffer);
  void ParseTextString(ParseBuffer& buffer);
  void AddType(int kind, std::string name, int weight);
  void Validate() const;
};

// Reads a colour of three or four integers (parentheses and commas
// optional; alpha 255 when only three are given).
Rgba ReadEffectColour(ParseBuffer& buffer);

}  // namespace tesk
