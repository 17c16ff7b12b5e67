#pragma once
// Reward codes: numbers that grant an in-game reward. "RewardCodes.txt" in
// the game data folder lists them, one block per code:
//
//   Reward { Code 2024  Event RewardCodePowerupLevel  Level 3  Powerup all }
//
// (every key required). The console command "RewardCode <number>" finds the
// first block of that code and fires its event with "Code", "Level"
// (unsigned int) and "Powerup" (std::string); the powerups raise upgrade
// levels on "RewardCodePowerupLevel". The codes are public cheats, kept in
// plain text like every other data file: they change nothing but the
// player's own game.
//
//   RewardCodeManager::Get().Load("RewardCodes.txt");   // start-up, once
//
// The list is filled before the command exists, and a lock guards it, so
// the command never sees a list being read.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/console/InternalCommand.h"

namespace tesk {

class ParseBuffer;

struct RewardInfo {
  std::uint32_t Code = 0;
  std::string Event;
  std::uint32_t Level = 0;
  std::string Powerup;
};

class RewardCodeManager {
 public:
  static constexpr const char* kCommandHelp =
      "Execute reward for reward code.  Usage is: RewardCode <code (unsigned int)>";

  // The program's registry, created on first use.
  static RewardCodeManager& Get();

  RewardCodeManager() = default;
  ~RewardCodeManager();
  RewardCodeManager(const RewardCodeManager&) = delete;
  RewardCodeManager& operator=(const RewardCodeManager&) = delete;

  // Reads the file under "GameDataPath" (leading slashes dropped), appends
  // its blocks, then registers "RewardCode" (once). Errors of the file reach
  // the caller as the data-file parser raises them; blocks read before the
  // error stay.
  void Load(const std::string& fileName);
  // The block handler of "Reward".
  void ParseReward(ParseBuffer& buffer);

  // The first record of that code, in file order.
  std::optional<RewardInfo> FindReward(std::uint32_t code) const;
  // Fires the record's event and records the code as redeemed.
  void ExecuteReward(const RewardInfo& reward);
  // "RewardCode": a leading decimal number (spaces before it skipped); no
  // number, an overflowing one or an unknown code does nothing.
  void RewardCodeCommand(const std::string& arguments);

  std::vector<RewardInfo> GetRewards() const;
  bool IsCommandRegistered() const { return static_cast<bool>(m_command); }

 private:
  mutable std::mutex m_lock;
  std::vector<RewardInfo> m_rewards;
  CommandHandle m_command;
};

// The leading unsigned decimal number of the text after optional spaces;
// none when there is no digit or the number does not fit 32 bits.
std::optional<std::uint32_t> ReadLeadingUnsigned(const std::string& text);

}  // namespace tesk
