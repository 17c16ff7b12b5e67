/*
 * Shared behaviour of every widget. It places the widget relative to its screen's current offset,
 * fades colours by the screen's alpha, and applies the wide or standard layout visibility flags.
 * It also runs the "enter" action on activation and handles the drawing pass. DrawInState drives a
 * draw: it runs "draw", chooses the disabled state when needed, sets blending and rotation, then
 * draws the background, the kind's Draw and a border. Text goes through GetTextPosition,
 * MeasureText and FitTextScale, which shrinks a line too wide for the box down to the
 * MinFontHeightScale floor. The On... handlers apply named-event parameters to the widget.
 */
#include "engine/ui/UIWidget.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

// The least a text too long for its widget is shrunk to, as a share of its
// height: 0 lets it shrink as far as it must, 1 never shrinks it.
GameVarStreamableType<float> MinFontHeightScale("MinFontHeightScale", 0.25f, true, "(No description)", 0.0f, 1.0f);

namespace {
// Used to turn m_rotation from degrees into radians.
constexpr float kPi = 3.14159265358979f;

// WBM_NORMAL, and any value not listed, gets ordinary source-alpha blending.
void SetBlendMode(PlatformRenderer& renderer, int mode) {
  switch (mode) {
    case WBM_ADD: renderer.SetBlendFactors(BLEND_SRC_ALPHA, BLEND_ONE); break;
    case WBM_BURN: renderer.SetBlendFactors(BLEND_DEST_COLOR, BLEND_INV_SRC_ALPHA); break;
    case WBM_OVERLAY: renderer.SetBlendFactors(BLEND_DEST_COLOR, BLEND_ONE); break;
    case WBM_MODULATE: renderer.SetBlendFactors(BLEND_DEST_COLOR, BLEND_ZERO); break;
    default: renderer.SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA); break;
  }
}

// Integer scaling by alpha/255. For example, alpha 200 scaled by 128 gives 25600 / 255 = 100.
Rgba ScaleAlpha(Rgba colour, int alpha) {
  colour.a = static_cast<std::uint8_t>(colour.a * alpha / 255);
  return colour;
}
}  // namespace

Texture* UIImagePlayback::GetFrame() const {
  // A widget with no sequence has no frame, and callers skip drawing the image.
  return sequence ? sequence->GetFrameAtTime(time) : nullptr;
}

bool IsUIDisplayWide() {
  GameRenderWindow* window = GetRenderWindow();
  // Without a render window the display counts as standard, not wide.
  return window && window->IsWideLayout();
}

UIWidget::UIWidget() = default;
UIWidget::~UIWidget() = default;

void UIWidget::SetStyle(std::unique_ptr<WidgetStyleInstance> style) { m_style = std::move(style); }

void UIWidget::SetImage(UIImageSequence* sequence, double startTime) {
  m_image.sequence = sequence;
  m_image.time = startTime;
}

// --- geometry and colour -----------------------------------------------------

Vector2 UIWidget::GetScreenMins() const {
  // Adding the screen's current offset lets a screen animation move all of its widgets together.
  return m_screen ? m_currentPosition + m_screen->m_currentOffset : m_currentPosition;
}

AABB2d UIWidget::GetScreenBox() const {
  const Vector2 mins = GetScreenMins();
  return AABB2d(mins, mins + m_size);
}

Vector2 UIWidget::GetScreenCenter() const { return GetScreenMins() + m_size * 0.5f; }

Vector2 UIWidget::GetRotationOrigin() const {
  const Vector2 mins = GetScreenMins();
  Vector2 origin;
  // 0 picks the left or top edge, 2 the right or bottom edge, and any other value the centre.
  // m_rotationPointOffset is then added to the result.
  origin.x = m_rotationOriginH == 0 ? mins.x
             : m_rotationOriginH == 2 ? mins.x + m_size.x
                                      : mins.x + m_size.x * 0.5f;
  origin.y = m_rotationOriginV == 0 ? mins.y
             : m_rotationOriginV == 2 ? mins.y + m_size.y
                                      : mins.y + m_size.y * 0.5f;
  return origin + m_rotationPointOffset;
}

