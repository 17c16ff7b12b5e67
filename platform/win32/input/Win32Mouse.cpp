/*
 * Turns the game window's button and wheel messages into channel values and queued events, and
 * reads the pointer position once per Poll. HandleMessage sends button messages to Button and
 * folds wheel deltas into whole notches; both append to m_pending, with a matching entry in
 * m_pendingWhere. GetChangedInputs hands both lists over together. Afterwards BeginEvent puts an
 * event's point into the X and Y channels, and EndEvents restores the polled values saved by
 * PutPointer, so BeginEvent belongs after GetChangedInputs and before EndEvents. Poll also puts a
 * hidden pointer that nears an edge back at the centre, and it remembers doing so for the next
 * poll.
 */
#include "platform/win32/input/Win32Mouse.h"

#include "compat/win32/Messages.h"
#include "engine/platform/input/InputCodes.h"
#include "platform/win32/input/InputMessageHook.h"

namespace tesk {

Win32Mouse::Win32Mouse(std::unique_ptr<MouseHost> host) : m_host(std::move(host)) {
  // Messages reach this object through InputMessageHook; the destructor clears the hook only while
  // it still points here, since a later mouse may have replaced it.
  InputMessageHook::SetMouse(this);
  // A write to X moves the cursor to the new X with Y's current value (0 without a Y channel), so
  // writing X then Y moves it twice and leaves it at the final point.
  AddChannel(INPUT_MOUSE_X, [this](int x) {
    const InputChannelPtr& y = GetChannel(INPUT_MOUSE_Y);
    MovePointerTo(x, y ? y->currentValue : 0);
  });
  AddChannel(INPUT_MOUSE_Y, [this](int y) {
    const InputChannelPtr& x = GetChannel(INPUT_MOUSE_X);
    MovePointerTo(x ? x->currentValue : 0, y);
  });
  AddChannel(INPUT_MOUSE_Z);
  AddChannel(INPUT_MOUSE_BUTTON_LEFT);
  AddChannel(INPUT_MOUSE_BUTTON_RIGHT);
  AddChannel(INPUT_MOUSE_BUTTON_MIDDLE);
}

Win32Mouse::~Win32Mouse() {
  if (InputMessageHook::GetMouse() == this) InputMessageHook::SetMouse(nullptr);
}

void Win32Mouse::Poll() {
  if (!m_active) {
    // The stale recentre is dropped, so a poll after reactivation never measures movement from an
    // old centre.
    m_recentred = false;
    SetChannelValue(INPUT_MOUSE_X, 0);
    SetChannelValue(INPUT_MOUSE_Y, 0);
    return;
  }
  int x = 0;
  int y = 0;
  const InputChannelPtr& cx = GetChannel(INPUT_MOUSE_X);
  const InputChannelPtr& cy = GetChannel(INPUT_MOUSE_Y);
  if (m_host->GetCursorPos(x, y)) {
    m_host->ScreenToClient(x, y);
  } else {
    // With the cursor unreadable, the old values are kept and the movement reads 0.
    x = cx->currentValue;
    y = cy->currentValue;
  }
  const bool hidden = !m_host->IsCursorVisible();
  if (hidden && m_recentred) {
    // The last poll put the pointer back at the centre: this poll's
    // movement counts from there.
    SetChannelValue(INPUT_MOUSE_X, m_recentre[0]);
    SetChannelValue(INPUT_MOUSE_Y, m_recentre[1]);
  }
  // Set again only by a recentre that succeeds.
  m_recentred = false;
  SetChannelValue(INPUT_MOUSE_X, x);
  SetChannelValue(INPUT_MOUSE_Y, y);
  // The client area is 801 x 601, so the margins are 100 and 75 and x = 795 (≥ 701) triggers; the
  // centre is 801 / 2 = 400, 601 / 2 = 300.
  if (hidden && NearEdge(x, y)) {
    int centreX = static_cast<int>(m_host->GetClientWidth() / 2);
    int centreY = static_cast<int>(m_host->GetClientHeight() / 2);
    // The centre is stored in client pixels, the form the channels hold, before its copies are
    // converted to screen pixels.
    m_recentre[0] = centreX;
    m_recentre[1] = centreY;
    m_host->ClientToScreen(centreX, centreY);
    // A pointer that could not be put back is still where it was: the next
    // movement counts from there, not from the centre.
    m_recentred = m_host->SetCursorPos(centreX, centreY);
  }
}

void Win32Mouse::MovePointerTo(int x, int y) {
  // The channels hold client pixels, as the polls read them; the system
  // cursor is placed in screen pixels.
  m_host->ClientToScreen(x, y);
  m_host->SetCursorPos(x, y);
}

bool Win32Mouse::NearEdge(int x, int y) {
  const int width = static_cast<int>(m_host->GetClientWidth());
  const int height = static_cast<int>(m_host->GetClientHeight());
  // Integer division: 801 / 8 = 100, so the edge zone is x < 100 or x ≥ 701.
  const int marginX = width / kRecentreFraction;
  const int marginY = height / kRecentreFraction;
  if (width <= 0 || height <= 0) return false;  // no window to keep it in
  return x < marginX || x >= width - marginX || y < marginY || y >= height - marginY;
}

std::vector<InputEvent> Win32Mouse::GetChangedInputs() {
  std::vector<InputEvent> out;
  // The swap empties the queue, so each event is handed out once.
  out.swap(m_pending);
  m_offeredWhere.clear();
  m_offeredWhere.swap(m_pendingWhere);
  // Pads with unknown entries or trims the list, so each handed-out index has exactly one entry
  // for BeginEvent to read.
  m_offeredWhere.resize(out.size());
  return out;
}

void Win32Mouse::PutPointer(int x, int y) {
  const InputChannelPtr& cx = GetChannel(INPUT_MOUSE_X);
  const InputChannelPtr& cy = GetChannel(INPUT_MOUSE_Y);
  if (!cx || !cy) return;
  // Only the first override in a batch saves the polled current and previous values, so several
  // BeginEvent calls still restore the polled position.
  if (!m_pointerMoved) {
    m_polled[0] = cx->currentValue;
    m_polled[1] = cx->previousValue;
    m_polled[2] = cy->currentValue;
    m_polled[3] = cy->previousValue;
    m_pointerMoved = true;
  }
  // The fields are written directly, not through the channel's write callback, so the system
  // cursor stays put.
  cx->currentValue = x;
  cy->currentValue = y;
}

void Win32Mouse::BeginEvent(std::size_t index) {
  // Inactive, the position reads 0, 0 whatever the messages say.
  if (!m_active || index >= m_offeredWhere.size() || !m_offeredWhere[index].known) return;
  PutPointer(m_offeredWhere[index].x, m_offeredWhere[index].y);
}

void Win32Mouse::EndEvents() {
  // Without a new GetChangedInputs, later BeginEvent calls find no points and do nothing.
  m_offeredWhere.clear();
  if (!m_pointerMoved) return;
  m_pointerMoved = false;
  const InputChannelPtr& cx = GetChannel(INPUT_MOUSE_X);
  const InputChannelPtr& cy = GetChannel(INPUT_MOUSE_Y);
  if (!cx || !cy) return;
  cx->currentValue = m_polled[0];
  cx->previousValue = m_polled[1];
  cy->currentValue = m_polled[2];
  cy->previousValue = m_polled[3];
}

void Win32Mouse::Button(int code, bool down, LPARAM where) {
  SetChannelValue(code, down ? 1 : 0);
  m_pending.push_back({down ? INPUT_EVENT_PRESSED : INPUT_EVENT_RELEASED, code, GetDeviceId()});
  // Earlier events without a point get unknown entries, so this point lands at its event's index.
  m_pendingWhere.resize(m_pending.size() - 1);
  m_pendingWhere.push_back(Where{true, GET_X_LPARAM(where), GET_Y_LPARAM(where)});
}

bool Win32Mouse::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: Button(INPUT_MOUSE_BUTTON_LEFT, true, lParam); return true;
    case WM_LBUTTONUP: Button(INPUT_MOUSE_BUTTON_LEFT, false, lParam); return true;
    case WM_RBUTTONDOWN: Button(INPUT_MOUSE_BUTTON_RIGHT, true, lParam); return true;
    case WM_RBUTTONUP: Button(INPUT_MOUSE_BUTTON_RIGHT, false, lParam); return true;
    case WM_MBUTTONDOWN: Button(INPUT_MOUSE_BUTTON_MIDDLE, true, lParam); return true;
    case WM_MBUTTONUP: Button(INPUT_MOUSE_BUTTON_MIDDLE, false, lParam); return true;
    case WM_MOUSEWHEEL: {
      // The high word of wParam, taken as signed 16 bits: MAKEWPARAM(0, -240) gives -240.
      const int delta = static_cast<std::int16_t>((static_cast<std::uint64_t>(wParam) >> 16) & 0xFFFF);
      // A turn the other way starts afresh: a part notch left over from the
      // old direction must not eat a whole notch of the new one.
      if ((delta < 0 && m_wheelRemainder > 0) || (delta > 0 && m_wheelRemainder < 0)) {
        m_wheelRemainder = 0;
      }
      m_wheelRemainder += delta;
      // Truncation toward zero: 180 gives 1 notch and leaves 60; -180 gives -1 and leaves -60.
      const int notches = m_wheelRemainder / kWheelDelta;  // toward zero
      if (notches != 0) {
        m_wheelRemainder -= notches * kWheelDelta;
        SetChannelValue(INPUT_MOUSE_Z, notches);
        // Negative notches (towards the user) become pressed, positive become released.
        m_pending.push_back(
            {notches < 0 ? INPUT_EVENT_PRESSED : INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, GetDeviceId()});
        // A wheel event gets an unknown point, so BeginEvent leaves the position alone for it.
        m_pendingWhere.resize(m_pending.size());
      }
      return true;
    }
    default:
      // Other messages go on to the window's default handling.
      return false;
  }
}

}  // namespace tesk
