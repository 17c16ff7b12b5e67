// The scene base: its object lists and frame step, catches and hits by
// player, the powerup and treasure events, scoring and the level results.

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/data/LocalizedString.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/PowerupRule.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelScore.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneGameVars.h"
#include "game/scenes/tests/HeldAmmoShooter.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// What the fakes saw, in order.
std::vector<std::string>* g_journal = nullptr;
// Lines are kept only while a fixture has set g_journal; outside one, the fakes' notes go nowhere.
void Note(const std::string& line) {
  if (g_journal) g_journal->push_back(line);
}

class FakeObject : public GameObject {
 public:
  // finished lets a test take the object out at the next step, and idle is fixed at construction
  // for the idle checks.
  explicit FakeObject(std::string name, bool idle = true) : m_name(std::move(name)), m_idle(idle) {}
  void Update(double) override { Note("update " + m_name); }
  bool IsFinished() const override { return finished; }
  bool IsIdle() const override { return m_idle; }
  bool finished = false;

 private:
  std::string m_name;
  bool m_idle;
};

// A collideable a shooter catches when `caught` is set and shots hit at
// `hitFraction`.
class FakeCollideable : public GameObjectCollideable {
 public:
  FakeCollideable(std::string name, Players player, bool caught, float hitFraction)
      : m_name(std::move(name)), m_player(player), m_caught(caught), m_hit(hitFraction) {}
  Players GetPlayer() const override { return m_player; }
  void Update(double) override { Note("update " + m_name); }
  // A value below 1 counts as contact with the shooter's catch bounds: 0.5 when caught is set,
  // else 1.0, a miss.
  float TestCollisionWithRect(const AABB2d&, double) const override { return m_caught ? 0.5f : 1.0f; }
  void OnCaughtByPlayer(Players player) override {
    Note(m_name + " caught by " + std::to_string(player));
  }
  // hitFraction plays the same part for shots: 0.5 hits and 1.0 never does, as with the "miss"
  // collideable.
  float TestCollision(const Vector2&, float, const Vector2&, double) const override { return m_hit; }
  void OnHitByPlayer(Players player) override { Note(m_name + " hit by " + std::to_string(player)); }
  bool IsFinished() const override { return finished; }
  bool finished = false;

 private:
  std::string m_name;
  Players m_player;
  bool m_caught;
  float m_hit;
};

class FakeShot : public SceneShot {
 public:
  FakeShot(std::string name, Players player, Kind kind = Kind::Ball)
      : m_name(std::move(name)), m_player(player), m_kind(kind) {}
  // The note on deletion shows exactly when the scene frees a shot, for example right after the
  // hit that consumes it.
  ~FakeShot() override { Note("deleted " + m_name); }
  Kind GetKind() const override { return m_kind; }
  // Fixed at (10,20) moving up at 100 units per second: over a 0.1 s step the shot travels 10
  // units, and it meets a radius-5 disc at (10,0) when the gap of 20 falls to 5+12=17, 3 units in.
  Vector2 GetPosition() const override { return Vector2(10, 20); }
  Vector2 GetVelocity() const override { return Vector2(0, -100); }
  float GetRadius() const override { return 12.0f; }
  Players GetPlayer() const override { return m_player; }
  void SetPlayer(Players player) override { m_player = player; }
  // Level 2 is what a fireball impact passes on as its "Level".
  int GetLevel() const override { return 2; }
  Rgba GetTint() const override { return Rgba(0, 200, 0, 255); }
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
  Players m_player;
  Kind m_kind;
};

// The catch bounds are a single point at the shooter's position; speed stands in for the speed
// factor that switches the speed-shot aimer on.
class FakeShooter : public HeldAmmoShooter {
 public:
  explicit FakeShooter(Vector2 position) : m_position(position) {}
  Vector2 GetPosition() const override { return m_position; }
  AABB2d GetCatchBounds() const override { return AABB2d(m_position, m_position); }
  float GetSpeedFactor() const override { return speed; }
  float speed = 1.0f;

 private:
  Vector2 m_position;
};

class TestScene : public Scene {
 public:
  using Scene::Scene;
  void StartGame() override { Note("start game"); }
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "HUD"; }
  std::string GetLevelIntroScreenName() const override { return "Intro"; }
  // onUpdate runs inside the scene's own Update, which is how a test adds objects in the middle of
  // a frame.
  void Update(double, double) override {
    Note("mode update");
    if (onUpdate) onUpdate(*this);
  }
  void EnqueueDraw(RenderQueue&) override {}
  void UpdateVisuals() override {}
  // A fixed aim target: the aimer box spans its y of 100 to shooter 1's 480, and its x range
  // 268..487 covers both 300 and 455.
  void GetAimTarget(Vector2& target) const override { target = Vector2(300, 100); }
  std::function<void(TestScene&)> onUpdate;
};

struct Texts {
  Vector2 position;
  std::string text;
  Rgba tint;
};

