#pragma once
// InputChannelRef: holds on to one channel of the input system and maps its
// integer range onto a float range its owner chooses, e.g. a stick as -1..1,
// a trigger as 0..1, a vibration motor written as 0..1. A mapped value inside
// [deadZoneLow, deadZoneHigh] reads 0. The reference can be pointed at the
// same input of another device; when a lookup finds no channel the reference
// is unbound (reads 0, ignores writes) and forgets its input.
//
//   InputChannelRef stick(INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f);
//   float x = stick.GetValue();
//   InputChannelRef motor(INPUT_PAD_LEFT_MOTOR, 0.0f, 1.0f);
//   motor.SetOutput(0.5f);
//
// A channel without a range (buttons, keys: minimum = maximum) maps every
// value to the output minimum.

#include "engine/platform/input/InputChannel.h"

namespace tesk {

class InputChannelRef {
 public:
  InputChannelRef(int code, float outputMinimum, float outputMaximum, int deviceIndex = -1);

  // Looks the channel up in the running input system (device -1: any).
  void Bind(int code, int deviceIndex);
  // The same input on another device; nothing when unbound.
  void SetDevice(int deviceIndex);
  // Binds to a channel directly (or unbinds with an empty pointer).
  void SetChannel(InputChannelPtr channel) { m_channel = std::move(channel); }

  bool IsBound() const { return m_channel != nullptr; }
  const InputChannelPtr& GetChannel() const { return m_channel; }

  // 0 when unbound, else MapValue of the channel's current value.
  float GetValue() const;
  float MapValue(float raw) const;
  // Writes (maximum - minimum) * x + minimum, truncated and kept inside the
  // channel's range, through InputChannel::SetValue. Nothing when unbound.
  void SetOutput(float x);

  float deadZoneLow = 0.0f;
  float deadZoneHigh = 0.0f;
  float outputMinimum;
  float outputMaximum;

 private:
  InputChannelPtr m_channel;
};

}  // namespace tesk
