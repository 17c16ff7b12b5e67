// The linear campaign: reading the step form (and refusing what cannot be
// played), walking its level and story steps in order, restarts, failed
// levels, and the "LinearCampaign" maker of campaign files.

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/input/InputEvent.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/QuietScene.h"
#include "game/campaigns/LinearCampaign.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk::scenetests {
namespace {

// Counters shared by every FakeSession a test makes: made counts constructions and alive counts
// constructions minus destructions, so alive shows how many sessions the campaign still holds (for
// example, 1 after a restart means the old session was destroyed).
struct SessionLog {
  int made = 0, alive = 0, advanced = 0, draws = 0;
  // Both start at -2, which no stage or level index takes, so a test can tell whether
  // SetStageAndLevel was ever called.
  int stage = -2, level = -2;  // what the last session was told to show
};

// A level session that plays nothing: it owns the scene the campaign built and records into the
// shared SessionLog each advance, draw and stage/level call.
class FakeSession : public CampaignLevelSession {
 public:
  FakeSession(std::unique_ptr<Scene> scene, SessionLog& log) : m_scene(std::move(scene)), m_log(log) {
    ++m_log.made;
    ++m_log.alive;
  }
  ~FakeSession() override { --m_log.alive; }
  Scene* GetScene() override { return m_scene.get(); }
  void AdvanceToNextLevel() override { ++m_log.advanced; }
  void Update(double) override {}
  void Draw() override { ++m_log.draws; }
  // Always claims the input, so a true result from the campaign's OnInput shows the event reached
  // a session.
  bool OnInput(const InputEvent&) override { return true; }
  void SetStageAndLevel(int stage, int level) override {
    m_log.stage = stage;
    m_log.level = level;
  }

 private:
  std::unique_ptr<Scene> m_scene;
  SessionLog& m_log;
};

// Builds a QuietScene instead of the real scene; the scene keeps pointers to the level data and
// behaviour, so both must outlive it.
class TestLinearCampaign : public LinearCampaign {
 protected:
  std::unique_ptr<Scene> MakeScene(LevelData& level, GameCampaignBehavior& behaviour) override {
    return std::make_unique<QuietScene>(&level, &behaviour);
  }
};

void Fire(const char* name) { EventSystem::Get().FireEvent(name, nullptr); }

class LinearCampaignTest : public DataTest {
 protected:
  // Two empty Classic level files are enough for the steps named "A" and "B" to load; any other
  // level name finds no file.
  LinearCampaignTest() {
    PutFromSourceData(GameDifficulty::kDataFileName);
    Put("levels/Classic/A.lvl", "");
    Put("levels/Classic/B.lvl", "");
    // The maker ignores its numeric and flag arguments and wraps every scene in a FakeSession that
    // counts into this fixture's log.
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int, int, bool, bool) {
      return std::unique_ptr<CampaignLevelSession>(new FakeSession(std::move(scene), sessions));
    };
  }
  // The maker captures this fixture, so it is cleared before the fixture dies; otherwise a later
  // test would call into a destroyed object.
  ~LinearCampaignTest() override { GetCampaignLevelSessionMaker() = nullptr; }

  // Reads "LinearCampaign <body>" as a campaign file does (errors thrown).
  void Read(LinearCampaign& campaign, const std::string& body) {
    // kThrowSyntaxErrors turns parse errors into exceptions, which RefusesFilesItCannotPlay
    // expects with EXPECT_ANY_THROW.
    ParseBuffer buffer(body, "levels/test.campaign", ParseBuffer::kThrowSyntaxErrors);
    campaign.Parse(buffer);
  }
  static std::string Level(const char* name) {
    return std::string("Level { LevelName \"") + name + "\" LevelType \"Classic\" }\n";
  }
  static std::string Story(const char* screen) { return std::string("Story { ScreenName \"") + screen + "\" }\n"; }
  static std::string Progression(const std::string& steps) { return "Progression {\n" + steps + "}\n"; }

  SessionLog sessions;
};

TEST_F(LinearCampaignTest, ReadsStepsInFileOrderWithTheirIndexes) {
  TestLinearCampaign campaign;
  Read(campaign, Progression(Story("S1") + Level("A") + Story("S2") + Level("B")));
  // Index counts within each kind, not within the whole list: Story, Level, Story, Level gives
  // story 0, level 0, story 1, level 1.
  const std::vector<std::pair<std::string, int>> expected = {{"story", 0}, {"level", 0}, {"story", 1}, {"level", 1}};
  ASSERT_EQ(campaign.GetSteps().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(campaign.GetSteps()[i].Kind, expected[i].first) << i;
    EXPECT_EQ(campaign.GetSteps()[i].Index, expected[i].second) << i;
  }
  ASSERT_EQ(campaign.GetLevels().size(), 2u);
  EXPECT_EQ(campaign.GetLevels()[1].LevelName, "B");
  EXPECT_EQ(campaign.GetLevels()[1].LevelType, "Classic");
  EXPECT_EQ(campaign.GetStoryScreens(), (std::vector<std::string>{"S1", "S2"}));
}

