#pragma once
// MasterLimiter: the last stage of the mix. However many voices play at full
// volume, no output sample leaves the mixer above the ceiling: a frame that
// would pass it lowers the master gain at once just enough, and the gain
// comes back to 1 over a fraction of a second. Quiet mixes pass untouched,
// sample for sample.
//
//   MasterLimiter limiter(44100);
//   limiter.Process(stereoFrames, frameCount);   // in place, after mixing
//
// Internal to the sound layer.

namespace FMOD::detail {

class MasterLimiter {
 public:
  // The highest magnitude a sample leaves with.
  static constexpr float kCeiling = 0.98f;
  // The time the gain takes to come back most of the way (1 - 1/e) to 1.
  static constexpr double kReleaseSeconds = 0.15;

  explicit MasterLimiter(int rate);

  // Scales the interleaved stereo frames in place.
  void Process(float* stereo, unsigned frames);
  float Gain() const { return m_gain; }

 private:
  float m_gain = 1.0f;
  float m_release;
};

}  // namespace FMOD::detail