// Deriving from signals2::trackable disconnects the handlers bound to this object when it is
// destroyed, so a log on the stack is never called by a later test's events.
class EventLog : public boost::signals2::trackable {
 public:
  void Listen(const char* name) {
    EventSystem::Get().RegisterHandler(name, boost::bind(&EventLog::On, this, boost::placeholders::_1));
  }
  // The name is read from the params' "EventName", which lets one handler serve several listened
  // events and keep them in arrival order.
  void On(const NamedParams& params) {
    std::string name;
    params.Get("EventName", &name);
    events.push_back({name, params});
  }
  std::vector<std::pair<std::string, NamedParams>> events;
};

// The text is copied element by element into chars; the test strings are plain ASCII.
std::string Narrow(const UnicodeString& text) { return std::string(text.begin(), text.end()); }

class SceneTest : public DataTest {
 protected:
  SceneTest() {
    g_journal = &journal;
    // ThousandDelimiter gives "2,700" and "12,345", and the combo and reflect strings build the
    // floating text's second and third lines.
    Put("locale/strings/English.txt",
        "#ThousandDelimiter \",\"\n#xCombo \"x Combo\"\n#xReflectBonus \"x Reflect Bonus\"\n"
        "#Ach_First \"First steps\"\n");
    // The strings are this test's own: a table another test of the program
    // loaded without them is read again from here.
    DeleteLocalizedStringTable();
    // The allowable treasure flavours Ruby and Topaz are what SpawnTreasure must pass to the spawn
    // link.
    Put("levels/Classic/t.lvl",
        "Progression { Level 1 { AllowableTreasureFlavors { Ruby Topaz } } }");
    level = std::make_unique<ClassicLevelData>(TeskPath("GameDataPath", "levels/Classic/t.lvl"), true);
    behaviour = std::make_unique<GameCampaignBehavior>("Freeplay");
    behaviour->SetDifficulty("Medium");
    SceneLinks& links = GetSceneLinks();
    // The links are reset before being filled, so nothing another test left installed reaches this
    // scene.
    links = SceneLinks();
    links.makeShooter = [](int placement, Players) {
      return std::make_unique<FakeShooter>(placement == 1 ? Vector2(455, 480) : Vector2(455, 30));
    };
    links.makeFloatingText = [this](const Vector2& position, const UnicodeString& text,
                                    const Rgba& tint) -> std::unique_ptr<GameObject> {
      texts.push_back({position, Narrow(text), tint});
      return std::make_unique<FakeObject>("text");
    };
    links.spawnPowerupByName = [this](const std::string& name, Scene&, const Vector2& position,
                                      Players player) -> std::unique_ptr<GameObjectCollideable> {
      // Every name but "Slow" gets null, which is how SpawnPowerup of "Nothing" ends in the "No
      // powerup exists" error.
      if (name != "Slow") return nullptr;
      powerups.push_back(name + " at " + std::to_string(int(position.x)) + "," +
                         std::to_string(int(position.y)) + " for " + std::to_string(player));
      return std::make_unique<FakeCollideable>("powerup", player, false, 1.0f);
    };
    links.spawnRandomTreasure = [this](const Vector2&, const std::vector<std::string>& flavors,
                                       Players) -> std::unique_ptr<GameObjectCollideable> {
      treasureLists.push_back(flavors);
      return std::make_unique<FakeCollideable>("treasure", PLAYER_NONE, false, 1.0f);
    };
    // The scene is built only after the links are set, so its shooters are FakeShooters at
    // (455,480) for placement 1 and (455,30) for the other.
    scene = std::make_unique<TestScene>(level.get(), behaviour.get());
    scene->Load(*level);
    // The point totals are static and shared by every scene, so they are zeroed for each test.
    Scene::s_playerPoints[0] = Scene::s_playerPoints[1] = 0;
  }
  ~SceneTest() override {
    // The scene goes first so the deletions its teardown logs still reach the live journal, then
    // the globals are cleared.
    scene.reset();
    GetSceneLinks() = SceneLinks();
    s_isTwoPlayerGame = 0;
    g_journal = nullptr;
    DeleteLocalizedStringTable();
  }
  FakeShooter& Shooter(int n) {
    // The static_cast holds because makeShooter above only ever builds FakeShooter.
    return static_cast<FakeShooter&>(n == 1 ? *scene->GetShooter1() : *scene->GetShooter2());
  }

  std::vector<std::string> journal;
  std::vector<Texts> texts;
  std::vector<std::string> powerups;
  std::vector<std::vector<std::string>> treasureLists;
  std::unique_ptr<ClassicLevelData> level;
  std::unique_ptr<GameCampaignBehavior> behaviour;
  std::unique_ptr<TestScene> scene;
};

