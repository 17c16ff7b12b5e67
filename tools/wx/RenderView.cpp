/*
 * Hosts the engine renderer inside a toolkit window. The window gets an X11 id found by GDK calls
 * looked up at run time, and a native render surface is built on that id. The surface and its
 * render context are made lazily, the first time the window is shown and an id is found; after
 * that each idle event draws a frame. Scroll bars, when the style asks for them, shift the
 * orthographic view rectangle around the centre position. Subclasses supply Render;
 * TestRenderWindow clears to black and writes a line of text.
 */
#include "tools/wx/internal/RenderView.h"

#include <dlfcn.h>

#include <cstdint>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/RenderContext.h"
#include "platform/win32/window/NativeChildWindow.h"

namespace tesk {

wxBEGIN_EVENT_TABLE(wxTeskRenderWindow, wxWindow)
  EVT_IDLE(wxTeskRenderWindow::OnIdle)
  EVT_SCROLLWIN(wxTeskRenderWindow::OnScroll)
  EVT_SIZE(wxTeskRenderWindow::OnSize)
wxEND_EVENT_TABLE()

namespace {

// The X11 id of a realised toolkit window. The toolkit's X11 calls are
// looked up at run time: only its libraries, not its headers, are here.
std::uintptr_t NativeX11Id(wxWindow* window) {
  using EnsureNative = int (*)(void*);
  using GetXid = unsigned long (*)(void*);
  // Looked up once per process; a symbol missing from the loaded libraries stays null.
  static auto ensureNative = reinterpret_cast<EnsureNative>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
  static auto getXid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  static auto isX11 = dlsym(RTLD_DEFAULT, "gdk_x11_window_get_type");
  using TypeCheck = int (*)(void*, unsigned long);
  static auto typeCheck = reinterpret_cast<TypeCheck>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  using GetType = unsigned long (*)();
  // Returning 0 makes MakeSurface give up for this call without marking the attempt, so it tries
  // again on the next idle.
  if (!ensureNative || !getXid || !isX11 || !typeCheck) return 0;
  void* gdkWindow = window->GTKGetDrawingWindow();
  if (!gdkWindow) return 0;
  // A window of another GDK back end has no X11 id.
  if (!typeCheck(gdkWindow, reinterpret_cast<GetType>(isX11)())) return 0;
  // Gives the GDK window an X window of its own, which it may lack until asked.
  if (!ensureNative(gdkWindow)) return 0;
  // The native window is made on the toolkit's own display connection: it
  // must reach the server before the game's connection refers to it.
  using GetDisplay = void* (*)();
  using SyncDisplay = void (*)(void*);
  static auto defaultDisplay = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
  static auto syncDisplay = reinterpret_cast<SyncDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
  if (defaultDisplay && syncDisplay) {
    if (void* display = defaultDisplay()) syncDisplay(display);
  }
  return getXid(gdkWindow);
}

}  // namespace

// The view starts as the window's pixel size, one unit per pixel.
wxTeskRenderWindow::wxTeskRenderWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                       long style)
    : wxWindow(parent, id, position, size, style, "TeskRenderFrame"),
      m_viewMin(0.0f, 0.0f),
      m_viewMax(static_cast<float>(size.x), static_cast<float>(size.y)) {
  if (style & wxVSCROLL) {
    // Scroll bars start at the centre, where UpdateView's offset is 0.
    SetScrollbar(wxVERTICAL, kScrollCentre, kScrollThumb, kScrollRange);
    m_scrolls = true;
  }
  if (style & wxHSCROLL) {
    SetScrollbar(wxHORIZONTAL, kScrollCentre, kScrollThumb, kScrollRange);
    m_scrolls = true;
  }
  SetMinSize(size);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxTeskRenderWindow::~wxTeskRenderWindow() {
  if (m_context) {
    // The context is removed from the renderer before the surface it draws to is destroyed.
    if (PlatformRenderer* renderer = GetRenderer()) renderer->RemoveRenderContext(m_context);
  }
  m_context = nullptr;
  if (m_surface) DestroyNativeWindowHandle(m_surface);
}

void wxTeskRenderWindow::MakeSurface() {
  // Once an X id is found only one attempt is made; a surface or context that then fails to appear
  // is not retried.
  if (m_surfaceTried || !IsShownOnScreen()) return;
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  const std::uintptr_t xid = NativeX11Id(this);
  if (!xid) return;
  m_surfaceTried = true;
  const wxSize size = GetClientSize();
  m_surface = MakeWindowHandleInNativeWindow(xid, size.x, size.y);
  if (m_surface) m_context = renderer->AddRenderContext(m_surface, false);
}

void wxTeskRenderWindow::DrawFrame() {
  MakeSurface();
  PlatformRenderer* renderer = GetRenderer();
  if (!m_context || !renderer || !IsShownOnScreen()) return;
  // The page's context is made current only for this frame; the default is restored afterwards so
  // the game's rendering continues on its own.
  renderer->MoveRenderContextToWindowAdapter(m_context);
  renderer->SetCurrentRenderContext(m_context);
  // If the device is not ready the frame is skipped, but the default context is still restored.
  if (renderer->IsDeviceReady()) {
    renderer->BeginRenderFrame();
    renderer->SetOrthoProjection(m_viewMin.x, m_viewMin.y, m_viewMax.x, m_viewMax.y);
    Render();
    renderer->EndRenderFrame();
  }
  renderer->SetCurrentRenderContext(renderer->GetDefaultRenderContext());
}

void wxTeskRenderWindow::OnIdle(wxIdleEvent& event) {
  DrawFrame();
  event.Skip();
}

void wxTeskRenderWindow::OnSize(wxSizeEvent& event) {
  if (m_surface) {
    const wxSize size = GetClientSize();
    // The native surface follows the client size before the context is rebuilt for it.
    ResizeNativeWindowHandle(m_surface, size.x, size.y);
  }
  if (m_context) {
    m_context->Recreate(false);
    // The view rectangle is recomputed only for scrolling windows; otherwise it keeps its initial
    // size.
    if (m_scrolls) UpdateView();
  }
  event.Skip();
}

void wxTeskRenderWindow::OnScroll(wxScrollWinEvent& event) {
  const int orientation = event.GetOrientation();
  const int position = GetScrollPos(orientation);
  // Line and page steps grow with m_viewScale.
  const int line = static_cast<int>(kLineStep * m_viewScale);
  const int page = static_cast<int>(kPageStep * m_viewScale);
  const wxEventType type = event.GetEventType();
  int next = position;
  if (type == wxEVT_SCROLLWIN_TOP) next = 0;
  else if (type == wxEVT_SCROLLWIN_BOTTOM) next = kScrollRange;
  else if (type == wxEVT_SCROLLWIN_LINEUP) next = position - line;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN) next = position + line;
  else if (type == wxEVT_SCROLLWIN_PAGEUP) next = position - page;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN) next = position + page;
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK) next = event.GetPosition();
  if (next != position) SetScrollPos(orientation, next, true);
  UpdateView();
  event.Skip();
  // Redrawn at once instead of waiting for the next idle event.
  DrawFrame();
}

void wxTeskRenderWindow::UpdateView() {
  // Offset from the centre position: at kScrollCentre the view is unshifted.
  const Vector2 offset(static_cast<float>(GetScrollPos(wxHORIZONTAL) - kScrollCentre),
                       static_cast<float>(GetScrollPos(wxVERTICAL) - kScrollCentre));
  const wxSize size = GetClientSize();
  // The client area scaled by m_viewScale, then shifted by the scroll offset.
  m_viewMin = Vector2(0.0f, 0.0f) * m_viewScale + offset;
  m_viewMax = Vector2(static_cast<float>(size.x), static_cast<float>(size.y)) * m_viewScale + offset;
}

TestRenderWindow::TestRenderWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxTeskRenderWindow(parent, id, position, size, wxTAB_TRAVERSAL) {}

void TestRenderWindow::Render() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  // Clears to opaque black, then writes white text at 16 units from near the top-left corner.
  renderer->Clear(Rgba(0, 0, 0, 255));
  renderer->DrawTextWithCurrentFont(Vector2(1.0f, 1.0f), Utf8ToUnicode("This is a wxWidgets render window!"),
                                    Rgba(255, 255, 255, 255), 16.0f, 0.0f);
}

}  // namespace tesk
