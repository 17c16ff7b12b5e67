#pragma once
// What a player does in the adventure with the mouse and the keys, on the
// built game driven under X (DrivenGame) in its 1024 x 768 window: the map's
// pointer walked onto a city to open its panel, an artifact's pieces dragged
// home on the assembly table, and a whole journey played from the travel
// button to the map again (every level won with the developer's "Destroy
// Trains" key, or by aiming with the mouse; every page read on). The
// adventure's own end-to-end tests (the first roads, the whole adventure) and
// the walkthrough share them:
//
//   const MapPoint zemti = CityPoint(data, "Zemti");
//   ASSERT_NO_FATAL_FAILURE(OpenCityPanel(game, {zemti.x + 50, zemti.y + 50}, CityPoint(data, "Memphis")));
//   game.Keys("Return");  // "Travel"
//   JourneyReport report;
//   ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &report));
//
// Functions that check what they see report through gtest assertions: call
// them inside ASSERT_NO_FATAL_FAILURE.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "app/tests/ScreenAimer.h"
#include "app/tests/TallyJars.h"
#include "testing/ArtifactAssembly.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {

// The adventure's map with its display, and the city panel over them.
extern const std::vector<std::string> kAdventureMap;
extern const std::vector<std::string> kAdventureCityPanel;

// The words of a data file (a screen file, the campaign map's files):
// comments left out, a quoted string one word (without its quotes), each
// brace a word of its own.
std::vector<std::string> DataFileWords(const std::string& text);

// Where a screen's button lies, read from the screen files of the data
// folder ("UIScreens/*.txt" and "UIScreenLayout.txt"): the canvas centre of
// the button `widget`, or of the screen's default widget when that is a
// button (else its first button); nothing when the screen or button is not
// there. A player clicks it with the mouse:
//
//   ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, dataFolder, "HowToPlayClassic"));
std::optional<CanvasPoint> ButtonOf(const std::filesystem::path& dataFolder, const std::string& screen,
                                    const std::string& widget = "");
// Where a screen's widget of any kind lies, read the same way: its box in
// canvas units and its style's name; nothing when it is not there.
std::optional<CanvasBox> WidgetBoxOf(const std::filesystem::path& dataFolder, const std::string& screen,
                                     const std::string& widget);
// Once the screen is on top and at rest, clicks that button (the pointer
// moved there first) and waits until the screen is no longer on top: the
// click was taken.
void ClickButtonOf(DrivenGame& game, const std::filesystem::path& dataFolder, const std::string& screen,
                   const std::string& widget = "");
// The same click at a point of the screen, in canvas units.
void ClickOn(DrivenGame& game, const std::string& screen, CanvasPoint at);
// Where the message box's only button stands (a box that says something,
// with "OK" alone): in the middle of its two buttons' places.
std::optional<CanvasPoint> LoneButtonOfMessageBox(const std::filesystem::path& dataFolder);

// A first start by mouse, from the intro on the screen: the intro's button
// clicked, `name` typed into the new player's box and "Easy" clicked (the
// box's "Ok" is left to the caller, who may picture the box first).
void NewPlayerOnEasyByMouse(DrivenGame& game, const std::filesystem::path& dataFolder, const std::string& name);

// The help window's and the city panel's parchment, against the map's sand.
bool IsParchment(const Rgb& p);

// Moves the mouse by (dx, dy) pixels in steps a frame can take, each
// answered by the game before the next (the map reads the mouse's own
// motion).
void MoveMouseInSteps(DrivenGame& game, int dx, int dy);

// Takes screenshots into `png` until the parchment shows at the pixel.
bool ParchmentAt(DrivenGame& game, const std::filesystem::path& png, int x, int y);

// From the map with the pointer at rest beside the current city: the
// pointer taken to the screen's left edge, then to where the city lies left
// of it once the view rests, and walked right in short steps, clicking,
// until the city's panel opens (a click beside a city does nothing). The
// pointer rests at the current city's point + (50, 50) after the map's
// start, given as `pointer` (map points: x right, y down).
struct MapPoint {
  float x = 0.0f, y = 0.0f;
};
// The map point of a city in the data folder's campaign map.
MapPoint CityPoint(const std::filesystem::path& dataFolder, const std::string& city);
void OpenCityPanel(DrivenGame& game, MapPoint pointer, MapPoint city);

// Where a city lies in the window (client pixels) once the view has come
// to rest with the pointer over it, as after OpenCityPanel.
WindowPoint CityInWindow(MapPoint city);