TEST_F(SceneTest, ObjectsAddedDuringAFrameWaitForTheNextStep) {
  scene->AddObject(std::make_unique<FakeObject>("a"));
  scene->onUpdate = [](TestScene& s) {
    s.AddObject(std::make_unique<FakeObject>("late"));
    s.AddCollideable(std::make_unique<FakeCollideable>("late-c", PLAYER_NONE, true, 0.5f));
    s.onUpdate = nullptr;
  };
  scene->Tick(0.0, 0.1);
  // Objects added during the mode update are only pending: this frame updates a alone.
  EXPECT_EQ(journal, (std::vector<std::string>{"update a", "mode update"}));
  EXPECT_EQ(scene->GetObjects().size(), 1u);
  EXPECT_EQ(scene->GetPendingObjectCount(), 1u);
  EXPECT_EQ(scene->GetPendingCollideableCount(), 1u);
  journal.clear();
  scene->Tick(0.1, 0.2);
  // On the next step the late objects join and update, and late-c, marked caught, is caught by
  // shooter 1, the only shooter outside the two-player mode.
  EXPECT_EQ(journal, (std::vector<std::string>{"update a", "update late", "update late-c",
                                               "late-c caught by 1", "mode update"}));
  EXPECT_EQ(scene->GetPendingObjectCount(), 0u);
}

TEST_F(SceneTest, FinishedObjectsLeaveAtTheNextStepAndIdleCountsPendingCollideables) {
  auto object = std::make_unique<FakeObject>("a");
  FakeObject* a = object.get();
  scene->AddObject(std::move(object));
  scene->Tick(0.0, 0.1);
  EXPECT_TRUE(scene->AreAllObjectsIdle());
  a->finished = true;
  scene->Tick(0.1, 0.2);
  // The finished object leaves at the step after its flag is set.
  EXPECT_TRUE(scene->GetObjects().empty());
  scene->AddCollideable(std::make_unique<FakeCollideable>("busy", PLAYER_NONE, false, 1.0f));
  EXPECT_TRUE(scene->AreAllObjectsIdle());
  scene->AddObject(std::make_unique<FakeObject>("waiting", false));
  scene->Tick(0.2, 0.3);
  // A non-idle object makes the scene busy only once it has joined at a Tick.
  EXPECT_FALSE(scene->AreAllObjectsIdle());
}

