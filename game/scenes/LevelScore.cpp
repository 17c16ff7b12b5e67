#include "game/scenes/LevelScore.h"

#include <climits>

#include "engine/core/NamedParams.h"
#include "game/playfield/Players.h"
#include "game/scenes/StatsLink.h"

namespace tesk {

LevelScoreCount::LevelScoreCount() {
  m_connections.push_back(EventSystem::Get().RegisterHandler("AddToLevelScore", [this](const NamedParams& params) {
    int score = 0;
    params.Get("Score", &score);
    // Kept within the 32-bit range, as the scene keeps its totals.
    const long long sum = static_cast<long long>(m_score) + score;
    m_score = static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
  }));
  for (const char* name : {"NewLevel", "LevelComplete", "SkipLevel"}) {
    m_connections.push_back(EventSystem::Get().RegisterHandler(name, [this](const NamedParams&) { m_score = 0; }));
  }
  // The current run of matching shots: the first player's (or no player's)
  // matches count on, a shot that matches nothing and a new level start it
  // again.
  m_connections.push_back(EventSystem::Get().RegisterHandler("OnShotMatch", [this](const NamedParams& params) {
    Players player = PLAYER_NONE;
    params.Get("Player", &player);
    if (player == PLAYER_1 || player == PLAYER_NONE) ++m_matchStreak;
  }));
  for (const char* name : {"OnShotNoMatch", "NewLevel"}) {
    m_connections.push_back(
        EventSystem::Get().RegisterHandler(name, [this](const NamedParams&) { m_matchStreak = 0; }));
  }
  StatsLink::Answers answers;
  answers.campaignScore = [this](const std::string&) { return m_score; };
  answers.matchStreak = [this] { return m_matchStreak; };
  StatsLink::Install(std::move(answers));
}

LevelScoreCount::~LevelScoreCount() {
  for (EventConnection& connection : m_connections) connection.disconnect();
  StatsLink::Remove();
}

}  // namespace tesk
