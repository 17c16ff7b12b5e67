// 5,000 live particles updated and drawn once per frame (goal: under 2 ms of
// CPU per frame). The renderer only counts the quads it is handed, so the
// figure is the effect code's own cost.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/fx/effects/tests/EffectTestSupport.h"

namespace tesk {
namespace {

class CountingRenderer : public RecordingRenderer {
 public:
  void DrawTexturedRect2d(Texture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&, float,
                          const Vector2&, const Rgba&) override {
    ++quads;
  }
  void SetBlendFactors(BlendFactor, BlendFactor) override {}
  long long quads = 0;
};

void BM_FiveThousandParticles(benchmark::State& state) {
  // Swapping the factory and recreating the subsystem makes the effect code draw through
  // CountingRenderer.
  SetRendererFactory([] { return new CountingRenderer; });
  GetRendererSubsystem().DeleteImplementation();
  GetRendererSubsystem().DoCreate();
  {
    testing::EffectWorld world;
    world.files.Add("gfx/dot.png");
    world.files.Add("gfx/spark.png");
    // The huge lifespan keeps every particle alive for the whole run. The single spawn event sets
    // no delay or duration and there is no RepeatTime, so all 5000 particles come from the first
    // update.
    world.Add("swarm", R"(Version 2 EffectDefinition { EffectComponent ParticleEffect "swarm" {
        ParticleLifespan 1000000  Texture "gfx/dot" 1  Texture "gfx/spark" 1
        EmitterEvents { SpawnParticles { count 5000 speed [10, 60] direction [0, 360] rotationalSpeed [-90, 90] }
                        Dynamics { absoluteAcceleration (0, 5) } }
        ParticleEvents { RGB { age 0, rgb 255 200 100 age 1, rgb 255 0 0 }
                         Alpha { age 0, alpha 255 age 1, alpha 0 }
                         Scale { age 0, scale 1 age 1, scale 0.5 }
                         MoveWithEmitter { age 0, moveWithEmitter 0.5 } } } })");
    // A fixed seed gives the same draws on every run.
    SeedRandom(3);
    EffectEmitter emitter(Vector2(455, 256));
    emitter.PlayEffect("swarm");
    emitter.Update(0.016);
    if (emitter.CountParticles() != 5000) state.SkipWithError("the swarm did not spawn");
    for (auto _ : state) {
      // Moving the emitter each frame exercises the particles' response to emitter movement, whose
      // moveWithEmitter share is 0.5 here.
      emitter.MoveBy(Vector2(0.5f, 0.0f));
      emitter.Update(0.016);
      emitter.Draw();
    }
    state.counters["particles"] = static_cast<double>(emitter.CountParticles());
  }
  // The inner scope has already destroyed the world and the emitter before the renderer is
  // deleted.
  GetRendererSubsystem().DeleteImplementation();
  SetRendererFactory({});
}
BENCHMARK(BM_FiveThousandParticles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
