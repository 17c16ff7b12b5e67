// The sample adventure played in one headless game (this process, SDL's
// offscreen video) from a new player on, by a scripted, seeded player:
// levels are won with the developer's "DestroyTrains" as soon as they play,
// every page is read on with Return once it takes keys, and the artifact is
// assembled by mouse drags pushed as SDL events. The course:
//   - the cliffhanger comes after the first won level ("CliffhangerTime" 0:
//     the game's play time reaches the statistics only once a minute);
//   - Zemti to Memphis: the road's and the city's fragments make the
//     Scryer's Eye whole; its assembly table opens after its tutorial, and
//     its pieces are dragged home;
//   - Memphis to Tyre: the first road's level finds a sun disc (its page),
//     the second gives a fragment of the Scarab;
//   - the disc chosen in the map's slot reveals the first thief on a road
//     from Tyre;
//   - the disc placed in the city the thief walks to ("MovePlayer" with the
//     disc chosen, as a click on the city does): the thief is trapped on the
//     road there, its battle is won (the course pushes the treasure holder
//     home, as the player's runs would), and the captured-thief page, its
//     story and its jar follow;
//   - the scryer's search: an artifact begun, with a fragment still lying on
//     the map, is chosen in the map's slot; the searching pointer, moved
//     with the mouse, reveals the fragment and then shows its map help;
//   - the other three jars given ("Event GiveCanopicJar ..."), the next road's
//     stage ends show all four flying to the display's markers and play the
//     full set's bonus effect (the game's jar show, watched);
//   - enough jars: the hidden road to Hotan is revealed on the map;
//   - from Kashgar ("GiveCity" stands for the long way there) the hidden
//     road's last section brings the first final cinematic, Hotan's level
//     "A_11_7" its results page "EndOfLevelAdventureFinal", then the second
//     cinematic.
// The game's clock runs eight times as fast outside battles, so a survival
// level's minute goes by in a few seconds.
// After every save the statistics read back from the player's file equal
// the records the save wrote. Waits are for conditions: screens at rest,
// records changed, the game's own clock.
//
//   ZEMTI_COURSE_TRACE=1 build/tests/zemti_adventure_course   # every stack met

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/InProcessGame.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/Thief.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CanopicJarAwardManager.h"
#include "game/campaignmap/Scryer.h"
#include "game/campaigns/AdventureCampaign.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/TheGame.h"
#include "game/playfield/Map.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/scenes/SceneLinks.h"
#include "game/stats/StatsChunkFormat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/StatsProfileChunk.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/TrainWedge.h"
#include "game/scenes/SceneBattle.h"
#include "testing/ArtifactAssembly.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;
using Stack = std::vector<std::string>;

constexpr char kPlayer[] = "Course";
constexpr int kPatience = InProcessGame::kPatienceFrames;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Join(const Stack& stack) {
  std::string text;
  for (const std::string& name : stack) text += (text.empty() ? "" : " ") + name;
  return text;
}

void Fire(const std::string& name, const std::string& key = {}, const std::string& value = {}) {
  NamedParams params;
  if (!key.empty()) params.Set(key, value);
  EventSystem::Get().FireEvent(name, &params);
}

// The statistics' records as they stood when the last save wrote them:
// the statistics chunk of the program, with a note of what it wrote.
StatsChunkContents g_written;
long g_writes = 0;

class RecordingStatsChunk : public StatsProfileChunk {
 public:
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override {
    if (const StatsManager* stats = GetStatsManager()) g_written = StatsProfileChunk::Collect(*stats);
    ++g_writes;
    StatsProfileChunk::Write(implementation, output);
  }
};

