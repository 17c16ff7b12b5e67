/*
 * A list box of key and shown-text pairs. It is filled by an event, and it announces its selected
 * key under "String" through the event named in its definition. It draws the rows from
 * m_firstVisible that fit its height. Mouse release on a row and the Up and Down keys change the
 * selection. LinkControls must run once the screen's widgets exist. It finds an optional slider
 * and up/down buttons by name and wires them to the box through event names unique to the box and
 * its screen. UnlinkControl drops those links when the widgets go away.
 */
#include "engine/ui/UIListBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

namespace {
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

Vector2 CursorPosition() {
  GameUI* ui = GetGameUI();
  // With no UI the point lies far off, so FindRowAt matches no row.
  return ui ? ui->GetCursorPosition() : Vector2(-1.0e6f, -1.0e6f);
}
}  // namespace

std::string UIListBox::GetEventName(const std::string& what) const {
  // For example, box "Profiles" on screen "Load" with "OnSliderUpdate" gives
  // "UIListBoxProfilesOnScreenLoadOnSliderUpdate".
  return "UIListBox" + m_name + "OnScreen" + (m_screen ? m_screen->GetName() : std::string()) + what;
}

// For example, 10 entries and 4 visible rows give 6. Fewer entries than rows give 0.
int UIListBox::GetLargestFirstRow() const { return std::max(0, GetCount() - m_visibleRows); }

void UIListBox::ParseDefinition(ParseBuffer& buffer) {
  UIWidget::ParseDefinition(buffer);
  const float row = GetRowHeight();
  // A row height of 0 or less (a style with a negative text size) shows one row.
  const double rows = row > 0.0f ? std::floor(m_size.y / row) : 1.0;
  // For example, a height of 340 with rows of 30 gives floor(11.33) = 11 rows. The clamp keeps the
  // int conversion in range.
  m_visibleRows = static_cast<int>(std::clamp(rows, 0.0, 100000.0));
}

