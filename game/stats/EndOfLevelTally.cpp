// The score tally of the end-of-level results: the values, the bonuses
// added to the level score, the tally events and the two count-ups.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/ScenePuzzle.h"
#include "game/scenes/TimeText.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/Treasures.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/stats/EventStat.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

// Prices of the end-of-level bonuses; the coin, golden scarab and artifact
// prices are those the scene pays during play.
GameVarStreamableType<float> BonusPerComboCollapse("BonusPerComboCollapse", 750.0f, true);
GameVarStreamableType<float> BonusPerChainedCollapse("BonusPerChainedCollapse", 1500.0f, true);
GameVarStreamableType<float> BonusPerAccuracyPercent("BonusPerAccuracyPercent", 15.0f, true);
// Paid per whole second the level's time stays under the Crossing the Nile level's BonusTime; see
// ComputeLevelResults.
GameVarStreamableType<float> BonusPerSecondUnderBonusTime("BonusPerSecondUnderBonusTime", 50.0f, true);

namespace {

// A price at the difficulty's multiplier, truncated toward zero.
std::uint32_t Price(float value, float multiplier) {
  // Example: 750 at a multiplier of 1.5 gives 1125, and 15.6 at 1.0 gives 15, since the cast
  // truncates.
  const float price = value * multiplier;
  // Zero, negative and NaN products all fail this test and price to 0, so a price is never
  // negative.
  if (!(price > 0.0f)) return 0;
  // Held to the largest signed 32-bit value, so the int32 cast below never receives an
  // out-of-range float.
  if (price >= 2147483647.0f) return 0x7fffffffu;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(price));
}

// A count at a price: the product in a wide type, held to what one score
// event carries (a bonus never wraps to little, nor to a loss).
std::uint32_t Times(std::uint64_t count, std::uint32_t price) {
  // The bound is the largest value a signed int holds, matching the int cast of Score in
  // FireScore.
  constexpr std::uint64_t kMost = 0x7fffffffu;
  if (count == 0 || price == 0) return 0;
  // Dividing first keeps the overflow test from overflowing: at a price of 1500, any count above
  // 1431655 pays 2147483647 instead of the product.
  return static_cast<std::uint32_t>(count > kMost / price ? kMost : count * price);
}

// Each call overwrites the bag's Score before firing AddToLevelScore, so callers can reuse one bag
// for every bonus.
void FireScore(NamedParams& bag, std::uint32_t score) {
  bag.Set("Score", static_cast<int>(score));
  EventSystem::Get().FireEvent("AddToLevelScore", &bag);
}

// Assigns through the UnicodeString base so the bag carries a LocalizedString, not a plain text,
// under Text.
void SetLocalized(NamedParams& bag, const UnicodeString& text) {
  LocalizedString localized;
  static_cast<UnicodeString&>(localized) = text;
  bag.Set("Text", localized);
}

UnicodeString Number(std::uint32_t value) { return FormatLocalizedUnsigned(value, "%u"); }

// The price column: the expanded " x " text followed by the number, as in " x 750".
UnicodeString PointsPer(std::uint32_t value) {
  UnicodeString text = ExpandLocalizedText(" x ");
  text += Number(value);
  return text;
}

}  // namespace

// Misses are held to shots, so the hit count cannot wrap; e.g. 40 shots and 10 misses give 30 hits
// and 75. No shots gives 0 instead of a division by zero, and the percent is truncated, so 2 hits
// of 3 give 66.
std::int32_t ComputeAccuracyPercent(std::uint32_t shots, std::uint32_t misses) {
  if (shots == 0) return 0;
  const std::uint32_t hits = shots - std::min(misses, shots);
  const float percent = 100.0f * static_cast<float>(hits) / static_cast<float>(shots);
  return std::clamp(static_cast<std::int32_t>(percent), 0, 100);
}

