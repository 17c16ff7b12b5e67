// Fuzz target: what a level is read from. The input is a level file, read
// as a ".lvl" file of every mode ("levels/Classic/fuzz.lvl",
// "levels/Centipede/fuzz.lvl", "levels/Battle/fuzz.lvl",
// "levels/CrossingTheNile/fuzz.lvl", whose flavour names are checked
// against a fixed ball set of five colours, "levels/TreasureHunter/fuzz.lvl",
// "levels/Puzzle/fuzz.lvl", "levels/Survival/fuzz.lvl"); "=== name" sections
// are further files: a name without a folder lies beside the level
// in every mode's folder (files the level includes), others are placed as
// named. Two of them are read by readers of their own when present: the
// difficulty table "DifficultyGameVariables.txt" and the ball-set file
// "GamePieceFlavors.txt".
// A level read is saved, and the saved text must read back to equal level
// data (saving that again gives the same text); a ball-set file read must
// keep its promise that every set's flavours are available flavours.

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/TreasureHunterLevelData.h"
#include "game/scenes/PuzzleLevelData.h"
#include "game/scenes/SurvivalLevelData.h"

using namespace tesk;

// The platform's input subsystem is linked into the program only; the
// scenes' library finds none here, as in its tests.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

// Each name serves twice: as the folder "levels/<mode>/" the files are mounted into, and as the
// mode passed to LevelData::CreateForMode. The modes are read in this order, one after another.
const char* const kModes[] = {"Classic", "Centipede", "Battle", "CrossingTheNile", "TreasureHunter", "Puzzle", "Survival"};

// The ball set the crossing-the-Nile reader checks flavour names against.
const char* const kBallSet = R"(
  AvailableFlavors { Red Green Blue Yellow Purple Wild }
  Set "normal" {
    DisplayName "Normal" Description "d" Cost 0 PointsRequired 0
    Flavor Red { Tint 220 41 31 BallRollAnim "Ball_red" }
    Flavor Green { Tint 46 179 56 BallRollAnim "Ball_green" }
    Flavor Blue { Tint 41 87 224 BallRollAnim "Ball_blue" }
    Flavor Yellow { Tint 242 204 38 BallRollAnim "Ball_yellow" }
    Flavor Purple { Tint 148 56 189 BallRollAnim "Ball_purple" }
    Flavor Wild { Tint 245 245 240 BallRollAnim "Ball_wild" }
  }
)";

// Renders a level through its own Save into a string. ReadLevels uses it twice: once for the text
// that is mounted and read back, and once to check that saving the reread level gives that same
// text.
std::string Saved(const LevelData& level) {
  std::ostringstream out;
  level.Save(out);
  return out.str();
}

// Compares progression data and the starting spawn order only when both levels are of type Data.
// If exactly one is, the result is false. If neither is, the result is true, which leaves the
// decision to SameLevel's other checks.
template <class Data>
bool SameProgression(const LevelData& a, const LevelData& b) {
  const auto* x = dynamic_cast<const Data*>(&a);
  const auto* y = dynamic_cast<const Data*>(&b);
  if (!x || !y) return !x && !y;
  return x->GetProgressionData() == y->GetProgressionData() &&
         x->GetStartingTrackSectionSpawnOrder() == y->GetStartingTrackSectionSpawnOrder();
}

