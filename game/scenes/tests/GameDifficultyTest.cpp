// Difficulties: names, the tuning values per difficulty and the data file
// that sets all 76 of them.

#include <gtest/gtest.h>

#include "engine/core/TeskException.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// Builds a GameDifficulty whose index is exactly `difficulty`, including indices outside 0..3.
// FromName("") gives index -1, as the name cases below show, and SetDifficulty then overrides it.
GameDifficulty At(int difficulty) {
  GameDifficulty d = GameDifficulty::FromName("");
  d.SetDifficulty(difficulty);
  return d;
}

// Puts every tuning value back to its built-in default: a test before this
// one in the same program may have read the sample file into them.
void RestoreBuiltInValues() {
  // Each entry is joined to each difficulty's name, so "ScoreMultiplier" becomes
  // "EasyScoreMultiplier", "MediumScoreMultiplier" and so on. That makes 19 quantities × 4
  // difficulties = 76 variables, all of which are expected to exist.
  const char* const quantities[] = {
      "ScoreMultiplier", "TrainSpeedMultiplier", "SurvivalTrainSpeedMultiplier",
      "SurvivalTrainSpeedIncreasePerSecond", "SpawnStreakOddsMultiplier",
      "ExtraTrainsToSpawnInFreePlayClassic", "GoldenScarabNumCoins", "TugOfWarScoreDifferenceMultiplier",
      "NumberOfMatchesBeforeForceBallIsSpawnedIncrement", "PushBackForceIncrement",
      "PushBackSecondsIncrement", "ForceBallForceMultiplier", "PlacementIncrement", "ThresholdIncrement",
      "ScryeRadiusMultiplier", "AIMinProbabilityMultiplier", "AIVelocityModifierMultiplier",
      "AIWeightPerMatchingBallMultiplier", "AIMinDelayMultiplier"};
  for (const char* quantity : quantities) {
    for (int difficulty = 0; difficulty < GameDifficulty::kNumDifficulties; ++difficulty) {
      const std::string name = std::string(GameDifficulty::GetDifficultyName(difficulty)) + quantity;
      GameVar* var = FindGameVar(name);
      // ASSERT_NE and FAIL() return only from this helper, not from the calling test, so a missing
      // or oddly typed variable stops the restore at that point.
      ASSERT_NE(var, nullptr) << name;
      // Each variable is either a float or an int GameVar. Its value is assigned directly from
      // GetDefault() rather than parsed from a string.
      if (auto* f = dynamic_cast<GameVarStreamableType<float>*>(var)) {
        f->value = f->GetDefault();
      } else if (auto* i = dynamic_cast<GameVarStreamableType<int>*>(var)) {
        i->value = i->GetDefault();
      } else {
        FAIL() << name << " is neither a float nor an integer";
      }
    }
  }
}

TEST(GameDifficultyTest, DefaultsPerDifficultyAndForAnUndefinedOne) {
  // No file system: nothing is read.
  RestoreBuiltInValues();
  // The first four rows hold each difficulty's built-in values. The rows for -1, 4 and -7 show
  // that any index outside 0..3 gets one shared set of fallback values and the name "UNDEFINED".
  struct Case {
    int difficulty;
    float score, trainSpeed, survivalSpeed, survivalIncrease, streak;
    int extraTrains, scarabCoins, forceBallIncrement;
    float aiMinDelay;
    const char* name;
  } cases[] = {
      {0, 1.0f, 0.9f, 0.9f, 0.0007f, 1.1f, -1, 3, 0, 1.0f, "Easy"},
      {1, 1.5f, 1.0f, 1.0f, 0.00085f, 1.0f, 2, 4, 1, 0.75f, "Medium"},
      {2, 2.0f, 1.15f, 1.1f, 0.001f, 0.9f, 5, 5, 2, 0.5f, "Hard"},
      {3, 3.0f, 1.3f, 1.25f, 0.0015f, 0.8f, 8, 6, 3, 0.25f, "Insane"},
      {-1, 0.0f, 10.0f, 10.0f, 0.5f, 0.0f, 1000, 1, 0, 1.0f, "UNDEFINED"},
      {4, 0.0f, 10.0f, 10.0f, 0.5f, 0.0f, 1000, 1, 0, 1.0f, "UNDEFINED"},
      {-7, 0.0f, 10.0f, 10.0f, 0.5f, 0.0f, 1000, 1, 0, 1.0f, "UNDEFINED"},
  };
  for (const Case& c : cases) {
    // Tags every failure in this loop with the index being checked.
    SCOPED_TRACE(c.difficulty);
    const GameDifficulty d = At(c.difficulty);
    EXPECT_FLOAT_EQ(d.GetScoreMultiplier(), c.score);
    EXPECT_FLOAT_EQ(d.GetTrainSpeedMultiplier(), c.trainSpeed);
    EXPECT_FLOAT_EQ(d.GetSurvivalTrainSpeedMultiplier(), c.survivalSpeed);
    EXPECT_FLOAT_EQ(d.GetSurvivalTrainSpeedIncreasePerSecond(), c.survivalIncrease);
    EXPECT_FLOAT_EQ(d.GetSpawnStreakOddsMultiplier(), c.streak);
    EXPECT_EQ(d.GetExtraTrainsToSpawnInFreePlayClassic(), c.extraTrains);
    EXPECT_EQ(d.GetGoldenScarabNumCoins(), c.scarabCoins);
    EXPECT_EQ(d.GetNumberOfMatchesBeforeForceBallIsSpawnedIncrement(), c.forceBallIncrement);
    EXPECT_FLOAT_EQ(d.GetAIMinDelayMultiplier(), c.aiMinDelay);
    EXPECT_STREQ(d.GetCurrentDifficultyName(), c.name);
  }
  // The remaining nine getters are checked for Insane only.
  const GameDifficulty insane = At(3);
  EXPECT_FLOAT_EQ(insane.GetPushBackForceIncrement(), 75.0f);
  EXPECT_FLOAT_EQ(insane.GetPushBackSecondsIncrement(), 2.0f);
  EXPECT_FLOAT_EQ(insane.GetForceBallForceMultiplier(), 5.0f);
  EXPECT_EQ(insane.GetPlacementIncrement(), 6);
  EXPECT_EQ(insane.GetThresholdIncrement(), 6);
  EXPECT_FLOAT_EQ(insane.GetScryeRadiusMultiplier(), 0.4f);
  EXPECT_FLOAT_EQ(insane.GetAIMinProbabilityMultiplier(), 0.25f);
  EXPECT_FLOAT_EQ(insane.GetAIVelocityModifierMultiplier(), 4.0f);
  EXPECT_FLOAT_EQ(insane.GetAIWeightPerMatchingBallMultiplier(), 4.0f);
}

