#pragma once
// PlatformInputSystem: the input subsystem's implementation. It owns the
// input devices (keyboard, mouse, pad: created by the platform class in
// CreateDevices), polls them once per frame, collects their events
// (keyboard's, then mouse's, then pad's) and offers each event to the input
// handlers: in ascending key order, in registration order within a key,
// until one handler takes it (answers true). Untaken events are dropped.
//
//   // permanent handler
//   GetInputSystem()->AddInputHandler([](const InputEvent& e) { return false; }, 0);
//   // an object that comes and goes keys its handlers by its address
//   GetInputSystem()->AddInputHandler([this](const InputEvent& e) { return OnInput(e); },
//                                     InputKeyFor(this));
//   GetInputSystem()->RemoveInputHandlers(InputKeyFor(this));
//
// Channels are read directly too: GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y)
// is the pointer position; SetInputValue writes outputs (motors, cursor).
// Everything runs on the main thread. Handlers may add or remove handlers
// (their own list included) while an event is being dispatched: removed
// lists are not called any more; handlers added under the current or a
// later key take part in the rest of that dispatch.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputChannel.h"
#include "engine/platform/input/InputDevice.h"
#include "engine/platform/input/InputEvent.h"

namespace tesk {

using InputHandler = std::function<bool(const InputEvent&)>;

// The handler key of an object that registers handlers under its own
// identity.
inline std::uintptr_t InputKeyFor(const void* object) {
  return reinterpret_cast<std::uintptr_t>(object);
}

class PlatformInputSystem : public SubsystemImplementation {
 public:
  PlatformInputSystem();
  // Deletes every device in list order, then drops every handler.
  ~PlatformInputSystem() override;

  // Connects the focus events, creates the devices and, when the
  // application has the focus, activates them.
  void Startup() override;
  void Preload() override {}
  // Calls PlatformShutdown. Devices live until destruction.
  void Shutdown() override;
  // Polls every device, collects their events and dispatches them.
  void Update() override;

  // --- handlers -----------------------------------------------------------
  // Appends the handler to the list of the key. An empty function is refused.
  void AddInputHandler(InputHandler handler, std::uintptr_t key);
  // Drops the key's list with all its handlers (nothing when there is none).
  void RemoveInputHandlers(std::uintptr_t key);
  // Offers one event to the handlers; true when one took it.
  bool DispatchEvent(const InputEvent& event);

  // --- devices and channels -------------------------------------------------
  // Device index -1: the first device (in list order) with a channel for the
  // code; otherwise the device at that position. The empty pointer when no
  // channel is found or the index is not a device's.
  const InputChannelPtr& FindChannel(int code, int deviceIndex) const;
  const InputChannelPtr& GetChannel(int code, int deviceIndex = -1) const {
    return FindChannel(code, deviceIndex);
  }
  // Current values of two codes on any device (0 for a code without channel).
  std::pair<int, int> GetInputPair(int codeA, int codeB) const;
  Vector2 GetInputVector2(int codeA, int codeB) const;
  // Current minus previous value of each code (0 without channel).
  std::pair<int, int> GetInputDeltaPair(int codeA, int codeB) const;
  // InputChannel::SetValue on the code's channel on any device.
  void SetInputValue(int code, int value);

  const std::vector<std::unique_ptr<InputDevice>>& GetDevices() const { return m_devices; }
  // The device at that position, or null.
  InputDevice* GetDevice(int deviceIndex) const;

  // Focus changes (also reached through "OnAppGainFocus" / "OnAppLoseFocus").
  void ActivateDevices();
  void DeactivateDevices();

 protected:
  // The platform creates its devices and appends them with AddDevice.
  virtual void CreateDevices() = 0;
  virtual void PlatformShutdown() = 0;
  // Called at the end of every Update.
  virtual void PostUpdate() {}

  void AddDevice(std::unique_ptr<InputDevice> device);

 private:
  using HandlerList = std::vector<std::shared_ptr<const InputHandler>>;
  struct FocusConnections;

  std::vector<std::unique_ptr<InputDevice>> m_devices;
  std::map<std::uintptr_t, HandlerList> m_handlers;
  std::uint64_t m_handlerChanges = 0;  // bumped by every add and remove
  std::vector<InputEvent> m_frameEvents;
  std::unique_ptr<FocusConnections> m_focus;
};

}  // namespace tesk
