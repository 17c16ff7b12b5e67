#include "tools/wx/internal/wxTeskFrame.h"

#include <dlfcn.h>
#include <wx/display.h>

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SafeWrite.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "engine/files/TeskPath.h"
#include "tools/wx/internal/WxHostInternal.h"

namespace tesk {

wxBEGIN_EVENT_TABLE(wxTeskFrame, wxFrame)
  EVT_SIZE(wxTeskFrame::OnSize)
  EVT_MOVE(wxTeskFrame::OnMove)
  EVT_CLOSE(wxTeskFrame::OnClose)
  EVT_IDLE(wxTeskFrame::OnIdle)
  EVT_SHOW(wxTeskFrame::OnShowFrame)
wxEND_EVENT_TABLE()

namespace {

std::vector<DisplayArea> CurrentDisplays() {
  std::vector<DisplayArea> out;
  const unsigned count = wxDisplay::GetCount();
  for (unsigned i = 0; i < count; ++i) {
    const wxDisplay display(i);
    // The work area where the desktop names one, else the whole display
    // (the toolkit answers an empty work area under some window managers).
    wxRect r = display.GetClientArea();
    if (r.width <= 0 || r.height <= 0) r = display.GetGeometry();
    if (r.width > 0 && r.height > 0) out.push_back(DisplayArea{r.x, r.y, r.width, r.height});
  }
  return out;
}

// A function of the toolkit's own libraries, looked up at run time: only
// its libraries, not its headers, are here (the tools' module is loaded on
// its own, so they are searched by name too).
void* ToolkitFunction(const char* name) {
  if (void* found = dlsym(RTLD_DEFAULT, name)) return found;
  for (const char* library : {"libgdk-3.so.0", "libgtk-3.so.0"}) {
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
      void* found = dlsym(handle, name);
      dlclose(handle);
      if (found) return found;
    }
  }
  return nullptr;
}

bool IsUsableSize(int width, int height) { return width >= kFrameLayoutMinSize && height >= kFrameLayoutMinSize; }

}  // namespace

wxTeskFrame::wxTeskFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& windowName,
                         const wxPoint& position, const wxSize& size, long style, bool showAfterRestore)
    : wxFrame(parent, id, title, position, size, style, windowName), m_showAfterRestore(showAfterRestore) {
#ifdef __WXGTK__
  // The toolkit would otherwise hold back the first showing until the
  // window manager has told the frame's decorations, and a frame shown that
  // way opens at the screen's corner whatever place it was given.
  m_deferShow = false;
#endif
  Show(false);
  AddPendingFrame(this);
}

wxTeskFrame::~wxTeskFrame() { RemovePendingFrame(this); }

std::string wxTeskFrame::GetLayoutPath() const {
  return "wxWidgets/" + std::string(GetName().utf8_str()) + ".dat";
}

void wxTeskFrame::SaveLayout(std::string& out) {
  // A window manager may place a frame without a move event reaching it:
  // a frame in its normal state is saved where it is.
  if (!IsMaximized()) {
    const wxPoint at = GetPosition();
    const wxSize size = GetClientSize();
    if (IsUsableSize(size.x, size.y)) m_layout = FrameLayout{at.x, at.y, size.x, size.y, false};
  }
  FrameLayout layout = m_layout;
  layout.maximized = IsMaximized();
  out += EncodeFrameLayout(layout);
}

bool wxTeskFrame::RestoreLayout(std::string_view bytes) {
  const std::optional<FrameLayout> read = DecodeFrameLayout(bytes);
  if (!read) return false;
  const FrameLayout layout = ClampFrameLayout(*read, CurrentDisplays());

  m_layout = layout;
  m_layout.maximized = false;
  // The place is the frame's, the size its inside's: the window manager's
  // decorations are not known before the frame is first shown, and a size
  // taken with them would grow by them at every start.
  Move(layout.x, layout.y);
  SetClientSize(layout.width, layout.height);
  Maximize(layout.maximized);
  return true;
}

