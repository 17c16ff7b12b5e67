// Played effects with the seeded generator: spawning, cycles, lifespans,
// following the emitter, variables, signal events and the emitter's own
// rules, including handlers that change the emitter during its update.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <thread>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/core/console/GameVar.h"
#include "engine/fx/effects/EffectBudget.h"
#include "engine/fx/effects/EffectInstance.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/fx/effects/ParticleEffectInstance.h"
#include "engine/fx/effects/tests/EffectTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using testing::EffectWorld;
using testing::LogCapture;
using testing::MessageBoxAnswer;

// Wraps the keys in a definition holding one ParticleEffect component named "c", after a version
// header; OneComponent("RepeatTime 1") gives `Version 2 EffectDefinition { EffectComponent
// ParticleEffect "c" {`, a newline, the keys, then a newline and `} }`. The colour-variable test
// passes a longer header that adds a Variables block before the definition.
std::string OneComponent(const std::string& keys, const std::string& version = "Version 2") {
  return version + " EffectDefinition { EffectComponent ParticleEffect \"c\" {\n" + keys + "\n} }";
}

// Returns the first component of the played effect at the given index, cast to
// ParticleEffectInstance. at() throws when the emitter has fewer effects or the effect has no
// components, so callers check counts first where that can happen.
const ParticleEffectInstance& Running(const EffectEmitter& emitter, std::size_t effect = 0) {
  return static_cast<const ParticleEffectInstance&>(*emitter.GetEffects().at(effect)->GetComponents().at(0));
}

// gtest builds a new fixture for each test, so definitions, files and the seed never carry over
// from one test to the next.
class ParticleSimulationTest : public ::testing::Test {
 protected:
  // The fixed seed makes every random draw (spawn values, repeat times, type picks) the same on
  // each run, so exact counts and the weight ratio can be asserted.
  ParticleSimulationTest() {
    SeedRandom(99);
    // Puts the picture in the in-memory data folder, so definitions naming Texture "gfx/dot" find
    // it.
    world.files.Add("gfx/dot.png");
  }
  EffectWorld world;
  // Holds the message box helper set to No for the whole test.
  MessageBoxAnswer answer{MessageBoxResult::No};
};

TEST_F(ParticleSimulationTest, ParticlesSpreadOverADurationCarryTheirFractions) {
  // Ten particles spread over two seconds: at 5 a second, each 0.1 s step adds half a particle,
  // and the leftover half is kept for the next step.
  world.Add("spread", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 100 "
                                   "EmitterEvents { SpawnParticles { count 10 duration 2 } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("spread");
  std::vector<std::size_t> counts;
  for (int step = 0; step < 20; ++step) {
    emitter.Update(0.1);
    counts.push_back(emitter.CountParticles());
  }
  for (int step = 0; step < 20; ++step) {
    // Traced: after step 1 the spawned total is 0.5, so 0 particles; after step 2 it is 1.0, so 1;
    // after step 20 it is 10. Integer (step + 1) / 2 gives 0, 1, 1, 2 and so on up to 10.
    EXPECT_EQ(counts[step], static_cast<std::size_t>((step + 1) / 2)) << "after step " << step + 1;
  }
}

TEST_F(ParticleSimulationTest, ABurstSpawnsEverythingInItsFirstStepAndAdvancesThemByTheWholeStep) {
  // All seven particles come at once with speed 10 along direction 0, which moves them along +x.
  world.Add("burst", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 5 "
                                  "EmitterEvents { SpawnParticles { count 7 speed 10 direction 0 } }"));
  EffectEmitter emitter(Vector2(100, 50));
  emitter.PlayEffect("burst");
  emitter.Update(0.5);
  ASSERT_EQ(emitter.CountParticles(), 7u);
  for (const auto& particle : Running(emitter).GetParticles()) {
    // Spawned at the start of the step and moved for all of it: 100 + 10 × 0.5 = 105, with age
    // 0.5.
    EXPECT_NEAR(particle->position.x, 105.0f, 1e-4);
    EXPECT_DOUBLE_EQ(particle->age, 0.5);
  }
  emitter.Update(1.0);
  // Without RepeatTime the burst never recurs, and the lifespan of 5 outlasts the 1.5 s run, so no
  // particle is removed.
  EXPECT_EQ(emitter.CountParticles(), 7u);  // nothing more
}

