#pragma once
// InputDevice: base of every input device (keyboard, mouse, pad). A device
// keeps its inputs as channels keyed by input code, reads its state into
// them when polled, and hands out the events it produced since the last
// call. Every device gets a process-wide id (0, 1, 2, ... in construction
// order) that its events carry.
//
//   class Pad : public InputDevice {
//     Pad() { AddChannel(INPUT_PAD_LEFT_TRIGGER); SetChannelRange(INPUT_PAD_LEFT_TRIGGER, 0, 255); }
//     void Poll() override { SetChannelValue(INPUT_PAD_LEFT_TRIGGER, ReadTrigger()); }
//     ...
//   };

#include <cstddef>
#include <map>
#include <vector>

#include "engine/platform/input/InputChannel.h"
#include "engine/platform/input/InputEvent.h"

namespace tesk {

class InputDevice {
 public:
  InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;
  // Channels still shared elsewhere live on, without their callbacks (writes
  // to them do nothing).
  virtual ~InputDevice();

  // Reads the device's state into its channels.
  virtual void Poll() = 0;
  // The events produced since the last call, in the order they arose.
  virtual std::vector<InputEvent> GetChangedInputs() = 0;
  // The application gained / lost the focus.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  // Around the offering of the events of the last GetChangedInputs: before
  // the `index`th of them is offered, and once all of them were. A device
  // whose channels were read at the poll, after the events arose, puts the
  // state an event arose in into its channels for the event (a mouse: the
  // pointer where a button went down, not where it has moved on to since)
  // and the polled state back afterwards.
  virtual void BeginEvent(std::size_t /*index*/) {}
  virtual void EndEvents() {}

  // Enters a channel (all values 0) unless the device has one for the code.
  // Code 0 fails an assertion.
  void AddChannel(int code, InputChannel::ChangeCallback callback = {});
  bool HasChannel(int code) const;
  // The device's channel for the code, or an empty pointer.
  const InputChannelPtr& GetChannel(int code) const;
  // previous = current, current = value; the callback is not called. Does
  // nothing for a code the device has no channel for.
  void SetChannelValue(int code, int value);
  void SetChannelRange(int code, int minimum, int maximum);

  int GetDeviceId() const { return m_deviceId; }
  const std::map<int, InputChannelPtr>& GetChannels() const { return m_channels; }

  // The empty pointer that stands for a missing channel.
  static const InputChannelPtr& NoChannel();

 private:
  std::map<int, InputChannelPtr> m_channels;
  int m_deviceId;
};

}  // namespace tesk
