// The end-of-stage canopic jar award on a hand-driven clock (0.1 s frames):
// which jars fly where and when, the hand-off between jars, the bonus of a
// full set, the drawing through the display's events, and what happens when
// a jar's animation or marker is missing.
#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/FixedSizeGameRenderWindow.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIServices.h"
#include "testing/LogCapture.h"
#include "game/campaignmap/CanopicJarAward.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CanopicJarAwardManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

constexpr double kDt = 0.1;
const std::vector<std::string> kJars = {"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"};

// The display below the award's own (empty) screen: the four markers.
const char* const kScreens = R"(
screen Hud {
  widget Label CanopicJar01Marker { mins 26 32 size 1 1 hidden }
  widget Label CanopicJar02Marker { mins 58 32 size 1 1 hidden }
  widget Label CanopicJar03Marker { mins 90 32 size 1 1 hidden }
  widget Label CanopicJar04Marker { mins 122 32 size 1 1 hidden }
}
screen HudWithoutSecond {
  widget Label CanopicJar01Marker { mins 26 32 size 1 1 hidden }
  widget Label CanopicJar03Marker { mins 90 32 size 1 1 hidden }
}
screen CanopicJarAward { }
)";

// Draws are recorded by the frame's file name, centre, scale and colour.
class JarRenderer : public RecordingRenderer {
 public:
  using RecordingRenderer::DrawTexturedRect2d;
  void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2&, const Vector2&,
                          float, const Vector2& scale, const Rgba& c) override {
    const Vector2 centre = (min + max) * 0.5f;
    draws.push_back({testing::FakeTextures::NameOf(texture), centre, scale.x, c});
  }
  struct Draw {
    std::string frame;
    Vector2 centre;
    float scale;
    Rgba colour;
  };
  std::vector<Draw> draws;
};

class EventSpy {
 public:
  explicit EventSpy(std::vector<std::string> names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string line = name;
        for (const char* key : {"EffectName", "Name"}) {
          std::string value;
          if (params.Get(key, &value) == NamedParams::kFound) line += " " + value;
        }
        heard.push_back(line);
      }));
    }
  }
  std::size_t Count(const std::string& line) const { return std::count(heard.begin(), heard.end(), line); }
  std::vector<std::string> heard;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// A console, a screen stack on a hand-driven clock with the screens above,
// and four looping jar animations.
class CanopicJarAwardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InternalCommand::ResetGlobalRegistrationForTesting();
    GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
    vars = std::make_unique<GameVarManager>();
    commands = std::make_unique<CommandSystem>();
    vars->Startup();
    commands->Startup();
    SetUIRenderer(&jarRenderer);
    ui = std::make_unique<GameUI>();
    ui->Startup();
    ui->BuildScreensFromTexts({{"UIScreens/test.txt", kScreens}});
    ui->SetScreensBuilt();
    // Four frames at four a second: a jar's loop lasts one second.
    std::string defs;
    for (int jar = 1; jar <= 4; ++jar) {
      const std::string stem = "anims/jar0" + std::to_string(jar) + "_";
      for (int f = 1; f <= 4; ++f) files.Add(stem + "000" + std::to_string(f) + ".png");
      defs += "Sequence { name \"CanopicJar0" + std::to_string(jar) + "\" fileName " + stem +
              " playbackRate 4 isLooping true }\n";
    }
    for (int f = 1; f <= 3; ++f) files.Add("anims/still_000" + std::to_string(f) + ".png");
    defs += "Sequence { name \"StillJar\" fileName anims/still_ playbackRate 4 }\n";
    files.Add("AnimDefs.txt", defs);
    anims.LoadAnimDefs();
    anims.SetLoaded(true);
    log.Mark();
  }
  void TearDown() override {
    ui->BeginShutdown();
    ui->Shutdown();
    ui.reset();
    SetUIRenderer(nullptr);
    commands->Shutdown();
    vars->Shutdown();
    commands.reset();
    vars.reset();
    GameVarManager::SetCommandLineSource({});
    InternalCommand::ResetGlobalRegistrationForTesting();
  }
  // The screen stack's frame.
  void StepScreens(double seconds) {
    ui->GetUIClock()->Update(seconds);
    ui->Update();
  }

  void ShowHud(const std::string& hud = "Hud") {
    ui->PushDialog(hud);
    ui->PushDialog("CanopicJarAward");
    ASSERT_NE(ui->GetCurrentReadyScreen(), nullptr);
  }

  std::unique_ptr<CanopicJarAwardManager> Make(std::vector<std::string> jars, std::vector<std::string> held) {
    return std::make_unique<CanopicJarAwardManager>(std::move(jars), std::move(held), &animClock);
  }

  // One frame as the game runs it: the clock, the animations, the manager.
  void Step(CanopicJarAwardManager& manager) {
    animClock.Update(kDt);
    anims.Update();
    manager.Update(kDt);
    ++frames;
  }
  // Steps until the condition holds; false after `limit` frames.
  template <class Condition>
  bool StepUntil(CanopicJarAwardManager& manager, Condition condition, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Step(manager);
    }
    return condition();
  }

  std::vector<JarRenderer::Draw> DrawJars(const NamedParams* params = nullptr) {
    jarRenderer.draws.clear();
    NamedParams none;
    EventSystem::Get().FireEvent("CanopicJarDraw", params ? const_cast<NamedParams*>(params) : &none);
    return jarRenderer.draws;
  }

  std::unique_ptr<GameVarManager> vars;
  std::unique_ptr<CommandSystem> commands;
  std::unique_ptr<GameUI> ui;
  testing::LogCapture log;
  testing::MemoryFileSystem files;
  testing::FakeTextures textures;
  ScopedAnimTextureSource useTextures{&textures};
  AnimSystem anims;
  Clock animClock;
  JarRenderer jarRenderer;
  int frames = 0;
};