// Fills m_tally for the results screen: reads each level statistic, prices it at the difficulty's
// score multiplier (1 without a scene or behaviour), and fires AddToLevelScore only for the combo,
// chain, accuracy and time bonuses. Coins, scarabs and artifacts are priced for their rows but not
// fired here.
void EndOfLevelStatsManager::ComputeLevelResults() {
  EndOfLevelTally& t = m_tally;
  const StatsManager* stats = Stats();
  const GameCampaignBehavior* behaviour = m_scene ? m_scene->GetBehaviour() : nullptr;
  const float multiplier = behaviour ? behaviour->GetDifficulty().GetScoreMultiplier() : 1.0f;
  const bool puzzle = m_mode == EndOfLevelGameMode::Puzzle;
  NamedParams bonus;

  t.coins = LevelStat(kLevelAnkhCoins);
  t.pointsPerCoin = Price(static_cast<float>(AnkhCoinPointValue.value), multiplier);
  t.coinScore = Times(t.coins, t.pointsPerCoin);

  t.treasures = LevelStat(kLevelTreasures);
  t.treasurePoints = LevelStat(kLevelTreasurePoints);

  t.combos = LevelStat(kLevelLongestMatchRun);
  t.pointsPerCombo = Price(BonusPerComboCollapse.value, multiplier);
  t.comboBonus = Times(t.combos, t.pointsPerCombo);
  FireScore(bonus, t.comboBonus);

  // Treasure Hunter levels count no chains, so Times returns 0 and the chain bonus fired is 0.
  t.chains = m_mode == EndOfLevelGameMode::TreasureHunter ? 0 : LevelStat(kLevelLongestChain);
  t.pointsPerChain = Price(BonusPerChainedCollapse.value, multiplier);
  t.chainBonus = Times(t.chains, t.pointsPerChain);
  FireScore(bonus, t.chainBonus);

  t.scarabs = LevelStat(kLevelGoldenScarabs);
  t.pointsPerScarab = Price(static_cast<float>(GoldenScarabPointValue.value), multiplier);
  t.scarabScore = Times(t.scarabs, t.pointsPerScarab);

  t.artifacts = LevelStat(kLevelArtifactsShot);
  t.pointsPerArtifact = Price(static_cast<float>(ArtifactPointValue.value), multiplier);
  t.artifactScore = Times(t.artifacts, t.pointsPerArtifact);

  // A jar is caught only by the captured thief's page, which comes after
  // these values (NoteJarCaught).
  t.jarReceived = false;
  // Read here so TallyScores can fill the jar rows and show the bonus level button when four jars
  // are held.
  t.jarsHeld = CountJarsHeld();

  t.shots = LevelStat(kLevelShots);
  t.accuracy = ComputeAccuracyPercent(t.shots, LevelStat(kLevelShotsMissed));
  // A puzzle pays no accuracy bonus: its line says so (100% x 0 is 0),
  // rather than show a price its score does not get.
  t.pointsPerPercent = puzzle ? 0 : Price(BonusPerAccuracyPercent.value, multiplier);
  if (puzzle) {
    t.accuracyBonus = 0;
  } else {
    // accuracy is already within 0 to 100, so the cast is exact; 75 percent at a price of 15 pays
    // 1125.
    t.accuracyBonus = Times(static_cast<std::uint32_t>(t.accuracy), t.pointsPerPercent);
    FireScore(bonus, t.accuracyBonus);
  }

  // A crossing of the Nile pays each second under the river's bonus time,
  // like the other bonuses: the tally's time line is part of the level score.
  t.timeBonus = 0;
  if (m_mode == EndOfLevelGameMode::CrossingTheNile) {
    t.pointsPerSecond = Price(BonusPerSecondUnderBonusTime.value, multiplier);
    const auto* nile = m_scene ? dynamic_cast<const CrossingTheNileLevelData*>(m_scene->GetLevelData()) : nullptr;
    // Widened to 64 bits so a time over BonusTime goes negative instead of wrapping; e.g. a
    // BonusTime of 120 and 90 seconds leave 30, which is 1500 points at a price of 50. Without
    // Nile level data BonusTime counts as 0 and nothing is paid.
    const std::int64_t under = std::int64_t{nile ? nile->BonusTime : 0} - t.seconds;
    if (under > 0) t.timeBonus = Times(static_cast<std::uint64_t>(under), t.pointsPerSecond);
    // Fired even when the bonus is 0, unlike the skipped puzzle accuracy bonus.
    FireScore(bonus, t.timeBonus);
  }

  // Read after the bonus events above; the balls line below treats this score as holding every
  // other line, bonuses included.
  t.levelScore = LevelStat(kLevelScore);
  // The shown scores start at 0; Update raises them once the count-up events arrive.
  t.shownLevelScore = 0;
  // Adventure and puzzle campaigns add the level to the campaign's running score; any other mode
  // shows 0 for both, so ShowNewItemsUnlocked then compares 0 with 0.
  if (m_adventure) {
    t.scoreWithoutLevel = stats ? stats->GetAdventureCampaignStat(kAdventureScore) : 0;
    t.totalScore = t.levelScore + t.scoreWithoutLevel;
  } else if (puzzle) {
    t.scoreWithoutLevel = stats ? stats->GetPuzzleCampaignStat(kPuzzleScore) : 0;
    t.totalScore = t.levelScore + t.scoreWithoutLevel;
  } else {
    t.scoreWithoutLevel = 0;
    t.totalScore = 0;
  }
  t.shownTotalScore = 0;
  t.ankhCoins = stats ? stats->GetAnkhCoinCount() : 0;

  t.balls = LevelStat(kLevelBallsDestroyed);
  if (puzzle) {
    if (const auto* scene = dynamic_cast<const ScenePuzzle*>(m_scene)) {
      // Fired ammo is the level's ammo minus what remains, never below 0, and is taken off the
      // balls destroyed; e.g. 50 destroyed with 30 ammo and 5 left gives 25.
      const std::int64_t fired = std::max(0, scene->GetLevelAmmoCount() - scene->GetRemainingAmmoCount());
      t.balls = static_cast<std::uint32_t>(std::max<std::int64_t>(0, t.balls - fired));
    }
  }
  // The balls earned what the level score holds besides the other lines.
  const std::int64_t others = std::int64_t{t.coinScore} + t.treasurePoints + t.scarabScore + t.artifactScore +
                              t.comboBonus + t.chainBonus + t.accuracyBonus + t.timeBonus;
  // Example: a level score of 20000 with 12000 from the other lines leaves 8000 for the balls; if
  // the lines exceed the score, the balls line shows 0.
  t.ballsScore = static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t{t.levelScore} - others));

  // Run last because it compares scoreWithoutLevel with totalScore, both set above.
  ShowNewItemsUnlocked();
}

