#pragma once
// A player with the mouse in a level, from what a frame shows: the loaded
// ball's colour on the shooter at the bottom of the play field and the
// next one's beside it, the balls on the track (strongly coloured spheres
// over sand and track), and where the shooter had best stand to fire
// straight up: under a ball of the loaded colour that a shot reaches first
// and that has a neighbour of its colour (a run of three), else under one
// of the loaded colour alone; else the next ball is swapped in when it
// fits better; else the shot goes where it harms least (a column with no
// ball, else where the shooter stands).
//
//   const PlayfieldSight sight = ReadPlayfield(frame);
//   const AimChoice aim = ChooseAim(sight);
//   if (aim.kind == AimChoice::kFire && std::abs(aim.x - sight.shooterX) <= kAimedWithin) fire...
//
// PlayLevelByMouse drives the game with it (DrivenGame): looks at a fresh
// frame, slides the shooter with the mouse's own motion, fires with the
// left button and swaps with the right one, until the level is over.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"

namespace tesk::testing {

class DrivenGame;

enum class BallColour { kNone, kRed, kYellow, kGreen, kBlue, kPurple };
const char* NameOf(BallColour colour);

// The ball colour a pixel shows, by hue, for strong colours only: the
// sand, the track, the water, the shooter's gold, text and the white of a
// highlight are kNone.
BallColour BallColourOf(int r, int g, int b);

struct SeenBall {
  float x = 0.0f, y = 0.0f;  // centre, window pixels
  BallColour colour = BallColour::kNone;
};

struct PlayfieldSight {
  // Whether the shooter with a loaded ball was found, and that ball's
  // centre. The next ball is kNone when it could not be told.
  bool shooterSeen = false;
  float shooterX = 0.0f, shooterY = 0.0f;
  BallColour loaded = BallColour::kNone, next = BallColour::kNone;
  // The loaded ball is a wild one (white with a band of every colour): it
  // matches any ball.
  bool wild = false;
  // The balls above the shooter, its own left out.
  std::vector<SeenBall> balls;
};

// Reads a frame of a level (RGB or RGBA, the game window's client area).
// The shooter is known by the next ball's two small copies beside it: it is
// not seen between a shot and its next ball, nor half out of the window.
PlayfieldSight ReadPlayfield(const ImageData& frame);

// How near its aim the shooter must stand to fire (window pixels).
constexpr float kAimedWithin = 5.0f;

struct AimChoice {
  enum Kind { kWait, kFire, kSwap } kind = kWait;
  float x = 0.0f;  // where to stand and fire (kFire)
  // What the shot meets: 2 a ball of its colour with a neighbour of that
  // colour, 1 a ball of its colour, 0 nothing (it flies off), -1 another
  // colour.
  int value = -1;
};

// The ball a shot from x meets first, if any.
std::optional<SeenBall> FirstBallAbove(const PlayfieldSight& sight, float x);

// How fast a shot flies up (window pixels a second).
constexpr float kShotSpeed = 800.0f;

// The balls of `now` where they will be when a shot fired `secondsAhead`
// after `now` was seen reaches their height, each rolling on as it rolled
// since `before` (seen `secondsBetween` earlier; a ball is taken for the
// nearest ball of its colour there). A ball not seen before stays.
PlayfieldSight Foreseen(const PlayfieldSight& now, const PlayfieldSight& before, float secondsBetween,
                        float secondsAhead);

// Where to fire, in a frame `width` pixels wide.
AimChoice ChooseAim(const PlayfieldSight& sight, float width = 1024.0f);

// What PlayLevelByMouse did.
struct MousePlayReport {
  int looks = 0, shots = 0, swaps = 0, moves = 0;
  std::chrono::milliseconds lookTime{0};  // asking for fresh frames and reading them
};

// While the level's play screen (`playing`, the stack the game reports) is
// on top: looks at a fresh frame, slides the shooter toward the aim with
// the mouse's own motion, fires (left button) once it stands there, swaps
// (right button) when the next ball fits better. Returns when the stack is
// something else (the level won, lost or paused) or after `limit`; false
// when the game stopped answering. `keep`, if not empty, is a folder that
// gets a few of the frames it looked at (the first, and every 50th).
bool PlayLevelByMouse(DrivenGame& game, const std::vector<std::string>& playing, std::chrono::seconds limit,
                      MousePlayReport* report, const std::filesystem::path& keep = {});

}  // namespace tesk::testing
