#pragma once
// PowerupRule: one kind of powerup and the factory of everything it makes
// (its falling pickup, its timed effect, its special shot). Exactly one rule
// of each of the sixteen kinds exists (PowerupRuleKinds.h); the rule file
// "PowerupRules.txt" (PowerupRuleParser.h) fills in its ball colour, spawn
// weight, texts, icons and upgrade levels. What depends on the level
// (durations, radii, counts, speed factors) is read from the current level
// when a pickup, effect or shot is made:
//
//   PowerupRule* rule = powerups.FindRule("slow");
//   float seconds = rule->GetDuration();            // 0 without levels
//   auto pickup = rule->CreateCatchable(scene, at, velocity, PLAYER_1);
//
// Level parameter names are kept lower-cased ("numTrains" and "NUMTRAINS"
// are one parameter). Rules are filled on the loading thread and read on the
// main thread afterwards; they carry no lock.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Players.h"

namespace tesk {

class FallingCatchablePowerup;
class GameObject;
class PowerupScene;
class ShooterAmmo;
class Texture;

// One upgrade level of a rule.
struct PowerupRuleLevel {
  int cost = 0;  // ankh coins
  std::string description;  // a "#" key or text
  std::map<std::string, float> parameters;  // by lower-cased name

  // 0 when the level has no such parameter.
  float GetParameter(const std::string& name) const;
  void SetParameter(const std::string& name, float value);
};

class PowerupRule {
 public:
  PowerupRule() = default;
  PowerupRule(const PowerupRule&) = delete;
  PowerupRule& operator=(const PowerupRule&) = delete;
  virtual ~PowerupRule();

  // --- the kind ------------------------------------------------------------
  // The kind's falling pickup for the player.
  virtual std::unique_ptr<FallingCatchablePowerup> CreateCatchable(PowerupScene& scene, const Vector2& position,
                                                                   const Vector2& velocity, Players player) = 0;
  // The kind's timed effect, or null.
  virtual std::unique_ptr<GameObject> CreateEffect(Players player);
  // The kind's special shot, or null.
  virtual std::unique_ptr<ShooterAmmo> CreateProjectile();
  // The colour of the kind's shot (only the colour cloud and colour replacer keep it).
  virtual void SetFlavor(const GamePieceFlavor& flavor) {}
  // The kind's fixed lower-case name.
  virtual const char* GetName() const = 0;
  // Whether the kind may spawn only where there is a track (no kind needs it).
  virtual bool NeedsTrack() const { return false; }

  // --- the current level's parameters --------------------------------------
  // 0 when the current level lacks it or does not exist.
  float GetParameter(const std::string& name) const;
  float GetDuration() const { return GetParameter("duration"); }
  int GetDurationCount() const { return static_cast<int>(GetDuration()); }
  float GetSpeedModifier() const { return GetParameter("speedmodifier"); }
  float GetRadius() const { return GetParameter("radius"); }
  float GetWidth() const { return GetParameter("width"); }
  int GetNumTrains() const;
  float GetNumBalls() const { return GetParameter("numballs"); }

  // --- levels --------------------------------------------------------------
  int GetCurrentLevel() const { return m_currentLevel; }
  int GetNumLevels() const { return static_cast<int>(m_levels.size()); }
  const std::vector<std::unique_ptr<PowerupRuleLevel>>& GetLevels() const { return m_levels; }
  void AddLevel(std::unique_ptr<PowerupRuleLevel> level) { m_levels.push_back(std::move(level)); }
  // The next level's cost; 0 at the last level.
  int GetNextLevelCost() const;
  // One level up unless at the last.
  void IncrementLevel();
  // Ignored unless below the number of levels.
  void SetLevel(unsigned int level);
  // The level the player's file holds. One the rule has no level for (the
  // rule file gives fewer levels this time, or none) leaves the current
  // level as it is, but is kept: GetLevelToSave gives it back, so a save
  // loses no level the player bought.
  void RestoreLevel(unsigned int level);
  // The current level, or the level restored above it that the rule has
  // no level for.
  unsigned int GetLevelToSave() const;
  // Level 0, nothing kept.
  void ResetLevel();
  // Empty when the current level does not exist.
  std::string GetLevelDescription() const;
  // "#AtMaxLevel" at the last level.
  std::string GetNextLevelDescription() const;

  // --- design data ---------------------------------------------------------
  float GetSpawnWeight() const { return m_spawnWeight; }
  void SetSpawnWeight(float weight) { m_spawnWeight = weight; }
  const GamePieceFlavor& GetAssociatedFlavor() const { return m_associatedFlavor; }
  void SetAssociatedFlavor(const GamePieceFlavor& flavor) { m_associatedFlavor = flavor; }
  const std::string& GetCatchText() const { return m_catchText; }
  void SetCatchText(const std::string& text) { m_catchText = text; }
  // Unset until the file gives it (white is used then).
  const std::optional<Rgba>& GetCatchTextColor() const { return m_catchTextColor; }
  void SetCatchTextColor(const Rgba& color) { m_catchTextColor = color; }
  Texture* GetIcon() const { return m_icon; }
  void SetIcon(Texture* icon) { m_icon = icon; }
  Texture* GetUnderlayIcon() const { return m_underlayIcon; }
  void SetUnderlayIcon(Texture* icon) { m_underlayIcon = icon; }
  const std::string& GetDisplayName() const { return m_displayName; }
  void SetDisplayName(const std::string& name) { m_displayName = name; }
  const std::string& GetDescription() const { return m_description; }
  void SetDescription(const std::string& text) { m_description = text; }
  bool OnlySpawnWhenTrainsInDanger() const { return m_onlyWhenTrainsInDanger; }
  void SetOnlySpawnWhenTrainsInDanger(bool only) { m_onlyWhenTrainsInDanger = only; }

 private:
  const PowerupRuleLevel* CurrentLevel() const;

  int m_currentLevel = 0;
  unsigned int m_levelBeyond = 0;  // restored, beyond the levels the rule has
  float m_spawnWeight = 0.0f;
  GamePieceFlavor m_associatedFlavor;
  std::string m_catchText;
  std::optional<Rgba> m_catchTextColor;
  Texture* m_icon = nullptr;
  Texture* m_underlayIcon = nullptr;
  std::string m_displayName;
  std::string m_description;
  bool m_onlyWhenTrainsInDanger = false;
  std::vector<std::unique_ptr<PowerupRuleLevel>> m_levels;
};

// Lower case, byte by byte.
std::string LowerCasePowerupName(const std::string& name);

}  // namespace tesk
