// The placeables file: its top-level words, the keys of a Placeable block,
// the kinds of objects it builds, and what a cut-off file does.
#include <gtest/gtest.h>

#include "engine/core/TeskException.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "game/playfield/Mushroom.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/tests/MapTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using maptest::MapFixture;

// Adds nothing to MapFixture: each test reads its text through the fixture's Read, and the anims
// instance counter checked below comes from the fixture too.
class PlaceablesFileTest : public MapFixture {};

TEST_F(PlaceablesFileTest, TopLevelWordsSpawnPointsWaterAndReflections) {
  testing::LogCapture log;
  // The spawn block holds three pos keys: a literal pair, the named point "gate" and the unknown
  // name "nowhere". The unknown name logs an error but still adds a point, at (0, 0), so the list
  // has three entries.
  auto reader = Read(
      "SpawnPoints { pos 200 150\n pos \"gate\"\n pos \"nowhere\"\n size 3 }\n"
      "Water 40 90 120 128\n"
      "Bogus { ignored { nested } }\n"
      "Reflections 2\n");
  ASSERT_EQ(reader->GetSpawnPoints().size(), 3u);
  EXPECT_EQ(reader->GetSpawnPoints()[0], Vector2(200, 150));
  EXPECT_EQ(reader->GetSpawnPoints()[1], Vector2(150, 320));
  EXPECT_EQ(reader->GetSpawnPoints()[2], Vector2(0, 0));
  // "size" is no key of a spawn block and its value is read as a key in turn.
  EXPECT_TRUE(log.Contains("Error line 4, unexpected key 3 found for parseable."));
  // Water takes red, green, blue and alpha in that order; with only three numbers the alpha is
  // 255, as the last check below shows.
  EXPECT_EQ(reader->GetWaterColour(), Rgba(40, 90, 120, 128));
  EXPECT_TRUE(reader->GetReflections());
  EXPECT_TRUE(log.Contains("Error line 3, could not find named point 'nowhere'."));
  EXPECT_TRUE(log.Contains("Error line 4, unexpected key size found for parseable."));
  // The unknown top-level word Bogus is logged. Its whole braced block, nested braces included, is
  // skipped, so the Reflections word after it is still read.
  EXPECT_TRUE(log.Contains("Error line 6: Unexpected token Bogus while parsing Placeables map file."));

  // An empty file leaves reflections on, and a value of 0 turns them off.
  EXPECT_FALSE(Read("Reflections 0")->GetReflections());
  EXPECT_TRUE(Read("")->GetReflections());
  EXPECT_EQ(Read("Water 1 2 3")->GetWaterColour(), Rgba(1, 2, 3, 255));
}