// The fields in which two sets of records differ, by name.
std::string Differences(const StatsChunkContents& a, const StatsChunkContents& b) {
  std::string names;
#define ZEMTI_FIELD(f) \
  if (!(a.f == b.f)) names += std::string(names.empty() ? "" : ", ") + #f;
  ZEMTI_FIELD(savedAdventureDifficulty) ZEMTI_FIELD(globalStats) ZEMTI_FIELD(achievements)
  ZEMTI_FIELD(adventureStats) ZEMTI_FIELD(puzzleStats) ZEMTI_FIELD(currentCity) ZEMTI_FIELD(mapStats)
  ZEMTI_FIELD(givenArtifacts) ZEMTI_FIELD(givenFragments) ZEMTI_FIELD(foundFragments)
  ZEMTI_FIELD(currentPathSection) ZEMTI_FIELD(trappedThief) ZEMTI_FIELD(destinationCity)
  ZEMTI_FIELD(visitedCities) ZEMTI_FIELD(reachedPathSections) ZEMTI_FIELD(lastCompletedArtifact)
  ZEMTI_FIELD(foundSunDisc) ZEMTI_FIELD(storyName) ZEMTI_FIELD(givenThieves) ZEMTI_FIELD(capturedThieves)
  ZEMTI_FIELD(playedMaps) ZEMTI_FIELD(levelsPlayed) ZEMTI_FIELD(pathsCompleted) ZEMTI_FIELD(sunDiscs)
  ZEMTI_FIELD(sunDiscCities) ZEMTI_FIELD(disabledSunDiscs) ZEMTI_FIELD(canopicJars)
  ZEMTI_FIELD(thiefPathSections) ZEMTI_FIELD(thiefSourceCities) ZEMTI_FIELD(thiefDestinationCities)
  ZEMTI_FIELD(thiefDirections) ZEMTI_FIELD(thiefStates) ZEMTI_FIELD(adventurePlayTime)
  ZEMTI_FIELD(levelsPlayedAtCliffhanger) ZEMTI_FIELD(mapHelpPlayed) ZEMTI_FIELD(cliffhangerPlayed)
  ZEMTI_FIELD(thiefSpawnPath) ZEMTI_FIELD(hasSeenHiddenPathRevealed) ZEMTI_FIELD(viewedFinalCinematicPart1)
  ZEMTI_FIELD(viewedFinalCinematicPart2)
#undef ZEMTI_FIELD
  return names;
}

// The scene of the level the game made last (levels are made on the
// campaign's loader thread).
std::atomic<Scene*> g_lastScene{nullptr};

// A battle is won when the player's side pushes the treasure holder off
// the start of the track. The course does not aim (its shots are no part of
// what it checks): once play runs it pushes the holder back a little every
// frame, as the player's runs would.
void PushHolderHome(SceneBattle& battle) {
  for (const auto& holder : battle.GetHolders()) {
    if (!holder || !holder->GetTrackPosition().GetSection()) continue;
    TrackPosition at = holder->GetTrackPosition();
    at.Advance(-20.0f);
    holder->SetTrackPosition(at);
  }
}

// What the end-of-stage jar shows did: the most jars one show flew, and
// whether a show of the full set played its bonus effect.
std::size_t g_mostJarsFlown = 0;
bool g_bonusPlayed = false;

// The game's own show of the held jars, watched.
class WatchedJarAward : public CanopicJarAwardManager {
 public:
  using CanopicJarAwardManager::CanopicJarAwardManager;
  void Update(double seconds) override {
    CanopicJarAwardManager::Update(seconds);
    g_mostJarsFlown = std::max(g_mostJarsFlown, GetAwards().size());
    if (GetState() == kBonus && GetBonusEmitter().GetEffectCount() > 0) g_bonusPlayed = true;
  }
};

// Made as the campaign map's maker makes its show: the campaign's jars by
// name, the jars the player holds.
std::unique_ptr<GameObject> MakeWatchedJarAward() {
  std::vector<std::string> names;
  if (const CampaignDataManager* data = GetCampaignDataManager())
    for (const CanopicJarInfo& jar : data->GetCanopicJarInfos()) names.push_back(jar.Name);
  std::vector<std::string> held;
  if (const StatsManager* stats = GetStatsManager()) held = stats->GetCanopicJars();
  return std::make_unique<WatchedJarAward>(std::move(names), std::move(held));
}

