#pragma once
// Fixture pieces for effect tests: the in-memory data folder, fake textures,
// an animation registry and an effect system, plus helpers that read an
// effect from text and install a recording renderer.
#include <memory>
#include <string>

#include "engine/core/ParseBuffer.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RendererSubsystem.h"

namespace tesk::testing {

// Makes a RecordingRenderer the running renderer while it exists.
class ScopedRecordingRenderer {
 public:
  ScopedRecordingRenderer() {
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
  }
  ~ScopedRecordingRenderer() { GetRendererSubsystem().DeleteImplementation(); }
  RecordingRenderer& operator*() const { return static_cast<RecordingRenderer&>(*GetRendererSubsystem().Get()); }
  RecordingRenderer* operator->() const { return &**this; }
};

class EffectWorld {
 public:
  EffectWorld() : m_use(&textures) {}

  // Reads an effect from text (as the file effects/<name>.effect) and
  // registers it.
  const EffectDefinition* Add(const std::string& name, const std::string& text) {
    ParseBuffer buffer(text, "effects/" + name + ".effect", ParseBuffer::kThrowSyntaxErrors);
    auto definition = std::make_unique<EffectDefinition>(name, buffer);
    const EffectDefinition* added = definition.get();
    effects.AddDefinition(std::move(definition));
    return added;
  }

  MemoryFileSystem files;
  FakeTextures textures;
  AnimSystem anims;
  EffectSystem effects;

 private:
  ScopedAnimTextureSource m_use;
};

}  // namespace tesk::testing
