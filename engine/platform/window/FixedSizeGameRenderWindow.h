#pragma once
// A game window with no platform window behind it, for tests and benchmarks
// that need the render window's canvas mapping or GetRenderWindow(): a
// client area of a fixed size at the screen's origin, never full screen,
// with nothing to show, hide or bring forward.
//
//   SetRenderWindowFactory([] { return new FixedSizeGameRenderWindow(1024, 768); });
//   GetGameRenderWindowSubsystem().DoCreate();
#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {

class FixedSizeGameRenderWindow : public GameRenderWindow {
 public:
  FixedSizeGameRenderWindow(unsigned width, unsigned height) : m_width(width), m_height(height) {}

  void Shutdown() override {}
  unsigned GetWidth() const override { return m_width; }
  unsigned GetHeight() const override { return m_height; }
  float GetPixelAspect() const override { return 1.0f; }
  bool IsFullscreen() const override { return false; }
  void ScreenToClient(int x, int y, int& outX, int& outY) const override { outX = x, outY = y; }
  void ClientToScreen(int x, int y, int& outX, int& outY) const override { outX = x, outY = y; }
  void OnWindowMoved(int, int) override {}
  void BringToFront() override {}
  WindowHandle GetWindowHandle() const override { return nullptr; }
  void CreateRenderWindow() override {}
  void Hide() override {}

 private:
  unsigned m_width, m_height;
};

}  // namespace tesk
