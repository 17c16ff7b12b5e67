// Placeables: drawing relative to a parent, turning about a pivot, tiled
// and scrolling texture windows, the high-detail switch and the render
// command they queue.
#include <gtest/gtest.h>

#include <cmath>

#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/MapTestSupport.h"

namespace tesk {
namespace {

using maptest::MapFixture;

class PlaceableTest : public MapFixture {};

TEST_F(PlaceableTest, AChildTakesItsParentsPositionScaleRotationAndLayerOnly) {
  auto reader = Read(R"(
Placeable { name grand pos 1000 1000 scale 10 rotationDegrees 45 }
Placeable { name post pos 100 200 scale 2 rotationDegrees 30 drawLayer BackgroundBalls depth 4 }
Placeable { name flame parent inFront post pos 0 -40 scale 0.5 rotationDegrees 10 drawLayer AboveEverything }
Placeable { name spark parent behind flame pos 3 3 }
)");
  const auto& p = reader->GetPlaceables();
  const Placeable::SpritePlacement flame = p[2]->ComputeSpritePlacement();
  EXPECT_EQ(flame.centre, Vector2(100, 160));
  EXPECT_EQ(flame.scale, 1.0f);
  EXPECT_EQ(flame.rotationDegrees, 40.0f);
  EXPECT_EQ(p[2]->GetDefinition().drawLayer, BackgroundBalls);
  // The grandchild: only its parent's own (relative) values count.
  const Placeable::SpritePlacement spark = p[3]->ComputeSpritePlacement();
  EXPECT_EQ(spark.centre, Vector2(3, -37));
  EXPECT_EQ(spark.scale, 0.5f);
  EXPECT_EQ(spark.rotationDegrees, 10.0f);
  EXPECT_EQ(p[3]->GetDefinition().drawLayer, BackgroundBalls);
}

TEST_F(PlaceableTest, RotationTurnsAboutThePivot) {
  struct Case {
    const char* block;
    Vector2 centre;
  } cases[] = {
      // No pivot: turns about its centre.
      {"pos 100 100 size 40 20 rotationDegrees 90", Vector2(100, 100)},
      // A pivot 20 units right: a quarter turn (clockwise on the screen, as
      // the renderer turns the quad) swings the centre up about it.
      {"pos 100 100 size 40 20 rotationDegrees 90 originOffset 20 0", Vector2(120, 80)},
      {"pos 100 100 size 40 20 rotationDegrees 180 originOffset 20 0", Vector2(140, 100)},
      // No rotation: the pivot changes nothing.
      {"pos 100 100 size 40 20 originOffset 20 0", Vector2(100, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    auto reader = Read(std::string("Placeable { name p ") + c.block + " }");
    const Vector2 centre = reader->GetPlaceables()[0]->ComputeSpritePlacement().centre;
    EXPECT_NEAR(centre.x, c.centre.x, 1e-3);
    EXPECT_NEAR(centre.y, c.centre.y, 1e-3);
  }
}

TEST_F(PlaceableTest, TilingScalingAndScrollingTheTextureWindow) {
  textures.size = 32;
  auto reader = Read(R"(
Placeable { name tiled texture gfx/water size 128 64 TextureParameters { tile on } }
Placeable { name half texture gfx/water size 128 64 TextureParameters { tile yes scale 0.5 } }
Placeable { name flowing texture gfx/water size 910 120 TextureParameters { tile off scrollVelocity 0.1 0 } }
Placeable { name natural texture gfx/water }
)");
  const auto& p = reader->GetPlaceables();
  EXPECT_EQ(p[0]->ComputeSpritePlacement().uvMax, Vector2(4, 2));
  EXPECT_EQ(p[1]->ComputeSpritePlacement().uvMin, Vector2(0, 0));
  EXPECT_EQ(p[1]->ComputeSpritePlacement().uvMax, Vector2(2, 1));
  EXPECT_EQ(p[2]->ComputeSpritePlacement().uvMax, Vector2(1, 1));
  for (int i = 0; i < 25; ++i) p[2]->Update(0.1);
  // Both corners move, without bound.
  EXPECT_NEAR(p[2]->GetDefinition().textureParameters.uvMin.x, 0.25f, 1e-5);
  EXPECT_NEAR(p[2]->GetDefinition().textureParameters.uvMax.x, 1.25f, 1e-5);
  EXPECT_EQ(p[2]->GetDefinition().textureParameters.uvMax.y, 1.0f);
  // Without a size it takes the frame's.
  EXPECT_EQ(p[3]->GetDefinition().size, Vector2(32, 32));
}

TEST_F(PlaceableTest, OneCommandInItsPassAndDepthUnlessHighDetailIsOff) {
  auto reader = Read(R"(
Placeable { name a drawLayer Reflections depth 2 }
Placeable { name b HighDetailOnly drawLayer MidgroundBalls depth -1 }
)");
  const float saved = DetailLevel.Get();
  for (float level : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(level);
    DetailLevel = level;
    RenderQueue queue;
    for (const auto& placeable : reader->GetPlaceables()) placeable->EnqueueDraw(queue);
    ASSERT_EQ(queue.GetCount(), level < 1.0f ? 1u : 2u);
    const RenderQueue::RenderCommand& a = *queue.GetCommands()[0];
    EXPECT_EQ(a.GetPass(), Reflections);
    EXPECT_EQ(a.GetDepth(), 2.0f);
    EXPECT_STREQ(a.GetGroup(), "Placeables");
    // The reflections pass of a map without reflections is dropped whole.
    queue.RemovePass(Reflections);
    EXPECT_EQ(queue.GetCount(), level < 1.0f ? 0u : 1u);
  }
  DetailLevel = saved;
}

}  // namespace
}  // namespace tesk
