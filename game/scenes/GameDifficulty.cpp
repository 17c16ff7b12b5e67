/*
 * Holds the 19 difficulty-scaled quantities, each made of four console variables (Easy to Insane)
 * plus a value for an undefined difficulty, and answers each accessor from the current index.
 * AllQuantities fixes one order, which LoadVariables walks twice: once to register every
 * variable's name with a parser against a temporary, and once to copy the temporaries back. Names
 * match ignoring case but only at equal length. FromName uses a tag constructor and so skips the
 * file load.
 */
#include "game/scenes/GameDifficulty.h"

#include <array>
#include <optional>
#include <variant>

#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/GameDataParser.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {
namespace {

// The index order is the difficulty's number (Easy 0 to Insane 3); FindDifficultyByName,
// GetDifficultyName and the order of each Quantity's vars all rely on it.
const char* const kDifficultyNameTable[GameDifficulty::kNumDifficulties] = {"Easy", "Medium",
                                                                            "Hard", "Insane"};

// The four variables of one quantity, Easy to Insane, and what an undefined
// difficulty answers.
template <class T>
struct Quantity {
  // Each variable's name joins the difficulty word and the quantity, for example "Hard" +
  // "ScoreMultiplier" gives "HardScoreMultiplier".
  Quantity(const char* quantity, T easy, T medium, T hard, T insane, T undefinedValue)
      : name(quantity),
        vars{GameVarStreamableType<T>(std::string("Easy") + quantity, easy, false),
             GameVarStreamableType<T>(std::string("Medium") + quantity, medium, false),
             GameVarStreamableType<T>(std::string("Hard") + quantity, hard, false),
             GameVarStreamableType<T>(std::string("Insane") + quantity, insane, false)},
        undefined(undefinedValue) {}

  // Any index outside 0 to 3, kUndefined included, gets the fixed value; for example, train speed
  // answers 10.0f when undefined and 1.15f for Hard by default.
  T Get(int difficulty) const {
    if (difficulty < 0 || difficulty >= GameDifficulty::kNumDifficulties) return undefined;
    return vars[difficulty].value;
  }

