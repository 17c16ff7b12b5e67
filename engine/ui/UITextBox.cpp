/*
 * A one-line text entry widget. Typed printable characters build m_contents, and each change is
 * mirrored into the inherited display text, which UIWidget draws and measures. Draw then adds a
 * blinking cursor bar after that text. Committing fires the configured commit event with the
 * contents as "TextBoxContents". The constructor subscribes each box to the shared "commitText"
 * event, and OnCommitText filters that event by whether the box's screen is active. ParseAttribute
 * reads the box's own keys and hands the rest to UIWidget; WriteDefinition writes them back after
 * the base keys.
 */
#include "engine/ui/UITextBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"

namespace tesk {

namespace {
// Case-insensitive comparison of a definition key against one attribute name.
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }
}  // namespace

UITextBox::UITextBox() {
  using boost::placeholders::_1;
  // The handler is bound to this box, so every box built receives every "commitText" event and
  // decides for itself in OnCommitText whether to answer.
  EventSystem::Get().RegisterMainThreadHandler("commitText", boost::bind(&UITextBox::OnCommitText, this, _1));
}

// m_text is the UnicodeString that UIWidget measures and draws, so every change to m_contents must
// be followed by this call for the box to show it.
void UITextBox::RefreshText() { m_text = WidenAscii(m_contents); }

void UITextBox::SetContents(const std::string& text) {
  m_contents = text;
  RefreshText();
}

void UITextBox::CommitText() {
  // A disabled box fires nothing, whether it is asked directly or through the shared event.
  if (m_disabled) return;
  NamedParams params;
  params.Set("TextBoxContents", m_contents);
  EventSystem::Get().FireEvent(m_commitEvent, &params);
}

void UITextBox::OnCommitText(const NamedParams&) {
  GameUI* ui = GetGameUI();
  const UIScreen* screen = GetScreen();
  // The box stays quiet only when its screen is the very one the UI holds under that name and that
  // screen is not active. A box with no UI, no screen, or a screen not found under its name goes
  // on to commit.
  if (ui && screen && ui->FindScreen(screen->GetName()) == screen && !ui->IsScreenActive(screen)) return;
  CommitText();
}

bool UITextBox::OnInput(const InputEvent& event) {
  const bool pressed = event.type == INPUT_EVENT_PRESSED;
  // Backspace acts on a press or an auto-repeat. On an empty box it falls through to the later
  // checks instead of being handled here.
  if (!m_contents.empty() && event.code == INPUT_KEY_BACK && (pressed || event.type == INPUT_EVENT_REPEAT)) {
    m_contents.pop_back();
    RefreshText();
    return true;
  }
  // Codes 32 to 126 are the printable ASCII range. With m_maxLength 8, a ninth character is
  // refused because 8 < 8 fails, and the event falls through. A maxlength of 0 or less lets
  // nothing be typed.
  if (static_cast<int>(m_contents.size()) < m_maxLength && event.type == INPUT_EVENT_CHARACTER &&
      event.code >= 32 && event.code <= 126) {
    m_contents.push_back(static_cast<char>(event.code));
    RefreshText();
    return true;
  }
  // A key that types into the box is the box's alone: while the box has
  // the keys no key binding or developer key runs for it (an "f" typed into
  // a name gives no powerup), even when the box is full.
  if ((pressed || event.type == INPUT_EVENT_REPEAT) && IsTypingKey(event.code)) return true;
  // A left press, Space and the arrows are consumed here. Without this, the base OnInput would
  // treat Space as activating the widget and run its "enter" action.
  if (pressed && (event.code == INPUT_MOUSE_BUTTON_LEFT || event.code == INPUT_KEY_SPACE ||
                  event.code == INPUT_KEY_UP || event.code == INPUT_KEY_LEFT || event.code == INPUT_KEY_RIGHT ||
                  event.code == INPUT_KEY_DOWN)) {
    return true;
  }
  // The left-button release is consumed for the same reason, since the base counts it as a click
  // that runs "enter".
  if (event.type == INPUT_EVENT_RELEASED && event.code == INPUT_MOUSE_BUTTON_LEFT) return true;
  return UIWidget::OnInput(event);
}

void UITextBox::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  if (Is(key, "defaultvalue")) {
    m_defaultValue = buffer.ReadString();
    RefreshText();
  } else if (Is(key, "maxlength")) {
    m_maxLength = buffer.ReadInt();
  } else if (Is(key, "cursorColor")) {
    m_cursorColor = ReadUIColor(buffer);
  } else if (Is(key, "eventToClearOn")) {
    // Each eventToClearOn key adds one more handler, so a box can be emptied by several different
    // events.
    EventSystem::Get().RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UITextBox::OnClear, this, _1));
  } else if (Is(key, "TextCommitEvent")) {
    SetCommitEvent(buffer.ReadString());
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

// The default value is written quoted (with its double quotes dropped), so
// that a value with blanks reads back whole.
void UITextBox::WriteDefinition(std::ostream& out, int indent) const {
  UIWidget::WriteDefinition(out, indent);
  // A negative indent writes no tabs instead of building a string of negative length.
  const std::string tabs(static_cast<std::size_t>(std::max(indent, 0)), '\t');
  std::string value = m_defaultValue;
  value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
  // Newlines become spaces so the value stays on the one definition line.
  std::replace(value.begin(), value.end(), '\n', ' ');
  out << tabs << "defaultvalue \"" << value << "\"\n";
  out << tabs << "maxlength " << m_maxLength << "\n";
  // The channels are cast to int so they print as numbers and not as characters.
  out << tabs << "cursorColor ( " << int(m_cursorColor.r) << ", " << int(m_cursorColor.g) << ", "
      << int(m_cursorColor.b) << ", " << int(m_cursorColor.a) << " )\n";
}

void UITextBox::Draw(UIWidgetState state) {
  UIWidget::Draw(state);
  if (!HasFocus()) return;
  const Clock* clock = GetUIApplicationClock();
  const double now = clock ? clock->GetTotalTime() : 0.0;
  // The cursor blinks with a period of 0.8 s and shows for the first 0.5 s of each period. For
  // example, at t = 1.7 fmod gives 0.1 and the bar shows; at t = 1.3 it gives 0.5 and the bar is
  // hidden. Without a clock, time stays 0 and the bar always shows.
  if (std::fmod(now, 0.8) >= 0.5) return;
  PlatformRenderer* renderer = GetUIRenderer();
  if (!renderer) return;
  const AABB2d box = GetScreenBox();
  const Vector2 offset = GetTextOffset();
  Vector2 p = GetTextPosition(m_text, box) + offset;
  // With empty text, GetTextPosition would measure the widget's name instead. So a centred empty
  // box places the bar at the box's horizontal centre directly.
  if (m_text.empty() && m_textHAlign == 1) p.x = box.mins.x + offset.x + m_size.x * 0.5f;
  // The bar uses the same shrink-to-fit height as the drawn text, so it matches the text's size.
  const float height = FitTextScale(m_text, GetFontHeight(), 0.0f) * m_textScale;
  Vector2 extent = GetUITextServices().GetTextSize(m_text, GetFont(), height);
  // An empty box still shows a bar of one line's height.
  extent.y = std::max(extent.y, height);
  // An empty text has no width, so the bar sits at the start position.
  if (m_text.empty()) extent.x = 0.0f;
  const float x = p.x + extent.x + offset.x + 1.0f;
  // The filled bar is 4 units wide and starts 1 unit past the end of the text.
  renderer->DrawAABB2d(Vector2(x, p.y), Vector2(x + 4.0f, p.y + extent.y), m_cursorColor, true);
}

}  // namespace tesk
