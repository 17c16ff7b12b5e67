// Falling coins and treasures: their motion, side bounces and loss past the
// edges, catching by player, the catch text with the Cow of Hathor, their
// shapes, and the treasure registry with its file "TreasureFlavors.txt".

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"
#include "game/shooter/tests/ShooterTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using shootertest::EventLog;

// Three looping sequences that the fixture writes to AnimDefs.txt and loads; each file stem
// matches the four fake frames added per stem, and "Gem_Wide" reads the anims/wide frames, which
// SizedTextures serves at 40 x 24.
const char* kAnims = R"(
  Sequence { name "AnkhCoin" fileName anims/coin playbackRate 12 isLooping true }
  Sequence { name "Gem_Red" fileName anims/gem_red playbackRate 12 isLooping true }
  Sequence { name "Gem_Wide" fileName anims/wide playbackRate 12 isLooping true }
)";

// Four flavours for the shared registry: Ruby (100 points), "Wide One" (a quoted name with a
// space), Shaped (its own two discs) and Lost, whose animation is not defined in kAnims. The tests
// look them up as "ruby", "WIDE ONE" and "lost", so lookup must ignore case.
const char* kFlavors = R"(
  Flavor Ruby
  {
    TreasureAnim "Gem_Red"
    Points 100
  }
  Flavor "Wide One"
  {
    TreasureAnim Gem_Wide
    Points 40
  }
  Flavor Shaped
  {
    TreasureAnim Gem_Red
    Points 7
    Collision
    {
      disc offset=(0,-2) radius=10
      disc offset=(3,5) radius=6
    }
  }
  Flavor Lost
  {
    TreasureAnim "NoSuchAnimation"
    Points 5
  }
)";

// Fake frames: 32 x 32, but the "wide" ones 40 x 24.
class SizedTextures : public testing::FakeTextures {
 public:
  // Any path containing "wide" gets a 40 x 24 fake texture; every other path goes to the base
  // class.
  Texture* GetTexture(const TeskPath& path, const TextureParams& params, bool tag) override {
    const bool wide = path.GetRelativePath().find("wide") != std::string::npos;
    if (!wide) return FakeTextures::GetTexture(path, params, tag);
    // operator[] inserts an empty pointer the first time a path is asked for, so each wide path
    // creates one texture and later requests return that same pointer.
    auto& texture = m_wide[path.GetRelativePath()];
    if (!texture) texture = std::make_unique<testing::FakeTexture>(path.GetRelativePath(), 40, 24);
    return texture.get();
  }

 private:
  // Owns the wide textures for as long as the fixture lives, so the pointers handed out stay
  // valid.
  std::map<std::string, std::unique_ptr<testing::FakeTexture>> m_wide;
};

// A catchable of a fixed acceleration and one disc of radius 10.
class Probe : public FallingCatchable {
 public:
  // Passes three empty strings to the base constructor. The one disc of radius 10 at the centre is
  // what the bounce cases count from: x = 949 reaches 959, 5 past the edge at 954.
  Probe(Vector2 at, Vector2 velocity, float acceleration, Players player = PLAYER_1)
      : FallingCatchable(at, velocity, "", "", "", player), m_acceleration(acceleration) {
    AddCollisionDisc(10.0f, Vector2(0, 0));
  }
  // Scaled by the player's sign; the loss-above-the-top test expects a second player's probe in a
  // two-player game to speed up toward the top of the screen.
  float GetFallingAcceleration() const override { return m_acceleration * GetPlayerSign(); }
  // Counts the calls the base class makes when the probe is caught.
  void OnCaught() override { ++caughtCalls; }
  int caughtCalls = 0;

 private:
  float m_acceleration;
};

