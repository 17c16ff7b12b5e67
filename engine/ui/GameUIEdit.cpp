// The screen stack's developer aids: the edit mode (moving and resizing the
// widgets of the ready screen with the mouse, on a grid) with its key bar,
// and the DebugUI overlay of the stack's state.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/console/GameVar.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

GameVarBool DebugUI("DebugUI", false, false, "(No description)");

namespace {
// Grid sizes stay between 2 and 256; doubling from 2 walks 4, 8, … up to 256 and stops there.
constexpr int kMaxGridSize = 256;
constexpr int kMinGridSize = 2;
// Smallest width and height a scale drag can leave.
constexpr float kMinEditSize = 16.0f;

// A key reads as down when its channel's current value is non-zero, and as up when there is no
// input system or no channel.
bool IsDown(int code) {
  PlatformInputSystem* input = GetUIInputSystem();
  if (!input) return false;
  const InputChannelPtr& channel = input->GetChannel(code, -1);
  return channel && channel->currentValue != 0;
}

void Text(float x, float y, const std::string& text, const Rgba& colour) {
  GetUITextServices().DrawText(Vector2(x, y), WidenAscii(text), "", colour, 16.0f);
}
}  // namespace

void GameUI::SetEditMode(bool on) {
  m_editMode = on;
  if (on) SetEditOperation(kEditNone);
}

// Returning early on an unchanged operation keeps repeated calls from setting the cursor again; an
// operation other than move or scale sets the empty cursor name.
void GameUI::SetEditOperation(int operation) {
  if (operation == m_editOperation) return;
  m_editOperation = operation;
  const char* cursor = operation == kEditMove ? "UIEDIT_Move" : operation == kEditScale ? "UIEDIT_Scale" : "";
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCustomCursor(cursor);
}

// Rounds each axis to a multiple of the grid, with a size below 1 acting as 1. With g = 8, (13, 6)
// becomes (16, 8), since trunc(2.125) = 2 and trunc(1.25) = 1.
Vector2 GameUI::SnapToGrid(const Vector2& point, int gridSize) {
  const float g = static_cast<float>(std::max(gridSize, 1));
  return Vector2(g * std::trunc(point.x / g + 0.5f), g * std::trunc(point.y / g + 0.5f));
}

// The view point is turned into window pixels and written into the mouse axes, so later cursor
// reads follow it; without an input system or window, an override position is set instead.
void GameUI::SetMousePosition(const Vector2& position) {
  PlatformInputSystem* input = GetUIInputSystem();
  GameRenderWindow* window = GetRenderWindow();
  if (!input || !window) {
    SetCursorPositionOverride(position);
    return;
  }
  const IntVector2 pixel = window->ViewToScreen(position);
  input->SetInputValue(INPUT_MOUSE_X, pixel.x);
  input->SetInputValue(INPUT_MOUSE_Y, pixel.y);
}

bool GameUI::HandleEditKeys(const InputEvent& event) {
  if (event.type != INPUT_EVENT_PRESSED) return false;
  const bool control = IsDown(INPUT_KEY_CONTROL);
  switch (event.code) {
    case INPUT_KEY_NUMPAD_PLUS:
      m_gridSize = std::min(m_gridSize * 2, kMaxGridSize);
      return true;
    case INPUT_KEY_MINUS:
      // Halving floors, so a size of 3 gives 1, which is raised back to 2.
      m_gridSize = std::max(m_gridSize / 2, kMinGridSize);
      return true;
    case INPUT_KEY_G:
      if (!control) return false;
      m_gridSnap = !m_gridSnap;
      return true;
    case INPUT_KEY_S:
      // Saving the screens from here is not offered; the key does nothing,
      // and creates no slider either.
      return control;
    // For a move, the offset from the cursor to the widget's mins is kept, so the widget does not
    // jump under the cursor. For a scale, the mouse is warped to the far corner, so the size
    // starts from its current value.
    case INPUT_MOUSE_BUTTON_LEFT: {
      UIScreen* ready = GetCurrentReadyScreen();
      UIWidget* widget = ready ? ready->GetHighlightedWidget() : nullptr;
      if (!widget) return false;
      if (m_editOperation == kEditMove) {
        m_editDragOffset = widget->GetScreenMins() - GetCursorPosition();
      } else if (m_editOperation == kEditScale) {
        SetMousePosition(widget->GetScreenMins() + widget->m_size);
      }
      m_editDragging = true;
      return true;
    }
    default:
      return false;
  }
}

