#pragma once
// The profile chunk "Powerups", version 1: the upgrade level of every powerup
// kind of the player, one unsigned 32-bit little-endian value per rule in
// the registry's fixed order (reverse, slow, stop, wild, colorbomb,
// colorsort, fireball, colorcloud, speedshot, lightningbolt,
// matchhighlighter, net, scorpion, colorreplacer, sandstorm, trainblocker),
// 64 bytes, no count. A level a rule does not have is ignored (the rule
// keeps the level of the defaults). A stored chunk of another size gives
// the values it holds whole, at most one per rule; the rest is skipped and
// the mismatch logged.
//
//   ProfileOutput out;  WritePowerupLevels(powerups.GetRules(), out);
//   ProfileInput in(out.Bytes());
//   ReadPowerupLevels(powerups.GetRules(), in);

#include <cstdint>

#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

class PowerupRuleRegistry;

inline constexpr std::uint32_t kPowerupsProfileChunkVersion = 1;

void WritePowerupLevels(const PowerupRuleRegistry& rules, ProfileOutput& output);
// Reads the whole input (see above); always accepts it.
void ReadPowerupLevels(PowerupRuleRegistry& rules, ProfileInput& input);

class PowerupsProfileChunk : public ProfileChunk {
 public:
  // Every level 0 and the shop's "No powerup selected".
  void SetDefaults(SubsystemImplementation* implementation) override;
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kPowerupsProfileChunkVersion; }
};

}  // namespace tesk