// The fixture gives each test in-memory frames and animations, a play field read through the
// services, a freshly loaded treasure registry, no Cow of Hathor answer, a one-player game and
// seed 7.
class FallingCatchableTest : public ::testing::Test {
 protected:
  // textures is declared before m_useTextures, so it exists before its address is handed over.
  FallingCatchableTest() : m_useTextures(&textures) {
    for (const char* stem : {"anims/coin", "anims/gem_red", "anims/wide"}) {
      // Frames are named stem + "000" + 1..4, for example anims/coin0001.png, four frames per
      // sequence.
      for (int i = 1; i <= 4; ++i) files.Add(std::string(stem) + "000" + std::to_string(i) + ".png");
    }
    files.Add("AnimDefs.txt", kAnims);
    anims.LoadAnimDefs();
    // The lambda reads the field member on each call, so it returns the fixture's current
    // rectangle rather than a copy.
    GetShooterServices().playfieldRect = [this] { return field; };
    GetTreasures().Clear();
    GetTreasures().LoadText(kFlavors, "TreasureFlavors.txt");
    SetCowOfHathorAnswer(nullptr);
    s_isTwoPlayerGame = 0;
    SeedRandom(7);
  }
  // Services, the registry, the cow answer, TreasureMultiplier (changed by the cow test) and the
  // two-player flag are shared by the whole process; resetting them here stops one test's values
  // reaching the next.
  ~FallingCatchableTest() override {
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
    SetCowOfHathorAnswer(nullptr);
    TreasureMultiplier.value = 2.0f;
    s_isTwoPlayerGame = 0;
  }

  // Converts to UTF-8 so that catch texts compare as std::string.
  static std::string Narrow(const UnicodeString& text) { return UnicodeToUtf8(text); }

  // The stored play field of a wide window.
  AABB2d field{-44.0f, -25.0f, 954.0f, 537.0f};
  testing::MemoryFileSystem files;
  SizedTextures textures;
  ScopedAnimTextureSource m_useTextures;
  AnimSystem anims;
  testing::LogCapture log;
};

// With y pointing down, launch speed s and acceleration a give a peak after s/a that is s²/(2a)
// above the start, and a return to the start at speed s after 2s/a. For 200 and 400: the peak is
// 50 up (y = 250) at 0.5 s, and the probe is back at 300 at 1.0 s.
TEST_F(FallingCatchableTest, ALaunchStraightUpPeaksAtSOverAAndIsBackAtTwiceThat) {
  struct Case {
    float speed, acceleration;
  } cases[] = {{200.0f, 400.0f}, {150.0f, 300.0f}, {250.0f, 350.0f}};
  constexpr double kStep = 1.0 / 2000.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " at " + std::to_string(c.acceleration));
    const Vector2 start(455.0f, 300.0f);
    Probe probe(start, Vector2(0.0f, -c.speed), c.acceleration);
    const double rise = c.speed / c.acceleration;
    double t = 0.0;
    float highest = start.y;
    double peakTime = 0.0;
    // The half-step margin absorbs rounding in t, so the loop runs exactly 2·rise/kStep steps:
    // 2000 for the first case.
    while (t < 2.0 * rise - kStep / 2) {
      probe.Update(kStep);
      t += kStep;
      if (probe.GetPosition().y < highest) {
        highest = probe.GetPosition().y;
        peakTime = t;
      }
    }
    // The peak is only seen on step boundaries, hence a tolerance of two steps.
    EXPECT_NEAR(peakTime, rise, 2 * kStep);
    EXPECT_NEAR(highest, start.y - c.speed * c.speed / (2 * c.acceleration), 0.5f);
    EXPECT_NEAR(probe.GetPosition().y, start.y, 0.5f);
    EXPECT_NEAR(probe.GetVelocity().y, c.speed, 0.5f);
    EXPECT_FLOAT_EQ(probe.GetPosition().x, start.x);
  }
}

