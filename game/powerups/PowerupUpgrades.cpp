// The upgrade shop of the Powerups subsystem: which entries the shop shows,
// how its screen is filled for the selected powerup, the purchase and the
// console command that sets a level.

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/ShopEvents.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/powerups/Powerups.h"

namespace tesk {

namespace {

// The shop's pictures of the level bodies: the picture numbered 1 for level 0.
constexpr int kLevelPictures = 4;

// The upgrade shop's own note (why Buy is faded, or what it does). The ball
// set and shooter shops share theirs, as each fills its screen whenever it
// opens; this shop opens as it was left, so the others' notes must not
// reach it.
constexpr char kUpgradeNoteEvent[] = "UIDisplayUpgradeNote";

void Fire(const std::string& name) { EventSystem::Get().FireEvent(name); }

Texture* LevelBaseTexture(int levelIndex) {
  return GetPlayfieldServices().GetTexture("gfx/powerups/fall/base_0" + std::to_string(levelIndex + 1));
}

void LogNotFound(const std::string& name) {
  LogSystem::Get().LogColored(Rgba::kYellow, "Powerup \"%s\" not found.\n", name.c_str());
}

// The note of a kind whose ball colour the player has not met: the colour
// by its own name ("#BallColorPurple" for the flavour purple), in the
// note's "%s".
UnicodeString UnmetColourNote(const PowerupRule& rule) {
  std::string colour = rule.GetAssociatedFlavor().GetName();
  for (std::size_t i = 0; i < colour.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(colour[i]);
    colour[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  UnicodeString note = ExpandLocalizedText("#UpgradeNoteUnmet");
  const std::size_t at = note.find(u"%s");
  if (at != UnicodeString::npos) note.replace(at, 2, ExpandLocalizedText("#BallColor" + colour));
  return note;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "<word> <integer>" with anything after it ignored, as "%s %d" reads it;
// false when either is missing or the word is longer than 1023 characters.
bool ReadNameAndLevel(const std::string& text, std::string* name, int* level) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  if (at == start || at - start > 1023) return false;
  *name = text.substr(start, at - start);
  const std::string rest = text.substr(at);
  const char* begin = rest.c_str();
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin) return false;
  // Out of the range of an int: what the conversion of "%d" keeps is not
  // defined; the value is refused like an unknown level.
  *level = value < INT_MIN || value > INT_MAX ? -1 : static_cast<int>(value);
  return true;
}

}  // namespace

void Powerups::ShowPowerupUpgrade(const std::string& flavorName) {
  if (m_rules.IsEmpty()) return;
  const GamePieceFlavor flavor = GamePieceFlavor::FromName(flavorName, PLAYER_1);
  if (!flavor.IsSet() || flavor.IsWild()) return;
  for (const auto& rule : m_rules.GetRules()) {
    if (!rule->GetAssociatedFlavor().Matches(flavor)) continue;
    m_revealedUpgrades.insert(rule->GetName());
    Fire(std::string("ShowPowerupUpgrade") + rule->GetName());
  }
}

bool Powerups::IsUpgradeRevealed(const PowerupRule& rule) const { return m_revealedUpgrades.contains(rule.GetName()); }

void Powerups::PopulateUpgradeScreen(const std::string& name) {
  PowerupRule* rule = FindRule(name);
  if (!rule) return;
  const int level = rule->GetCurrentLevel();
  UnicodeString costText;
  if (level < rule->GetNumLevels() - 1) {
    Fire("PowerupCanBeUpgraded");
    const int cost = rule->GetNextLevelCost();
    const int coins = GetBallSetAccount().GetAnkhCoinCount();
    // A kind of a colour not met yet is not for sale: the note says where it comes from.
    const bool met = IsUpgradeRevealed(*rule);
    Fire(!met || coins < cost ? "DisablePurchaseUpgradeButton" : "EnablePurchaseUpgradeButton");
    // The figure with its unit.
    costText = FormatLocalizedInt(cost, "%d") + u" " + LookupLocalizedString("#UpgradeCostUnit");
    // Why Buy is faded, or what it does.
    FireShopLocalizedText(kUpgradeNoteEvent,
                          !met          ? UnmetColourNote(*rule)
                          : coins < cost ? LocalizedTextWithNumbers("#UpgradeNoteNeedsCoins", {cost - coins, cost})
                                         : LocalizedTextWithNumbers("#UpgradeNoteCanBuy", {cost}));
  } else {
    costText = LookupLocalizedString("#FullyUpgraded");
    Fire("DisablePurchaseUpgradeButton");
    Fire("PowerupIsAtMaxLevel");
    FireShopLocalizedText(kUpgradeNoteEvent, ExpandLocalizedText("#UpgradeNoteFull"));
  }
  EventSystem& events = EventSystem::Get();
  NamedParams icons;
  icons.Set("Texture", rule->GetIcon());
  events.FireEvent("UIDisplayPowerupIcon", &icons);
  icons.Set("Texture", rule->GetUnderlayIcon());
  events.FireEvent("UIDisplayPowerupUnderlay", &icons);

  NamedParams bases;
  bases.Set("Texture", LevelBaseTexture(level));
  events.FireEvent("UIDisplayPowerupLevelBaseTexture", &bases);
  if (level >= kLevelPictures - 1) {
    Fire("UIHideNextPowerupUpgradeIcon");
  } else {
    bases.Set("Texture", LevelBaseTexture(level + 1));
    events.FireEvent("UIDisplayNextPowerupLevelBaseTexture", &bases);
    Fire("UIShowNextPowerupUpgradeIcon");
  }

  NamedParams cost;
  LocalizedString localized;
  static_cast<UnicodeString&>(localized) = costText;
  cost.Set("Text", localized);
  events.FireEvent("CurrentPowerupCost", &cost);

  NamedParams texts;
  texts.Set("Text", rule->GetLevelDescription());
  events.FireEvent("UIDisplayCurrentPowerupLevelDescription", &texts);
  texts.Set("Text", rule->GetNextLevelDescription());
  events.FireEvent("UIDisplayNextPowerupLevelDescription", &texts);
  texts.Set("Text", rule->GetDisplayName());
  events.FireEvent("UIDisplayPowerupName", &texts);
  texts.Set("Text", rule->GetDescription());
  events.FireEvent("UIDisplayPowerupDescription", &texts);
}

void Powerups::ShowSelectedPowerupCost() {
  NamedParams params;
  params.Set("Text", std::string(kNoPowerupSelectedText));
  EventSystem::Get().FireEvent("CurrentPowerupCost", &params);
  // Nothing chosen: nothing to say and nothing to buy (a player chosen since
  // the last choice must not buy the earlier player's pick).
  FireShopLocalizedText(kUpgradeNoteEvent, UnicodeString());
  Fire("DisablePurchaseUpgradeButton");
  // Nor the last choice's icon, name and levels.
  Fire("UIHidePowerupUpgradePanel");
}

void Powerups::RefreshUpgradeScreen() {
  if (FindRule(m_selectedPowerupName)) {
    PopulateUpgradeScreen(m_selectedPowerupName);
  } else {
    ShowSelectedPowerupCost();
  }
}

void Powerups::PurchaseUpgrade(const std::string& name) {
  PowerupRule* rule = FindRule(name);
  if (!rule) {
    LogNotFound(name);
    return;
  }
  BallSetAccount& account = GetBallSetAccount();
  const int cost = rule->GetNextLevelCost();
  const int coins = account.GetAnkhCoinCount();
  if (coins < cost) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Trying to buy powerup \"%s\" which you can't afford (your coins: %d, cost: %d).\n",
                                name.c_str(), coins, cost);
    return;
  }
  NamedParams charge;
  charge.Set("AnkhCoins", -cost);
  EventSystem::Get().FireEvent("AddToAnkhCoins", &charge);
  account.DisplayAnkhCoinCount();
  rule->IncrementLevel();
  PopulateUpgradeScreen(name);
  if (AreAllPowerupsAtMaxLevel()) Fire("AllPowerupsUpgradedToMax");
}