CampaignMap* TheCampaignMap() {
  TheGame* theGame = GetTheGame();
  auto* adventure = theGame ? dynamic_cast<AdventureCampaign*>(theGame->GetCurrentCampaign()) : nullptr;
  return adventure ? dynamic_cast<CampaignMap*>(adventure->GetMap()) : nullptr;
}

class AdventureCourse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProfileChunkCreator("Stats system", [] { return std::make_unique<RecordingStatsChunk>(); });
    game = new InProcessGame();
    // The end-of-stage jar show, watched.
    if (GetSceneLinks().makeCanopicJarAward) GetSceneLinks().makeCanopicJarAward = MakeWatchedJarAward;
    CampaignLevelSessionMaker made = GetCampaignLevelSessionMaker();
    GetCampaignLevelSessionMaker() = [made](std::unique_ptr<Scene> scene, int players, int stage, bool a, bool b) {
      g_lastScene = scene.get();
      return made(std::move(scene), players, stage, a, b);
    };
  }
  static void TearDownTestSuite() {
    delete game;
    game = nullptr;
  }

  // One frame of the game, then the checks every frame owes: a profile
  // written since the last frame reads back equal to the records in
  // memory, and the screens seen are noted.
  void Frame() {
    game->PumpAndFrame();
    ++frames;
    const Stack stack = game->Stack();
    if (stack != lastStack) {
      seen.insert(stack.empty() ? std::string() : stack.back());
      for (const std::string& name : stack) seen.insert(name);
      if (trace) std::printf("course: frame %ld: %s\n", frames, Join(stack).c_str());
      lastStack = stack;
    }
    CheckSavedProfile();
  }

  void CheckSavedProfile() {
    const ProfileSystem* profiles = GetProfileSystem();
    const ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
    const StatsManager* stats = GetStatsManager();
    if (!list || !stats) return;
    const fs::path file = list->GetNativeProfilePath(kPlayer);
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    if (error || written == lastSave) return;
    lastSave = written;
    ++saves;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const ProfileFileLayout layout = ParseProfileFile(text);
    ASSERT_TRUE(layout.damage.empty()) << "save " << saves << ": " << layout.damage;
    const auto chunk = layout.chunks.find("Stats system");
    ASSERT_NE(chunk, layout.chunks.end()) << "save " << saves << " has no statistics";
    ProfileInput input(std::string_view(text).substr(chunk->second.position, chunk->second.size));
    StatsChunkContents onDisk;
    std::string problem;
    ASSERT_TRUE(ReadStatsChunk(input, &onDisk, &problem)) << "save " << saves << ": " << problem;
    // The records as they stood in memory when the save wrote them.
    EXPECT_GT(g_writes, 0);
    EXPECT_TRUE(onDisk == g_written) << "save " << saves << " at frame " << frames
                                     << " does not read back as the records it wrote: "
                                     << Differences(onDisk, g_written);
  }

  // Runs frames, reading every page on, until `done` holds; fails naming
  // `what` when it did not within the patience.
  bool Until(const std::function<bool()>& done, const std::string& what) {
    for (int i = 0; i < kPatience; ++i) {
      if (done()) return true;
      if (HasFatalFailure()) return false;
      Answer();
      Frame();
    }
    ADD_FAILURE() << "not reached: " << what << "; the stack: " << Join(game->Stack());
    return false;
  }

  // What a player does on the screen on top: pages are read on with Return
  // once they take keys (once per page: the key goes again only when the
  // same page is still up a good while later), levels are won.
  void Answer() {
    const Stack stack = game->Stack();
    if (stack.empty()) return;
    const std::string& top = stack.back();
    if (stack != answeredStack) answeredFrame = -1;
    if (!game->AtRest()) return;
    const bool level = EndsWith(top, "_Hud");
    if (top == "Battle_Hud") {
      // The battle runs on the game's own clock.
      if (fast) game->Execute("ApplicationTimescale", "1");
      fast = false;
      if (auto* battle = dynamic_cast<SceneBattle*>(g_lastScene.load())) PushHolderHome(*battle);
      return;
    }
    if (!fast) game->Execute("ApplicationTimescale", "8");
    fast = true;
    if (level) {
      if (frames - answeredFrame > 30) {
        game->Execute("DestroyTrains", "");
        answeredStack = stack;
        answeredFrame = frames;
      }
      return;
    }
    if (top == "ArtifactMinigame" || top == "CampaignMapHud" || top == "CampaignMap" || top == "Transition" ||
        top == "CanopicJarAward")
      return;
    if (EndsWith(top, "_LevelIntro")) return;  // goes by itself
    if (top == "MainMenu" || top == "NewPlayer" || top == "ThankYouKindred" || top == "CampaignMapCity") return;
    if (answeredFrame >= 0 && frames - answeredFrame < 600) return;
    game->PressKey(SDLK_RETURN);
    answeredStack = stack;
    answeredFrame = frames;
  }

  bool OnMap() const { return game->StackIs({"CampaignMap", "CampaignMapHud"}) && game->AtRest(); }
  // The map has got ready after its return and takes the player's clicks,
  // as its travel button and its display's slots want.
  bool OnMapTakingInput() const {
    const CampaignMap* map = TheCampaignMap();
    return OnMap() && map && map->IsInputEnabled();
  }

  // Travels from the current city to `city` as the travel button does;
  // every level on the way is won.
  bool Travel(const std::string& city) {
    const StatsManager* stats = GetStatsManager();
    if (!Until([&] { return OnMapTakingInput(); }, "the map before travelling to " + city)) return false;
    Fire("DestinationSelected", "DestinationCity", city);
    return Until([&] { return stats->GetCurrentCity() == city && stats->GetDestinationCity().empty() && OnMap(); },
                 "arrived in " + city);
  }

  // Drags every piece of the artifact on the table home with the mouse.
  void Assemble(const std::string& artifactName) {
    const Artifact* artifact = GetArtifactsManager() ? GetArtifactsManager()->GetArtifact(artifactName) : nullptr;
    ASSERT_NE(artifact, nullptr) << artifactName;
    std::vector<fs::path> layers;
    for (const ArtifactFragment* fragment : artifact->GetFragments()) {
      fs::path layer = fs::path("data") / fragment->GetLayerTextureName();
      if (layer.extension().empty()) layer += ".png";
      layers.push_back(layer);
    }
    std::string why;
    const std::vector<testing::PieceDrag> drags = testing::PlanArtifactAssembly(layers, &why);
    ASSERT_EQ(drags.size(), layers.size()) << why;
    int width = 0, height = 0;
    SDL_GetWindowSize(game->Window(), &width, &height);
    for (const testing::PieceDrag& drag : drags) {
      if (trace)
        std::printf("course: piece from %.1f,%.1f to %.1f,%.1f (window %dx%d)\n", drag.press.x, drag.press.y,
                    drag.drop.x, drag.drop.y, width, height);
      const testing::WindowPoint from = testing::CanvasToWindow(drag.press, width, height);
      const testing::WindowPoint to = testing::CanvasToWindow(drag.drop, width, height);
      PointerTo(from.x, from.y);
      game->LeftButton(true, from.x, from.y);
      Frame();
      constexpr int kSteps = 12;
      for (int step = 1; step <= kSteps; ++step)
        PointerTo(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps);
      // Half a second of the game's own time: the piece grows by a step
      // per update to its full size under the pointer.
      const double held = GetCampaignGameTime();
      ASSERT_TRUE(Until([&] { return GetCampaignGameTime() - held > 0.5; }, "the piece grown"));
      game->LeftButton(false, to.x, to.y);
      Frame();
    }
  }

  // Moves the map's pointer with the mouse, a few pixels a frame, until its
  // hot spot is at `target` (map coordinates) or `done` holds. The hidden
  // system cursor is put back at the window's centre near the edges, so the
  // moves are made from wherever the pointer is.
  bool SteerScryer(const Vector2& target, const std::function<bool()>& done, const std::string& what) {
    // A few thousand frames cross the whole map.
    for (int i = 0; i < 5000; ++i) {
      if (done()) return true;
      if (HasFatalFailure()) return false;
      CampaignMap* map = TheCampaignMap();
      if (!map || !map->GetScryer()) break;
      const Vector2 away = target - map->GetScryer()->GetHotspot();
      if (trace && i % 300 == 0)
        std::printf("course: pointer at %.1f,%.1f, going to %.1f,%.1f\n", map->GetScryer()->GetHotspot().x,
                    map->GetScryer()->GetHotspot().y, target.x, target.y);
      // The view glides after the pointer, so that once it rests a pixel
      // across comes to a few units of the map: the pointer goes a part of
      // the way each frame and closes in without swinging past.
      auto step = [](float d, float part) { return static_cast<int>(std::clamp(d * part, -16.0f, 16.0f)); };
      // From where the pointer is now, which is not where the game last read
      // it once it has put the pointer back at the centre.
      int atX = 0, atY = 0;
      SDL_GetMouseState(&atX, &atY);
      game->WarpMouse(atX + step(away.x, 0.25f), atY + step(away.y, 0.5f));
      Frame();
    }
    ADD_FAILURE() << "not reached: " << what << "; the stack: " << Join(game->Stack());
    return false;
  }

  // Puts the pointer the game reads between events at a window point. The
  // offscreen window's pointer as SDL keeps it and the game's client area
  // need not line up: the difference seen is made up for.
  void PointerTo(int x, int y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      game->WarpMouse(x + pointerFixX, y + pointerFixY);
      Frame();
      PlatformInputSystem* input = GetInputSystem();
      if (!input) return;
      const std::pair<int, int> seen = input->GetInputPair(INPUT_MOUSE_X, INPUT_MOUSE_Y);
      if (seen.first == x && seen.second == y) return;
      pointerFixX += x - seen.first;
      pointerFixY += y - seen.second;
    }
    ADD_FAILURE() << "the pointer could not be put at " << x << ", " << y;
  }

  static InProcessGame* game;
  int pointerFixX = 0, pointerFixY = 0;
  bool fast = true;
  long frames = 0;
  long saves = 0;
  fs::file_time_type lastSave{};
  Stack lastStack, answeredStack;
  long answeredFrame = -1;
  std::set<std::string> seen;
  const bool trace = std::getenv("ZEMTI_COURSE_TRACE") != nullptr;
};

