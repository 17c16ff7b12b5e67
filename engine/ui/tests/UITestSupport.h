#pragma once
// Shared fixture of the interface tests: a running console (variables and
// commands), a recording renderer, fake pictures and a text measure that
// records what is drawn, and a screen stack started on a clock the test
// advances by hand.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/UIWidgetTypes.h"
#include "engine/ui/WidgetStyle.h"
#include "engine/files/TeskPath.h"

namespace tesk::uitests {

class FakeTexture : public Texture {
 public:
  FakeTexture(std::uint32_t width, std::uint32_t height) : Texture(Unregistered{}, TextureParams{}) {
    SetSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
            static_cast<std::int32_t>(width * height * 4));
  }
  bool IsLoaded() const override { return true; }
  bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
  void ReleaseHardwareTexture() override {}
};

// Frames of equal length (one per second unless told).
class FakeSequence : public UIImageSequence {
 public:
  FakeSequence(std::vector<Texture*> frames, bool looping, double frameTime = 1.0)
      : m_frames(std::move(frames)), m_looping(looping), m_frameTime(frameTime) {}
  Texture* GetFrameAtTime(double seconds) const override {
    if (m_frames.empty()) return nullptr;
    std::size_t index = static_cast<std::size_t>(seconds / m_frameTime);
    index = m_looping ? index % m_frames.size() : std::min(index, m_frames.size() - 1);
    return m_frames[index];
  }
  bool IsLooping() const override { return m_looping; }
  bool IsOnLastFrame(double seconds) const override {
    return !m_looping && static_cast<std::size_t>(seconds / m_frameTime) + 1 >= m_frames.size();
  }

 private:
  std::vector<Texture*> m_frames;
  bool m_looping;
  double m_frameTime;
};

// Pictures by path: every request is remembered with its wrap; paths the
// test did not add are unknown.
class FakeImageLibrary : public UIImageLibrary {
 public:
  FakeTexture* AddImage(const std::string& path, std::uint32_t width, std::uint32_t height) {
    textures.push_back(std::make_unique<FakeTexture>(width, height));
    sequences[path] = std::make_unique<FakeSequence>(std::vector<Texture*>{textures.back().get()}, true);
    return textures.back().get();
  }
  FakeSequence* AddAnimation(const std::string& name, int frames, bool looping) {
    std::vector<Texture*> list;
    for (int k = 0; k < frames; ++k) {
      textures.push_back(std::make_unique<FakeTexture>(16, 16));
      list.push_back(textures.back().get());
    }
    auto sequence = std::make_unique<FakeSequence>(list, looping);
    FakeSequence* raw = sequence.get();
    sequences[name] = std::move(sequence);
    return raw;
  }
  UIImageSequence* GetImage(const TeskPath& path, bool clampU, bool clampV) override {
    requests.push_back(path.GetRelativePath() + (clampU ? " clampU" : " wrapU") + (clampV ? " clampV" : " wrapV"));
    auto it = sequences.find(path.GetRelativePath());
    return it == sequences.end() ? nullptr : it->second.get();
  }
  UIImageSequence* GetAnimation(const std::string& name) override {
    auto it = sequences.find(name);
    return it == sequences.end() ? nullptr : it->second.get();
  }

  std::vector<std::unique_ptr<FakeTexture>> textures;
  std::map<std::string, std::unique_ptr<FakeSequence>> sequences;
  std::vector<std::string> requests;
};

// Measures with the built-in estimate (half the height per character) and
// records every drawing as "text <utf8> at (x,y) h <height> colour r,g,b,a".
class RecordingText : public UITextServices {
 public:
  Vector2 GetTextSize(const UnicodeString& text, const std::string&, float height) override {
    return EstimateTextSize(text, height);
  }
  float GetWrappedTextHeight(const UnicodeString& text, float width, const std::string&, float height) override {
    return EstimateTextSize(text, height).y;
  }
  void DrawText(const Vector2& p, const UnicodeString& text, const std::string& font, const Rgba& c,
                float height) override {
    draws.push_back({UnicodeToUtf8(text), p, height, c, font, false});
  }
  void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba& c, float height,
                     const std::string& font, int, int) override {
    draws.push_back({UnicodeToUtf8(text), box.mins, height, c, font, true});
  }
  struct Draw {
    std::string text;
    Vector2 position;
    float height;
    Rgba colour;
    std::string font;
    bool boxed;
  };
  std::vector<Draw> draws;
};

class UITest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetUIRenderer(&renderer);
    SetUIImageLibrary(&images);
    SetUITextServices(&text);
    ClearWidgetStyles();
    ui = std::make_unique<GameUI>();
    ui->Startup();
    AddRecorder("Rec");
  }
  void TearDown() override {
    ui->BeginShutdown();
    ui->Shutdown();
    ui.reset();
    ClearWidgetStyles();
    SetUIRenderer(nullptr);
    SetUIImageLibrary(nullptr);
    SetUITextServices(nullptr);
    ConsoleTest::TearDown();
  }

  // Builds the screens from one text and marks them built.
  void Build(const std::string& screens) {
    ui->BuildScreensFromTexts({{"UIScreens/test.txt", screens}});
    ui->SetScreensBuilt();
  }
  void Styles(const std::string& styles) {
    ParseBuffer buffer(styles, "UIStyles.txt");
    ParseWidgetStyles(buffer);
  }
  // One frame of the given length on the screen stack's clock.
  void Step(double seconds) {
    ui->GetUIClock()->Update(seconds);
    ui->Update();
  }
  UIScreen* Screen(const std::string& name) { return ui->FindScreen(name); }
  UIWidget* Widget(const std::string& screen, const std::string& widget) {
    UIScreen* s = Screen(screen);
    return s ? s->FindWidget(widget) : nullptr;
  }
  std::vector<std::string> StackNames() const {
    std::vector<std::string> names;
    for (UIScreen* screen : ui->GetActiveStack()) names.push_back(screen->GetName());
    return names;
  }
  void Run(const std::string& line) { commands->ExecuteCommandString(line); }

  RecordingRenderer renderer;
  FakeImageLibrary images;
  RecordingText text;
  std::unique_ptr<GameUI> ui;
};

// A widget made from its type keyword and definition block (no screen).
inline std::unique_ptr<UIWidget> ParseWidget(const std::string& definition) {
  ParseBuffer buffer(definition, "widget.txt");
  return CreateUIWidget(buffer);
}

}  // namespace tesk::uitests
