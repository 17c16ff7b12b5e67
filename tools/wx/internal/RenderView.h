#pragma once
// A toolkit child window the engine's renderer draws into (private: toolkit
// headers). It draws one frame at each idle event (once per game frame)
// through a render context of its own, over a view rectangle that its
// scroll bars, when it has them, move across a virtual area. The drawing
// surface is made on the first idle after the window is realised, since
// only then has it a native window.
//
//   class MyView : public wxTeskRenderWindow {
//     void Render() override { GetRenderer()->Clear(Rgba(0, 0, 0, 255)); ... }
//   };
#include <wx/window.h>

#include "engine/core/math/Vector2.h"
#include "engine/platform/window/RendererServices.h"

namespace tesk {

class RenderContext;

class wxTeskRenderWindow : public wxWindow {
 public:
  static constexpr int kScrollRange = 5500;
  static constexpr int kScrollThumb = 500;
  static constexpr int kScrollCentre = 2500;
  static constexpr int kLineStep = 50;
  static constexpr int kPageStep = 500;

  wxTeskRenderWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
  ~wxTeskRenderWindow() override;

  // Draws the content; the base draws nothing.
  virtual void Render() {}
  // Draws one frame now (what each idle event does).
  void DrawFrame();

  const Vector2& GetViewMin() const { return m_viewMin; }
  const Vector2& GetViewMax() const { return m_viewMax; }
  bool HasRenderContext() const { return m_context != nullptr; }

  void OnIdle(wxIdleEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnSize(wxSizeEvent& event);

 private:
  void MakeSurface();
  void UpdateView();

  bool m_scrolls = false;
  bool m_surfaceTried = false;
  Vector2 m_viewMin;
  Vector2 m_viewMax;
  float m_viewScale = 1.0f;
  WindowHandle m_surface = nullptr;
  RenderContext* m_context = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The render options page's test view: white text on black.
class TestRenderWindow : public wxTeskRenderWindow {
 public:
  TestRenderWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
  void Render() override;
};

}  // namespace tesk