TEST_F(CanopicJarAwardTest, HeldJarsFlyInCampaignOrderToTheirOwnMarkers) {
  struct Case {
    const char* what;
    std::vector<std::string> held;
    std::vector<Vector2> targets;  // in the order the jars fly
    bool bonus;
  };
  const Case cases[] = {
      {"first and third held", {"CanopicJar03", "CanopicJar01"}, {{26, 32}, {90, 32}}, false},
      {"only the last held", {"CanopicJar04"}, {{122, 32}}, false},
      {"all four held", {"CanopicJar02", "CanopicJar04", "CanopicJar01", "CanopicJar03"},
       {{26, 32}, {58, 32}, {90, 32}, {122, 32}}, true},
      // Only the counts decide the bonus: a stray name counts as a jar.
      {"three jars and a stray name", {"CanopicJar01", "Scarab", "CanopicJar02", "CanopicJar03"},
       {{26, 32}, {58, 32}, {90, 32}}, true},
  };
  ShowHud();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto manager = Make(kJars, c.held);
    EXPECT_EQ(manager->AllJarsHeld(), c.bonus);
    ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() != CanopicJarAwardManager::kAwarding; }));
    ASSERT_EQ(manager->GetAwards().size(), c.targets.size());
    for (std::size_t i = 0; i < c.targets.size(); ++i) {
      EXPECT_EQ(manager->GetAwards()[i]->GetPosition(), c.targets[i]) << "jar " << i;
      EXPECT_TRUE(manager->GetAwards()[i]->IsFinished());
    }
    EXPECT_EQ(manager->GetState(), c.bonus ? CanopicJarAwardManager::kBonus : CanopicJarAwardManager::kDone);
    // Every awarded name has left the held list; stray names stay.
    for (const auto& award : manager->GetAwards()) {
      EXPECT_EQ(std::count(manager->GetHeldJars().begin(), manager->GetHeldJars().end(), award->GetJarName()), 0);
    }
  }
}

// A player holding some but not all jars must not be kept in the stage
// once the jars have landed.
TEST_F(CanopicJarAwardTest, WithoutTheFullSetTheAwardLetsTheStageEndOnceTheJarsHaveLanded) {
  ShowHud();
  auto manager = Make(kJars, {"CanopicJar01", "CanopicJar03"});
  EXPECT_FALSE(manager->IsIdle());
  ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() == CanopicJarAwardManager::kDone; }));
  EXPECT_TRUE(manager->IsIdle());
  // Until then it held the stage up.
  auto again = Make(kJars, {"CanopicJar01", "CanopicJar03"});
  for (int i = 0; i < 10; ++i) {
    Step(*again);
    EXPECT_FALSE(again->IsIdle()) << "frame " << i;
  }
}