TEST(GameDifficultyTest, NamesLookUpWholeAndIgnoringCase) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"Easy", 0}, {"medium", 1}, {"MeDiUm", 1}, {"HARD", 2}, {"insane", 3},
               {"Med", -1}, {"", -1},      {"Mediums", -1}, {"UNDEFINED", -1}};
  // Lookup matches whole names and ignores case, so "MeDiUm" finds 1 but "Med" and "Mediums" find
  // nothing. "UNDEFINED" is not a name either, even though it is what an invalid index reports.
  for (const Case& c : cases) {
    EXPECT_EQ(GameDifficulty::FindDifficultyByName(c.name), c.index) << c.name;
    EXPECT_EQ(GameDifficulty::IsDifficultyName(c.name), c.index >= 0) << c.name;
    // An unknown name yields a difficulty with index -1, the same as an empty one.
    EXPECT_EQ(GameDifficulty::FromName(c.name).GetDifficulty(), c.index) << c.name;
  }
  EXPECT_STREQ(GameDifficulty::GetDifficultyName(2), "Hard");
  EXPECT_STREQ(GameDifficulty::GetDifficultyName(4), "UNDEFINED");
  EXPECT_STREQ(GameDifficulty::GetDifficultyName(-1), "UNDEFINED");
  // Valid progression levels run from 1 to 10 inclusive; 0, 11 and -1 are rejected.
  for (int level : {0, 11, -1}) EXPECT_FALSE(GameDifficulty::IsValidProgressionLevel(level));
  for (int level : {1, 5, 10}) EXPECT_TRUE(GameDifficulty::IsValidProgressionLevel(level));
}

class DifficultyFileTest : public DataTest {
 protected:
  // Every test in this fixture starts with the sample difficulty data file in place under its
  // usual name.
  DifficultyFileTest() { PutFromSourceData(GameDifficulty::kDataFileName); }
  // Resets the three variables these tests change. Hard's score is included because the sample
  // file sets it to 2.5 instead of the built-in 2.0.
  ~DifficultyFileTest() override {
    // Back to the built-in values for the other tests.
    FindGameVar("HardScoreMultiplier")->SetFromString("2.0");
    FindGameVar("MediumScoreMultiplier")->SetFromString("1.5");
    FindGameVar("EasyGoldenScarabNumCoins")->SetFromString("3");
  }
  std::string SampleText() {
    std::string text;
    // Reads the sample file back as text, so tests can derive broken variants of it.
    tree->ReadFile(TeskPath("GameDataPath", GameDifficulty::kDataFileName), text);
    return text;
  }
  // The load's error message, or "<none>".
  std::string LoadFailure(const std::string& text) {
    Put("Broken.txt", text);
    try {
      GameDifficulty::LoadVariables(TeskPath("GameDataPath", "Broken.txt"));
    } catch (const TeskException& error) {
      return error.GetMessage();
    }
    return "<none>";
  }
};

