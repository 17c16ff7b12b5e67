#include "game/campaigns/PuzzleCampaign.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/PuzzleLocks.h"
#include "game/campaigns/SingleLevelCampaign.h"

namespace tesk {

PuzzleCampaign::PuzzleCampaign(std::string levelName)
    : LevelLoadingCampaign(true), m_levelName(std::move(levelName)) {
  // An empty puzzle list finishes before any level is loaded.
  GetMachine().AddTransition(kIdle, kFinish, kFinished);
  if (const CampaignDataManager* data = GetCampaignDataManager()) {
    m_levelCount = static_cast<int>(data->GetPuzzleLevelNames().size());
  }
  EventSystem& events = EventSystem::Get();
  m_nextConnection = events.RegisterHandler("NextPuzzleLevel", [this](const NamedParams&) { NextPuzzleLevel(); });
  m_restartConnection = events.RegisterHandler("RestartLevel", [this](const NamedParams&) { RestartLevel(); });
  m_endConnection = events.RegisterHandler("EndPuzzleMode", [this](const NamedParams&) { EndPuzzleMode(); });
}

PuzzleCampaign::~PuzzleCampaign() {
  m_nextConnection.disconnect();
  m_restartConnection.disconnect();
  m_endConnection.disconnect();
}

std::string PuzzleCampaign::NameAt(int position) {
  const CampaignDataManager* data = GetCampaignDataManager();
  return data ? data->GetPuzzleLevelName(position) : std::string();
}

void PuzzleCampaign::Start() {
  if (m_levelCount <= 0) {
    FinishWithFailure(kNoPuzzlesText);
    return;
  }
  const CampaignDataManager* data = GetCampaignDataManager();
  const int found = data ? data->GetPuzzleLevelIndex(m_levelName) : -1;
  GotoLevel(found < 0 ? 0 : found);
}

void PuzzleCampaign::GotoLevel(int position) {
  m_levelIndex = position;
  if (position >= 0 && position <= m_levelCount - 1) {
    m_levelName = NameAt(position);
    RaiseEvent(kLoadLevel);
  } else {
    RaiseEvent(kFinish);
  }
}

void PuzzleCampaign::NextPuzzleLevel() {
  // Only from a level being played: the end-of-level screen's button. While
  // a level loads the index would run ahead of the level shown.
  if (GetState() != kPlaying) return;
  ++m_levelIndex;
  if (m_levelIndex > m_levelCount - 1) {
    RaiseEvent(kFinish);
    return;
  }
  // The puzzle just solved opens the next one: it is reached, also when the
  // adventure has not opened it yet.
  NamedParams params;
  params.Set("LevelNum", static_cast<std::uint32_t>(m_levelIndex));
  EventSystem::Get().FireEvent("LevelAdvanced", &params);
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();
  // A shut puzzle stops the series there, telling the player what opens it.
  const std::string next = NameAt(m_levelIndex);
  if (!IsPuzzleOpenWhenReached(next)) {
    const std::string why = WhatOpensPuzzle(next);
    LogSystem::Get().Log("The puzzle '%s' is shut: %s\n", next.c_str(), why.c_str());
    FinishWithFailure(why);
    return;
  }
  m_levelName = next;
  RaiseEvent(kLoadLevel);
}

void PuzzleCampaign::RestartLevel() {
  if (GetState() != kPlaying) return;
  m_levelName = NameAt(m_levelIndex);
  RaiseEvent(kLoadLevel);
}

void PuzzleCampaign::EndPuzzleMode() {
  // The game's way back to the menus ends this campaign and deletes it, so
  // nothing of it is touched after the event.
  RaiseEvent(kEndCampaign);
  EventSystem::Get().FireEvent("QuitToMainMenu", nullptr);
}

LevelLoadRequest PuzzleCampaign::MakeLoadRequest() const {
  LevelLoadRequest request;
  if (IsPlainLevelName(m_levelName)) {
    request.mode = "puzzle";
    request.fileName = m_levelName + ".lvl";
  }
  request.behaviourName = "puzzle";
  request.difficultyName = "easy";
  // The heads-up display shows the puzzle's place in the series.
  request.levelIndex = m_levelIndex;
  // The last puzzle still unsolved completes the campaign when it is won,
  // wherever it stands in the list; a puzzle solved before (a replay, a
  // retry after its win) never completes it again.
  request.finalLevel = !IsPuzzleSolved(m_levelName) && AreOtherPuzzlesSolved(m_levelName);
  return request;
}

}  // namespace tesk