// NaN never equals itself, so a NaN that was saved and read back as NaN would fail a plain ==
// test. Here it counts as the same number.
template <class T>
bool SameNumber(T a, T b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Follows the same pattern as SameProgression: both levels must be treasure-hunter levels or
// neither. The float fields go through SameNumber so that NaN round trips are accepted.
bool SameTreasureHunter(const LevelData& a, const LevelData& b) {
  const auto* x = dynamic_cast<const TreasureHunterLevelData*>(&a);
  const auto* y = dynamic_cast<const TreasureHunterLevelData*>(&b);
  if (!x || !y) return !x && !y;
  return SameNumber(x->LevelLengthSeconds, y->LevelLengthSeconds) && SameNumber(x->MinSpeedScale, y->MinSpeedScale) &&
         SameNumber(x->MaxSpeedScale, y->MaxSpeedScale) && x->MinDesiredTrains == y->MinDesiredTrains &&
         x->IdealNumberOfTrains == y->IdealNumberOfTrains && x->MaxAllowedTrains == y->MaxAllowedTrains &&
         SameNumber(x->ShortestSpawnInterval, y->ShortestSpawnInterval) &&
         SameNumber(x->LongestSpawnInterval, y->LongestSpawnInterval) &&
         SameNumber(x->BuildUpSpawnInterval, y->BuildUpSpawnInterval) &&
         x->flavorsByDifficulty == y->flavorsByDifficulty && x->AllowableTreasureFlavors == y->AllowableTreasureFlavors;
}

// From the base train settings, only the spawn count and the colour streak are compared. The other
// fields checked are the per-difficulty tables, the timings and the flavour lists.
bool SameSurvival(const LevelData& a, const LevelData& b) {
  const auto* x = dynamic_cast<const SurvivalLevelData*>(&a);
  const auto* y = dynamic_cast<const SurvivalLevelData*>(&b);
  if (!x || !y) return !x && !y;
  const SurvivalTrainSettings& s = x->BaseTrainSettings;
  const SurvivalTrainSettings& t = y->BaseTrainSettings;
  return s.NumSpheresToSpawnWith == t.NumSpheresToSpawnWith && SameNumber(s.ColorSpawnStreak, t.ColorSpawnStreak) &&
         x->AddedFlavorsByDifficulty == y->AddedFlavorsByDifficulty &&
         x->StreakDeltaByDifficulty == y->StreakDeltaByDifficulty &&
         SameNumber(x->MinSecondsBeforeNextTrainCanSpawn, y->MinSecondsBeforeNextTrainCanSpawn) &&
         SameNumber(x->MaxSecondsUntilForceTrainToSpawn, y->MaxSecondsUntilForceTrainToSpawn) &&
         SameNumber(x->WinTimeSeconds, y->WinTimeSeconds) &&
         x->StartingTrackSectionSpawnOrder == y->StartingTrackSectionSpawnOrder &&
         x->AllowableTreasureFlavors == y->AllowableTreasureFlavors;
}

// Checks the fields every mode shares first, then each mode's own data. The crossing-the-Nile and
// puzzle branches give the final answer themselves. A pair of levels that matches none of the
// typed branches is treated as equal.
bool SameLevel(const LevelData& a, const LevelData& b) {
  if (a.GetMapPath().GetRelativePath() != b.GetMapPath().GetRelativePath() ||
      a.GetTrackFile() != b.GetTrackFile() || a.GetDisplayName() != b.GetDisplayName() ||
      a.GetMusic() != b.GetMusic() || !SameProgression<ClassicLevelData>(a, b) ||
      !SameProgression<BattleLevelData>(a, b) || !SameSurvival(a, b)) {
    return false;
  }
  if (!SameTreasureHunter(a, b)) return false;
  // If either level is a crossing-the-Nile level, both must be. The answer is decided here and the
  // puzzle and centipede checks are never reached.
  const auto* n = dynamic_cast<const CrossingTheNileLevelData*>(&a);
  const auto* m = dynamic_cast<const CrossingTheNileLevelData*>(&b);
  if (n || m) {
    return n && m && n->AvailableGamePieceFlavors == m->AvailableGamePieceFlavors &&
           n->AllowablePowerups == m->AllowablePowerups && n->AllowableTreasureFlavors == m->AllowableTreasureFlavors &&
           n->WinTrain == m->WinTrain && n->lines == m->lines && n->BonusTime == m->BonusTime;
  }
  const auto* p = dynamic_cast<const PuzzleLevelData*>(&a);
  const auto* q = dynamic_cast<const PuzzleLevelData*>(&b);
  if (p || q) {
    return p && q && p->Ammo() == q->Ammo() && p->GetAllowableTreasureFlavors() == q->GetAllowableTreasureFlavors() &&
           p->Trains() == q->Trains();
  }
  const auto* x = dynamic_cast<const CentipedeLevelData*>(&a);
  const auto* y = dynamic_cast<const CentipedeLevelData*>(&b);
  if (x && y) {
    return x->IdealMushroomCount == y->IdealMushroomCount && x->MinMushroomCount == y->MinMushroomCount &&
           x->MaxMushroomCount == y->MaxMushroomCount &&
           (x->MushroomRespawnInterval == y->MushroomRespawnInterval ||
            (std::isnan(x->MushroomRespawnInterval) && std::isnan(y->MushroomRespawnInterval)));
  }
  return true;
}

// Takes the split files and reads the input once per mode. After a successful read, the level is
// saved and the saved text is read back and compared.
void ReadLevels(fuzz::FuzzEnvironment& env, std::vector<fuzz::NamedFile> files) {
  for (const char* mode : kModes) {
    const std::string folder = std::string("levels/") + mode + "/";
    std::vector<fuzz::NamedFile> mounted;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& name = files[i].first;
      // Entry 0 is the input itself, named "fuzz.lvl" by SplitSections. It is mounted inside this
      // mode's folder, so CreateForMode finds it under base as "fuzz.lvl". For example, a section
      // named "inc.txt" becomes "levels/Battle/inc.txt" on the Battle pass, while "gfx/a.png"
      // keeps its name.
      if (i == 0) {
        mounted.emplace_back(folder + "fuzz.lvl", files[i].second);
      } else {
        mounted.emplace_back(name.find('/') == std::string::npos ? folder + name : name, files[i].second);
      }
    }
    env.MountFiles("GameDataPath", mounted);
    const TeskPath base("GameDataPath", "levels");
    std::unique_ptr<LevelData> first;
    // A reader exception is absorbed. A null level, or one whose name is empty, counts as not
    // read, and the round trip is skipped for this mode.
    fuzz::Absorb([&] { first = LevelData::CreateForMode(base, mode, "fuzz.lvl", false, ""); });
    if (!first || first->GetName().empty()) continue;
    (void)first->PickMusicTrack();
    (void)first->GetAllowableGamePieceFlavors();
    (void)first->GetAllowableTreasureFlavors();

    // "saved.lvl" is added next to "fuzz.lvl" in the same folder, so the files the level includes
    // resolve in the same way when the saved text is read.
    const std::string text = Saved(*first);
    mounted.emplace_back(folder + "saved.lvl", text);
    env.MountFiles("GameDataPath", mounted);
    std::unique_ptr<LevelData> second;
    // Unlike the first read, a throw here is not absorbed. A saved level the reader rejects is a
    // finding, reported with the reader's message and the saved text.
    try {
      second = LevelData::CreateForMode(base, mode, "saved.lvl", false, "");
    } catch (const TeskException& error) {
      fuzz::Fail("a saved %s level does not read back: %s\n%s", mode, error.GetMessage().c_str(), text.c_str());
    }
    if (!second || second->GetName().empty()) fuzz::Fail("a saved %s level does not read back:\n%s", mode, text.c_str());
    if (!SameLevel(*first, *second)) fuzz::Fail("a saved %s level reads back different data:\n%s", mode, text.c_str());
    // Saving the reread level must reproduce the first save character for character. This means a
    // second round trip cannot drift.
    const std::string again = Saved(*second);
    if (again != text) fuzz::Fail("a saved %s level saves differently:\n%s\n---\n%s", mode, text.c_str(), again.c_str());
  }
}