Rgba UIWidget::GetDrawColor() const {
  // The widget's own tint alpha is scaled by the screen's alpha. A widget with no screen keeps its
  // tint unchanged.
  const int screenAlpha = m_screen ? m_screen->m_color.a : 255;
  return ScaleAlpha(m_currentColor, screenAlpha);
}

Rgba UIWidget::GetTextColor(UIWidgetState state) const {
  Rgba colour;
  // A style's text colour is used in every state. Only unstyled widgets get the three grey levels
  // by state, and both are faded by the draw alpha.
  if (m_style) {
    colour = m_style->GetTextColor();
  } else if (state == UIWS_HIGHLIGHTED) {
    colour = Rgba(192, 192, 192, 255);
  } else if (state == UIWS_SELECTED) {
    colour = Rgba(255, 255, 255, 255);
  } else {
    colour = Rgba(128, 128, 128, 255);
  }
  return ScaleAlpha(colour, GetDrawColor().a);
}

// Without a style, the drawing height defaults to 16, while GetTextSize below reports 0.
float UIWidget::GetFontHeight() const { return m_style ? m_style->GetTextSize() : 16.0f; }
float UIWidget::GetTextSize() const { return m_style ? m_style->GetTextSize() : 0.0f; }
Vector2 UIWidget::GetTextOffset() const { return m_style ? m_style->GetTextOffset() : Vector2(); }
std::string UIWidget::GetFont() const { return m_style ? m_style->GetFontName() : std::string(); }

// --- state and visibility ----------------------------------------------------

bool UIWidget::IsHiddenNow() const {
  if (m_hidden) return true;
  // On a wide display, widgets marked standard-only are hidden; otherwise, those marked wide-only
  // are hidden.
  return IsUIDisplayWide() ? m_standardScreenOnly : m_wideScreenOnly;
}

// A widget with no on-action entries can never be selected, whatever its flags.
bool UIWidget::IsSelectable() const { return !m_actions.empty() && !IsHiddenNow() && !m_disabled; }

void UIWidget::SetVisible(bool hidden) {
  m_hidden = hidden;
  // The "hide" or "show" action runs on every call, even when the flag does not change.
  ExecuteAction(hidden ? "hide" : "show");
}

// Undoes what animations changed by returning to the defined position, colour and a text scale of
// 1.
void UIWidget::ResetAnimatedState() {
  m_currentPosition = m_definedPosition;
  m_currentColor = m_definedColor;
  m_textScale = 1.0f;
}

void UIWidget::SetText(const std::string& text) { m_text = ExpandLocalizedText(text); }

// --- input -------------------------------------------------------------------

bool UIWidget::OnInput(const InputEvent& event) {
  // Only a left-button release, or a press of Return, Space or pad A, activates the widget. Other
  // events return false so the caller can pass them on.
  const bool counts =
      (event.type == INPUT_EVENT_RELEASED && event.code == INPUT_MOUSE_BUTTON_LEFT) ||
      (event.type == INPUT_EVENT_PRESSED &&
       (event.code == INPUT_KEY_RETURN || event.code == INPUT_KEY_SPACE ||
        event.code == INPUT_PAD_BUTTON_A));
  if (!counts || !IsSelectable()) return false;
  return ExecuteAction("enter");
}

bool UIWidget::IsPointInside(const Vector2& point) const {
  Vector2 p = point;
  // The drawing rotates the view by -m_rotation, so the point is rotated by +m_rotation about the
  // same origin to test it against the unrotated box. For example, at 90 degrees an offset of (10,
  // 0) maps to (0, 10).
  if (m_rotation != 0.0f) {
    const Vector2 origin = GetRotationOrigin();
    const float radians = m_rotation * kPi / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const Vector2 d = point - origin;
    p = origin + Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
  }
  return GetScreenBox().Contains(p);
}

// --- actions -------------------------------------------------------------------

