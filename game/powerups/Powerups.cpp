#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/Powerups.h"

#include <algorithm>
#include <cctype>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/playfield/BallSetShop.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/PowerupRuleParser.h"
#include "game/powerups/PowerupScene.h"
#include "game/powerups/PowerupsProfileChunk.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

namespace {

Subsystem<Powerups> g_powerupsSubsystem(kPowerupsSubsystemName, 4);

// The player's upgrade levels are kept in the profile chunk "Powerups".
const bool s_chunkRegistered = RegisterProfileChunkCreator(
    kPowerupsSubsystemName, [] { return std::unique_ptr<ProfileChunk>(new PowerupsProfileChunk); });

// The one in use: the most recently made one that still exists.
Powerups* g_current = nullptr;

std::function<bool()>& TrainBlockerAnswer() {
  static std::function<bool()> answer;
  return answer;
}

bool TrainBlockerCanSpawnAnother() {
  const std::function<bool()>& answer = TrainBlockerAnswer();
  return answer ? answer() : PowerupEffectTrainBlocker::CanSpawnAnother();
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

Powerups* GetPowerups() { return g_current; }

struct Powerups::Connections {
  std::vector<EventConnection> list;
  CommandHandle upgradePowerup, setPowerupLevel;
  ~Connections() {
    for (EventConnection& connection : list) connection.disconnect();
  }
};

Powerups::Powerups() : m_connections(std::make_unique<Connections>()), m_previous(g_current) {
  RegisterPowerupRules(m_rules);
  g_current = this;
}

Powerups::~Powerups() {
  if (g_current == this) g_current = m_previous;
}

void Powerups::SetTrainBlockerCanSpawnAnother(std::function<bool()> answer) {
  TrainBlockerAnswer() = std::move(answer);
}

void Powerups::Preload() {
  LogSystem& log = LogSystem::Get();
  // The rule file names ball colours, which only the ball sets know: they
  // are read here when the game's preload has not run yet.
  try {
    LoadGamePieceFlavorsOnce("GamePieceFlavors.txt");
  } catch (const TeskException& error) {
    log.LogColored(Rgba::kRed, "The ball sets could not be read: %s\n", error.GetMessage().c_str());
  }
  log.Log("Loading powerup rules...\n");
  try {
    PowerupRuleParser(m_rules).ParseFile(kPowerupRulesFileName);
  } catch (const TeskException& error) {
    // The player's levels are read all the same: a level a rule lacks now
    // is kept for the saves (PowerupRule::RestoreLevel).
    log.LogColored(Rgba::kRed, "%s: the powerup rules could not be read: %s\n", kPowerupRulesFileName,
                   error.GetMessage().c_str());
  }
  AskForProfileChunk();
}

void Powerups::AskForProfileChunk() { RequestStartupProfileChunk(kPowerupsSubsystemName); }

void Powerups::Startup() {
  EventSystem& events = EventSystem::Get();
  m_connections->list.push_back(events.RegisterHandler(
      "RewardCodePowerupLevel", [this](const NamedParams& params) { OnRewardCodePowerupLevel(params); }));
  // The game's loading asks once more, for a profile read while the game
  // loaded. Once the start-up reading is over the profile file is closed and
  // the levels stand as read with the preload (a player chosen later is read
  // whole by the profile system): asking then would only report the closed
  // file.
  m_connections->list.push_back(events.RegisterHandler("GameThreadedLoadComplete", [this](const NamedParams&) {
    const ProfileSystem* profiles = GetProfileSystem();
    if (!profiles || !profiles->HasStartupReadingFinished()) AskForProfileChunk();
  }));
  RegisterCommands();
  ShowSelectedPowerupCost();
}

void Powerups::RegisterCommands() {
  EventSystem& events = EventSystem::Get();
  m_connections->list.push_back(
      events.RegisterHandler("SelectWidgetUpgrade", [this](const NamedParams& params) { OnSelectWidgetUpgrade(params); }));
  m_connections->list.push_back(events.RegisterHandler(
      "UpgradeSelectedPowerup", [this](const NamedParams& params) { OnUpgradeSelectedPowerup(params); }));
  m_connections->list.push_back(
      events.RegisterHandler("RefreshPowerupUpgradeScreen", [this](const NamedParams&) { RefreshUpgradeScreen(); }));
  // Another player: the entries their colours reveal come again.
  m_connections->list.push_back(
      events.RegisterHandler("ResetPowerupUpgradeScreen", [this](const NamedParams&) { m_revealedUpgrades.clear(); }));
  auto complete = [this](const std::string& typed) { return CompletePowerupName(typed); };
  RegisterConsoleCommand(
      m_connections->upgradePowerup, "UpgradePowerup",
      [this](const std::string& arguments) { PurchaseUpgrade(arguments); }, complete,
      "Upgrades the given powerup by one level", "");
  RegisterConsoleCommand(
      m_connections->setPowerupLevel, "SetPowerupLevel",
      [this](const std::string& arguments) { SetPowerupLevelCommand(arguments); }, complete,
      "Attempts to set the powerup level for the named powerup", "");
}

void Powerups::Shutdown() { m_connections = std::make_unique<Connections>(); }

std::unique_ptr<FallingCatchablePowerup> Powerups::SpawnPowerupByName(const std::string& name, PowerupScene& scene,
                                                                      const Vector2& position, Players player) {
  PowerupRule* rule = FindRule(name);
  if (!rule) return nullptr;
  PlayShooterSound("SpawnPowerup");
  const Vector2 velocity = FallingCatchable::RandomStartVelocity();
  return rule->CreateCatchable(scene, position, velocity, player);
}

std::unique_ptr<FallingCatchablePowerup> Powerups::SpawnPowerupForFlavor(PowerupScene& scene,
                                                                         const GamePieceFlavor& matched,
                                                                         const Vector2& position, bool trainsInDanger,
                                                                         const std::vector<std::string>* allowed,
                                                                         Players player) {
  if (m_rules.IsEmpty() || !m_enabled) return nullptr;
  const GamePieceFlavor matching = matched.IsWild() ? scene.PickFlavor(player, true) : matched;
  std::vector<PowerupRule*> candidates;
  for (const auto& entry : m_rules.GetRules()) {
    PowerupRule* rule = entry.get();
    if (rule->NeedsTrack() && !scene.HasTrack()) continue;
    if (allowed && std::find(allowed->begin(), allowed->end(), std::string(rule->GetName())) == allowed->end()) {
      continue;
    }
    if (!rule->GetAssociatedFlavor().Matches(matching)) continue;
    if (rule->OnlySpawnWhenTrainsInDanger() && !trainsInDanger) continue;
    candidates.push_back(rule);
  }
  // A black match while a train blocker has just started and destroyed
  // nothing does not release another one.
  const bool noMoreBlockers = CompareNoCase(matched.GetName(), "Black") == 0 && !TrainBlockerCanSpawnAnother();
  auto isBlocker = [](const PowerupRule* rule) { return CompareNoCase(rule->GetName(), "trainblocker") == 0; };
  if (!candidates.empty() && noMoreBlockers) {
    auto blocker = std::find_if(candidates.begin(), candidates.end(), isBlocker);
    if (blocker != candidates.end()) candidates.erase(blocker);
  }
  if (candidates.empty()) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "No valid powerups associated with matching flavor %s, spawning a registered powerup "
                                "at random\n",
                                matched.GetName().c_str());
    // A level that names its powerups never releases another one: the
    // draw is among its own; without such a list, among the whole registry.
    const bool levelNamesSome = allowed && !allowed->empty();
    for (const auto& entry : m_rules.GetRules()) {
      // Left without a candidate by the blocker's removal: the whole
      // registry but the blocker.
      if (noMoreBlockers && isBlocker(entry.get())) continue;
      if (levelNamesSome && std::find(allowed->begin(), allowed->end(), std::string(entry->GetName())) == allowed->end()) {
        continue;
      }
      candidates.push_back(entry.get());
    }
    if (candidates.empty()) return nullptr;
  }
  PowerupRule* chosen = ChooseWeightedRule(candidates);
  PlayShooterSound("SpawnPowerup");
  const Vector2 velocity = FallingCatchable::RandomStartVelocity();
  return chosen->CreateCatchable(scene, position, velocity, player);
}