TEST_F(SceneTest, CatchesAndHitsGoByPlayer) {
  struct Case {
    Players owner;
    int twoShooters;
    std::vector<std::string> expected;
    // A shared collideable is caught by shooter 1 alone unless both shooters play, while a
    // player's own collideable is caught and hit only by that player, so the other player's shot
    // is left flying (shotsLeft 1). A second player's collideable with one shooter is hit but
    // never caught.
    std::size_t shotsLeft;
  } cases[] = {
      {PLAYER_NONE, 0, {"c caught by 1", "c hit by 1", "deleted p1", "c hit by 2", "deleted p2"}, 0},
      {PLAYER_NONE, 1,
       {"c caught by 1", "c caught by 2", "c hit by 1", "deleted p1", "c hit by 2", "deleted p2"}, 0},
      {PLAYER_1, 1, {"c caught by 1", "c hit by 1", "deleted p1"}, 1},
      {PLAYER_2, 1, {"c caught by 2", "c hit by 2", "deleted p2"}, 1},
      {PLAYER_2, 0, {"c hit by 2", "deleted p2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " two shooters " + std::to_string(c.twoShooters));
    // Each case gets a fresh scene so no collideable or shot carries over from the previous one.
    scene = std::make_unique<TestScene>(level.get(), behaviour.get());
    s_isTwoPlayerGame = c.twoShooters;
    scene->AddCollideable(std::make_unique<FakeCollideable>("c", c.owner, true, 0.5f));
    scene->Tick(0.0, 0.0);  // joins the list
    // A shot of the other player passes a collideable of one player.
    scene->AddProjectile(std::make_unique<FakeShot>(c.owner == PLAYER_2 ? "p2" : "p1",
                                                    c.owner == PLAYER_2 ? PLAYER_2 : PLAYER_1));
    // The owner's shot is added first, so its hit precedes the other shot's in the journal when
    // both hit.
    scene->AddProjectile(std::make_unique<FakeShot>(c.owner == PLAYER_2 ? "p1" : "p2",
                                                    c.owner == PLAYER_2 ? PLAYER_1 : PLAYER_2));
    journal.clear();
    scene->Tick(0.0, 0.1);
    std::vector<std::string> seen;
    for (const std::string& line : journal) {
      // Update lines depend on list contents, so only catches, hits and deletions are compared.
      if (line.find("update") == std::string::npos) seen.push_back(line);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(scene->GetProjectiles().size(), c.shotsLeft);
    s_isTwoPlayerGame = 0;
  }
}

TEST_F(SceneTest, AShotRemovedByOneCollideableIsSkippedByTheNext) {
  scene->AddCollideable(std::make_unique<FakeCollideable>("first", PLAYER_NONE, false, 0.5f));
  scene->AddCollideable(std::make_unique<FakeCollideable>("second", PLAYER_NONE, false, 0.5f));
  scene->AddCollideable(std::make_unique<FakeCollideable>("miss", PLAYER_NONE, false, 1.0f));
  scene->Tick(0.0, 0.0);
  scene->AddProjectile(std::make_unique<FakeShot>("s1", PLAYER_1));
  scene->AddProjectile(std::make_unique<FakeShot>("s2", PLAYER_1));
  scene->AddProjectile(std::make_unique<FakeShot>("s3", PLAYER_1));
  journal.clear();
  scene->Tick(0.0, 0.1);
  std::vector<std::string> seen;
  for (const std::string& line : journal) {
    if (line.find("update") == std::string::npos) seen.push_back(line);
  }
  // The first collideable hits and frees each shot before the next is tested, so second never sees
  // one and "miss" never hits.
  EXPECT_EQ(seen, (std::vector<std::string>{"first hit by 1", "deleted s1", "first hit by 1",
                                            "deleted s2", "first hit by 1", "deleted s3"}));
  EXPECT_TRUE(scene->GetProjectiles().empty());
}

TEST_F(SceneTest, AddScoreAppliesDifficultyComboAndReflectorsAsInTheWorkedExample) {
  EventLog events;
  events.Listen("AddToLevelScore");
  events.Listen("UIDisplayScore");
  StatsLink::Answers answers;
  answers.levelsPlayedTier = [] { return 1; };
  answers.campaignScore = [](const std::string& campaign) { return campaign == "Freeplay" ? 12345 : -1; };
  StatsLink::Install(answers);

  // 100 points x 1.5 (Medium) = 150, x 3 combo = 450, then 2 reflections give a 6x reflect bonus
  // (3 per reflection), 450 x 6 = 2700.
  scene->AddScore(100, 3, 0, Vector2(5, 6), Rgba::kRed, true, 2, PLAYER_1);
  EXPECT_EQ(Scene::s_playerPoints[0], 2700);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "2,700\n3x Combo\n6x Reflect Bonus");
  EXPECT_EQ(texts[0].tint, Rgba::kRed);
  ASSERT_EQ(events.events.size(), 2u);
  int score = 0;
  EXPECT_EQ(events.events[0].second.Get("Score", &score), NamedParams::kFound);
  EXPECT_EQ(score, 2700);
  LocalizedString shown;
  EXPECT_EQ(events.events[1].second.Get("Text", &shown), NamedParams::kFound);
  // The score display text comes from the statistics' campaign score for "Freeplay", 12345,
  // formatted with the delimiter.
  EXPECT_EQ(Narrow(shown), "12,345");

  struct Case {
    int points, combo, bonus, reflections;
    Players player;
    int expected;
    const char* text;  // null: no text
  } cases[] = {
      {100, 0, 0, 0, PLAYER_1, 150, "150"},          // combo 0 counts as 1
      {100, 1, 10, 0, PLAYER_NONE, 165, "165"},      // no combo line at 1; reflections 0 not applied
      // Truncated twice: 33 * 1.5 = 49.5 -> 49, then 49 * 3.0 = 147.
      {33, 1, 0, 1, PLAYER_1, 147, "147\n3x Reflect Bonus"},
      {100, 2, 0, 0, PLAYER_2, 300, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    texts.clear();
    events.events.clear();
    const int before1 = Scene::s_playerPoints[0], before2 = Scene::s_playerPoints[1];
    scene->AddScore(c.points, c.combo, c.bonus, Vector2(), Rgba::kWhite, true, c.reflections, c.player);
    if (c.player == PLAYER_2) {
      EXPECT_EQ(Scene::s_playerPoints[1] - before2, c.expected);
      EXPECT_EQ(Scene::s_playerPoints[0], before1);
      EXPECT_TRUE(texts.empty());
      EXPECT_TRUE(events.events.empty());
    } else {
      EXPECT_EQ(Scene::s_playerPoints[0] - before1, c.expected);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, c.text);
    }
  }
  // Points far past the 32-bit range stay at its end.
  scene->AddScore(2000000000, 1000, 0, Vector2(), Rgba::kWhite, false, 5, PLAYER_2);
  EXPECT_EQ(Scene::s_playerPoints[1], 2147483647);
}

// The heads-up score is the level score: with the game's count of it, the
// points of this level, from 0 again when a level starts, completes or is
// skipped (the second player's points are not the first player's score).
TEST_F(SceneTest, TheHudScoreShowsThePointsOfTheLevelBeingPlayed) {
  EventLog events;
  events.Listen("UIDisplayScore");
  auto count = std::make_unique<LevelScoreCount>();
  // Returns the text of the latest UIDisplayScore, or "none" when none was fired or it lacks a
  // Text.
  auto shown = [&] {
    LocalizedString text;
    if (events.events.empty() || events.events.back().second.Get("Text", &text) != NamedParams::kFound) {
      return std::string("none");
    }
    return Narrow(text);
  };
  struct Step {
    // "score": the first player scores; "second": the second player;
    // "points": "AddToLevelScore" alone (GivePoints); else an event's name.
    const char* what;
    int points;
    const char* hud;  // what the next refresh shows (Medium: points x 1.5)
  } steps[] = {
      {"score", 100, "150"},  {"score", 1000, "1,650"}, {"second", 400, "1,650"},
      {"points", 50, "1,700"}, {"NewLevel", 0, "0"},     {"score", 20, "30"},
      {"LevelComplete", 0, "0"}, {"score", 20, "30"},    {"SkipLevel", 0, "0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string what = step.what;
    if (what == "score" || what == "second") {
      scene->AddScore(step.points, 1, 0, Vector2(), Rgba::kWhite, false, 0, what == "score" ? PLAYER_1 : PLAYER_2);
    } else if (what == "points") {
      NamedParams params;
      params.Set("Score", step.points);
      EventSystem::Get().FireEvent("AddToLevelScore", &params);
    } else {
      EventSystem::Get().FireEvent(step.what);
    }
    scene->UpdateScoreDisplay();
    EXPECT_EQ(shown(), step.hud);
  }
  // Once the count is gone, the display still shows a value rather than failing.
  count.reset();
  scene->AddScore(100, 1, 0, Vector2(), Rgba::kWhite, false, 0, PLAYER_1);
  EXPECT_EQ(shown(), "0") << "without the count the statistics' stand-in answers 0";
}

// The match streak the treasure hunter pays by: the first player's (or no
// player's) matching shots in a row, back to 0 when a shot matches nothing
// or a level starts.
TEST(LevelScoreCountTest, CountsTheCurrentRunOfMatchingShots) {
  LevelScoreCount count;
  auto fire = [](const char* name, Players player) {
    NamedParams params;
    params.Set("Player", player);
    EventSystem::Get().FireEvent(name, &params);
  };
  struct Step {
    const char* event;
    Players player;
    int streak;
  } steps[] = {
      {"OnShotMatch", PLAYER_1, 1},    {"OnShotMatch", PLAYER_NONE, 2}, {"OnShotMatch", PLAYER_2, 2},
      {"OnShotMatch", PLAYER_1, 3},    {"OnShotNoMatch", PLAYER_1, 0},  {"OnShotMatch", PLAYER_1, 1},
      {"OnShotMatch", PLAYER_1, 2},    {"NewLevel", PLAYER_NONE, 0},    {"OnShotMatch", PLAYER_1, 1},
  };
  for (const Step& step : steps) {
    fire(step.event, step.player);
    EXPECT_EQ(StatsLink::GetMatchStreak(), step.streak) << step.event << " " << step.player;
  }
}

TEST_F(SceneTest, AddToPointsReadsItsParametersOrTheFirstWordOfParams) {
  struct Case {
    const char* what;
    NamedParams params;
    int points;
    float x;
    bool awarded;
  };
  NamedParams full;
  full.Set("Points", 40);
  full.Set("Position", Vector2(7, 8));
  full.Set("Player", PLAYER_1);
  NamedParams text;
  text.Set("Params", std::string("250 and more"));
  NamedParams paramsIgnored;
  paramsIgnored.Set("Position", Vector2(9, 9));
  paramsIgnored.Set("Params", std::string("+20"));
  NamedParams bad;
  bad.Set("Params", std::string("lots"));
  NamedParams huge;
  huge.Set("Params", std::string("99999999999"));
  // Points 40 x 1.5 = 60 at the given x of 7. Without Points the first word of Params is read: 250
  // gives 375, and "+20" gives 30 with the Position ignored, so x stays at the default 400.
  // Nothing at all gives 500 x 1.5 = 750. A word that is not a number, or does not fit an int,
  // gives no points, no text and one error.
  Case cases[] = {{"full", full, 60, 7, true},
                  {"params", text, 375, 400, true},
                  {"params keep the defaults", paramsIgnored, 30, 400, true},
                  {"none", NamedParams(), 750, 400, true},
                  {"not a number", bad, 0, 0, false},
                  {"out of range", huge, 0, 0, false}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    texts.clear();
    // Marking the log makes Errors list only what this case logged.
    log.Mark();
    const int before = Scene::s_playerPoints[0];
    EventSystem::Get().FireEvent("AddToPoints", &c.params);
    EXPECT_EQ(Scene::s_playerPoints[0] - before, c.points);  // Medium: times 1.5
    if (c.awarded) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].position.x, c.x);
    } else {
      EXPECT_TRUE(texts.empty());
      EXPECT_EQ(log.Errors().size(), 1u) << log.All();
    }
  }
}