TEST_F(LinearCampaignTest, RefusesFilesItCannotPlay) {
  const char* bodies[] = {
      "Progression { }",                                      // no steps: would never start nor finish
      "Progression {\n}\nProgression { }",                    // repeated block, both empty
      "Level { LevelName \"A\" LevelType \"Classic\" }",    // no Progression
      "Progression { Level { LevelName \"A\" } }",           // LevelType missing
      "Progression { Story { } }",                            // ScreenName missing
      "Progression { Level { LevelName \"A\" LevelType \"Classic\" }",  // cut off
      "Progression { LevelType Classic { Levels { \"A\" } } }",          // the level-list form
  };
  // A fresh campaign for each body, so nothing read from an earlier body can make a later one
  // pass.
  for (const char* body : bodies) {
    TestLinearCampaign campaign;
    EXPECT_ANY_THROW(Read(campaign, body)) << body;
  }
}

TEST_F(LinearCampaignTest, WalksLevelStoryLevelAndFinishes) {
  TestLinearCampaign campaign;
  Read(campaign, Progression(Level("A") + Story("S") + Level("B")));
  campaign.Start();
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kPlaying);
  ASSERT_NE(campaign.GetLevelData(), nullptr);
  EXPECT_NE(campaign.GetLevelData()->GetName().find("A"), std::string::npos);
  // Starting on a level step is expected to call AdvanceToNextLevel on the new session exactly
  // once, and to report level 0.
  EXPECT_EQ(sessions.advanced, 1);
  EXPECT_EQ(sessions.level, 0);

  Fire("NextLevel");
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kStory);
  EXPECT_EQ(campaign.GetCurrentStep(), 1);
  campaign.Draw();
  EXPECT_EQ(sessions.draws, 0);  // nothing drawn over a story
  // A story step has no session, so Draw reaches no FakeSession and OnInput returns false rather
  // than the session's true.
  EXPECT_FALSE(campaign.OnInput(InputEvent{}));

  Fire("StoryCompleted");
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kPlaying);
  EXPECT_NE(campaign.GetLevelData()->GetName().find("B"), std::string::npos);
  // The second level (the story between is not counted).
  EXPECT_EQ(sessions.level, 1);
  // Only B's session is alive, so A's session was destroyed when play moved past A.
  EXPECT_EQ(sessions.alive, 1);
  campaign.Draw();
  EXPECT_EQ(sessions.draws, 1);
  EXPECT_TRUE(campaign.OnInput(InputEvent{}));

  Fire("NextLevel");
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_TRUE(campaign.GetFailureText().empty());
  Fire("NextLevel");  // past the end: nothing changes
  // End after the last step keeps kFinished, unlike End during play, which returns to kIdle.
  campaign.End();
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kFinished);
}

// The adventure's tally (the campaign's levels play with its rules) goes
// on through "TestForCliffhanger", which moves on as "NextLevel" does.
TEST_F(LinearCampaignTest, TheTallysCliffhangerTestMovesOnAsNextLevelDoes) {
  TestLinearCampaign campaign;
  Read(campaign, Progression(Level("A") + Level("B")));
  campaign.Start();
  ASSERT_NE(campaign.GetLevelData(), nullptr);
  Fire("TestForCliffhanger");
  ASSERT_NE(campaign.GetLevelData(), nullptr);
  EXPECT_NE(campaign.GetLevelData()->GetName().find("B"), std::string::npos);
  // The second cliffhanger comes on the last level, so it finishes the campaign as a final
  // "NextLevel" would.
  Fire("TestForCliffhanger");
  EXPECT_TRUE(campaign.IsFinished());
}

TEST_F(LinearCampaignTest, StoriesFirstAndInARowAndSkippedByNextLevel) {
  TestLinearCampaign campaign;
  Read(campaign, Progression(Story("S1") + Story("S2") + Level("A")));
  campaign.Start();
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kStory);
  EXPECT_EQ(sessions.made, 0);  // no level loaded for a story
  Fire("StoryCompleted");
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kStory);
  EXPECT_EQ(campaign.GetCurrentStep(), 1);
  Fire("NextLevel");  // skips the story
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kPlaying);
  EXPECT_EQ(sessions.made, 1);
  campaign.End();
  // End in the middle of play returns to kIdle and does not count as finishing.
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kIdle);
  EXPECT_FALSE(campaign.IsFinished());
}

