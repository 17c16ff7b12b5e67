/*
 * Plays a campaign file's "Progression" as an ordered list of steps, each either a level (a name
 * and a mode folder) or a story screen, driven by a state machine and by global events. Parse
 * fills the step list alongside separate level and story-screen lists that the steps index into.
 * GotoStep turns the current step into a LoadLevel or StoryStep event, and an index outside the
 * list finishes the campaign. Levels are built synchronously on entering the loading state, inside
 * a level texture scope, and are played through the installed level session; "NextLevel",
 * "TestForCliffhanger" and "StoryCompleted" all call NextStep.
 */
#include "game/campaigns/LinearCampaign.h"

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/ui/GameUI.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/LevelTextureLoading.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigndata/CampaignFile.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/stats/StatsManager.h"

namespace tesk {

LinearCampaign::LinearCampaign() {
  auto& m = m_stateMachine;
  // Every state except Idle and Finished can end the campaign back to Idle.
  for (int from : {kPlaying, kLoadingLevel, kStoryPending, kStory}) m.AddTransition(from, kEndCampaign, kIdle);
  // A level or a story can follow Idle, a level or a story, so steps in any order chain through
  // these transitions.
  for (int from : {kIdle, kPlaying, kStory}) {
    m.AddTransition(from, kLoadLevel, kLoadingLevel);
    m.AddTransition(from, kStoryStep, kStoryPending);
  }
  m.AddTransition(kLoadingLevel, kLevelLoaded, kPlaying);
  m.AddTransition(kPlaying, kFinish, kFinished);
  m.AddTransition(kStory, kFinish, kFinished);
  // A level that cannot be built finishes from the loading state; a
  // campaign without steps finishes at once instead of idling for ever.
  m.AddTransition(kLoadingLevel, kFinish, kFinished);
  m.AddTransition(kIdle, kFinish, kFinished);
  // StoryPending is only passed through: its entry callback raises ShowStory at once.
  m.AddTransition(kStoryPending, kShowStory, kStory);

  m.AddEnterCallback(kPlaying, &LinearCampaign::Playing_Entry);
  m.AddUpdateCallback(kPlaying, &LinearCampaign::Playing_Update);
  m.AddExitCallback(kPlaying, &LinearCampaign::Playing_Exit);
  // Loading is synchronous: the enter callback builds the level and raises LevelLoaded or Finish
  // from inside itself.
  m.AddEnterCallback(kLoadingLevel, &LinearCampaign::LoadLevel);
  m.AddEnterCallback(kStoryPending, &LinearCampaign::StoryPending_Entry);
  m.AddEnterCallback(kStory, &LinearCampaign::Story_Entry);

  EventSystem& events = EventSystem::Get();
  m_nextLevelConnection = events.RegisterHandler("NextLevel", [this](const NamedParams&) { NextStep(); });
  // The adventure's tally (its levels play with the adventure's rules) goes
  // on through the cliffhanger test; this campaign has none.
  m_cliffhangerConnection = events.RegisterHandler("TestForCliffhanger", [this](const NamedParams&) { NextStep(); });
  m_restartConnection = events.RegisterHandler("RestartLevel", [this](const NamedParams&) { OnRestartLevel(); });
  m_storyCompletedConnection = events.RegisterHandler("StoryCompleted", [this](const NamedParams&) { NextStep(); });
}

LinearCampaign::~LinearCampaign() {
  // The handlers are cut first, so no event reaches the campaign while it is being destroyed.
  m_nextLevelConnection.disconnect();
  m_cliffhangerConnection.disconnect();
  m_restartConnection.disconnect();
  m_storyCompletedConnection.disconnect();
  // The session goes before the level data and the behaviour, which its scene refers to.
  m_levelSession.reset();
  m_levelData.reset();
  m_gameCampaignBehavior.reset();
}

// --- reading ---------------------------------------------------------------

void LinearCampaign::Parse(ParseBuffer& buffer) {
  // When the helper answers true, no block is parsed, but the empty-steps check below still runs.
  if (!ReportIfCampaignFileEnds(buffer, "Progression")) {
    GameDataParser parser(buffer);
    parser.AddRequiredBlockHandler("Progression", [this](ParseBuffer& b) { ParseProgressionEntry(b); });
    parser.Parse();
  }
  // Nothing to play (an empty "Progression", or a reader error the player
  // chose to continue past): such a campaign would never start nor finish,
  // so the file is refused whatever the answer.
  if (m_steps.empty()) {
    const std::string where =
        m_progressionLine > 0 ? "The \"Progression\" block at line " + std::to_string(m_progressionLine)
                              : std::string("The file");
    buffer.ThrowSyntaxError("'" + buffer.GetName() + "': " + where + " holds no \"Level\" or \"Story\" step.");
  }
}

void LinearCampaign::ParseProgressionEntry(ParseBuffer& buffer) {
  // Records only the first block's line, for the empty-campaign message.
  if (m_progressionLine == 0) m_progressionLine = buffer.GetLineNumber();
  GameDataParser block(buffer);
  block.AddBlockHandler("Level", [this](ParseBuffer& b) { ParseLevelStep(b); });
  block.AddBlockHandler("Story", [this](ParseBuffer& b) { ParseStoryStep(b); });
  block.ParseBlock();
}

void LinearCampaign::ParseLevelStep(ParseBuffer& buffer) {
  LinearCampaignLevel level;
  GameDataParser block(buffer);
  block.AddRequiredKey("LevelName", level.LevelName);
  block.AddRequiredKey("LevelType", level.LevelType);
  block.ParseBlock();
  // The step stores the level's position before the push, so levels and stories are numbered
  // separately, each from 0.
  m_steps.push_back({"level", static_cast<int>(m_levels.size())});
  m_levels.push_back(std::move(level));
}

void LinearCampaign::ParseStoryStep(ParseBuffer& buffer) {
  std::string screenName;
  GameDataParser block(buffer);
  block.AddRequiredKey("ScreenName", screenName);
  block.ParseBlock();
  m_steps.push_back({"story", static_cast<int>(m_storyScreens.size())});
  m_storyScreens.push_back(std::move(screenName));
}

// --- steps -----------------------------------------------------------------

void LinearCampaign::GotoStep(int index) {
  // The index is stored before the range check, so after finishing it stays out of range and
  // OnRestartLevel ignores restarts; clearing the flag makes a normal step rebuild the level data.
  m_currentStep = index;
  m_restartLevel = false;
  if (index < 0 || static_cast<std::size_t>(index) >= m_steps.size()) {
    m_stateMachine.HandleEvent(kFinish, this);
    return;
  }
  const LinearCampaignStep& step = m_steps[static_cast<std::size_t>(index)];
  // From Idle, Playing or Story, LoadLevel enters LoadingLevel, whose entry builds the level at
  // once.
  m_stateMachine.HandleEvent(step.Kind == "level" ? kLoadLevel : kStoryStep, this);
}

void LinearCampaign::OnRestartLevel() {
  // A story step's index counts story screens, not levels: nothing to
  // restart there, nor before the level has been built.
  if (m_currentStep < 0 || static_cast<std::size_t>(m_currentStep) >= m_steps.size()) return;
  // A session means the current level was built; without one there is nothing to rebuild from.
  if (m_steps[static_cast<std::size_t>(m_currentStep)].Kind != "level" || !m_levelSession) return;
  m_restartLevel = true;
  // From Playing this re-enters LoadingLevel, whose BuildLevel then keeps the level data and
  // behaviour and makes only a new scene and session.
  m_stateMachine.HandleEvent(kLoadLevel, this);
}

void LinearCampaign::LoadLevel() {
  // Reached through GotoStep or OnRestartLevel, both of which check that the current step is a
  // level in range.
  const LinearCampaignStep& step = m_steps[static_cast<std::size_t>(m_currentStep)];
  const LinearCampaignLevel& level = m_levels[static_cast<std::size_t>(step.Index)];
  LevelTextureLoading textures;
  bool built = false;
  // Only std::exception is caught and logged here; a build that fails and one that throws both end
  // in FailLevel.
  try {
    built = BuildLevel(level);
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "'%s %s' is not a valid level: %s\n", level.LevelName.c_str(),
                                level.LevelType.c_str(), error.what());
  }
  if (!built) {
    // The texture scope is committed on failure too, before the campaign finishes.
    textures.Commit();
    FailLevel();
    return;
  }
  // Entering play begins the level, which makes its map: the map's pictures
  // are the level's too, decoded and handed over with the rest before its
  // first frame.
  m_stateMachine.HandleEvent(kLevelLoaded, this);
  textures.Commit();
}

