// The falling powerups: their body by level, their shape and fall, how they
// are drawn, and what a won or lost game does to one still in the air.

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/powerups/FallingCatchablePowerups.h"
#include "game/powerups/tests/PowerupTestSupport.h"

namespace tesk {
namespace {

using powertest::RuleBlock;
using shootertest::EventLog;

class FallingPowerupTest : public powertest::PowerupFixture {
 protected:
  FallingPowerupTest() {
    s_isTwoPlayerGame = 0;
    Read(RuleBlock("Slow", "blue", 1, 6, "UnderlayIcon gfx/icons/under\n") + RuleBlock("ColorBomb", "red", 1, 1) +
         RuleBlock("Reverse", "green", 1, 1));
  }
  ~FallingPowerupTest() override { s_isTwoPlayerGame = 0; }

  std::unique_ptr<FallingCatchablePowerup> Make(const std::string& kind, Vector2 at = Vector2(300, 200),
                                                Players player = PLAYER_1) {
    return Rule(kind).CreateCatchable(scene, at, Vector2(0, 0), player);
  }
};

TEST_F(FallingPowerupTest, TheBodyFollowsTheRulesLevelWithinOneToFour) {
  const std::pair<int, const char*> cases[] = {{-1, "base_01"}, {0, "base_01"}, {1, "base_02"},
                                               {3, "base_04"},  {4, "base_04"}, {9, "base_04"}};
  for (const auto& [level, ending] : cases) {
    EXPECT_EQ(FallingCatchablePowerup::BaseTextureName(level), std::string("gfx/powerups/fall/") + ending);
  }
  Rule("slow").SetLevel(5);
  EXPECT_EQ(testing::FakeTextures::NameOf(Make("slow")->GetBaseTexture()), "gfx/powerups/fall/base_04");
}

TEST_F(FallingPowerupTest, APickupRisesAboveItsReleaseAndFallsByItsPlayersSide) {
  auto pickup = Make("slow", Vector2(300, 200));
  // 0.45 of the 32-pixel body above the release point; one disc of 0.48 of it.
  EXPECT_FLOAT_EQ(pickup->GetPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(pickup->GetPosition().y, 200.0f - 14.4f);
  ASSERT_EQ(pickup->GetCollisionDiscs().size(), 1u);
  EXPECT_FLOAT_EQ(pickup->GetCollisionDiscs()[0].radius, 15.36f);
  EXPECT_EQ(pickup->GetCatchTextColor(), Rgba(1, 2, 3, 4));
  EXPECT_EQ(pickup->GetFlavor().GetName(), "blue");
  pickup->Update(0.5);
  EXPECT_GT(pickup->GetVelocity().y, 199.0f);  // 400 a second squared, downward
  s_isTwoPlayerGame = 1;
  auto top = Make("slow", Vector2(300, 200), PLAYER_2);
  top->Update(0.5);
  EXPECT_LT(top->GetVelocity().y, -199.0f);
}

TEST_F(FallingPowerupTest, ItDrawsItsBodyThenUnderlayThenTintedIcon) {
  auto slow = Make("slow", Vector2(100, 114.4f));
  renderer.ClearCalls();
  slow->Draw();
  EXPECT_EQ(renderer.calls(), (std::vector<std::string>{
                                  "gfx/powerups/fall/base_01 @(100,100) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
                                  "gfx/icons/under @(100,105) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
                                  "gfx/icons/Slow @(100,105) size (32,32) rot 0 scale (1,1) (255,255,255,255)"}));
  // Without an underlay: body and icon; a colour kind tints its icon.
  scene.picked = Flavor("green");
  auto bomb = Make("colorbomb", Vector2(100, 114.4f));
  renderer.ClearCalls();
  bomb->Draw();
  ASSERT_EQ(renderer.calls().size(), 2u);
  EXPECT_EQ(renderer.calls()[1], "gfx/icons/ColorBomb @(100,105) size (32,32) rot 0 scale (1,1) (30,200,30,255)");
  EXPECT_EQ(bomb->GetCatchTextColor(), Rgba(30, 200, 30, 255));
}

TEST_F(FallingPowerupTest, AWonGameTurnsItIntoTreasuresOnceWhenTheSceneRemovesIt) {
  auto falling = Make("slow");
  auto caught = Make("reverse");
  EventLog events({"SpawnTreasure", "MissCatchable"});
  caught->Catch(PLAYER_1);
  EXPECT_FALSE(falling->IsFinished());
  EventSystem::Get().FireEvent("OnGameWonBegin");
  // The end test is a pure query.
  EXPECT_TRUE(falling->IsFinished());
  EXPECT_TRUE(falling->IsFinished());
  EXPECT_TRUE(events.order.empty());
  falling->BeforeRemoval();
  ASSERT_EQ(events.order, std::vector<std::string>{"SpawnTreasure"});
  const NamedParams& spawn = events.last["SpawnTreasure"];
  Vector2 at;
  Players player = PLAYER_NONE;
  EXPECT_EQ(spawn.Get("Position", &at), NamedParams::kFound);
  EXPECT_EQ(spawn.Get("Player", &player), NamedParams::kFound);
  EXPECT_EQ(at.y, falling->GetPosition().y);
  EXPECT_EQ(player, PLAYER_1);
  // One caught in the frame of the win is caught, not turned into treasures.
  caught->BeforeRemoval();
  EXPECT_EQ(events.order.size(), 1u);
}

TEST_F(FallingPowerupTest, ALostGameRemovesItWithoutAnythingAndOneOffTheFieldIsMissed) {
  auto falling = Make("slow");
  EventLog events({"SpawnTreasure", "MissCatchable"});
  EventSystem::Get().FireEvent("OnGameLostBegin");
  EXPECT_TRUE(falling->IsFinished());
  falling->BeforeRemoval();
  EXPECT_TRUE(events.order.empty());
  // A second player's powerup that left through the top at a win is missed.
  s_isTwoPlayerGame = 1;
  auto gone = Make("slow", Vector2(300, -100), PLAYER_2);
  EventSystem::Get().FireEvent("OnGameWonBegin");
  gone->BeforeRemoval();
  EXPECT_EQ(events.order, std::vector<std::string>{"MissCatchable"});
}

}  // namespace
}  // namespace tesk