// Parses into a registry of its own, so the process-wide ball set installed by the entry point is
// left untouched. Only animation names beginning "Ball_" are accepted.
void ReadBallSets(const std::string& text) {
  BallSetRegistry registry;
  GamePieceFlavorParser parser(registry, [](const std::string& name) { return name.rfind("Ball_", 0) == 0; });
  fuzz::Absorb([&] { parser.ParseText(text, "GamePieceFlavors.txt"); });
  // Each flavour a set dresses must have been declared available. This is checked even when
  // parsing threw part-way, because whatever was registered before the throw must still keep this
  // promise.
  for (const auto& [setName, set] : registry.GetSets()) {
    for (const auto& [flavor, look] : set.flavors) {
      (void)look;
      if (!registry.IsAvailableFlavor(flavor)) {
        fuzz::Fail("set '%s' dresses flavour '%s', which is not available", setName.c_str(), flavor.c_str());
      }
    }
  }
  // Picking the default sets and looking up the second player's set exercises the registry after a
  // parse that may have been partial or empty.
  registry.ChooseDefaultSets();
  (void)registry.GetCurrentSet(Players::PLAYER_2);
}

}  // namespace

// Starts the console on every input. The fixed ball set is parsed only once per process, by the
// static initializer below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.StartConsole();
  // Parses kBallSet into the global registry with every animation name accepted, then makes
  // "normal" the current set. This is what the crossing-the-Nile reader checks flavour names
  // against.
  static const bool ballSet = [] {
    GamePieceFlavorParser(GetBallSetRegistry(), [](const std::string&) { return true; })
        .ParseText(kBallSet, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    return true;
  }();
  (void)ballSet;
  // The input becomes the first file under the name "fuzz.lvl". Any "=== name" sections follow it
  // in order.
  const std::vector<fuzz::NamedFile> files = fuzz::SplitSections(fuzz::AsText(data, size), "fuzz.lvl");
  ReadLevels(env, files);
  for (const auto& [name, text] : files) {
    if (name == "GamePieceFlavors.txt") ReadBallSets(text);
    // The difficulty table is mounted with every file at its own name rather than inside a mode
    // folder, and then loaded. Its reader errors are absorbed.
    if (name == GameDifficulty::kDataFileName) {
      env.MountFiles("GameDataPath", files);
      const TeskPath path("GameDataPath", name);
      fuzz::Absorb([&] { GameDifficulty::LoadVariables(path); });
    }
  }
  return 0;
}