  const char* name;
  GameVarStreamableType<T> vars[GameDifficulty::kNumDifficulties];
  T undefined;
};

// In the order the variables are defined.
Quantity<float> g_scoreMultiplier("ScoreMultiplier", 1.0f, 1.5f, 2.0f, 3.0f, 0.0f);
Quantity<float> g_trainSpeedMultiplier("TrainSpeedMultiplier", 0.9f, 1.0f, 1.15f, 1.3f, 10.0f);
Quantity<float> g_survivalTrainSpeedMultiplier("SurvivalTrainSpeedMultiplier", 0.9f, 1.0f, 1.1f,
                                               1.25f, 10.0f);
Quantity<float> g_survivalTrainSpeedIncreasePerSecond("SurvivalTrainSpeedIncreasePerSecond",
                                                      0.0007f, 0.00085f, 0.001f, 0.0015f, 0.5f);
Quantity<float> g_spawnStreakOddsMultiplier("SpawnStreakOddsMultiplier", 1.1f, 1.0f, 0.9f, 0.8f,
                                            0.0f);
Quantity<int> g_extraTrainsToSpawnInFreePlayClassic("ExtraTrainsToSpawnInFreePlayClassic", -1, 2,
                                                    5, 8, 1000);
Quantity<int> g_goldenScarabNumCoins("GoldenScarabNumCoins", 3, 4, 5, 6, 1);
// Read and stored only; nothing in the game asks for it.
Quantity<float> g_tugOfWarScoreDifferenceMultiplier("TugOfWarScoreDifferenceMultiplier", 1.0f,
                                                    1.5f, 2.0f, 3.0f, 0.0f);
Quantity<int> g_numberOfMatchesBeforeForceBallIsSpawnedIncrement(
    "NumberOfMatchesBeforeForceBallIsSpawnedIncrement", 0, 1, 2, 3, 0);
Quantity<float> g_pushBackForceIncrement("PushBackForceIncrement", 0.0f, 25.0f, 50.0f, 75.0f, 0.0f);
Quantity<float> g_pushBackSecondsIncrement("PushBackSecondsIncrement", 0.0f, 1.0f, 1.5f, 2.0f,
                                           0.0f);
Quantity<float> g_forceBallForceMultiplier("ForceBallForceMultiplier", 0.0f, 8.0f, 6.0f, 5.0f,
                                           1.0f);
Quantity<int> g_placementIncrement("PlacementIncrement", 0, 2, 4, 6, 0);
Quantity<int> g_thresholdIncrement("ThresholdIncrement", 0, 2, 4, 6, 0);
Quantity<float> g_scryeRadiusMultiplier("ScryeRadiusMultiplier", 1.0f, 0.8f, 0.6f, 0.4f, 1.0f);
Quantity<float> g_aiMinProbabilityMultiplier("AIMinProbabilityMultiplier", 1.0f, 0.75f, 0.5f,
                                             0.25f, 1.0f);
Quantity<float> g_aiVelocityModifierMultiplier("AIVelocityModifierMultiplier", 1.0f, 2.0f, 3.0f,
                                               4.0f, 1.0f);
Quantity<float> g_aiWeightPerMatchingBallMultiplier("AIWeightPerMatchingBallMultiplier", 1.0f,
                                                    2.0f, 3.0f, 4.0f, 1.0f);
Quantity<float> g_aiMinDelayMultiplier("AIMinDelayMultiplier", 1.0f, 0.75f, 0.5f, 0.25f, 1.0f);

using AnyQuantity = std::variant<Quantity<float>*, Quantity<int>*>;

// The 19 must equal the number of pointers listed, and each quantity must appear once so that
// LoadVariables registers all 76 variables.
const std::array<AnyQuantity, 19>& AllQuantities() {
  static const std::array<AnyQuantity, 19> all = {
      &g_scoreMultiplier,
      &g_trainSpeedMultiplier,
      &g_survivalTrainSpeedMultiplier,
      &g_survivalTrainSpeedIncreasePerSecond,
      &g_spawnStreakOddsMultiplier,
      &g_extraTrainsToSpawnInFreePlayClassic,
      &g_goldenScarabNumCoins,
      &g_tugOfWarScoreDifferenceMultiplier,
      &g_numberOfMatchesBeforeForceBallIsSpawnedIncrement,
      &g_pushBackForceIncrement,
      &g_pushBackSecondsIncrement,
      &g_forceBallForceMultiplier,
      &g_placementIncrement,
      &g_thresholdIncrement,
      &g_scryeRadiusMultiplier,
      &g_aiMinProbabilityMultiplier,
      &g_aiVelocityModifierMultiplier,
      &g_aiWeightPerMatchingBallMultiplier,
      &g_aiMinDelayMultiplier,
  };
  return all;
}

}  // namespace

GameDifficulty::GameDifficulty() {
  LoadVariables(TeskPath("GameDataPath", kDataFileName));
}

void GameDifficulty::LoadVariables(const TeskPath& path) {
  PlatformFileSystem* fs = GetFileSystem();
  // Without a file system or without the file, every variable keeps its value and nothing is
  // reported.
  if (!fs || !fs->DoesFileExist(path)) return;
  ParseFile file(path, ParseBuffer::kThrowSyntaxErrors, 1);
  if (!file.IsValid()) return;

  // Every key goes into a temporary, which starts from the variable's value
  // (so a reader told to go on past an error keeps what the file lacks);
  // the variables change only once the whole file has been read.
  std::vector<float> floats;
  // The floats receive 14 × 4 = 56 values and the ints 5 × 4 = 20.
  std::vector<int> ints;
  // The parser writes into the elements it is given, so neither vector may reallocate after a key
  // is added; reserving 76 for each covers every push.
  floats.reserve(kNumDifficulties * AllQuantities().size());
  ints.reserve(kNumDifficulties * AllQuantities().size());
  GameDataParser parser(file);
  parser.SetExactKeys(false);
  for (const AnyQuantity& any : AllQuantities()) {
    std::visit(
        [&](auto* quantity) {
          for (auto& var : quantity->vars) {
            // The variable's value type decides which temporary it fills, float quantities into
            // floats and int quantities into ints.
            if constexpr (std::is_same_v<std::decay_t<decltype(var.value)>, float>) {
              floats.push_back(var.value);
              parser.AddRequiredKey(var.GetName().str(), floats.back());
            } else {
              ints.push_back(var.value);
              parser.AddRequiredKey(var.GetName().str(), ints.back());
            }
          }
        },
        any);
  }
  // If Parse throws, the copy-back below never runs, which is what keeps the load all or nothing.
  parser.Parse();

  // This pass must walk the same order as the first so that each index meets the variable that
  // seeded it; for example, floats[0..3] go back to Easy through Insane ScoreMultiplier.
  std::size_t nextFloat = 0, nextInt = 0;
  for (const AnyQuantity& any : AllQuantities()) {
    std::visit(
        [&](auto* quantity) {
          for (auto& var : quantity->vars) {
            if constexpr (std::is_same_v<std::decay_t<decltype(var.value)>, float>) {
              var.value = floats[nextFloat++];
            } else {
              var.value = ints[nextInt++];
            }
          }
        },
        any);
  }
}

