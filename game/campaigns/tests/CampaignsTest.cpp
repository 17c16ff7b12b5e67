// The campaign behaviour factory and the single-level campaign: building
// the level, its failures, restarting, moving on and input before a level.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/core/TeskException.h"

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputEvent.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/QuietScene.h"
#include "game/campaigns/SceneViewportSession.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

class CampaignBehaviorTest : public DataTest {
 protected:
  CampaignBehaviorTest() { PutFromSourceData(GameDifficulty::kDataFileName); }
};

TEST_F(CampaignBehaviorTest, TheNamePicksTheBehaviourAndUnknownDifficultiesFallBackToMedium) {
  struct Case {
    const char* name;
    const char* difficulty;
    bool adventure;
    int index;
    bool warns;
  } cases[] = {
      {"adventure", "hard", true, 2, false}, {"ADVENTURE", "Easy", true, 0, false},
      {"freeplay", "INSANE", false, 3, false}, {"puzzle", "easy", false, 0, false},
      {"", "medium", false, 1, false},       {"adventure", "", true, 1, true},
      {"freeplay", "nightmare", false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.difficulty);
    log.Mark();
    std::unique_ptr<GameCampaignBehavior> behaviour = CreateGameCampaignBehavior(c.name, c.difficulty);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetName(), c.name);  // kept as given, capitals and all
    EXPECT_EQ(dynamic_cast<AdventureGameCampaignBehavior*>(behaviour.get()) != nullptr, c.adventure);
    EXPECT_EQ(behaviour->UsesAnkhCoins(), c.adventure);
    EXPECT_EQ(behaviour->HasSurvivalTimeLimit(), c.adventure);
    EXPECT_EQ(behaviour->RecordsPlayedMap(), c.adventure);
    EXPECT_EQ(behaviour->ShowsCanopicJars(), c.adventure);
    EXPECT_EQ(behaviour->GetDifficulty().GetDifficulty(), c.index);
    int warnings = 0;
    for (const auto& line : log.Lines()) {
      if (line.text.find("Unknown game difficulty") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, c.warns ? 1 : 0);
  }
}

// The fake session counts what the campaign asks.
struct SessionLog {
  int made = 0, alive = 0, advanced = 0, updates = 0, draws = 0;
  bool consume = true;
};

class FakeSession : public CampaignLevelSession {
 public:
  FakeSession(std::unique_ptr<Scene> scene, SessionLog& log) : m_scene(std::move(scene)), m_log(log) {
    ++m_log.made;
    ++m_log.alive;
  }
  ~FakeSession() override { --m_log.alive; }
  Scene* GetScene() override { return m_scene.get(); }
  void AdvanceToNextLevel() override { ++m_log.advanced; }
  void Update(double) override { ++m_log.updates; }
  void Draw() override { ++m_log.draws; }
  bool OnInput(const InputEvent&) override { return m_log.consume; }

 private:
  std::unique_ptr<Scene> m_scene;
  SessionLog& m_log;
};

class TestCampaign : public SingleLevelCampaign {
 public:
  using SingleLevelCampaign::SingleLevelCampaign;

 protected:
  std::unique_ptr<Scene> MakeScene(LevelData& level, GameCampaignBehavior& behaviour) override {
    return std::make_unique<QuietScene>(&level, &behaviour);
  }
};

class SingleLevelCampaignTest : public DataTest {
 protected:
  SingleLevelCampaignTest() {
    PutFromSourceData(GameDifficulty::kDataFileName);
    Put("levels/Classic/Vale01.lvl", "");
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int players, int stage, bool practice,
                                            bool replay) -> std::unique_ptr<CampaignLevelSession> {
      EXPECT_EQ(players, 1);
      EXPECT_EQ(stage, 1);
      EXPECT_FALSE(practice);
      EXPECT_FALSE(replay);
      return std::make_unique<FakeSession>(std::move(scene), sessions);
    };
  }
  ~SingleLevelCampaignTest() override { GetCampaignLevelSessionMaker() = nullptr; }

  bool InvalidLevelLogged(const std::string& text) {
    for (const auto& line : log.Lines()) {
      if (line.text.find(text) != std::string::npos && line.color == Rgba::kRed) return true;
    }
    return false;
  }

  SessionLog sessions;
  InputEvent key{};
};

