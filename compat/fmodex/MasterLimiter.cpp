/*
 * Scales each frame just enough to stay under kCeiling; while the gain is below 1 it moves back
 * toward 1 by a fixed fraction of the gap per frame.
 */
#include "compat/fmodex/MasterLimiter.h"

#include <algorithm>
#include <cmath>

namespace FMOD::detail {

MasterLimiter::MasterLimiter(int rate)
    : m_release(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1))))) {}

void MasterLimiter::Process(float* stereo, unsigned frames) {
  for (unsigned i = 0; i < frames; ++i) {
    float& left = stereo[i * 2];
    float& right = stereo[i * 2 + 1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    if (peak * m_gain > kCeiling) m_gain = kCeiling / peak;
    if (m_gain < 1.0f) {
      left *= m_gain;
      right *= m_gain;
      m_gain = std::min(1.0f, m_gain + (1.0f - m_gain) * m_release);
    }
  }
}

}  // namespace FMOD::detail