TEST_F(SceneTest, CatchEventsScoreWithoutText) {
  GetSceneLinks().ankhCoinPointValue = [] { return 10; };
  NamedParams treasure;
  treasure.Set("Points", 200);
  treasure.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("OnCatchTreasure", &treasure);
  NamedParams coin;
  coin.Set("Player", PLAYER_2);
  EventSystem::Get().FireEvent("OnCatchAnkhCoin", &coin);
  // Treasure 200 x 1.5 = 300 for the first player, and the coin's link value 10 x 1.5 = 15 for the
  // second, with no floating text for either.
  EXPECT_EQ(Scene::s_playerPoints[0], 300);
  EXPECT_EQ(Scene::s_playerPoints[1], 15);
  EXPECT_TRUE(texts.empty());
}

TEST_F(SceneTest, LevelResultsCarrySecondsLastedUnsignedThenSignedAndTheModeAsText) {
  EventLog events;
  for (const char* name : {"GameWonBeginFanfare", "OnGameWon", "OnGameLostEnd", "LevelOver"}) {
    events.Listen(name);
  }
  scene->StartPlaying();
  // 61.75 s is played; SecondsLasted is cut to 61, while Time keeps 61.75.
  scene->Tick(0.0, 61.75);
  scene->OnGameWonBegin(*level);
  scene->OnGameWon(*level);
  scene->OnGameLost(*level);
  ASSERT_EQ(events.events.size(), 5u);
  const char* expected[] = {"GameWonBeginFanfare", "OnGameWon", "LevelOver", "OnGameLostEnd", "LevelOver"};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i]);
    const NamedParams& params = events.events[i].second;
    EXPECT_EQ(events.events[i].first, expected[i]);
    const bool levelOver = std::string(expected[i]) == "LevelOver";
    unsigned int unsignedSeconds = 0;
    int signedSeconds = 0;
    if (levelOver) {
      // LevelOver stores the seconds as a signed int, so reading them as unsigned gives
      // kWrongType; the other three events store them unsigned.
      EXPECT_EQ(params.Get("SecondsLasted", &signedSeconds), NamedParams::kFound);
      EXPECT_EQ(signedSeconds, 61);
      EXPECT_EQ(params.Get("SecondsLasted", &unsignedSeconds), NamedParams::kWrongType);
    } else {
      EXPECT_EQ(params.Get("SecondsLasted", &unsignedSeconds), NamedParams::kFound);
      EXPECT_EQ(unsignedSeconds, 61u);
    }
    double time = 0;
    EXPECT_EQ(params.Get("Time", &time), NamedParams::kFound);
    EXPECT_DOUBLE_EQ(time, 61.75);
    std::string campaign;
    params.Get("Campaign", &campaign);
    EXPECT_EQ(campaign, "Freeplay");
    std::string mode;
    EXPECT_EQ(params.Get("Mode", &mode), NamedParams::kFound);
    EXPECT_EQ(mode, level->GetModeName());
    bool won = false;
    params.Get("WonGame", &won);
    // The first three events come from the win (OnGameWon followed by its LevelOver); the loss
    // fires OnGameLostEnd and then its own LevelOver with WonGame false.
    EXPECT_EQ(won, i < 3);
  }
}