TEST_F(DifficultyFileTest, TheSampleFileSetsEveryValueAndConstructionReloadsIt) {
  GameDifficulty hard;  // reads the file
  hard.SetDifficulty(2);
  // 2.5 rather than the built-in 2.0 shows that construction read the sample file.
  EXPECT_FLOAT_EQ(hard.GetScoreMultiplier(), 2.5f);
  EXPECT_FLOAT_EQ(At(1).GetScoreMultiplier(), 1.5f);

  // A value set at the console counts at once, until the next construction.
  FindGameVar("HardScoreMultiplier")->SetFromString("7");
  // The getters read the shared console variables on every call. A change made at the console
  // therefore shows through an object that already exists.
  EXPECT_FLOAT_EQ(hard.GetScoreMultiplier(), 7.0f);
  GameDifficulty again;
  // Constructing any GameDifficulty reloads the file into the shared variables. This puts back 2.5
  // for the older object too.
  EXPECT_FLOAT_EQ(hard.GetScoreMultiplier(), 2.5f);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(DifficultyFileTest, ABrokenFileChangesNoVariableAndNamesWhatIsWrong) {
  const std::string sample = SampleText();
  // `without` deletes, and `replaced` substitutes, only the first occurrence of the given line in
  // a copy of the sample.
  auto without = [&](const std::string& line) {
    std::string text = sample;
    const auto at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    text.erase(at, line.size());
    return text;
  };
  auto replaced = [&](const std::string& line, const std::string& by) {
    std::string text = sample;
    text.replace(text.find(line), line.size(), by);
    return text;
  };
  // A missing key is reported in lower case, while unknown and repeated keys keep their spelling.
  // For the two malformed numbers, only the key's name is required in the message.
  struct Case {
    const char* what;
    std::string text;
    std::string messagePiece;
  } cases[] = {
      {"missing key", without("InsaneAIMinDelayMultiplier 0.25"),
       "Required key 'insaneaimindelaymultiplier' has not been set!"},
      {"unknown key", sample + "\nHardBonus 3\n", "Unknown key 'HardBonus'"},
      {"repeated key", sample + "\nEasyScoreMultiplier 9\n",
       "Tried to set key 'EasyScoreMultiplier' more than once"},
      {"not a number", replaced("EasyGoldenScarabNumCoins 3", "EasyGoldenScarabNumCoins many"),
       "EasyGoldenScarabNumCoins"},
      {"fraction for an integer", replaced("EasyGoldenScarabNumCoins 3", "EasyGoldenScarabNumCoins 3.5"),
       "EasyGoldenScarabNumCoins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every broken file also holds a new Medium value, which must not land.
    FindGameVar("MediumScoreMultiplier")->SetFromString("4.25");
    std::string text = c.text;
    // 25 is the length of "MediumScoreMultiplier 1.5": 21 letters, a space and 3 characters.
    text.replace(text.find("MediumScoreMultiplier 1.5"), 25, "MediumScoreMultiplier 1.75");
    const std::string message = LoadFailure(text);
    EXPECT_NE(message.find(c.messagePiece), std::string::npos) << message;
    // Every failure message also names the file it came from.
    EXPECT_NE(message.find("Broken.txt"), std::string::npos) << message;
    // Medium stays 4.25 although the file held 1.75. A file with any error therefore sets none of
    // its values, not even the ones before the faulty line.
    EXPECT_FLOAT_EQ(At(1).GetScoreMultiplier(), 4.25f);
  }
}

TEST_F(DifficultyFileTest, AnAbsentFileChangesNothingSilently) {
  FindGameVar("EasyGoldenScarabNumCoins")->SetFromString("9");
  // A file that does not exist throws nothing, changes no value and logs no line.
  GameDifficulty::LoadVariables(TeskPath("GameDataPath", "Nowhere.txt"));
  EXPECT_EQ(At(0).GetGoldenScarabNumCoins(), 9);
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(DifficultyFileTest, TheCampaignBehaviourSetsItsDifficultyByName) {
  // A behaviour made from the name "Freeplay" starts with the undefined difficulty, -1.
  GameCampaignBehavior behaviour("Freeplay");
  EXPECT_EQ(behaviour.GetDifficulty().GetDifficulty(), -1);
  behaviour.SetDifficulty("insane");
  EXPECT_EQ(behaviour.GetDifficulty().GetDifficulty(), 3);
  // An unknown difficulty name falls back to Medium (1) and logs a yellow warning saying so.
  behaviour.SetDifficulty("Nightmare");
  EXPECT_EQ(behaviour.GetDifficulty().GetDifficulty(), 1);
  EXPECT_TRUE(log.Has("Unknown game difficulty Nightmare, defaulting to medium", Rgba::kYellow))
      << log.All();
  // The Adventure behaviour uses ankh coins, allows golden scarabs and shows canopic jars. Of
  // these, the Freeplay one uses no ankh coins and shows no jars.
  const AdventureGameCampaignBehavior adventure;
  EXPECT_EQ(adventure.GetName(), "Adventure");
  EXPECT_TRUE(adventure.UsesAnkhCoins());
  EXPECT_TRUE(adventure.AllowsGoldenScarabs());
  EXPECT_FALSE(behaviour.UsesAnkhCoins());
  EXPECT_TRUE(adventure.ShowsCanopicJars());
  EXPECT_FALSE(behaviour.ShowsCanopicJars());
}

}  // namespace
}  // namespace tesk::scenetests