TEST_F(FallingCatchableTest, ASideBounceMovesBackInsideAndNegatesOnlyX) {
  struct Case {
    const char* edge;
    float x, vx;
    float expectedX;
  } cases[] = {
      // Radius 10: 5 past the right edge of the stored field (954).
      {"right", 949.0f, 120.0f, 944.0f},
      {"left", -39.0f, -80.0f, -34.0f},
      // Moving inward already: the reflection still turns it (the overlap wins).
      {"right, moving in", 949.0f, -30.0f, 944.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Probe probe(Vector2(c.x, 200.0f), Vector2(c.vx, -50.0f), 300.0f);
    constexpr double kStep = 0.01;
    probe.Update(kStep);
    // x is negated in every case, whichever way the object was moving.
    EXPECT_FLOAT_EQ(probe.GetVelocity().x, -c.vx);
    EXPECT_FLOAT_EQ(probe.GetVelocity().y, -50.0f + 300.0f * kStep);
    // The right case ends at 944 − 1.2 = 942.8; the left at −34 + 0.8 = −33.2; the inward case at
    // 944 + 0.3.
    EXPECT_FLOAT_EQ(probe.GetPosition().x, c.expectedX + static_cast<float>(-c.vx * kStep));
    // The position moves by the velocity before this frame's acceleration: 200 − 0.5 = 199.5,
    // while the velocity becomes −47.
    EXPECT_FLOAT_EQ(probe.GetPosition().y, 200.0f - 50.0f * kStep);
  }
  // Inside the field nothing turns.
  Probe inside(Vector2(900.0f, 200.0f), Vector2(100.0f, 0.0f), 300.0f);
  // 900 + 10 = 910 stays inside 954, so nothing reflects.
  inside.Update(0.01);
  EXPECT_FLOAT_EQ(inside.GetVelocity().x, 100.0f);
}

// Both probes start at y = 40 going up at 260 with acceleration 300. The first player's rises
// about 113 units, so its bottom edge reaches about −63, above the top at −25, yet it is not lost
// there. It is lost only after falling wholly below 537.
TEST_F(FallingCatchableTest, TheSecondPlayersObjectIsLostAboveTheTopTheFirstsComesBack) {
  s_isTwoPlayerGame = 1;
  EventLog events({"MissCatchable"});
  Probe second(Vector2(400.0f, 40.0f), Vector2(0.0f, -260.0f), 300.0f, PLAYER_2);
  Probe first(Vector2(400.0f, 40.0f), Vector2(0.0f, -260.0f), 300.0f, PLAYER_1);
  float firstHighest = 1e9f;
  bool firstLostAbove = false;
  int frames = 0;
  // The 600-frame cap (ten seconds) keeps each loop bounded if an object never finishes.
  for (; frames < 600 && !second.IsFinished(); ++frames) {
    second.Update(1.0 / 60);
    first.Update(1.0 / 60);
    // maxs.y is the bottom edge; its smallest value shows whether the whole object went above the
    // top.
    firstHighest = std::min(firstHighest, first.GetCollisionBounds().maxs.y);
    firstLostAbove = firstLostAbove || first.IsFinished();
  }
  ASSERT_TRUE(second.IsFinished());
  // Wholly above the top edge of the field (-25), accelerating upward.
  EXPECT_LT(second.GetCollisionBounds().maxs.y, field.mins.y);
  EXPECT_LT(second.GetVelocity().y, -260.0f);
  // The first player's rises wholly above the top as well, and comes back.
  for (int i = 0; i < 600 && first.GetVelocity().y < 0.0f; ++i) {
    first.Update(1.0 / 60);
    firstHighest = std::min(firstHighest, first.GetCollisionBounds().maxs.y);
    firstLostAbove = firstLostAbove || first.IsFinished();
  }
  EXPECT_LT(firstHighest, field.mins.y);
  EXPECT_FALSE(firstLostAbove);
  for (int i = 0; i < 600 && !first.IsFinished(); ++i) first.Update(1.0 / 60);
  ASSERT_TRUE(first.IsFinished());
  EXPECT_GT(first.GetCollisionBounds().mins.y, field.maxs.y);
  // Asking is a query: the miss is posted once, as the owner removes it.
  EXPECT_EQ(events.Count("MissCatchable"), 0);
  // Only removal posts the miss; IsFinished alone posted nothing.
  first.BeforeRemoval();
  EXPECT_EQ(events.Count("MissCatchable"), 1);
}

// Without the two-player flag, a second player's object becomes the first's and a warning naming
// "player 2" is logged. Both constructions post CatchableSpawned.
TEST_F(FallingCatchableTest, ASecondPlayerInAOneShooterSceneBecomesTheFirstWithAWarning) {
  EventLog events({"CatchableSpawned"});
  Probe one(Vector2(100, 100), Vector2(), 300.0f, PLAYER_2);
  EXPECT_EQ(one.GetPlayer(), PLAYER_1);
  EXPECT_TRUE(log.Contains("player 2")) << log.All();
  s_isTwoPlayerGame = 1;
  Probe two(Vector2(100, 100), Vector2(), 300.0f, PLAYER_2);
  EXPECT_EQ(two.GetPlayer(), PLAYER_2);
  EXPECT_EQ(events.Count("CatchableSpawned"), 2);
}

// Per the cases, CatchableCaught is posted only when player 1 catches, whoever owned the coin;
// OnCatchAnkhCoin is posted once per catch and carries the catcher.
TEST_F(FallingCatchableTest, ACatchShowsTheValueAtTheShooterAndPostsByPlayer) {
  struct Case {
    Players owner, catcher;
    int caughtEvents;
  } cases[] = {{PLAYER_1, PLAYER_1, 1}, {PLAYER_NONE, PLAYER_1, 1}, {PLAYER_NONE, PLAYER_2, 0}, {PLAYER_2, PLAYER_2, 0}};
  s_isTwoPlayerGame = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " caught by " + std::to_string(c.catcher));
    // A fresh log per case, so the counts and order belong to this coin alone.
    EventLog events({"DisplayFloatingText", "PlayShooterCatchEffect", "OnCatchAnkhCoin", "PlaySound",
                     "CatchableCaught"});
    // Spawning plays SpawnCoin, so the log's first entry is a sound and the catch's events start
    // at index 1.
    auto coin = GetTreasures().SpawnAnkhCoin(Vector2(300, 200), c.owner);
    coin->Catch(c.catcher);
    // A player-0 object belongs to its catcher.
    EXPECT_EQ(coin->GetPlayer(), c.catcher);
    EXPECT_TRUE(coin->IsFinished());
    EXPECT_EQ(events.Count("CatchableCaught"), c.caughtEvents);
    ASSERT_EQ(events.Count("OnCatchAnkhCoin"), 1);
    Players player = PLAYER_NONE;
    events.last["OnCatchAnkhCoin"].Get("Player", &player);
    EXPECT_EQ(player, c.catcher);
    LocalizedString text;
    ASSERT_EQ(events.last["DisplayFloatingText"].Get("Text", &text), NamedParams::kFound);
    EXPECT_EQ(Narrow(text), "250");
    Rgba tint;
    events.last["DisplayFloatingText"].Get("Tint", &tint);
    EXPECT_EQ(tint, Rgba(192, 192, 192, 255));
    std::string effect;
    events.last["PlayShooterCatchEffect"].Get("EffectName", &effect);
    EXPECT_EQ(effect, "FallingAnkhCoin_OnCatch");
    EXPECT_EQ(events.sounds, (std::vector<std::string>{"SpawnCoin", "CatchCoin"}));
    // The order: text, effect, the kind's own event, then "caught".
    EXPECT_EQ(events.order.front(), "PlaySound");
    EXPECT_EQ(events.order[1], "DisplayFloatingText");
    EXPECT_EQ(events.order[2], "PlayShooterCatchEffect");
    EXPECT_EQ(events.order[3], "OnCatchAnkhCoin");
    // Caught is not missed: removal posts nothing.
    EventLog misses({"MissCatchable"});
    // A caught coin is not a missed one, so removal must post nothing.
    coin->BeforeRemoval();
    EXPECT_EQ(misses.Count("MissCatchable"), 0);
  }
}

