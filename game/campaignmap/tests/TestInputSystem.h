#pragma once
// A mouse for the campaign map tests: while one exists it is the input
// system the game's code finds. Each Frame reads the pointer where MoveTo
// put it (the movement since the last Frame is that frame's delta); pressing and
// releasing the first button queue events that the next Frame dispatches
// to the handlers, as the platform's frame does.
//
//   TestInputSystem mouse;
//   mouse.MoveTo(100, 400); mouse.Press(); mouse.Frame();   // handlers see the press there

#include <memory>
#include <vector>

#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputDevice.h"
#include "engine/platform/input/PlatformInputSystem.h"

namespace tesk::maptests {

class TestInputSystem : public PlatformInputSystem {
 public:
  class Mouse : public InputDevice {
   public:
    Mouse() {
      AddChannel(INPUT_MOUSE_X);
      AddChannel(INPUT_MOUSE_Y);
    }
    // The platform reads the pointer once per frame: the movement since the
    // last frame is the frame's delta.
    void Poll() override {
      SetChannelValue(INPUT_MOUSE_X, x);
      SetChannelValue(INPUT_MOUSE_Y, y);
    }
    std::vector<InputEvent> GetChangedInputs() override {
      std::vector<InputEvent> events;
      events.swap(pending);
      return events;
    }
    void Activate() override {}
    void Deactivate() override {}
    std::vector<InputEvent> pending;
    int x = 0, y = 0;
  };

  TestInputSystem() {
    auto mouse = std::make_unique<Mouse>();
    m_mouse = mouse.get();
    AddDevice(std::move(mouse));
    Slot() = this;
  }
  ~TestInputSystem() override { Slot() = nullptr; }

  static PlatformInputSystem* Current() { return Slot(); }

  // Takes effect at the next Frame.
  void MoveTo(int x, int y) {
    m_mouse->x = x;
    m_mouse->y = y;
  }
  void Press() { m_mouse->pending.push_back(InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}); }
  void Release() { m_mouse->pending.push_back(InputEvent{INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0}); }
  // Dispatches the queued button events.
  void Frame() { Update(); }

 protected:
  void CreateDevices() override {}
  void PlatformShutdown() override {}

 private:
  static TestInputSystem*& Slot() {
    static TestInputSystem* current = nullptr;
    return current;
  }
  Mouse* m_mouse = nullptr;
};

}  // namespace tesk::maptests