TEST_F(CanopicJarAwardTest, TheFullSetPlaysTheBonusForItsTimeAfterTheLastJar) {
  ShowHud();
  auto manager = Make(kJars, kJars);
  ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() == CanopicJarAwardManager::kBonus; }));
  const int bonusFrame = frames;
  EXPECT_FALSE(manager->IsIdle());
  ASSERT_TRUE(StepUntil(*manager, [&] { return manager->IsIdle(); }));
  const double seconds = (frames - bonusFrame) * kDt;
  EXPECT_NEAR(seconds, CanopicJarAwardSecondsForMadeBonusLevelEffect.Get(), kDt + 1e-9);
}

TEST_F(CanopicJarAwardTest, NoCampaignJarsAndNoneHeldGoStraightToTheBonus) {
  ShowHud();
  auto manager = Make({}, {});
  EXPECT_TRUE(manager->AllJarsHeld());
  Step(*manager);
  EXPECT_EQ(manager->GetState(), CanopicJarAwardManager::kBonus);
  EXPECT_TRUE(manager->GetAwards().empty());
}

TEST_F(CanopicJarAwardTest, TheNextJarStartsOnceThePreviousHasFlownTheHandoffTime) {
  ShowHud();
  auto manager = Make(kJars, {"CanopicJar01", "CanopicJar02"});
  Step(*manager);
  ASSERT_EQ(manager->GetAwards().size(), 1u);
  const CanopicJarAward& first = *manager->GetAwards()[0];
  // The manager looks at the jars after updating them, so what a jar
  // answers after a frame is what the manager saw in it.
  while (manager->GetAwards().size() < 2 && frames < 100) {
    Step(*manager);
    if (manager->GetAwards().size() < 2) {
      EXPECT_FALSE(first.IsIdle()) << "frame " << frames << ": the second jar should have started";
    }
  }
  ASSERT_EQ(manager->GetAwards().size(), 2u);
  EXPECT_EQ(first.GetState(), CanopicJarAward::kFlying);
  EXPECT_TRUE(first.IsIdle());
  // The new jar waits its own half second first.
  EXPECT_EQ(manager->GetAwards()[1]->GetState(), CanopicJarAward::kWaiting);
}

