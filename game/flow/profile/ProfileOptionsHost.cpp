/*
 * Gives the profile code the running game's sound, window and UI: each query fetches the global
 * sound system, render window or game UI and falls back to zero, false, an empty value or nothing
 * done when that object is absent. Confirmation boxes wrap the box from ShowMessageBox in a handle
 * that owns it. MakeRunningProfileOptionsHost is the only way to get this host from outside the
 * file.
 */
#include "game/flow/profile/ProfileOptionsHost.h"

#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIDialogs.h"
#include "engine/ui/UIScreen.h"

namespace tesk {

namespace {

class RunningConfirmationBox : public ProfileConfirmationBox {
 public:
  // Takes ownership of the box: Close closes it when there is one, and the box is deleted when the
  // handle is destroyed.
  explicit RunningConfirmationBox(UIMessageBox* box) : m_box(box) {}
  void Close() override {
    if (m_box) m_box->Close();
  }

 private:
  std::unique_ptr<UIMessageBox> m_box;
};

class RunningProfileOptionsHost : public ProfileOptionsHost {
 public:
  float GetSoundEffectsVolume() const override {
    SoundSystem2D* sound = GetSoundSystem();
    // Volume reads as 0.0 while there is no sound system.
    return sound ? sound->GetSoundEffectsVolume() : 0.0f;
  }
  float GetMusicVolume() const override {
    SoundSystem2D* sound = GetSoundSystem();
    return sound ? sound->GetMusicVolume() : 0.0f;
  }
  unsigned GetWidth() const override {
    GameRenderWindow* window = GetRenderWindow();
    return window ? window->GetWidth() : 0;
  }
  unsigned GetHeight() const override {
    GameRenderWindow* window = GetRenderWindow();
    return window ? window->GetHeight() : 0;
  }
  bool IsFullscreen() const override {
    GameRenderWindow* window = GetRenderWindow();
    return window && window->IsFullscreen();
  }
  bool IsWidescreen() const override {
    GameRenderWindow* window = GetRenderWindow();
    return window && window->IsWidescreen();
  }
  void UpdateWidescreen(bool flag) override {
    if (GameRenderWindow* window = GetRenderWindow()) window->UpdateWidescreen(flag);
  }
  void ChangeMode(unsigned width, unsigned height, bool fullscreen) override {
    if (GameRenderWindow* window = GetRenderWindow()) window->ChangeMode(width, height, fullscreen);
  }
  std::vector<std::string> GetResolutionList() const override {
    GameRenderWindow* window = GetRenderWindow();
    return window ? window->GetResolutionList() : std::vector<std::string>();
  }
  void PopDialogs(unsigned count) override {
    if (GameUI* ui = GetGameUI()) ui->PopDialogs(count);
  }
  std::string GetCurrentReadyScreenName() const override {
    GameUI* ui = GetGameUI();
    // Empty name when there is no UI or no current ready screen; the same holds for the top active
    // screen below.
    UIScreen* screen = ui ? ui->GetCurrentReadyScreen() : nullptr;
    return screen ? screen->GetName() : std::string();
  }
  std::string GetTopScreenName() const override {
    GameUI* ui = GetGameUI();
    UIScreen* screen = ui ? ui->GetTopActiveScreen() : nullptr;
    return screen ? screen->GetName() : std::string();
  }
  std::unique_ptr<ProfileConfirmationBox> OpenConfirmationBox(const ConfirmationBoxParams& p) override {
    // Passes the parameters' fields in the order ShowMessageBox takes them and owns the box it
    // returns.
    return std::make_unique<RunningConfirmationBox>(ShowMessageBox(p.text, p.okCommand, p.cancelCommand, p.okText,
                                                                   p.cancelText, p.timeOutCommand, p.counterLabel,
                                                                   p.timeOutSeconds));
  }
};

}  // namespace

std::unique_ptr<ProfileOptionsHost> MakeRunningProfileOptionsHost() {
  return std::make_unique<RunningProfileOptionsHost>();
}

}  // namespace tesk