void UIWidget::AddOnAction(const UIOnAction& entry) {
  for (UIOnAction& existing : m_actions) {
    // Action names match ignoring case. Adding "enter" with "A" and then "ENTER" with "B" leaves a
    // single entry with "A; B".
    if (CompareNoCase(existing.action, entry.action) == 0) {
      existing.command += "; " + entry.command;
      return;
    }
  }
  m_actions.push_back(entry);
}

void UIWidget::MergeStyleActions() {
  if (!m_style) return;
  for (const UIOnAction& entry : m_style->GetActions()) AddOnAction(entry);
}

void UIWidget::ClearOnActions() {
  m_actions.clear();
  // The style's actions are added back after the clear, so only the widget's own entries are
  // removed.
  MergeStyleActions();
}

UIWidgetState UIWidget::GetWidgetStateForName(const std::string& name) {
  static const char* const kNames[UIWS_COUNT] = {"Normal", "Highlighted", "Selected", "Disabled",
                                                  "Depressed"};
  // The index converts straight to the enum because kNames lists the names in enum order.
  for (int k = 0; k < UIWS_COUNT; ++k) {
    if (CompareNoCase(name, kNames[k]) == 0) return static_cast<UIWidgetState>(k);
  }
  AssertionFailure(__LINE__, "UIWidget", kAssertAllBuilds, "false",
                   "UIWidget::GetWidgetStateForName : Unknown state name");
}

// --- drawing --------------------------------------------------------------------

void UIWidget::DrawInState(UIWidgetState state) {
  // A widget that will not be drawn also skips its "draw" action.
  if (IsHiddenNow() || (m_disabled && m_hideIfDisabled)) return;
  ExecuteAction("draw");
  // Disabled overrides the state the caller asked for, both for the style and for Draw.
  const UIWidgetState drawState = m_disabled ? UIWS_DISABLED : state;
  if (m_style) m_style->SetState(drawState);
  PlatformRenderer* renderer = GetUIRenderer();
  if (renderer) SetBlendMode(*renderer, m_blendMode);
  // Rotation needs a renderer; the push here is paired with the pop after the border.
  const bool rotated = m_rotation != 0.0f && renderer;
  if (rotated) {
    renderer->PushViewMatrix();
    renderer->RotateViewAboutPoint(-m_rotation * kPi / 180.0f, GetRotationOrigin());
  }
  // The order is background first, then the kind's content, then the border on top.
  DrawBackground();
  Draw(drawState);
  if (m_style && m_style->UsesTraditionalBorderDrawing()) {
    DrawBorderTraditional(drawState);
  } else {
    DrawBorder(drawState);
  }
  if (rotated) renderer->PopViewMatrix();
}

void UIWidget::DrawBackground() {
  PlatformRenderer* renderer = GetUIRenderer();
  if (!renderer) return;
  const AABB2d box = GetScreenBox();
  const Rgba colour = GetDrawColor();
  if (m_style) {
    if (Texture* background = m_style->GetPieceTexture(SP_BACKGROUND)) {
      Vector2 uvMax(1.0f, 1.0f);
      // A tiled background repeats at pixel size. For example, a 200 x 40 widget over a 64 x 64
      // texture gives UVs up to 3.125 x 0.625. An untiled background is stretched over 0 to 1.
      if (m_style->IsBackgroundTiled() && background->GetWidth() && background->GetHeight()) {
        uvMax = Vector2(m_size.x / static_cast<float>(background->GetWidth()),
                        m_size.y / static_cast<float>(background->GetHeight()));
      }
      renderer->DrawTexturedRect2d(background, box.mins, box.maxs, Vector2(0, 0), uvMax, 0.0f,
                                   Vector2(1, 1), colour);
      // A style background takes the place of the widget's picture, which is then not drawn.
      return;
    }
  }
  if (Texture* image = m_image.GetFrame()) {
    DrawTexture(image);
  } else if (!m_style && DrawsFilledBox()) {
    renderer->DrawAABB2d(box.mins, box.maxs, colour, true);
  }
}

