#include "engine/fx/anim/AnimPlayback.h"

#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/core/app/Subsystem.h"

namespace tesk {

AnimPlayback::AnimPlayback(AnimSequence* sequence_, Clock* clock_) : sequence(sequence_), clock(clock_) {
  if (!clock) {
    // The time system is found by its name: the platform layer makes it.
    SubsystemBaseParent* time = SubsystemBaseParent::FindObjectByName("Time System");
    if (auto* system = time ? dynamic_cast<PlatformTimeSystem*>(time->GetImplementation()) : nullptr) {
      clock = system->GetApplicationClock();
    }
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