// However many powerups a command or script gives at once, the scene holds
// at most kMaxCollideables: the rest are dropped with one red line, and
// once there is room again they are spawned (and reported) as before.
TEST_F(SceneTest, ASceneHoldsALimitedNumberOfCatchables) {
  NamedParams give;
  give.Set("Name", std::string("Slow"));
  for (int i = 0; i < 5000; ++i) EventSystem::Get().FireEvent("GivePowerup", &give);
  // Spawning stops at kMaxCollideables, one error line is logged however many are refused, and the
  // spawn link is still asked all 5000 times.
  EXPECT_EQ(scene->GetPendingCollideableCount(), Scene::kMaxCollideables);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("holds 500 powerups and treasures already"), std::string::npos) << errors[0];
  EXPECT_EQ(powerups.size(), 5000u) << "each was asked for";
}

TEST_F(SceneTest, PowerupEventsSpawnAtTheRightShooter) {
  // As the console command gives it: no player, the first shooter's, and
  // no error.
  NamedParams give;
  give.Set("Name", std::string("Slow"));
  // Without a Player the powerup goes to shooter 1 at (455,480); an explicit PLAYER_NONE logs the
  // error below but still spawns there for player 1.
  EventSystem::Get().FireEvent("GivePowerup", &give);
  EXPECT_TRUE(log.Errors().empty());
  NamedParams none = give;
  none.Set("Player", PLAYER_NONE);
  EventSystem::Get().FireEvent("GivePowerup", &none);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Scene::GivePower - Player parameter is not defined or set to PLAYER_NONE."});
  give.Set("Player", PLAYER_2);
  EventSystem::Get().FireEvent("GivePowerup", &give);
  NamedParams spawn;
  spawn.Set("Name", std::string("Nothing"));
  spawn.Set("Position", Vector2(1, 2));
  log.Mark();
  EventSystem::Get().FireEvent("SpawnPowerup", &spawn);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"No powerup exists by the name Nothing."});
  // Player 2's powerup appears at the second shooter, (455,30), and "Nothing" adds nothing,
  // leaving 3 pending.
  EXPECT_EQ(powerups, (std::vector<std::string>{"Slow at 455,480 for 1", "Slow at 455,480 for 1",
                                                  "Slow at 455,30 for 2"}));
  EXPECT_EQ(scene->GetPendingCollideableCount(), 3u);

  NamedParams treasure;
  treasure.Set("Position", Vector2(3, 4));
  // The global gem count changes what SpawnTreasure does; in all, two spawns are asked for, each
  // offered the level's Ruby and Topaz. It is set to 3 at the end so later tests find it as
  // before.
  NumGemsToSpawnOnDestroyedPowerups.value = 2;
  EventSystem::Get().FireEvent("SpawnTreasure", &treasure);
  NumGemsToSpawnOnDestroyedPowerups.value = 0;
  EventSystem::Get().FireEvent("SpawnTreasure", &treasure);
  NumGemsToSpawnOnDestroyedPowerups.value = 3;
  EXPECT_EQ(treasureLists, (std::vector<std::vector<std::string>>{{"Ruby", "Topaz"}, {"Ruby", "Topaz"}}));
}