void UIWidget::DrawTexture(Texture* texture) {
  PlatformRenderer* renderer = GetUIRenderer();
  if (!renderer || !texture) return;
  const AABB2d box = GetScreenBox();
  Vector2 uvMin = m_texCoordsMins, uvMax = m_texCoordsMaxs;
  // Without custom coordinates, the texture repeats at its pixel size. A texture reporting zero
  // width or height keeps 0 to 1 to avoid dividing by zero.
  if (!m_customTexCoords) {
    uvMin = Vector2(0, 0);
    uvMax = Vector2(1, 1);
    if (texture->GetWidth() && texture->GetHeight()) {
      uvMax = Vector2(m_size.x / static_cast<float>(texture->GetWidth()),
                      m_size.y / static_cast<float>(texture->GetHeight()));
    }
  }
  renderer->DrawTexturedRect2d(texture, box.mins, box.maxs, uvMin, uvMax, 0.0f, Vector2(1, 1),
                               GetDrawColor());
}

void UIWidget::Draw(UIWidgetState state) {
  if (m_text.empty()) return;
  const AABB2d box = GetScreenBox();
  const Vector2 p = GetTextPosition(m_text, box) + GetTextOffset();
  DrawText(m_text, p, state, 0.0f);
}

Vector2 UIWidget::GetTextPosition(const UnicodeString& text, const AABB2d& box) const {
  // Wrapped text starts at the box corner, and RenderText aligns it inside the box.
  if (m_wordWrap) return box.mins;
  const Vector2 s = MeasureText(text);
  Vector2 p;
  // Horizontal alignment is 1 for centre, 2 for right and anything else for left. For example, a
  // box from x 100 to 300 with text 50 wide and centred puts the text at 200 - 25 = 175.
  // Vertically, 0 is top, 1 is centre and anything else is bottom.
  p.x = m_textHAlign == 1 ? box.GetCenter().x - s.x / 2 : m_textHAlign == 2 ? box.maxs.x - s.x : box.mins.x;
  p.y = m_textVAlign == 0 ? box.mins.y : m_textVAlign == 1 ? box.GetCenter().y - s.y / 2 : box.maxs.y - s.y;
  return p;
}

Vector2 UIWidget::MeasureText(const UnicodeString& text) const {
  // An empty text is measured as the widget's name, so alignment still has a size to work with.
  const UnicodeString measured = text.empty() ? WidenAscii(m_name) : text;
  const float h = FitTextScale(measured, GetFontHeight(), 0.0f) * m_textScale;
  UITextServices& services = GetUITextServices();
  if (m_wordWrap) {
    // Wrapped text takes the full widget width, and its height is that of the widget's own m_text
    // wrapped to that width.
    return Vector2(m_size.x, services.GetWrappedTextHeight(m_text, m_size.x, GetFont(), h));
  }
  return services.GetTextSize(measured, GetFont(), h);
}

float UIWidget::FitTextScale(const UnicodeString& text, float height, float margin) const {
  // Wrapped or empty text keeps the requested height.
  if (m_wordWrap || text.empty()) return height;
  const Vector2 extent = GetUITextServices().GetTextSize(text, GetFont(), height) + GetTextOffset();
  const float needed = extent.x + 2.0f * margin;
  if (needed <= m_size.x) return height;
  // The guard avoids dividing when the needed width is not positive. For example, a text 250 wide
  // in a 200-wide widget gives a ratio of 0.8, so a height of 16 becomes 12.8.
  float ratio = needed > 0.0f ? m_size.x / needed : 1.0f;
  // A ratio below the floor, such as 0.1 under the default 0.25, is raised to the floor and logged
  // at trace level; the text may then overflow its box.
  if (ratio < MinFontHeightScale.value) {
    LogSystem::Get().LogLevel(
        kLogLevelTrace,
        "UIWidget: text registered as too long for widget '%s' on screen '%s', hit minimum height scale.",
        m_name.c_str(), m_screen ? m_screen->GetName().c_str() : "NULL");
    ratio = MinFontHeightScale.value;
  }
  return height * ratio;
}

