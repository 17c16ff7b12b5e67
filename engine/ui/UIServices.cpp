/*
 * Resolves the user interface's services for text, pictures, the pointer, the renderer, input and
 * clocks. Each getter returns an implementation installed through a setter when one is set, else a
 * built-in fallback. The installed pointers are file-scope and not owned; setting null restores
 * the fallback. The fallbacks look up the font, cursor, time and input systems on every call, so
 * they follow those systems starting and stopping.
 */
#include "engine/ui/UIServices.h"

#include <algorithm>

#include "engine/core/app/Subsystem.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {

// Counts the characters of the longest line and the number of lines. For example, "Play\nOptions"
// at height 16 has longest 7 and 2 lines, giving (56, 32). Empty text gives (0, height), since
// lines starts at 1.
Vector2 EstimateTextSize(const UnicodeString& text, float height) {
  std::size_t longest = 0, current = 0, lines = 1;
  for (UnicodeChar c : text) {
    if (c == u'\n') {
      ++lines;
      current = 0;
      continue;
    }
    longest = std::max(longest, ++current);
  }
  return Vector2(static_cast<float>(longest) * height * 0.5f, static_cast<float>(lines) * height);
}

namespace {

// The font system's metrics and the renderer's text drawing; estimated
// metrics while no font system runs.
class BuiltinTextServices : public UITextServices {
 public:
  // An empty name gives a null font, which is passed on to the font system as it is.
  static Font* FindFont(FontSystem& fonts, const std::string& name) {
    return name.empty() ? nullptr : fonts.GetFont(FontKey(name.c_str()));
  }
  Vector2 GetTextSize(const UnicodeString& text, const std::string& font, float height) override {
    FontSystem* fonts = GetFontSystem();
    return fonts ? fonts->GetTextSize(text, FindFont(*fonts, font), height) : EstimateTextSize(text, height);
  }
  float GetWrappedTextHeight(const UnicodeString& text, float width, const std::string& font,
                             float height) override {
    if (FontSystem* fonts = GetFontSystem()) {
      return fonts->GetWrappedTextHeight(text, width, FindFont(*fonts, font), height);
    }
    // The estimate is one line when the text fits or the width is not positive. Otherwise the line
    // count is the truncated ratio plus one: 10 characters at height 16 are 80 wide, so width 30
    // gives int(2.67)+1 = 3 lines, or 48.
    const Vector2 one = EstimateTextSize(text, height);
    if (width <= 0.0f || one.x <= width) return one.y;
    return static_cast<float>(static_cast<int>(one.x / width) + 1) * height;
  }
  void DrawText(const Vector2& position, const UnicodeString& text, const std::string& font,
                const Rgba& colour, float height) override {
    // Drawing needs both a renderer and a font system, and draws nothing when either is missing.
    // Measuring falls back to the estimate instead.
    PlatformRenderer* renderer = GetUIRenderer();
    FontSystem* fonts = GetFontSystem();
    if (renderer && fonts) renderer->DrawText(position, text, FindFont(*fonts, font), colour, height, 0.0f);
  }
  void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba& colour, float height,
                     const std::string& font, int horizontal, int vertical) override {
    PlatformRenderer* renderer = GetUIRenderer();
    FontSystem* fonts = GetFontSystem();
    if (renderer && fonts) {
      renderer->DrawTextInBox(box, text, colour, height, FindFont(*fonts, font), horizontal, vertical);
    }
  }
};

// The cursor system's pointer.
class BuiltinCursorServices : public UICursorServices {
 public:
  void SetCursorVisible(bool visible) override {
    if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(visible);
  }
  bool IsCursorVisible() const override {
    PlatformCursorSystem* cursors = GetCursorSystem();
    // With no cursor system the pointer counts as visible.
    return !cursors || cursors->IsCursorVisible();
  }
};

// Static built-ins; a null g_ pointer below means the built-in or subsystem fallback is used.
BuiltinTextServices g_builtinText;
BuiltinCursorServices g_builtinCursor;
UITextServices* g_text = nullptr;
UIImageLibrary* g_images = nullptr;
UICursorServices* g_cursor = nullptr;
PlatformRenderer* g_renderer = nullptr;

}  // namespace

UITextServices& GetUITextServices() { return g_text ? *g_text : g_builtinText; }
UIImageLibrary& GetUIImageLibrary() { return g_images ? *g_images : GetBuiltinUIImageLibrary(); }
UICursorServices* GetUICursorServices() {
  if (g_cursor) return g_cursor;
  // The built-in is offered only while a cursor system exists; otherwise the result is null.
  return GetCursorSystem() ? &g_builtinCursor : nullptr;
}

PlatformRenderer* GetUIRenderer() { return g_renderer ? g_renderer : GetRenderer(); }
void SetUIRenderer(PlatformRenderer* renderer) { g_renderer = renderer; }

PlatformInputSystem* GetUIInputSystem() {
  // Found by registry name on every call; null when absent or when its implementation is not a
  // PlatformInputSystem.
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Input System");
  return subsystem ? dynamic_cast<PlatformInputSystem*>(subsystem->GetImplementation()) : nullptr;
}

Clock* GetUIApplicationClock() {
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Time System");
  auto* time = subsystem ? dynamic_cast<PlatformTimeSystem*>(subsystem->GetImplementation()) : nullptr;
  return time ? time->GetApplicationClock() : nullptr;
}

namespace {
Clock* g_realTimeClock = nullptr;
}  // namespace

Clock* GetUIRealTimeClock() {
  // An installed clock wins over the time system's master clock.
  if (g_realTimeClock) return g_realTimeClock;
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Time System");
  auto* time = subsystem ? dynamic_cast<PlatformTimeSystem*>(subsystem->GetImplementation()) : nullptr;
  return time ? time->GetSystemMasterClock() : nullptr;
}

void SetUIRealTimeClock(Clock* clock) { g_realTimeClock = clock; }

void SetUITextServices(UITextServices* services) { g_text = services; }
void SetUIImageLibrary(UIImageLibrary* library) { g_images = library; }
void SetUICursorServices(UICursorServices* services) { g_cursor = services; }

}  // namespace tesk