// Hands out balls named by a counter and refuses shots named "bad".
class FakeStrategy : public SceneAmmoStrategy {
 public:
  // Returns null once left reaches 0 and logs "player/argument" for each shot it gives. Names are
  // taken from the front when names holds exactly left entries; with no names each shot is "ball".
  std::unique_ptr<SceneShot> NextAmmo(const GamePieceFlavor*, Players player, int argument) override {
    if (left == 0) return nullptr;
    --left;
    asked.push_back(std::to_string(player) + "/" + std::to_string(argument));
    return std::make_unique<FakeShot>(names.empty() ? "ball" : names[names.size() - 1 - left], player);
  }
  // The post-decrement accepts acceptNext calls and refuses every one after.
  bool AcceptsFlavor(const GamePieceFlavor*, Players, int) override { return acceptNext-- > 0; }
  const GamePieceFlavor* RandomFlavor(int, int) override { return nullptr; }
  int left = 100;
  int acceptNext = 100;
  std::vector<std::string> names;
  std::vector<std::string> asked;
};

TEST_F(SceneTest, RefillsAskTheStrategyPerPlayerUntilTheShootersAreFull) {
  // Without a strategy there is nothing to refill from, so it returns false.
  EXPECT_FALSE(scene->RefillAmmo(false, 0));  // no strategy yet
  FakeStrategy strategy;
  scene->SetAmmoStrategy(&strategy);
  EXPECT_TRUE(scene->RefillAmmo(true, 7));
  EXPECT_EQ(Shooter(1).held.size(), 1u);
  EXPECT_TRUE(scene->RefillAmmo(false, 7));
  EXPECT_EQ(Shooter(1).held.size(), 2u);
  EXPECT_TRUE(Shooter(2).held.empty());
  s_isTwoPlayerGame = 1;
  AssignPlayer2toPlayer1 = true;
  Shooter(1).held.clear();
  strategy.asked.clear();
  scene->RefillAmmo(false, 3);
  AssignPlayer2toPlayer1 = false;
  // With AssignPlayer2toPlayer1 on, all four requests go out as player 2 with argument 3, and
  // shooter 2 ends up holding 2 shots.
  EXPECT_EQ(strategy.asked, (std::vector<std::string>{"2/3", "2/3", "2/3", "2/3"}));
  EXPECT_EQ(Shooter(2).held.size(), 2u);
  // A strategy with nothing to give ends the refill.
  Shooter(1).held.clear();
  strategy.left = 0;
  EXPECT_FALSE(scene->RefillAmmo(false, 0));
  // Refused shots are dropped, the primary until one is accepted.
  Shooter(1).held.clear();
  strategy.left = 2;
  scene->RefillAmmo(false, 0);
  strategy.acceptNext = 0;
  // With acceptNext at 0 every held shot is refused and dropped, leaving shooter 1 empty.
  scene->DropUnusableAmmo(0);
  EXPECT_TRUE(Shooter(1).held.empty());
}

TEST_F(SceneTest, TheSpeedShotAimerIsDrawnOnlyWhileShotsAreFast) {
  RecordingRenderer renderer;
  scene->LoadShooterAimerSprites(renderer);
  EXPECT_TRUE(renderer.calls().empty());
  Shooter(1).speed = 1.5f;
  scene->LoadShooterAimerSprites(renderer);
  Shooter(1).Reload(std::make_unique<FakeShot>("green", PLAYER_1));
  scene->LoadShooterAimerSprites(renderer);
  // Nothing is drawn at speed 1, or while shooter 1 holds no shot; at 1.5 with a green shot, a box
  // with a fully transparent tint and a line in the shot's tint are drawn.
  ASSERT_EQ(renderer.calls().size(), 2u);
  EXPECT_NE(renderer.calls()[0].find("(268,100)-(487,480)"), std::string::npos) << renderer.calls()[0];
  EXPECT_NE(renderer.calls()[0].find("(0,0,0,0)"), std::string::npos) << renderer.calls()[0];
  EXPECT_NE(renderer.calls()[1].find("(0,200,0,255)"), std::string::npos) << renderer.calls()[1];
}

// A special shot as a powerup rule makes it.
class RuleShot : public ShooterAmmo {
 public:
  void Update(double) override {}
  void Launch(const Vector2&, ShotSink&, Players, std::unique_ptr<ShooterAmmo>) override {}
  Rgba GetTint() const override { return Rgba::kWhite; }
  std::string GetLaunchSoundName() const override { return std::string(); }
};

class FakeRule : public PowerupRule {
 public:
  bool makesEffect = false;
  // No catchable, an effect only when makesEffect is set, and always a RuleShot as the projectile,
  // so the test can choose which path a catch takes.
  std::unique_ptr<FallingCatchablePowerup> CreateCatchable(PowerupScene&, const Vector2&, const Vector2&,
                                                           Players) override {
    return nullptr;
  }
  std::unique_ptr<GameObject> CreateEffect(Players) override {
    return makesEffect ? std::make_unique<FakeObject>("effect") : nullptr;
  }
  std::unique_ptr<ShooterAmmo> CreateProjectile() override { return std::make_unique<RuleShot>(); }
  const char* GetName() const override { return "fake"; }
};

