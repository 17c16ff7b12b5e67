#pragma once
// PuzzleAmmoQueue: a puzzle level's fixed, ordered shots. It turns the
// level's Ammo names into ammunition and hands them out front first; the
// puzzle scene keeps it among its objects and its ammunition strategy pops
// from it whenever the shooter needs a shot. A name is, in this order: a
// powerup rule's name ("fireball", "wild": the rule's special shot),
// "ColorCloud" or "ColorReplacer" followed by a ball flavour (prefixes in
// any case: that rule's shot in that colour), or a ball flavour (a ball):
//
//   PuzzleAmmoQueue queue({"Red", "fireball", "ColorReplacerBlue"});
//   std::unique_ptr<ShooterAmmo> next = queue.PopFrontAmmo();   // the red ball
//
// Events: "UIPushAmmoQueue" once built ("AmmoQueue": the shots described,
// std::vector<PuzzleAmmoDisplay>), "UIPopFrontAmmoFromQueue" at each pop of
// a shot. A name that makes no shot is logged and left out. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "game/playfield/GameObject.h"

namespace tesk {

class PowerupRuleRegistry;
class ShooterAmmo;

class PuzzleAmmoQueue : public GameObject {
 public:
  // `rules`: the powerup rules to look names up in (the Powerups
  // subsystem's when null; none at all without it).
  explicit PuzzleAmmoQueue(const std::vector<std::string>& names, const PowerupRuleRegistry* rules = nullptr);
  ~PuzzleAmmoQueue() override;

  // Passive: draws nothing and never finishes. It answers idle, so that a
  // level whose shots are left over can still end.

  // The front shot, now the caller's (fires "UIPopFrontAmmoFromQueue");
  // null for an empty queue (nothing fired).
  std::unique_ptr<ShooterAmmo> PopFrontAmmo();
  bool IsEmpty() const { return m_queue.empty(); }
  int GetCount() const { return static_cast<int>(m_queue.size()); }
  // A queued ball of a wild flavour / a queued colour replacer shot.
  bool HasWildAmmo() const;
  bool HasColorReplacerAmmo() const;
  const std::vector<std::unique_ptr<ShooterAmmo>>& GetQueue() const { return m_queue; }

  // The shot a name makes, or null.
  static std::unique_ptr<ShooterAmmo> CreateAmmo(const std::string& name, const PowerupRuleRegistry* rules);

 private:
  std::vector<std::unique_ptr<ShooterAmmo>> m_queue;
};

}  // namespace tesk
