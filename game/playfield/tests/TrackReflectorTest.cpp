// Reflectors: their geometry from two end points and their life cycle.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/EventSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/TrackReflector.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// Start is the end point with the greater y, with "to" chosen on ties, and the vector runs from
// start to the other end. The scale's size is the length over 75: 212.13/75 = 2.828, 40/75 =
// 0.53333, 75/75 = 1. The anchor is the midpoint raised by 10 × that size; for example, 5 - 10 ×
// 0.53333 = -0.333.
TEST(TrackReflector, GeometryFromTheEndPoints) {
  const struct {
    Vector2 from, to, start, vector;
    int lean;
    Vector2 scale, anchor;
  } cases[] = {
      {{0, 0}, {150, -150}, {0, 0}, {150, -150}, 0, {-2.828427f, 2.828427f}, {75, -103.28427f}},
      {{10, 5}, {50, 5}, {50, 5}, {-40, 0}, 1, {0.53333f, 0.53333f}, {30, -0.33333f}},  // equal y: "to"
      {{20, 0}, {20, 75}, {20, 75}, {0, -75}, 1, {1, 1}, {20, 27.5f}},                   // vertical
      {{7, 7}, {7, 7}, {7, 7}, {0, 0}, 1, {0, 0}, {7, 7}},                               // no length
  };
  for (const auto& c : cases) {
    TrackReflector r("r", c.from, c.to);
    EXPECT_EQ(r.GetStart(), c.start);
    EXPECT_EQ(r.GetVector(), c.vector);
    EXPECT_EQ(r.GetLean(), c.lean);
    EXPECT_NEAR(r.GetScale().x, c.scale.x, 1e-4);
    EXPECT_NEAR(r.GetScale().y, c.scale.y, 1e-4);
    EXPECT_NEAR(r.GetAnchor().x, c.anchor.x, 1e-3);
    EXPECT_NEAR(r.GetAnchor().y, c.anchor.y, 1e-3);
    // The plain-float segment form carries the same start and vector as the Vector2 getters.
    const TrackReflector::Segment s = r.GetSegment();
    EXPECT_EQ(Vector2(s.startX, s.startY), c.start);
    EXPECT_EQ(Vector2(s.vectorX, s.vectorY), c.vector);
  }
}

// A 75 x 20 picture outside the texture registry.
struct FakeTexture : Texture {
  // 75 × 20 pixels at four bytes each gives 6000 bytes.
  FakeTexture() : Texture(Unregistered{}, TextureParams{}) { SetSize(75, 20, 75 * 20 * 4); }
  bool IsLoaded() const override { return true; }
  bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
  void ReleaseHardwareTexture() override {}
};

// A non-looping sequence whose last frame starts at `last` seconds.
struct FakeSequence : PlayfieldAnimSequence {
  explicit FakeSequence(double lastFrame) : last(lastFrame) {}
  bool IsOnLastFrame(double t) const override { return t >= last; }
  Texture* GetFrameAtTime(double) const override {
    // All sequences hand out this one static frame, which outlives every test.
    static FakeTexture frame;
    return &frame;
  }
  double last;
};

class ReflectorLife : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lookup returns pointers into the sequences map. Map nodes do not move, so the pointers
    // stay valid for the fixture's life.
    GetPlayfieldServices().findSequence = [this](const std::string& name) -> const PlayfieldAnimSequence* {
      auto it = sequences.find(name);
      return it == sequences.end() ? nullptr : &it->second;
    };
  }
  // Clearing the hook keeps later tests, such as MissingAnimationsEndTheirStatesAtOnce, from
  // reaching this fixture's destroyed map.
  void TearDown() override { GetPlayfieldServices().findSequence = nullptr; }

  // Spawn and Idle reach their last frame at 1.0 s, and Hit reaches it at 0.5 s.
  std::map<std::string, FakeSequence> sequences{
      {"Reflector_Spawn", FakeSequence(1.0)}, {"Reflector_Idle", FakeSequence(1.0)}, {"Reflector_Hit", FakeSequence(0.5)}};
  EventRecorder sounds{{"PlaySound"}};

  std::vector<std::string> SoundNames() const {
    std::vector<std::string> names;
    for (const NamedParams& p : sounds.Params()) {
      std::string name;
      // If a PlaySound event has no Name, the entry stays empty.
      p.Get("Name", &name);
      names.push_back(name);
    }
    return names;
  }
};

