/*
 * Builds a puzzle's ammunition queue from names and hands the shots out front first. The
 * constructor turns each name into a shot through CreateAmmo, using the given rule registry or
 * else the Powerups subsystem's. It logs and drops any name that makes no shot, then announces the
 * whole queue to the UI once. PopFrontAmmo announces each removal, and the two Has queries scan
 * the queue without changing it.
 */
#include "game/powerups/PuzzleAmmoQueue.h"

#include <typeinfo>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "game/powerups/PowerupRule.h"
#include "game/powerups/PowerupRuleRegistry.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/SpecialShots.h"
#include "game/shooter/PuzzleAmmoDisplay.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

namespace {

// Each caller passes the prefix's own length (10 for "ColorCloud", 13 for "ColorReplacer"), which
// this comparison needs in order to match.
bool HasPrefix(const std::string& name, const char* prefix, std::size_t length) {
  return name.size() >= length && CompareNoCase(name.substr(0, length), prefix) == 0;
}

// The colour-carrying rule's shot in the flavour named after the prefix;
// null when there is no such flavour or rule.
std::unique_ptr<ShooterAmmo> ColoredRuleShot(const std::string& name, std::size_t prefix, const char* rule,
                                             const PowerupRuleRegistry* rules) {
  // The flavour comes from what follows the prefix: "ColorReplacerBlue" with prefix 13 gives
  // "Blue".
  const GamePieceFlavor flavor = GamePieceFlavor::FromName(name.substr(prefix), PLAYER_1);
  PowerupRule* found = rules ? rules->Find(rule) : nullptr;
  if (!flavor.IsSet() || !found) return nullptr;
  // This sets the flavour on the registry's rule itself, through the pointer, before the shot is
  // made from it.
  found->SetFlavor(flavor);
  return found->CreateProjectile();
}

}  // namespace

PuzzleAmmoQueue::PuzzleAmmoQueue(const std::vector<std::string>& names, const PowerupRuleRegistry* rules) {
  // With neither a registry nor the subsystem, rules stays null, so only ball flavour names can
  // make shots.
  if (!rules) {
    if (Powerups* powerups = GetPowerups()) rules = &powerups->GetRules();
  }
  for (const std::string& name : names) {
    std::unique_ptr<ShooterAmmo> ammo = CreateAmmo(name, rules);
    if (!ammo) {
      LogSystem::Get().LogColored(Rgba::kRed, "Invalid shooter ammo '%s' for puzzle queue.", name.c_str());
      continue;
    }
    m_queue.push_back(std::move(ammo));
  }
  // The description covers only the kept shots, in queue order, and is fired once.
  std::vector<ShooterAmmo*> shots;
  for (const auto& ammo : m_queue) shots.push_back(ammo.get());
  NamedParams params;
  params.Set("AmmoQueue", DescribeAmmo(shots));
  EventSystem::Get().FireEvent("UIPushAmmoQueue", &params);
}

PuzzleAmmoQueue::~PuzzleAmmoQueue() = default;

std::unique_ptr<ShooterAmmo> PuzzleAmmoQueue::CreateAmmo(const std::string& name, const PowerupRuleRegistry* rules) {
  if (PowerupRule* rule = rules ? rules->Find(name) : nullptr) return rule->CreateProjectile();
  std::unique_ptr<ShooterAmmo> shot;
  if (HasPrefix(name, "ColorCloud", 10)) {
    shot = ColoredRuleShot(name, 10, "ColorCloud", rules);
  } else if (HasPrefix(name, "ColorReplacer", 13)) {
    shot = ColoredRuleShot(name, 13, "ColorReplacer", rules);
  }
  if (shot) return shot;
  // Anything else is read as a ball flavour; if this makes no shot, the constructor logs the name
  // and skips it.
  return BallProjectile::Make(GamePieceFlavor::FromName(name, PLAYER_1));
}

std::unique_ptr<ShooterAmmo> PuzzleAmmoQueue::PopFrontAmmo() {
  if (m_queue.empty()) return nullptr;
  // The event fires only when a shot exists, and before that shot leaves the queue.
  EventSystem::Get().FireEvent("UIPopFrontAmmoFromQueue");
  std::unique_ptr<ShooterAmmo> front = std::move(m_queue.front());
  m_queue.erase(m_queue.begin());
  return front;
}

bool PuzzleAmmoQueue::HasWildAmmo() const {
  for (const auto& ammo : m_queue) {
    // Shots without a flavour answer null and are passed over.
    const GamePieceFlavor* flavor = ammo->GetFlavor();
    if (flavor && flavor->IsWild()) return true;
  }
  return false;
}

bool PuzzleAmmoQueue::HasColorReplacerAmmo() const {
  for (const auto& ammo : m_queue) {
    const ShooterAmmo& held = *ammo;
    // typeid matches this exact class only, so a type derived from ColorReplacerProjectile does
    // not count.
    if (typeid(held) == typeid(ColorReplacerProjectile)) return true;
  }
  return false;
}

}  // namespace tesk