TEST_F(SingleLevelCampaignTest, StartsTheLevelWithTheAdventureBehaviourInAnyModeCase) {
  for (const char* mode : {"classic", "Classic", "CLASSIC"}) {
    SCOPED_TRACE(mode);
    sessions = {};
    TestCampaign campaign("Vale01", mode, "hard");
    EXPECT_EQ(campaign.GetName(), "singlelevel");
    campaign.Start();
    EXPECT_FALSE(campaign.IsFinished());
    ASSERT_NE(campaign.GetLevelSession(), nullptr);
    EXPECT_EQ(sessions.advanced, 1);
    ASSERT_NE(campaign.GetBehavior(), nullptr);
    EXPECT_EQ(campaign.GetBehavior()->GetName(), "adventure");
    EXPECT_TRUE(campaign.GetBehavior()->HasSurvivalTimeLimit());
    EXPECT_EQ(campaign.GetBehavior()->GetDifficulty().GetDifficulty(), 2);
    campaign.Update();
    campaign.Draw();
    EXPECT_EQ(sessions.updates, 1);
    EXPECT_EQ(sessions.draws, 1);
    EXPECT_TRUE(campaign.OnInput(key));
  }
  EXPECT_EQ(sessions.alive, 0);
}

// The top bar names the level played as the first of its stage ("1 - 1"),
// not as the second level of the second stage.
TEST_F(SingleLevelCampaignTest, ThePlayedLevelIsShownAsTheFirstOfTheFirstStage) {
  std::vector<std::string> shown;
  EventConnection listener =
      EventSystem::Get().RegisterHandler("UIDisplayCurrentStageAndLevel", [&](const NamedParams& params) {
        std::string text;
        params.Get("Text", &text);
        shown.push_back(text);
      });
  InstallSceneViewportSession();
  TestCampaign campaign("Vale01", "classic", "medium");
  campaign.Start();
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "1 - 1");
  listener.disconnect();
}

// The installed session passes the campaign's "last level" flag on: only
// the session made for it completes the campaign when its level is won
// (the adventure's "Hotan" level), with the difficulty's name.
TEST_F(SingleLevelCampaignTest, OnlyTheFinalLevelsSessionCompletesItsCampaign) {
  InstallSceneViewportSession();
  for (bool finalLevel : {false, true}) {
    SCOPED_TRACE(finalLevel ? "final level" : "other level");
    std::vector<std::string> completed;
    EventConnection listener =
        EventSystem::Get().RegisterHandler("adventureCampaignComplete", [&](const NamedParams& params) {
          std::string difficulty;
          params.Get("Difficulty", &difficulty);
          completed.push_back(difficulty);
        });
    std::unique_ptr<GameCampaignBehavior> behaviour = CreateGameCampaignBehavior("adventure", "hard");
    std::unique_ptr<CampaignLevelSession> session =
        MakeCampaignLevelSession(std::make_unique<QuietScene>(nullptr, behaviour.get()), 1, 1, false, finalLevel);
    ASSERT_NE(session, nullptr);
    session->AdvanceToNextLevel();
    EventSystem::Get().FireEvent("OnGameWon");
    if (finalLevel) {
      ASSERT_EQ(completed.size(), 1u);
      EXPECT_EQ(completed[0], "Hard");  // as the statistics count it
    } else {
      EXPECT_TRUE(completed.empty());
    }
    session.reset();
    listener.disconnect();
  }
}

