// Reading effect files: versions, variables, components and their keys,
// timelines and curves, the registry and its reload.
#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/math/Vector3.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/effects/EffectInstance.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/fx/effects/tests/EffectTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using testing::EffectWorld;
using testing::LogCapture;
using testing::MessageBoxAnswer;

// Assumes the component at the index is a particle effect; at() throws when the definition has
// fewer components.
const ParticleEffectDefinition& Component(const EffectDefinition* definition, std::size_t index = 0) {
  return static_cast<const ParticleEffectDefinition&>(*definition->GetComponents().at(index));
}

std::string Effect(const std::string& version, const std::string& component, const std::string& variables = "") {
  return version + "\n" + variables + "\nEffectDefinition {\n EffectComponent ParticleEffect \"c\" {\n" + component +
         "\n }\n}\n";
}

// Each test gets a fresh effect world. Message boxes raised during the test are answered No, and
// their texts are collected in answer.texts.
class EffectFileTest : public ::testing::Test {
 protected:
  EffectWorld world;
  MessageBoxAnswer answer{MessageBoxResult::No};
};

TEST_F(EffectFileTest, VersionsAndTheirMessages) {
  // A file without a Version line is read as version 1.
  const EffectDefinition* plain = world.Add("plain", "EffectDefinition { }");
  EXPECT_EQ(plain->GetVersion(), 1);
  EXPECT_TRUE(plain->GetError().empty());
  EXPECT_TRUE(plain->GetComponents().empty());

  struct Case {
    const char* text;
    const char* message;
    const char* title;
  };
  const Case cases[] = {
      {"Version 0 EffectDefinition { EffectComponent ParticleEffect \"a\" { } }",
       "Failed to load effect file \"effects/old.effect\"; this file is of an older version (Version 0) which is no "
       "longer supported.\nEffect files prior to Version 1 will not load.\nThis build supports effect files up to "
       "Version 2.",
       "Effect \"effects/old.effect\" is out of date"},
      {"Version 3 EffectDefinition { }",
       "Failed to load effect file \"effects/new.effect\"; this file is of a newer version (Version 3) than the one "
       "supported by this build!\nThis build supports effect files up to Version 2.",
       "Effect \"effects/new.effect\" is of a version not yet supported by this build"},
      {"Version 2 Variables { } Effect { }",
       "Failed to load effect file \"effects/none.effect\"; effect files must have an \"EffectDefinition\" block\n"
       "(even an empty one) in order to be valid.",
       "Effect \"effects/none.effect\" had no EffectDefinition"},
  };
  const char* names[] = {"old", "new", "none"};
  for (int i = 0; i < 3; ++i) {
    // Cleared for each case, so the count below covers only this load.
    answer.texts.clear();
    // Each case is loaded as effects/<name>.effect, so each message quotes its own path.
    const EffectDefinition* definition = world.Add(names[i], cases[i].text);
    EXPECT_NE(definition->GetError().find(cases[i].message), std::string::npos) << definition->GetError();
    EXPECT_TRUE(definition->GetComponents().empty());
    ASSERT_EQ(answer.texts.size(), 1u) << "reported once";
    // Still registered: playing it does nothing.
    EXPECT_EQ(world.effects.FindEffectDefinition(names[i]), definition);
  }
}

TEST_F(EffectFileTest, VariablesDeclareColoursAndTexts) {
  // % declares a colour variable and $ declares a text variable; Tint is declared twice.
  const EffectDefinition* definition =
      world.Add("vars", "Variables {\n % Tint 255 0 0\n % Tint2 (1, 2, 3, 4)\n $ Label \"Hello\"\n % Tint 9 8 7\n}\n"
                        "EffectDefinition { }");
  Rgba colour;
  ASSERT_EQ(definition->GetVariables().Get("Tint", &colour), NamedParams::kFound);
  EXPECT_EQ(colour, Rgba(9, 8, 7, 255));  // the later declaration wins
  ASSERT_EQ(definition->GetVariables().Get("Tint2", &colour), NamedParams::kFound);
  EXPECT_EQ(colour, Rgba(1, 2, 3, 4));
  LocalizedString label;
  ASSERT_EQ(definition->GetVariables().Get("Label", &label), NamedParams::kFound);
  EXPECT_EQ(label, UnicodeString(u"Hello"));

  const EffectDefinition* bad = world.Add("badvar", "Variables {\n % A 1 2 3\n Tint 255 0 0\n}\nEffectDefinition { }");
  EXPECT_NE(bad->GetError().find("Parse error in effects/badvar.effect, line 3: bad variable declaration \"Tint\""),
            std::string::npos)
      << bad->GetError();
}

