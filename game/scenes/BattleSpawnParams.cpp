/*
 * Turns a battle spawn event's parameters into a ball count and a velocity, taking them either
 * from typed named values or from a two-token text. Every value passes through Clamped. Clamped
 * maps NaN to the level's default, and maps a value out of range to the nearer bound, logging in
 * orange. ToNumber turns each text token into a double, or into NaN when the token is not a whole
 * number, so bad text ends up with the default.
 */
#include "game/scenes/BattleSpawnParams.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/math/Rgba.h"

namespace tesk {

namespace {

const Rgba kOrange(255, 128, 0, 255);

// NaN is tested first because every comparison with NaN is false, so it would slip past the range
// test below; an infinity does fail the test and takes its side's bound, e.g. +inf with high 250
// gives 250.
double Clamped(double value, double low, double high, double fallback, const char* what) {
  if (std::isnan(value)) {
    LogSystem::Get().LogColored(kOrange, "Battle spawn %s is not a number, using %g.\n", what, fallback);
    return fallback;
  }
  if (value < low || value > high) {
    // Example: a count of 300 against [0, 250] logs and returns 250; -3 returns 0.
    const double bound = value < low ? low : high;
    LogSystem::Get().LogColored(kOrange, "Battle spawn %s %g is out of range [%g, %g], using %g.\n", what, value,
                                low, high, bound);
    return bound;
  }
  return value;
}

// The token as a number; NaN when it is none.
double ToNumber(const std::string& token) {
  // An empty token is treated as not a number, so its value falls back to the default.
  if (token.empty()) return std::nan("");
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(token.c_str(), &end);
  // No digits consumed, or text left after the number, counts as not a number: "20x" gives NaN and
  // so the default, while "inf" parses as infinity and is clamped to the bound.
  if (end == token.c_str() || *end != '\0') return std::nan("");
  return value;
}

}  // namespace

int ClampSpawnBalls(double count, int fallback) {
  // Fractions are cut toward zero, as the integer conversion does.
  if (std::isfinite(count)) count = std::trunc(count);
  return static_cast<int>(Clamped(count, 0.0, kMaxSpawnBalls, fallback, "ball count"));
}

float ClampSpawnVelocity(double velocity, float fallback) {
  return static_cast<float>(Clamped(velocity, 0.0, kMaxSpawnVelocity, fallback, "velocity"));
}

BattleSpawnRequest ReadBattleSpawnParamsText(const std::string& text, const BattleSpawnRequest& defaults) {
  // Starts from the defaults, so a missing second token leaves the default velocity in place.
  BattleSpawnRequest request = defaults;
  std::string tokens[2];
  try {
    ParseBuffer buffer(text, "unnamed", ParseBuffer::kThrowSyntaxErrors);
    // At most two tokens are read; anything after the velocity is ignored.
    for (std::string& token : tokens) {
      if (buffer.IsAtEnd()) break;
      token = buffer.ReadToken();
    }
  } catch (const SyntaxErrorException&) {
    // What was read before the fault still counts.
  }
  // Example: "20 400" gives count 20 and velocity 400; "abc 400" keeps the default count and takes
  // velocity 400.
  if (!tokens[0].empty()) request.count = ClampSpawnBalls(ToNumber(tokens[0]), defaults.count);
  if (!tokens[1].empty()) request.velocity = ClampSpawnVelocity(ToNumber(tokens[1]), defaults.velocity);
  return request;
}

BattleSpawnRequest ReadBattleSpawnRequest(const NamedParams& params, const BattleSpawnRequest& defaults) {
  int count = 0;
  // The typed form wins over "Params". Without NumberOfBalls, a SpawnVelocity alone is ignored.
  // The count arrives as an int here, so it never needs truncating and is never NaN.
  if (params.Get("NumberOfBalls", &count) == NamedParams::kFound) {
    BattleSpawnRequest request = defaults;
    request.count = ClampSpawnBalls(count, defaults.count);
    float velocity = 0.0f;
    if (params.Get("SpawnVelocity", &velocity) == NamedParams::kFound) {
      request.velocity = ClampSpawnVelocity(velocity, defaults.velocity);
    }
    return request;
  }
  std::string text;
  // The text is looked up as a std::string first, then as a C string. A null pointer is skipped,
  // leaving the defaults.
  if (params.Get("Params", &text) == NamedParams::kFound) return ReadBattleSpawnParamsText(text, defaults);
  const char* chars = nullptr;
  if (params.Get("Params", &chars) == NamedParams::kFound && chars) return ReadBattleSpawnParamsText(chars, defaults);
  return defaults;
}

}  // namespace tesk
