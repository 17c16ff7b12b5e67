// Scoring and level results of the scene: every point of a level passes
// through AddScore, which applies the difficulty, combo and reflector
// factors, raises the player's total and tells the statistics and screens.

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/LocalizedString.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneGameVars.h"
#include "game/scenes/StatsLink.h"
#include "game/shooter/Treasures.h"

namespace tesk {
namespace {

// A product or sum kept within the 32-bit range.
int Clamped(long double value) {
  // NaN becomes 0 rather than an undefined integer conversion.
  if (std::isnan(static_cast<double>(value))) return 0;
  if (value >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<long double>(INT_MIN)) return INT_MIN;
  // Example: -2.7 becomes -2 and 2.7 becomes 2.
  return static_cast<int>(value);  // toward zero
}

void AddToTotal(int& total, int score) {
  // The sum is formed in long double, so INT_MAX plus a positive score stays INT_MAX instead of
  // wrapping.
  total = Clamped(static_cast<long double>(total) + score);
}

template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  // The fallback is kept when the parameter is absent.
  T value = fallback;
  params.Get(name, &value);
  return value;
}

}  // namespace

void Scene::AddScore(int points, int combo, int bonus, const Vector2& position, const Rgba& tint,
                     bool showText, int reflections, Players player) {
  // A combo of 0 counts as 1, so a missing combo does not zero the score.
  if (combo == 0) combo = 1;
  // Example: 100 points, bonus 20, combo 3 give 360.
  const long double raw = (static_cast<long double>(points) + bonus) * combo;
  // With no behaviour the multiplier is 0, so every score becomes 0.
  const float multiplier = m_behaviour ? m_behaviour->GetDifficulty().GetScoreMultiplier() : 0.0f;
  // Example: 360 at a multiplier of 1.5 becomes 540; each step is clamped to the int range.
  int score = Clamped(static_cast<long double>(static_cast<float>(Clamped(raw)) * multiplier));
  const float reflectFactor = static_cast<float>(reflections) * ReflectorBonusMultiplier.value;
  // Reflections multiply by their count times the game var; with 2 reflections and a var of 1.5
  // the factor is 3, so 540 becomes 1620.
  if (reflections > 0) score = Clamped(static_cast<long double>(score) * reflectFactor);

  // Any player other than the first or none only raises the second total: no level-score event, no
  // text and no display update.
  if (player != PLAYER_1 && player != PLAYER_NONE) {
    AddToTotal(s_playerPoints[1], score);
    return;
  }
  AddToTotal(s_playerPoints[0], score);
  NamedParams params;
  params.Set("Score", score);
  EventSystem::Get().FireEvent("AddToLevelScore", &params);

  if (showText) {
    UnicodeString text = FormatLocalizedInt(score, "%d");
    // The combo line shows only when the combo is above 1.
    if (combo > 1) {
      text += u"\n";
      text += FormatLocalizedInt(combo, "%d");
      text += LookupLocalizedString("#xCombo");
    }
    if (reflections > 0) {
      text += u"\n";
      // Shows the reflection factor truncated to an int, so a factor of 2.5 reads 2.
      text += FormatLocalizedInt(Clamped(reflectFactor), "%d");
      text += LookupLocalizedString("#xReflectBonus");
    }
    AddFloatingText(position, text, tint);
  }
  // The display shows the campaign score from the statistics, not s_playerPoints.
  UpdateScoreDisplay();
}

void Scene::UpdateScoreDisplay() {
  LocalizedString text;
  static_cast<UnicodeString&>(text) =
      FormatLocalizedInt(StatsLink::GetCampaignScore(GetCampaignName()), "%d");
  NamedParams params;
  params.Set("Text", text);
  EventSystem::Get().FireEvent("UIDisplayScore", &params);
}

// A catch pays what its text showed (the Cow of Hathor's multiplier included).
void Scene::OnCatchTreasure(const NamedParams& params) {
  // The catch value is computed from the event's Points, and the score is added with combo 1, no
  // bonus, no reflections and no floating text.
  AddScore(TreasureCatchValue(ParamOr(params, "Points", 0)), 1, 0, ParamOr(params, "Position", Vector2()), Rgba::kWhite,
           false, 0, ParamOr(params, "Player", PLAYER_1));
}

