// Fuzz target: effect files and animation sequence files, read together as
// the game reads them at start-up. The input is "effects/fuzz.effect";
// "=== name" sections are more files: other effects ("effects/*.effect",
// which sub-effects may play, cycles included), the sequence files
// "AnimDefs.txt" and "anims/*.animset", files the effects include, and
// picture files whose names the sequences' frame discovery finds (a few
// frames "gfx/dot0001.png" ... and "anims/walk0001.png" ... always exist).
// Every sequence read is played and advanced; every effect read is played
// on an emitter that moves, is updated for a while and drawn. Effects keep
// what they promise: nothing reaches past its input or grows without bound
// (one effect tree stays within its live particles and emitters, and
// gives them all back when it ends).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/fx/effects/EffectBudget.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RendererSubsystem.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

namespace {

RecordingRenderer& Renderer() {
  static RecordingRenderer* renderer = [] {
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
    return static_cast<RecordingRenderer*>(GetRendererSubsystem().Get());
  }();
  return *renderer;
}

void PlaySequences(AnimSystem& anims, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    anims.LoadSequence(name);
    AnimPlayback* playback = anims.CreateAnimInstance(name, nullptr);
    if (!playback) continue;
    playback->RandomizeStartTime();
    for (int step = 0; step < 4; ++step) anims.Update();
    anims.DestroyAnimInstance(playback);
    if (playback) fuzz::Fail("a destroyed playback was not cleared");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  RecordingRenderer& renderer = Renderer();
  std::vector<fuzz::NamedFile> files = fuzz::SplitSections(fuzz::AsText(data, size), "effects/fuzz.effect");
  for (const char* frame : {"gfx/dot0001.png", "gfx/dot0002.png", "gfx/dot0003.png", "anims/walk0001.png",
                            "anims/walk0002.png"}) {
    files.emplace_back(frame, "");
  }
  env.MountFiles("GameDataPath", files);
  SeedRandom(7);

  testing::FakeTextures textures;
  ScopedAnimTextureSource use(&textures);
  AnimSystem anims;
  anims.SetLoaded(true);
  anims.BeginRegistration();
  fuzz::Absorb([&] { anims.LoadAnimDefs(); });
  anims.EndRegistration();

  std::vector<std::string> sequenceNames;
  for (const auto& [name, text] : files) {
    (void)text;
    std::string stem = name.substr(0, name.find_last_of('.'));
    sequenceNames.push_back(stem.substr(stem.find_last_of('/') + 1));
  }
  sequenceNames.push_back("Twinkle");
  sequenceNames.push_back("fuzz");
  PlaySequences(anims, sequenceNames);

  EffectSystem effects;
  fuzz::Absorb([&] { effects.LoadEffectFiles(TeskPath("GameDataPath", "effects"), effects.GetFilePattern()); });

  NamedParams variables;
  variables.Set("Tint", Rgba(10, 200, 30, 255));
  variables.Set("Label", std::string("#Points"));
  int played = 0;
  for (const auto& [name, text] : files) {
    (void)text;
    if (played == 8 || name.rfind("effects/", 0) != 0) continue;
    const std::string effect = EffectNameFromPath(name);
    if (!effects.FindEffectDefinition(effect)) continue;
    ++played;
    fuzz::Absorb([&] {
      EffectEmitter emitter;
      emitter.SetVelocity(Vector2(3.0f, -2.0f));
      emitter.SetAngularSpeed(0.5);
      emitter.PlayEffect(effect, played % 2 ? &variables : nullptr);
      for (int step = 0; step < 24; ++step) {
        if (step == 8) emitter.SetPosition(Vector2(300.0f, 200.0f));
        emitter.RotateBy(0.1);
        emitter.Update(step == 12 ? 1.5 : 0.05);
        if (EffectLease::GameCount(EffectLease::kParticle) > EffectLease::kMaxParticlesPerTree ||
            EffectLease::GameCount(EffectLease::kEmitter) > EffectLease::kMaxEmittersPerTree) {
          fuzz::Fail("one effect tree holds %zu particles and %zu sub-effect emitters",
                     EffectLease::GameCount(EffectLease::kParticle), EffectLease::GameCount(EffectLease::kEmitter));
        }
        if (step % 6 == 5) {
          emitter.Draw();
          renderer.ClearCalls();
        }
      }
      emitter.StopEffects();
      emitter.Update(0.05);
      emitter.KillAllEffects();
    });
    if (EffectLease::GameCount(EffectLease::kParticle) != 0 || EffectLease::GameCount(EffectLease::kEmitter) != 0) {
      fuzz::Fail("particles or emitters still counted after their effects ended");
    }
  }
  renderer.ClearCalls();
  return 0;
}