TEST_F(ParticleSimulationTest, ARepeatingBurstRunsACycleEverySecond) {
  world.Add("pulse", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 100 RepeatTime 1 "
                                  "EmitterEvents { SpawnParticles { count 3 } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("pulse");
  // Cycles start at 0, 1 and 2, each spawning 3, for 9 in all; the effect time restarts with each
  // cycle, leaving 0.5.
  emitter.Update(2.5);  // two whole cycles and half of a third: three bursts
  EXPECT_EQ(emitter.CountParticles(), 9u);
  EXPECT_NEAR(Running(emitter).time, 0.5, 1e-9);
  // Time goes from 0.5 to 1.1, crossing one cycle start: 3 more, for 12.
  emitter.Update(0.6);
  EXPECT_EQ(emitter.CountParticles(), 12u);
  // Stopping ends new cycles but keeps live particles; at a total time of 8.1 all of them are
  // still within their lifespan of 100.
  emitter.StopEffects();
  emitter.Update(5.0);
  EXPECT_EQ(emitter.CountParticles(), 12u);
  EXPECT_EQ(emitter.GetEffectCount(), 1u);  // still alive while particles live
  // Past the lifespan every particle is removed, and an effect with no particles and no cycles
  // left is dropped.
  emitter.Update(200.0);
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
}

TEST_F(ParticleSimulationTest, AVeryShortDrawnCycleIsLengthenedToTheShortestAllowed) {
  // Each cycle length is drawn from [0, 0.011], so many draws fall below the shortest cycle the
  // definition allows.
  world.Add("fast", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 0 RepeatTime [0, 0.011]"));
  EffectEmitter emitter;
  emitter.PlayEffect("fast");
  // Every drawn cycle lasts at least 0.01 s (or ends the repeating).
  for (int i = 0; i < 50; ++i) {
    // Running would throw once the effect is gone, so the loop stops as soon as the repeating
    // ends.
    if (emitter.GetEffectCount() == 0) break;
    const double cycle = Running(emitter).repeatTime;
    // The tolerance allows for the minimum being compared as a float.
    EXPECT_TRUE(cycle == 0.0 || cycle >= ParticleEffectDefinition::kMinRepeatTime - 1e-7) << cycle;
    emitter.Update(0.001);
  }
  // A huge step ends in bounded time.
  EffectEmitter other;
  other.PlayEffect("fast");
  // No expectation follows; the test passes when this call returns at all.
  other.Update(1e12);
}

TEST_F(ParticleSimulationTest, AParticleWithoutLifespanIsRemovedInTheStepThatSpawnedIt) {
  // With lifespan 0 the four particles are removed before the update returns, and with no repeat
  // the effect ends with them.
  world.Add("flash", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 0 EmitterEvents { SpawnParticles { count 4 } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("flash");
  emitter.Update(0.016);
  EXPECT_EQ(emitter.CountParticles(), 0u);
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
}

TEST_F(ParticleSimulationTest, EffectsWithoutSpawningFinishAtTheirFirstUpdate) {
  // One definition with no components and one whose component has no keys; neither spawns
  // anything.
  world.Add("empty", "EffectDefinition { }");
  world.Add("idle", OneComponent(""));
  EffectEmitter emitter;
  emitter.PlayEffect("empty");
  emitter.PlayEffect("idle");
  // Playing does not check whether anything will spawn; both effects stay until an update finds
  // them finished.
  EXPECT_EQ(emitter.GetEffectCount(), 2u);
  emitter.Update(0.01);
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
}

TEST_F(ParticleSimulationTest, ParticlesFollowTheirShareOfTheEmittersMovementAndTurning) {
  // SpawnParticles with no keys gives one particle that stays where it was spawned, as the "still"
  // effect shows. moveWithEmitter 0.5 from age 0 makes the particle follow half of the emitter's
  // movement.
  world.Add("half", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 "
                                 "EmitterEvents { SpawnParticles { } } "
                                 "ParticleEvents { MoveWithEmitter { age 0, moveWithEmitter 0.5 } }"));
  world.Add("still", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 EmitterEvents { SpawnParticles { } }"));
  world.Add("whole", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 "
                                  "EmitterEvents { SpawnParticles { speed 10 } } "
                                  "ParticleEvents { MoveWithEmitter { age 0, moveWithEmitter 1 } }"));
  EffectEmitter emitter(Vector2(0, 0));
  emitter.PlayEffect("half");
  emitter.PlayEffect("still");
  emitter.Update(0.1);
  emitter.MoveBy(Vector2(10, 0));
  // Half of the 10-unit move gives (5, 0); the "still" particle has no MoveWithEmitter and keeps
  // (0, 0).
  EXPECT_EQ(Running(emitter, 0).GetParticles()[0]->position, Vector2(5, 0));
  EXPECT_EQ(Running(emitter, 1).GetParticles()[0]->position, Vector2(0, 0));

  // The emitter is at (100, 100) with rotation 0, so the particle's spawn direction is +x.
  EffectEmitter turning(Vector2(100, 100), 0.0);
  turning.PlayEffect("whole");
  turning.Update(1.0);  // one particle, 10 units along +x
  const Particle& p = *Running(turning).GetParticles()[0];
  ASSERT_NEAR(p.position.x, 110.0f, 1e-4);
  const float rotationBefore = p.rotation;
  // With moveWithEmitter 1 the turn carries the particle round the emitter: its offset (10, 0)
  // becomes (10 cos 0.1, 10 sin 0.1), its velocity turns by 0.1 and its own rotation grows by 0.1.
  // p refers to the live particle, so it shows the change.
  turning.RotateBy(0.1);
  EXPECT_NEAR(p.position.x, 100.0f + 10.0f * std::cos(0.1f), 1e-4);
  EXPECT_NEAR(p.position.y, 100.0f + 10.0f * std::sin(0.1f), 1e-4);
  EXPECT_NEAR(std::atan2(p.velocity.y, p.velocity.x), 0.1f, 1e-5);
  EXPECT_NEAR(p.rotation - rotationBefore, 0.1f, 1e-6);
}

TEST_F(ParticleSimulationTest, AccelerationsStartAtTheirDelayAndTheLatestReplacesTheOthers) {
  // Acceleration (0, 10) applies from the start, then (0, -10) from age 1.
  world.Add("fall", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 EmitterEvents { SpawnParticles { } "
                                 "Dynamics { absoluteAcceleration 0 10  delay 1, absoluteAcceleration 0 -10 } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("fall");
  emitter.Update(0.5);
  const Particle& p = *Running(emitter).GetParticles()[0];
  // 10 × 0.5 = 5 after the first half second.
  EXPECT_NEAR(p.velocity.y, 5.0f, 1e-5);
  emitter.Update(0.5);  // the stretch ends at 1: the second acceleration acts
  // 5 + (-10 × 0.5) = 0: the step that ends at age 1 uses the second acceleration for its whole
  // length, not the first.
  EXPECT_NEAR(p.velocity.y, 0.0f, 1e-5);
}

TEST_F(ParticleSimulationTest, ColourVariablesArePerPlayedInstance) {
  // %Tint names a variable declared in the header's Variables block, with a default of 0 0 255.
  world.Add("tinted", OneComponent("Texture \"gfx/dot\" 1 EmitterEvents { SpawnParticles { } } "
                                   "ParticleEvents { RGB { age 0, rgb %Tint } }",
                                   "Version 2 Variables { % Tint 0 0 255 }"));
  EffectEmitter emitter;
  NamedParams red;
  red.Set("Tint", Rgba(255, 0, 0, 255));
  // The first play gets its own value for Tint; the second passes nothing and so uses the default.
  emitter.PlayEffect("tinted", &red);
  emitter.PlayEffect("tinted");
  emitter.Update(0.1);
  // Variables are resolved for each played instance: red here, the default blue on the second
  // instance.
  EXPECT_EQ(Running(emitter, 0).GetParticles()[0]->colour, Rgba(255, 0, 0, 255));
  EXPECT_EQ(Running(emitter, 1).GetParticles()[0]->colour, Rgba(0, 0, 255, 255));
}

TEST_F(ParticleSimulationTest, TypesArePickedByWeight) {
  world.files.Add("gfx/ring.png");
  const EffectDefinition* definition =
      world.Add("two", OneComponent("Texture \"gfx/dot\" 1 Texture \"gfx/ring\" 3"));
  const auto& component = static_cast<const ParticleEffectDefinition&>(*definition->GetComponents()[0]);
  int second = 0;
  constexpr int kDraws = 8000;
  // Compares the returned pointer with the address of the second type to count its picks.
  for (int i = 0; i < kDraws; ++i) second += component.PickParticleType() == &component.particleTypes[1];
  // With the fixed seed the ratio over 8000 draws lands within 0.02 of 0.75.
  EXPECT_NEAR(second / double(kDraws), 0.75, 0.02);
}

TEST_F(ParticleSimulationTest, SignalEventsFireNamedEventsAndAHandlerMayChangeTheEmitter) {
  // The first signal raises PlaySound with Name "Pop"; the second raises FxTestKill, whose handler
  // does what the current case asks.
  world.Add("loud", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 EmitterEvents { SpawnParticles { count 2 } "
                                 "SignalEvents { delay 0.2, event \"PlaySound\", string \"Name\" \"Pop\" "
                                 "delay 0.2, event \"FxTestKill\" } }"));
  world.Add("after", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 10 EmitterEvents { SpawnParticles { } }"));
  EffectEmitter emitter;
  EffectEmitter adopter;
  std::vector<std::string> sounds;
  int kills = 0;
  std::string action;
  // The handlers capture the locals by reference and run inside emitter.Update, so they change
  // emitter and adopter while that update is still going on.
  EventConnection sound = EventSystem::Get().RegisterHandler("PlaySound", [&](const NamedParams& params) {
    std::string name;
    params.Get("Name", &name);
    sounds.push_back(name);
  });
  EventConnection kill = EventSystem::Get().RegisterHandler("FxTestKill", [&](const NamedParams&) {
    ++kills;
    if (action == "kill-all") emitter.KillAllEffects();
    // The upper-case name still finds "loud"; KillEffect matches names regardless of case, as with
    // "X" further down.
    if (action == "kill-one") emitter.KillEffect("LOUD");
    if (action == "play") emitter.PlayEffect("after");
    if (action == "adopt") adopter.AdoptEffects(emitter);
  });

  struct Case {
    const char* action;
    std::size_t effectsAfter;   // on the emitter after the update
    std::size_t adoptedAfter;   // on the adopter
  };
  // Expected effects after the signal update: kill-one leaves "after"; play adds a second "after"
  // beside "loud" and the first one; adopt moves both effects to the adopter.
  const Case cases[] = {{"kill-all", 1, 0}, {"kill-one", 1, 0}, {"play", 3, 0}, {"adopt", 0, 2}};
  for (const Case& c : cases) {
    // Each case starts with both emitters empty.
    emitter.KillAllEffects();
    adopter.KillAllEffects();
    action = c.action;
    emitter.PlayEffect("loud");
    emitter.PlayEffect("after");
    // At time 0.1 no signal is due yet.
    emitter.Update(0.1);
    EXPECT_EQ(kills, 0);
    emitter.Update(0.2);  // the signal fires inside this update
    // For kill-all the expectation is 1 − 1, so no effect is left, and the update returns normally
    // after a handler has emptied its list.
    EXPECT_EQ(emitter.GetEffectCount(), c.effectsAfter - (action == "kill-all" ? 1 : 0)) << c.action;
    EXPECT_EQ(adopter.GetEffectCount(), c.adoptedAfter) << c.action;
    for (const auto& effect : adopter.GetEffects()) {
      for (const auto& component : effect->GetComponents()) {
        // Adopted components report the adopter as their emitter.
        EXPECT_EQ(static_cast<const ParticleEffectInstance&>(*component).GetEmitter(), &adopter);
      }
    }
    // Both emitters run once more after the handler's change; kills is then reset for the next
    // case.
    emitter.Update(0.1);
    adopter.Update(0.1);
    kills = 0;
  }
  // PlaySound fired once in each of the four cases.
  EXPECT_EQ(sounds, (std::vector<std::string>(4, "Pop")));
  // The handlers refer to locals of this test, so both connections are dropped before those locals
  // go away.
  sound.disconnect();
  kill.disconnect();
}

TEST_F(ParticleSimulationTest, TheEmittersOwnRules) {
  world.Add("a", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 1 EmitterEvents { SpawnParticles { } }"));
  world.Add("b", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 3 EmitterEvents { SpawnParticles { } }"));
  // The emitter is at (1, 2), moving (10, 0) a second and turning 1 radian a second; "a" and "b"
  // each spawn one particle, with lifespans 1 and 3.
  EffectEmitter emitter(Vector2(1, 2));
  emitter.SetVelocity(Vector2(10, 0));
  emitter.SetAngularSpeed(1.0);
  emitter.PlayEffect("a");
  emitter.PlayEffect("b");
  emitter.PlayEffect("a");
  // Nothing moves with dt 0, a rate of 0, or while paused.
  emitter.Update(0.0);
  emitter.SetRateMultiplier(0.0);
  emitter.Update(1.0);
  emitter.SetRateMultiplier(1.0);
  emitter.SetPaused(true);
  emitter.Update(1.0);
  emitter.SetPaused(false);
  // None of the three updates moved the emitter or spawned a particle.
  EXPECT_EQ(emitter.GetPosition(), Vector2(1, 2));
  EXPECT_EQ(emitter.CountParticles(), 0u);
  // A rate of 2 runs everything twice as fast.
  emitter.SetRateMultiplier(2.0);
  // At rate 2, a step of 0.25 counts as 0.5 s: x = 1 + 10 × 0.5 = 6, and rotation = 1 × 0.5.
  emitter.Update(0.25);
  EXPECT_EQ(emitter.GetPosition(), Vector2(6, 2));
  EXPECT_DOUBLE_EQ(emitter.GetRotation(), 0.5);
  // A step of 0.3 at rate 2 adds 0.6 s, making 1.1 s in all: past the lifespan of 1 for both "a"
  // effects, but not the 3 of "b".
  emitter.Update(0.3);  // the "a" effects (lifespan 1) finish; "b" keeps its place
  ASSERT_EQ(emitter.GetEffectCount(), 1u);
  EXPECT_EQ(emitter.GetEffects()[0]->GetDefinition()->GetName(), "b");
  // Unknown and empty names.
  LogCapture log;
  // The empty name logs no error and the unknown one logs exactly one; neither adds an effect.
  emitter.PlayEffect("");
  emitter.PlayEffect("nope");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unknown effect definition 'nope'"});
  EXPECT_EQ(emitter.GetEffectCount(), 1u);
}

TEST_F(ParticleSimulationTest, KillingAndAdoptingKeepPlayOrder) {
  // Without a texture nothing spawns, and RepeatTime 1 keeps each effect alive.
  world.Add("x", OneComponent("RepeatTime 1"));
  world.Add("y", OneComponent("RepeatTime 1"));
  EffectEmitter first, second;
  for (const char* name : {"x", "y", "x"}) first.PlayEffect(name);
  for (const char* name : {"y", "y"}) second.PlayEffect(name);
  // The adopted effects go after the adopter's own, in the order they were played, and the first
  // emitter is left empty.
  second.AdoptEffects(first);
  std::vector<std::string> names;
  for (const auto& effect : second.GetEffects()) names.push_back(effect->GetDefinition()->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"y", "y", "x", "y", "x"}));
  EXPECT_EQ(first.GetEffectCount(), 0u);
  // Removes both "x" effects, matching the name regardless of case.
  second.KillEffect("X");
  EXPECT_EQ(second.GetEffectCount(), 3u);
  second.Update(0.5);
  // The update does not bring killed effects back, and the repeating ones remain.
  EXPECT_EQ(second.GetEffectCount(), 3u);
}

TEST_F(ParticleSimulationTest, NestedSubEffectsAreBounded) {
  // An effect made in code that plays itself through a particle: the loop
  // check of the loader never saw it, the run-time bound stops it.
  world.Add("self", OneComponent("SubEffect \"self\" 1 ParticleLifespan 5 EmitterEvents { SpawnParticles { } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("self");
  for (int i = 0; i < 20; ++i) emitter.Update(0.1);
  int depth = 0;
  const EffectEmitter* level = &emitter;
  // Walks down through the first particle's sub-effect at each level, counting the levels that
  // still play an effect; it stops at a level with no effect, no particle or no sub-effect.
  while (level && level->GetEffectCount() > 0) {
    const auto& particles = Running(*level).GetParticles();
    level = particles.empty() ? nullptr : particles[0]->subEffect.get();
    ++depth;
  }
  // The top emitter plus kMaxNestingDepth nested levels.
  EXPECT_EQ(depth, EffectEmitter::kMaxNestingDepth + 1);
}

// Effect files whose counts multiply through nesting or repetition: an
// effect tree and the game never hold more than their limits, and give back
// everything when the effects end.
TEST_F(ParticleSimulationTest, LiveParticlesAndEmittersAreBoundedPerTreeAndPerGame) {
  // 10,000 particles each playing an effect of 10,000 particles.
  world.Add("outer", OneComponent("SubEffect \"inner\" 1 ParticleLifespan 100 "
                                  "EmitterEvents { SpawnParticles { count 10000 } }"));
  world.Add("inner", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 100 "
                                  "EmitterEvents { SpawnParticles { count 10000 } }"));
  // A new cycle of 10,000 long-lived particles every 0.01 s.
  world.Add("flood", OneComponent("Texture \"gfx/dot\" 1 RepeatTime 0.01 ParticleLifespan 1000 "
                                  "EmitterEvents { SpawnParticles { count 10000 } }"));
  // Counts the emitter's own particles plus those of each particle's sub-effect one level down,
  // which covers the two-level outer/inner tree.
  auto treeCount = [](const EffectEmitter& emitter) {
    std::size_t count = emitter.CountParticles();
    for (const auto& particle : Running(emitter).GetParticles()) {
      if (particle->subEffect) count += particle->subEffect->CountParticles();
    }
    return count;
  };
  {
    LogCapture log;
    EffectEmitter nested;
    nested.PlayEffect("outer");
    for (int i = 0; i < 5; ++i) nested.Update(0.016);
    // The tree holds exactly its particle limit, and the game holds exactly one tree's emitter
    // limit; each limit logs a single error however many spawns it refuses.
    EXPECT_EQ(treeCount(nested), EffectLease::kMaxParticlesPerTree);
    EXPECT_EQ(EffectLease::GameCount(EffectLease::kEmitter), EffectLease::kMaxEmittersPerTree);
    EXPECT_EQ(log.Errors().size(), 2u);  // once for the particles, once for the emitters
  }
  // Destroying the emitter at the end of the block gave back every particle and emitter it had
  // counted.
  EXPECT_EQ(EffectLease::GameCount(EffectLease::kParticle), 0u);
  EXPECT_EQ(EffectLease::GameCount(EffectLease::kEmitter), 0u);
  {
    LogCapture log;
    std::vector<std::unique_ptr<EffectEmitter>> emitters;
    // Four emitters each start a new cycle of 10,000 particles every 0.01 s, for about a second.
    for (int i = 0; i < 4; ++i) {
      emitters.push_back(std::make_unique<EffectEmitter>());
      emitters.back()->PlayEffect("flood");
    }
    for (int frame = 0; frame < 60; ++frame) {
      for (auto& emitter : emitters) emitter->Update(0.016);
    }
    std::size_t all = 0;
    for (auto& emitter : emitters) {
      // No tree goes past its limit; together they stop exactly at the game limit, and the lease's
      // game count agrees with the sum.
      EXPECT_LE(emitter->CountParticles(), EffectLease::kMaxParticlesPerTree);
      all += emitter->CountParticles();
    }
    EXPECT_EQ(all, EffectLease::kMaxParticlesPerGame);
    EXPECT_EQ(EffectLease::GameCount(EffectLease::kParticle), all);
    // An effect handed to another emitter gives back what it took.
    emitters[1]->AdoptEffects(*emitters[0]);
    emitters[0].reset();
    emitters[1]->KillAllEffects();
    EXPECT_EQ(EffectLease::GameCount(EffectLease::kParticle), EffectLease::kMaxParticlesPerTree);
    // Room again: the emitter that got nothing now fills its tree.
    for (int frame = 0; frame < 3; ++frame) emitters[3]->Update(0.016);
    EXPECT_EQ(emitters[3]->CountParticles() + emitters[2]->CountParticles(),
              2 * EffectLease::kMaxParticlesPerTree);
  }
  // Once the emitters go out of scope the game count is back to zero.
  EXPECT_EQ(EffectLease::GameCount(EffectLease::kParticle), 0u);
}

// An effect whose signal event makes its emitter play it again doubles
// every frame; the emitter holds at most its limit of effects.
TEST_F(ParticleSimulationTest, AnEffectStartedAgainByItsOwnSignalDoesNotMultiplyWithoutBound) {
  // Each played "embers" raises FxTestArrived twice with no delay, and the handler plays "embers"
  // again each time, so without a limit the effect count would at least double every frame.
  world.Add("embers", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 0.5 "
                                   "EmitterEvents { SpawnParticles { count 2 } "
                                   "SignalEvents { delay 0, event \"FxTestArrived\" delay 0, event \"FxTestArrived\" } }"));
  EffectEmitter emitter;
  int fired = 0;
  // Plays into the emitter from inside its own update.
  EventConnection again = EventSystem::Get().RegisterHandler("FxTestArrived", [&](const NamedParams&) {
    ++fired;
    emitter.PlayEffect("embers");
  });
  LogCapture log;
  emitter.PlayEffect("embers");
  std::size_t most = 0;
  for (int frame = 0; frame < 40; ++frame) {
    emitter.Update(0.016);
    // Keeps the largest effect count seen after any frame.
    most = std::max(most, emitter.GetEffectCount());
  }
  // The count reaches the limit and never goes past it.
  EXPECT_EQ(most, EffectEmitter::kMaxEffects);
  // At most kMaxEffects effects, each raising two signals, in each of the 40 frames.
  EXPECT_LE(fired, 2 * 40 * static_cast<int>(EffectEmitter::kMaxEffects));
  // Refused plays log a single error for the whole run, not one per refusal.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Effect 'embers' not played: the emitter plays 64 effects already."});
  again.disconnect();
}

TEST_F(ParticleSimulationTest, SubEffectsStayOrFollowTheirParticle) {
  // "inner" spawns nothing but stays alive through RepeatTime 1; both outer effects give it to
  // their one particle, which moves at 10 along +x.
  world.Add("inner", OneComponent("RepeatTime 1"));
  world.Add("outer0", OneComponent("SubEffect \"inner\" 1 ParticleLifespan 10 "
                                   "EmitterEvents { SpawnParticles { speed 10 } }"));
  world.Add("outer1", OneComponent("SubEffect \"inner\" 1 ParticleLifespan 10 "
                                   "EmitterEvents { SpawnParticles { speed 10 } } "
                                   "ParticleEvents { MoveWithEmitter { age 0, moveWithEmitter 1 } }"));
  EffectEmitter stay, follow;
  stay.PlayEffect("outer0");
  follow.PlayEffect("outer1");
  for (int i = 0; i < 3; ++i) {
    stay.Update(0.5);
    follow.Update(0.5);
  }
  const Particle& s = *Running(stay).GetParticles()[0];
  const Particle& f = *Running(follow).GetParticles()[0];
  // Without MoveWithEmitter the sub-effect stays where the particle was spawned, while the
  // particle moves away.
  EXPECT_EQ(s.subEffect->GetPosition(), Vector2(0, 0));
  // After 1.5 s the particle is at 15, and its sub-effect was last placed where the particle stood
  // at 1.0 s.
  EXPECT_NEAR(f.subEffect->GetPosition().x, 10.0f, 1e-4);  // one update behind the particle at 15
  EXPECT_NEAR(f.position.x, 15.0f, 1e-4);
}

TEST_F(ParticleSimulationTest, DrawingUsesTheBlendModeAndRestoresAlphaBlending) {
  // Installs the recording renderer for this test, so draw calls can be read back as text.
  testing::ScopedRecordingRenderer renderer;
  world.files.Add("gfx/ring.png");
  // Blend mode modulate and three particles at the emitter with scale 2; a second effect adds one
  // text particle.
  world.Add("drawn", OneComponent("BlendMode modulate Texture \"gfx/ring\" 1 ParticleLifespan 10 "
                                  "EmitterEvents { SpawnParticles { count 3 } } "
                                  "ParticleEvents { Scale { age 0, scale 2 } }"));
  world.Add("texts", OneComponent("TextString \"Bonus\" font=\"Engine\" size=(100, 20) 1 "
                                  "EmitterEvents { SpawnParticles { } }"));
  EffectEmitter emitter(Vector2(50, 60));
  emitter.PlayEffect("drawn");
  emitter.PlayEffect("texts");
  emitter.Update(0.1);
  renderer->ClearCalls();
  emitter.Draw();
  const auto& calls = renderer->calls();
  ASSERT_FALSE(calls.empty());
  // Modulate sets the blend factors to destination colour and zero before anything is drawn.
  EXPECT_EQ(calls.front(), "SetBlendFactors " + std::to_string(BLEND_DEST_COLOR) + " " + std::to_string(BLEND_ZERO));
  // One textured quad for each picture particle; the text particle draws none.
  EXPECT_EQ(renderer->CallsStartingWith("DrawTexturedRect2d").size(), 3u);
  // The text particle draws in its own view: moved to the particle, then
  // scaled and turned about it (the glyphs come from the font system).
  EXPECT_EQ(renderer->CallsStartingWith("PushViewMatrix").size(), 1u);
  EXPECT_EQ(renderer->CallsStartingWith("PopViewMatrix").size(), 1u);
  ASSERT_FALSE(renderer->CallsStartingWith("TranslateView").empty());
  // The translation includes the emitter's x of 50, where the text particle stands.
  EXPECT_NE(renderer->CallsStartingWith("TranslateView")[0].find("50"), std::string::npos);
  // Whatever the effect set before, drawing ends by setting source-alpha blending back.
  EXPECT_EQ(calls.back(), "SetBlendFactors " + std::to_string(BLEND_SRC_ALPHA) + " " +
                              std::to_string(BLEND_INV_SRC_ALPHA));
  // The newest particle under a point is found first.
  const auto& particles = Running(emitter).GetParticles();
  // All three particles are at (50, 60); the search returns the last one in the list, which is the
  // newest.
  Particle* found = emitter.GetEffects()[0]->GetComponents()[0]->FindParticleAt(Vector2(50, 60));
  EXPECT_EQ(found, particles.back().get());
  // No particle covers (500, 60), so nothing is found.
  EXPECT_EQ(emitter.GetEffects()[0]->GetComponents()[0]->FindParticleAt(Vector2(500, 60)), nullptr);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

TEST_F(ParticleSimulationTest, DebugEffectsShowsTheEmittersAndTheirCounts) {
  testing::ScopedRecordingRenderer renderer;
  world.Add("dots", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 5 EmitterEvents { SpawnParticles { count 4 } }"));
  EffectEmitter emitter(Vector2(20, 30), 0.0);
  emitter.PlayEffect("dots");
  emitter.Update(0.1);
  // Across the system: 4 particles in 1 component.
  EXPECT_EQ(world.effects.GetParticleCount(), 4);
  EXPECT_EQ(world.effects.GetComponentCount(), 1);

  renderer->ClearCalls();
  emitter.Draw();
  // With DebugEffects off, neither the emitter nor the stats draw debug circles or vectors.
  world.effects.DrawDebugStats();
  EXPECT_TRUE(renderer->CallsStartingWith("DrawCircle2d").empty());
  EXPECT_TRUE(renderer->CallsStartingWith("DrawVector2d").empty());

  // DebugEffects is a global; it is set back to false before the checks, so later tests never see
  // it on.
  DebugEffects = true;
  renderer->ClearCalls();
  emitter.Draw();
  DebugEffects = false;
  // Two circles and one direction vector for the one emitter.
  EXPECT_EQ(renderer->CallsStartingWith("DrawCircle2d").size(), 2u);
  // The indicator starts at (20, 30) and ends 15 units away, at (20, 15).
  ASSERT_EQ(renderer->CallsStartingWith("DrawVector2d").size(), 1u);
  // A rotation of 0 points the indicator towards -y.
  EXPECT_NE(renderer->CallsStartingWith("DrawVector2d")[0].find("(20,15)"), std::string::npos)
      << renderer->CallsStartingWith("DrawVector2d")[0];
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

TEST_F(ParticleSimulationTest, EmittersComeAndGoOnLoaderThreadsWhileTheCountsAreRead) {
  world.Add("dots", OneComponent("Texture \"gfx/dot\" 1 ParticleLifespan 5 EmitterEvents { SpawnParticles { } }"));
  std::atomic<bool> done{false};
  std::vector<std::thread> loaders;
  // Three threads each make and destroy 300 emitters while the main thread reads the counts.
  for (int t = 0; t < 3; ++t) {
    loaders.emplace_back([] {
      // Loaders only make and drop emitters; playing belongs to the thread
      // that updates them.
      for (int i = 0; i < 300; ++i) {
        EffectEmitter emitter;
      }
    });
  }
  // One emitter with one live particle keeps both counts at 1 or more throughout the reads.
  EffectEmitter steady;
  steady.PlayEffect("dots");
  steady.Update(0.1);
  int reads = 0;
  // Stops after about 200 reads.
  while (!done) {
    EXPECT_GE(world.effects.GetEmitterCount(), 1);
    EXPECT_GE(world.effects.GetParticleCount(), 1);
    if (++reads > 200) done = true;
  }
  for (auto& loader : loaders) loader.join();
  // After the joins every loader emitter has been destroyed and uncounted, leaving only the steady
  // one.
  EXPECT_EQ(world.effects.GetEmitterCount(), 1);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// One picture particle's draw as the recording renderer wrote it down.
struct DrawnQuad {
  // The middle of the recorded rectangle.
  Vector2 centre;
  // The rotation as recorded, in degrees.
  float rotationDegrees = 0.0f;
  Vector2 scale;
  // RGBA as recorded, as integers.
  int colour[4] = {};
};

// Parses one recorded DrawTexturedRect2d call: the rectangle is kept only as its midpoint and the
// texture coordinates are dropped. Returns true only when all 15 values were read.
bool ReadQuad(const std::string& call, DrawnQuad& quad) {
  float x0, y0, x1, y1, u0, v0, u1, v1;
  const int read = std::sscanf(call.c_str(),
                               "DrawTexturedRect2d texture (%f,%f)-(%f,%f) uv (%f,%f)-(%f,%f) rot %f scale (%f,%f) "
                               "(%d,%d,%d,%d)",
                               &x0, &y0, &x1, &y1, &u0, &v0, &u1, &v1, &quad.rotationDegrees, &quad.scale.x,
                               &quad.scale.y, &quad.colour[0], &quad.colour[1], &quad.colour[2], &quad.colour[3]);
  quad.centre = Vector2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
  return read == 15;
}

// The farthest a corner of the 32-texel picture lies from where the
// particle's own state puts it.
float FarthestCorner(const DrawnQuad& quad, const Particle& particle) {
  float farthest = 0.0f;
  // The corners of a 32-texel picture, taken about its middle.
  for (const Vector2 corner : {Vector2(-16, -16), Vector2(16, -16), Vector2(16, 16), Vector2(-16, 16)}) {
    // Where the renderer puts the corner: the recorded centre plus the scaled corner, turned by
    // the recorded angle converted from degrees to radians at 57.29578 degrees per radian.
    const Vector2 drawn = quad.centre + RotateVector(Vector2(corner.x * quad.scale.x, corner.y * quad.scale.y),
                                                     quad.rotationDegrees / 57.29578f);
    // Where the particle's exact position, scale and rotation (already in radians) put the same
    // corner.
    const Vector2 exact = particle.position + RotateVector(Vector2(corner.x * particle.scale.x,
                                                                   corner.y * particle.scale.y),
                                                           particle.rotation);
    farthest = std::max(farthest, (drawn - exact).Length());
  }
  return farthest;
}

TEST_F(ParticleSimulationTest, SlowParticlesAreDrawnAgainOnlyOnceTheyChangedVisibly) {
  struct Case {
    const char* name;
    const char* keys;
    int fewestDraws;  // different quads handed over in 120 frames of 1/60 s
    int mostDraws;
  };
  const Case cases[] = {
      // 8 px a second: a new place about every 8th frame.
      {"drifting", "EmitterEvents { SpawnParticles { speed 8 } }", 10, 20},
      // Four times as large and growing a texel's width a second at each side.
      {"growing", "EmitterEvents { SpawnParticles { } } ParticleEvents { Scale { age 0, scale 4 age 1, scale 6 } }",
       10, 40},
      // Its corners 90 px from the middle, turning 8 degrees a second.
      {"turning", "EmitterEvents { SpawnParticles { rotationalSpeed 8 } } "
                  "ParticleEvents { Scale { age 0, scale 4 } }",
       15, 35},
      // A level of alpha a frame: drawn again every third frame.
      {"fading in", "EmitterEvents { SpawnParticles { } } "
                    "ParticleEvents { Alpha { age 0, alpha 0 age 1, alpha 255 } }",
       30, 50},
      // Moving two pixels a frame: every frame is new and exact.
      {"flying", "EmitterEvents { SpawnParticles { speed 120 } }", 120, 120},
      // Following the emitter, as the emitter moves: always exact.
      {"following", "EmitterEvents { SpawnParticles { } } "
                    "ParticleEvents { MoveWithEmitter { age 0, moveWithEmitter 1 } }",
       120, 120},
  };
  // Each case gets a fresh recording renderer and a definition under its own name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedRecordingRenderer renderer;
    // A lifespan of 4 outlasts the two seconds of 120 frames, so exactly one particle is drawn in
    // every frame.
    world.Add(c.name, OneComponent(std::string("Texture \"gfx/dot\" 1 ParticleLifespan 4 ") + c.keys));
    EffectEmitter emitter(Vector2(100, 100));
    emitter.PlayEffect(c.name);
    std::string last;
    int draws = 0;
    for (int frame = 0; frame < 120; ++frame) {
      emitter.Update(1.0 / 60.0);
      // The emitter moves 0.25 px a frame after each update; only the following case's particle
      // goes with it.
      emitter.SetPosition(Vector2(100.0f + 0.25f * static_cast<float>(frame), 100.0f));
      renderer->ClearCalls();
      emitter.Draw();
      const auto calls = renderer->CallsStartingWith("DrawTexturedRect2d");
      ASSERT_EQ(calls.size(), 1u) << "frame " << frame;
      const Particle& particle = *Running(emitter).GetParticles().at(0);
      DrawnQuad quad;
      ASSERT_TRUE(ReadQuad(calls[0], quad)) << calls[0];
      // A draw counts as new only when its recorded text differs from the previous frame's; a held
      // particle repeats the same call.
      if (calls[0] != last) ++draws;
      last = calls[0];
      // Never farther from the exact picture than a pixel and two levels of
      // a channel (the recording's three decimals add their rounding).
      EXPECT_LT(FarthestCorner(quad, particle), Particle::kHeldCornerShift + 0.01f) << "frame " << frame;
      const int exact[4] = {particle.colour.r, particle.colour.g, particle.colour.b, particle.colour.a};
      for (int channel = 0; channel < 4; ++channel) {
        // Each channel is at most kHeldColourStep from the exact value.
        EXPECT_LE(std::abs(quad.colour[channel] - exact[channel]), Particle::kHeldColourStep)
            << "frame " << frame << " channel " << channel;
      }
    }
    // Flying at 120 px/s moves 2 px a frame, more than the pixel allowed, so every one of the 120
    // frames is new; drifting at 8 px/s moves about 0.13 px a frame, so a new place comes only
    // every few frames.
    EXPECT_GE(draws, c.fewestDraws);
    EXPECT_LE(draws, c.mostDraws);
  }
}

}  // namespace
}  // namespace tesk