void Scene::OnCatchAnkhCoin(const NamedParams& params) {
  const int points =
      TreasureCatchValue(GetSceneLinks().ankhCoinPointValue ? GetSceneLinks().ankhCoinPointValue() : 0);
  AddScore(points, 1, 0, ParamOr(params, "Position", Vector2()), Rgba::kWhite, false, 0,
           ParamOr(params, "Player", PLAYER_1));
}

void Scene::OnAddToPoints(const NamedParams& params) {
  // Defaults used when only part of the parameters, or none of them, are given; with neither
  // Points nor Params, 500 points are added at (400, 300).
  int points = 500;
  Vector2 position(400, 300);
  Rgba tint = Rgba::kWhite;
  Players player = PLAYER_1;
  // Position, tint and player are read only when Points is present.
  if (params.Get("Points", &points) == NamedParams::kFound) {
    params.Get("Position", &position);
    params.Get("Tint", &tint);
    params.Get("Player", &player);
  } else {
    std::string text;
    if (params.Get("Params", &text) == NamedParams::kFound) {
      // The first word of a command-style text, as a decimal count of points.
      std::string word;
      ParseBuffer buffer(text, "unnamed", ParseBuffer::kThrowSyntaxErrors);
      try {
        // A syntax error leaves the word empty, so it is rejected below.
        if (!buffer.IsAtEnd()) word = buffer.ReadString();
      } catch (const SyntaxErrorException&) {
      }
      int value = 0;
      const char* first = word.c_str();
      // A leading '+' is skipped because from_chars accepts only a '-' sign.
      if (*first == '+') ++first;
      const auto [end, error] = std::from_chars(first, word.c_str() + word.size(), value);
      // The whole word must be digits: "+250 extra" gives 250, while "12abc" or an empty text is
      // logged and adds nothing.
      if (word.empty() || error != std::errc() || end != word.c_str() + word.size()) {
        LogSystem::Get().LogColored(Rgba::kRed, "AddToPoints: '%s' is not a number of points.",
                                    word.c_str());
        return;
      }
      points = value;
    }
  }
  // Added with combo 1, no bonus and visible text.
  AddScore(points, 1, 0, position, tint, true, 0, player);
}

namespace {

NamedParams ResultParams(const Scene& scene, const LevelData& levelData, bool won) {
  NamedParams params;
  params.Set("WonGame", won);
  params.Set("Campaign", scene.GetCampaignName());
  params.Set("Mode", levelData.GetModeName());
  params.Set("Time", scene.GetSecondsPlayed());
  // SecondsLasted is clamped into the unsigned range: negatives become 0 and anything at or above
  // 4294967295 becomes that maximum.
  const double seconds = scene.GetSecondsPlayed();
  params.Set("SecondsLasted",
             seconds <= 0.0 ? 0u
             : seconds >= 4294967295.0 ? 4294967295u
                                       : static_cast<unsigned int>(seconds));
  return params;
}

void FireLevelOver(NamedParams& params) {
  unsigned int seconds = 0;
  params.Get("SecondsLasted", &seconds);
  // "LevelOver" receives SecondsLasted as an int capped at INT_MAX; for example 3000000000 becomes
  // 2147483647, while the result event fired before it saw the unsigned value.
  params.Set("SecondsLasted", static_cast<int>(seconds > INT_MAX ? INT_MAX : seconds));
  EventSystem::Get().FireEvent("LevelOver", &params);
}

}  // namespace

void Scene::OnGameWonBegin(const LevelData& levelData) {
  // Only the fanfare event fires here; "LevelOver" comes from OnGameWon.
  NamedParams params = ResultParams(*this, levelData, true);
  EventSystem::Get().FireEvent("GameWonBeginFanfare", &params);
}

void Scene::OnGameWon(const LevelData& levelData) {
  NamedParams params = ResultParams(*this, levelData, true);
  EventSystem::Get().FireEvent("OnGameWon", &params);
  FireLevelOver(params);
}

void Scene::OnGameLost(const LevelData& levelData) {
  NamedParams params = ResultParams(*this, levelData, false);
  // A loss fires its result event and then "LevelOver" with the same parameters.
  EventSystem::Get().FireEvent("OnGameLostEnd", &params);
  FireLevelOver(params);
}

}  // namespace tesk
