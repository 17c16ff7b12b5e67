/*
 * Writes and reads the powerup levels in the profile chunk, and ties the chunk to the Powerups
 * subsystem. Write stores one 32-bit value per registry rule, followed by the stored values of
 * rules this game lacks. Read restores as many whole values as there are rules. It hands the whole
 * values left over to Powerups, which keeps them until the next Write puts them back.
 */
#include "game/powerups/PowerupsProfileChunk.h"

#include "engine/core/Log.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/powerups/Powerups.h"

namespace tesk {

namespace {

constexpr std::size_t kValueBytes = 4;

Powerups* AsPowerups(SubsystemImplementation* implementation) { return dynamic_cast<Powerups*>(implementation); }

}  // namespace

void WritePowerupLevels(const PowerupRuleRegistry& rules, ProfileOutput& output, std::string_view otherRules) {
  for (const auto& rule : rules.GetRules()) output.WriteU32(rule->GetLevelToSave());
  output.WriteBytes(otherRules);
}

std::string ReadPowerupLevels(PowerupRuleRegistry& rules, ProfileInput& input) {
  const std::size_t stored = input.Remaining();
  const std::size_t expected = rules.GetCount() * kValueBytes;
  // A size mismatch is only logged, never refused; the reading below copes with a short or a long
  // chunk alike.
  if (stored != expected) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "The powerup levels of the profile hold %zu bytes instead of %zu; the levels they "
                                "hold whole are used, the rest is ignored.\n",
                                stored, expected);
  }
  for (const auto& rule : rules.GetRules()) {
    // A short chunk stops here, and the remaining rules are left untouched at whatever level they
    // already had.
    if (input.Remaining() < kValueBytes) break;
    rule->RestoreLevel(input.ReadU32());
  }
  // Whole leftover values are kept as raw bytes. With 16 rules and 70 bytes, 64 are read as
  // levels, 4 are kept, and the last 2 are dropped by the Skip below, so the whole input is always
  // consumed.
  std::string otherRules(input.ReadBytes(input.Remaining() / kValueBytes * kValueBytes));
  input.Skip(input.Remaining());
  return otherRules;
}

void PowerupsProfileChunk::SetDefaults(SubsystemImplementation* implementation) {
  if (Powerups* powerups = AsPowerups(implementation)) powerups->ResetPowerupLevels();
}

bool PowerupsProfileChunk::Read(SubsystemImplementation* implementation, ProfileInput& input) {
  Powerups* powerups = AsPowerups(implementation);
  // Any other subsystem's implementation makes the chunk refuse the read.
  if (!powerups) return false;
  powerups->SetLevelsOfOtherRules(ReadPowerupLevels(powerups->GetRules(), input));
  return true;
}

void PowerupsProfileChunk::Write(SubsystemImplementation* implementation, ProfileOutput& output) {
  if (Powerups* powerups = AsPowerups(implementation))
    WritePowerupLevels(powerups->GetRules(), output, powerups->GetLevelsOfOtherRules());
}

}  // namespace tesk