void UIWidget::DrawText(const UnicodeString& text, const Vector2& p, UIWidgetState state, float margin) {
  // The margin shifts the text right and is counted on both sides when fitting.
  const float h = FitTextScale(text, GetFontHeight(), margin) * m_textScale;
  const Vector2 position(p.x + margin, p.y);
  // The shadow is drawn first so the text lands on top of it, faded by the same draw alpha.
  if (m_style && m_style->HasDropShadow()) {
    RenderText(text, position + m_style->GetDropShadowOffset(),
               ScaleAlpha(m_style->GetDropShadowColor(), GetDrawColor().a), h);
  }
  RenderText(text, position, GetTextColor(state), h);
}

void UIWidget::RenderText(const UnicodeString& text, const Vector2& position, const Rgba& colour,
                          float height) {
  UITextServices& services = GetUITextServices();
  if (m_wordWrap) {
    // Wrapped text is laid out in a box of the widget's size starting at the given position, with
    // the widget's alignment.
    services.DrawTextInBox(AABB2d(position, position + m_size), text, colour, height, GetFont(),
                           m_textHAlign, m_textVAlign);
  } else {
    services.DrawText(position, text, GetFont(), colour, height);
  }
}

void UIWidget::UpdateStyleAnimations(double step) {
  if (m_style) m_style->Advance(step);
  // The picture's time advances with the style animations, so sequences play in widget time.
  if (m_image.sequence) m_image.time += step;
}

// --- event handlers ------------------------------------------------------------

void UIWidget::OnSetText(const NamedParams& params) {
  std::string text;
  LocalizedString localized;
  UnicodeString wide;
  // Lookups are tried in order: a "Text" 8-bit string (localized through SetText), then a
  // LocalizedString, then a wide string, and finally a "Params" string.
  if (params.Get("Text", &text) == NamedParams::kFound) {
    SetText(text);
  } else if (params.Get("Text", &localized) == NamedParams::kFound) {
    m_text = localized;
  } else if (params.Get("Text", &wide) == NamedParams::kFound) {
    m_text = wide;
  } else if (params.Get("Params", &text) == NamedParams::kFound) {
    SetText(text);
  }
}

void UIWidget::OnExecuteAction(const NamedParams& params) {
  if (m_disabled) return;
  std::string action;
  // An event with no "Params" runs "enter".
  if (params.Get("Params", &action) != NamedParams::kFound) action = "enter";
  ExecuteAction(action);
}

void UIWidget::OnSetMins(const NamedParams& params) {
  Vector2 mins;
  // Only the defined position changes. The current position takes it up at the next
  // ResetAnimatedState.
  if (params.Get("Mins", &mins) == NamedParams::kFound) m_definedPosition = mins;
}

void UIWidget::OnSetSize(const NamedParams& params) {
  Vector2 size;
  if (params.Get("Size", &size) == NamedParams::kFound) m_size = size;
}

void UIWidget::OnSetTexture(const NamedParams& params) {
  // The picture is cleared first, so an event with none of the keys leaves the widget with no
  // picture.
  m_image = UIImagePlayback();
  TeskPath path;
  Texture* texture = nullptr;
  std::string name;
  bool found = false;
  if (params.Get("TextureName", &path) == NamedParams::kFound) {
    found = true;
  } else if (params.Get("Texture", &texture) == NamedParams::kFound && texture) {
    // A texture handed over directly is drawn as it is.
    m_image.sequence = GetUIImageLibrary().GetImageOfTexture(texture);
    return;
  } else if (params.Get("Params", &name) == NamedParams::kFound) {
    // Leading slashes and backslashes are stripped so the name is taken as relative to
    // "GameDataPath". A name made only of slashes gives an empty path.
    const std::size_t start = name.find_first_not_of("/\\");
    path = TeskPath("GameDataPath", start == std::string::npos ? std::string() : name.substr(start));
    found = true;
  }
  if (!found) return;
  m_image.sequence = GetUIImageLibrary().GetImage(path, true, true);
}

void UIWidget::OnRestartAnim(const NamedParams&) {
  // Only a non-looping sequence that has reached its last frame is rewound; otherwise nothing
  // changes.
  if (m_image.sequence && !m_image.sequence->IsLooping() &&
      m_image.sequence->IsOnLastFrame(m_image.time)) {
    m_image.time = 0.0;
  }
}

}  // namespace tesk
