// Fuzz target: the "Params" text of the battle's spawn events
// ("Battle_SpawnEnemyTrain", "Battle_SpawnPlayerTrain"), typed at the
// console or written in a level's script. The input is the text, read with
// defaults from its first bytes; the answer must keep its promise: a ball
// count within [0, kMaxSpawnBalls] and a finite velocity within
// [0, kMaxSpawnVelocity], read the same through the event's parameters.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/scenes/BattleSpawnParams.h"

using namespace tesk;

// The platform's input subsystem is linked into the program only; the
// scenes' library finds none here, as in its tests.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

void Check(const BattleSpawnRequest& request, const char* how) {
  if (request.count < 0 || request.count > kMaxSpawnBalls) fuzz::Fail("%s: ball count %d out of range", how, request.count);
  if (!std::isfinite(request.velocity) || request.velocity < 0.0f || request.velocity > kMaxSpawnVelocity) {
    fuzz::Fail("%s: velocity %g out of range", how, static_cast<double>(request.velocity));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  const std::string text(fuzz::AsText(data, size));
  const BattleSpawnRequest defaults{20, 300.0f};
  const BattleSpawnRequest read = ReadBattleSpawnParamsText(text, defaults);
  Check(read, "text");
  NamedParams params;
  params.Set("Params", text);
  const BattleSpawnRequest viaEvent = ReadBattleSpawnRequest(params, defaults);
  Check(viaEvent, "event");
  if (viaEvent.count != read.count || viaEvent.velocity != read.velocity) {
    fuzz::Fail("the event's parameters read differently from the text");
  }
  return 0;
}