// With the left button held, the snapped cursor moves or sizes the highlighted widget; otherwise
// the operation is picked from the cursor's distance to the far corner. For a corner at (100, 50)
// and a cursor at (102, 53), d = (2, 3) with length about 3.6, which is under 4, so scale is
// chosen.
void GameUI::UpdateEditDrag() {
  UIScreen* ready = GetCurrentReadyScreen();
  UIWidget* widget = ready ? ready->GetHighlightedWidget() : nullptr;
  if (!m_editMode || !widget) {
    SetEditOperation(kEditNone);
    return;
  }
  Vector2 p = GetCursorPosition();
  if (m_leftButtonHeld) {
    if (m_gridSnap) p = SnapToGrid(p, m_gridSize);
    if (m_editOperation == kEditMove) {
      const Vector2 offset = ready->m_currentOffset;
      // Both the defined and the current position take the cursor point less the screen's current
      // offset.
      widget->m_definedPosition = widget->m_currentPosition = p + m_editDragOffset - offset;
    } else if (m_editOperation == kEditScale) {
      const Vector2 size = p - widget->GetScreenMins();
      // A cursor left of or above the mins gives a negative size, which is raised to 16 on that
      // axis.
      widget->m_size = Vector2(std::max(size.x, kMinEditSize), std::max(size.y, kMinEditSize));
    }
    return;
  }
  const Vector2 d = p - (widget->GetScreenMins() + widget->m_size);
  SetEditOperation(std::sqrt(d.x * d.x + d.y * d.y) < 4.0f ? kEditScale : kEditMove);
}

void GameUI::DrawEditOverlay() {
  PlatformRenderer* renderer = GetUIRenderer();
  // The bar stands at the bottom of the canvas the screens are drawn on (its
  // visible part), in the same units as the screens; its dark band holds
  // both lines, so that they read over any screen.
  const AABB2d rect = GetUIVisibleRect();
  const float x0 = rect.mins.x, x1 = rect.maxs.x, y1 = rect.maxs.y;
  // The band is 44 units tall over the bottom edge; without a renderer the text is drawn without
  // it.
  if (renderer) renderer->DrawAABB2d(Vector2(x0, y1 - 44), Vector2(x1, y1), Rgba(0, 0, 0, 192), true);
  const Rgba red(255, 0, 0, 255);
  Text(x0 + 10, y1 - 20,
       "Widgets: [Del] Delete Highlighted |[B] New Button |[S] New Slider |[T] New Text Box |New widget name: {" +
           m_newWidgetName + "}",
       red);
  char line[160];
  std::snprintf(line, sizeof line, "UI EDIT MODE | [Ctrl-G] Toggle grid snap (%s) | [+] [-] Change grid size (%d) | ",
                m_gridSnap ? "On" : "Off", m_gridSize);
  Text(x0 + 10, y1 - 40, line, red);
}

void GameUI::DrawDebugInfo() {
  const Vector2 cursor = GetCursorPosition();
  if (PlatformRenderer* renderer = GetUIRenderer()) {
    // Rings of radius 5, 10, 20 and 40 alternate white and black around the cursor.
    renderer->DrawCircle2d(cursor, 5, Rgba(255, 255, 255, 255));
    renderer->DrawCircle2d(cursor, 10, Rgba(0, 0, 0, 255));
    renderer->DrawCircle2d(cursor, 20, Rgba(255, 255, 255, 255));
    renderer->DrawCircle2d(cursor, 40, Rgba(0, 0, 0, 255));
  }
  if (UIScreen* ready = GetCurrentReadyScreen()) ready->DrawEditInfo();
  const Rgba yellow(255, 255, 0, 255);
  char line[256];
  std::snprintf(line, sizeof line, "Ghost Pool size: %d", static_cast<int>(m_ghostPool.size()));
  Text(580, 440, line, yellow);
  Text(580, 460, "Transition screen: " + (m_transitionScreen ? m_transitionScreen->GetName() : std::string("(none)")),
       yellow);
  std::snprintf(line, sizeof line, "Active stack size: %d", static_cast<int>(m_activeStack.size()));
  Text(580, 480, line, yellow);
  if (!m_activeStack.empty()) Text(580, 500, "Top active screen: " + m_activeStack.back()->GetName(), yellow);
  std::snprintf(line, sizeof line, "Push list size: %d", static_cast<int>(m_pushList.size()));
  Text(580, 520, line, yellow);
  if (!m_pushList.empty() && m_pushList.front()) {
    Text(580, 540, "Push list head: " + m_pushList.front()->GetName(), yellow);
  }
}

}  // namespace tesk