TEST_F(CanopicJarAwardTest, AJarIsUnseenWhileItWaitsThenGrowsOnItsWayToTheMarker) {
  ShowHud();
  EventSpy spy({"PlayEffect", "UIResetCanopicJar02", "PlaySound", "StopAllEffects"});
  auto manager = Make(kJars, {"CanopicJar02"});
  EXPECT_EQ(spy.heard, std::vector<std::string>{"StopAllEffects"});
  // One frame per name not held: the second jar is made by the second update.
  Step(*manager);
  EXPECT_TRUE(manager->GetAwards().empty());
  Step(*manager);
  ASSERT_EQ(manager->GetAwards().size(), 1u);
  const CanopicJarAward& jar = *manager->GetAwards()[0];
  EXPECT_EQ(spy.Count("PlayEffect Canopic_HUD_disappear"), 1u);
  EXPECT_EQ(jar.GetPosition(), CanopicJarAwardManager::GetStartPosition());
  // Without a window: the bottom centre of the canvas.
  EXPECT_EQ(CanopicJarAwardManager::GetStartPosition(), Vector2(455, 512));

  int waitingFrames = 0;
  while (jar.GetState() == CanopicJarAward::kWaiting) {
    EXPECT_TRUE(DrawJars().empty()) << "drawn while waiting";
    Step(*manager);
    ++waitingFrames;
  }
  EXPECT_GE(waitingFrames * kDt, CanopicJarAward::kWaitSeconds - 1e-9);
  EXPECT_LE(waitingFrames * kDt, CanopicJarAward::kWaitSeconds + kDt + 1e-9);
  EXPECT_EQ(spy.Count("UIResetCanopicJar02"), 1u);
  // The flight starts on the animation's second frame.
  ASSERT_NE(jar.GetAnimation(), nullptr);
  EXPECT_EQ(jar.GetAnimation()->sequence->GetFrameIndexAtTime(jar.GetAnimation()->time), 1u);

  float lastScale = 0.0f;
  float lastDistance = 1e9f;
  bool first = true;
  while (jar.GetState() == CanopicJarAward::kFlying) {
    const auto draws = DrawJars();
    ASSERT_EQ(draws.size(), 1u);
    if (first) EXPECT_NEAR(draws[0].scale, CanopicJarAwardManager::kStartScale, 0.05f);
    first = false;
    EXPECT_GE(jar.GetScale(), lastScale);
    const float distance = (jar.GetPosition() - Vector2(58, 32)).Length();
    EXPECT_LE(distance, lastDistance);
    lastScale = jar.GetScale();
    lastDistance = distance;
    Step(*manager);
  }
  EXPECT_EQ(jar.GetPosition(), Vector2(58, 32));
  EXPECT_FLOAT_EQ(jar.GetScale(), CanopicJarAwardManager::kEndScale);

  // Landed: the animation plays round to its first frame, then the reload.
  ASSERT_TRUE(StepUntil(*manager, [&] { return jar.IsFinished(); }));
  EXPECT_EQ(spy.Count("PlaySound ShooterReload"), 1u);
  EXPECT_FALSE(jar.GetAnimation()->playing);
  const auto landed = DrawJars();
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].frame, "anims/jar02_0001");
  EXPECT_EQ(landed[0].centre, Vector2(58, 32));
  // A finished jar stays as it is.
  for (int i = 0; i < 10; ++i) Step(*manager);
  EXPECT_EQ(DrawJars()[0].frame, "anims/jar02_0001");
  EXPECT_EQ(spy.Count("PlaySound ShooterReload"), 1u);
}

// The markers are canvas positions: the jars start on the canvas too, at
// the middle of the visible part's bottom edge, not at a window pixel.
TEST_F(CanopicJarAwardTest, JarsStartAtTheBottomCentreOfTheVisibleCanvas) {
  SetRenderWindowFactory([] { return new FixedSizeGameRenderWindow(1024, 768); });
  GetGameRenderWindowSubsystem().DoCreate();
  ASSERT_NE(GetRenderWindow(), nullptr);
  const AABB2d visible = GetRenderWindow()->GetVisibleRect();
  const Vector2 start = CanopicJarAwardManager::GetStartPosition();
  GetGameRenderWindowSubsystem().DeleteImplementation();
  SetRenderWindowFactory({});
  EXPECT_FLOAT_EQ(start.x, (visible.mins.x + visible.maxs.x) * 0.5f);
  EXPECT_FLOAT_EQ(start.y, 512.0f);
  EXPECT_NEAR(start.x, 455.0f, 1e-3f);
}

TEST_F(CanopicJarAwardTest, TheDisplaysDrawEventTintsTheJars) {
  ShowHud();
  auto manager = Make(kJars, {"CanopicJar01"});
  ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() == CanopicJarAwardManager::kDone; }));
  const auto plain = DrawJars();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].colour, Rgba::kWhite);
  NamedParams tinted;
  tinted.Set("Tint", Rgba(255, 255, 255, 96));
  const auto faded = DrawJars(&tinted);
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_EQ(faded[0].colour, Rgba(255, 255, 255, 96));
}

// A jar whose sequence does not loop never comes back to its first frame:
// it ends on its last one instead of holding the stage for ever.
TEST_F(CanopicJarAwardTest, AJarWhoseAnimationDoesNotLoopEndsOnItsLastFrame) {
  ShowHud();
  EventSpy spy({"PlaySound"});
  auto manager = Make({"StillJar"}, {"StillJar"});
  ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() != CanopicJarAwardManager::kAwarding; }, 200));
  ASSERT_EQ(manager->GetAwards().size(), 1u);
  EXPECT_TRUE(manager->GetAwards()[0]->IsFinished());
  EXPECT_EQ(spy.Count("PlaySound ShooterReload"), 1u);
  EXPECT_EQ(DrawJars()[0].frame, "anims/still_0003");
}