TEST_F(EffectFileTest, BlendModeKeywords) {
  struct Case {
    const char* keyword;
    ParticleBlendMode mode;
    BlendFactor source, destination;
  };
  // Keywords match in any case, and several aliases share one mode.
  const Case cases[] = {
      {"add", ParticleBlendMode::Add, BLEND_SRC_ALPHA, BLEND_ONE},
      {"Additive", ParticleBlendMode::Add, BLEND_SRC_ALPHA, BLEND_ONE},
      {"ALPHA", ParticleBlendMode::Alpha, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
      {"normal", ParticleBlendMode::Alpha, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
      {"burn", ParticleBlendMode::Burn, BLEND_DEST_COLOR, BLEND_INV_SRC_ALPHA},
      {"overlay", ParticleBlendMode::Overlay, BLEND_DEST_COLOR, BLEND_ONE},
      {"Multiply", ParticleBlendMode::Modulate, BLEND_DEST_COLOR, BLEND_ZERO},
      {"modulate2x", ParticleBlendMode::Modulate2x, BLEND_DEST_COLOR, BLEND_SRC_COLOR},
      {"multiply2X", ParticleBlendMode::Modulate2x, BLEND_DEST_COLOR, BLEND_SRC_COLOR},
  };
  for (const Case& c : cases) {
    const EffectDefinition* definition = world.Add("blend", Effect("", std::string("BlendMode ") + c.keyword));
    ASSERT_EQ(definition->GetComponents().size(), 1u) << c.keyword;
    EXPECT_EQ(Component(definition).blendMode, c.mode) << c.keyword;
    BlendFactor source, destination;
    GetParticleBlendFactors(c.mode, source, destination);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(destination, c.destination);
  }
  // A component without BlendMode uses add.
  EXPECT_EQ(Component(world.Add("default", Effect("", ""))).blendMode, ParticleBlendMode::Add);
  const EffectDefinition* screen = world.Add("screen", Effect("", "\n\nBlendMode screen"));
  EXPECT_TRUE(screen->GetComponents().empty());
  EXPECT_NE(screen->GetError().find("Failed to load effect file \"screen\"; Syntax error on line 7; unknown blend mode "
                                    "\"screen\".\n\nAllowed blend modes include: \"add\", \"alpha\", \"burn\", "
                                    "\"overlay\", \"modulate\", and \"modulate2x\"."),
            std::string::npos)
      << screen->GetError();
}

TEST_F(EffectFileTest, KeysOfEachVersion) {
  world.files.Add("gfx/dot.png");
  // Version 1 accepts a leading slash on a texture name, along with AnimSequence and
  // FollowEmitter, and gives a type weight 1 when none is written.
  const EffectDefinition* v1 = world.Add("v1", Effect("Version 1", "Texture \"/gfx/dot\"\nAnimSequence \"gfx/dot\"\n"
                                                                   "FollowEmitter true"));
  ASSERT_EQ(v1->GetComponents().size(), 1u) << v1->GetError();
  const auto& c1 = Component(v1);
  ASSERT_EQ(c1.particleTypes.size(), 2u);
  EXPECT_EQ(c1.particleTypes[0].name, "gfx/dot");
  EXPECT_EQ(c1.particleTypes[0].weight, 1);
  // FollowEmitter true leaves spawnFromInitialEmissionPoint false. Without the key, a version 1
  // file spawns from the initial point and a version 2 file does not.
  EXPECT_FALSE(c1.spawnFromInitialEmissionPoint);
  EXPECT_TRUE(Component(world.Add("v1b", Effect("", ""))).spawnFromInitialEmissionPoint);
  // The picture became a one-picture sequence.
  EXPECT_NE(world.anims.FindSequence("gfx/dot"), nullptr);

  // Version 2 needs a weight after each type. The four types keep file order, so index 2 is the
  // sub-effect and index 3 is the text.
  const EffectDefinition* v2 =
      world.Add("v2", Effect("Version 2", "Texture \"gfx/dot\" 3\nAnim \"gfx/dot\" 1\nSubEffect \"v1\" 2\n"
                                          "TextString \"Hi\" font=\"Engine\" size= (100, 20) 4\n"
                                          "SpawnFromInitialEmissionPoint true"));
  ASSERT_EQ(v2->GetComponents().size(), 1u) << v2->GetError();
  const auto& c2 = Component(v2);
  ASSERT_EQ(c2.particleTypes.size(), 4u);
  EXPECT_EQ(c2.particleTypes[0].weight, 3);
  EXPECT_EQ(c2.particleTypes[2].kind, kParticleTypeSubEffect);
  ASSERT_TRUE(c2.particleTypes[3].text);
  EXPECT_EQ(c2.particleTypes[3].text->text, UnicodeString(u"Hi"));
  EXPECT_EQ(c2.particleTypes[3].text->fontName, "Engine");
  EXPECT_EQ(c2.particleTypes[3].text->size, Vector2(100, 20));
  EXPECT_TRUE(c2.spawnFromInitialEmissionPoint);
  EXPECT_FALSE(Component(world.Add("v2b", Effect("Version 2", ""))).spawnFromInitialEmissionPoint);

  struct Bad {
    const char* version;
    const char* key;
    const char* message;
  };
  // Keys of one version are unknown keys in the other. A text variable must be declared with $;
  // Tint is a colour, so $Tint is unknown.
  const Bad bad[] = {
      {"Version 2", "Texture \"gfx/dot\"", "Couldn't find expected integer expression."},
      {"Version 2", "AnimSequence \"gfx/dot\"", "Unknown key 'AnimSequence'"},
      {"Version 2", "FollowEmitter true", "Unknown key 'FollowEmitter'"},
      {"Version 1", "SubEffect \"x\" 1", "Unknown key 'SubEffect'"},
      {"Version 1", "TextString \"x\" font=\"Engine\" size=(1,1) 1", "Unknown key 'TextString'"},
      {"Version 2", "TextString $Nope font=\"Engine\" size=(1,1) 1",
       "TextString particle referenced an unknown variable name '$Nope' - variables must be declared in a "
       "\"Variables\" section at the top of the file."},
      {"Version 2", "TextString $Tint font=\"Engine\" size=(1,1) 1", "unknown variable name '$Tint'"},
  };
  for (const Bad& b : bad) {
    // Every case is given a Variables section that declares the colour Tint.
    const EffectDefinition* definition = world.Add("bad", Effect(b.version, b.key, "Variables { % Tint 1 2 3 }"));
    EXPECT_TRUE(definition->GetComponents().empty()) << b.key;
    EXPECT_NE(definition->GetError().find(b.message), std::string::npos) << b.key << ": " << definition->GetError();
  }
}

TEST_F(EffectFileTest, RepeatTimeMustBeZeroOrAtLeastOneHundredthOfASecond) {
  struct Case {
    const char* value;
    bool accepted;
    FloatInterval interval;
  };
  // 0, and any value from 0.01 up, is accepted; [0.001, 3] is refused for its lower end. An
  // accepted [0, 5] can still draw a value below 0.01 at play time, and ResetTimeline lifts that
  // value to kMinRepeatTime.
  const Case cases[] = {
      {"0", true, FloatInterval(0.0f)},          {"[0, 5]", true, FloatInterval(0.0f, 5.0f)},
      {"[0.01, 0.01]", true, FloatInterval(0.01f)}, {"0.005", false, {}},
      {"-1", false, {}},                         {"[0.001, 3]", false, {}},
  };
  for (const Case& c : cases) {
    const EffectDefinition* definition = world.Add("repeat", Effect("", std::string("RepeatTime ") + c.value));
    ASSERT_EQ(definition->GetComponents().size(), c.accepted ? 1u : 0u) << c.value;
    if (c.accepted) {
      EXPECT_EQ(Component(definition).repeatTime, c.interval) << c.value;
    } else {
      EXPECT_NE(definition->GetError().find("RepeatTime must be at least 0.01 seconds."), std::string::npos)
          << definition->GetError();
    }
  }
  // A single value is quoted as an interval with equal ends.
  const EffectDefinition* shown = world.Add("shown", Effect("", "RepeatTime 0.005"));
  EXPECT_NE(shown->GetError().find("Illegal RepeatTime '[ 0.005, 0.005 ]'"), std::string::npos) << shown->GetError();
}

TEST_F(EffectFileTest, ASpawningComponentWithoutAUsableWeightIsRefused) {
  world.files.Add("gfx/dot.png");
  const std::string spawn = "EmitterEvents { SpawnParticles { count 5 } }\n";
  struct Case {
    std::string keys;
    bool accepted;
  };
  // A spawning component needs a type it can pick. Weight 0 alone is refused, and a negative
  // weight is refused even beside a positive one.
  const Case cases[] = {
      {spawn, false},                                   // no type at all
      {spawn + "Texture \"gfx/dot\" 0", false},         // only weight 0
      {spawn + "Texture \"gfx/dot\" -2\nTexture \"gfx/dot\" 3", false},
      {spawn + "Texture \"gfx/dot\" 0\nTexture \"gfx/dot\" 1", true},
      {"Texture \"gfx/dot\" 0", true},                  // spawns nothing: no choice needed
  };
  for (const Case& c : cases) {
    const EffectDefinition* definition = world.Add("w", Effect("Version 2", c.keys));
    EXPECT_EQ(definition->GetComponents().size(), c.accepted ? 1u : 0u) << c.keys << definition->GetError();
  }
}

TEST_F(EffectFileTest, EmitterEventsAndTheirParameters) {
  const EffectDefinition* definition = world.Add("events", Effect("", R"(
    Texture "gfx/dot"
    EmitterEvents {
      SpawnParticles { delay [0.5, 1] duration 2 count [3, 4] speed 10 direction 90 direction [180, 0]
                       orientation 45 rotationalSpeed 360 spawnOffsetAbsX [-1, 1] spawnOffsetAbsY 2 }
      SpawnParticles { }
      Dynamics { absoluteAcceleration (0, 10)  delay [1, 2], absoluteAcceleration 5 6 }
      SignalEvents {
        event "PlaySound", string "Name" "Pop", float "Volume" 0.5
        delay 0.25, event "Custom", int "I" -3, uint "U" 7, double "D" 1.5, rgb "C" 1 2 3,
          rgba "C4" (1, 2, 3, 4), vector2 "V2" 1 2, vector3 "V3" 1 2 3, vector4 "V4" 1 2 3 4, int "I" 9
      }
      SignalEvents { }
    })"));
  ASSERT_EQ(definition->GetComponents().size(), 1u) << definition->GetError();
  const auto& c = Component(definition);
  ASSERT_EQ(c.spawnEvents.size(), 2u);
  const SpawnParticlesEvent& s = c.spawnEvents[0];
  EXPECT_EQ(s.delay, FloatInterval(0.5f, 1.0f));
  EXPECT_EQ(s.count, FloatInterval(3.0f, 4.0f));
  EXPECT_FLOAT_EQ(s.direction.min, 0.0f);  // the last "direction" counts, stored smaller first
  EXPECT_FLOAT_EQ(s.direction.max, 180.0f * kEffectDegreesToRadians);
  EXPECT_FLOAT_EQ(s.orientation.min, 45.0f * kEffectDegreesToRadians);
  EXPECT_FLOAT_EQ(s.rotationalSpeed.max, 360.0f * kEffectDegreesToRadians);
  // spawnOffsetAbsX fills offsetX and is not converted, since it is not an angle.
  EXPECT_EQ(s.offsetX, FloatInterval(-1.0f, 1.0f));
  EXPECT_EQ(c.spawnEvents[1].count, FloatInterval(1.0f));  // defaults
  ASSERT_EQ(c.dynamicsEvents.size(), 2u);
  EXPECT_EQ(c.dynamicsEvents[0].acceleration, Vector2(0, 10));
  EXPECT_EQ(c.dynamicsEvents[1].delay, FloatInterval(1.0f, 2.0f));
  // The empty SignalEvents block adds no event.
  ASSERT_EQ(c.signalEvents.size(), 2u);
  EXPECT_EQ(c.signalEvents[0].eventName, "PlaySound");
  std::string name;
  EXPECT_EQ(c.signalEvents[0].params.Get("Name", &name), NamedParams::kFound);
  EXPECT_EQ(name, "Pop");
  const NamedParams& p = c.signalEvents[1].params;
  int i = 0;
  unsigned u = 0;
  double d = 0;
  Rgba colour;
  Vector3 v3;
  std::array<float, 4> v4{};
  EXPECT_EQ(p.Get("I", &i), NamedParams::kFound);
  EXPECT_EQ(i, 9);  // a later parameter of the same name replaces the earlier one
  EXPECT_EQ(p.Get("U", &u), NamedParams::kFound);
  EXPECT_EQ(p.Get("D", &d), NamedParams::kFound);
  EXPECT_EQ(p.Get("C", &colour), NamedParams::kFound);
  // rgb gives alpha 255, while rgba keeps its fourth value.
  EXPECT_EQ(colour, Rgba(1, 2, 3, 255));
  EXPECT_EQ(p.Get("C4", &colour), NamedParams::kFound);
  EXPECT_EQ(colour, Rgba(1, 2, 3, 4));
  EXPECT_EQ(p.Get("V3", &v3), NamedParams::kFound);
  EXPECT_EQ(p.Get("V4", &v4), NamedParams::kFound);
  EXPECT_EQ(v4[3], 4.0f);

  struct Bad {
    const char* keys;
    const char* message;
  };
  // Unlike direction above, a count written twice is refused.
  const Bad bad[] = {
      {"EmitterEvents { Dynamics { gravity 1 2 } }", "\"absoluteAcceleration\" or other dynamic effect name"},
      {"EmitterEvents { SignalEvents { signal \"x\" } }", "\"event\""},
      {"EmitterEvents { SignalEvents { event \"x\", bool \"b\" 1 } }",
       "\"int\" or \"float\" or other event parameter data type"},
      {"EmitterEvents { SpawnParticles { count 1 count 2 } }", "more than once"},
  };
  for (const Bad& b : bad) {
    const EffectDefinition* broken = world.Add("broken", Effect("", b.keys));
    EXPECT_TRUE(broken->GetComponents().empty()) << b.keys;
    EXPECT_NE(broken->GetError().find(b.message), std::string::npos) << broken->GetError();
  }
}

TEST_F(EffectFileTest, ParticleCurves) {
  const EffectDefinition* definition = world.Add("curves", Effect("", R"(
    ParticleEvents {
      RGB { age 0, rgb 255 255 255 age 1, rgb 0 0 0 }
      Alpha { age 0, alpha 255 age 1, alpha 0 age 2, alpha 300 age 3, alpha -5 }
      Scale { age 0.2, scale 2 age 1, scale (1, 3) }
      MoveWithEmitter { age 0, moveWithEmitter 1 age 0.5, moveWithEmitter 0 }
    })"));
  ASSERT_EQ(definition->GetComponents().size(), 1u) << definition->GetError();
  const auto& c = Component(definition);
  // Alpha keys are clamped when read: 300 becomes 255 and -5 becomes 0.
  ASSERT_EQ(c.alphaKeys.size(), 4u);
  EXPECT_EQ(c.alphaKeys[2].alpha, 255);
  EXPECT_EQ(c.alphaKeys[3].alpha, 0);
  // Halfway from 255 to 0, the alpha curve gives 128 while the RGB curve gives 127, because each
  // truncates its own blend.
  EXPECT_EQ(ApplyAlphaCurve(Rgba::kWhite, c.alphaKeys, 0.5f).a, 128);
  EXPECT_EQ(EvaluateRgbCurve(c.rgbKeys, 0.5f), Rgba(127, 127, 127, 255));
  EXPECT_EQ(EvaluateRgbCurve(c.rgbKeys, -1.0f), Rgba(255, 255, 255, 255));
  EXPECT_EQ(EvaluateRgbCurve(c.rgbKeys, 7.0f), Rgba(0, 0, 0, 255));
  EXPECT_EQ(c.GetScaleAt(0.0f), Vector2(2, 2));  // before the first key: its value
  // 0.6 lies halfway between the keys at 0.2 and 1, so (2, 2) and (1, 3) blend to (1.5, 2.5). A
  // single scale value fills both axes.
  EXPECT_EQ(c.GetScaleAt(0.6f), Vector2(1.5f, 2.5f));
  // Halfway from 1 at age 0 to 0 at age 0.5.
  EXPECT_FLOAT_EQ(c.GetMoveWithEmitterAt(0.25f), 0.5f);
  // No keys: white, the colour's own alpha, scale 1, fraction 0.
  EXPECT_EQ(EvaluateRgbCurve({}, 0.3f), Rgba::kWhite);
  EXPECT_EQ(ApplyAlphaCurve(Rgba(1, 2, 3, 4), {}, 0.3f), Rgba(1, 2, 3, 4));
  // Keys listed with decreasing ages are not reordered.
  const std::vector<RgbKey> backwards{{1.0f, Rgba(0, 0, 0, 255), ""}, {0.0f, Rgba(255, 0, 0, 255), ""}};
  // The first key's age of 1 is already past 0.5, so the search stops there and returns that key's
  // black.
  EXPECT_EQ(EvaluateRgbCurve(backwards, 0.5f), Rgba(0, 0, 0, 255));

  // There is no Variables section, so %Tint names nothing.
  const EffectDefinition* bad = world.Add("bad", Effect("", "ParticleEvents { RGB { age 0, rgb %Tint } }"));
  EXPECT_TRUE(bad->GetComponents().empty());
  EXPECT_NE(bad->GetError().find("RGB key was assigned to an unknown variable name '%Tint'"), std::string::npos)
      << bad->GetError();
}

TEST_F(EffectFileTest, AnErrorKeepsTheComponentsReadBeforeIt) {
  const EffectDefinition* definition = world.Add(
      "partial", "EffectDefinition {\n EffectComponent ParticleEffect \"one\" { }\n"
                 " EffectComponent ParticleEffect \"two\" { BlendMode nope }\n"
                 " EffectComponent ParticleEffect \"three\" { }\n}\n");
  // The bad blend mode in two ends the read: two and three are dropped, and one stays.
  ASSERT_EQ(definition->GetComponents().size(), 1u);
  EXPECT_EQ(definition->GetComponents()[0]->GetName(), "one");
  const EffectDefinition* unknown =
      world.Add("unknown", "EffectDefinition {\n EffectComponent ParticleEffect \"one\" { }\n"
                           " EffectComponent Sound \"two\" { }\n}\n");
  // An unknown component type keeps the components before it, and the error names its line.
  EXPECT_EQ(unknown->GetComponents().size(), 1u);
  EXPECT_NE(unknown->GetError().find("Parse error in effects/unknown.effect, line 3: unknown EffectComponent type "
                                     "\"Sound\""),
            std::string::npos)
      << unknown->GetError();
  // The unclosed component is not kept, and the error is set.
  const EffectDefinition* cut = world.Add("cut", "EffectDefinition { EffectComponent ParticleEffect \"one\" {");
  EXPECT_TRUE(cut->GetComponents().empty());
  EXPECT_FALSE(cut->GetError().empty());
}

TEST_F(EffectFileTest, TheRegistryLoadsFilesByNameAndTheFirstByByteOrderWins) {
  world.files.Add("effects/bursts/Spark.effect", "EffectDefinition { EffectComponent ParticleEffect \"upper\" { } }");
  world.files.Add("effects/other/spark.effect", "EffectDefinition { EffectComponent ParticleEffect \"lower\" { } }");
  world.files.Add("effects/ball_burst_red.effect", "EffectDefinition { }");
  world.files.Add("effects/readme.txt", "not an effect");
  // The three .effect files load; readme.txt does not match the pattern.
  EXPECT_EQ(world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern()), 3);
  // Names match in any case. Of the two spark files, the one whose path sorts first by bytes,
  // effects/bursts/Spark.effect, wins.
  for (const char* name : {"spark", "SPARK", "Spark"}) {
    const EffectDefinition* found = world.effects.FindEffectDefinition(name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetComponents()[0]->GetName(), "upper");
  }
  EXPECT_NE(world.effects.FindEffectDefinition("ball_burst_red"), nullptr);
  EXPECT_EQ(world.effects.FindEffectDefinition("readme"), nullptr);
  // Only the folder and the last extension are stripped.
  EXPECT_EQ(EffectNameFromPath("effects/a/b.c.effect"), "b.c");
}

TEST_F(EffectFileTest, ReloadEffectsStopsEverythingAndReadsTheFilesAgain) {
  world.files.Add("effects/long.effect",
                  "EffectDefinition { EffectComponent ParticleEffect \"c\" { RepeatTime 1 Texture \"gfx/dot\" EmitterEvents { "
                  "SpawnParticles { } } } }");
  world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern());
  int cooked = 0;
  EventConnection connection =
      EventSystem::Get().RegisterHandler("CookAssets", [&](const NamedParams&) { ++cooked; });
  // Two emitters play the same effect, the second by a differently cased name.
  EffectEmitter a, b;
  a.PlayEffect("long");
  b.PlayEffect("LONG");
  a.Update(0.1);
  EXPECT_EQ(world.effects.GetEffectCount(), 2);
  EXPECT_EQ(world.effects.GetEmitterCount(), 2);
  // Reloading fires CookAssets once and stops both played effects, while the emitters stay
  // registered and can play again.
  EXPECT_EQ(world.effects.ReloadEffects(), 1);
  connection.disconnect();
  EXPECT_EQ(cooked, 1);
  EXPECT_EQ(world.effects.GetEffectCount(), 0);
  EXPECT_EQ(world.effects.GetEmitterCount(), 2);
  a.PlayEffect("long");
  EXPECT_EQ(a.GetEffectCount(), 1u);
}

TEST_F(EffectFileTest, SubEffectLoopsAreBrokenAfterLoading) {
  const std::string head = "Version 2 EffectDefinition { EffectComponent ParticleEffect \"c\" { ";
  // a plays b, b plays c and a, c plays itself, and d plays a and c.
  world.files.Add("effects/a.effect", head + "SubEffect \"b\" 1 EmitterEvents { SpawnParticles { } } } }");
  world.files.Add("effects/b.effect", head + "SubEffect \"c\" 1 SubEffect \"a\" 1 EmitterEvents { SpawnParticles { } } } }");
  world.files.Add("effects/c.effect", head + "SubEffect \"c\" 1 EmitterEvents { SpawnParticles { } } } }");
  world.files.Add("effects/d.effect", head + "SubEffect \"a\" 1 SubEffect \"c\" 1 EmitterEvents { SpawnParticles { } } } }");
  LogCapture log;
  // The loops are broken during loading, and each dropped link is logged.
  world.effects.LoadEffectFiles(world.effects.GetEffectFolder(), world.effects.GetFilePattern());
  auto types = [&](const char* name) {
    std::vector<std::string> names;
    for (const auto& t : Component(world.effects.FindEffectDefinition(name)).particleTypes) names.push_back(t.name);
    return names;
  };
  EXPECT_EQ(types("a"), std::vector<std::string>{"b"});
  EXPECT_EQ(types("b"), std::vector<std::string>{"c"});  // b -> a closed the loop a -> b -> a
  EXPECT_TRUE(types("c").empty());                      // c played itself
  EXPECT_EQ(types("d"), (std::vector<std::string>{"a", "c"}));  // no loop through d
  EXPECT_TRUE(log.Contains("Effect 'b' (component 'c') would play itself again through its sub-effect 'a'"))
      << log.All();
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

TEST_F(EffectFileTest, ShutdownStopsTheEffectsOfEmittersThatOutliveIt) {
  world.files.Add("gfx/dot.png");
  // RepeatTime 1 keeps the effect running until it is stopped.
  world.Add("dots", Effect("", "Texture \"gfx/dot\" RepeatTime 1 EmitterEvents { SpawnParticles { } }"));
  EffectEmitter emitter;
  emitter.PlayEffect("dots");
  emitter.Update(0.1);
  // Shutdown stops the effects of emitters that still exist and forgets every definition, so later
  // updates and plays find nothing.
  world.effects.Shutdown();
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
  EXPECT_EQ(world.effects.FindEffectDefinition("dots"), nullptr);
  emitter.Update(0.1);  // nothing left to run
  emitter.PlayEffect("dots");
  EXPECT_EQ(emitter.GetEffectCount(), 0u);
}

}  // namespace
}  // namespace tesk