InProcessGame* AdventureCourse::game = nullptr;

TEST_F(AdventureCourse, ANewPlayerPlaysTheSampleAdventureToTheFinale) {
  ASSERT_TRUE(game->Started());
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto start = std::chrono::steady_clock::now();
  SeedRandom(44);
  game->Execute("CliffhangerTime", "0");
  game->Execute("Developer", "1");
  // The game's clock runs eight times as fast (each frame's step is still
  // capped): a timed survival level lasts its minute of game time.
  game->Execute("ApplicationTimescale", "8");
  testing::LogCapture log;

  // A new player: the name, the thanks, then the adventure on its map.
  ASSERT_TRUE(Until([&] { return game->StackIs({"MainMenu", "NewPlayer"}) && game->AtRest(); }, "the name box"));
  game->TypeText(kPlayer);
  Frame();
  game->PressKey(SDLK_RETURN);
  ASSERT_TRUE(Until([&] { return game->StackIs({"MainMenu", "NewPlayer", "ThankYouKindred"}) && game->AtRest(); },
                    "the thanks"));
  game->PressKey(SDLK_RETURN);
  Frame();
  const StatsManager* stats = GetStatsManager();
  ASSERT_NE(stats, nullptr);
  ASSERT_TRUE(Until([&] { return OnMapTakingInput(); }, "the map at Zemti"));
  EXPECT_EQ(stats->GetCurrentCity(), "Zemti");

  // Zemti to Memphis: the road's fragment and the city's make the Scryer's
  // Eye whole; its assembly table opens and is played with the mouse.
  const StatsManager& s = *stats;
  Fire("DestinationSelected", "DestinationCity", "Memphis");
  // The table comes up with its tutorial over it, read on first.
  ASSERT_TRUE(Until([&] { return game->StackIs({"ArtifactMinigame"}) && game->AtRest() && s.GetTutorialName().empty(); },
                    "the assembly table"));
  EXPECT_TRUE(s.IsCliffhangerPlayed()) << "the cliffhanger did not come after the first won level";
  EXPECT_FALSE(s.IsArtifactGiven("Scryer")) << "the artifact was given before its assembly";
  Assemble("Scryer");
  ASSERT_TRUE(Until([&] { return game->StackIs({"ArtifactMinigame", "ArtifactMinigameResults"}); },
                    "the assembled artifact's results"));
  EXPECT_TRUE(s.IsArtifactGiven("Scryer"));
  ASSERT_TRUE(Until([&] { return s.GetCurrentCity() == "Memphis" && OnMap(); }, "the map at Memphis"));

  // Memphis to Tyre: the first road's level without a fragment finds the
  // first sun disc (its page), the second gives a fragment of the Scarab.
  ASSERT_TRUE(Travel("Tyre"));
  ASSERT_TRUE(s.HasSunDisc("SunDisc1")) << "no sun disc was found on the way";
  EXPECT_TRUE(s.HasFragment("Scarab_fragment_02"));

  // The disc chosen in the map's slot (the slot's own event) reveals the
  // first thief on a road of the map.
  CampaignDataManager* data = GetCampaignDataManager();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(Until([&] { return OnMapTakingInput(); }, "the map at Tyre taking input"));
  game->Execute("Event", "CampaignMapArtifactSelected SunDiscOfAten");
  Frame();
  const Thief* thief = data->GetThief("thief1");
  ASSERT_NE(thief, nullptr);
  ASSERT_TRUE(thief->IsOnMap()) << "choosing the disc revealed no thief";
  const CampaignDataManager::PathInfo road = data->GetPathForPathSection(thief->GetPathSection());
  if (trace)
    std::printf("course: thief1 on %s (%s - %s)\n", thief->GetPathSection().c_str(), road.CityA.c_str(),
                road.CityB.c_str());
  EXPECT_FALSE(road.Name.empty()) << thief->GetPathSection() << " lies on no road";
  EXPECT_TRUE(s.IsThiefGiven("thief1"));

  // The disc placed in the city the thief walks to (the map's click on that
  // city with the disc chosen, given at the console): the thief keeps to
  // its road, and the player who reaches its section traps it there. Its
  // battle won, the captured-thief page hands over its jar, and its story
  // follows.
  const std::string trapCity = thief->GetDestinationCity();
  ASSERT_FALSE(trapCity.empty());
  game->Execute("MovePlayer", trapCity);
  Frame();
  ASSERT_TRUE(s.IsSunDiscPlacedAtCity(trapCity)) << "no disc was placed at " << trapCity;
  if (trace) std::printf("course: SunDisc1 placed at %s\n", trapCity.c_str());
  ASSERT_TRUE(Travel(trapCity));
  if (trace) std::printf("course: arrived in %s\n", trapCity.c_str());
  EXPECT_TRUE(s.IsThiefCaptured("thief1"));
  EXPECT_FALSE(thief->IsOnMap());
  // Back on the map the thief's jar is handed over: its box comes up over
  // the map once the map is ready, and is read on before the map takes
  // input again.
  ASSERT_TRUE(Until([&] { return seen.count("CanopicJars") > 0 && s.GetCanopicJarCount() == 1 && OnMapTakingInput(); },
                    "the thief's jar handed over"));
  const std::vector<std::string> jars = s.GetCanopicJars();
  EXPECT_EQ(jars, std::vector<std::string>{"CanopicJar01"});
  EXPECT_TRUE(s.IsSunDiscDisabled("SunDisc1"));
  EXPECT_TRUE(s.GetTrappedThief().empty());
  EXPECT_EQ(seen.count("thief1BattleStoryScreen"), 1u) << "the thief's story was not shown";
  EXPECT_EQ(seen.count("Battle_Hud"), 1u) << "the thief's battle was not played";

  // The scryer's search: an artifact of which a fragment has been given
  // while another still lies on the map is chosen in the map's slot, and
  // the pointer searches; moved there with the mouse, it reveals the
  // fragment, and over it the found fragment's map help shows.
  ASSERT_TRUE(Until([&] { return OnMap(); }, "the map after the thief's jar"));
  CampaignMap* map = TheCampaignMap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetMap(), nullptr);
  const ArtifactsManager* artifacts = GetArtifactsManager();
  ASSERT_NE(artifacts, nullptr);
  // Where each fragment still lying on the map lies: its city, or the
  // middle of its road's section.
  std::vector<std::pair<std::string, Vector2>> lyingAt;
  for (const CityInfo& city : data->GetCities()) {
    Vector2 point;
    if (map->GetMap()->GetNamedPoint(city.MapLocation, point)) lyingAt.emplace_back(city.ArtifactFragment, point);
  }
  for (const CampaignDataManager::PathSectionInfo& section : data->GetPathSections()) {
    const TrackSection* track =
        map->GetMap()->GetTrack() ? map->GetMap()->GetTrack()->FindSectionByName(section.MapPathSection) : nullptr;
    if (!track || track->GetVertices().empty()) continue;
    Vector3 mid;
    track->GetMidPoint(mid);
    lyingAt.emplace_back(section.ArtifactFragment, Vector2(mid.x, mid.y));
  }
  std::string lying, searched;
  Vector2 where;
  for (const auto& [name, point] : lyingAt) {
    const ArtifactFragment* fragment = artifacts->GetFragment(name);
    if (!lying.empty() || !fragment || !fragment->GetArtifact() || s.HasFragment(name)) continue;
    const std::string artifact = fragment->GetArtifact()->GetName();
    if (!s.HasAnyFragment(artifact)) continue;
    lying = name;
    searched = artifact;
    where = point;
  }
  ASSERT_FALSE(lying.empty()) << "no fragment of a started artifact lies on the map";
  std::vector<std::string> mapHelps;
  boost::signals2::scoped_connection helpSpy = EventSystem::Get().RegisterMainThreadHandler(
      "DisplayMapHelp", [&](const NamedParams& params) {
        std::string id;
        params.Get("MapHelpId", &id);
        mapHelps.push_back(id);
      });
  // Chosen once the map takes input; chosen again while the map getting
  // ready (the jar's page closing) still puts the pointer back to rest. A
  // fragment within the searching pointer's reach is revealed at once.
  ASSERT_TRUE(Until([&] { return OnMap() && map->IsInputEnabled(); }, "the map taking input"));
  ASSERT_TRUE(Until(
      [&] {
        if (map->GetScryer()->GetState() == 2 || s.HasFragment(lying)) return true;
        if (frames % 30 == 0) game->Execute("Event", "CampaignMapArtifactSelected " + searched);
        return false;
      },
      "the scryer searching with " + searched + " chosen"));
  if (!s.HasFragment(lying)) {
    EXPECT_GT(map->GetScryer()->GetDetectionRadius(), 32.0f);
  }
  ASSERT_TRUE(SteerScryer(where, [&] { return s.HasFragment(lying); }, lying + " found"));
  ASSERT_TRUE(SteerScryer(where, [&] { return (map->GetScryer()->GetHotspot() - where).Length() < 12.0f; },
                          "the pointer over " + lying));
  EXPECT_FALSE(s.IsFragmentGiven(lying)) << "a fragment found on the map is not yet given";
  ASSERT_TRUE(Until([&] { return std::count(mapHelps.begin(), mapHelps.end(), lying) > 0; },
                    "the found fragment's map help"));
  if (trace) std::printf("course: %s found by the scryer\n", lying.c_str());
  helpSpy.disconnect();
  game->Execute("Event", "CampaignMapResetArtifactSelection");
  Frame();

  // The other three jars (each given as the captured thieves' jars are),
  // then a classic-family stage's end on the next road: all four fly to the
  // display's markers and the full set's bonus effect plays.
  for (const char* jar : {"CanopicJar02", "CanopicJar03", "CanopicJar04"})
    game->Execute("Event", std::string("GiveCanopicJar ") + jar);
  Frame();
  ASSERT_EQ(s.GetCanopicJarCount(), 4);
  g_mostJarsFlown = 0;
  g_bonusPlayed = false;
  std::string next;
  for (const CityInfo& city : data->GetCities())
    if (next.empty() && city.Visible && !data->GetPathBetweenCities(s.GetCurrentCity(), city.Name).Name.empty())
      next = city.Name;
  ASSERT_FALSE(next.empty()) << "no road leads on from " << s.GetCurrentCity();
  ASSERT_TRUE(Travel(next));
  EXPECT_EQ(g_mostJarsFlown, 4u) << "the four jars did not fly at a stage's end";
  EXPECT_TRUE(g_bonusPlayed) << "the full set's bonus effect did not play";

  // Enough jars open the hidden road to Hotan once the map is back (after
  // a short wait, its sandstorm rises over the city).
  ASSERT_TRUE(Until([&] { return s.HasSeenHiddenPathRevealed() && OnMap(); }, "the hidden road revealed"));
  EXPECT_TRUE(data->GetCityInfo("Hotan").Visible);
  EXPECT_TRUE(data->GetPathInfo("Kashgar_Hotan").Visible);

  // The finale: from Kashgar (the developer's "GiveCity" stands for the
  // long way there), the hidden road's last section brings the first final
  // cinematic, then Hotan's own level "A_11_7" with the adventure's last
  // results page, then the second cinematic.
  game->Execute("GiveCity", "Kashgar");
  game->Execute("RefreshCampaignMap", "");
  Frame();
  ASSERT_EQ(s.GetCurrentCity(), "Kashgar");
  ASSERT_TRUE(Travel("Hotan"));
  auto* adventure = dynamic_cast<AdventureCampaign*>(GetTheGame()->GetCurrentCampaign());
  ASSERT_NE(adventure, nullptr);
  EXPECT_EQ(adventure->GetLastLevelName(), "A_11_7");
  EXPECT_EQ(seen.count("EndOfLevelAdventureFinal"), 1u) << "the final level's results were not shown";
  EXPECT_EQ(seen.count("FinalCinematic01"), 1u);
  EXPECT_EQ(seen.count("FinalCinematic02"), 1u);
  EXPECT_TRUE(s.HasViewedFinalCinematicPart1());
  EXPECT_TRUE(s.HasViewedFinalCinematicPart2());

  EXPECT_GT(saves, 5) << "the saves along the way were not seen";

  std::printf("course: %ld frames, %ld saves checked, %.1f s\n", frames, saves,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::printf("course: screens seen:");
  for (const std::string& name : seen) std::printf(" %s", name.c_str());
  std::printf("\n");
  for (const std::string& line : log.Errors()) ADD_FAILURE() << "logged in red: " << line;
}

}  // namespace
}  // namespace tesk
