#pragma once
// PowerupRuleRegistry: the ordered list of the powerup kinds' rules, one
// rule per kind, which it owns. RegisterPowerupRules fills it with the
// sixteen kinds in their fixed order (PowerupRuleKinds.h); that order is the
// order of the spawn candidates and of the saved upgrade levels, so new
// kinds go at the end. The Powerups subsystem owns the game's registry:
//
//   PowerupRuleRegistry rules;
//   RegisterPowerupRules(rules);
//   PowerupRule* slow = rules.Find("Slow");          // case ignored
//
// Main thread, except the filling on the loading thread.

#include <memory>
#include <string>
#include <vector>

#include "game/powerups/PowerupRule.h"

namespace tesk {

class PowerupRuleRegistry {
 public:
  // Appends the rule; returns it.
  PowerupRule* Register(std::unique_ptr<PowerupRule> rule);
  // The first rule whose name equals `name` ignoring case, or null.
  PowerupRule* Find(const std::string& name) const;
  const std::vector<std::unique_ptr<PowerupRule>>& GetRules() const { return m_rules; }
  bool IsEmpty() const { return m_rules.empty(); }
  std::size_t GetCount() const { return m_rules.size(); }
  void Clear() { m_rules.clear(); }

 private:
  std::vector<std::unique_ptr<PowerupRule>> m_rules;
};

// Registers one rule of each of the sixteen kinds, in their fixed order.
void RegisterPowerupRules(PowerupRuleRegistry& registry);

}  // namespace tesk
