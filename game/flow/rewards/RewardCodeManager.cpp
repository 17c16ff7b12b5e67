/*
 * Loads reward blocks from a game-data file into a mutex-guarded list and redeems one when the
 * "RewardCode" console command gets a number. Load hands each "Reward" block to ParseReward, then
 * registers the command once, even if parsing throws. The command reads a leading unsigned number
 * and finds the first reward with that code. It then fires the reward's event with its code, level
 * and powerup, and records the code as redeemed in the player's profile data when there is any.
 */
#include "game/flow/rewards/RewardCodeManager.h"

#include <cctype>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/data/GameDataParser.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {

// The manager is built on first use and deleted at program exit by the destructor of a static
// cleanup object.
RewardCodeManager& RewardCodeManager::Get() {
  static RewardCodeManager* s_manager = new RewardCodeManager;
  static struct Cleanup {
    ~Cleanup() { delete s_manager; }
  } s_cleanup;
  return *s_manager;
}

RewardCodeManager::~RewardCodeManager() = default;

void RewardCodeManager::Load(const std::string& fileName) {
  // Leading slashes and backslashes are dropped so the name is joined under the game data path; a
  // name made only of slashes becomes empty.
  const std::size_t start = fileName.find_first_not_of("/\\");
  const std::string name = start == std::string::npos ? std::string() : fileName.substr(start);
  auto registerCommand = [this] {
    // A set m_command means the command is already registered, so repeated loads register it once.
    if (m_command) return;
    RegisterConsoleCommand(
        m_command, "RewardCode", [this](const std::string& arguments) { RewardCodeCommand(arguments); },
        nullptr, kCommandHelp, "");
  };
  try {
    GameDataParser parser(TeskPath("GameDataPath", name));
    parser.AddBlockHandler("Reward", [this](ParseBuffer& buffer) { ParseReward(buffer); });
    parser.Parse();
  } catch (...) {
    // The command is registered before the parse error is rethrown, so it exists even after a
    // failed load.
    registerCommand();
    throw;
  }
  registerCommand();
}

void RewardCodeManager::ParseReward(ParseBuffer& buffer) {
  RewardInfo reward;
  GameDataParser block(buffer);
  block.AddRequiredKey("Code", reward.Code);
  block.AddRequiredKey("Event", reward.Event);
  block.AddRequiredKey("Level", reward.Level);
  block.AddRequiredKey("Powerup", reward.Powerup);
  block.ParseBlock();
  std::lock_guard<std::mutex> guard(m_lock);
  m_rewards.push_back(reward);
}

std::optional<RewardInfo> RewardCodeManager::FindReward(std::uint32_t code) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // When codes repeat, the first block loaded wins.
  for (const RewardInfo& reward : m_rewards)
    if (reward.Code == code) return reward;
  return std::nullopt;
}

std::vector<RewardInfo> RewardCodeManager::GetRewards() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_rewards;
}

void RewardCodeManager::ExecuteReward(const RewardInfo& reward) {
  NamedParams params;
  params.Set("Code", static_cast<unsigned int>(reward.Code));
  params.Set("Level", static_cast<unsigned int>(reward.Level));
  params.Set("Powerup", reward.Powerup);
  EventSystem::Get().FireEvent(reward.Event, &params);
  // Without profile data the event still fires, but the code is not recorded.
  if (Zemti4ProfileData* data = GetZemti4ProfileData()) data->AddRedeemedRewardCode(reward.Code);
}

void RewardCodeManager::RewardCodeCommand(const std::string& arguments) {
  const std::optional<std::uint32_t> code = ReadLeadingUnsigned(arguments);
  if (!code) return;
  const std::optional<RewardInfo> reward = FindReward(*code);
  if (reward) ExecuteReward(*reward);
}

std::optional<std::uint32_t> ReadLeadingUnsigned(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // After leading whitespace one plus sign is allowed; a minus sign leaves no digits, so there is
  // no value.
  if (i < text.size() && text[i] == '+') ++i;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Checking after each digit keeps the 64-bit sum small: "4294967296" fails on its last digit,
    // while "42abc" gives 42.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace tesk