TEST_F(PlaceablesFileTest, PlaceableKeys) {
  testing::LogCapture log;
  auto reader = Read(R"(Placeable {
  name reed
  texture /gfx/reed
  effect reed_sparkle
  pos "gate"
  originOffset 4 5
  size 64 32
  rotationDegrees 30
  scale 2
  tint 255 220 180
  blendMode Add
  depth 3
  drawLayer foregroundaboveballs
  trackSectionLink A
  trackSectionLink B
  TextureParameters { tile on scrollVelocity 0.05 0 scale 0.5 rotationDegrees 9
    wobble 1
  }
  HighDetailOnly
  sparkle 12
}
Placeable { offset 7 8 drawLayer Sideways blendMode Glow anim blink texture gfx/reed }
Placeable { texture gfx/water anim glow }
)");
  ASSERT_EQ(reader->GetPlaceables().size(), 3u);
  const PlaceableDefinition& d = reader->GetPlaceables()[0]->GetDefinition();
  EXPECT_EQ(d.name, "reed");
  ASSERT_NE(d.anim, nullptr);
  // A texture key builds an animation playback as well; its sequence takes the texture path
  // without the leading slash.
  EXPECT_EQ(d.anim->sequence->GetName(), "gfx/reed");
  EXPECT_EQ(d.position, Vector2(150, 320));
  EXPECT_EQ(d.originOffset, Vector2(4, 5));
  EXPECT_EQ(d.size, Vector2(64, 32));
  EXPECT_EQ(d.rotationDegrees, 30.0f);
  EXPECT_EQ(d.scale, 2.0f);
  // A tint with three values gets an alpha of 255.
  EXPECT_EQ(d.tint, Rgba(255, 220, 180, 255));
  // Add blending is source alpha over one. The second block's defaults below are source alpha over
  // inverse source alpha.
  EXPECT_EQ(d.sourceBlend, BLEND_SRC_ALPHA);
  EXPECT_EQ(d.destinationBlend, BLEND_ONE);
  EXPECT_EQ(d.depth, 3.0f);
  // Draw layer names match in any case: "foregroundaboveballs" gives ForegroundAboveBalls.
  EXPECT_EQ(d.drawLayer, ForegroundAboveBalls);
  // A second trackSectionLink replaces the first, and the replacement is logged as an error.
  EXPECT_EQ(d.trackSectionLink, "B");
  EXPECT_TRUE(d.textureParameters.tile);
  EXPECT_EQ(d.textureParameters.scrollVelocity, Vector2(0.05f, 0.0f));
  EXPECT_EQ(d.textureParameters.scale, 0.5f);
  EXPECT_EQ(d.textureParameters.rotationDegrees, 9.0f);
  // Tiled over 64 x 32 with a 32 x 32 picture: the window is 2 by 1.
  EXPECT_EQ(d.textureParameters.uvMax, Vector2(2, 1));
  EXPECT_TRUE(d.highDetailOnly);
  EXPECT_TRUE(log.Contains("Error line 15, there are two trackSectionLinks for placeable 'reed', overriding with new one."));
  EXPECT_TRUE(log.Contains("Error line 17, unexpected key 'wobble' found in texture parameters block for parseable."));
  EXPECT_TRUE(log.Contains("Error line 20, unexpected key 'sparkle' found for parseable."));

  // Unknown draw layer and blend mode: logged, defaults kept; texture after
  // anim: warned, the texture wins; a block without a name is numbered.
  const PlaceableDefinition& second = reader->GetPlaceables()[1]->GetDefinition();
  // The offset key sets the position in the same way as pos.
  EXPECT_EQ(second.position, Vector2(7, 8));
  // After an invalid draw layer or blend mode, the defaults stay: AboveGameplay and alpha
  // blending.
  EXPECT_EQ(second.drawLayer, AboveGameplay);
  EXPECT_EQ(second.sourceBlend, BLEND_SRC_ALPHA);
  EXPECT_EQ(second.destinationBlend, BLEND_INV_SRC_ALPHA);
  EXPECT_EQ(second.anim->sequence->GetName(), "gfx/reed");
  // Unnamed blocks are numbered from 0 in file order. Their errors quote an empty name, because
  // the number is given only once the block ends.
  EXPECT_EQ(second.name, "Placeable0");
  EXPECT_TRUE(log.Contains("Error line 22, invalid draw layer 'Sideways' for placeable ''."));
  EXPECT_TRUE(log.Contains("Error line 22, invalid blend mode 'Glow' for placeable ''."));
  EXPECT_TRUE(log.Contains("Warning line 22, texture 'gfx/reed' specified when an anim was already defined for placeable ''."));
  EXPECT_TRUE(log.Contains("No name specified for placeable, assigning name 'Placeable0'."));
  // An anim after a texture: warned, the anim wins.
  const PlaceableDefinition& third = reader->GetPlaceables()[2]->GetDefinition();
  EXPECT_EQ(third.anim->sequence->GetName(), "glow");
  EXPECT_EQ(third.name, "Placeable1");
  // The playbacks that were replaced were given back.
  EXPECT_EQ(anims.GetInstanceCount(), 3u);
}

TEST_F(PlaceablesFileTest, TextureNamesThatLeaveTheDataAreRefused) {
  testing::LogCapture log;
  auto reader = Read("Placeable { name a texture ../../etc/passwd }\nPlaceable { name b texture gfx/../../x }\n");
  // A refused texture builds no playback, so anim stays null. A ".." climb is caught both at the
  // start of the name and after a real folder.
  for (const auto& placeable : reader->GetPlaceables()) EXPECT_EQ(placeable->GetDefinition().anim, nullptr);
  EXPECT_TRUE(log.Contains("Error line 1, texture '../../etc/passwd' of placeable 'a' lies outside the game data."));
  EXPECT_TRUE(log.Contains("Error line 2, texture 'gfx/../../x' of placeable 'b' lies outside the game data."));
}

