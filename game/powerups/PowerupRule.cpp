/*
 * Holds per-level parameters keyed by lower-cased name and the rule's level state. Every read of a
 * level checks the level index against the level count first, returning 0, an empty text or a
 * sentinel key when it is out of range. RestoreLevel and GetLevelToSave use m_levelBeyond to keep
 * a saved level that the current level list cannot hold.
 */
#include "game/powerups/PowerupRule.h"

#include <cctype>

#include "game/playfield/GameObject.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

std::string LowerCasePowerupName(const std::string& name) {
  std::string lower = name;
  // Converted through unsigned char because std::tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

float PowerupRuleLevel::GetParameter(const std::string& name) const {
  auto found = parameters.find(LowerCasePowerupName(name));
  // An absent parameter reads as 0, which is the same value as one set to 0.
  return found == parameters.end() ? 0.0f : found->second;
}

void PowerupRuleLevel::SetParameter(const std::string& name, float value) {
  parameters[LowerCasePowerupName(name)] = value;
}

PowerupRule::~PowerupRule() = default;

std::unique_ptr<GameObject> PowerupRule::CreateEffect(Players) { return nullptr; }

std::unique_ptr<ShooterAmmo> PowerupRule::CreateProjectile() { return nullptr; }

const PowerupRuleLevel* PowerupRule::CurrentLevel() const {
  // An out-of-range index yields null, and callers then fall back to 0 or an empty string.
  if (m_currentLevel < 0 || m_currentLevel >= GetNumLevels()) return nullptr;
  return m_levels[static_cast<std::size_t>(m_currentLevel)].get();
}

float PowerupRule::GetParameter(const std::string& name) const {
  const PowerupRuleLevel* level = CurrentLevel();
  return level ? level->GetParameter(name) : 0.0f;
}

int PowerupRule::GetNumTrains() const {
  // Truncated toward zero; a value no int holds counts as none.
  const float trains = GetParameter("numtrains");
  // NaN fails both comparisons and gives 0; 3.9 gives 3 and -1.5 gives -1.
  if (!(trains > -2147483648.0f && trains < 2147483647.0f)) return 0;
  return static_cast<int>(trains);
}

int PowerupRule::GetNextLevelCost() const {
  const int next = m_currentLevel + 1;
  // Example: with 3 levels and current level 2, next is 3, which is out of range, so the cost is
  // 0.
  if (next < 0 || next >= GetNumLevels()) return 0;
  return m_levels[static_cast<std::size_t>(next)]->cost;
}

void PowerupRule::IncrementLevel() {
  // At the last level the call does nothing.
  if (m_currentLevel + 1 < GetNumLevels()) ++m_currentLevel;
}

void PowerupRule::SetLevel(unsigned int level) {
  if (level < m_levels.size()) m_currentLevel = static_cast<int>(level);
}

void PowerupRule::RestoreLevel(unsigned int level) {
  SetLevel(level);
  // Example: with 2 levels, restoring 4 keeps the current level and stores 4, so GetLevelToSave
  // returns 4; restoring 1 sets the current level and leaves the stored value unchanged.
  if (level >= m_levels.size()) m_levelBeyond = level;
}

unsigned int PowerupRule::GetLevelToSave() const {
  const unsigned int current = static_cast<unsigned int>(m_currentLevel);
  return m_levelBeyond > current ? m_levelBeyond : current;
}

void PowerupRule::ResetLevel() {
  m_currentLevel = 0;
  m_levelBeyond = 0;
}

std::string PowerupRule::GetLevelDescription() const {
  const PowerupRuleLevel* level = CurrentLevel();
  return level ? level->description : std::string();
}

std::string PowerupRule::GetNextLevelDescription() const {
  const int next = m_currentLevel + 1;
  // The "#" key at the last level, matching the key style of the level descriptions.
  if (next < 0 || next >= GetNumLevels()) return "#AtMaxLevel";
  return m_levels[static_cast<std::size_t>(next)]->description;
}

}  // namespace tesk
