#pragma once
// UIWidget: the base of every element placed on a screen (buttons, labels,
// timers and the game's own kinds). It holds what every widget has: a name
// and on-action entries (UIListener), a position and size on the 910 x 512
// canvas, a tint, a display text, an optional picture or animation, an
// optional widget style, rotation, blend mode, text alignment and flags. It
// draws itself in one of five states, fits its text into its box, answers
// hit tests, runs its "enter", "show", "hide" and "draw" actions and reacts
// to the named events its definition binds to it.
//
//   widget Button Play { mins 100 200  size 200 40  style "MenuButton"
//                        text "#Play"  onaction enter "GotoScreen Playing" }
//
// A widget is made by its type keyword (CreateUIWidget, UIWidgetTypes.h),
// reads its block (ParseDefinition / ParseAttribute, UIWidgetParse.cpp) and
// belongs to the screen that adds it. Kinds override the virtual operations
// and hand every key they do not know to the base.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/ui/UIListener.h"

namespace tesk {

class NamedParams;
class ParseBuffer;
class Texture;
class UIImageSequence;
class UIScreen;
class WidgetStyleInstance;
template <typename T>
class GameVarStreamableType;

enum UIWidgetState : int {
  UIWS_NORMAL = 0,
  UIWS_HIGHLIGHTED = 1,
  UIWS_SELECTED = 2,
  UIWS_DISABLED = 3,
  UIWS_DEPRESSED = 4,
  UIWS_COUNT = 5,
};

enum WidgetBlendMode : int {
  WBM_ADD = 0,
  WBM_NORMAL = 1,
  WBM_BURN = 2,
  WBM_OVERLAY = 3,
  WBM_MODULATE = 4,
};

// The smallest factor by which text is shrunk to fit its widget (saved).
extern GameVarStreamableType<float> MinFontHeightScale;

// A picture or animation being shown: its sequence and its time.
struct UIImagePlayback {
  UIImageSequence* sequence = nullptr;
  double time = 0.0;
  Texture* GetFrame() const;
};

class UIWidget : public UIListener {
 public:
  UIWidget();
  ~UIWidget() override;

  // --- virtual operations (the kinds override these) ------------------------
  virtual const char* GetTypeName() const = 0;
  virtual bool OnInput(const InputEvent& event);
  virtual void ResetAnimatedState();
  virtual bool IsSelectable() const;
  virtual bool IsClickable() const { return true; }
  virtual bool WantsInput() const { return false; }
  // A box being typed into keeps the selection when the pointer moves over
  // another widget.
  virtual bool TakesTyping() const { return false; }
  virtual void Update() {}
  virtual void LinkControls() {}
  virtual void ParseDefinition(ParseBuffer& buffer);
  virtual void ParseAttribute(const std::string& key, ParseBuffer& buffer);
  virtual void WriteDefinition(std::ostream& out, int indent) const;
  virtual void Draw(UIWidgetState state);
  virtual bool DrawsFilledBox() const { return true; }

  // --- geometry and colour ----------------------------------------------------
  Vector2 GetScreenMins() const;
  AABB2d GetScreenBox() const;
  Vector2 GetScreenCenter() const;
  Vector2 GetRotationOrigin() const;
  Rgba GetDrawColor() const;
  Rgba GetTextColor(UIWidgetState state) const;
  float GetFontHeight() const;
  float GetTextSize() const;
  Vector2 GetTextOffset() const;
  // The style's font name; "" for the current font.
  std::string GetFont() const;

  // --- state and visibility -----------------------------------------------------
  bool IsHiddenNow() const;
  void SetVisible(bool hidden);
  void Show() { SetVisible(false); }
  void Hide() { SetVisible(true); }
  void Enable() { m_disabled = false; }
  void Disable() { m_disabled = true; }
  // The text becomes the localized form of the 8-bit text.
  void SetText(const std::string& text);
  void SetWideText(const UnicodeString& text) { m_text = text; }
  const UnicodeString& GetText() const { return m_text; }

  // --- input and hit testing ------------------------------------------------------
  bool IsPointInside(const Vector2& point) const;

  // --- actions ----------------------------------------------------------------------
  // Appends the command to an existing entry of the action after "; ", or
  // adds the entry.
  void AddOnAction(const UIOnAction& entry);
  void MergeStyleActions();
  void ClearOnActions();

