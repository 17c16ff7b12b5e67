#include "engine/fx/anim/AnimPlayback.h"

#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeSystem.h"

namespace tesk {

AnimPlayback::AnimPlayback(AnimSequence* sequence_, Clock* clock_) : sequence(sequence_), clock(clock_) {
  if (!clock) {
    if (PlatformTimeSystem* timeSystem = GetTimeSystem()) clock = timeSystem->GetApplicationClock();
  }
}

void AnimPlayback::Update() {
  if (sequence && sequence->IsOnLastFrame(time)) playing = false;
  if (playing && clock) time += clock->GetLastStep();
}

void AnimPlayback::RandomizeStartTime() {
  if (!sequence || !sequence->HasFrames()) return;
  const float rate = sequence->GetPlaybackRate();
  // A picture that never changes has no frame to start at but the first.
  if (!(rate > 0.0f)) {
    time = 0.0;
    return;
  }
  time = static_cast<double>(Random() % static_cast<int>(sequence->GetFrameCount())) / rate;
}

}  // namespace tesk
