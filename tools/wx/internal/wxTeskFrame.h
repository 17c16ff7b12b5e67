#pragma once
// The base of every developer frame (a private header of the tools: it
// brings in the toolkit's headers). A frame is made hidden, waits for the wx
// host's next update, then gets the placement saved in its layout file
// ("wxWidgets/<window name>.dat" in the user data folder) and is shown when
// its show flag says so. Its normal rectangle follows every move and resize
// made while it is not maximized (taken once it has settled), and it comes
// back to it from maximized; closing it saves the layout.
//
//   class MyFrame : public wxTeskFrame {
//    public:
//     MyFrame() : wxTeskFrame(nullptr, wxID_ANY, "My Tool", "MyTool",
//                             wxDefaultPosition, wxSize(400, 300), wxDEFAULT_FRAME_STYLE, true) {}
//   };
//
// A derived frame may store more after the base record by extending
// SaveLayout and RestoreLayout (calling the base first).
#include <wx/frame.h>

#include <chrono>
#include <optional>
#include <string>

#include "tools/wx/FrameLayout.h"

namespace tesk {

// Stacks a shown top-level window (a frame, a dialog) over every other
// window without taking the keyboard from the window that has it.
void RaiseWithoutActivating(wxWindow* window);

class wxTeskFrame : public wxFrame {
 public:
  wxTeskFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& windowName,
              const wxPoint& position, const wxSize& size, long style, bool showAfterRestore);
  ~wxTeskFrame() override;

  // "wxWidgets/" + window name + ".dat".
  std::string GetLayoutPath() const;
  // Writes the layout file (safely: the old file stays until the new one is
  // complete).
  void SaveLayoutFile();
  // Reads the layout file, applies it and shows or hides the frame by its
  // show flag (the wx host calls this once after construction).
  void LoadLayoutFile();

  // The record body and what a derived frame appends.
  virtual void SaveLayout(std::string& out);
  // `bytes` is the whole file; false when nothing could be applied.
  virtual bool RestoreLayout(std::string_view bytes);

  const FrameLayout& GetNormalLayout() const { return m_layout; }

  // Whether the show after the layout is restored activates the frame (the
  // default). A frame that opens by itself beside the game (the control
  // panel at start-up) appears without taking the keyboard from the game,
  // stacked below it.
  void SetActivatesWhenRestored(bool activates) { m_activatesWhenRestored = activates; }
  bool ActivatesWhenRestored() const { return m_activatesWhenRestored; }

  // When the frame was last shown (nothing while it never was).
  std::optional<std::chrono::steady_clock::time_point> LastShown() const { return m_lastShown; }
  // Stacks the frame over every other window without taking the keyboard
  // from the window that has it (the game plays on).
  void RaiseWithoutActivating();

 protected:
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnShowFrame(wxShowEvent& event);

 private:
  FrameLayout m_layout;
  // Placement tracking (see OnIdle): a move or resize not taken yet, the
  // placement seen at the last idle time, and whether the frame was
  // maximized then.
  bool m_placementChanged = false;
  std::optional<FrameLayout> m_sample;
  bool m_wasMaximized = false;
  bool m_showAfterRestore;
  bool m_activatesWhenRestored = true;
  std::optional<std::chrono::steady_clock::time_point> m_lastShown;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tesk