// Shows the new-items banner when a powerup was flagged, or when going from scoreWithoutLevel to
// totalScore unlocks more shooters plus ball sets; otherwise hides it.
void EndOfLevelStatsManager::ShowNewItemsUnlocked() {
  const ShooterStore& shooters = GetShooterStore();
  auto unlockedAt = [&](std::uint32_t points) {
    // Held to the int range that the unlock counts take.
    const int p = static_cast<int>(std::min<std::uint32_t>(points, 0x7fffffffu));
    return shooters.CountShootersUnlockedAt(p) + GamePieceFlavor::CountBallSetsUnlockedAt(p);
  };
  const bool more = unlockedAt(m_tally.scoreWithoutLevel) != unlockedAt(m_tally.totalScore);
  EventSystem::Get().FireEvent(m_newPowerupUnlocked || more ? "UIShowNewItemsUnlocked" : "UIHideNewItemsUnlocked");
}

// Pushes every tally row to the UI as events. Update calls it on each frame of a count-up, so
// every row is resent with the current shown scores.
void EndOfLevelStatsManager::TallyScores() {
  const EndOfLevelTally& t = m_tally;
  EventSystem& events = EventSystem::Get();

  if ((m_adventure && m_mode == EndOfLevelGameMode::Survival) || m_finalAdventureLevel) {
    // The bonus level button needs exactly four jars held.
    events.FireEvent(t.jarsHeld == 4 ? "UIShowBonusLevelButton" : "UIHideBonusLevelButton");
  }

  NamedParams bag;
  const StatsManager* stats = Stats();
  // A next-rank value of 0 means no higher rank to reach; the score asked about is PendingScore,
  // not the tally's totals.
  const std::uint32_t nextRank = stats ? stats->GetNextRankPoints(PendingScore()) : 0;
  // At the top rank the row names the rank held rather than stand blank;
  // without ranks it has nothing to say.
  const RankTable* ranks = stats ? stats->GetRankTable() : nullptr;
  const RankInfo* held = ranks ? ranks->FindRank(PendingScore()) : nullptr;
  if (nextRank == 0 && held) {
    bag.Set("Text", std::string("#HighestRankHeld"));
    events.FireEvent("UISetPointsRequiredForNextRankDescription", &bag);
    bag.Set("Text", held->m_name);
    events.FireEvent("UISetPointsRequiredForNextRank", &bag);
  } else if (nextRank == 0) {
    bag.Set("Text", std::string(" "));
    events.FireEvent("UISetPointsRequiredForNextRankDescription", &bag);
    bag.Set("Text", std::string("  "));
    events.FireEvent("UISetPointsRequiredForNextRank", &bag);
  } else {
    bag.Set("Text", std::string("#NextRankAt"));
    events.FireEvent("UISetPointsRequiredForNextRankDescription", &bag);
    SetLocalized(bag, Number(nextRank));
    events.FireEvent("UISetPointsRequiredForNextRank", &bag);
  }

  // All three helpers write Text into the one shared bag, so an event fired straight after a
  // helper carries that helper's Text.
  auto number = [&](const char* event, std::uint32_t value) {
    SetLocalized(bag, Number(value));
    events.FireEvent(event, &bag);
  };
  auto pointsPer = [&](const char* event, std::uint32_t value) {
    SetLocalized(bag, PointsPer(value));
    events.FireEvent(event, &bag);
  };
  auto plain = [&](const char* event, std::string text) {
    bag.Set("Text", std::move(text));
    events.FireEvent(event, &bag);
  };

  number("UISetCoinsValue", t.coins);
  pointsPer("UISetCoinsPointsPer", t.pointsPerCoin);
  number("UISetCoinsScore", t.coinScore);
  number("UISetTreasuresValue", t.treasures);
  number("UISetTreasuresScore", t.treasurePoints);
  number("UISetShotsFiredValue", t.shots);
  // Clamped again so the row always reads from 0% to 100%.
  plain("UISetAccuracyValue", std::to_string(std::clamp(t.accuracy, 0, 100)) + "%");
  pointsPer("UISetAccuracyPointsPer", t.pointsPerPercent);
  number("UISetAccuracyScore", t.accuracyBonus);
  number("UISetCombosValue", t.combos);
  pointsPer("UISetCombosPointsPer", t.pointsPerCombo);
  number("UISetCombosScore", t.comboBonus);
  number("UISetChainsValue", t.chains);
  pointsPer("UISetChainsPointsPer", t.pointsPerChain);
  number("UISetChainsScore", t.chainBonus);
  number("UISetScarabsValue", t.scarabs);
  pointsPer("UISetScarabsPointsPer", t.pointsPerScarab);
  number("UISetScarabsScore", t.scarabScore);
  number("UISetArtifactsValue", t.artifacts);
  pointsPer("UISetArtifactsPointsPer", t.pointsPerArtifact);
  number("UISetArtifactsScore", t.artifactScore);
  // Negative seconds are shown as 0.
  plain("UISetTimeValue", FormatMinutesSeconds(static_cast<std::uint32_t>(std::max(t.seconds, 0))));
  number("UISetTimeScore", t.timeBonus);
  number("UISetBallsValue", t.balls);
  number("UISetBallsScore", t.ballsScore);

  if (t.jarsHeld == 4) {
    plain("UISetJarsDesc", " ");
    // Fired with the bag still holding the " " just set, so the total jars row is blanked as well.
    events.FireEvent("UISetTotalJars", &bag);
    plain("UISetGotAllJars", "#AllJarsCollected");
  } else {
    plain("UISetGotAllJars", " ");
    // Without a caught jar, the description gets the " " the line above left in the bag.
    if (t.jarReceived) bag.Set("Text", std::string("#JarCaught"));
    events.FireEvent("UISetJarsDesc", &bag);
    plain("UISetTotalJars", "#TotalJars " + std::to_string(t.jarsHeld));
  }

  // These two rows show the counted-up values that Update sets, not the final scores.
  number("UISetLevelScore", t.shownLevelScore);
  number("UISetScoreWithoutLevel", t.scoreWithoutLevel);
  number("UISetTotalScore", t.shownTotalScore);
  number("UISetTotalCoins", t.ankhCoins);
  number("UISetOpponentsScarabCount", t.opponentScarabs);
  number("UISetPlayerScarabCount", t.playerScarabs);
}

