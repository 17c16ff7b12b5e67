// Channel references look their channel up through the input subsystem
// object, which this platform library defines.

#include "engine/platform/input/InputChannelRef.h"

#include <cmath>

#include "engine/platform/input/InputSubsystem.h"

namespace tesk {

InputChannelRef::InputChannelRef(int code, float outputMinimum, float outputMaximum,
                                 int deviceIndex)
    : outputMinimum(outputMinimum), outputMaximum(outputMaximum) {
  Bind(code, deviceIndex);
}

void InputChannelRef::Bind(int code, int deviceIndex) {
  const PlatformInputSystem* input = GetInputSystem();
  // The reference stays unbound (null) when no input system exists or the system has no such
  // channel; every reading of an unbound reference gives 0.
  m_channel = input ? input->GetChannel(code, deviceIndex) : nullptr;
}

void InputChannelRef::SetDevice(int deviceIndex) {
  // Keeps the channel's code and looks it up again on the new device; an unbound reference stays
  // unbound.
  if (m_channel) Bind(m_channel->code, deviceIndex);
}

float InputChannelRef::GetValue() const {
  return m_channel ? MapValue(static_cast<float>(m_channel->currentValue)) : 0.0f;
}

float InputChannelRef::MapValue(float raw) const {
  if (!m_channel) return 0.0f;
  const double lo = m_channel->minimum;
  const double hi = m_channel->maximum;
  // An empty raw range would divide by zero, so it maps to outputMinimum.
  if (hi == lo) return outputMinimum;
  // Maps the channel range linearly onto the output range: raw 128 in 0..255 onto -1..1 gives -1 +
  // 2 × 128 / 255 ≈ 0.0039, which is then zeroed if it falls inside the dead zone.
  const float r = static_cast<float>(outputMinimum + (static_cast<double>(outputMaximum) - outputMinimum) *
                                                         (raw - lo) / (hi - lo));
  if (deadZoneLow <= r && r <= deadZoneHigh) return 0.0f;
  return r;
}

void InputChannelRef::SetOutput(float x) {
  if (!m_channel) return;
  const double lo = m_channel->minimum;
  const double hi = m_channel->maximum;
  // x is a fraction of the channel's own range: 0..255 with x 0.5 gives 127.5, which is clamped
  // and then truncated to 127; NaN gives the minimum.
  double value = (hi - lo) * x + lo;
  if (std::isnan(value) || value < lo) value = lo;
  if (value > hi) value = hi;
  m_channel->SetValue(static_cast<int>(value));
}

}  // namespace tesk
