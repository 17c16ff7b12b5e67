#pragma once
// AnimPlayback: one running use of an animation sequence, a time in seconds
// advanced by a clock's frame step. Handed out and advanced once per frame
// by the animation registry (AnimSystem::CreateAnimInstance); the caller
// draws the sequence's frame at the playback's time, restarts it by setting
// the time to 0, freezes it by clearing `playing`, and gives it back with
// AnimSystem::DestroyAnimInstance.
namespace tesk {

class AnimSequence;
class Clock;

class AnimPlayback {
 public:
  // A null clock follows the time system's application clock.
  AnimPlayback(AnimSequence* sequence, Clock* clock);

  // One frame: stops on the last frame of a sequence that does not loop,
  // else adds the clock's last step to the time.
  void Update();
  // Starts at a random frame (time 0 for a sequence whose rate is 0).
  void RandomizeStartTime();

  double time = 0.0;
  AnimSequence* sequence = nullptr;
  bool playing = true;
  Clock* clock = nullptr;
};

}  // namespace tesk