void EndOfLevelStatsManager::OnTallyLevelScore(const NamedParams&) {
  // Resetting the timer makes a repeated event restart the count-up from 0.
  m_levelCountUpTime = 0.0;
  m_levelCountUp = true;
}

void EndOfLevelStatsManager::OnTallyTotalScore(const NamedParams&) {
  m_totalCountUpTime = 0.0;
  m_totalCountUp = true;
}

void EndOfLevelStatsManager::Update(double elapsedSeconds) {
  if (!m_levelCountUp && !m_totalCountUp) return;
  if (m_levelCountUp) {
    m_levelCountUpTime += elapsedSeconds;
    // The level score counts up linearly over half a second: at 0.2 s a score of 10000 shows 4000,
    // and from 0.5 s it shows the full value and the count-up stops.
    if (m_levelCountUpTime >= 0.5) {
      m_tally.shownLevelScore = m_tally.levelScore;
      m_levelCountUp = false;
    } else {
      m_tally.shownLevelScore = static_cast<std::uint32_t>(m_tally.levelScore * 2.0 * m_levelCountUpTime);
    }
  }
  if (m_totalCountUp) {
    m_totalCountUpTime += elapsedSeconds;
    // Same half-second rate, but the flag clears only once 2t passes 1, so at exactly 0.5 s the
    // full total shows and the count-up runs for one more update.
    double x = 2.0 * m_totalCountUpTime;
    if (x > 1.0) {
      x = 1.0;
      m_totalCountUp = false;
    }
    m_tally.shownTotalScore = static_cast<std::uint32_t>(m_tally.totalScore * x);
  }
  // Resends every row so the UI receives the new shown scores.
  TallyScores();
}

void EndOfLevelStatsManager::OnTallyBattleModeStats(const NamedParams& params) {
  unsigned int cpu = 0;
  unsigned int player = 0;
  // A missing or differently typed count is taken as 0.
  if (params.Get("BattleNumScarabsCPU", &cpu) != NamedParams::kFound) cpu = 0;
  if (params.Get("BattleNumScarabsPlayer", &player) != NamedParams::kFound) player = 0;
  m_tally.opponentScarabs = cpu;
  m_tally.playerScarabs = player;
}

}  // namespace tesk
