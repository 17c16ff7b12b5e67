#pragma once
// Fixtures of the end-of-level results tests: screens that record what is
// pushed, a scene of any mode without a play field, a spy of the tally
// events with their "Text" (or "Score"), and a statistics manager with the
// level statistics connected.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk::eoltests {

class RecordingScreens : public SessionScreens {
 public:
  void PushDialog(const std::string& name) override { pushed.push_back(name); }
  bool HasScreen(const std::string& name) const override { return missing.count(name) == 0; }
  std::vector<std::string> pushed;
  std::set<std::string> missing;
};

// A scene that only answers its mode (and its level data and behaviour).
class ModeScene : public Scene {
 public:
  ModeScene(LevelData* level, GameCampaignBehavior* behaviour, std::string mode)
      : Scene(level, behaviour), m_mode(std::move(mode)) {}
  void StartGame() override {}
  const char* GetModeName() const override { return m_mode.c_str(); }
  std::string GetHudScreenName() const override { return m_mode + "_Hud"; }
  std::string GetLevelIntroScreenName() const override { return m_mode + "_LevelIntro"; }
  void Update(double, double) override {}
  void EnqueueDraw(RenderQueue&) override {}
  void UpdateVisuals() override {}

 private:
  std::string m_mode;
};

// The text each watched event carried, "Event=text" ("Event" without one),
// in firing order; "AddToLevelScore" shows its "Score".
class EventSpy {
 public:
  explicit EventSpy(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        seen.push_back(Describe(name, p));
      }));
    }
  }
  static std::string Describe(const std::string& name, const NamedParams& p) {
    LocalizedString localized;
    std::string text;
    int score = 0;
    if (p.Get("Text", &localized) == NamedParams::kFound) return name + "=" + UnicodeToUtf8(localized);
    if (p.Get("Text", &text) == NamedParams::kFound) return name + "=" + text;
    if (p.Get("Score", &score) == NamedParams::kFound) return name + "=" + std::to_string(score);
    return name;
  }
  // The last text of the event, "<none>" when it never came.
  std::string Last(const std::string& name) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->rfind(name, 0) == 0 && (it->size() == name.size() || (*it)[name.size()] == '=')) {
        return it->size() == name.size() ? std::string() : it->substr(name.size() + 1);
      }
    }
    return "<none>";
  }
  std::vector<std::string> seen;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

inline void Fire(const char* event, NamedParams params = NamedParams()) {
  EventSystem::Get().FireEvent(event, &params);
}
template <class T>
void Fire(const char* event, const char* name, T value) {
  NamedParams params;
  params.Set(name, value);
  EventSystem::Get().FireEvent(event, &params);
}
inline void FireTimes(const char* event, int times) {
  for (int i = 0; i < times; ++i) Fire(event);
}

inline NamedParams EndBag(const std::string& campaign, const std::string& mode, bool won = true,
                          unsigned int seconds = 0) {
  NamedParams params;
  params.Set("Campaign", campaign);
  params.Set("Mode", mode);
  params.Set("WonGame", won);
  params.Set("SecondsLasted", seconds);
  return params;
}

// The statistics of a fresh player, a classic level "Vale01" and the
// results of one level session.
class EndOfLevelTest : public ::testing::Test {
 protected:
  EndOfLevelTest() : peer(stats) {
    stats.ResetStats();
    level.SetName("Vale01");
  }

  // A rank table whose ranks start at these points.
  void UseRanks(const std::string& text) {
    peer.rankTable() = std::make_unique<RankTable>(&stats);
    peer.rankTable()->LoadFromText(text);
    peer.rankTable()->UpdateRank();
  }
  // A scene of the mode played in the named campaign at medium (1.5) or
  // easy (1.0) difficulty.
  Scene& MakeScene(const std::string& mode, const std::string& campaign = "FreePlay", int difficulty = 0) {
    behaviour = std::make_unique<GameCampaignBehavior>(campaign);
    behaviour->GetDifficulty().SetDifficulty(difficulty);
    scene = std::make_unique<ModeScene>(sceneLevel ? sceneLevel : &level, behaviour.get(), mode);
    return *scene;
  }
  void Show(const std::string& mode, const std::string& campaign = "FreePlay", int difficulty = 0) {
    Scene& s = MakeScene(mode, campaign, difficulty);
    results.ShowResults(EndBag(campaign, mode), s);
  }

  StatsManager stats;
  StatsManagerTestPeer peer;
  ClassicLevelData level{TeskPath("GameDataPath", "levels/Classic/Vale01.lvl"), false};
  LevelData* sceneLevel = nullptr;
  std::unique_ptr<GameCampaignBehavior> behaviour;
  std::unique_ptr<Scene> scene;
  RecordingScreens screens;
  EndOfLevelStatsManager results{&stats, &screens};
};

}  // namespace tesk::eoltests
