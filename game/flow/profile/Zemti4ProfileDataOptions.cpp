// The options screen's back end inside Zemti4ProfileData: the values chosen
// on the screen (pending) apart from the values in force, committing or
// discarding them, and the video-mode change with its confirmation box that
// reverts by itself after 15 seconds.

#include <charconv>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/StringHelpers.h"
#include "game/flow/profile/ProfileGameVars.h"
#include "engine/data/LocalizedString.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {


namespace {

// Seconds the video-mode confirmation box waits before it runs its timeout command, "event
// CancelDisplaySettings".
constexpr double kConfirmationSeconds = 15.0;
// Screen that must be on top for OnSelectedResolution to take a selection. The name is compared
// without regard to case.
constexpr char kResolutionListScreen[] = "Resolutions";

void Fire(const char* name, NamedParams* params = nullptr) { EventSystem::Get().FireEvent(name, params); }

// Builds the text form of a mode that ParseResolutionText reads back. For example, 1024 and 768
// give "1024x768".
std::string ModeText(unsigned width, unsigned height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

// Accepts only "<digits>x<digits>" with both parts nonzero, and writes the outputs only on
// success. Tracing "1280x720": 'x' is found at index 4, from_chars reads 1280 and must stop
// exactly there, then reads 720 and must stop at the end. "x720", "1280x", "0x720", "1280x720p",
// "12x34x5" and "-1x5" all fail, since from_chars takes no sign for unsigned values and reports
// overflow as an error.
bool ParseResolutionText(const std::string& text, unsigned* width, unsigned* height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  unsigned w = 0, h = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto first = std::from_chars(begin, begin + x, w);
  if (first.ec != std::errc() || first.ptr != begin + x) return false;
  auto second = std::from_chars(begin + x + 1, end, h);
  if (second.ec != std::errc() || second.ptr != end) return false;
  if (w == 0 || h == 0) return false;
  *width = w;
  *height = h;
  return true;
}

// A mode counts as wide at a ratio of 1.6 or more, so 1280x800 (1.6) is wide and 1024x768 (about
// 1.33) is not. A zero height is never wide, which avoids dividing by zero.
bool IsWideAspect(unsigned width, unsigned height) {
  if (height == 0) return false;
  return static_cast<float>(width) / static_cast<float>(height) >= 1.6f;
}

std::string Zemti4ProfileData::GetResolutionText() const { return ModeText(m_width, m_height); }

// Stores the flag as 1 or 0. ReadOptionsFromSystems reads it back as high when the value is 1 or
// more.
void Zemti4ProfileData::SetDetailLevelVar() {
  // "DetailLevel" has no change callback: its readers read it directly.
  DetailLevel.value = m_highDetail ? 1.0f : 0.0f;
}

// The same text is sent twice: once for the label and once to mark the matching row in the
// resolution list.
void Zemti4ProfileData::ShowResolution(const std::string& text) {
  NamedParams params;
  params.Set("Text", text);
  Fire("UISetResolutionText", &params);
  NamedParams selected;
  selected.Set("String", text);
  Fire("UISetSelectedResolution", &selected);
}

// Each state shows one radio image and hides the other, so only one of the on and off images is
// visible.
void Zemti4ProfileData::ShowWideRadio(bool on) {
  if (on) {
    Fire("ShowWideRadioOn");
    Fire("HideWideRadioOff");
  } else {
    Fire("HideWideRadioOn");
    Fire("ShowWideRadioOff");
  }
}

// Pushes the values in force to the screen, then copies them into every pending value. The copy
// comes after the events, so whatever their handlers wrote is replaced and the screen opens with
// nothing to commit.
void Zemti4ProfileData::RefreshOptions() {
  {
    NamedParams params;
    params.Set("Value", m_soundEffectsVolume);
    Fire("ChangeSoundEffectsVolume", &params);
    Fire("SetSoundEffectsVolumeSlider", &params);
  }
  {
    NamedParams params;
    params.Set("Value", m_musicVolume);
    Fire("ChangeMusicVolume", &params);
    Fire("SetMusicVolumeSlider", &params);
  }
  Fire(m_fullscreen ? "PickFullScreen" : "PickWindowed");
  Fire(m_highDetail ? "PickHighDetail" : "PickLowDetail");
  if (m_widescreen) {
    Fire("ShowWideRadioOn");
    Fire("HideWideRadioOff");
  } else {
    Fire("ShowWideRadioOff");
    Fire("HideWideRadioOn");
  }
  // The handlers above set the pending volumes, window mode and detail.
  m_pendingSoundEffectsVolume = m_soundEffectsVolume;
  m_pendingMusicVolume = m_musicVolume;
  m_pendingFullscreen = m_fullscreen;
  m_pendingHighDetail = m_highDetail;
  m_pendingWidth = m_width;
  m_pendingHeight = m_height;
  // Read from the host rather than from m_widescreen, so the pending flag matches what the host
  // reports.
  m_pendingWidescreen = m_host->IsWidescreen();
  ShowResolution(GetResolutionText());
}

// Reloads every value in force from the host and from the DetailLevel var, then refreshes the
// screen with them.
void Zemti4ProfileData::ReadOptionsFromSystems() {
  m_soundEffectsVolume = m_host->GetSoundEffectsVolume();
  m_musicVolume = m_host->GetMusicVolume();
  m_fullscreen = m_host->IsFullscreen();
  m_width = m_host->GetWidth();
  m_height = m_host->GetHeight();
  m_highDetail = DetailLevel.value >= 1.0f;
  m_widescreen = m_host->IsWidescreen();
  RefreshOptions();
}

// Re-reads only the window mode and size from the host. Volumes, detail and widescreen keep their
// values in force.
void Zemti4ProfileData::TakeModeInForce() {
  m_fullscreen = m_host->IsFullscreen();
  m_width = m_host->GetWidth();
  m_height = m_host->GetHeight();
  RefreshOptions();
}

// The value and the shown text of each row are the same string, so the "String" the list sends
// back on selection is text that ParseResolutionText can read.
void Zemti4ProfileData::DisplayAvailableResolutions() {
  // The list box's entries: (value, shown text).
  std::vector<std::pair<std::string, LocalizedString>> list;
  for (const std::string& text : m_host->GetResolutionList()) list.emplace_back(text, LocalizedString(text));
  NamedParams params;
  params.Set("StringPairList", list);
  Fire("UIDisplayAvailableResolutions", &params);
}

void Zemti4ProfileData::ChangeSoundEffectsVolume(const NamedParams& params) {
  float value = 0.0f;
  // A missing or non-finite "Value" changes nothing. While the options screen is open, only the
  // pending volume moves, so RevertOptions can restore it. With the screen closed, the value takes
  // effect at once.
  if (params.Get("Value", &value) != NamedParams::kFound || !std::isfinite(value)) return;
  m_pendingSoundEffectsVolume = value;
  if (!m_optionsOpen) m_soundEffectsVolume = value;
}

void Zemti4ProfileData::ChangeMusicVolume(const NamedParams& params) {
  float value = 0.0f;
  // Same rule as the sound effects volume: pending only while the options screen is open.
  if (params.Get("Value", &value) != NamedParams::kFound || !std::isfinite(value)) return;
  m_pendingMusicVolume = value;
  if (!m_optionsOpen) m_musicVolume = value;
}

void Zemti4ProfileData::OnSelectedResolution(const NamedParams& params) {
  // Only the player's choice in the open list counts: the list also
  // announces its first row whenever it is filled.
  if (CompareNoCaseCString(m_host->GetTopScreenName(), kResolutionListScreen) != 0) return;
  // The list is popped before the selection is checked, so a malformed selection still closes it.
  m_host->PopDialogs(1);
  std::string text;
  if (params.Get("String", &text) != NamedParams::kFound || text.empty()) return;
  unsigned width = 0, height = 0;
  if (!ParseResolutionText(text, &width, &height)) {
    LogSystem::Get().LogColored(Rgba(255, 255, 0, 255), "Ignoring the resolution '%s': not <width>x<height>.\n",
                                text.c_str());
    return;
  }
  ShowResolution(text);
  m_pendingWidth = width;
  m_pendingHeight = height;
  // A wide mode forces pending widescreen on. A narrow mode leaves the flag as it was, so going
  // from 1280x800 to 1024x768 keeps widescreen set until the player toggles it.
  if (IsWideAspect(width, height)) {
    m_pendingWidescreen = true;
    ShowWideRadio(true);
  }
}

// On the options screen the pending mode is judged; elsewhere the mode in force is used. A wide
// mode keeps widescreen on. Otherwise each call toggles the pending flag.
void Zemti4ProfileData::PickWidescreen() {
  unsigned width = m_host->GetWidth(), height = m_host->GetHeight();
  if (CompareNoCaseCString(m_host->GetCurrentReadyScreenName(), "Options") == 0) {
    width = m_pendingWidth;
    height = m_pendingHeight;
  }
  if (IsWideAspect(width, height)) {
    m_pendingWidescreen = true;
    ShowWideRadio(true);
    return;
  }
  m_pendingWidescreen = !m_pendingWidescreen;
  ShowWideRadio(m_pendingWidescreen);
}

// Volumes, detail and widescreen are committed at once. The host's answer to UpdateWidescreen is
// read back into both flags, and the profile is saved before any mode change.
void Zemti4ProfileData::ConfirmOptions() {
  m_musicVolume = m_pendingMusicVolume;
  m_soundEffectsVolume = m_pendingSoundEffectsVolume;
  m_highDetail = m_pendingHighDetail;
  SetDetailLevelVar();
  m_widescreen = m_pendingWidescreen;
  m_host->UpdateWidescreen(m_widescreen);
  m_widescreen = m_pendingWidescreen = m_host->IsWidescreen();
  LogSystem::Get().LogLevel(kLogLevelTrace, "Selected options: music volume %.2f, sound volume %.2f, high detail %d\n",
                            m_musicVolume, m_soundEffectsVolume, m_highDetail ? 1 : 0);
  // The player's confirmed choices are kept at once.
  Fire("SaveProfile");
  // With window mode and size unchanged, there is nothing to confirm, and the screen closes.
  if (m_pendingFullscreen == m_fullscreen && m_pendingWidth == m_width && m_pendingHeight == m_height) {
    Fire("OnFinishedWithOptionsScreen");
    return;
  }
  // The pending mode is replaced by what the host actually reached. If that equals the mode in
  // force, no question is asked.
  m_host->ChangeMode(m_pendingWidth, m_pendingHeight, m_pendingFullscreen);
  m_pendingWidth = m_host->GetWidth();
  m_pendingHeight = m_host->GetHeight();
  m_pendingFullscreen = m_host->IsFullscreen();
  ShowResolution(ModeText(m_pendingWidth, m_pendingHeight));
  if (m_pendingFullscreen == m_fullscreen && m_pendingWidth == m_width && m_pendingHeight == m_height) {
    Fire("OnFinishedWithOptionsScreen");
    return;
  }
  // Any earlier box is closed first, so only one is open, and m_confirmationBox holds the new one.
  // The OK, cancel and timeout buttons fire the events named in their commands.
  CloseConfirmationBox();
  ConfirmationBoxParams box;
  box.text = "#AreYouSureYouWantTheseSettings";
  box.okText = "#ApproveDisplaySettings";
  box.okCommand = "event OnConfirmChanges";
  box.cancelText = "#CancelDisplaySettings";
  box.cancelCommand = "event OnCancelChanges";
  box.timeOutSeconds = kConfirmationSeconds;
  box.timeOutCommand = "event CancelDisplaySettings";
  box.counterLabel = "#RevertingIn";
  m_confirmationBox = m_host->OpenConfirmationBox(box);
}

// Does nothing when no box is open. Afterwards m_confirmationBox is empty, so a second call also
// does nothing.
void Zemti4ProfileData::CloseConfirmationBox() {
  if (!m_confirmationBox) return;
  m_confirmationBox->Close();
  // The box's own button or timer may be running this: delete it later.
  m_closedBoxes.push_back(std::move(m_confirmationBox));
}

// Adopts the mode that ConfirmOptions already applied as the mode in force, then RefreshOptions
// resets the pending values to it. The screen stays open; OkDisplaySettings also leaves it.
void Zemti4ProfileData::OnConfirmChanges() {
  m_width = m_pendingWidth;
  m_height = m_pendingHeight;
  m_fullscreen = m_pendingFullscreen;
  CloseConfirmationBox();
  LogSystem::Get().LogLevel(kLogLevelTrace, "Confirmed resolution change to %s%s\n", GetResolutionText().c_str(),
                            m_fullscreen ? " (fullscreen)" : " (windowed)");
  RefreshOptions();
}

void Zemti4ProfileData::OkDisplaySettings() {
  OnConfirmChanges();
  Fire("OnFinishedWithOptionsScreen");
}

// Restores the mode in force, which ConfirmOptions never overwrote, on the host and on the screen.
// Volumes, detail and widescreen committed earlier stay committed.
void Zemti4ProfileData::OnCancelChanges() {
  CloseConfirmationBox();
  m_host->ChangeMode(m_width, m_height, m_fullscreen);
  ShowResolution(GetResolutionText());
  Fire(m_fullscreen ? "PickFullScreen" : "PickWindowed");
  LogSystem::Get().LogLevel(kLogLevelTrace, "Reverting resolution change to %s%s\n", GetResolutionText().c_str(),
                            m_fullscreen ? " (fullscreen)" : " (windowed)");
}

// Reverts the mode and also leaves the options screen. This is the event fired when the
// confirmation box times out.
void Zemti4ProfileData::CancelDisplaySettings() {
  OnCancelChanges();
  Fire("OnFinishedWithOptionsScreen");
}

// Discards every pending value, including volumes moved while the screen was open, then leaves the
// screen.
void Zemti4ProfileData::RevertOptions() {
  RefreshOptions();
  Fire("OnFinishedWithOptionsScreen");
}

}  // namespace tesk