// As the checks show, state 0 is before spawning, 3 is appearing, 1 is idle and 2 is bounced. Hits
// count only in the idle and bounced states.
TEST_F(ReflectorLife, AppearsIdlesAndBouncesWithItsSounds) {
  TrackReflector r("m", Vector2(0, 0), Vector2(150, -150));
  RecordingRenderer renderer;
  r.DrawFrame(&renderer);
  EXPECT_TRUE(renderer.CallsStartingWith("DrawTexturedRect").empty());  // nothing before it appears
  r.Hit();  // before appearing: nothing
  EXPECT_EQ(r.GetState(), 0);
  EXPECT_TRUE(sounds.Seen().empty());

  EventSystem::Get().FireEvent("SpawnReflectors");
  EXPECT_EQ(r.GetState(), 3);
  EXPECT_EQ(r.GetCurrentAnim(), r.GetSpawnAnim());
  r.Hit();  // while appearing: nothing
  EXPECT_EQ(r.GetState(), 3);
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 3);
  // Setting the time to the last frame makes the next Update switch to idle.
  r.GetSpawnAnim()->time = 1.0;
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 1);
  EXPECT_EQ(r.GetCurrentAnim(), r.GetIdleAnim());
  EventSystem::Get().FireEvent("SpawnReflectors");  // a second one is ignored
  EXPECT_EQ(r.GetState(), 1);

  r.Hit();
  EXPECT_EQ(r.GetState(), 2);
  r.GetHitAnim()->time = 0.3;
  // A hit while bouncing restarts the animation and plays a second bounce sound.
  r.Hit();  // again: the animation starts over
  EXPECT_EQ(r.GetHitAnim()->time, 0.0);
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 2);
  r.GetHitAnim()->time = 0.5;
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 1);
  EXPECT_EQ(SoundNames(), (std::vector<std::string>{"ReflectorSpawn", "ReflectorBounce", "ReflectorBounce"}));

  r.DrawFrame(&renderer);
  EXPECT_EQ(renderer.CallsStartingWith("DrawTexturedRect").size(), 1u);
  RenderQueue queue;
  r.Draw(queue);
  ASSERT_EQ(queue.GetCount(), 1u);
  EXPECT_EQ(queue.GetCommands()[0]->GetPass(), AboveGameplay);
  EXPECT_STREQ(queue.GetCommands()[0]->GetGroup(), "Reflectors");
}

TEST_F(ReflectorLife, FramesRunOnTheUpdatesFrameTime) {
  TrackReflector r("m", Vector2(0, 0), Vector2(150, -150));
  r.SpawnReflectors();
  r.Update(0.6f);
  EXPECT_EQ(r.GetState(), 3);
  // The time is built from the float 0.6f, so the comparison uses 0.6f and not the double 0.6.
  EXPECT_DOUBLE_EQ(r.GetSpawnAnim()->time, 0.6f);
  EXPECT_EQ(r.GetIdleAnim()->time, 0.0);  // only the shown animation runs
  r.Update(0.6f);
  // 0.6 + 0.6 = 1.2 reaches Spawn's last frame at 1.0. Later, 0.3 + 0.3 = 0.6 reaches Hit's 0.5,
  // but one step of 0.3 does not.
  EXPECT_EQ(r.GetState(), 1);  // the appearing animation reached its last frame
  r.Hit();
  r.Update(0.3f);
  EXPECT_EQ(r.GetState(), 2);
  r.Update(0.3f);
  EXPECT_EQ(r.GetState(), 1);
}

TEST_F(ReflectorLife, TargetedUntilTheNextUpdate) {
  TrackReflector r("m", Vector2(0, 0), Vector2(10, -10));
  r.SetTargeted(true);
  EXPECT_TRUE(r.IsTargeted());
  // Even a zero-length update clears the targeted flag.
  r.Update(0.0f);
  EXPECT_FALSE(r.IsTargeted());
}

// No sequence lookup is installed here, so the spawn has no animation and ends on the first
// update. A hit likewise ends by the next update.
TEST(TrackReflector, MissingAnimationsEndTheirStatesAtOnce) {
  TrackReflector r("m", Vector2(0, 0), Vector2(10, -10));
  r.SpawnReflectors();
  EXPECT_EQ(r.GetState(), 3);
  EXPECT_EQ(r.GetCurrentAnim(), nullptr);
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 1);
  r.Hit();
  r.Update(0.016f);
  EXPECT_EQ(r.GetState(), 1);
}

TEST(TrackReflector, DebugViewMarksBothEnds) {
  TrackReflector r("m", Vector2(0, 0), Vector2(150, -150));
  RecordingRenderer renderer;
  r.DrawDebug(&renderer);
  EXPECT_EQ(renderer.CallsStartingWith("DrawGradientCircle2d").size(), 2u);
  EXPECT_EQ(renderer.CallsStartingWith("DrawVector2d").size(), 1u);
}

// Building a reflector adds one slot to the spawn event, and destroying it removes that slot. The
// final fire must then not reach the destroyed object.
TEST(TrackReflector, EndsItsSubscriptionWithItself) {
  EventSignal& spawn = EventSystem::Get().GetOrCreateEvent("SpawnReflectors");
  const std::size_t before = spawn.num_slots();
  {
    TrackReflector r("m", Vector2(0, 0), Vector2(10, -10));
    EXPECT_EQ(spawn.num_slots(), before + 1);
  }
  EXPECT_EQ(spawn.num_slots(), before);
  EventSystem::Get().FireEvent("SpawnReflectors");
}

}  // namespace
}  // namespace tesk
