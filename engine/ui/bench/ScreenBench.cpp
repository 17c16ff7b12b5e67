// One frame of the interface: the update and the drawing of a screen of 50
// styled widgets with texts (goal: under 0.5 ms of CPU). The renderer takes
// the calls and draws nothing, so the figure is the interface's own work.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/files/TeskPath.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/WidgetStyle.h"
#include "engine/core/ParseBuffer.h"

namespace tesk {
namespace {

// The overridden calls return at once; any RecordingRenderer call not overridden here keeps its
// base behaviour.
class SilentRenderer : public RecordingRenderer {
 public:
  void DrawAABB2d(const Vector2&, const Vector2&, const Rgba&, bool) override {}
  void DrawTexturedRect2d(Texture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&, float,
                          const Vector2&, const Rgba&) override {}
  void SetBlendFactors(BlendFactor, BlendFactor) override {}
  void PushViewMatrix() override {}
  void PopViewMatrix() override {}
};

class PlainTexture : public Texture {
 public:
  // Constructed unregistered and reports itself loaded, so no hardware texture is ever created for
  // it.
  PlainTexture() : Texture(Unregistered{}, TextureParams{}) { SetSize(32, 32, 4096); }
  bool IsLoaded() const override { return true; }
  bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
  void ReleaseHardwareTexture() override {}
};

// Answers every image path and every animation name with itself, and every frame time with the one
// texture; it loops and never reaches a last frame.
class OnePicture : public UIImageSequence, public UIImageLibrary {
 public:
  // The method is const but must return a non-const Texture*, hence the cast on the member's
  // address.
  Texture* GetFrameAtTime(double) const override { return const_cast<PlainTexture*>(&m_texture); }
  bool IsLooping() const override { return true; }
  bool IsOnLastFrame(double) const override { return false; }
  UIImageSequence* GetImage(const TeskPath&, bool, bool) override { return this; }
  UIImageSequence* GetAnimation(const std::string&) override { return this; }

 private:
  PlainTexture m_texture;
};

// Measures like a font: each character's advance looked up in turn.
class MeasuringText : public UITextServices {
 public:
  Vector2 GetTextSize(const UnicodeString& text, const std::string&, float height) override {
    float width = 0.0f;
    // Widths vary per character between 0.4 and 0.58 of the height; for 'A' (65 % 7 = 2) at height
    // 14 the advance is 14 * 0.46 = 6.44.
    for (UnicodeChar c : text) width += height * (0.4f + static_cast<float>(c % 7) * 0.03f);
    return Vector2(width, height);
  }
  // Every text counts as one line tall, whatever the wrap width.
  float GetWrappedTextHeight(const UnicodeString&, float, const std::string&, float height) override {
    return height;
  }
  void DrawText(const Vector2& p, const UnicodeString& text, const std::string&, const Rgba& c, float h) override {
    // DoNotOptimize makes the arguments observable, so the work leading to the call is not
    // discarded.
    benchmark::DoNotOptimize(p.x + h + static_cast<float>(text.size()) + c.a);
  }
  void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba&, float h, const std::string&, int,
                     int) override {
    benchmark::DoNotOptimize(box.mins.x + h + static_cast<float>(text.size()));
  }
};

std::string FiftyWidgets() {
  std::ostringstream out;
  out << "screen Bench {\n";
  for (int k = 0; k < 50; ++k) {
    // Five columns 175 apart and rows 48 apart; k = 7 gives x = 370, y = 68, and k = 49 gives the
    // tenth row at y = 452.
    const int x = 20 + (k % 5) * 175, y = 20 + (k / 5) * 48;
    // Even k makes 25 "Frame" buttons with an enter action, odd k makes 25 "Text" labels.
    if (k % 2 == 0) {
      out << " widget Button B" << k << " { mins " << x << " " << y << " size 160 40 style \"Frame\""
          << " text \"Button number " << k << "\" textAlignment hcenter onaction enter \"Echo " << k << "\" }\n";
    } else {
      out << " widget Label L" << k << " { mins " << x << " " << y << " size 160 40 style \"Text\""
          << " text \"A label that is rather long " << k << "\" }\n";
    }
  }
  // 100000 ms is 6,000,000 steps of 1/60 s, so the colour fade keeps running across that many
  // measured frames.
  out << " animation In { at 0 ms colorScreen from 0 0 0 to 255 255 255 over 100000 ms\n   animHandoffTime 0 }\n}\n";
  return out.str();
}

void BM_UpdateAndDrawFiftyWidgets(benchmark::State& state) {
  SilentRenderer renderer;
  OnePicture pictures;
  MeasuringText text;
  // The services are global; they are set before any screen is built and reset to null at the end,
  // since these locals die when the function returns.
  SetUIRenderer(&renderer);
  SetUIImageLibrary(&pictures);
  SetUITextServices(&text);
  ParseBuffer styles(
      "WidgetStyle Frame { Normal { Background texture a Top texture b Bottom texture c Left texture d "
      "Right texture e TopLeftCorner texture f TopRightCorner texture g BottomLeftCorner texture h "
      "BottomRightCorner texture i TextColor 255 255 255 DropShadowOffset 2 2 } Highlighted : Normal { TextColor 1 1 1 } }\n"
      "WidgetStyle Text { Normal { TextColor 200 200 200 TextSize 14 } }",
      "UIStyles.txt");
  // Styles are registered before the screen text that names "Frame" and "Text" is built.
  ParseWidgetStyles(styles);
  {
    // The inner scope ends the GameUI before styles and services are cleared.
    GameUI ui;
    ui.Startup();
    ui.BuildScreensFromTexts({{"bench.txt", FiftyWidgets()}});
    ui.SetScreensBuilt();
    ui.GotoScreen("Bench", "", {}, true);
    // (100, 100) lies inside label L5's box, x 20–180 and y 68–108.
    ui.SetCursorPositionOverride(Vector2(100, 100));
    for (auto _ : state) {
      // The clock is advanced before Update so each frame sees a 1/60 s step.
      ui.GetUIClock()->Update(1.0 / 60.0);
      ui.Update();
      ui.Draw();
    }
    ui.BeginShutdown();
    ui.Shutdown();
  }
  ClearWidgetStyles();
  SetUIRenderer(nullptr);
  SetUIImageLibrary(nullptr);
  SetUITextServices(nullptr);
}
// Reported in microseconds, so the 0.5 ms goal reads as 500.
BENCHMARK(BM_UpdateAndDrawFiftyWidgets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
