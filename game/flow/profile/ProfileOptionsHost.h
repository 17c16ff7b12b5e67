#pragma once
// ProfileOptionsHost: what the game's options talk to besides events: the
// sound system's volumes, the render window's mode, size and widescreen
// flag, the screen stack and the display-settings confirmation box. The
// running program uses MakeRunningProfileOptionsHost(); tests hand the
// profile data a host of their own.
//
//   auto box = host.OpenConfirmationBox(params);   // shown at once
//   box->Close();                                  // pops it; delete later

#include <memory>
#include <string>
#include <vector>

namespace tesk {

// The open confirmation box; Close pops it from the screen stack.
class ProfileConfirmationBox {
 public:
  virtual ~ProfileConfirmationBox() = default;
  virtual void Close() = 0;
};

struct ConfirmationBoxParams {
  std::string text;
  std::string okText, okCommand;
  std::string cancelText, cancelCommand;
  double timeOutSeconds = 0.0;
  std::string timeOutCommand;
  std::string counterLabel;
};

class ProfileOptionsHost {
 public:
  virtual ~ProfileOptionsHost() = default;
  // Sound.
  virtual float GetSoundEffectsVolume() const = 0;
  virtual float GetMusicVolume() const = 0;
  // Window.
  virtual unsigned GetWidth() const = 0;
  virtual unsigned GetHeight() const = 0;
  virtual bool IsFullscreen() const = 0;
  virtual bool IsWidescreen() const = 0;
  virtual void UpdateWidescreen(bool flag) = 0;
  virtual void ChangeMode(unsigned width, unsigned height, bool fullscreen) = 0;
  virtual std::vector<std::string> GetResolutionList() const = 0;
  // Screens.
  virtual void PopDialogs(unsigned count) = 0;
  // Name of the top screen when it is ready, else empty.
  virtual std::string GetCurrentReadyScreenName() const = 0;
  // Name of the top screen of the stack, ready or not; empty without one.
  virtual std::string GetTopScreenName() const = 0;
  virtual std::unique_ptr<ProfileConfirmationBox> OpenConfirmationBox(
      const ConfirmationBoxParams& params) = 0;
};

std::unique_ptr<ProfileOptionsHost> MakeRunningProfileOptionsHost();

}  // namespace tesk