TEST_F(PlaceablesFileTest, ParentsGiveLayerAndDepth) {
  testing::LogCapture log;
  auto reader = Read(R"(
Placeable { name post depth 5 drawLayer BackgroundBalls }
Placeable { name flame parent inFront post drawLayer AboveEverything }
Placeable { name smoke parent behind POST }
Placeable { name early parent inFront later }
Placeable { name later }
Placeable { name pinned parent behind post depth 0.5 }
)");
  const auto& p = reader->GetPlaceables();
  ASSERT_EQ(p.size(), 6u);
  // The parent is found by the name given after the inFront or behind word.
  EXPECT_EQ(p[1]->GetDefinition().parent, p[0].get());
  // inFront puts the child at one less than the parent's depth (5 gives 4); behind adds one (5
  // gives 6, below).
  EXPECT_EQ(p[1]->GetDefinition().depth, 4.0f);
  // The child's own drawLayer AboveEverything gives way to the parent's BackgroundBalls.
  EXPECT_EQ(p[1]->GetDefinition().drawLayer, BackgroundBalls);
  // "POST" finds "post", so parent names match in any case.
  EXPECT_EQ(p[2]->GetDefinition().depth, 6.0f);
  // A parent has to come earlier in the file: "later" is not yet known, so the link stays null and
  // an error is logged.
  EXPECT_EQ(p[3]->GetDefinition().parent, nullptr);
  EXPECT_TRUE(log.Contains("Error line 5, could not find parent 'later' for parseable 'early'."));
  // A depth after the parent key replaces the parent's.
  EXPECT_EQ(p[5]->GetDefinition().depth, 0.5f);
}

TEST_F(PlaceablesFileTest, KindsOfObjects) {
  auto track = tracktest::MakeTrack(tracktest::kSplit);
  testing::LogCapture log;
  auto reader = Read(R"(
Placeable { name pyramid_tip anim glow trackSectionLink J }
Placeable { name pyramid_tip Actions { Main { Wait time=1
} } }
Placeable { name mushroom trackSectionLink L1 }
Placeable { name jar trackSectionLink L0 MushroomData { fullMushroomTexture gfx/jar row 2
  colour 3
} }
Placeable { name mushroom trackSectionLink J }
Placeable { name lost MushroomData { row 1 } }
Placeable { Actions { Main { Wait time=1
} } tint 1 2 3 }
Placeable { name plain }
)",
                     track.get());
  const auto& p = reader->GetPlaceables();
  ASSERT_EQ(p.size(), 8u);
  // The name pyramid_tip without an Actions block makes a Pyramid.
  EXPECT_NE(dynamic_cast<Pyramid*>(p[0].get()), nullptr);
  EXPECT_EQ(dynamic_cast<Pyramid*>(p[1].get()), nullptr);
  // With an Actions block, the same name gives a ScriptedPlaceable instead of a Pyramid.
  EXPECT_NE(dynamic_cast<ScriptedPlaceable*>(p[1].get()), nullptr);
  // The name "mushroom" linked to the switch leg L1 makes a Mushroom with default data: row 0 and
  // no full texture.
  auto* byName = dynamic_cast<Mushroom*>(p[2].get());
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetData().row, 0);
  EXPECT_EQ(byName->GetData().fullMushroomTexture, "");
  // A MushroomData block on a leg-linked placeable makes a Mushroom whatever its name, with the
  // row and texture from the block.
  auto* byData = dynamic_cast<Mushroom*>(p[3].get());
  ASSERT_NE(byData, nullptr);
  EXPECT_EQ(byData->GetData().row, 2);
  EXPECT_EQ(byData->GetData().fullMushroomTexture, "gfx/jar");
  EXPECT_TRUE(log.Contains("Error line 7, unexpected key 'colour' found in mushroom parameters block for parseable."));
  // Mushrooms on no switch leg stay plain placeables.
  EXPECT_EQ(dynamic_cast<Mushroom*>(p[4].get()), nullptr);
  // "lost" has mushroom data but no trackSectionLink, so it stays plain.
  EXPECT_EQ(dynamic_cast<Mushroom*>(p[5].get()), nullptr);
  EXPECT_TRUE(log.Contains("Error line 9, mushroom 'mushroom' names no switch leg in its trackSectionLink 'J'; it stays a "
                           "plain placeable."));
  // Keys after Actions are refused; the scripted object keeps its empty name.
  EXPECT_EQ(p[6]->GetDefinition().tint, Rgba(255, 255, 255, 255));
  // The error still announces "Placeable0", yet the scripted object's name stays empty.
  EXPECT_EQ(p[6]->GetName(), "");
  EXPECT_TRUE(log.Contains("The Actions block must come last, move all key/values from tint down above the Actions block."));
  EXPECT_TRUE(log.Contains("No name specified for placeable, assigning name 'Placeable0'."));
  // Lookup by name ignores case.
  EXPECT_EQ(reader->FindPlaceableByName("PLAIN"), p[7].get());
  // The announced name "Placeable0" is not found by lookup.
  EXPECT_EQ(reader->FindPlaceableByName("Placeable0"), nullptr);
}