void UIListBox::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  if (Is(key, "EventToPopulateFrom")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIListBox::OnPopulate, this, _1));
  } else if (Is(key, "EventToFireOnSelection")) {
    m_eventToFireOnSelection = buffer.ReadString();
  } else if (Is(key, "EventToSetSelectedStringFrom")) {
    // The two "SetSelected" keys differ only in whether the change is announced: true here, false
    // for "NoCallback".
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIListBox::OnSetSelected, this, _1, true));
  } else if (Is(key, "EventToSetSelectedStringFromNoCallback")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIListBox::OnSetSelected, this, _1, false));
  } else if (Is(key, "SliderToUse")) {
    m_sliderToUse = buffer.ReadString();
  } else if (Is(key, "UpButtonToUse")) {
    m_upButtonToUse = buffer.ReadString();
  } else if (Is(key, "DownButtonToUse")) {
    m_downButtonToUse = buffer.ReadString();
  } else if (Is(key, "ImagePadding")) {
    m_imagePadding = buffer.ReadVector2();
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

// --- entries and selection -------------------------------------------------------

std::string UIListBox::GetSelectedString() const {
  // A selection outside the entries, as on an empty list, reads as an empty key.
  if (m_selectedIndex < 0 || m_selectedIndex >= GetCount()) return std::string();
  return m_entries[static_cast<std::size_t>(m_selectedIndex)].first;
}

void UIListBox::FireSelection() {
  if (m_eventToFireOnSelection.empty()) return;
  NamedParams params;
  params.Set("String", GetSelectedString());
  EventSystem::Get().FireEvent(m_eventToFireOnSelection, &params);
}

void UIListBox::UpdateSliderPosition() {
  if (!m_slider) return;
  // When every entry fits, the divisor is 0 or less, and a non-finite result becomes 0. For
  // example, 10 entries, 4 rows and first row 3 give 0.5.
  const double fraction = static_cast<double>(m_firstVisible) / (GetCount() - m_visibleRows);
  m_slider->SetFraction(std::isfinite(fraction) ? static_cast<float>(fraction) : 0.0f);
}

void UIListBox::SetEntries(const StringPairList& entries) {
  // New entries start at the top with the first one selected, and that selection is announced even
  // when the list is empty.
  m_selectedIndex = 0;
  m_firstVisible = 0;
  m_entries = entries;
  FireSelection();
}

void UIListBox::OnPopulate(const NamedParams& params) {
  StringPairList entries;
  // Without a "StringPairList" the old entries stay, but the scroll and selection still reset.
  if (params.Get("StringPairList", &entries) == NamedParams::kFound) m_entries = std::move(entries);
  m_firstVisible = 0;
  m_selectedIndex = 0;
  UpdateSliderPosition();
  FireSelection();
}

void UIListBox::SetSelectedString(const std::string& key, bool fire) {
  for (int k = 0; k < GetCount(); ++k) {
    // Keys match without regard to case, and the first match wins. With no match, the selection
    // and scroll stay as they were.
    if (CompareNoCase(m_entries[static_cast<std::size_t>(k)].first, key) != 0) continue;
    m_selectedIndex = k;
    // The view moves only when the match lies below it, placing the match on the last visible row.
    // A match above the view leaves the view where it is.
    if (m_visibleRows < GetCount() && k >= m_firstVisible + m_visibleRows) {
      m_firstVisible = std::clamp(k - m_visibleRows + 1, 0, GetLargestFirstRow());
    }
    break;
  }
  UpdateSliderPosition();
  if (fire) FireSelection();
}

void UIListBox::OnSetSelected(const NamedParams& params, bool fire) {
  std::string key;
  params.Get("String", &key);
  SetSelectedString(key, fire);
}

void UIListBox::Scroll(bool up) {
  // Nothing scrolls while every entry fits.
  if (m_visibleRows >= GetCount()) return;
  m_firstVisible = std::clamp(m_firstVisible + (up ? -1 : 1), 0, GetLargestFirstRow());
  UpdateSliderPosition();
}

void UIListBox::OnSliderUpdate(const NamedParams& params) {
  float value = 0.0f;
  if (params.Get("Value", &value) != NamedParams::kFound) return;
  // The span is one row longer than the largest first row, so the top of the slider reaches the
  // last row. For example, 10 entries and 4 rows with value 0.5 give 3.5, which becomes 3. Value 1
  // gives 7, which is clamped to 6.
  const double row = static_cast<double>(GetCount() - m_visibleRows + 1) * value;
  // The range clamp keeps the double-to-int conversion from overflowing.
  const int first = std::isfinite(row) ? static_cast<int>(std::clamp(row, -1.0, 1.0e9)) : 0;
  m_firstVisible = std::clamp(first, 0, GetLargestFirstRow());
}

// --- linking ------------------------------------------------------------------------

void UIListBox::LinkControls() {
  using boost::placeholders::_1;
  if (!m_screen) return;
  EventSystem& events = EventSystem::Get();
  if (!m_sliderToUse.empty()) {
    // The named widget must be a UISlider. Its change event is renamed to the box's own event, and
    // the slider is reset to the top.
    if (auto* slider = dynamic_cast<UISlider*>(m_screen->FindWidget(m_sliderToUse))) {
      m_slider = slider;
      const std::string name = GetEventName("OnSliderUpdate");
      slider->SetChangeEvent(name);
      slider->SetFraction(0.0f);
      events.RegisterMainThreadHandler(name, boost::bind(&UIListBox::OnSliderUpdate, this, _1));
    }
  }
  // Each wanted name is paired with the pointer it fills, so the loop treats both buttons alike:
  // index 0 is up.
  const std::pair<const std::string*, UIButton**> buttons[2] = {{&m_upButtonToUse, &m_upButton},
                                                                {&m_downButtonToUse, &m_downButton}};
  for (int k = 0; k < 2; ++k) {
    const std::string& wanted = *buttons[k].first;
    if (wanted.empty()) continue;
    auto* button = dynamic_cast<UIButton*>(m_screen->FindWidget(wanted));
    if (!button) continue;
    *buttons[k].second = button;
    const std::string name = GetEventName(std::string("OnButtonPress") + (k == 0 ? "Up" : "Down"));
    // The button's Enter action fires the box's own event, and the handler receives true for the
    // up button.
    button->AddOnAction(UIOnAction{"Enter", "event " + name});
    events.RegisterMainThreadHandler(name, boost::bind(&UIListBox::OnButton, this, _1, k == 0));
  }
}

void UIListBox::UnlinkControl(const UIWidget* widget) {
  // A control that is going away is forgotten, so Update no longer touches it.
  if (widget == m_slider) m_slider = nullptr;
  if (widget == m_upButton) m_upButton = nullptr;
  if (widget == m_downButton) m_downButton = nullptr;
}

// --- frame -----------------------------------------------------------------------------

void UIListBox::Update() {
  // An empty list leaves the controls' enabled state as it stands.
  if (m_entries.empty()) return;
  // A selection left past the end by fewer entries returns to the first one.
  if (m_selectedIndex >= GetCount()) m_selectedIndex = 0;
  const bool allFit = m_visibleRows >= GetCount();
  for (UIWidget* control : {static_cast<UIWidget*>(m_slider), static_cast<UIWidget*>(m_upButton),
                            static_cast<UIWidget*>(m_downButton)}) {
    if (!control) continue;
    if (allFit) {
      control->Disable();
    } else {
      control->Enable();
    }
  }
}

int UIListBox::FindRowAt(const Vector2& point) const {
  const Vector2 mins = GetScreenMins();
  const float row = GetRowHeight();
  // A strip at the right, the text size plus 4 wide, belongs to no row.
  const float right = mins.x + m_size.x - (GetTextSize() + 4.0f);
  for (int k = 0; k < m_visibleRows; ++k) {
    // Row k spans mins.y + k·row to mins.y + (k+1)·row.
    const AABB2d area(Vector2(mins.x, mins.y + row * k), Vector2(right, mins.y + row * (k + 1)));
    if (area.Contains(point)) return k;
  }
  return -1;
}

bool UIListBox::OnInput(const InputEvent& event) {
  // Keys are tried first; only left-button mouse events reach the rest.
  if (OnKey(event)) return true;
  if (m_entries.empty() || event.code != INPUT_MOUSE_BUTTON_LEFT) return false;
  // Mouse use hands the highlight back to the pointer.
  m_keysLead = false;
  if (event.type == INPUT_EVENT_PRESSED) m_mouseDown = true;
  // A press only marks the row as pressed; the selection changes on release. The event is always
  // passed on.
  if (event.type != INPUT_EVENT_RELEASED) return false;
  m_mouseDown = false;
  const int row = FindRowAt(CursorPosition());
  // A row below the last entry selects nothing.
  if (row >= 0 && m_firstVisible + row < GetCount()) {
    m_selectedIndex = m_firstVisible + row;
    FireSelection();
  }
  return false;
}

// The keys, while the box has the input: Up and Down move the selected row
// (scrolling it into view) and announce it as a click on it does, so that
// the screen's buttons act on the row the player sees chosen; Enter
// announces it too, and is left to the screen as well, so that the box's
// own "enter" action runs after it.
bool UIListBox::OnKey(const InputEvent& event) {
  if (event.type != INPUT_EVENT_PRESSED && event.type != INPUT_EVENT_REPEAT) return false;
  if (event.code == INPUT_KEY_RETURN) {
    // Enter announces the selection on the first press only, not on key repeats.
    if (event.type == INPUT_EVENT_PRESSED && !m_entries.empty()) FireSelection();
    return false;
  }
  if (event.code != INPUT_KEY_UP && event.code != INPUT_KEY_DOWN) return false;
  // Up and Down are consumed even when the list is empty.
  if (m_entries.empty()) return true;
  const int last = GetCount() - 1;
  const int before = m_selectedIndex;
  m_selectedIndex = std::clamp(m_selectedIndex + (event.code == INPUT_KEY_UP ? -1 : 1), 0, last);
  // The view follows the selection: it moves up to a row above the view, or down so that a row
  // below the view becomes the last visible one.
  if (m_selectedIndex < m_firstVisible) m_firstVisible = m_selectedIndex;
  if (m_selectedIndex >= m_firstVisible + m_visibleRows) {
    m_firstVisible = std::clamp(m_selectedIndex - m_visibleRows + 1, 0, GetLargestFirstRow());
  }
  UpdateSliderPosition();
  m_keysLead = true;
  // The pointer's place is recorded so that Draw hides the hover highlight until the pointer
  // moves.
  m_pointerAtKey = CursorPosition();
  // At either end the index does not change, so held keys announce nothing further.
  if (m_selectedIndex != before) FireSelection();
  return true;
}

void UIListBox::Draw(UIWidgetState) {
  if (m_entries.empty()) return;
  PlatformRenderer* renderer = GetUIRenderer();
  const Vector2 pointer = CursorPosition();
  if (m_keysLead && pointer != m_pointerAtKey) m_keysLead = false;
  const int hover = m_keysLead ? -1 : FindRowAt(pointer);
  // The selected row's place among the visible rows may fall outside them, and then no drawn row
  // shows as selected.
  const int selected = m_selectedIndex - m_firstVisible;
  const Vector2 mins = GetScreenMins();
  const float height = GetRowHeight();
  for (int row = 0; row < m_visibleRows && m_firstVisible + row < GetCount(); ++row) {
    UIWidgetState state = UIWS_NORMAL;
    // The row under the pointer takes the hover or pressed look even when it is the selected row.
    if (row == hover) {
      state = m_mouseDown ? UIWS_DEPRESSED : UIWS_HIGHLIGHTED;
    } else if (row == selected) {
      state = UIWS_SELECTED;
    }
    const AABB2d box(Vector2(mins.x, mins.y + height * row), Vector2(mins.x + m_size.x, mins.y + height * (row + 1)));
    if (m_style) {
      m_style->SetState(state);
      // The background is drawn only when the style has that piece, and the padding enlarges it on
      // every side.
      if (Texture* background = m_style->GetPieceTexture(SP_LISTBOX_SELECTION_BACKGROUND)) {
        if (renderer) {
          renderer->DrawTexturedRect2d(background, box.mins - m_imagePadding, box.maxs + m_imagePadding,
                                       Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1), GetDrawColor());
        }
      }
    }
    const UnicodeString& text = m_entries[static_cast<std::size_t>(m_firstVisible + row)].second;
    // The shown text is drawn, not the key.
    DrawText(text, GetTextPosition(text, box) + GetTextOffset(), state, 0.0f);
  }
}

}  // namespace tesk
