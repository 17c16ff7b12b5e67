#pragma once
// InputChannel: one input (or output) of a device: its code, the current
// value and the value before the last change, the range of an axis or
// output (buttons keep 0..0) and, for outputs only, a change callback. A
// channel is shared by pointer between its device and every reader, so a
// reader keeps the channel alive and always sees its latest value.
//
//   std::shared_ptr<InputChannel> x = inputSystem->GetChannel(INPUT_MOUSE_X);
//   int moved = x ? x->currentValue - x->previousValue : 0;
//   motor->SetValue(40000);   // outputs: calls the callback, then stores
//
// Devices write input values with InputDevice::SetChannelValue; SetValue is
// the write path for outputs and does nothing on a channel without callback.

#include <functional>
#include <memory>

namespace tesk {

class InputChannel {
 public:
  using ChangeCallback = std::function<void(int newValue)>;

  InputChannel(int code, ChangeCallback callback)
      : code(code), onChange(std::move(callback)) {}

  // Calls the callback with the value first, then stores it (previous =
  // current, current = value). Without a callback nothing happens at all.
  void SetValue(int value) {
    if (!onChange) return;
    onChange(value);
    previousValue = currentValue;
    currentValue = value;
  }

  int code;
  int currentValue = 0;
  int previousValue = 0;
  int minimum = 0;
  int maximum = 0;
  ChangeCallback onChange;
};

using InputChannelPtr = std::shared_ptr<InputChannel>;

}  // namespace tesk
