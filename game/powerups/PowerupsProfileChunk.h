#pragma once
// The profile chunk "Powerups", version 1: the upgrade level of every powerup
// kind of the player, one unsigned 32-bit little-endian value per rule in
// the registry's fixed order (reverse, slow, stop, wild, colorbomb,
// colorsort, fireball, colorcloud, speedshot, lightningbolt,
// matchhighlighter, net, scorpion, colorreplacer, sandstorm, trainblocker),
// 64 bytes, no count. A level a rule does not have leaves the rule at the
// level of the defaults, but is kept and saved again (PowerupRule::
// RestoreLevel), so a rule file that gives fewer levels for a while costs
// the player nothing. A stored chunk of another size gives the values it
// holds whole, at most one per rule, and the mismatch is logged; whole
// values past the sixteen (rules of a newer game) are kept and written
// back after them.
//
//   ProfileOutput out;  WritePowerupLevels(powerups.GetRules(), out);
//   ProfileInput in(out.Bytes());
//   const std::string others = ReadPowerupLevels(powerups.GetRules(), in);

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

class PowerupRuleRegistry;

inline constexpr std::uint32_t kPowerupsProfileChunkVersion = 1;

// otherRules: the stored values of rules this game does not have, written
// after the registry's.
void WritePowerupLevels(const PowerupRuleRegistry& rules, ProfileOutput& output,
                        std::string_view otherRules = {});
// Reads the whole input (see above); always accepts it. Answers the whole
// values past the registry's rules, as stored.
std::string ReadPowerupLevels(PowerupRuleRegistry& rules, ProfileInput& input);

class PowerupsProfileChunk : public ProfileChunk {
 public:
  // Every level 0 and the shop's "No powerup selected".
  void SetDefaults(SubsystemImplementation* implementation) override;
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kPowerupsProfileChunkVersion; }
};

}  // namespace tesk