void Powerups::SetPowerupLevelCommand(const std::string& arguments) {
  std::string name;
  int level = 0;
  if (!ReadNameAndLevel(arguments, &name, &level)) {
    LogSystem::Get().LogColored(
        Rgba::kYellow, "SetPowerupLevel: Incorrect usage \"%s\"; should be: SetPowerupLevel <powerupName> <level>\n",
        arguments.c_str());
    return;
  }
  PowerupRule* rule = FindRule(name);
  if (!rule) {
    LogNotFound(name);
    return;
  }
  rule->SetLevel(static_cast<unsigned int>(level));
  PopulateUpgradeScreen(name);
  if (AreAllPowerupsAtMaxLevel()) Fire("AllPowerupsUpgradedToMax");
}

bool Powerups::AreAllPowerupsAtMaxLevel() const {
  for (const auto& rule : m_rules.GetRules()) {
    if (rule->GetCurrentLevel() < rule->GetNumLevels() - 1) return false;
  }
  return true;
}

void Powerups::ResetPowerupLevels() {
  for (const auto& rule : m_rules.GetRules()) rule->ResetLevel();
  m_levelsOfOtherRules.clear();
  m_selectedPowerupName.clear();
  ShowSelectedPowerupCost();
}

void Powerups::OnSelectWidgetUpgrade(const NamedParams& params) {
  std::string name;
  if (params.Get("Params", &name) != NamedParams::kFound) name.clear();
  m_selectedPowerupName = name;
  PopulateUpgradeScreen(name);
}

void Powerups::OnUpgradeSelectedPowerup(const NamedParams&) {
  const PowerupRule* rule = FindRule(m_selectedPowerupName);
  const bool affordable = rule && GetBallSetAccount().GetAnkhCoinCount() >= rule->GetNextLevelCost();
  PurchaseUpgrade(m_selectedPowerupName);
  // A Buy the coins do not cover says why: the shop as it stands now.
  if (rule && !affordable) PopulateUpgradeScreen(m_selectedPowerupName);
}

}  // namespace tesk