GameDifficulty GameDifficulty::FromName(const std::string& name) {
  GameDifficulty difficulty(FromNameTag{});
  // An unknown name stores kUndefined, so every accessor then answers the quantities' fixed
  // undefined values.
  difficulty.m_difficulty = FindDifficultyByName(name);
  return difficulty;
}

int GameDifficulty::FindDifficultyByName(const std::string& name) {
  for (int i = 0; i < kNumDifficulties; ++i) {
    const std::string_view candidate(kDifficultyNameTable[i]);
    // Requiring equal length first means that, for example, "Hardest" never matches "Hard".
    if (name.size() == candidate.size() && CompareNoCase(name, candidate) == 0) return i;
  }
  return kUndefined;
}

bool GameDifficulty::IsDifficultyName(const std::string& name) {
  return FindDifficultyByName(name) != kUndefined;
}

const char* GameDifficulty::GetDifficultyName(int index) {
  // Negative indices, kUndefined among them, and indices of 4 or more all land here.
  if (index < 0 || index >= kNumDifficulties) return "UNDEFINED";
  return kDifficultyNameTable[index];
}

// Each accessor passes m_difficulty straight to Quantity::Get, which handles an index that is out
// of range.
float GameDifficulty::GetScoreMultiplier() const { return g_scoreMultiplier.Get(m_difficulty); }
float GameDifficulty::GetTrainSpeedMultiplier() const {
  return g_trainSpeedMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetSurvivalTrainSpeedMultiplier() const {
  return g_survivalTrainSpeedMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetSurvivalTrainSpeedIncreasePerSecond() const {
  return g_survivalTrainSpeedIncreasePerSecond.Get(m_difficulty);
}
float GameDifficulty::GetSpawnStreakOddsMultiplier() const {
  return g_spawnStreakOddsMultiplier.Get(m_difficulty);
}
int GameDifficulty::GetExtraTrainsToSpawnInFreePlayClassic() const {
  return g_extraTrainsToSpawnInFreePlayClassic.Get(m_difficulty);
}
int GameDifficulty::GetGoldenScarabNumCoins() const {
  return g_goldenScarabNumCoins.Get(m_difficulty);
}
int GameDifficulty::GetNumberOfMatchesBeforeForceBallIsSpawnedIncrement() const {
  return g_numberOfMatchesBeforeForceBallIsSpawnedIncrement.Get(m_difficulty);
}
float GameDifficulty::GetPushBackForceIncrement() const {
  return g_pushBackForceIncrement.Get(m_difficulty);
}
float GameDifficulty::GetPushBackSecondsIncrement() const {
  return g_pushBackSecondsIncrement.Get(m_difficulty);
}
float GameDifficulty::GetForceBallForceMultiplier() const {
  return g_forceBallForceMultiplier.Get(m_difficulty);
}
int GameDifficulty::GetPlacementIncrement() const { return g_placementIncrement.Get(m_difficulty); }
int GameDifficulty::GetThresholdIncrement() const { return g_thresholdIncrement.Get(m_difficulty); }
float GameDifficulty::GetScryeRadiusMultiplier() const {
  return g_scryeRadiusMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetAIMinProbabilityMultiplier() const {
  return g_aiMinProbabilityMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetAIVelocityModifierMultiplier() const {
  return g_aiVelocityModifierMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetAIWeightPerMatchingBallMultiplier() const {
  return g_aiWeightPerMatchingBallMultiplier.Get(m_difficulty);
}
float GameDifficulty::GetAIMinDelayMultiplier() const {
  return g_aiMinDelayMultiplier.Get(m_difficulty);
}

}  // namespace tesk
