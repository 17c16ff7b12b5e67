// Collision discs: the "Collision" block reader, the disc and rectangle
// sweeps and the bounding box of a collideable.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/ParseBuffer.h"
#include "game/playfield/CollisionDisc.h"
#include "game/playfield/GameObject.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// kThrowSyntaxErrors makes a broken block throw SyntaxErrorException. Unknown keys and shapes, as
// the cases below show, only log an error, and reading goes on.
std::vector<CollisionDisc> Read(const std::string& text) {
  ParseBuffer buffer(text, "t.txt", ParseBuffer::kThrowSyntaxErrors);
  return ReadCollisionData(buffer);
}

// An offset defaults to (0, 0) and may be written with or without parentheses. A blank before "="
// logs the key as unknown, and the disc keeps radius 0. A key on its own line is read as a shape
// word. An unknown shape is logged and the disc after it is still read.
TEST(CollisionData, BlocksOfDiscs) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<CollisionDisc> discs;
    std::vector<std::string> errors;
  } cases[] = {
      {"empty", "{ }", {}, {}},
      {"two discs", "{\n disc offset=(0, -4) radius=22\n disc radius=10\n}",
       {{Vector2(0, -4), 22.0f}, {Vector2(0, 0), 10.0f}}, {}},
      {"keys in any order, last wins", "{\n disc radius=3 offset=1,2 radius=5\n}", {{Vector2(1, 2), 5.0f}}, {}},
      {"a blank before = makes the key unknown", "{\n disc radius = 10\n}",
       {{Vector2(0, 0), 0.0f}},
       {"Error line 2, reading in collision data for collideable, unkown disc key radius ."}},
      {"keys on the next line are another shape word", "{\n disc radius=10\n offset=(1,2)\n}",
       {{Vector2(0, 0), 10.0f}},
       {"Error line 3, reading in collision data for collideable, unkown bounding volume offset=(1,2)."}},
      {"unknown shape", "{\n box size=3\n disc radius=1\n}", {{Vector2(0, 0), 1.0f}},
       {"Error line 2, reading in collision data for collideable, unkown bounding volume box."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture for each case keeps each case's errors apart.
    testing::LogCapture log;
    const std::vector<CollisionDisc> discs = Read(c.text);
    // ASSERT ends the case before the loop could index past the shorter list.
    ASSERT_EQ(discs.size(), c.discs.size());
    for (std::size_t i = 0; i < discs.size(); ++i) {
      EXPECT_EQ(discs[i].offset, c.discs[i].offset);
      EXPECT_EQ(discs[i].radius, c.discs[i].radius);
    }
    EXPECT_EQ(log.Errors(), c.errors);
  }
}

TEST(CollisionData, CutOffBlocksAndBadNumbersAreSyntaxErrors) {
  // A block never closed, a lone "{", a missing "{", a radius that is not a number, and a key cut
  // off at the end of the text all throw.
  for (const char* text : {"{\n disc radius=10\n", "{", "disc radius=1 }", "{\n disc radius=x\n}", "{\n disc radius"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Read(text), SyntaxErrorException);
  }
  try {
    Read("{\n disc radius=10\n disc offset=(1,1)\n");
    FAIL();
  } catch (const SyntaxErrorException& e) {
    // The message names the line where the unclosed block began.
    EXPECT_EQ(e.GetMessage(), "missing } of the block opened on line 1.");
  }
}

// A collideable whose position and velocity the tests set directly.
class Body : public GameObjectCollideable {
 public:
  Vector2 position, velocity;
  Vector2 GetPosition() const override { return position; }
  Vector2 GetVelocity() const override { return velocity; }
};

// TestCollision gives the fraction of the time step before first contact, from 0 to 1.
TEST(Collideable, DiscSweepTakesTheEarliestDisc) {
  Body body;
  body.position = Vector2(100, 100);
  // No discs: never touches.
  EXPECT_EQ(body.TestCollision(Vector2(100, 100), 5.0f, Vector2(), 1.0), 1.0f);
  // The disc centres are at y 100 and y 50. Coming from y 200, the shot meets the one at y 100
  // first.
  body.AddCollisionDisc(10.0f, Vector2(0, 0));
  body.AddCollisionDisc(10.0f, Vector2(0, -50));
  // A shot coming up from below meets the lower disc first: from y 200 at
  // 100 units per second over one second, contact at y 115 (radii 10 + 5).
  EXPECT_NEAR(body.TestCollision(Vector2(100, 200), 5.0f, Vector2(0, -100), 1.0), 0.85f, 1e-4);
  // Already overlapping: 0; passing by: 1.
  EXPECT_EQ(body.TestCollision(Vector2(105, 100), 5.0f, Vector2(0, -100), 1.0), 0.0f);
  // The shot is 200 units to the side, out of reach on a vertical path.
  EXPECT_EQ(body.TestCollision(Vector2(300, 200), 5.0f, Vector2(0, -100), 1.0), 1.0f);
  // The object's own movement counts too.
  body.velocity = Vector2(0, 100);
  // The shot is still and the body moves down at 100, so the relative motion, and so the 0.85, are
  // the same as before.
  EXPECT_NEAR(body.TestCollision(Vector2(100, 200), 5.0f, Vector2(0, 0), 1.0), 0.85f, 1e-4);
}

TEST(Collideable, RectangleSweepAndInsideTest) {
  Body body;
  const AABB2d rect(0, 400, 100, 420);
  // TestCollisionWithRect gives the same kind of fraction against the rectangle from (0,400) to
  // (100,420).
  EXPECT_EQ(body.TestCollisionWithRect(rect, 1.0), 1.0f);  // no discs
  body.AddCollisionDisc(10.0f, Vector2(0, 0));
  body.position = Vector2(50, 300);
  body.velocity = Vector2(0, 200);
  // Falls onto the top edge: touches at y 390, after 90 of 200 units.
  EXPECT_NEAR(body.TestCollisionWithRect(rect, 1.0), 0.45f, 1e-4);
  // A centre inside the rectangle that crosses no edge: 0.
  const AABB2d big(0, 0, 500, 500);
  body.velocity = Vector2(1, 0);
  EXPECT_EQ(body.TestCollisionWithRect(big, 1.0), 0.0f);
  // Far away and still: 1.
  body.position = Vector2(800, 100);
  body.velocity = Vector2();
  EXPECT_EQ(body.TestCollisionWithRect(rect, 1.0), 1.0f);
}

// Without discs the box is inverted, with mins at the largest float and maxs at its negative, so
// any first disc replaces both. The disc at (10,20) with radius 5 spans x 5..15 and y 15..25. The
// one at (30,-10) with radius 2 spans x 28..32 and y -12..-8. Together they give (5,-12) to
// (32,25).
TEST(Collideable, BoundsHoldEveryDiscAndAreInvertedWithoutDiscs) {
  Body body;
  const AABB2d empty = body.GetCollisionBounds();
  EXPECT_EQ(empty.mins.x, std::numeric_limits<float>::max());
  EXPECT_EQ(empty.maxs.x, -std::numeric_limits<float>::max());
  body.position = Vector2(10, 20);
  body.AddCollisionDisc(5.0f, Vector2(0, 0));
  body.AddCollisionDisc(2.0f, Vector2(20, -30));
  const AABB2d box = body.GetCollisionBounds();
  EXPECT_EQ(box.mins, Vector2(5, -12));
  EXPECT_EQ(box.maxs, Vector2(32, 25));
}

}  // namespace
}  // namespace tesk
