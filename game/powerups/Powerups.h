#pragma once
// Powerups: the subsystem "Powerups" (update priority 4, brought in by
// "TheGame"). It owns the sixteen powerup rules, reads "PowerupRules.txt"
// into them while the subsystems preload (the ball sets first), decides
// which powerup a ball match releases and makes its falling pickup, and
// raises powerup levels on reward codes ("RewardCodePowerupLevel"):
//
//   Powerups* powerups = GetPowerups();                    // null before start-up
//   auto pickup = powerups->SpawnPowerupForFlavor(scene, matched, at, scene.AreTrainsInDanger(),
//                                                 nullptr, PLAYER_1);   // null: none
//   auto given = powerups->SpawnPowerupByName("fireball", scene, at, PLAYER_1);
//
// The enabled flag ("Powerups" console command; the battle clears it for its
// lifetime) stops the match spawns only; spawning by name always works.
//
// The upgrade shop (PowerupUpgrades.cpp): the player buys the next level of
// a kind with ankh coins. "SelectWidgetUpgrade" (Params = name) fills the
// shop screen for that kind, "UpgradeSelectedPowerup" buys its next level
// (a Buy the coins do not cover fills the shop again, saying why), and
// "RefreshPowerupUpgradeScreen", as the shop opens, fills it again for the
// kind chosen (the coins may have changed since it was last open). A kind
// whose ball colour the player has not met yet is shown with Buy faded and
// a note naming its colour. The console commands "UpgradePowerup <name>" and "SetPowerupLevel <name>
// <level>" do the same by hand. The levels are kept per player in the
// profile chunk "Powerups" (PowerupsProfileChunk.h).
// Main thread, except the preload on the loading thread.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "game/powerups/PowerupRuleRegistry.h"

namespace tesk {

class FallingCatchablePowerup;
class NamedParams;
class PowerupScene;

inline constexpr char kPowerupsSubsystemName[] = "Powerups";
inline constexpr char kPowerupRulesFileName[] = "PowerupRules.txt";

class Powerups : public SubsystemImplementation {
 public:
  // Registers the sixteen rules.
  Powerups();
  ~Powerups() override;

  // The ball sets if nobody read them yet, then the rule file, then the
  // profile's chunk. An error in the file is logged with its file and line;
  // the rules keep what was read before it, and the chunk is read all the
  // same, so that the next save keeps every stored level.
  void Preload() override;
  // The reward-code handler; the chunk asked for again once the game's
  // loading is complete.
  void Startup() override;
  void Shutdown() override;
  void Update() override {}

  PowerupRule* FindRule(const std::string& name) const { return m_rules.Find(name); }
  PowerupRuleRegistry& GetRules() { return m_rules; }
  const PowerupRuleRegistry& GetRules() const { return m_rules; }

  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  const std::string& GetSelectedPowerupName() const { return m_selectedPowerupName; }
  void SetSelectedPowerupName(const std::string& name) { m_selectedPowerupName = name; }

  // Plays "SpawnPowerup" and makes the rule's pickup with a random launch;
  // null when no rule has the name. Ignores the enabled flag.
  std::unique_ptr<FallingCatchablePowerup> SpawnPowerupByName(const std::string& name, PowerupScene& scene,
                                                             const Vector2& position, Players player);
  // The pickup a match of `matched` releases: a weighted choice among the
  // rules of a matching colour (only those named in `allowed`, exactly, when
  // given; the ones for trains in danger only then). With no such rule, any
  // rule `allowed` names (any registered rule when it names none); null
  // when it names only unknown ones. Null while disabled.
  std::unique_ptr<FallingCatchablePowerup> SpawnPowerupForFlavor(PowerupScene& scene, const GamePieceFlavor& matched,
                                                                const Vector2& position, bool trainsInDanger,
                                                                const std::vector<std::string>* allowed,
                                                                Players player);
  // A non-empty list: the first rule whose running weight reaches a random
  // fraction of the total weight.
  static PowerupRule* ChooseWeightedRule(const std::vector<PowerupRule*>& rules);
  // The rule names beginning with the typed word (case ignored), in
  // registry order; none when the word holds a blank.
  std::vector<std::string> CompletePowerupName(const std::string& typed) const;
  void OnRewardCodePowerupLevel(const NamedParams& params);

  // --- upgrade shop ----------------------------------------------------------
  // Fires "ShowPowerupUpgrade<name>" for every rule of the colour (a Wild
  // rule for every colour) and counts those rules as met; nothing for
  // "Wild" or a name of no colour. "ResetPowerupUpgradeScreen" (another
  // player) forgets which were met.
  void ShowPowerupUpgrade(const std::string& flavorName);
  bool IsUpgradeRevealed(const PowerupRule& rule) const;
  // Fills the shop screen for the rule of that name (case ignored); nothing
  // when there is none.
  void PopulateUpgradeScreen(const std::string& name);
  // The shop with no powerup chosen: "CurrentPowerupCost" with the text
  // kNoPowerupSelectedText, an empty note ("UIDisplayUpgradeNote"), Buy
  // faded ("DisablePurchaseUpgradeButton") and the chosen kind's half
  // emptied ("UIHidePowerupUpgradePanel").
  static constexpr const char* kNoPowerupSelectedText = "#NoPowerupSelected";
  void ShowSelectedPowerupCost();
  // Charges the next level's cost to the coins and raises the level; too
  // few coins or an unknown name are logged and change nothing.
  void PurchaseUpgrade(const std::string& name);
  // The console command "SetPowerupLevel": "<name> <level>", no coins.
  void SetPowerupLevelCommand(const std::string& arguments);
  // True unless a rule is below its last level (a rule without levels never is).
  bool AreAllPowerupsAtMaxLevel() const;
  // Every rule to level 0 (nothing kept of a player's file), nothing chosen,
  // then ShowSelectedPowerupCost.
  void ResetPowerupLevels();
  // The player's file's levels of rules this game does not have (a newer
  // game's), as stored: written back after the registry's.
  const std::string& GetLevelsOfOtherRules() const { return m_levelsOfOtherRules; }
  void SetLevelsOfOtherRules(std::string stored) { m_levelsOfOtherRules = std::move(stored); }
  void OnSelectWidgetUpgrade(const NamedParams& params);
  void OnUpgradeSelectedPowerup(const NamedParams& params);
  // The shop opening: the chosen kind as it stands now, or nothing chosen.
  void RefreshUpgradeScreen();

  // Replaces, for tests, the answer to whether another train blocker may
  // spawn now (the train blocker effect's; null gives it back).
  static void SetTrainBlockerCanSpawnAnother(std::function<bool()> answer);

 private:
  void AskForProfileChunk();
  // The shop's console commands and event handlers.
  void RegisterCommands();

  struct Connections;

  PowerupRuleRegistry m_rules;
  bool m_enabled = true;
  std::string m_selectedPowerupName;
  // The rules whose entries the player's colours revealed.
  std::set<std::string> m_revealedUpgrades;
  std::string m_levelsOfOtherRules;
  std::unique_ptr<Connections> m_connections;
  Powerups* m_previous;
};

// The one in use: the running subsystem's implementation (or the most
// recently made one that still exists, as tests make their own); null
// before start-up.
Powerups* GetPowerups();

}  // namespace tesk