bool LinearCampaign::BuildLevel(const LinearCampaignLevel& level) {
  // A restart reuses the level data and behaviour only when a session exists; m_restartLevel alone
  // is not enough.
  const bool restart = m_levelSession && m_restartLevel;
  if (!restart) {
    m_levelSession.reset();
    m_levelData.reset();
    m_gameCampaignBehavior.reset();
    // Names that fail the check leave m_levelData null, which is reported as an invalid level
    // below.
    if (IsPlainLevelName(level.LevelName) && IsPlainLevelName(level.LevelType)) {
      m_levelData = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), level.LevelType,
                                             level.LevelName + ".lvl", false, "");
    }
    if (!m_levelData || m_levelData->GetName().empty()) {
      LogSystem::Get().LogColored(Rgba::kRed, "'%s %s' is not a valid level.\n", level.LevelName.c_str(),
                                  level.LevelType.c_str());
      return false;
    }
    // Linear levels play with the "adventure" behaviour at the saved adventure difficulty.
    m_gameCampaignBehavior = CreateGameCampaignBehavior("adventure", Difficulty());
  }
  // The old session goes before a new scene is made, on a restart as well.
  m_levelSession.reset();
  std::unique_ptr<Scene> scene = MakeScene(*m_levelData, *m_gameCampaignBehavior);
  if (!scene) {
    LogSystem::Get().LogColored(Rgba::kRed, "The %s mode has no scene to play '%s' yet.\n",
                                m_levelData->GetModeName(), level.LevelName.c_str());
    return false;
  }
  m_levelSession = MakeCampaignLevelSession(std::move(scene), 1, 1, false, false);
  if (!m_levelSession) {
    LogSystem::Get().LogColored(Rgba::kRed, "No level session can play '%s' yet.\n", level.LevelName.c_str());
    return false;
  }
  // The heads-up display counts the campaign's levels played so far, stories
  // left out.
  int levelsBefore = 0;
  // For example, with the steps level, story, level and the current step 2, one level step comes
  // before it, so the display gets level index 1.
  for (int k = 0; k < m_currentStep && k < static_cast<int>(m_steps.size()); ++k) {
    if (m_steps[static_cast<std::size_t>(k)].Kind == "level") ++levelsBefore;
  }
  m_levelSession->SetStageAndLevel(0, levelsBefore);
  LogSystem::Get().Log("Playing the level '%s' (%s) of the linear campaign.\n", level.LevelName.c_str(),
                       level.LevelType.c_str());
  return true;
}

