#include "engine/core/Random.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tesk {
namespace {
// A 32-bit linear congruential generator whose upper bits give the 15-bit
// result. Unseeded, a thread starts as if seeded with 1.
thread_local unsigned int t_state = 1;
}  // namespace

void SeedRandom(unsigned int seed) { t_state = seed; }

void SeedRandomFromTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  SeedRandom(static_cast<unsigned int>(now ^ (now >> 32) ^ thread));
}

int Random() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7fffu);
}

}  // namespace tesk