PowerupRule* Powerups::ChooseWeightedRule(const std::vector<PowerupRule*>& rules) {
  if (rules.empty()) return nullptr;
  float total = 0.0f;
  for (const PowerupRule* rule : rules) total = total + rule->GetSpawnWeight();
  const int draw = Random();
  const float threshold = static_cast<float>(static_cast<double>(draw) / 32767.0 * static_cast<double>(total));
  float running = 0.0f;
  for (PowerupRule* rule : rules) {
    running = running + rule->GetSpawnWeight();
    if (!(running < threshold)) return rule;
  }
  // Rounding left the running sum short of the threshold: the last rule.
  return rules.back();
}

std::vector<std::string> Powerups::CompletePowerupName(const std::string& typed) const {
  std::vector<std::string> names;
  if (typed.find(' ') != std::string::npos) return names;
  const std::string prefix = Upper(typed);
  for (const auto& rule : m_rules.GetRules()) {
    const std::string name = rule->GetName();
    if (Upper(name).compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

void Powerups::OnRewardCodePowerupLevel(const NamedParams& params) {
  unsigned int code = 0, level = 0;
  std::string name;
  if (params.Get("Code", &code) == NamedParams::kFound && params.Get("Level", &level) == NamedParams::kFound &&
      params.Get("Powerup", &name) != NamedParams::kFound) {
    name.clear();
  }
  auto raise = [level](PowerupRule& rule) {
    if (level > static_cast<unsigned int>(rule.GetCurrentLevel())) rule.SetLevel(level);
  };
  if (PowerupRule* rule = FindRule(name)) {
    raise(*rule);
  } else if (CompareNoCase(name, "all") == 0) {
    for (const auto& entry : m_rules.GetRules()) raise(*entry);
  }
}

}  // namespace tesk
