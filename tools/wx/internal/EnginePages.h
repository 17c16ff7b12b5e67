#pragma once
// The control panel's engine pages (private: toolkit headers). Each page
// talks to the game through named events, console variables and the
// engine's subsystems; its event subscriptions end with it.
//   "Render Options": resolution, music and effects volumes, time scale (0 to
//                     100x, following the application clock), the
//                     Developer and Show FPS switches and a test render view;
//   "Timings":        the latest time of every debug timer that reported;
//   "Tools":          two controls without behaviour.
#include <boost/signals2/trackable.hpp>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tesk {

class NamedParams;

class wxTeskRenderOptionsPage : public wxPanel, public boost::signals2::trackable {
 public:
  enum Id { kResolution = 120, kMusic = 121, kTimeScale = 122, kSoundEffects = 123, kDeveloper = 130, kShowFps = 131 };
  wxTeskRenderOptionsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

  void OnMusicVolumeChanged(const NamedParams& params);
  void OnSoundEffectsVolumeChanged(const NamedParams& params);
  void OnDeveloperChanged(const NamedParams& params);
  void OnShowFPSChanged(const NamedParams& params);

  wxSlider* GetMusicSlider() const { return m_music; }
  wxSlider* GetSoundEffectsSlider() const { return m_soundEffects; }
  wxSlider* GetTimeScaleSlider() const { return m_timeScale; }
  // The time scale in force as the page writes it beside its slider ("4x").
  wxString GetTimeScaleText() const { return m_timeScaleText->GetLabel(); }
  wxCheckBox* GetDeveloperBox() const { return m_developer; }
  wxComboBox* GetResolutionBox() const { return m_resolution; }

  void OnResolutionSelected(wxCommandEvent& event);
  void OnMusicSlider(wxCommandEvent& event);
  void OnSoundEffectsSlider(wxCommandEvent& event);
  void OnTimeScaleSlider(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  // Each idle time: the resolution list made again once the game window's
  // size or full-screen state changed, and the time-scale slider and its
  // text moved to the application's time scale when it changed.
  void OnIdle(wxIdleEvent& event);

 private:
  // Fills the resolution box with the game window's list as it is now (the
  // display's modes and the window's own size) and shows its size.
  void FillResolutions();
  // Shows the application clock's time scale on the slider and beside it
  // (nothing to do while it is the one shown).
  void FollowTheTimescale();

  wxComboBox* m_resolution = nullptr;
  // The window's size text and full-screen state the list was made for.
  std::string m_listedFor;
  wxSlider* m_music = nullptr;
  wxSlider* m_soundEffects = nullptr;
  wxSlider* m_timeScale = nullptr;
  wxStaticText* m_timeScaleText = nullptr;
  std::optional<double> m_shownTimescale;
  wxCheckBox* m_developer = nullptr;
  wxCheckBox* m_showFps = nullptr;
  wxWindow* m_renderView = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class wxTeskTimingsPage : public wxPanel, public boost::signals2::trackable {
 public:
  wxTeskTimingsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
  void OnSetDebugTiming(const NamedParams& params);
  // The value label of a timer, null when it never reported.
  wxStaticText* GetValueLabel(const std::string& name) const;
  std::size_t GetRowCount() const { return m_rows.size(); }

 private:
  wxGridSizer* m_grid = nullptr;
  std::map<std::string, std::pair<wxStaticText*, wxStaticText*>> m_rows;
};

class wxTeskToolsPage : public wxPanel, public boost::signals2::trackable {
 public:
  wxTeskToolsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
};

}  // namespace tesk