TEST_F(SingleLevelCampaignTest, InvalidLevelsAreReportedAndFinishAtOnce) {
  struct Case {
    const char* level;
    const char* mode;
    const char* logged;
  } cases[] = {
      {"", "classic", "' classic medium' is not a valid level."},
      {"Missing", "classic", "'Missing classic medium' is not a valid level."},
      {"Vale01", "nomode", "'Vale01 nomode medium' is not a valid level."},
      {"../Classic/Vale01", "classic", "'../Classic/Vale01 classic medium' is not a valid level."},
      {"Vale01", "../levels/Classic", "'Vale01 ../levels/Classic medium' is not a valid level."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + std::string("|") + c.mode);
    log.Mark();
    TestCampaign campaign(c.level, c.mode, "medium");
    campaign.Start();
    EXPECT_TRUE(campaign.IsFinished());
    EXPECT_TRUE(InvalidLevelLogged(c.logged));
    EXPECT_EQ(campaign.GetLevelSession(), nullptr);
    // The game shows the player why it is back on the menus.
    EXPECT_EQ(campaign.GetFailureText(), SingleLevelCampaign::kLevelLoadFailedText);
    // Nothing to play: input goes on to others, frames do nothing.
    EXPECT_FALSE(campaign.OnInput(key));
    campaign.Update();
    campaign.Draw();
  }
  EXPECT_EQ(sessions.made, 0);
}

TEST_F(SingleLevelCampaignTest, InputBeforeTheLevelIsNotConsumed) {
  TestCampaign campaign("Vale01", "classic", "medium");
  EXPECT_FALSE(campaign.OnInput(key));
  campaign.Update();
  campaign.Draw();
  EXPECT_EQ(sessions.updates + sessions.draws, 0);
  EXPECT_FALSE(campaign.IsFinished());
}

TEST_F(SingleLevelCampaignTest, RestartLevelReplacesTheSessionAndNextLevelFinishes) {
  TestCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  CampaignLevelSession* first = campaign.GetLevelSession();
  LevelData* firstLevel = campaign.GetLevelData();
  ASSERT_NE(first, nullptr);
  EventSystem::Get().FireEvent("RestartLevel");
  EXPECT_EQ(sessions.made, 2);
  EXPECT_EQ(sessions.alive, 1);  // the old session is gone
  EXPECT_EQ(sessions.advanced, 2);
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  EXPECT_NE(campaign.GetLevelData(), nullptr);
  (void)firstLevel;
  EXPECT_FALSE(campaign.IsFinished());
  EventSystem::Get().FireEvent("NextLevel");
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(campaign.GetFailureText(), "");  // moving on is no failure
  // A restart after "NextLevel" plays again.
  EventSystem::Get().FireEvent("RestartLevel");
  EXPECT_FALSE(campaign.IsFinished());
}

// The tally of a level played with the adventure's rules goes on through
// "TestForCliffhanger": outside the adventure that is the way on, as
// "NextLevel" is (the player is not left on the tally).
TEST_F(SingleLevelCampaignTest, TheTallysWayOnThroughTheCliffhangerTestFinishesTheLevel) {
  for (const char* event : {"NextLevel", "TestForCliffhanger"}) {
    SCOPED_TRACE(event);
    TestCampaign campaign("Vale01", "classic", "easy");
    campaign.Start();
    ASSERT_FALSE(campaign.IsFinished());
    EventSystem::Get().FireEvent(event);
    EXPECT_TRUE(campaign.IsFinished());
    EXPECT_EQ(campaign.GetFailureText(), "");
  }
  // A campaign that is gone no longer answers.
  EventSystem::Get().FireEvent("TestForCliffhanger");
}

// A level whose reader gives up with an error (a damaged file the player
// chose not to continue past) is a level that cannot be played: no crash.
class ThrowingCampaign : public SingleLevelCampaign {
 public:
  ThrowingCampaign(std::function<void()> thrower)
      : SingleLevelCampaign("Vale01", "classic", "medium"), m_thrower(std::move(thrower)) {}
  bool throws = true;

 protected:
  std::unique_ptr<Scene> MakeScene(LevelData& level, GameCampaignBehavior& behaviour) override {
    if (throws) m_thrower();
    return std::make_unique<QuietScene>(&level, &behaviour);
  }

 private:
  std::function<void()> m_thrower;
};

