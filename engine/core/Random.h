#pragma once
// The game's random numbers: a seedable generator with results 0..32767,
// the range every probability and random pick in the game data is written
// for. Each thread has its own state (a thread seeds it when it starts), so
// loader threads never disturb the main thread's sequence; tests seed it to
// get repeatable runs.
//
//   SeedRandom(1234);
//   int roll = Random();          // 0..kRandomMax
//   int pick = Random() % count;

namespace tesk {

constexpr int kRandomMax = 32767;

// Sets this thread's generator state.
void SeedRandom(unsigned int seed);

// Seeds this thread's generator from the current time (and the thread, so
// two threads started in the same second differ).
void SeedRandomFromTime();

// Next value in 0..kRandomMax.
int Random();

}  // namespace tesk