TEST_F(LinearCampaignTest, RestartKeepsLevelDataAndBehaviourAndIsIgnoredOutsideALevelStep) {
  TestLinearCampaign campaign;
  Read(campaign, Progression(Level("A") + Story("S")));
  Fire("RestartLevel");  // before the start: no step played yet
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kIdle);
  campaign.Start();
  LevelData* level = campaign.GetLevelData();
  GameCampaignBehavior* behaviour = campaign.GetBehavior();
  CampaignLevelSession* session = campaign.GetLevelSession();
  Fire("RestartLevel");
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kPlaying);
  EXPECT_EQ(campaign.GetLevelData(), level);
  EXPECT_EQ(campaign.GetBehavior(), behaviour);
  // A restart builds a second session and destroys the first, while the level data and behaviour
  // pointers stay the same.
  EXPECT_EQ(sessions.made, 2);
  EXPECT_EQ(sessions.alive, 1);
  (void)session;

  Fire("NextLevel");
  ASSERT_EQ(campaign.GetState(), LinearCampaign::kStory);
  Fire("RestartLevel");  // a story step: nothing to restart
  EXPECT_EQ(campaign.GetState(), LinearCampaign::kStory);
  EXPECT_EQ(sessions.made, 2);
}

// A missing file, an unknown mode and a name that climbs out of the mode's folder; each sits
// before a readable B, so the failure must end the campaign rather than skip on to B.
TEST_F(LinearCampaignTest, ALevelThatCannotBeReadFinishesWithAFailureText) {
  const char* steps[] = {
      "Level { LevelName \"Missing\" LevelType \"Classic\" }",
      "Level { LevelName \"A\" LevelType \"NoSuchMode\" }",
      "Level { LevelName \"../A\" LevelType \"Classic\" }",
  };
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    TestLinearCampaign campaign;
    Read(campaign, Progression(std::string(step) + Level("B")));
    campaign.Start();
    EXPECT_TRUE(campaign.IsFinished());
    EXPECT_EQ(campaign.GetFailureText(), LinearCampaign::kLevelLoadFailedText);
    // After the failure no session is kept, so Draw below does nothing and OnInput returns false.
    EXPECT_EQ(campaign.GetLevelSession(), nullptr);
    campaign.Draw();
    EXPECT_FALSE(campaign.OnInput(InputEvent{}));
  }
}

// The levels are played at the adventure's difficulty; a player who never
// began an adventure holds none and plays at the campaign's own default
// without a warning, while a held name that is no difficulty still warns.
TEST_F(LinearCampaignTest, LevelsPlayAtTheSavedAdventureDifficultyOrQuietlyAtMedium) {
  // statistics says whether a StatsManager exists; saved is the stored adventure difficulty name;
  // index is the expected difficulty index; warns says whether an "Unknown game difficulty" line
  // must be logged.
  struct Case {
    bool statistics;
    const char* saved;
    int index;
    bool warns;
  } cases[] = {
      {false, "", 1, false},    {true, "", 1, false},          {true, "hard", 2, false},
      {true, "EASY", 0, false}, {true, "nightmare", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statistics ? "saved '" : "no statistics '") + c.saved + "'");
    std::unique_ptr<StatsManager> stats;
    if (c.statistics) {
      stats = std::make_unique<StatsManager>();
      stats->Startup();
      // The peer writes the saved difficulty directly, without playing an adventure.
      StatsManagerTestPeer(*stats).savedAdventureDifficulty() = c.saved;
    }
    // The campaign finds the statistics through this global lookup, so it must return this case's
    // manager, or null when statistics is false.
    ASSERT_EQ(GetStatsManager(), stats.get());
    // Marks the log before the campaign is built, so the warning check looks only at the lines
    // from this case.
    log.Mark();
    TestLinearCampaign campaign;
    Read(campaign, Progression(Level("A")));
    campaign.Start();
    ASSERT_EQ(campaign.GetState(), LinearCampaign::kPlaying);
    ASSERT_NE(campaign.GetBehavior(), nullptr);
    EXPECT_EQ(campaign.GetBehavior()->GetDifficulty().GetDifficulty(), c.index);
    bool warned = false;
    for (const std::string& line : log.Texts()) {
      if (line.find("Unknown game difficulty") != std::string::npos) warned = true;
    }
    EXPECT_EQ(warned, c.warns);
    campaign.End();
  }
}

TEST_F(LinearCampaignTest, TheMakerReadsLinearFilesFromTheFactory) {
  RegisterLinearCampaignMaker();
  // The kind word is written in lower case, so the factory must match "LinearCampaign" without
  // regard to case.
  Put("levels/two.campaign", "linearcampaign\n" + Progression(Level("A") + Level("B")));
  std::unique_ptr<CampaignBase> campaign = CreateCampaignFromFile(TeskPath("GameDataPath", "levels/two.campaign"));
  // Unregisters right after creation and before any ASSERT, so an early return cannot leave the
  // maker registered for later tests.
  RegisterCampaignMaker(kLinearCampaignKind, {});
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->GetName(), "linear");
  // Checks that the factory built a LinearCampaign and not merely some CampaignBase named
  // "linear".
  auto* linear = dynamic_cast<LinearCampaign*>(campaign.get());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->GetLevels().size(), 2u);
}

}  // namespace
}  // namespace tesk::scenetests
