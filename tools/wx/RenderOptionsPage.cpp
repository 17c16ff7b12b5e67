/*
 * Runs the control panel's view settings page: the game window's resolution, music and effect
 * volumes, the application time scale, and the Developer and Show FPS switches, with a small
 * engine render preview. A control's change goes out to the engine by fired events, a clock call,
 * a window mode change or a game variable. Changes made elsewhere come back by registered event
 * handlers for volumes and switches, and by polling on idle for the time scale and the resolution
 * list. m_shownTimescale and m_listedFor remember what is shown, so idle polling only touches
 * controls when the engine's state differs.
 */
#include <boost/bind/bind.hpp>
#include <wx/statbox.h>

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "tools/wx/PanelConversions.h"
#include "tools/wx/internal/ControlPanelFrame.h"
#include "tools/wx/internal/EnginePages.h"
#include "tools/wx/internal/RenderView.h"

namespace tesk {

// Maps each control id to its handler; both checkboxes share OnCheckBox, which tells them apart by
// id.
wxBEGIN_EVENT_TABLE(wxTeskRenderOptionsPage, wxPanel)
  EVT_COMBOBOX(wxTeskRenderOptionsPage::kResolution, wxTeskRenderOptionsPage::OnResolutionSelected)
  EVT_SLIDER(wxTeskRenderOptionsPage::kMusic, wxTeskRenderOptionsPage::OnMusicSlider)
  EVT_SLIDER(wxTeskRenderOptionsPage::kSoundEffects, wxTeskRenderOptionsPage::OnSoundEffectsSlider)
  EVT_SLIDER(wxTeskRenderOptionsPage::kTimeScale, wxTeskRenderOptionsPage::OnTimeScaleSlider)
  EVT_CHECKBOX(wxTeskRenderOptionsPage::kShowFps, wxTeskRenderOptionsPage::OnCheckBox)
  EVT_CHECKBOX(wxTeskRenderOptionsPage::kDeveloper, wxTeskRenderOptionsPage::OnCheckBox)
  EVT_IDLE(wxTeskRenderOptionsPage::OnIdle)
wxEND_EVENT_TABLE()

namespace {

// Null without a time system; callers then treat the scale as 1.
Clock* ApplicationClock() {
  PlatformTimeSystem* time = GetTimeSystem();
  return time ? time->GetApplicationClock() : nullptr;
}

// What the resolution list depends on: the window's size and whether it is
// full screen ("" without a window).
std::string ResolutionListKey(const GameRenderWindow* window) {
  // Compared with m_listedFor on idle, so the list is refilled when the window appears, goes away,
  // resizes or switches between full screen and windowed.
  if (!window) return std::string();
  return window->GetResolutionText() + (window->IsFullscreen() ? " fullscreen" : " windowed");
}

// The panel's sliders lie flat, least on the left: the keys that point up
// (Up, Page Up) raise the value as Right does, those that point down lower
// it as Left does. The toolkit steps a flat slider the other way for them.
void RaiseWithTheUpKeys(wxSlider* slider) {
  // Keys other than the four pairs are skipped to the toolkit, so Left, Right, Home and End keep
  // their usual behaviour.
  slider->Bind(wxEVT_KEY_DOWN, [slider](wxKeyEvent& event) {
    int step = 0;
    switch (event.GetKeyCode()) {
      case WXK_UP: case WXK_NUMPAD_UP: step = slider->GetLineSize(); break;
      case WXK_DOWN: case WXK_NUMPAD_DOWN: step = -slider->GetLineSize(); break;
      case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: step = slider->GetPageSize(); break;
      case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: step = -slider->GetPageSize(); break;
      default: event.Skip(); return;
    }
    // Modified presses go back to the toolkit unchanged.
    if (event.HasAnyModifiers()) {
      event.Skip();
      return;
    }
    // Clamped to the range; at an end nothing changes and no event is sent.
    const int value = std::clamp(slider->GetValue() + step, slider->GetMin(), slider->GetMax());
    if (value == slider->GetValue()) return;
    slider->SetValue(value);
    // A synthesized slider event runs the page's EVT_SLIDER handler just as a drag would. Not
    // skipping the key event keeps the toolkit from also stepping the other way.
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    moved.SetInt(value);
    slider->GetEventHandler()->ProcessEvent(moved);
  });
}

}  // namespace

wxTeskRenderOptionsPage::wxTeskRenderOptionsPage(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                                 const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, "TeskRenderOptions") {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  // Two columns with 10 px gaps; items go in label and control pairs, and a spacer after each
  // checkbox keeps them one per row.
  auto* grid = new wxGridSizer(2, 10, 10);

  m_resolution = new wxComboBox(this, kResolution, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString(),
                                wxCB_READONLY, wxDefaultValidator, "comboBox");
  FillResolutions();
  // Volumes run 0 to 200 with a tick every 40, so a fraction of 0.5 sits at 100.
  m_music = new wxSlider(this, kMusic, 0, 0, 200, wxDefaultPosition, wxDefaultSize, wxSL_AUTOTICKS,
                         wxDefaultValidator, "slider");
  m_music->SetTickFreq(40);
  m_soundEffects = new wxSlider(this, kSoundEffects, 0, 0, 200, wxDefaultPosition, wxDefaultSize, wxSL_AUTOTICKS,
                                wxDefaultValidator, "slider");
  m_soundEffects->SetTickFreq(40);
  // From a standstill to the fastest the console takes, a position per
  // hundredth: the arrow keys step a tenth, the page keys a whole.
  m_timeScale = new wxSlider(this, kTimeScale, TimescaleToSlider(1.0), 0, kTimescaleSliderMaximum, wxDefaultPosition,
                             wxSize(200, -1), wxSL_AUTOTICKS, wxDefaultValidator, "slider");
  m_timeScale->SetTickFreq(1000);
  m_timeScale->SetLineSize(10);
  m_timeScale->SetPageSize(100);
  // Room for the widest scale the slider sets; a longer one the console
  // sets widens the panel when it is shown.
  m_timeScaleText = new wxStaticText(this, wxID_ANY, "88.88x", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  // The width of the "88.88x" placeholder becomes the label's minimum before the real scale
  // replaces the text.
  m_timeScaleText->SetMinSize(m_timeScaleText->GetBestSize());
  // m_shownTimescale is still empty here, so this call always writes the slider and its label.
  FollowTheTimescale();
  for (wxSlider* slider : {m_music, m_soundEffects, m_timeScale}) RaiseWithTheUpKeys(slider);
  m_developer = new wxCheckBox(this, kDeveloper, "Developer", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "check");
  m_developer->SetValue(Developer.value);
  m_showFps = new wxCheckBox(this, kShowFps, "Show FPS", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                             "check");
  m_showFps->SetValue(ShowFPS.value);

  auto label = [this](const char* text) {
    return new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  };
  const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
  grid->Add(label("Game Resolution"), 0, flags, 2);
  grid->Add(m_resolution, 0, flags, 2);
  grid->Add(label("Music Volume"), 0, flags, 2);
  grid->Add(m_music, 0, flags, 2);
  grid->Add(label("SoundFX Volume"), 0, flags, 2);
  grid->Add(m_soundEffects, 0, flags, 2);
  grid->Add(label("Application Time Scale"), 0, flags, 2);
  auto* timeScaleRow = new wxBoxSizer(wxHORIZONTAL);
  timeScaleRow->Add(m_timeScale, 0, wxALIGN_CENTER_VERTICAL);
  timeScaleRow->Add(m_timeScaleText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  grid->Add(timeScaleRow, 0, flags, 2);
  grid->Add(m_developer, 0, wxALIGN_CENTER_VERTICAL);
  grid->AddSpacer(0);
  grid->Add(m_showFps, 0, wxALIGN_CENTER_VERTICAL);
  grid->AddSpacer(0);

  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "View Settings");
  box->Add(grid, 0, wxEXPAND);
  m_renderView = new TestRenderWindow(this, wxID_ANY, wxDefaultPosition, wxSize(300, 50));
  box->Add(m_renderView, 0, wxALIGN_CENTER_HORIZONTAL);
  outer->Add(box, 0, wxEXPAND | wxALL, 5);
  SetSizer(outer);

  // A panel made while the game plays shows the volumes in force; from here
  // on it follows their changes.
  if (SoundSystem2D* sound = GetSoundSystem()) {
    // A music volume of 0.75 shows at 150 on the 0 to 200 slider.
    m_music->SetValue(FractionToSlider(sound->GetMusicVolume(), m_music->GetMin(), m_music->GetMax()));
    m_soundEffects->SetValue(
        FractionToSlider(sound->GetSoundEffectsVolume(), m_soundEffects->GetMin(), m_soundEffects->GetMax()));
  }

  EventSystem& events = EventSystem::Get();
  using boost::placeholders::_1;
  // Each handler is bound to this page, so each of these events updates its controls when fired.
  events.RegisterHandler("MusicVolumeChanged", boost::bind(&wxTeskRenderOptionsPage::OnMusicVolumeChanged, this, _1));
  events.RegisterHandler("SoundEffectsVolumeChanged",
                         boost::bind(&wxTeskRenderOptionsPage::OnSoundEffectsVolumeChanged, this, _1));
  events.RegisterHandler("DeveloperChanged", boost::bind(&wxTeskRenderOptionsPage::OnDeveloperChanged, this, _1));
  events.RegisterHandler("ShowFPSChanged", boost::bind(&wxTeskRenderOptionsPage::OnShowFPSChanged, this, _1));
}

void wxTeskRenderOptionsPage::FillResolutions() {
  GameRenderWindow* window = GetRenderWindow();
  // The key is recorded before the list is built, so the next idle poll sees it as current.
  m_listedFor = ResolutionListKey(window);
  wxArrayString resolutions;
  if (window) {
    for (const std::string& text : window->GetResolutionList()) resolutions.Add(wxString::FromUTF8(text));
  }
  m_resolution->Set(resolutions);
  // Selects the entry naming the window's present size.
  if (window) m_resolution->SetStringSelection(wxString::FromUTF8(window->GetResolutionText()));
}

void wxTeskRenderOptionsPage::FollowTheTimescale() {
  Clock* clock = ApplicationClock();
  const double timescale = clock ? clock->GetTimescale() : 1.0;
  // Exact compare, so repeated idle calls change nothing until the clock's scale moves.
  if (m_shownTimescale && *m_shownTimescale == timescale) return;
  m_shownTimescale = timescale;
  m_timeScale->SetValue(TimescaleToSlider(timescale));
  m_timeScaleText->SetLabel(TimescaleText(timescale));
  const wxSize need = m_timeScaleText->GetBestSize();
  // The label only grows: a wider text, such as a large scale set from the console, raises its
  // minimum and refits the panel, but a narrower one keeps the space.
  if (need.x > m_timeScaleText->GetMinSize().x) {
    m_timeScaleText->SetMinSize(need);
    Layout();
    FitControlPanelTo(this);
  }
}

void wxTeskRenderOptionsPage::OnIdle(wxIdleEvent& event) {
  // Skipped first so other idle handlers still run.
  event.Skip();
  // The console, the developer keys and scripts set the application's time
  // scale too: the slider and its text show the one in force.
  FollowTheTimescale();
  // The list names the window's own size, which changes with every mode
  // (this page's, the options screen's, Alt+Enter, the window manager's):
  // a size the window left is no longer offered.
  if (ResolutionListKey(GetRenderWindow()) != m_listedFor) FillResolutions();
}

void wxTeskRenderOptionsPage::OnResolutionSelected(wxCommandEvent&) {
  unsigned width = 0, height = 0;
  // Unparseable text leaves the mode alone; a valid size keeps the window's full-screen state.
  if (!ParseResolutionText(std::string(m_resolution->GetValue().utf8_str()), width, height)) return;
  if (GameRenderWindow* window = GetRenderWindow()) window->ChangeMode(width, height, window->IsFullscreen());
}

void wxTeskRenderOptionsPage::OnMusicSlider(wxCommandEvent&) {
  NamedParams params;
  // Slider position 150 sends 0.75 as "Value".
  params.Set("Value", SliderToFraction(m_music->GetValue(), m_music->GetMin(), m_music->GetMax()));
  EventSystem::Get().FireEvent("ChangeMusicVolume", &params);
}

void wxTeskRenderOptionsPage::OnSoundEffectsSlider(wxCommandEvent&) {
  NamedParams params;
  params.Set("Value",
             SliderToFraction(m_soundEffects->GetValue(), m_soundEffects->GetMin(), m_soundEffects->GetMax()));
  EventSystem::Get().FireEvent("ChangeSoundEffectsVolume", &params);
}

void wxTeskRenderOptionsPage::OnTimeScaleSlider(wxCommandEvent&) {
  // The clock is set first, so FollowTheTimescale reads the new scale back: position 250 becomes
  // 2.5 and the label "2.5x".
  if (Clock* clock = ApplicationClock()) clock->SetTimescale(SliderToTimescale(m_timeScale->GetValue()));
  FollowTheTimescale();
}

void wxTeskRenderOptionsPage::OnCheckBox(wxCommandEvent& event) {
  if (event.GetId() == kDeveloper) {
    // Set through the variable's string form, "true" or "false".
    Developer.SetFromString(m_developer->GetValue() ? "true" : "false");
  } else if (event.GetId() == kShowFps) {
    ShowFPS.SetFromString(m_showFps->GetValue() ? "true" : "false");
  }
}

void wxTeskRenderOptionsPage::OnMusicVolumeChanged(const NamedParams& params) {
  float volume = 0.0f;
  // A missing "Volume" leaves the slider where it is.
  if (params.Get("Volume", &volume) == NamedParams::kFound) {
    m_music->SetValue(FractionToSlider(volume, m_music->GetMin(), m_music->GetMax()));
  }
}

void wxTeskRenderOptionsPage::OnSoundEffectsVolumeChanged(const NamedParams& params) {
  float volume = 0.0f;
  if (params.Get("Volume", &volume) == NamedParams::kFound) {
    m_soundEffects->SetValue(FractionToSlider(volume, m_soundEffects->GetMin(), m_soundEffects->GetMax()));
  }
}

// Reads the variable's value rather than the event's parameters.
void wxTeskRenderOptionsPage::OnDeveloperChanged(const NamedParams&) { m_developer->SetValue(Developer.value); }

void wxTeskRenderOptionsPage::OnShowFPSChanged(const NamedParams&) { m_showFps->SetValue(ShowFPS.value); }

}  // namespace tesk
