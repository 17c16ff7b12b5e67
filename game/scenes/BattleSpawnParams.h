#pragma once
// What a battle spawn event asks for: a number of balls and a velocity,
// given as "NumberOfBalls" (int) with "SpawnVelocity" (float), or as the
// console text "Params" ("20 400": count, then velocity). Either form is
// range-checked: a count outside [0, kMaxSpawnBalls] or a velocity outside
// [0, kMaxSpawnVelocity] is clamped into it (orange log line), a value that
// is not a number keeps the level's default, and an infinite one takes the
// bound on its side.
//
//   BattleSpawnRequest r = ReadBattleSpawnRequest(params, {level.balls, level.velocity});
//   SpawnBattleTrain(PLAYER_NONE, -1, -r.velocity, r.count);

#include <string>

namespace tesk {

class NamedParams;

struct BattleSpawnRequest {
  int count = 0;
  float velocity = 0.0f;
};

constexpr int kMaxSpawnBalls = 250;
constexpr float kMaxSpawnVelocity = 5000.0f;

// The request of the event's parameters; `defaults` where they say nothing.
BattleSpawnRequest ReadBattleSpawnRequest(const NamedParams& params, const BattleSpawnRequest& defaults);
// The request of a "Params" text.
BattleSpawnRequest ReadBattleSpawnParamsText(const std::string& text, const BattleSpawnRequest& defaults);
// The count and velocity brought into range (the rules above).
int ClampSpawnBalls(double count, int fallback);
float ClampSpawnVelocity(double velocity, float fallback);

}  // namespace tesk
