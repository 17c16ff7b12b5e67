#include "game/scenes/LevelScore.h"

#include <climits>

#include "engine/core/NamedParams.h"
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
  StatsLink::Answers answers;
  answers.campaignScore = [this](const std::string&) { return m_score; };
  StatsLink::Install(std::move(answers));
}

LevelScoreCount::~LevelScoreCount() {
  for (EventConnection& connection : m_connections) connection.disconnect();
  StatsLink::Remove();
}

}  // namespace tesk