  // --- drawing ----------------------------------------------------------------------
  void DrawInState(UIWidgetState state);
  void DrawBackground();
  void DrawTexture(Texture* texture);
  void DrawText(const UnicodeString& text, const Vector2& position, UIWidgetState state, float margin);
  Vector2 MeasureText(const UnicodeString& text) const;
  // The font height at which `text` fits the widget: a line too wide for the
  // widget, or wrapped lines too many for its height, are drawn smaller, down
  // to MinFontHeightScale of `height`.
  float FitTextScale(const UnicodeString& text, float height, float margin) const;
  Vector2 GetTextPosition(const UnicodeString& text, const AABB2d& box) const;
  void UpdateStyleAnimations(double step);
  void DrawBorder(UIWidgetState state);
  void DrawBorderTraditional(UIWidgetState state);

  // --- event handlers ------------------------------------------------------------------
  void OnHide(const NamedParams&) { Hide(); }
  void OnShow(const NamedParams&) { Show(); }
  void OnDisable(const NamedParams&) { Disable(); }
  void OnEnable(const NamedParams&) { Enable(); }
  void OnSetText(const NamedParams& params);
  void OnExecuteAction(const NamedParams& params);
  void OnSetMins(const NamedParams& params);
  void OnSetSize(const NamedParams& params);
  void OnSetTexture(const NamedParams& params);
  void OnRestartAnim(const NamedParams& params);

  // "Normal", "Highlighted", "Selected", "Disabled", "Depressed" ignoring
  // case; anything else is an assertion failure.
  static UIWidgetState GetWidgetStateForName(const std::string& name);

  // --- members (read and written by the screen, the animations and the kinds) ---
  UIScreen* GetScreen() const { return m_screen; }
  void SetScreen(UIScreen* screen) { m_screen = screen; }
  WidgetStyleInstance* GetStyle() const { return m_style.get(); }
  void SetStyle(std::unique_ptr<WidgetStyleInstance> style);
  const UIImagePlayback& GetImage() const { return m_image; }
  void SetImage(UIImageSequence* sequence, double startTime = 0.0);
  bool HasFocus() const { return m_hasFocus; }
  void SetFocus(bool focus) { m_hasFocus = focus; }

  Vector2 m_definedPosition;
  Vector2 m_currentPosition;
  Rgba m_definedColor{255, 255, 255, 255};
  Rgba m_currentColor{255, 255, 255, 255};
  float m_textScale = 1.0f;
  float m_rotation = 0.0f;  // degrees
  int m_rotationOriginH = 1;
  int m_rotationOriginV = 1;
  Vector2 m_rotationPointOffset;
  bool m_customTexCoords = false;
  Vector2 m_texCoordsMins{0.0f, 0.0f};
  Vector2 m_texCoordsMaxs{1.0f, 1.0f};
  int m_blendMode = WBM_NORMAL;
  int m_textHAlign = 0;
  int m_textVAlign = 1;
  Vector2 m_size;
  bool m_hidden = false;
  bool m_disabled = false;
  bool m_hideIfDisabled = false;
  bool m_wordWrap = false;
  bool m_standardScreenOnly = false;
  bool m_wideScreenOnly = false;

 protected:
  // Binds one of the ten event keys' handlers to the named event.
  void BindEvent(const std::string& key, const std::string& eventName);
  void SetImageFromPath(const std::string& path, bool tile, ParseBuffer& buffer);
  void SetImageFromAnimation(const std::string& name, bool randomStart, ParseBuffer& buffer);
  void RenderText(const UnicodeString& text, const Vector2& position, const Rgba& colour, float height);
  // Whether wrapped text taller than the widget is drawn smaller to fit it; a
  // kind that scrolls its text through its box keeps the text's own size.
  virtual bool ShrinksWrappedTextToFit() const { return true; }

  UnicodeString m_text;
  std::unique_ptr<WidgetStyleInstance> m_style;
  UIImagePlayback m_image;
  UIScreen* m_screen = nullptr;
  bool m_hasFocus = false;

 private:
  float FitWrappedTextScale(const UnicodeString& text, float height) const;

  // The last wrapped fit, kept because a widget's text is fitted at every draw.
  struct WrappedFit {
    UnicodeString text;
    float height = 0.0f;
    float textScale = 0.0f;
    Vector2 size;
    float minimum = 0.0f;
    float fitted = 0.0f;
  };
  mutable WrappedFit m_wrappedFit;
};

// Whether the display counts as wide for the widgets' screen-only flags.
bool IsUIDisplayWide();

}  // namespace tesk