TEST_F(CanopicJarAwardTest, AJarWithoutAnimationOrMarkerIsLoggedAndSkipped) {
  struct Case {
    const char* what;
    const char* hud;
    std::vector<std::string> jars;
    const char* logged;
  };
  const Case cases[] = {
      {"no animation", "Hud", {"CanopicJar01", "Nameless", "CanopicJar03", "CanopicJar04"},
       "no animation sequence 'Nameless'"},
      {"no marker", "HudWithoutSecond", kJars, "no marker 'CanopicJar02Marker'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->PopDialogs(static_cast<unsigned>(ui->GetActiveStack().size()));
    for (int i = 0; i < 5; ++i) StepScreens(0.1);
    ShowHud(c.hud);
    log.Mark();
    auto manager = Make(c.jars, {c.jars[0], c.jars[1], c.jars[2]});
    ASSERT_TRUE(StepUntil(*manager, [&] { return manager->GetState() != CanopicJarAwardManager::kAwarding; }));
    EXPECT_EQ(manager->GetState(), CanopicJarAwardManager::kDone);
    EXPECT_TRUE(manager->IsIdle());
    ASSERT_EQ(manager->GetAwards().size(), 2u);
    EXPECT_EQ(manager->GetAwards()[0]->GetJarName(), c.jars[0]);
    EXPECT_EQ(manager->GetAwards()[1]->GetJarName(), c.jars[2]);
    bool found = false;
    for (const auto& line : log.Lines()) found = found || line.text.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.logged;
  }
}

TEST_F(CanopicJarAwardTest, NothingHappensWhileNoScreenIsReady) {
  auto manager = Make(kJars, kJars);
  for (int i = 0; i < 20; ++i) Step(*manager);
  EXPECT_TRUE(manager->GetAwards().empty());
  EXPECT_EQ(manager->GetState(), CanopicJarAwardManager::kAwarding);
  EXPECT_FALSE(manager->IsIdle());
}

// The map module's installation: a scene's end of stage gets a manager for
// the player, and the level session's jar display goes through the
// statistics.
// The player's award knows the campaign's jars by their names, which the
// player's progress holds and the jars' animations bear; the names the
// player reads ("the first canopic jar") are no part of it.
TEST_F(CanopicJarAwardTest, ThePlayersAwardKnowsTheCampaignsJarsByTheirNames) {
  CampaignDataManager data;
  for (const std::string& name : kJars) {
    CanopicJarInfo jar;
    jar.Name = name;
    jar.DisplayName = "#" + name + "Name";
    data.AddCanopicJar(jar);
  }
  StatsManager stats;
  stats.Startup();
  StatsManagerTestPeer(stats).canopicJars() = {"CanopicJar02"};
  ShowHud();
  std::unique_ptr<CanopicJarAwardManager> award = MakeCanopicJarAwardForPlayer();
  ASSERT_TRUE(StepUntil(*award, [&] { return !award->GetAwards().empty(); }));
  EXPECT_EQ(award->GetAwards()[0]->GetJarName(), "CanopicJar02");
  EXPECT_EQ(award->GetHeldJars(), std::vector<std::string>{});
  stats.Shutdown();
}

TEST_F(CanopicJarAwardTest, InstallingPutsTheAwardIntoTheScenesAndRemovingTakesItOut) {
  InstallCanopicJarAwards();
  ASSERT_TRUE(GetSceneLinks().makeCanopicJarAward);
  ASSERT_TRUE(GetSessionLinks().showCanopicJars);
  auto made = GetSceneLinks().makeCanopicJarAward();
  EXPECT_NE(dynamic_cast<CanopicJarAwardManager*>(made.get()), nullptr);
  EventSpy spy({"UIResetCanopicJars"});
  GetSessionLinks().showCanopicJars(false);
  EXPECT_EQ(spy.Count("UIResetCanopicJars"), 1u);
  RemoveCanopicJarAwards();
  EXPECT_FALSE(GetSceneLinks().makeCanopicJarAward);
  EXPECT_FALSE(GetSessionLinks().showCanopicJars);
}

}  // namespace
}  // namespace tesk