TEST_F(SceneTest, ACaughtPowerupGivesItsEffectOrReplacesTheShootersShot) {
  FakeRule rule;
  NamedParams caught;
  caught.Set("Rule", static_cast<PowerupRule*>(&rule));
  caught.Set("Player", PLAYER_1);
  Shooter(1).Reload(std::make_unique<FakeShot>("old", PLAYER_1));
  EventSystem::Get().FireEvent("OnCatchPowerup", &caught);
  ASSERT_NE(Shooter(1).GetPrimaryAmmo(), nullptr);
  // The caught rule's projectile replaces the held "old" shot as primary ammo and belongs to the
  // catching player.
  EXPECT_NE(dynamic_cast<RuleShot*>(Shooter(1).GetPrimaryAmmo()), nullptr);
  EXPECT_EQ(Shooter(1).GetPrimaryAmmo()->GetPlayer(), PLAYER_1);
  // The second player's shot outside the two-shooter mode is dropped.
  caught.Set("Player", PLAYER_2);
  EventSystem::Get().FireEvent("OnCatchPowerup", &caught);
  EXPECT_TRUE(Shooter(2).held.empty());
  rule.makesEffect = true;
  EventSystem::Get().FireEvent("OnCatchPowerup", &caught);
  // With an effect, the catch adds that effect as a pending object.
  EXPECT_EQ(scene->GetPendingObjectCount(), 1u);
}

TEST_F(SceneTest, AchievementTextsStepDownAndWrap) {
  NamedParams params;
  params.Set("Name", std::string("#Ach_First"));
  std::vector<float> ys;
  for (int i = 0; i < 7; ++i) {
    EventSystem::Get().FireEvent("AchievementUnlocked", &params);
    ys.push_back(texts.back().position.y);
  }
  // 40 % of 512 is 204.8; the 60 % line is 307.2.
  const std::vector<float> expected{204.8f, 224.8f, 244.8f, 264.8f, 284.8f, 304.8f, 204.8f};
  for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], expected[i], 1e-3) << i;
  EXPECT_EQ(texts.back().text, "First steps");
  EXPECT_EQ(texts.back().position.x, 455.0f);
  EXPECT_EQ(texts.back().tint, Rgba(255, 180, 0, 255));
}

TEST_F(SceneTest, ShotImpactsAnnounceColourCloudsAndFireballs) {
  EventLog events;
  events.Listen("OnPowerupColorCloudHit");
  events.Listen("OnPowerupFireballHit");
  scene->OnProjectileImpact(FakeShot("cloud", PLAYER_2, SceneShot::Kind::ColorCloud));
  scene->OnProjectileImpact(FakeShot("fire", PLAYER_1, SceneShot::Kind::Fireball));
  scene->OnProjectileImpact(FakeShot("ball", PLAYER_1, SceneShot::Kind::Ball));
  // The plain ball announces nothing. The cloud passes the shot's player on, and the fireball
  // passes its level, 2.
  ASSERT_EQ(events.events.size(), 2u);
  Players player = PLAYER_NONE;
  EXPECT_EQ(events.events[0].second.Get("Player", &player), NamedParams::kFound);
  EXPECT_EQ(player, PLAYER_2);
  int levelOfFire = 0;
  EXPECT_EQ(events.events[1].second.Get("Level", &levelOfFire), NamedParams::kFound);
  EXPECT_EQ(levelOfFire, 2);
}


// A shot that starts touching a scripted placeable runs its
// "OnShotStartCollide" list and flies on.
TEST_F(SceneTest, AShotThroughAScriptedPlaceableRunsItsListAndFliesOn) {
  EventLog effects;
  effects.Listen("PlayEffect");
  PlaceableDefinition definition;
  definition.position = Vector2(10, 0);
  // A disc of radius 5 at zero offset, placed at (10,0), straight above the shot's path.
  auto placeable = std::make_unique<ScriptedPlaceable>(definition, std::vector<CollisionDisc>{{Vector2(), 5.0f}}, "");
  PlaceableActions touched;
  touched.push_back(std::make_unique<PlaceableActionPlayEffect>(placeable.get(), "feathers"));
  placeable->AddEventActions("OnShotStartCollide", std::move(touched));
  scene->AddCollideable(std::move(placeable));
  scene->Tick(0.0, 0.0);
  // From (10, 20) at 100 units per second up: contact 3 units into the step.
  scene->AddProjectile(std::make_unique<FakeShot>("s", PLAYER_1));
  scene->Tick(0.0, 0.1);
  // The contact runs the list's effect but does not consume the shot, which stays in the scene.
  EXPECT_EQ(scene->GetProjectiles().size(), 1u);
  ASSERT_EQ(effects.events.size(), 1u);
  std::string name;
  effects.events[0].second.Get("EffectName", &name);
  EXPECT_EQ(name, "feathers");
}

}  // namespace
}  // namespace tesk::scenetests