std::string LinearCampaign::Difficulty() {
  // A player who never began an adventure holds no difficulty: that is not
  // an error, the campaign plays at its own default. A held name that is
  // none of the difficulties still warns where the behaviour is made.
  const StatsManager* stats = GetStatsManager();
  if (!stats || stats->GetSavedAdventureDifficulty().empty()) return kDefaultDifficulty;
  return stats->GetSavedAdventureDifficulty();
}

void LinearCampaign::FailLevel() {
  m_levelSession.reset();
  m_levelData.reset();
  m_gameCampaignBehavior.reset();
  // The level is dropped before Finish, with kLevelLoadFailedText as the failure text.
  m_failureText = kLevelLoadFailedText;
  m_stateMachine.HandleEvent(kFinish, this);
}

std::unique_ptr<Scene> LinearCampaign::MakeScene(LevelData& level, GameCampaignBehavior& behaviour) {
  return std::unique_ptr<Scene>(level.CreateScene(behaviour));
}

void LinearCampaign::Playing_Entry() {
  if (GameUI* ui = GetGameUI()) ui->GotoScreen("Playing", "", {}, true);
  // No null check is needed: Playing is entered only through LevelLoaded, which LoadLevel raises
  // only after BuildLevel has made a session.
  m_levelSession->AdvanceToNextLevel();
}

void LinearCampaign::Playing_Update() {
  if (m_levelSession) m_levelSession->Update(GetCampaignFrameStep());
}

// The profile is saved whenever play is left, whether through the next step, a restart, finishing
// or ending.
void LinearCampaign::Playing_Exit() {
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();
}

void LinearCampaign::StoryPending_Entry() { m_stateMachine.HandleEvent(kShowStory, this); }

void LinearCampaign::Story_Entry() {
  const LinearCampaignStep& step = m_steps[static_cast<std::size_t>(m_currentStep)];
  // step.Index counts story screens, so it indexes m_storyScreens.
  if (GameUI* ui = GetGameUI()) ui->GotoScreen(m_storyScreens[static_cast<std::size_t>(step.Index)], "", {}, true);
}

void LinearCampaign::Draw() {
  if (m_stateMachine.GetCurrentState() == kPlaying && m_levelSession) m_levelSession->Draw();
}

bool LinearCampaign::OnInput(const InputEvent& event) {
  // Input is consumed only while playing, and only when the session takes it.
  return m_stateMachine.GetCurrentState() == kPlaying && m_levelSession && m_levelSession->OnInput(event);
}

void RegisterLinearCampaignMaker() {
  // Without this call the factory refuses "LinearCampaign" files as a kind it cannot play yet.
  RegisterCampaignMaker(kLinearCampaignKind, [] { return std::make_unique<LinearCampaign>(); });
}

}  // namespace tesk
