#pragma once
// GameCampaignBehavior: what the campaign in play tells its scenes: the
// campaign's name ("Adventure" for the adventure campaign), its difficulty
// and a few rule flags. The plain behaviour answers no to every flag; the
// adventure behaviour shows the canopic jars the player holds in a level's
// display, uses ankh coins, limits survival time, records the maps played
// and allows golden scarabs.
//
//   GameCampaignBehavior behaviour("Freeplay");   // reloads the difficulty table
//   behaviour.SetDifficulty("hard");              // unknown names fall back to Medium
//   scene = levelData->CreateScene(behaviour);

#include <string>

#include "game/scenes/GameDifficulty.h"

namespace tesk {

class GameCampaignBehavior {
 public:
  explicit GameCampaignBehavior(std::string name) : m_name(std::move(name)) {}
  virtual ~GameCampaignBehavior() = default;

  virtual bool ShowsCanopicJars() const { return false; }
  virtual bool UsesAnkhCoins() const { return false; }
  virtual bool HasSurvivalTimeLimit() const { return false; }
  virtual bool RecordsPlayedMap() const { return false; }
  bool AllowsMapShootables() const { return false; }
  virtual bool AllowsGoldenScarabs() const { return false; }

  // Stores the difficulty of that name; an unknown name logs "Unknown game
  // difficulty %s, defaulting to medium" (yellow) and stores Medium.
  void SetDifficulty(const std::string& name);

  const std::string& GetName() const { return m_name; }
  const GameDifficulty& GetDifficulty() const { return m_difficulty; }
  GameDifficulty& GetDifficulty() { return m_difficulty; }

 private:
  std::string m_name;
  GameDifficulty m_difficulty;
};

class AdventureGameCampaignBehavior : public GameCampaignBehavior {
 public:
  explicit AdventureGameCampaignBehavior(std::string name = "Adventure")
      : GameCampaignBehavior(std::move(name)) {}
  bool ShowsCanopicJars() const override { return true; }
  bool UsesAnkhCoins() const override { return true; }
  bool HasSurvivalTimeLimit() const override { return true; }
  bool RecordsPlayedMap() const override { return true; }
  bool AllowsGoldenScarabs() const override { return true; }
};

}  // namespace tesk