// Every cut of a small file ends with an error naming the file and a line,
// and nothing the reader built outlives it.
TEST_F(PlaceablesFileTest, EveryTruncationEndsWithALineNumberedError) {
  auto track = tracktest::MakeTrack(tracktest::kSplit);
  const std::string text = R"(SpawnPoints { pos 10 20 }
Placeable {
  name bird
  anim glow
  trackSectionLink J
  Collision { disc offset=(0,-4) radius=22 }
  TextureParameters { tile off }
  Actions {
    Main { Wait minTime=1 maxTime=2
           Rotate type=oscillate degrees=10 }
    OnTrainEnter { PlayEffect name=scatter }
  }
}
Placeable { name jar trackSectionLink L1 MushroomData { row 2 } }
Water 1 2 3 4
)";
  // The full text reads without an exception; the reader it returns is dropped at once.
  EXPECT_NO_THROW(Read(text, track.get()));
  // The instance count is taken after the full read, so every later cut must leave the count where
  // it was.
  const std::size_t instancesBefore = anims.GetInstanceCount();
  int errors = 0;
  // Tries every prefix, from the empty one up to one character short of the whole text.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    try {
      // The reader dies at the end of the try block. A throw during reading must also give back
      // the playbacks made so far.
      auto reader = Read(part, track.get());
    } catch (const TeskException& e) {
      ++errors;
      // rfind with position 0 tests for a prefix: the message has to start with the file path and
      // the "(" that opens the line number.
      EXPECT_EQ(e.GetMessage().rfind("maps/test/Placeables.txt(", 0), 0u) << e.GetMessage();
    }
    EXPECT_EQ(anims.GetInstanceCount(), instancesBefore) << "cut at " << cut;
    // The cut mushroom never stays on the switch's lockers.
    EXPECT_TRUE(track->GetSwitches()[0]->GetLockers().empty());
  }
  // Many cuts fall between whole blocks and read without error; more than 100 of the cuts must
  // still throw.
  EXPECT_GT(errors, 100);
  try {
    Read("Placeable {\n name x\n Collision {\n disc radius=1\n", track.get());
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage(), "maps/test/Placeables.txt(5): missing } of the block opened on line 3.");
  }
}

TEST(MapInfo, NameAndUnknownWords) {
  testing::LogCapture log;
  std::string name = "folder";
  // MapName replaces the folder name with its quoted value. Each unknown word is logged on its
  // own, so both Author and Kim are reported.
  ReadMapInfoText("MapName \"Ember Vale\"\nAuthor Kim\n", "MapInfo.txt", name);
  EXPECT_EQ(name, "Ember Vale");
  EXPECT_TRUE(log.Contains("Unknown map info parameter Author"));
  EXPECT_TRUE(log.Contains("Unknown map info parameter Kim"));
  // A quote that is never closed throws.
  EXPECT_THROW(ReadMapInfoText("MapName \"cut", "MapInfo.txt", name), TeskException);
}

}  // namespace
}  // namespace tesk
