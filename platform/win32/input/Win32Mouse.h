#pragma once
// Win32Mouse: the mouse device. Button and wheel messages of the game window
// become channels and events; the pointer position (channels 1 and 2, window
// client pixels) is read once per poll, and the change of channels 1 and 2
// is the movement since the last poll. While the pointer is hidden it stays
// where the player moves it (so a pointer placed anywhere, by a tablet, a
// remote desktop or a tool, is followed as it goes), and once it comes within
// an eighth of the client size of an edge it is put back at the window
// centre, the next poll counting its movement from there: the movement stays
// unlimited and the pointer never leaves the window. Writing
// channel 1 or 2 (PlatformInputSystem::SetInputValue, client pixels as they
// are read, X then Y) moves the system cursor to that point of the window.
// While inactive (no focus) the position reads 0, 0.
//
// A button's event carries the client point of its message: while the event
// is offered, channels 1 and 2 hold that point, so that a click counts where
// it happened even when the pointer moved on before the frame polled it.
//
// Wheel turns come in 1/120 notches; a turn of less than a notch is kept and
// added to the next turn the same way (a turn the other way drops it), and
// an event is queued only once whole notches have built up (pressed:
// towards the user, released: away; channel 3 holds the signed notch count
// of the last such event).
//
// The window and the system cursor are reached through a MouseHost (the
// game window by default; tests supply their own).

#include <functional>
#include <memory>
#include <vector>

#include "compat/win32/Window.h"
#include "engine/platform/input/InputDevice.h"

namespace tesk {

class MouseHost {
 public:
  virtual ~MouseHost() = default;
  // The system cursor in screen pixels; false when it cannot be read.
  virtual bool GetCursorPos(int& x, int& y) = 0;
  // Moves the system cursor to a screen point; false when it could not.
  virtual bool SetCursorPos(int x, int y) = 0;
  virtual void ScreenToClient(int& x, int& y) = 0;
  virtual void ClientToScreen(int& x, int& y) = 0;
  // Client size of the game window (0 without one).
  virtual unsigned GetClientWidth() = 0;
  virtual unsigned GetClientHeight() = 0;
  // False while the game hides the pointer.
  virtual bool IsCursorVisible() = 0;
};

// The game window, the system cursor and the cursor system's visibility.
std::unique_ptr<MouseHost> MakeDefaultMouseHost();

class Win32Mouse : public InputDevice {
 public:
  static constexpr int kWheelDelta = 120;  // one notch

  explicit Win32Mouse(std::unique_ptr<MouseHost> host = MakeDefaultMouseHost());
  ~Win32Mouse() override;

  void Poll() override;
  std::vector<InputEvent> GetChangedInputs() override;
  // While a button event is offered, channels 1 and 2 hold the client point
  // where the button went down or up (the pointer may have moved on before
  // the poll; several events may arrive in one frame); afterwards the polled
  // position again.
  void BeginEvent(std::size_t index) override;
  void EndEvents() override;
  void Activate() override { m_active = true; }
  void Deactivate() override { m_active = false; }
  bool IsActive() const { return m_active; }

  // True for the button and wheel messages.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Where the cursor system tells whether the pointer is visible (the default
  // host asks it; without one the pointer counts as visible).
  static void SetCursorVisibleQuery(std::function<bool()> query);

 private:
  // A button message, with the client point it happened at.
  void Button(int code, bool down, LPARAM where);
  void PutPointer(int x, int y);
  // Moves the system cursor to a client point.
  void MovePointerTo(int x, int y);
  // Within the margin where a hidden pointer is put back at the centre.
  bool NearEdge(int x, int y);

  // A hidden pointer closer to an edge than the client size divided by this
  // is put back at the centre.
  static constexpr int kRecentreFraction = 8;

  std::unique_ptr<MouseHost> m_host;
  bool m_active = false;
  std::vector<InputEvent> m_pending;
  // For each pending event (and, once handed out, each event being
  // offered): the client point it happened at, when it has one.
  struct Where {
    bool known = false;
    int x = 0, y = 0;
  };
  std::vector<Where> m_pendingWhere;
  std::vector<Where> m_offeredWhere;
  // The polled pointer, put back after the events (current, previous).
  bool m_pointerMoved = false;
  int m_polled[4] = {0, 0, 0, 0};
  int m_wheelRemainder = 0;  // part of a notch not yet turned into an event
  bool m_recentred = false;  // the last poll put the pointer at m_recentre (client pixels)
  int m_recentre[2] = {0, 0};
};

}  // namespace tesk
