/*
 * Owns the powerup rules in registration order and finds them by name, ignoring case.
 * RegisterPowerupRules creates one rule of each of the sixteen kinds.
 */
#include "game/powerups/PowerupRuleRegistry.h"

#include "engine/core/NoCaseString.h"
#include "game/powerups/PowerupRuleKinds.h"

namespace tesk {

PowerupRule* PowerupRuleRegistry::Register(std::unique_ptr<PowerupRule> rule) {
  // The vector takes ownership. The returned pointer stays valid until Clear or destruction,
  // because growing the vector moves the unique_ptrs but not the rules they point to.
  m_rules.push_back(std::move(rule));
  return m_rules.back().get();
}

PowerupRule* PowerupRuleRegistry::Find(const std::string& name) const {
  for (const auto& rule : m_rules) {
    // A linear search in registration order; if two rules share a name, the one registered first
    // wins.
    if (CompareNoCase(rule->GetName(), name) == 0) return rule.get();
  }
  return nullptr;
}

void RegisterPowerupRules(PowerupRuleRegistry& registry) {
  // The order is the layout of the saved upgrade levels: append, never reorder.
  registry.Register(std::make_unique<PowerupRuleReverse>());
  registry.Register(std::make_unique<PowerupRuleSlow>());
  registry.Register(std::make_unique<PowerupRuleStop>());
  registry.Register(std::make_unique<PowerupRuleWild>());
  registry.Register(std::make_unique<PowerupRuleColorBomb>());
  registry.Register(std::make_unique<PowerupRuleColorSort>());
  registry.Register(std::make_unique<PowerupRuleFireball>());
  registry.Register(std::make_unique<PowerupRuleColorCloud>());
  registry.Register(std::make_unique<PowerupRuleSpeedShot>());
  registry.Register(std::make_unique<PowerupRuleLightningBolt>());
  registry.Register(std::make_unique<PowerupRuleMatchHighlighter>());
  registry.Register(std::make_unique<PowerupRuleNet>());
  registry.Register(std::make_unique<PowerupRuleScorpion>());
  registry.Register(std::make_unique<PowerupRuleColorReplacer>());
  registry.Register(std::make_unique<PowerupRuleSandstorm>());
  registry.Register(std::make_unique<PowerupRuleTrainBlocker>());
}

}  // namespace tesk