TEST_F(SingleLevelCampaignTest, ALevelWhoseReaderGivesUpFinishesWithAFailureAndARestartMayPlayIt) {
  const std::function<void()> throwers[] = {
      [] { throw TeskException("Syntax error occured on line number 3 in file 'Vale01.lvl'", "Syntax Error"); },
      [] { throw std::runtime_error("out of pictures"); },
  };
  for (const auto& thrower : throwers) {
    log.Mark();
    ThrowingCampaign campaign(thrower);
    campaign.Start();
    EXPECT_TRUE(campaign.IsFinished());
    EXPECT_EQ(campaign.GetFailureText(), SingleLevelCampaign::kLevelLoadFailedText);
    EXPECT_EQ(campaign.GetLevelSession(), nullptr);
    EXPECT_EQ(campaign.GetLevelData(), nullptr);
    EXPECT_TRUE(InvalidLevelLogged("'Vale01 classic medium' is not a valid level: ")) << log.All();
    EXPECT_FALSE(campaign.OnInput(key));
    // Mended on disk: "RestartLevel" plays it, and the failure is forgotten.
    campaign.throws = false;
    EventSystem::Get().FireEvent("RestartLevel");
    EXPECT_FALSE(campaign.IsFinished());
    EXPECT_EQ(campaign.GetFailureText(), "");
    EXPECT_NE(campaign.GetLevelSession(), nullptr);
  }
}

TEST_F(SingleLevelCampaignTest, WithoutASessionMakerTheLevelCannotBePlayed) {
  GetCampaignLevelSessionMaker() = nullptr;
  TestCampaign campaign("Vale01", "classic", "medium");
  campaign.Start();
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_TRUE(InvalidLevelLogged("No level session can play 'Vale01' yet."));
}

// A level played alone has no level to skip to: the lost puzzle's box,
// which shows "Skip level" for a puzzle played with the adventure's rules,
// has it hidden again once it has answered (whenever the box was made);
// without the campaign the button stays.
TEST_F(SingleLevelCampaignTest, ALostPuzzleOffersNoLevelToSkipTo) {
  std::vector<std::string> seen;
  auto box = [&] {
    std::vector<EventConnection> answers;
    for (const char* event : {"ShowSkipLevelButton", "HideSkipLevelButton"}) {
      answers.push_back(
          EventSystem::Get().RegisterHandler(event, [&seen, event](const NamedParams&) { seen.push_back(event); }));
    }
    return answers;
  };
  {
    TestCampaign campaign("Vale01", "puzzle", "easy");
    std::vector<EventConnection> answers = box();
    EventSystem::Get().FireEvent("ShowSkipLevelButton");
    EXPECT_EQ(seen, (std::vector<std::string>{"ShowSkipLevelButton", "HideSkipLevelButton"}));
    for (EventConnection& answer : answers) answer.disconnect();
  }
  seen.clear();
  std::vector<EventConnection> answers = box();
  EventSystem::Get().FireEvent("ShowSkipLevelButton");
  EXPECT_EQ(seen, (std::vector<std::string>{"ShowSkipLevelButton"}));
  for (EventConnection& answer : answers) answer.disconnect();
}

TEST_F(SingleLevelCampaignTest, ADestroyedCampaignNoLongerHearsTheLevelEvents) {
  {
    TestCampaign campaign("Vale01", "classic", "medium");
    campaign.Start();
  }
  EXPECT_EQ(sessions.alive, 0);
  EventSystem::Get().FireEvent("RestartLevel");
  EventSystem::Get().FireEvent("NextLevel");
  EXPECT_EQ(sessions.made, 1);
}

TEST(PlainLevelNames, PathsAreNotNames) {
  for (const char* name : {"Vale01", "a.b", "level_2"}) EXPECT_TRUE(IsPlainLevelName(name)) << name;
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "../x", "x..", "C:x"}) {
    EXPECT_FALSE(IsPlainLevelName(name)) << name;
  }
}

}  // namespace
}  // namespace tesk::scenetests
