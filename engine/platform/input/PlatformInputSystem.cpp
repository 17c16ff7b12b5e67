/*
 * Owns the devices and the input handlers and drives one frame of input. Update polls every
 * device, gathers the events each produced, offers them one by one to the handlers, then lets
 * every device restore its state and calls PostUpdate. Startup hooks the application's focus
 * events to activate or deactivate devices, creates the devices, and activates them at once if the
 * application already has focus. Handlers are grouped by key and tried in ascending key order; the
 * first one returning true takes the event.
 */
#include "engine/platform/input/PlatformInputSystem.h"

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/app/Application.h"

namespace tesk {

// The scoped connections disconnect the focus handlers when this struct is destroyed.
struct PlatformInputSystem::FocusConnections {
  boost::signals2::scoped_connection gain;
  boost::signals2::scoped_connection lose;
};

PlatformInputSystem::PlatformInputSystem() = default;

PlatformInputSystem::~PlatformInputSystem() {
  // Dropped first, so a late focus event cannot reach devices that are being torn down.
  m_focus.reset();
  for (auto& device : m_devices) device.reset();
  m_devices.clear();
  m_handlers.clear();
}

void PlatformInputSystem::Startup() {
  m_focus = std::make_unique<FocusConnections>();
  m_focus->gain = EventSystem::Get().RegisterHandler(
      "OnAppGainFocus", [this](const NamedParams&) { ActivateDevices(); });
  m_focus->lose = EventSystem::Get().RegisterHandler(
      "OnAppLoseFocus", [this](const NamedParams&) { DeactivateDevices(); });
  CreateDevices();
  // Without this, devices created while the application already has focus would stay inactive
  // until the next focus change.
  if (Application* app = GetApplication(); app && app->HasFocus()) ActivateDevices();
}

void PlatformInputSystem::Shutdown() { PlatformShutdown(); }

void PlatformInputSystem::Update() {
  for (auto& device : m_devices) device->Poll();
  m_frameEvents.clear();
  // Each event's device and its place among that device's events.
  std::vector<std::pair<InputDevice*, std::size_t>> sources;
  // Events are ordered device by device in m_devices order; sources[k] names the device and index
  // of m_frameEvents[k].
  for (auto& device : m_devices) {
    std::vector<InputEvent> events = device->GetChangedInputs();
    for (std::size_t i = 0; i < events.size(); ++i) sources.emplace_back(device.get(), i);
    m_frameEvents.insert(m_frameEvents.end(), events.begin(), events.end());
  }
  for (std::size_t k = 0; k < m_frameEvents.size(); ++k) {
    // Every event is dispatched, whether or not an earlier one was taken.
    sources[k].first->BeginEvent(sources[k].second);
    DispatchEvent(m_frameEvents[k]);
  }
  for (auto& device : m_devices) device->EndEvents();
  PostUpdate();
}

void PlatformInputSystem::AddInputHandler(InputHandler handler, std::uintptr_t key) {
  if (!handler) return;
  // Held by shared pointer so DispatchEvent can keep a handler alive while it runs; the counter
  // tells a dispatch in progress that the map changed.
  m_handlers[key].push_back(std::make_shared<const InputHandler>(std::move(handler)));
  ++m_handlerChanges;
}

void PlatformInputSystem::RemoveInputHandlers(std::uintptr_t key) {
  if (m_handlers.erase(key)) ++m_handlerChanges;
}

bool PlatformInputSystem::DispatchEvent(const InputEvent& event) {
  auto it = m_handlers.begin();
  while (it != m_handlers.end()) {
    const std::uintptr_t key = it->first;
    // Indexes rather than iterators, since a handler may add to this list and push_back can
    // reallocate it.
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      const std::uint64_t changes = m_handlerChanges;
      // Held for the call: the handler may remove its own list.
      const std::shared_ptr<const InputHandler> handler = it->second[i];
      if ((*handler)(event)) return true;
      // A changed map may have invalidated the iterator, so the key's list is looked up again.
      if (changes != m_handlerChanges) {
        it = m_handlers.find(key);
        if (it == m_handlers.end()) break;  // this key's list is gone
      }
    }
    // upper_bound instead of ++it survives lists being added or erased during calls. Example: keys
    // 0 and 5; a handler under 0 removes key 0, the find fails, and upper_bound(0) lands on 5.
    it = m_handlers.upper_bound(key);
  }
  return false;
}

InputDevice* PlatformInputSystem::GetDevice(int deviceIndex) const {
  // A negative or past-the-end index gives null.
  if (deviceIndex < 0 || deviceIndex >= static_cast<int>(m_devices.size())) return nullptr;
  return m_devices[deviceIndex].get();
}

const InputChannelPtr& PlatformInputSystem::FindChannel(int code, int deviceIndex) const {
  // Device -1 takes the first device in m_devices order that has the channel.
  if (deviceIndex == -1) {
    for (const auto& device : m_devices) {
      if (device->HasChannel(code)) return device->GetChannel(code);
    }
    return InputDevice::NoChannel();
  }
  const InputDevice* device = GetDevice(deviceIndex);
  return device ? device->GetChannel(code) : InputDevice::NoChannel();
}

std::pair<int, int> PlatformInputSystem::GetInputPair(int codeA, int codeB) const {
  const InputChannelPtr& a = FindChannel(codeA, -1);
  const InputChannelPtr& b = FindChannel(codeB, -1);
  // A missing channel reads 0.
  return {a ? a->currentValue : 0, b ? b->currentValue : 0};
}

Vector2 PlatformInputSystem::GetInputVector2(int codeA, int codeB) const {
  const auto [a, b] = GetInputPair(codeA, codeB);
  return Vector2(static_cast<float>(a), static_cast<float>(b));
}

std::pair<int, int> PlatformInputSystem::GetInputDeltaPair(int codeA, int codeB) const {
  const InputChannelPtr& a = FindChannel(codeA, -1);
  const InputChannelPtr& b = FindChannel(codeB, -1);
  return {a ? a->currentValue - a->previousValue : 0, b ? b->currentValue - b->previousValue : 0};
}

void PlatformInputSystem::SetInputValue(int code, int value) {
  // Goes through InputChannel::SetValue, so only a channel with a callback changes.
  if (const InputChannelPtr& channel = FindChannel(code, -1)) channel->SetValue(value);
}

void PlatformInputSystem::AddDevice(std::unique_ptr<InputDevice> device) {
  // A null device is ignored.
  if (device) m_devices.push_back(std::move(device));
}

void PlatformInputSystem::ActivateDevices() {
  for (auto& device : m_devices) device->Activate();
}

void PlatformInputSystem::DeactivateDevices() {
  for (auto& device : m_devices) device->Deactivate();
}

}  // namespace tesk