// MoveMouseInSteps on the adventure's map, step by step while the map is
// all there is: false as soon as another screen has come over it (the system cursor
// then shows and stops at the window's edge, where a relative move is never
// answered).
bool MoveOnMapInSteps(DrivenGame& game, int dx, int dy);
// The pointer taken to the visible map's top left corner, wherever it was
// (it is kept on the visible canvas, the view glides to the map's left
// end): its centre then lies at canvas (113.75, 0). False when a screen
// came over the map on the way.
bool PointerToTopLeft(DrivenGame& game);
// From anywhere on the map at rest: the pointer taken to the top left
// corner, then walked onto `city` as OpenCityPanel does, but reporting
// instead of failing: true once the panel is open. A walk that found no
// panel (the map not yet taking clicks, a spoken help holding the journeys,
// a first click that placed a chosen sun disc) may be tried again.
bool TryOpenCityPanel(DrivenGame& game, MapPoint city);
// From anywhere on the map: the pointer taken to the top left corner, along
// the top to above a button of the map's display ("CampaignMapHud", read
// from the data's screen files), straight down onto it (so that only that
// button is hovered) and, once the screens are at rest, clicked. False when
// a screen came over the map before the click.
bool ClickMapDisplayButton(DrivenGame& game, const std::filesystem::path& dataFolder, const std::string& widget);

// Drags every piece of the artifact on the table home: each pressed on one
// of its texels, carried in short moves, held until it has grown to full
// size over its place (seen in pictures: no key may reach the game while the
// button is held) and let go where that texel lies in the whole artifact.
// `heldPicture` gets the first piece held over its place.
void AssembleArtifact(DrivenGame& game, const std::filesystem::path& dataFolder, const std::string& prefix,
                      int fragments, const std::filesystem::path& scratch, const std::filesystem::path& heldPicture);

struct JourneyReport {
  // Each adventure tally as read: the display under it (the level's mode)
  // and its canopic jar row.
  struct Tally {
    std::string hud;
    TallyJars jars;
  };
  // Each level as its play began: its display and how many of its jar
  // slots showed a jar (-1: a display without them).
  struct LevelStart {
    std::string hud;
    int jarsShown = -1;
  };
  std::vector<Tally> talliesRead;
  std::vector<LevelStart> levelStarts;
  int tallies = 0;
  int fragmentPages = 0;  // "ArtifactFragmentReceived" pages read
  int assembled = 0;
  int jarAwards = 0;      // canopic jar award screens seen
  int finalResults = 0;   // the adventure's last results page read
  std::vector<std::string> screens;  // every top screen met, in order, once each
  // By mouse: the tries each won level took (1: won at the first), and
  // what the aiming did over all of them.
  std::vector<int> tries;
  MousePlayReport play;
};

struct Journey {
  // The artifact the journey completes (its layer pictures'
  // prefix and fragment count); empty when none is expected.
  std::string artifactPrefix;
  int artifactFragments = 0;
  std::filesystem::path dataFolder;  // the game's data folder
  std::filesystem::path scratch;     // where pictures go
  // How long the journey may stay on one stack of screens (a level's play
  // among them) before it counts as stuck.
  std::chrono::seconds limit{900};
  // Called with a name when a stage worth a picture is on the screen
  // ("first-level", "minigame-held", "minigame-completed", "jar-award",
  // "fragment-page", "tally"): takes it (the game waits meanwhile).
  std::function<void(const std::string&)> picture;
  // Called on each tally once it takes input, with its count (1 for the
  // first); it must leave the tally ("Next level"). Without it Return does.
  std::function<void(int)> onTally;
  unsigned seed = 43;
  // Every page, tutorial, story and tally read on with a click on its
  // button, as a player with the mouse does, instead of Return; a click
  // that is not taken fails the journey.
  bool byMouse = false;
  // By mouse, the levels are played by aiming at what the player sees
  // (PlayLevelByMouse); a lost level is tried again ("Play again") until
  // this many tries were lost. The aim is no perfect player, and a busy
  // machine can make it lag the train, so a level can take several tries.
  // `keepLooks`, if not empty, gets a few of the frames the aiming looked
  // at.
  int tries = 6;
  std::filesystem::path keepLooks;
  // By mouse, the levels are still won with the developer's F3 (every page
  // and box is clicked all the same).
  bool levelsByKey = false;
  // The screen at which the journey stops as soon as it is on top (a test
  // that ends the game there); empty: on to the map.
  std::string stopAt;
};

// From the travel button on: every level on the way won and tallied (shots
// at random places, then the developer's F3, bound to "DestroyTrains"; by
// mouse, played by aiming at what the player sees, a lost level tried
// again), every page read on with Return (or its button clicked), the
// artifact assembled on its table, until the map is back after at least one
// tally (or the journey's `stopAt` screen comes).
void PlayJourney(DrivenGame& game, const Journey& journey, JourneyReport* report);

}  // namespace tesk::testing