void wxTeskFrame::SaveLayoutFile() {
  PlatformFileSystem* files = GetFileSystem();
  if (!files) return;
  files->MakeDirectory(TeskPath("UserDataPath", "wxWidgets"));
  const std::string native = files->GetRealPath(TeskPath("UserDataPath", GetLayoutPath()));
  if (native.empty()) return;
  std::string bytes;
  SaveLayout(bytes);
  std::string why;
  if (!WriteFileAtomically(std::filesystem::path(native), bytes, &why)) {
    LogSystem::Get().Log("Could not save the layout of %s: %s\n", GetLayoutPath().c_str(), why.c_str());
  }
}

void wxTeskFrame::OnShowFrame(wxShowEvent& event) {
  if (event.IsShown()) m_lastShown = std::chrono::steady_clock::now();
  event.Skip();
}

void RaiseWithoutActivating(wxWindow* window) {
  if (!window->GetHandle()) return;
#ifdef __WXGTK__
  // The toolkit's own Raise asks the window manager to activate the window
  // too; a plain raise of its window only restacks it.
  using WidgetWindow = void* (*)(void*);
  using RaiseWindow = void (*)(void*);
  static auto widgetWindow = reinterpret_cast<WidgetWindow>(ToolkitFunction("gtk_widget_get_window"));
  static auto raiseWindow = reinterpret_cast<RaiseWindow>(ToolkitFunction("gdk_window_raise"));
  if (widgetWindow && raiseWindow) {
    if (void* native = widgetWindow(window->GetHandle())) {
      raiseWindow(native);
      return;
    }
  }
#endif
  window->Raise();
}

void wxTeskFrame::RaiseWithoutActivating() { tesk::RaiseWithoutActivating(this); }

void wxTeskFrame::LoadLayoutFile() {
  std::string bytes;
  {
    TeskFileBinary file(TeskPath("UserDataPath", GetLayoutPath()), kOpenRead);
    if (file.IsOpen() && !file.ReadAll(bytes)) bytes.clear();
  }
  if (!bytes.empty()) RestoreLayout(bytes);
  if (m_showAfterRestore && !m_activatesWhenRestored) {
    // Behind the game window, which keeps the keyboard and stays wholly in
    // sight where the two overlap.
    ShowWithoutActivating();
    Lower();
  } else {
    Show(m_showAfterRestore);
  }
}

// Moves and resizes are taken at the next idle time, once they have held
// for two idle times in a row and the frame is not maximized: a window
// manager maximizing the frame moves it before it says that it maximized
// it, and that moment's place is no place to come back to. A size the
// toolkit passes through on its way (a frame not yet mapped is 1 or 2
// pixels) is none either.
void wxTeskFrame::OnSize(wxSizeEvent& event) {
  m_placementChanged = true;
  event.Skip();
}

void wxTeskFrame::OnMove(wxMoveEvent& event) {
  m_placementChanged = true;
  event.Skip();
}

void wxTeskFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!IsShown()) return;
  const bool maximized = IsMaximized();
  if (maximized) {
    m_wasMaximized = true;
    m_sample.reset();
    return;
  }
  if (m_wasMaximized) {
    // Back from maximized: the normal rectangle, wherever the window
    // manager puts the frame (it may know none for a frame shown maximized).
    m_wasMaximized = false;
    m_sample.reset();
    if (IsUsableSize(m_layout.width, m_layout.height)) {
      Move(m_layout.x, m_layout.y);
      SetClientSize(m_layout.width, m_layout.height);
    }
    return;
  }
  if (!m_placementChanged && !m_sample) return;
  m_placementChanged = false;
  const wxPoint at = GetPosition();
  const wxSize size = GetClientSize();
  const FrameLayout now{at.x, at.y, size.x, size.y, false};
  const bool settled = m_sample && m_sample->x == now.x && m_sample->y == now.y &&
                       m_sample->width == now.width && m_sample->height == now.height;
  if (settled) {
    if (IsUsableSize(now.width, now.height)) m_layout = now;
    m_sample.reset();
  } else {
    m_sample = now;
  }
}

void wxTeskFrame::OnClose(wxCloseEvent& event) {
  SaveLayoutFile();
  event.Skip();
}

}  // namespace tesk