// The multiplier changes the text only when the cow answers yes. Per the cases, 0.5 shows 100 and
// "1", and 2.5 shows 250 but "2" on the second line.
TEST_F(FallingCatchableTest, TheCowOfHathorMultipliesWhatTheTextShowsNotTheEvent) {
  struct Case {
    bool cow;
    float multiplier;
    std::string text;
  } cases[] = {
      {false, 2.0f, "100"},
      {true, 2.0f, "200\n2" + Narrow(LookupLocalizedString("#xCowOfHathorBonus"))},
      {true, 0.5f, "100\n1" + Narrow(LookupLocalizedString("#xCowOfHathorBonus"))},
      {true, 2.5f, "250\n2" + Narrow(LookupLocalizedString("#xCowOfHathorBonus"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The lambda captures c by reference; c outlives every catch made in this iteration.
    SetCowOfHathorAnswer([&] { return c.cow; });
    TreasureMultiplier.value = c.multiplier;
    EventLog events({"OnCatchTreasure"});
    auto ruby = GetTreasures().SpawnTreasureByName(Vector2(200, 100), "ruby", PLAYER_1);
    ASSERT_NE(ruby, nullptr);
    EXPECT_EQ(Narrow(ruby->GetCatchText()), c.text);
    ruby->Catch(PLAYER_1);
    int points = 0;
    events.last["OnCatchTreasure"].Get("Points", &points);
    // The event keeps the flavour's base 100 points whatever the multiplier.
    EXPECT_EQ(points, 100);
    Vector2 at;
    events.last["OnCatchTreasure"].Get("Position", &at);
    // The event is placed 10 units above the treasure's position.
    EXPECT_EQ(at, ruby->GetPosition() + Vector2(0, -10));
    // What the scene pays is what the text shows.
    EXPECT_EQ(std::to_string(TreasureCatchValue(100)), c.text.substr(0, 3));
  }
}

TEST_F(FallingCatchableTest, ShapesComeFromTheFlavourOrTheFirstFrame) {
  // The coin's disc comes from its first 32 x 32 frame: 0.48 × 32 = 15.36.
  auto coin = GetTreasures().SpawnAnkhCoin(Vector2(100, 100), PLAYER_1);
  ASSERT_EQ(coin->GetCollisionDiscs().size(), 1u);
  EXPECT_FLOAT_EQ(coin->GetCollisionDiscs()[0].radius, 0.48f * 32);
  // 0.48 x the larger side of a 40 x 24 frame.
  auto wide = GetTreasures().SpawnTreasureByName(Vector2(100, 100), "WIDE ONE", PLAYER_1);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(wide->GetCollisionDiscs().size(), 1u);
  // 0.48 × 40 = 19.2, centred.
  EXPECT_FLOAT_EQ(wide->GetCollisionDiscs()[0].radius, 0.48f * 40);
  EXPECT_EQ(wide->GetCollisionDiscs()[0].offset, Vector2(0, 0));
  auto shaped = GetTreasures().SpawnTreasureByName(Vector2(100, 100), "Shaped", PLAYER_1);
  ASSERT_EQ(shaped->GetCollisionDiscs().size(), 2u);
  EXPECT_EQ(shaped->GetCollisionDiscs()[1].offset, Vector2(3, 5));
  EXPECT_FLOAT_EQ(shaped->GetCollisionDiscs()[1].radius, 6.0f);
  // A missing animation: reported once, a plain disc, drawn as nothing.
  auto lost = GetTreasures().SpawnTreasureByName(Vector2(100, 100), "Lost", PLAYER_1);
  // A second spawn of the same flavour under another case; the check below expects only one report
  // of the animation.
  auto again = GetTreasures().SpawnTreasureByName(Vector2(100, 100), "lost", PLAYER_1);
  ASSERT_EQ(lost->GetCollisionDiscs().size(), 1u);
  // With no frames to measure, the object falls back to the class's default radius.
  EXPECT_FLOAT_EQ(lost->GetCollisionDiscs()[0].radius, FallingCatchableWithAnim::kDefaultRadius);
  int reports = 0;
  for (const std::string& line : log.Texts()) reports += line.find("NoSuchAnimation") != std::string::npos;
  EXPECT_EQ(reports, 1) << log.All();
  // Drawing and updating an object with no animation must neither fail nor finish it.
  lost->Draw();
  lost->Update(0.1);
  EXPECT_FALSE(lost->IsFinished());
  // Unknown names make nothing.
  EXPECT_EQ(GetTreasures().SpawnTreasureByName(Vector2(), "Opal", PLAYER_1), nullptr);
}

// Each of 200 random launches must have a speed from 150 to 250 and point upward within 45 degrees
// of vertical; 0.01 allows for float rounding.
TEST_F(FallingCatchableTest, TheLaunchGoesUpwardWithinItsAngleAndSpeed) {
  for (int i = 0; i < 200; ++i) {
    const Vector2 v = FallingCatchable::RandomStartVelocity();
    const float speed = std::sqrt(v.LengthSquared());
    EXPECT_GE(speed, 150.0f - 0.01f);
    EXPECT_LE(speed, 250.0f + 0.01f);
    // 45 to 135 degrees above the horizontal: upward, |x| <= |y|.
    EXPECT_LT(v.y, 0.0f);
    EXPECT_LE(std::fabs(v.x), -v.y + 0.01f);
  }
}

// Ruby is the only known name in the list, so all 20 picks must be Ruby; a list with no known
// name, including an empty one, makes nothing.
TEST_F(FallingCatchableTest, TheRandomPickSkipsUnknownNamesAndMakesNothingWithoutAKnownOne) {
  for (int i = 0; i < 20; ++i) {
    auto treasure = GetTreasures().SpawnRandomTreasure(Vector2(), {"Opal", "Ruby", "Jade"}, PLAYER_1);
    ASSERT_NE(treasure, nullptr);
    EXPECT_EQ(static_cast<FallingCatchableTreasure&>(*treasure).GetFlavor()->name, "Ruby");
  }
  EXPECT_EQ(GetTreasures().SpawnRandomTreasure(Vector2(), {"Opal"}, PLAYER_1), nullptr);
  EXPECT_EQ(GetTreasures().SpawnRandomTreasure(Vector2(), {}, PLAYER_1), nullptr);
  EXPECT_EQ(GetTreasures().SpawnRandomTreasure(Vector2(), {"Jade"}, PLAYER_1), nullptr);
  // Each unknown name and the empty choice are reported once.
  int opal = 0, jade = 0, none = 0;
  // Although Opal and Jade were asked for many times, each error must appear once.
  for (const std::string& line : log.Errors()) {
    opal += line.find("Could not find flavor named Opal.") != std::string::npos;
    jade += line.find("Could not find flavor named Jade.") != std::string::npos;
    none += line.find("No known treasure flavor") != std::string::npos;
  }
  EXPECT_EQ(opal, 1);
  EXPECT_EQ(jade, 1);
  EXPECT_EQ(none, 1);
}

// Names match regardless of case, so "RUBY" updates Ruby: it keeps its first place and first
// spelling and takes the later animation and points.
TEST_F(FallingCatchableTest, TwoBlocksOfOneNameMakeOneFlavourWithTheLaterValues) {
  Treasures treasures;
  treasures.LoadText(
      "Flavor Ruby { TreasureAnim a Points 1 Collision { disc radius=3\n } }\n"
      "Flavor Jade { TreasureAnim j Points 9 }\n"
      "Flavor RUBY { TreasureAnim b Points 2 }\n",
      "TreasureFlavors.txt");
  ASSERT_EQ(treasures.GetFlavors().size(), 2u);
  const TreasureFlavor* ruby = treasures.FindFlavor("ruby", false);
  ASSERT_NE(ruby, nullptr);
  EXPECT_EQ(ruby, &treasures.GetFlavors()[0]);
  EXPECT_EQ(ruby->name, "Ruby");
  EXPECT_EQ(ruby->animationNames.at(0), "b");
  EXPECT_EQ(ruby->points, 2);
  // The second block had no Collision: the first's shape stays.
  EXPECT_EQ(ruby->collision.size(), 1u);
  // Flavours found by creation are appended; earlier pointers stay valid.
  for (int i = 0; i < 100; ++i) treasures.FindFlavor("extra" + std::to_string(i), true);
  // Creating 100 flavours must not move Ruby, so the pointer taken earlier still finds it with its
  // values.
  EXPECT_EQ(treasures.FindFlavor("Ruby", false), ruby);
  EXPECT_EQ(ruby->points, 2);
}

// Each malformed text must throw a TeskException whose message contains the case's fragment. The
// message box answer is set to No for the duration of the test.
TEST_F(FallingCatchableTest, FileErrorsNameTheProblemAndKeepWhatWasRead) {
  testing::MessageBoxAnswer no(MessageBoxResult::No);
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Flavor"},
      {"// only a comment\n", "Flavor"},
      {"Flavor A { Points 1 }", "Required key 'treasureanim' has not been set!"},
      {"Flavor A { TreasureAnim x }", "Required key 'points' has not been set!"},
      {"Flavor A { TreasureAnim x Points 1 Sparkle 3 }", "line"},
      {"Flavor A { TreasureAnim x Points many }", "line"},
      {"Flavor A { TreasureAnim x Points 1", "line"},
      {"Flavor A { TreasureAnim x Points 1 Collision { disc radius=oops\n } }", "line"},
      {"Flavor A { TreasureAnim x Points 1 }\nFlavor B {\n TreasureAnim y\n Points 1 Bogus 2 }", "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Treasures treasures;
    try {
      treasures.LoadText(c.text, "TreasureFlavors.txt");
      ADD_FAILURE() << "no error";
    } catch (const TeskException& error) {
      EXPECT_NE(error.GetMessage().find(c.message), std::string::npos) << "[" << error.GetMessage() << "]";
    }
    // A failed block writes nothing.
    EXPECT_EQ(treasures.FindFlavor("B", false), nullptr);
    // In the last case, A is read before B fails and must remain.
    if (c.text.find("Flavor B") != std::string::npos) EXPECT_NE(treasures.FindFlavor("A", false), nullptr);
  }
  // From the data folder: the error names the file; the flavours before it stay.
  files.Add("TreasureFlavors.txt", "Flavor A { TreasureAnim x Points 1 }\n#include \"more.inc\"\n");
  // Flavour C has no TreasureAnim. Load reports this to the log instead of throwing, and keeps A
  // and B, including B from the #include file.
  files.Add("more.inc", "Flavor B { TreasureAnim y Points 2 }\nFlavor C { Points 3 }\n");
  Treasures loaded;
  loaded.Load("TreasureFlavors.txt");
  EXPECT_NE(loaded.FindFlavor("A", false), nullptr);
  EXPECT_NE(loaded.FindFlavor("B", false), nullptr);
  EXPECT_EQ(loaded.FindFlavor("C", false), nullptr);
  EXPECT_TRUE(log.Contains("TreasureFlavors.txt: the treasure flavors could not be read")) << log.All();
  // A missing file is reported and leaves the registry empty.
  Treasures missing;
  // A missing file is logged by name and leaves an empty registry.
  missing.Load("NoTreasures.txt");
  EXPECT_TRUE(missing.GetFlavors().empty());
  EXPECT_TRUE(log.Contains("NoTreasures.txt")) << log.All();
}

// Of the six discs, only the one with radius 5 survives; non-positive radii, far-off offsets and
// the oversized radius are dropped when the file is read.
TEST_F(FallingCatchableTest, CollisionDiscsThatCannotBoundTheObjectAreLeftOut) {
  Treasures treasures;
  treasures.LoadText(
      "Flavor A { TreasureAnim x Points 1 Collision {\n disc radius=-4\n disc radius=0\n disc radius=5 offset=(1,1)\n"
      // Finite, but so far off that the object would never be below the
      // field, or so large.
      " disc radius=10 offset=(0,-200000000000000000000000000000000000000)\n disc radius=10 offset=(20000,0)\n"
      " disc radius=50000\n"
      " } }",
      "TreasureFlavors.txt");
  const TreasureFlavor* a = treasures.FindFlavor("A", false);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->collision.size(), 1u);
  EXPECT_FLOAT_EQ(a->collision[0].radius, 5.0f);
}

}  // namespace
}  // namespace tesk
