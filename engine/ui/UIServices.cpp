#include "engine/ui/UIServices.h"

#include <algorithm>

#include "engine/core/app/Subsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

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

// Estimated metrics; drawing goes to the renderer's text box.
class BuiltinTextServices : public UITextServices {
 public:
  Vector2 GetTextSize(const UnicodeString& text, const std::string&, float height) override {
    return EstimateTextSize(text, height);
  }
  float GetWrappedTextHeight(const UnicodeString& text, float width, const std::string&,
                             float height) override {
    const Vector2 one = EstimateTextSize(text, height);
    if (width <= 0.0f || one.x <= width) return one.y;
    const float lines = static_cast<float>(static_cast<int>(one.x / width) + 1);
    return lines * height;
  }
  void DrawText(const Vector2& position, const UnicodeString& text, const std::string& font,
                const Rgba& colour, float height) override {
    if (PlatformRenderer* renderer = GetUIRenderer()) {
      const Vector2 size = EstimateTextSize(text, height);
      renderer->DrawTextInBox(AABB2d(position, position + size), text, colour, height, 0, 0);
    }
  }
  void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba& colour, float height,
                     const std::string&, int horizontal, int vertical) override {
    if (PlatformRenderer* renderer = GetUIRenderer()) {
      renderer->DrawTextInBox(box, text, colour, height, horizontal, vertical);
    }
  }
};

class NoImages : public UIImageLibrary {
 public:
  UIImageSequence* GetImage(const TeskPath&, bool, bool) override { return nullptr; }
  UIImageSequence* GetAnimation(const std::string&) override { return nullptr; }
};

BuiltinTextServices g_builtinText;
NoImages g_noImages;
UITextServices* g_text = nullptr;
UIImageLibrary* g_images = nullptr;
UICursorServices* g_cursor = nullptr;
PlatformRenderer* g_renderer = nullptr;

}  // namespace

UITextServices& GetUITextServices() { return g_text ? *g_text : g_builtinText; }
UIImageLibrary& GetUIImageLibrary() { return g_images ? *g_images : g_noImages; }
UICursorServices* GetUICursorServices() { return g_cursor; }

PlatformRenderer* GetUIRenderer() { return g_renderer ? g_renderer : GetRenderer(); }
void SetUIRenderer(PlatformRenderer* renderer) { g_renderer = renderer; }

PlatformInputSystem* GetUIInputSystem() {
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Input System");
  return subsystem ? dynamic_cast<PlatformInputSystem*>(subsystem->GetImplementation()) : nullptr;
}

Clock* GetUIApplicationClock() {
  SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName("Time System");
  auto* time = subsystem ? dynamic_cast<PlatformTimeSystem*>(subsystem->GetImplementation()) : nullptr;
  return time ? time->GetApplicationClock() : nullptr;
}

void SetUITextServices(UITextServices* services) { g_text = services; }
void SetUIImageLibrary(UIImageLibrary* library) { g_images = library; }
void SetUICursorServices(UICursorServices* services) { g_cursor = services; }

}  // namespace tesk
