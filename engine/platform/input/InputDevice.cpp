/*
 * Implements the channel store that every device shares. Channels live in a map keyed by input
 * code, each held by shared pointer so readers can outlive the device. Device ids come from a
 * process-wide counter. A device adds each channel once, then writes values and ranges by code. A
 * lookup of a missing code returns one static empty pointer instead of making a new one.
 */
#include "engine/platform/input/InputDevice.h"

#include <atomic>

#include "engine/core/Assert.h"
#include "engine/platform/input/InputCodes.h"

namespace tesk {
namespace {
// Atomic, so devices built on different threads still get distinct ids; the counter only grows, so
// ids are not reused after a device is destroyed.
std::atomic<int> s_deviceCount{0};
}  // namespace

InputDevice::InputDevice() : m_deviceId(s_deviceCount++) {}

InputDevice::~InputDevice() {
  // Readers may keep channels beyond the device; writes to its outputs must
  // not reach the device any more.
  for (auto& [code, channel] : m_channels) channel->onChange = nullptr;
}

const InputChannelPtr& InputDevice::NoChannel() {
  // A function-local static, so the reference returned by GetChannel and FindChannel for a missing
  // code stays valid after the call.
  static const InputChannelPtr none;
  return none;
}

void InputDevice::AddChannel(int code, InputChannel::ChangeCallback callback) {
  const int inputDescription = code;
  if (inputDescription == UNKNOWN_INPUT_DESCRIPTION) {
    // The report of this check names line 56 of the device unit.
    AssertionFailure(56, "InputDevice", kAssertAllBuilds,
                     "inputDescription != UNKNOWN_INPUT_DESCRIPTION",
                     "Trying to set input channel support for an unkown input channel");
  }
  // A repeated AddChannel for a code keeps the first channel and its callback; the new callback is
  // dropped.
  if (m_channels.count(code)) return;
  m_channels.emplace(code, std::make_shared<InputChannel>(code, std::move(callback)));
}

bool InputDevice::HasChannel(int code) const { return m_channels.count(code) != 0; }

const InputChannelPtr& InputDevice::GetChannel(int code) const {
  auto it = m_channels.find(code);
  return it == m_channels.end() ? NoChannel() : it->second;
}

void InputDevice::SetChannelValue(int code, int value) {
  auto it = m_channels.find(code);
  if (it == m_channels.end()) return;
  // Shifts even when the value is unchanged: current 5, write 5 gives previous 5 and a delta of 0.
  it->second->previousValue = it->second->currentValue;
  it->second->currentValue = value;
}

void InputDevice::SetChannelRange(int code, int minimum, int maximum) {
  auto it = m_channels.find(code);
  if (it == m_channels.end()) return;
  it->second->minimum = minimum;
  it->second->maximum = maximum;
}

}  // namespace tesk
