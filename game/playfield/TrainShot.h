#pragma once
// TrainShot: what a train reads of a flying shot when it tests the shot
// against its pieces and turns a hit into a new piece. The scene fills one
// from its projectile each frame:
//
//   TrainShot shot{ammo.GetPosition(), ammo.GetVelocity(), ammo.GetRadius(), ammo.GetPlayer(),
//                  ammo.GetFlavor(), ammo.GetReflectorsHit(), ammo.GetMatchCheck()};
//   float seconds = dt;
//   if (TrainPiece* hit = train.EvaluateShot(shot, seconds)) train.InsertShotBall(shot, hit);
//
// matchCheck: 0 the new piece is never checked for matches (a force ball the
// battle scene spawns), 1 it is checked on every frame of its roll-in, 2 it
// is checked only when the shooter's player may break that train.

#include "engine/core/math/Vector2.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Players.h"

namespace tesk {

struct TrainShot {
  Vector2 position;          // canvas units
  Vector2 velocity;          // canvas units per second
  float radius = 16.0f;
  Players player = PLAYER_1;
  GamePieceFlavor flavor;
  int reflectorsHit = 0;     // reflectors it bounced off before the hit
  int matchCheck = 1;
};

}  // namespace tesk
